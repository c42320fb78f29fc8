#pragma once
// Characters and small rooms for the motion tests, over the shared seats and rooms.

#include "models/game_models.h"
#include "support/room_fixtures.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace motion_test {

using room_fixtures::entry;
using room_fixtures::pearl;
using room_fixtures::seatOf;
using RoomFixture = room_fixtures::Room;
using SeatFixture = room_fixtures::Seat;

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
