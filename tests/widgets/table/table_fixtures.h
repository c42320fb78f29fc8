/*
 * Builds in-memory test data for the table: character cards that differ only in id, art and the
 * optional fields, and a room whose market, seats and turn are filled in field by field.
 * character() supplies the market cards that runningGame() places, and each call returns a fresh
 * room by value.
 */
#pragma once
// The table's characters and its running game, over the shared seats and rooms.

#include "models/game_models.h"
#include "support/room_fixtures.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace table_test {

using room_fixtures::pearl;
using room_fixtures::Room;
using room_fixtures::Seat;
using room_fixtures::seatOf;

// Picked by id modulo four, so ids 101 and 102 get alchemist_01 and grim-reaper_01.
inline const char* const kArts[] = {"sage-of-dawn_01", "alchemist_01", "grim-reaper_01", "will-o-wisp_01"};

// Every card has cost seq345, 2 points and 1 diamond, so tests can tell cards apart only by id,
// key, name and the optional arguments.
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
        // Names repeat every five seats, so a sixth seat would again be Ana.
        s.name = QString::fromLatin1(names[i % 5]);
        s.host = i == 0;
        // Only the first seat gets real pearls; every other seat has just a count of three.
        if (i == 0)
            s.hand = {pearl(1, 2), pearl(2, 5), pearl(3, 7)};
        else
            s.handCount = 3;
        room.seats.append(s);
    }
    // Both ids name the first seat, which exists only when count is at least 1.
    room.turnPlayer = QStringLiteral("p1");
    room.myId = QStringLiteral("p1");
    return room;
}

} // namespace table_test
