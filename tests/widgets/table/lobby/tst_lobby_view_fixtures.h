#pragma once
// Lobby rooms for the lobby tests: seats from a few named values, rooms of any size.

#include "models/game_models.h"

#include <memory>
#include <optional>

namespace lobby_fixtures {

struct Seat {
    QString id = QStringLiteral("p1");
    QString name = QStringLiteral("Ana");
    std::optional<QString> userId = {};
    bool host = false;
    bool bot = false;
    bool ready = false;
    std::optional<int> roll = {};
    std::optional<int> points = {};
    std::optional<QString> photo = {};
};

inline PlayerPtr seat(const Seat& s)
{
    return std::make_shared<const PlayerState>(PlayerState{.id = s.id,
                                                           .userId = s.userId,
                                                           .photoUrl = s.photo,
                                                           .name = s.name,
                                                           .isHost = s.host,
                                                           .isBot = s.bot,
                                                           .connected = true,
                                                           .isReady = s.ready,
                                                           .diceRoll = s.roll,
                                                           .points = s.points});
}

inline RoomPtr room(QList<PlayerPtr> players, QString code = QStringLiteral("ABCD12"), int maxPlayers = 5,
                    bool spectator = false)
{
    const QString host = players.isEmpty() ? QString() : players.first()->id;
    return std::make_shared<const RoomState>(RoomState{.roomCode = std::move(code),
                                                       .maxPlayers = maxPlayers,
                                                       .phase = QStringLiteral("lobby"),
                                                       .hostId = host,
                                                       .players = std::move(players),
                                                       .isSpectator = spectator});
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
