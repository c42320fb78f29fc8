#pragma once
// Small card, seat and room records for the card and dialog tests.

#include "models/game_models.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace card_fixtures {

inline QString characterArt(const char* name)
{
    return QStringLiteral("assets/scans/characters/") + QLatin1String(name) + QStringLiteral(".webp");
}

inline PearlPtr pearl(int id, int value, bool swap = false)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value, .swap = swap});
}

struct CharacterSpec {
    int id = 1;
    QString name = QStringLiteral("Sage of Dawn");
    QString costType = QStringLiteral("seq345");
    int points = 3;
    int diamonds = 1;
    std::optional<QString> red = {};
    std::optional<QString> blue = {};
    std::optional<QString> special = {};
    std::optional<QJsonObject> wild = {};
    std::optional<QString> image = characterArt("sage-of-dawn_01");
};

inline CharacterPtr character(const CharacterSpec& spec)
{
    return std::make_shared<const CharacterCard>(CharacterCard{.id = spec.id,
                                                               .key = spec.name.toLower(),
                                                               .name = spec.name,
                                                               .costType = spec.costType,
                                                               .points = spec.points,
                                                               .diamonds = spec.diamonds,
                                                               .redAbility = spec.red,
                                                               .blueAbility = spec.blue,
                                                               .special = spec.special,
                                                               .wildPearl = spec.wild,
                                                               .upsideDown = false,
                                                               .imageAsset = spec.image});
}

inline CharacterPtr character(int id, const char* art = "sage-of-dawn_01")
{
    CharacterSpec spec;
    spec.id = id;
    spec.image = characterArt(art);
    return character(spec);
}

inline QJsonObject wildFixed(int value)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("fixed")}, {QStringLiteral("value"), value}};
}
inline QJsonObject wildAny()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("any")}};
}
inline QJsonObject wildChoice(QJsonArray values)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("choice")},
                       {QStringLiteral("values"), values}};
}

struct SeatSpec {
    QString id = QStringLiteral("p1");
    QString name = QStringLiteral("Ana");
    std::optional<QString> userId = QStringLiteral("u1");
    bool isBot = false;
    int handCount = -1; // -1: the size of the hand
    int handLimit = 5;
    QList<PearlPtr> hand = {};
    QList<CharacterPtr> portal = {};
    QList<CharacterPtr> activated = {};
    QList<CharacterPtr> diamondCards = {};
    int diamonds = 0;
    int score = 0;
    std::optional<int> points = {};
    bool isCurrentTurn = false;
};

inline PlayerPtr seat(const SeatSpec& spec)
{
    return std::make_shared<const PlayerState>(PlayerState{
        .id = spec.id,
        .userId = spec.userId,
        .photoUrl = std::nullopt,
        .name = spec.name,
        .isHost = false,
        .isBot = spec.isBot,
        .connected = true,
        .isReady = false,
        .handCount = spec.handCount >= 0 ? spec.handCount : int(spec.hand.size()),
        .handLimit = spec.handLimit,
        .hand = spec.hand,
        .portal = spec.portal,
        .activated = spec.activated,
        .diamondCards = spec.diamondCards,
        .portalAsset = QStringLiteral("assets/scans/portals/portal_1.webp"),
        .diamonds = spec.diamonds,
        .usedRedrawThisTurn = false,
        .usedPeekCharacterThisTurn = false,
        .usedSwapPortalThisTurn = false,
        .turnStartedWithAction = false,
        .score = spec.score,
        .isCurrentTurn = spec.isCurrentTurn,
        .diceRoll = std::nullopt,
        .points = spec.points,
    });
}

inline RoomPtr room(QList<PlayerPtr> players, QString phase = QStringLiteral("playing"),
                    std::optional<QString> me = QStringLiteral("p1"), bool spectator = false,
                    QList<CharacterPtr> market = {})
{
    return std::make_shared<const RoomState>(RoomState{.roomCode = QStringLiteral("ABCD"),
                                                       .maxPlayers = 5,
                                                       .speedFactor = 1.0,
                                                       .phase = std::move(phase),
                                                       .hostId = QStringLiteral("p1"),
                                                       .marketPearls = {},
                                                       .marketCharacters = std::move(market),
                                                       .players = std::move(players),
                                                       .turn = TurnState::defaults(),
                                                       .log = {},
                                                       .chat = {},
                                                       .pearlDeckCount = 20,
                                                       .characterDeckCount = 20,
                                                       .pearlDiscardCount = 0,
                                                       .myPlayerId = std::move(me),
                                                       .isSpectator = spectator,
                                                       .spectatorCount = 0,
                                                       .spectators = {}});
}

} // namespace card_fixtures
