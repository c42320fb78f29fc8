/*
 * Turns a room state and the local seat into the table's lifecycle decisions: whether a running
 * game is solo against bots, the lobby automation's next step, what the turn countdown does at
 * zero and when it ticks, which overlays stand, where the back button goes, and what a live host
 * passes as its seat and timer flag. Each is a plain function of its arguments with no shared
 * state, so callers may ask them in any order.
 */
#include "widgets/table/table_lifecycle_rules.h"

#include "widgets/kit/scale.h"
#include "widgets/table/end_of_turn_rules.h"

bool isSoloVsBot(const RoomState& room, const PlayerPtr& me)
{
    if (!me || !room.inGame())
        return false;
    int others = 0;
    for (const auto& seat : room.players) {
        if (!seat || seat->id == me->id)
            continue;
        ++others;
        if (!seat->isBot)
            return false;
    }
    return others > 0;
}

LobbyAutomationStep lobbyAutomationStep(const RoomState& room, const PlayerPtr& me, bool isSpectator,
                                        bool rollInFlight)
{
    if (!room.inLobby() || isSpectator || !me || me->isBot)
        return LobbyAutomationStep::Nothing;
    // No roll of mine yet: ask for it, unless a request is still pending.
    if (!me->diceRoll)
        return rollInFlight ? LobbyAutomationStep::Nothing : LobbyAutomationStep::RollDice;
    return me->isReady ? LobbyAutomationStep::Nothing : LobbyAutomationStep::DeclareReady;
}

CountdownExpiry countdownExpiry(const RoomState& room, const PlayerPtr& me, bool hasResolver)
{
    const PlayerPtr turnPlayer = room.activeTurnPlayer();
    if (!me || !turnPlayer || turnPlayer->id != me->id)
        return CountdownExpiry::Nothing;
    // Actions left come first. With 2 left, the expiry gives one up; only at 0 do resolving and
    // ending come in.
    if (room.turn->actionsLeft >= 1)
        return CountdownExpiry::PassAction;
    if (hasResolver && needsEndOfTurnResolution(*me, room))
        return CountdownExpiry::Resolve;
    return CountdownExpiry::EndTurn;
}

bool countdownShows(const RoomState& room, int secondsLeft)
{
    // Ticks only for 5 down to 1; 0 or 6 gives false.
    return room.inGame() && secondsLeft >= 1 && secondsLeft <= 5;
}

bool diceOverlayShown(const RoomState& room, const std::optional<int>& diceValue)
{
    return room.inLobby() && diceValue.has_value();
}

bool coachOverlayShown(const RoomState& room, bool hasCoachStep)
{
    return hasCoachStep && !room.inLobby();
}

bool endOfTurnPromptShown(const RoomState& room, const PlayerPtr& me, const PromptInputs& inputs)
{
    return inputs.myTurn && me && inputs.hasResolver && !inputs.suppressed &&
           needsEndOfTurnResolution(*me, room);
}

bool backButtonShown(QSizeF windowSize, bool isSpectator)
{
    return isSpectator || windowSize.width() > windowSize.height();
}

QRect backButtonRect(QSizeF windowSize)
{
    return QRect(12, isLargeWindow(windowSize) ? 4 : 0, 40, 40);
}

PlayerPtr liveTableSeat(const RoomState& room)
{
    // A seated player gets their own seat. A spectator falls back to the host's seat, then to the
    // first seat, then to none.
    if (!room.isSpectator)
        return room.currentPlayer();
    for (const auto& seat : room.players) {
        if (seat && seat->id == room.hostId)
            return seat;
    }
    return room.players.isEmpty() ? PlayerPtr{} : room.players.first();
}

bool liveNoTurnTimer(const RoomState& room)
{
    int humans = 0;
    for (const auto& seat : room.players) {
        if (seat && !seat->isBot)
            ++humans;
    }
    const PlayerPtr turnPlayer = room.activeTurnPlayer();
    // A room without a turn player counts as a human turn. Example: two humans, not spectating,
    // and a bot's turn gives true, so no timer runs.
    const bool humanTurn = !turnPlayer || !turnPlayer->isBot;
    return !(humans > 1 && !room.isSpectator && humanTurn);
}

bool tableStaysForRoom(const RoomPtr& shown, const RoomState& next)
{
    // A null shown room never stays.
    return shown && shown->roomCode == next.roomCode;
}
