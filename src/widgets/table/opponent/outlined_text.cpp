#include "widgets/table/opponent/outlined_text.h"

#include "widgets/kit/fonts.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The most path elements the outlines kept take, over every text: a table's names and
// counters are a few hundred elements each.
constexpr qsizetype kKeptPathElements = 256 * 1024;

// The outline of `text` with its baseline's start at the origin, made once per text and font
// and drawn from then on. The toolkit's glyph outlines are not a function of the text and the
// font alone: each comes out moved by a fraction of a pixel left over from the last glyph
// the same font file drew elsewhere, so the same name or counter would be drawn a little
// differently from one paint to the next depending on what was drawn before it.
QPainterPath outlineOf(const QString& text, const QFont& font)
{
    // Fonts and their glyphs belong to the thread that draws with them.
    thread_local QCache<QString, QPainterPath> kept(kKeptPathElements);
    const QString key =
        font.toString() + QLatin1Char('|') + font.families().join(QLatin1Char(',')) + QLatin1Char('|') + text;
    if (const QPainterPath* path = kept.object(key))
        return *path;
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // A text too large to keep is outlined again at each paint.
    kept.insert(key, new QPainterPath(path), std::max<qsizetype>(1, path.elementCount()));
    return path;
}

} // namespace

void paintOutlinedText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                       const QColor& color, Qt::Alignment align, bool elide, double strokeWidth)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(font);
    const QString shown =
        elide ? fm.elidedText(text, Qt::ElideRight, std::max(0.0, box.width() - strokeWidth)) : text;
    const double width = fm.horizontalAdvance(shown);
    double x = box.left() + strokeWidth / 2;
    if (align & Qt::AlignHCenter)
        x = box.center().x() - width / 2;
    else if (align & Qt::AlignRight)
        x = box.right() - width - strokeWidth / 2;
    const double baseline = box.center().y() + (fm.ascent() - fm.descent()) / 2;
    const QPainterPath path = outlineOf(shown, font).translated(x, baseline);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

OutlinedText::OutlinedText(QWidget* parent) : QWidget(parent)
{
    m_font = appFont(13, 700);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlinedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void OutlinedText::setTextFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
    update();
}

void OutlinedText::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QString OutlinedText::shownText() const
{
    return QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, std::max(0.0, width() - 2.0));
}

double OutlinedText::shownTextWidth() const
{
    return QFontMetricsF(m_font).horizontalAdvance(shownText());
}

QSize OutlinedText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + 3)), int(std::ceil(fm.height() + 2)));
}

QSize OutlinedText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void OutlinedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOutlinedText(p, QRectF(rect()), m_text, m_font, m_color);
}
