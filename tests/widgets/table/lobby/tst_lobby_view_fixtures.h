#pragma once
// Lobby rooms for the lobby tests over the shared seats: rooms of any size.

#include "models/game_models.h"
#include "support/room_fixtures.h"

#include <memory>
#include <optional>

namespace lobby_fixtures {

using room_fixtures::Seat;
using room_fixtures::seat;

// A lobby around `players`, the first of them its host.
inline RoomPtr room(QList<PlayerPtr> players, QString code = QStringLiteral("ABCD12"), int maxPlayers = 5,
                    bool spectator = false)
{
    return room_fixtures::Room{.phase = QStringLiteral("lobby"),
                               .code = std::move(code),
                               .maxPlayers = maxPlayers,
                               .actionsLeft = 0,
                               .pearlDeck = 0,
                               .characterDeck = 0,
                               .spectator = spectator}
        .build(std::move(players));
}

// `count` seats: the host "Ana" (p1), the humans "Bo" and "Cy", then bots.
inline QList<PlayerPtr> seats(int count, bool allReady = false)
{
    static const char* names[] = {"Ana", "Bo", "Cy", "Dee", "Eli"};
    QList<PlayerPtr> list;
    for (int i = 0; i < count; ++i) {
        Seat s;
        s.id = QStringLiteral("p%1").arg(i + 1);
        s.name = QString::fromLatin1(names[i % 5]);
        s.userId = i < 3 ? std::optional<QString>(QStringLiteral("u%1").arg(i + 1)) : std::nullopt;
        s.host = i == 0;
        s.bot = i >= 3;
        s.ready = allReady || s.bot;
        list.append(seat(s));
    }
    return list;
}

} // namespace lobby_fixtures
