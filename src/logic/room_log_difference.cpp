/*
 * Finds the log entries a newer room state added over an older one, and keeps them with both
 * states so a later reader can reuse them.
 */
#include "logic/room_log_difference.h"

namespace {

GameLog entriesBetween(const RoomPtr& older, const RoomPtr& newer)
{
    return older && newer ? diffSince(older->log, newer->log) : GameLog{};
}

} // namespace

RoomLogDifferencePtr roomLogDifference(const RoomPtr& older, const RoomPtr& newer)
{
    return std::make_shared<const RoomLogDifference>(
        RoomLogDifference{.older = older, .newer = newer, .entries = entriesBetween(older, newer)});
}

GameLog newLogEntries(const RoomPtr& older, const RoomPtr& newer, const RoomLogDifference* known)
{
    // The match is on pointer identity, so entries found for other state objects, even equal ones,
    // are not reused.
    if (known && known->older == older && known->newer == newer) {
        return known->entries;
    }
    return entriesBetween(older, newer);
}
