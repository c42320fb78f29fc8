#pragma once
// Small rooms for motion tests, written as plain values and turned into records.

#include "models/game_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace motion_test {

inline PearlPtr pearl(int id, int value, bool swap = false)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value, .swap = swap});
}

inline CharacterPtr
character(int id, std::optional<QString> blueAbility = std::nullopt,
          std::optional<QString> image = QStringLiteral("assets/scans/characters/alchemist_01.webp"))
{
    return std::make_shared<const CharacterCard>(CharacterCard{.id = id,
                                                               .key = QStringLiteral("c%1").arg(id),
                                                               .name = QStringLiteral("Card %1").arg(id),
                                                               .points = 2,
                                                               .blueAbility = std::move(blueAbility),
                                                               .imageAsset = std::move(image)});
}

inline LogEntryPtr entry(const QString& key, const QJsonObject& params = {})
{
    return std::make_shared<const LogEntry>(LogEntry{.key = key, .params = params});
}

struct SeatFixture {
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
    std::optional<QString> photo = {};

    PlayerPtr build(bool onTurn) const
    {
        return std::make_shared<const PlayerState>(
            PlayerState{.id = id,
                        .photoUrl = photo,
                        .name = name,
                        .isBot = bot,
                        .handCount = handCount >= 0 ? handCount : int(hand.size()),
                        .handLimit = handLimit,
                        .hand = hand,
                        .portal = portal,
                        .activated = activated,
                        .diamondCards = diamondCards,
                        .diamonds = int(diamondCards.size()),
                        .score = score,
                        .isCurrentTurn = onTurn,
                        .diceRoll = dice});
    }
};

struct RoomFixture {
    QString phase = QStringLiteral("playing");
    QList<PearlPtr> pearls = {};
    QList<CharacterPtr> characters = {};
    QList<SeatFixture> seats = {};
    std::optional<QString> turnPlayer = {};
    int actionsLeft = 3;
    int discard = 0;
    GameLog log = {}; // newest first
    std::optional<QString> myId = {};
    bool spectator = false;

    SeatFixture& seat(const QString& id)
    {
        for (SeatFixture& s : seats) {
            if (s.id == id)
                return s;
        }
        Q_ASSERT(false);
        return seats.first();
    }

    // A new entry on top of the log.
    RoomFixture& logged(const LogEntryPtr& e)
    {
        log.prepend(e);
        return *this;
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
        auto turn = std::make_shared<const TurnState>(
            TurnState{.currentIndex = turnIndex, .playerId = turnPlayer, .actionsLeft = actionsLeft});
        return std::make_shared<const RoomState>(
            RoomState{.roomCode = QStringLiteral("ABCD"),
                      .phase = phase,
                      .hostId = seats.isEmpty() ? QString() : seats.first().id,
                      .marketPearls = pearls,
                      .marketCharacters = characters,
                      .players = players,
                      .turn = turn,
                      .log = log,
                      .pearlDeckCount = 40,
                      .characterDeckCount = 30,
                      .pearlDiscardCount = discard,
                      .myPlayerId = myId,
                      .isSpectator = spectator});
    }
};

// Three seats in a running game: me ("p1", Ana), Bo ("p2"), and the bot Cy ("p3"); four
// market pearls (ids 11..14, values 1..4), two market characters (101, 102); Ana's turn.
inline RoomFixture threeSeats()
{
    RoomFixture room;
    room.pearls = {pearl(11, 1), pearl(12, 2), pearl(13, 3), pearl(14, 4)};
    room.characters = {character(101), character(102)};
    room.seats = {
        SeatFixture{
            .id = QStringLiteral("p1"), .name = QStringLiteral("Ana"), .hand = {pearl(1, 5), pearl(2, 6)}},
        SeatFixture{.id = QStringLiteral("p2"), .name = QStringLiteral("Bo"), .hand = {}, .handCount = 2},
        SeatFixture{.id = QStringLiteral("p3"),
                    .name = QStringLiteral("Bot 3"),
                    .hand = {},
                    .handCount = 2,
                    .bot = true},
    };
    room.turnPlayer = QStringLiteral("p1");
    room.myId = QStringLiteral("p1");
    return room;
}

} // namespace motion_test
