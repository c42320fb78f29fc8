/*
 * Works out which end-of-turn question a seat still owes. Each helper tests one condition, and
 * they are checked in a fixed order from hand limit to portal placement.
 */
#include "logic/turn_obligations.h"

const char* turnObligationName(TurnObligation obligation)
{
    switch (obligation) {
    case TurnObligation::HandLimit:
        return "handLimit";
    case TurnObligation::Redraw:
        return "redraw";
    case TurnObligation::RedrawAll:
        return "redrawAll";
    case TurnObligation::PortalPlacement:
        return "portalPlacement";
    case TurnObligation::Swap:
        return "swap";
    case TurnObligation::EndTurn:
        return "endTurn";
    }
    // Reached only by a value outside the six enumerators.
    return "?";
}

bool hasActivatedBlue(const PlayerState& seat, const QString& blueAbility)
{
    // Null entries are skipped, and a character counts only when its blue ability code equals the
    // text exactly.
    for (const CharacterPtr& c : seat.activated) {
        if (c && c->blueAbility && *c->blueAbility == blueAbility) {
            return true;
        }
    }
    return false;
}

bool overHandLimit(const PlayerState& seat)
{
    return seat.hand.size() > seat.handLimit;
}

bool canStillRedraw(const PlayerState& seat)
{
    return !seat.usedRedrawThisTurn && !seat.hand.isEmpty();
}

bool portalPlacementPending(const RoomState& room)
{
    // Expects the room to carry a turn, since it is read without a check; either a pending choice
    // or a waiting card counts.
    return room.turn->pendingPortalChoice || room.turn->pendingPortalCard != nullptr;
}

std::optional<TurnObligation> firstEndOfTurnObligation(const PlayerState& player, const RoomState& room)
{
    // Obligations are asked only once actions run out: with actionsLeft 1 the result is none, and
    // at 0 the checks below run.
    if (!room.inGame() || !player.isCurrentTurn || room.turn->actionsLeft >= 1) {
        return std::nullopt;
    }
    if (overHandLimit(player)) {
        return TurnObligation::HandLimit;
    }
    // When both blue abilities are active, the picking redraw wins; neither is asked once the
    // redraw is used or the hand is empty.
    if (canStillRedraw(player)) {
        if (hasActivatedBlue(player, QStringLiteral("redrawAfterTurn"))) {
            return TurnObligation::Redraw;
        }
        if (hasActivatedBlue(player, QStringLiteral("redrawAllAtTurnEnd"))) {
            return TurnObligation::RedrawAll;
        }
    }
    if (portalPlacementPending(room)) {
        return TurnObligation::PortalPlacement;
    }
    return std::nullopt;
}

bool needsEndOfTurnResolution(const PlayerState& player, const RoomState& room)
{
    return firstEndOfTurnObligation(player, room).has_value();
}
