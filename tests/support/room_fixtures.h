#pragma once
// Seats and rooms for the view and rule tests, written as plain values and turned into the
// records the session would hold. Every field left out takes the value a new seat or room
// has; the tests of an area add their own presets (a running game, a full lobby) on top.
// Tests that need the maps the server sends, for the parser or a socket, use room_maps.h.
//
//   room_fixtures::Room room{.phase = "playing", .seats = {{.id = "p1", .name = "Ana"}}};
//   room.turnPlayer = "p1";
//   const RoomPtr record = room.build();

#include "models/game_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace room_fixtures {

inline PearlPtr pearl(int id, int value, bool swap = false)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value, .swap = swap});
}

inline LogEntryPtr entry(const QString& key, const QJsonObject& params = {})
{
    return std::make_shared<const LogEntry>(LogEntry{.key = key, .params = params});
}

struct Seat {
    QString id = QStringLiteral("p1");
    QString name = QStringLiteral("Ana");
    std::optional<QString> userId = {}; // none: a guest or a bot
    bool host = false;
    int handLimit = 5;
    QList<PearlPtr> hand = {};
    int handCount = -1; // -1: the size of hand
    bool bot = false;
    bool ready = false;
    QList<CharacterPtr> portal = {};
    QList<CharacterPtr> activated = {};
    QList<CharacterPtr> diamondCards = {};
    std::optional<int> diamonds = {}; // none: one per diamond card
    int score = 0;
    std::optional<int> dice = {};
    std::optional<int> points = {};
    std::optional<QString> photo = {};
    bool connected = true;
    bool usedRedraw = false;
    bool usedPeek = false;
    bool usedSwap = false;
    bool startedWithAction = false;
    bool current = false; // on turn, when the seat is built alone
    QString portalAsset = QStringLiteral("assets/scans/portals/portal_1.webp");

    PlayerPtr build(bool onTurn) const
    {
        return std::make_shared<const PlayerState>(
            PlayerState{.id = id,
                        .userId = userId,
                        .photoUrl = photo,
                        .name = name,
                        .isHost = host,
                        .isBot = bot,
                        .connected = connected,
                        .isReady = ready,
                        .handCount = handCount >= 0 ? handCount : int(hand.size()),
                        .handLimit = handLimit,
                        .hand = hand,
                        .portal = portal,
                        .activated = activated,
                        .diamondCards = diamondCards,
                        .portalAsset = portalAsset,
                        .diamonds = diamonds.value_or(int(diamondCards.size())),
                        .usedRedrawThisTurn = usedRedraw,
                        .usedPeekCharacterThisTurn = usedPeek,
                        .usedSwapPortalThisTurn = usedSwap,
                        .turnStartedWithAction = startedWithAction,
                        .score = score,
                        .isCurrentTurn = onTurn,
                        .diceRoll = dice,
                        .points = points});
    }
    PlayerPtr build() const { return build(current); }
};

inline PlayerPtr seat(const Seat& s)
{
    return s.build();
}

struct Room {
    QString phase = QStringLiteral("playing");
    QString code = QStringLiteral("ABCD");
    int maxPlayers = 5;
    QList<PearlPtr> pearls = {};
    QList<CharacterPtr> characters = {};
    QList<Seat> seats = {};
    std::optional<QString> turnPlayer = {};
    int actionsLeft = 3;
    int startingIndex = 0;
    int round = 1;
    bool pendingFinalRound = false;
    bool pendingPortalChoice = false;
    CharacterPtr pendingPortalCard = {};
    int pearlDeck = 40;
    int characterDeck = 30;
    int discard = 0;
    GameLog log = {}; // newest first
    std::optional<QString> myId = {};
    bool spectator = false;
    QString hostId = {}; // empty: the first seat
    double speed = 1.0;

    Seat& seat(const QString& id)
    {
        for (Seat& s : seats) {
            if (s.id == id)
                return s;
        }
        Q_ASSERT(false);
        return seats.first();
    }

    // A new entry on top of the log.
    Room& logged(const LogEntryPtr& e)
    {
        log.prepend(e);
        return *this;
    }

    RoomPtr build() const
    {
        QList<PlayerPtr> players;
        for (const Seat& s : seats)
            players.append(s.build(turnPlayer && s.id == *turnPlayer));
        return build(std::move(players));
    }

    // The room around seats built elsewhere (`seats` left out).
    RoomPtr build(QList<PlayerPtr> players) const
    {
        int turnIndex = 0;
        for (qsizetype i = 0; i < players.size(); ++i) {
            if (turnPlayer && players.at(i)->id == *turnPlayer)
                turnIndex = int(i);
        }
        auto turn = std::make_shared<const TurnState>(TurnState{.currentIndex = turnIndex,
                                                                .playerId = turnPlayer,
                                                                .actionsLeft = actionsLeft,
                                                                .round = round,
                                                                .pendingFinalRound = pendingFinalRound,
                                                                .startingPlayerIndex = startingIndex,
                                                                .pendingPortalCard = pendingPortalCard,
                                                                .pendingPortalChoice = pendingPortalChoice});
        return std::make_shared<const RoomState>(
            RoomState{.roomCode = code,
                      .maxPlayers = maxPlayers,
                      .speedFactor = speed,
                      .phase = phase,
                      .hostId = hostId.isEmpty() && !players.isEmpty() ? players.first()->id : hostId,
                      .marketPearls = pearls,
                      .marketCharacters = characters,
                      .players = players,
                      .turn = turn,
                      .log = log,
                      .pearlDeckCount = pearlDeck,
                      .characterDeckCount = characterDeck,
                      .pearlDiscardCount = discard,
                      .myPlayerId = myId,
                      .isSpectator = spectator});
    }
};

// The seat with `id` of a built room, or none.
inline PlayerPtr seatOf(const RoomPtr& room, const QString& id)
{
    for (const auto& p : room->players) {
        if (p->id == id)
            return p;
    }
    return {};
}

} // namespace room_fixtures
