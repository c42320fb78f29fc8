#include "widgets/social/grapheme_limit.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// A regional indicator (one letter of a flag) starts at `at`: U+1F1E6 to U+1F1FF.
bool regionalIndicatorAt(const QString& text, qsizetype at)
{
    if (at < 0 || at + 1 >= text.size() || text.at(at).unicode() != 0xD83C)
        return false;
    const char16_t low = text.at(at + 1).unicode();
    return low >= 0xDDE6 && low <= 0xDDFF;
}

// A position between two letters of a run of regional indicators.
bool insideIndicatorRun(const QString& text, qsizetype at)
{
    return regionalIndicatorAt(text, at) && regionalIndicatorAt(text, at - 2);
}

// The code-unit positions where each character ends, in order. Inside a run of regional
// indicators the letters pair up from the run's start, each pair one flag; the toolkit's
// finder pairs them wrongly after an emoji, so its boundaries there are replaced.
QList<qsizetype> graphemeEnds(const QString& text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (!insideIndicatorRun(text, at))
            ends.append(at);
    }
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!regionalIndicatorAt(text, at) || regionalIndicatorAt(text, at - 2))
            continue;
        // A run starts here: a flag ends after every second letter of it.
        qsizetype flagEnd = at + 4;
        while (insideIndicatorRun(text, flagEnd)) {
            ends.append(flagEnd);
            flagEnd += 4;
        }
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

} // namespace

int graphemeCount(const QString& text)
{
    return int(graphemeEnds(text).size());
}

QString firstGraphemes(const QString& text, int max)
{
    if (max <= 0)
        return {};
    const QList<qsizetype> ends = graphemeEnds(text);
    return ends.size() <= max ? text : text.left(ends.at(max - 1));
}

LimitedEdit limitEdit(const QString& before, const QString& after, int cursor, int max)
{
    if (graphemeCount(after) <= max)
        return {after, std::clamp(cursor, 0, int(after.size()))};
    if (graphemeCount(before) == max) {
        // The cursor goes back to where the refused text was put in.
        const int inserted = int(after.size() - before.size());
        return {before, std::clamp(cursor - std::max(0, inserted), 0, int(before.size()))};
    }
    const QString kept = firstGraphemes(after, max);
    return {kept, std::clamp(cursor, 0, int(kept.size()))};
}
