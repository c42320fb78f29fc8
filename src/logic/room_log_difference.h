#pragma once

#include "logic/game_log.h"
#include "models/game_models.h"

#include <memory>

// The log entries one room state brought over the state before it, kept with the two states
// they were found between. The session finds them once as it applies a room (its pacing
// reads them) and hands them on to the table, whose motion planner reads the same step.
struct RoomLogDifference {
    RoomPtr older;
    RoomPtr newer;
    GameLog entries; // newest first, as diffSince gives them
};
using RoomLogDifferencePtr = std::shared_ptr<const RoomLogDifference>;

// The difference from `older` (none: nothing is new) to `newer`.
RoomLogDifferencePtr roomLogDifference(const RoomPtr& older, const RoomPtr& newer);

// The entries `newer` brought over `older`: those of `known` when it was found between
// exactly these two states, else found now.
GameLog newLogEntries(const RoomPtr& older, const RoomPtr& newer, const RoomLogDifference* known);
