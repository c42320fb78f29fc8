#include "widgets/kit/wrapped_lines.h"

#include <QTextBoundaryFinder>
#include <QTextOption>

namespace {

void setWrap(QTextLayout& layout, QTextOption::WrapMode mode)
{
    QTextOption option = layout.textOption();
    option.setWrapMode(mode);
    layout.setTextOption(option);
}

} // namespace

WrappedLines::WrappedLines(QTextLayout& layout) : m_layout(layout)
{
    const QString text = layout.text();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        m_breaks.append(at);
    setWrap(m_layout, QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QTextLine WrappedLines::next(double width)
{
    while (m_nextBreak < m_breaks.size() && m_breaks.at(m_nextBreak) <= m_lineStart)
        ++m_nextBreak;
    const qsizetype runEnd =
        m_nextBreak < m_breaks.size() ? m_breaks.at(m_nextBreak) : m_layout.text().size();
    // Inside such a run no word boundary fits the line, and the toolkit breaks it anywhere
    // after all; it is told so before it walks the rest of the run. The mode is read per
    // line, so it may change between lines.
    const bool anywhere = runEnd - m_lineStart > kLongRunUnits;
    if (anywhere != m_anywhere) {
        setWrap(m_layout, anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_anywhere = anywhere;
    }
    QTextLine line = m_layout.createLine();
    if (!line.isValid())
        return line;
    line.setLineWidth(width);
    m_lineStart = line.textStart() + line.textLength();
    return line;
}
