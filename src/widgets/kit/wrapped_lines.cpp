/*
 * Lays out wrapped lines at a cost linear in the text by wrapping anywhere inside over-long runs,
 * and guesses line and emoji counts from code points alone. WrappedLines finds every break
 * opportunity once, and each next() moves a cursor forward over them; LineCountGuess measures four
 * sample widths once and then only sums them per code point.
 */
#include "widgets/kit/wrapped_lines.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextOption>

namespace {

void setWrap(QTextLayout& layout, QTextOption::WrapMode mode)
{
    // textOption() hands back a copy, so the changed copy must be set on the layout again.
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
    // The index only grows, so over all lines each break is passed once.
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
    // Read after the width is set, since the width decides where the line ends.
    m_lineStart = line.textStart() + line.textLength();
    return line;
}

namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isEmoji(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
}

bool takesNoRoom(char32_t c)
{
    if (c >= 0x1F3FB && c <= 0x1F3FF) // skin tones join the emoji before them
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
        return true;
    default:
        return false;
    }
}

} // namespace

LineCountGuess::LineCountGuess(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString letters = QStringLiteral("thequickbrownfoxjumpsoveralazydog");
    // Dividing the sample's advance by its length gives the mean lower-case letter width.
    m_letter = metrics.horizontalAdvance(letters) / letters.size();
    m_blank = metrics.horizontalAdvance(QStringLiteral(" "));
    m_wide = metrics.horizontalAdvance(QString(QChar(0x4E2D)));
    m_emoji = metrics.horizontalAdvance(QString::fromUcs4(U"\U0001F602"));
}

int LineCountGuess::lines(QStringView text, double width) const
{
    if (width <= 0)
        return 1;
    double advance = 0;
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair counts as one code point; a lone surrogate is taken as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == u'\n' || c == QChar::LineSeparator) {
            ++lines;
            advance = 0;
            continue;
        }
        if (takesNoRoom(c))
            continue;
        const double step = isEmoji(c)                                     ? m_emoji
                            : isWide(c)                                    ? m_wide
                            : QChar::category(c) == QChar::Separator_Space ? m_blank
                                                                           : m_letter;
        advance += step;
        // The room word breaks leave at line ends.
        if (advance * 1.08 > width) {
            ++lines;
            advance = step;
        }
    }
    return lines;
}

int emojiCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Skin tones lie in the emoji range, so the no-room test keeps them out of the count.
        if (isEmoji(c) && !takesNoRoom(c))
            ++count;
    }
    return count;
}
