#include "widgets/catalogue/catalogue_badges.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QColor kInk = QColor::fromRgba(Palette::ink);

QStringList linesOf(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

CatalogueTextBox::CatalogueTextBox(const QString& text, Style style, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(std::move(style))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CatalogueTextBox::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font);
    double width = 0;
    const QStringList lines = linesOf(m_text);
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() * lines.size();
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
    panel.radius = std::min(m_style.radius, box.height() / 2);
    paintPanel(painter, box, panel);

    painter.setFont(m_style.font);
    painter.setPen(m_style.textColor);
    const QFontMetricsF metrics(m_style.font);
    const QRectF inner = QRectF(rect()).marginsRemoved(m_style.padding);
    double y = inner.top();
    for (const QString& line : linesOf(m_text)) {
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
