#pragma once

// The records a room map becomes. This is the one include for the game's records: it
// brings in the cards, the log entry and the reading error too.

#include "models/card_models.h"
#include "models/format_error.h"
#include "models/log_entry.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Records are immutable: every field is set once when the record is made, either by
// fromMap or directly with every field in declaration order (designated initialisers
// such as `PlayerState{.id = "p1", .name = "Ana"}` leave the rest at their defaults).
// Records have no value equality; compare the pointers. A missing record is a null
// pointer; a missing text or number is an empty std::optional. fromMap throws FormatError
// for a value of the wrong type anywhere inside the map and returns nothing half-read.

struct TurnState;
struct PlayerState;
struct SpectatorInfo;
struct ChatMessage;
struct RoomState;
using TurnPtr = std::shared_ptr<const TurnState>;
using PlayerPtr = std::shared_ptr<const PlayerState>;
using SpectatorInfoPtr = std::shared_ptr<const SpectatorInfo>;
using ChatMessagePtr = std::shared_ptr<const ChatMessage>;
using RoomPtr = std::shared_ptr<const RoomState>;
using TurnStatePtr = TurnPtr;
using PlayerStatePtr = PlayerPtr;
using SpectatorPtr = SpectatorInfoPtr;
using ChatPtr = ChatMessagePtr;
using RoomStatePtr = RoomPtr;

// The turn block of a room.
struct TurnState {
    const int currentIndex = 0;                 // seat index of the player whose turn it is
    const std::optional<QString> playerId = {}; // seat id of that player
    const int actionsLeft = 0;
    const int round = 1;
    // A player reached the final-round threshold; the final round follows.
    const bool pendingFinalRound = false;
    const int startingPlayerIndex = 0; // index into RoomState::players
    // A character the server set aside to be placed on an opponent's portal, or null.
    const CharacterPtr pendingPortalCard = {};
    const bool pendingPortalChoice = false;

    static TurnPtr fromMap(const QJsonObject& map);
    // The turn block of a map without one: every field at its default. One shared object.
    static TurnPtr defaults();
};

// One seat of a room.
struct PlayerState {
    const QString id = {};                    // the seat's session id
    const std::optional<QString> userId = {}; // account behind the seat; none for guests and bots
    const std::optional<QString> photoUrl = {};
    const QString name = QStringLiteral("Player");
    const bool isHost = false;
    const bool isBot = false;
    const bool connected = true;
    const bool isReady = false; // ready in the lobby
    const int handCount = 0;    // also when the hand itself is not sent
    const int handLimit = 5;
    const QList<PearlPtr> hand = {};             // only the pearls this client may see
    const QList<CharacterPtr> portal = {};       // characters waiting in the portal
    const QList<CharacterPtr> activated = {};    // in activation order
    const QList<CharacterPtr> diamondCards = {}; // characters held as diamonds
    const QString portalAsset = QStringLiteral("assets/scans/portals/portal_1.webp");
    const int diamonds = 0;
    const bool usedRedrawThisTurn = false;
    const bool usedPeekCharacterThisTurn = false;
    const bool usedSwapPortalThisTurn = false;
    const bool turnStartedWithAction = false;
    const int score = 0;
    const bool isCurrentTurn = false;
    const std::optional<int> diceRoll = {}; // the start dice roll, once rolled
    // Ranking points: "points", else "rankingPoints", else none.
    const std::optional<int> points = {};

    static PlayerPtr fromMap(const QJsonObject& map);
    // A new seat with this id and name and every other field taken over (the same lists).
    PlayerPtr copyWith(const QString& id, const QString& name) const;
};

// One spectator of a room.
struct SpectatorInfo {
    const QString id = {};
    const QString name = {};
    const std::optional<QString> photoUrl = {};

    static SpectatorInfoPtr fromMap(const QJsonObject& map);
};

// One chat line of a room.
struct ChatMessage {
    const QString playerId = {}; // the sender's seat id
    const QString name = {};
    const QString text = {};

    static ChatMessagePtr fromMap(const QJsonObject& map);
};

// One room as the server last described it.
struct RoomState {
    const QString roomCode = {};
    const int maxPlayers = 5;
    const double speedFactor = 1.0;                  // the room's game speed, snapped by the session
    const QString phase = QStringLiteral("lobby");   // "lobby", "playing" or "finished"
    const QString hostId = {};                       // seat id of the host
    const QList<PearlPtr> marketPearls = {};         // slots; a null pointer is an empty slot
    const QList<CharacterPtr> marketCharacters = {}; // slots, as above
    const QList<PlayerPtr> players = {};             // seat order
    const TurnPtr turn = TurnState::defaults();      // never null when read from a map
    const GameLog log = {};                          // newest first
    const QList<ChatMessagePtr> chat = {};
    const int pearlDeckCount = 0;
    const int characterDeckCount = 0;
    const int pearlDiscardCount = 0;
    // This client's own seat id at the time of reading (not part of the map).
    const std::optional<QString> myPlayerId = {};
    const bool isSpectator = false; // this client only watches
    const int spectatorCount = 0;
    const QList<SpectatorInfoPtr> spectators = {};

    static RoomPtr fromMap(const QJsonObject& map, const std::optional<QString>& myPlayerId = std::nullopt);

    // Derived on every read, never stored.
    bool inGame() const;     // phase "playing"
    bool inLobby() const;    // phase "lobby"
    bool isFinished() const; // phase "finished"
    // The first seat whose id is myPlayerId; null when none (or no myPlayerId).
    PlayerPtr currentPlayer() const;
    // The first seat flagged isCurrentTurn; null when none. Reads the seats' flags only.
    PlayerPtr activeTurnPlayer() const;
};
