#pragma once
// The decisions of the table's lifecycle as plain functions: the lobby automation, the turn
// countdown, which overlays show, and the values a live host derives from the room.

#include "models/game_models.h"

#include <QRect>
#include <QSizeF>

#include <optional>

// Every other seat is a bot in a running game of mine: the countdown may pause while the
// application is hidden.
bool isSoloVsBot(const RoomState& room, const PlayerPtr& me);

// What the lobby automation does for one room state.
enum class LobbyAutomationStep {
    Nothing,
    RollDice,     // show the rolling dice and ask for my roll
    DeclareReady, // my roll is known and I am not ready yet
};
// `rollInFlight`: my roll was asked for and has not come back within its guard (no second
// roll is asked for). Another player's join dice on screen does not hold my roll back. A
// spectator never rolls or declares ready: a live host hands spectators the host's seat as `me`.
LobbyAutomationStep lobbyAutomationStep(const RoomState& room, const PlayerPtr& me, bool isSpectator,
                                        bool rollInFlight);

// What the countdown does when it reaches 0.
enum class CountdownExpiry {
    Nothing,    // another player's turn, or no local seat
    PassAction, // my turn with actions left: give one up
    EndTurn,    // my turn without actions: end it
    Resolve,    // my turn without actions and something to settle first: ask the host
};
CountdownExpiry countdownExpiry(const RoomState& room, const PlayerPtr& me, bool hasResolver);
// The countdown plays its tick on the seconds it shows.
bool countdownShows(const RoomState& room, int secondsLeft);

// The overlays of the table stack.
bool diceOverlayShown(const RoomState& room, const std::optional<int>& diceValue);
bool coachOverlayShown(const RoomState& room, bool hasCoachStep);
struct PromptInputs {
    bool myTurn = false;
    bool hasResolver = false;
    bool suppressed = false;
};
bool endOfTurnPromptShown(const RoomState& room, const PlayerPtr& me, const PromptInputs& inputs);
// The back button: while spectating, or on a window wider than tall.
bool backButtonShown(QSizeF windowSize, bool isSpectator);
// Its place: 40 x 40 at left 12, top 4 on a large window, else top 0.
QRect backButtonRect(QSizeF windowSize);

// What a live host passes as `me`: my seat; a spectator gets the host's seat, else the first
// seat, else none.
PlayerPtr liveTableSeat(const RoomState& room);
// What a live host passes as noTurnTimer: the countdown runs only with more than one human
// seat, when not spectating and while the turn player (if any) is human.
bool liveNoTurnTimer(const RoomState& room);

// A host keeps its table for a new room state only while it is the same room (by code); a
// table never plays another room as a change of the one it showed.
bool tableStaysForRoom(const RoomPtr& shown, const RoomState& next);
