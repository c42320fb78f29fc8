#pragma once

// What the turn flow decides, as plain functions over one room: which in-turn prompt is
// due, what settles the end of a turn, which opponents a target dialog offers, what a
// dialog's answer sends, which activated characters earn an effect popup and when popups
// wait, the final-round notice and the order of a finished game.

#include "logic/turn_obligations.h"
#include "models/game_models.h"
#include "widgets/dialogs/opponent_target_rules.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace turn_flow {

// ---- keys ----
// Parts joined by ":"; an absent or empty id is one fixed part that no room code or id equals.

// Room code, turn player, round and actions left: changes whenever the turn moves on;
// empty without a room.
QString turnKey(const RoomState* room);
// Room code, turn player and round: one automatic end per turn.
QString autoEndKey(const RoomState& room);
// Room code, round and my seat: a declined swap is remembered for one turn.
QString swapKey(const RoomState& room);

// ---- the local turn ----

// My seat exists, has the turn, and the game is not over.
bool isMyTurn(const RoomState& room);

// ---- in-turn prompts ----

// The questions that open by themselves as the room meets their condition, in this order
// (the end of the turn is no prompt: the resolution sends it).
inline constexpr TurnObligation kPromptOrder[] = {TurnObligation::HandLimit, TurnObligation::RedrawAll,
                                                  TurnObligation::Redraw, TurnObligation::PortalPlacement,
                                                  TurnObligation::Swap};

// A prompt is in progress from the moment its test passes until it has been answered
// (the hand-limit prompt, after a discard was sent, until the hand is within its limit).
struct PromptFlags {
    bool handLimit = false;
    bool redrawAll = false;
    bool redraw = false;
    bool portalPlacement = false;
    bool swap = false;

    // The end of the turn has no flag: it reads false, and what is written to it is lost.
    bool& operator[](TurnObligation prompt);
    bool operator[](TurnObligation prompt) const;
    bool any() const { return handLimit || redrawAll || redraw || portalPlacement || swap; }

private:
    bool m_noFlag = false;
};

// Whether the room meets a prompt's own condition (flags and remembered answers aside).
bool promptConditionHolds(TurnObligation prompt, const RoomState& room,
                          const std::optional<QString>& swapDeclinedKey);
// The prompts whose tests pass in this room, in the order they open: a prompt needs its
// own flag clear, and the redraw and placement prompts need the hand-limit flag clear.
QList<TurnObligation> duePrompts(const RoomState& room, const PromptFlags& flags,
                                 const std::optional<QString>& swapDeclinedKey);
// The table's end-of-turn card is held back while a hand-limit or redraw prompt is in
// progress: its press would open the same question a second time.
bool hidesEndOfTurnCard(const PromptFlags& flags);
// The hand-limit flag is let go once my hand is within its limit.
bool releasesHandLimitFlag(const RoomState& room);

// ---- end-of-turn resolution ----

// What the resolution settles in this room: the first obligation of my turn at 0 actions
// (the table's own rule, so its end-of-turn card and this flow agree), EndTurn when none is
// left, and none when it is not my turn at 0 actions in a running game.
std::optional<TurnObligation> endOfTurnStep(const RoomState& room);

// The situation an obligation's request answered: the turn key and what its condition
// reads (the hand, the redraw flag, the activated characters, the pending placement, the
// portals and the market). A new room state that leaves it the same is the same question,
// so a request once sent for it is not sent again.
QString obligationSignature(TurnObligation obligation, const RoomState& room);

// ---- opponents offered by the target dialogs ----

QList<PlayerPtr> opponentsOf(const RoomState& room);
// Fewer than two characters in the portal (placement and give-to-portal).
QList<PlayerPtr> placementCandidates(const RoomState& room);
// At least one portal character (discard).
QList<PlayerPtr> discardCandidates(const RoomState& room);
// At least one pearl in hand by its count (steal).
QList<PlayerPtr> stealCandidates(const RoomState& room);

// ---- what the answers send ----

enum class TargetDialog { None, Discard, GiveToPortal, Steal };
// The target dialog the card's red ability opens in this room (None without candidates).
TargetDialog targetDialogFor(const CharacterCard& card, const RoomState& room);
// The red targets an activation sends: "playerId" and "portalIndex" for a discard;
// "source", "playerId", and "index" only when the dialog gave one, for a give-to-portal;
// "playerId" and "pearlId" for a steal.
QJsonObject discardTarget(const PortalDiscardChoice& choice);
QJsonObject giveToPortalTarget(const PortalPlacementChoice& choice);
QJsonObject stealTarget(const PearlStealChoice& choice);

// The character the table asked to activate: mine at that portal slot, or the one in the
// portal of the seat `targetPlayerId`; null when there is none.
CharacterPtr activationCard(const RoomState& room, int portalIndex,
                            const std::optional<QString>& targetPlayerId);

// ---- effect popups ----

// Which of my activated characters announce a lasting effect.
bool earnsEffectPopup(const CharacterCard& card, bool pendingFinalRound, bool popupSetting);

struct PopupBook {
    QSet<int> seen;
    QList<CharacterPtr> queue; // oldest first
};
// The enqueue step of one refresh: characters activated since the last refresh of a
// running game join the queue; a game that is not running forgets everything; a
// spectator's book stays as it was.
PopupBook enqueuePopups(PopupBook book, const RoomState* room, const std::optional<QString>& lastPhase,
                        bool popupSetting);
// Popups wait while a prompt or the result is up, or while my turn sits at 0 actions with
// something left to settle.
bool popupBlocked(const RoomState* room, const PromptFlags& flags, bool resultShown);

// ---- the final-round notice ----

struct FinalRoundInfo {
    std::optional<QString> name;  // who reached 12 points
    std::optional<int> turnsLeft; // none for a spectator
    bool operator==(const FinalRoundInfo&) const = default;
};
FinalRoundInfo finalRoundNotice(const RoomState& room, const std::optional<QString>& myPlayerId);

// ---- the game result ----

enum class ResultSound { None, Win, Lost };
struct ResultPresentation {
    ResultSound sound = ResultSound::None;
    // The game record of the local seat: the sum of its leads over every other seat and
    // the other seats' names joined with ", ".
    std::optional<int> scoreDifference;
    QString opponentNames;
};
ResultPresentation resultPresentation(const RoomState& finished);

} // namespace turn_flow
