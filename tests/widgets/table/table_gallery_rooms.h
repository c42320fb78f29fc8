#pragma once
// The rooms the table's pictures are drawn from: lobbies of one, two and five seats, running
// games of two, three and five players, a spectator's view, a seat that dropped out and the
// final round.

#include "table_fixtures.h"

namespace table_test {

inline Room lobbyRoom(int seats, bool meHost)
{
    static const char* const names[] = {"Ana", "Bo", "민수 Lee", "Dee", "Eunji"};
    Room room;
    room.phase = QStringLiteral("lobby");
    room.code = QStringLiteral("K7Q2");
    for (int i = 0; i < seats; ++i) {
        Seat s;
        s.id = QStringLiteral("p%1").arg(i + 1);
        s.name = QString::fromUtf8(names[i]);
        s.host = i == 0;
        s.bot = i == 3;
        s.ready = i != 1;
        s.dice = i == 2 ? std::optional<int>() : std::optional<int>(10 + 7 * i);
        s.userId =
            s.bot ? std::optional<QString>() : std::optional<QString>(QStringLiteral("u%1").arg(i + 1));
        room.seats.append(s);
    }
    room.turnPlayer.reset();
    room.myId = meHost ? QStringLiteral("p1") : QStringLiteral("p2");
    if (!meHost && seats < 2)
        room.myId = QStringLiteral("p1");
    return room;
}

// A running game where everyone holds cards: hands, portals, activated cards and diamonds.
inline Room busyGame(int count, int activatedEach = 3)
{
    static const char* const names[] = {"Ana", "Bo", "민수 Lee", "Dee", "Eunji"};
    static const char* const portals[] = {"portal_1", "portal_2", "portal_3", "portal_4", "portal_5"};
    Room room;
    room.pearls = {pearl(11, 1), pearl(12, 4), pearl(13, 6, true), pearl(14, 8)};
    room.characters = {character(101), character(102)};
    int id = 200;
    for (int i = 0; i < count; ++i) {
        Seat s;
        s.id = QStringLiteral("p%1").arg(i + 1);
        s.name = QString::fromUtf8(names[i]);
        s.host = i == 0;
        s.portalAsset = QStringLiteral("assets/scans/portals/%1.webp").arg(QLatin1String(portals[i]));
        s.score = 2 * i + 3;
        if (i == 0) {
            s.hand = {pearl(1, 2), pearl(2, 5), pearl(3, 7), pearl(4, 3)};
        } else {
            s.handCount = 2 + i;
        }
        s.portal = {character(id++), character(id++)};
        for (int k = 0; k < activatedEach; ++k)
            s.activated.append(
                character(id++, k == 0 ? std::optional<QString>(QStringLiteral("extraActionEveryTurn"))
                                       : std::nullopt));
        s.diamondCards = {character(id++)};
        room.seats.append(s);
    }
    room.turnPlayer = QStringLiteral("p1");
    room.myId = QStringLiteral("p1");
    room.actionsLeft = 2;
    room.startingIndex = count > 2 ? 2 : 1;
    return room;
}

} // namespace table_test
