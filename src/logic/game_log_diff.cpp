#include "logic/game_log.h"

#include <algorithm>

namespace {

// The newer log's entry is the one asked, as the comparison is not symmetric for null
// parameters. A hole in a locally built log matches nothing.
bool newerMatchesOlder(const LogEntryPtr& newer, const LogEntryPtr& older)
{
    return newer && older && newer->matches(*older);
}

} // namespace

GameLog diffSince(const GameLog& older, const GameLog& newer)
{
    if (newer.isEmpty())
        return {};
    if (older.isEmpty())
        return newer;

    // Look for the older log as one unbroken run inside the newer one. Where the newer log
    // ends first only the part that fits is compared, but a run of one entry is too weak
    // to trust: the same line ("X drew a Pearl from the deck.") recurs all game long.
    for (qsizetype i = 0; i < newer.size(); ++i) {
        const qsizetype n = std::min(older.size(), newer.size() - i);
        if (n < 2)
            continue;
        bool run = true;
        for (qsizetype j = 0; j < n && run; ++j)
            run = newerMatchesOlder(newer.at(i + j), older.at(j));
        if (run)
            return newer.first(i);
    }

    // No run: a log of one entry, or one whose older part changed. The first reappearance
    // of the older log's newest entry marks where the new entries end.
    for (qsizetype k = 0; k < newer.size(); ++k) {
        if (newerMatchesOlder(newer.at(k), older.first()))
            return newer.first(k);
    }

    // Nothing of the older log is left: the log was reset, and no entry counts as new.
    return {};
}
