/*
 * Builds character cards and rooms for the card and dialog tests from a few arguments, with
 * defaults for everything else. character() copies CharacterSpec's defaults into an immutable
 * CharacterCard, the wild-pearl helpers build the JSON objects a card's wildPearl field holds, and
 * room() hands players and market to room_fixtures::Room with fixed decks and a fixed host.
 */
#pragma once
// Small card records for the card and dialog tests, and their rooms over the shared seats.

#include "models/game_models.h"
#include "support/room_fixtures.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace card_fixtures {

// Turns an art name into its webp path: "sage-of-dawn_01" gives
// "assets/scans/characters/sage-of-dawn_01.webp".
inline QString characterArt(const char* name)
{
    return QStringLiteral("assets/scans/characters/") + QLatin1String(name) + QStringLiteral(".webp");
}

using room_fixtures::pearl;
using room_fixtures::Seat;
using room_fixtures::seat;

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

// The key is the lowercased name ("Sage of Dawn" gives "sage of dawn"), the card is never upside
// down, and red, blue and special map to redAbility, blueAbility and special.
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

// Uses the default spec with only the id and art changed, so two cards built this way differ only
// in those two fields.
inline CharacterPtr character(int id, const char* art = "sage-of-dawn_01")
{
    CharacterSpec spec;
    spec.id = id;
    spec.image = characterArt(art);
    return character(spec);
}

// Each wild-pearl object names its kind in "type"; the fixed kind adds a "value" and the choice
// kind adds a "values" array.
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

// A game room around `players`, "p1" its host.
inline RoomPtr room(QList<PlayerPtr> players, QString phase = QStringLiteral("playing"),
                    std::optional<QString> me = QStringLiteral("p1"), bool spectator = false,
                    QList<CharacterPtr> market = {})
{
    // Always 0 actions left, 20 cards in each deck and "p1" as host, even when `players` holds no
    // "p1".
    return room_fixtures::Room{.phase = std::move(phase),
                               .characters = std::move(market),
                               .actionsLeft = 0,
                               .pearlDeck = 20,
                               .characterDeck = 20,
                               .myId = std::move(me),
                               .spectator = spectator,
                               .hostId = QStringLiteral("p1")}
        .build(std::move(players));
}

} // namespace card_fixtures
