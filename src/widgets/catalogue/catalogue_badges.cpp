/*
 * Lays out and paints the catalogue's padded text boxes. The text is split at its own newlines,
 * and when a width limit is set, any line too wide for the room inside the padding is re-broken
 * with QTextLayout. The resulting lines are cached in m_lines, which sizeHint measures and
 * paintEvent draws one font height apart. The three subclasses only choose the font, colours,
 * radius and padding.
 */
#include "widgets/catalogue/catalogue_badges.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

const QColor kInk = QColor::fromRgba(Palette::ink);

// `line` broken into lines no wider than `width`, at word boundaries where there are any.
QStringList wrapped(const QString& line, const QFont& font, double width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Each line is laid out at the full width and its text copied out trimmed, so spaces where a
    // break fell are not drawn.
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
        part.setLineWidth(width);
        lines << line.mid(part.textStart(), part.textLength()).trimmed();
    }
    layout.endLayout();
    // If the layout yields no line, a single empty line keeps the box one line tall.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

CatalogueTextBox::CatalogueTextBox(const QString& text, Style style, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(std::move(style))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_lines = wrappedLines();
}

void CatalogueTextBox::setWidthLimit(double width)
{
    // An unchanged limit needs no work. Otherwise geometry is invalidated only when the wrapped
    // lines actually differ, so sending the same list width again does not lay out the card anew.
    if (width == m_widthLimit)
        return;
    m_widthLimit = width;
    const QStringList lines = wrappedLines();
    if (lines == m_lines)
        return;
    m_lines = lines;
    updateGeometry();
    update();
}

QStringList CatalogueTextBox::wrappedLines() const
{
    const QStringList given = m_text.split(QLatin1Char('\n'));
    // Without a limit, the text keeps only its own line breaks.
    if (m_widthLimit <= 0)
        return given;
    const QFontMetricsF metrics(m_style.font);
    // The room is the limit minus the side paddings, and at least 1: with InfoChip's 8 + 8
    // padding, a limit of 100 leaves 84 for the text.
    const double room = std::max(1.0, m_widthLimit - m_style.padding.left() - m_style.padding.right());
    QStringList lines;
    for (const QString& line : given) {
        if (metrics.horizontalAdvance(line) <= room)
            lines << line;
        else
            lines << wrapped(line, m_style.font, room);
    }
    return lines;
}

QSize CatalogueTextBox::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font);
    double width = 0;
    for (const QString& line : m_lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() * m_lines.size();
    const QMarginsF& pad = m_style.padding;
    return QSize(int(std::ceil(width + pad.left() + pad.right())),
                 int(std::ceil(height + pad.top() + pad.bottom())));
}

void CatalogueTextBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    PanelStyle panel;
    panel.fill = m_style.fill;
    panel.border = m_style.border;
    panel.borderWidth = 1;
    // Clamping to half the height turns the badges' 999 radius into a true pill: a 26-tall badge
    // has a 25-high box after the inset, so its radius is 12.5.
    panel.radius = std::min(m_style.radius, box.height() / 2);
    paintPanel(painter, box, panel);

    painter.setFont(m_style.font);
    painter.setPen(m_style.textColor);
    const QFontMetricsF metrics(m_style.font);
    const QRectF inner = QRectF(rect()).marginsRemoved(m_style.padding);
    // Lines stack from the top of the padded area, each one font height tall, which matches the
    // height sizeHint reserves.
    double y = inner.top();
    for (const QString& line : m_lines) {
        painter.drawText(QRectF(inner.left(), y, inner.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

TypeBadge::TypeBadge(const QString& label, const QColor& colour, double scale, QWidget* parent)
    : CatalogueTextBox(label,
                       Style{appFont(11 * scale, 900), colour, withOpacity(colour, 0.12),
                             withOpacity(colour, 0.32), 999, QMarginsF(9, 5, 9, 5)},
                       parent)
{
    setObjectName(QStringLiteral("TypeBadge"));
}

ColumnTypeBadge::ColumnTypeBadge(const QString& label, const QColor& colour, QWidget* parent)
    : CatalogueTextBox(label,
                       Style{appFont(15, 900), colour, withOpacity(colour, 0.12), withOpacity(colour, 0.32),
                             999, QMarginsF(10, 5, 10, 5)},
                       parent)
{
    setObjectName(QStringLiteral("ColumnTypeBadge"));
}

InfoChip::InfoChip(const QString& text, double scale, QWidget* parent)
    : CatalogueTextBox(text,
                       Style{appFont(11 * scale, 800), kInk, withOpacity(Qt::white, 0.8),
                             withOpacity(kInk, 0.3), 8, QMarginsF(8, 5, 8, 5)},
                       parent)
{
    setObjectName(QStringLiteral("InfoChip"));
}
