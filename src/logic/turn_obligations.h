#pragma once
// What the local player must answer in his turn, and the order in which the end of a turn
// settles it. The table's end-of-turn card, the flow's prompts and its resolution all read
// these, so the card never offers what the flow would not open, and the flow never ends a
// turn the card still holds.

#include "models/game_models.h"

#include <QString>

#include <optional>

// One question of the turn. The first four keep the turn from ending, in this order; a
// swap is asked before the first action; the end of the turn is what is left.
enum class TurnObligation { HandLimit, Redraw, RedrawAll, PortalPlacement, Swap, EndTurn };

// The name tests and debug lines use ("handLimit", "redraw", ...).
const char* turnObligationName(TurnObligation obligation);

bool hasActivatedBlue(const PlayerState& seat, const QString& blueAbility);
// The seat's visible hand holds more pearls than its limit.
bool overHandLimit(const PlayerState& seat);
// A redraw is still open to the seat this turn: not used yet, and a hand to redraw.
bool canStillRedraw(const PlayerState& seat);
// A character waits to be placed on an opponent's portal.
bool portalPlacementPending(const RoomState& room);

// The first obligation that keeps the turn of `player` in `room` from ending: a hand above
// its limit, then a redraw that picks pearls, then a redraw of the whole hand, then a portal
// placement. None when the turn is not his, has an action left, the game is not running, or
// nothing is left to settle.
std::optional<TurnObligation> firstEndOfTurnObligation(const PlayerState& player, const RoomState& room);
// Whether `player` must settle something before the turn in `room` can end.
bool needsEndOfTurnResolution(const PlayerState& player, const RoomState& room);
