#include "widgets/kit/shaped_line.h"

#include <QCache>
#include <QPainter>
#include <QTextLayout>

namespace {

int g_shaped = 0;

// In UTF-16 units of the texts kept: every name and line of a full room, a few times over.
constexpr qsizetype kSharedLinesCost = 128 * 1024;

} // namespace

ShapedLine::ShapedLine(const QString& text, const QFont& font)
    : m_layout(std::make_shared<QTextLayout>(text, font))
{
    ++g_shaped;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    // Keeps the glyphs after endLayout(): drawing them is all a paint does.
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid()) {
        // One line, never wrapped: any width past the text's lays it out.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        m_width = line.horizontalAdvance();
        m_ascent = line.ascent();
        m_descent = line.descent();
    }
    m_layout->endLayout();
}

void ShapedLine::draw(QPainter& painter, QPointF baseline) const
{
    if (m_layout)
        m_layout->draw(&painter, baseline - QPointF(0, m_ascent));
}

int ShapedLine::shapedCount()
{
    return g_shaped;
}

ShapedLine sharedShapedLine(const QString& text, const QFont& font)
{
    static QCache<QString, ShapedLine> lines(kSharedLinesCost);
    const QString key = font.key() + QLatin1Char('|') + text;
    if (const ShapedLine* kept = lines.object(key))
        return *kept;
    auto* line = new ShapedLine(text, font);
    const ShapedLine shaped = *line;
    lines.insert(key, line, std::max<qsizetype>(1, key.size()));
    return shaped;
}

void drawShapedText(QPainter& painter, const QRectF& box, int flags, const QString& text)
{
    if (text.isEmpty())
        return;
    const ShapedLine line = sharedShapedLine(text, painter.font());
    // As the painter's own text drawing places one line.
    const double height = line.ascent() + line.descent();
    double x = box.left();
    if (flags & (Qt::AlignRight | Qt::AlignTrailing))
        x = box.right() - line.width();
    else if (flags & Qt::AlignHCenter)
        x = box.left() + (box.width() - line.width()) / 2;
    double top = box.top();
    if (flags & Qt::AlignBottom)
        top = box.bottom() - height;
    else if (flags & Qt::AlignVCenter)
        top = box.top() + (box.height() - height) / 2;
    // Clipped, as there, only when the line does not fit the box.
    const bool clip = !(flags & Qt::TextDontClip) && (line.width() > box.width() || height > box.height());
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    line.draw(painter, QPointF(x, top + line.ascent()));
    if (clip)
        painter.restore();
}
