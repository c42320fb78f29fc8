#pragma once
// What the host hands the game table on every rebuild: the room to show, the local seat,
// flags, and the callbacks through which every action of the user leaves the table. The
// table never talks to the server; it only calls these.

#include "logic/activation_payment.h"
#include "logic/room_log_difference.h"
#include "models/friend_models.h"
#include "models/game_models.h"
#include "services/session/vendral_client_streams.h"
#include "services/sound/sound_controller_effects.h"
#include "services/voice/voice_controller.h"
#include "widgets/table/motion/game_coach_step.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VoiceController;

// The named values of an activation: live hosts read only the target, the practice game
// also the payment its own dialog made.
struct ActivationRequest {
    std::optional<QString> targetPlayerId = {}; // an opponent's face-down card
    QList<int> cardIds = {};
    std::optional<DiamondAdjustments> adjustments = {};
    std::optional<QJsonObject> redTarget = {};
};

struct GamePanelConfig {
    RoomPtr room = {};
    // The log entries `room` brought over the room before it, as the session found them;
    // the motion planner reads them when they were found between the rooms it plans for.
    RoomLogDifferencePtr logDifference = {};
    // The session skipped states the table could not show in time before `room`: the
    // table goes to it without the motion of the states skipped (no card flies), but the
    // countdown, the dice and the turn banner follow the new room as they would have.
    bool jumpedTo = false;
    // The local seat; a live host hands a spectator the host's seat (see isSpectator).
    PlayerPtr me = {};
    bool isSpectator = false;
    std::function<void(bool ready)> onToggleReady = {};
    std::function<void()> onRollDice = {};
    std::function<void(const QString& difficulty)> onAddBot = {}; // "normal" or "advanced"
    std::function<void()> onStartGame = {};
    std::function<void(int slot)> onTakePearl = {};
    std::function<void()> onTakePearlFromDeck = {};
    std::function<void()> onRefreshPearls = {};
    std::function<void(int slot)> onTakeCharacter = {};
    std::function<void()> onTakeCharacterFromDeck = {};
    std::function<void(int portalIndex, const ActivationRequest& request)> onActivateCharacter = {};
    std::function<void()> onPeekCharacter = {};
    // Empty: none (the practice game); the prompt card then never shows.
    std::function<void()> onResolveEndOfTurnPrompt = {};
    bool suppressEndOfTurnPrompt = false;
    std::function<void()> onEndTurn = {};
    std::function<void()> onPassAction = {};
    std::function<void()> onShowRankings = {};
    std::function<void()> onShowSettings = {}; // empty: no settings button
    // The public rooms list of the lobby's side column, built and owned by the host; none
    // outside the lobby.
    QPointer<QWidget> publicRoomsSection = {};
    std::optional<QString> myUserId = {};
    std::function<FriendRelation(const QString& userId)> friendRelationFor = {};
    std::function<void(const QString& userId, FriendRelation relation)> onFriendAction = {};
    std::function<void(const QString& userId, const QString& name, const std::optional<QString>& photoUrl)>
        onComposeNote = {};
    std::function<void(const QString& playerId)> onKickPlayer = {};
    QPointer<VoiceController> voiceController = {};
    // Payloads of the activation-pearls stream; subscribed once, from the first configuration.
    BroadcastStream<QJsonObject>* activationPearlsStream = nullptr;
    std::optional<GameCoachStep> coachStep = {};
    bool noTurnTimer = false;
    bool peekPending = false;
    bool panelOwnsActivationDialog = false;
    std::optional<QString> activationHint = {};
    std::function<void()> onLeaveRoom = {};
    std::optional<QString> errorMessage = {};
    std::optional<QString> infoMessage = {};
    std::optional<int> myPoints = {};

    // Where the table's sounds go (the countdown tick, banners, flights, dice); empty: the
    // sound controller.
    std::function<void(SoundEffect)> playSound = {};
    // A long press on a character card; empty: the character details popup.
    std::function<void(const CharacterPtr&)> onShowCharacterDetails = {};
};

// Whether two configurations show the same table: the same room and seat records, flags and
// texts, and the same callbacks present where their presence changes a view. A running game
// configured again with the same fields needs no new layout; the lobby reads friend
// relations through a callback, so a lobby never counts as the same.
bool tableShowsSame(const GamePanelConfig& a, const GamePanelConfig& b);
