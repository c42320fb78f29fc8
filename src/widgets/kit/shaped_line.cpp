#include "widgets/kit/shaped_line.h"

#include <QPainter>
#include <QTextLayout>

namespace {
int g_shaped = 0;
}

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
