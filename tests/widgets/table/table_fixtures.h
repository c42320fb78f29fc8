#pragma once
// Rooms for the table's tests, written as plain values and turned into records.

#include "models/game_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace table_test {

inline PearlPtr pearl(int id, int value, bool swap = false)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value, .swap = swap});
}

inline const char* const kArts[] = {"sage-of-dawn_01", "alchemist_01", "grim-reaper_01", "will-o-wisp_01"};

inline CharacterPtr character(int id, std::optional<QString> blue = std::nullopt,
                              std::optional<QString> special = std::nullopt, bool upsideDown = false)
{
    const QString art = QStringLiteral("assets/scans/characters/%1.webp").arg(QLatin1String(kArts[id % 4]));
    return std::make_shared<const CharacterCard>(CharacterCard{.id = id,
                                                               .key = QStringLiteral("c%1").arg(id),
                                                               .name = QStringLiteral("Card %1").arg(id),
                                                               .costType = QStringLiteral("seq345"),
                                                               .points = 2,
                                                               .diamonds = 1,
                                                               .blueAbility = std::move(blue),
                                                               .special = std::move(special),
                                                               .upsideDown = upsideDown,
                                                               .imageAsset = art});
}

struct Seat {
    QString id = {};
    QString name = {};
    QList<PearlPtr> hand = {};
    int handCount = -1; // -1: the size of hand
    int handLimit = 5;
    QList<CharacterPtr> portal = {};
    QList<CharacterPtr> activated = {};
    QList<CharacterPtr> diamondCards = {};
    int score = 0;
    std::optional<int> dice = {};
    bool bot = false;
    bool host = false;
    bool ready = false;
    bool connected = true;
    bool usedRedraw = false;
    bool usedPeek = false;
    bool startedWithAction = false;
    std::optional<QString> userId = {};
    QString portalAsset = QStringLiteral("assets/scans/portals/portal_1.webp");

    PlayerPtr build(bool onTurn) const
    {
        return std::make_shared<const PlayerState>(
            PlayerState{.id = id,
                        .userId = userId,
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
                        .diamonds = int(diamondCards.size()),
                        .usedRedrawThisTurn = usedRedraw,
                        .usedPeekCharacterThisTurn = usedPeek,
                        .turnStartedWithAction = startedWithAction,
                        .score = score,
                        .isCurrentTurn = onTurn,
                        .diceRoll = dice});
    }
};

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
    std::optional<QString> myId = {};
    bool spectator = false;
    QString hostId = {}; // empty: the first seat

    Seat& seat(const QString& id)
    {
        for (Seat& s : seats) {
            if (s.id == id)
                return s;
        }
        Q_ASSERT(false);
        return seats.first();
    }

    RoomPtr build() const
    {
        QList<PlayerPtr> players;
        int turnIndex = 0;
        for (qsizetype i = 0; i < seats.size(); ++i) {
            const bool onTurn = turnPlayer && seats.at(i).id == *turnPlayer;
            if (onTurn)
                turnIndex = int(i);
            players.append(seats.at(i).build(onTurn));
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
                      .phase = phase,
                      .hostId = hostId.isEmpty() && !seats.isEmpty() ? seats.first().id : hostId,
                      .marketPearls = pearls,
                      .marketCharacters = characters,
                      .players = players,
                      .turn = turn,
                      .pearlDeckCount = 40,
                      .characterDeckCount = 30,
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

// A running game of `count` seats ("p1".. with names), me "p1", my turn with 3 actions; four
// market pearls and two market characters.
inline Room runningGame(int count)
{
    static const char* const names[] = {"Ana", "Bo", "Cy", "Dee", "Eun"};
    Room room;
    room.pearls = {pearl(11, 1), pearl(12, 4), pearl(13, 6, true), pearl(14, 8)};
    room.characters = {character(101), character(102)};
    for (int i = 0; i < count; ++i) {
        Seat s;
        s.id = QStringLiteral("p%1").arg(i + 1);
        s.name = QString::fromLatin1(names[i % 5]);
        s.host = i == 0;
        if (i == 0)
            s.hand = {pearl(1, 2), pearl(2, 5), pearl(3, 7)};
        else
            s.handCount = 3;
        room.seats.append(s);
    }
    room.turnPlayer = QStringLiteral("p1");
    room.myId = QStringLiteral("p1");
    return room;
}

} // namespace table_test
