#pragma once
// The routes by which the route checks bring a view to the states of a recorded game, and
// what the turn countdown must show on each: both the table's check and the page's use them.
//
// A route is a list of stops, each a state of the game that the view is given, how it gets
// there (a step from the state before on the route, or a jump that plays no difference), and
// what happens just before it (the user leaves and comes back, the window is resized, the
// language changes).

#include "models/game_models.h"
#include "support/route_games.h"

#include <QList>
#include <QRandomGenerator>
#include <QSize>
#include <QString>

#include <optional>

namespace route_plans {

struct Stop {
    int state = 0;
    bool jumped = false;                  // the view goes to the state without playing the difference
    bool rejoin = false;                  // the room was left before this state and is entered again with it
    std::optional<QSize> resize = {};     // the window takes this size before this state
    std::optional<QString> language = {}; // the language changes to this before this state
};

struct Route {
    QString name;
    QList<Stop> stops;
};

// Where the phases of a recorded game change.
struct GameShape {
    int lastLobby = 0; // the last lobby state before the game starts
    int myRoll = 0;    // the lobby state in which my start roll arrives
    int finished = 0;  // the first finished state
    int count = 0;
};

inline GameShape shapeOf(const route_games::RecordedGame& game)
{
    GameShape shape;
    shape.count = game.stateCount();
    shape.finished = shape.count - 1;
    bool started = false;
    for (int i = 0; i < game.stateCount(); ++i) {
        const RoomPtr room = game.room(i, QStringLiteral("me"));
        const PlayerPtr me = room->currentPlayer();
        if (room->inLobby() && !started) {
            shape.lastLobby = i;
            if (me && me->diceRoll && shape.myRoll == 0)
                shape.myRoll = i;
        }
        if (room->inGame())
            started = true;
        if (room->isFinished() && shape.finished == shape.count - 1) {
            shape.finished = i;
            break;
        }
    }
    return shape;
}

inline Route everyState(const QString& name, int count)
{
    Route route{name, {}};
    for (int i = 0; i < count; ++i)
        route.stops << Stop{i};
    return route;
}

// States skipped at random (gaps of one to four states), each stop a plain step across the
// gap, or a jump when `jumps` is set; the last state is always a stop.
inline Route randomGaps(const QString& name, int count, quint32 seed, bool jumps)
{
    Route route{name, {}};
    QRandomGenerator random(seed);
    int previous = -1;
    for (int i = 0; i < count;) {
        route.stops << Stop{i, jumps && previous >= 0 && i - previous > 1};
        previous = i;
        if (i == count - 1)
            break;
        i = std::min(count - 1, i + 1 + int(random.bounded(4)));
    }
    return route;
}

// Jumps over the edges a game's states cross: into the lobby state that brings my roll, across
// the game's start, through the game, into its end and back into its lobby.
inline Route phaseJumps(const GameShape& shape)
{
    Route route{QStringLiteral("jumps across the phases"), {}};
    const auto add = [&](int state, bool jumped) {
        if (state > (route.stops.isEmpty() ? -1 : route.stops.last().state))
            route.stops << Stop{state, jumped};
    };
    add(0, false);
    add(shape.myRoll - 2, false);
    add(shape.myRoll, true);
    add(shape.lastLobby, true);
    add(shape.lastLobby + 3, true);
    add(shape.lastLobby + 4, false);
    add((shape.lastLobby + shape.finished) / 2, true);
    add((shape.lastLobby + shape.finished) / 2 + 1, false);
    add(shape.finished, true);
    add(shape.count - 1, true);
    return route;
}

inline Route leaveAndRejoin(const GameShape& shape)
{
    Route route = everyState(QStringLiteral("leave and rejoin"), shape.count);
    for (int state : {2, shape.lastLobby + 1, (shape.lastLobby + shape.finished) / 2, shape.finished})
        if (state > 0 && state < shape.count)
            route.stops[state].rejoin = true;
    return route;
}

inline Route resizes(int count, const QList<QSize>& sizes)
{
    Route route = everyState(QStringLiteral("resized midway"), count);
    for (int k = 1; k < sizes.size(); ++k)
        route.stops[count * k / sizes.size()].resize = sizes.at(k);
    return route;
}

inline Route languages(int count, const QStringList& codes)
{
    Route route = everyState(QStringLiteral("language changed midway"), count);
    for (int k = 1; k < codes.size(); ++k)
        route.stops[count * k / codes.size()].language = codes.at(k);
    return route;
}

// Whether a jump from `previous` to `next` brings the same player's turn again in another
// round: the states between are unknown, so the table takes it as his turn coming back to
// him after everyone else's, never as his old turn running on.
inline bool jumpBringsTheTurnBack(const RoomPtr& previous, const RoomPtr& next)
{
    return previous && next && previous->inGame() && next->inGame() &&
           previous->turn->playerId == next->turn->playerId && previous->turn->round != next->turn->round;
}

// What the turn countdown shows on a route: it starts with 30 s when the table sees the game
// start, the turn pass (a jump that brings the same player's turn back in another round
// counts as one) or the turn player's actions drop, runs only while the host allows it (a
// human's turn in a game of two humans or more), stops with 30 s when the game leaves
// "playing", and at 0 stops and does its expiry. A table made in the middle of a turn shows
// none until the next such change.
struct CountdownModel {
    bool running = false;
    int seconds = 30;
    qint64 startedMs = 0;
    bool expired = false; // it reached 0 since the last look

    void shown(const RoomPtr& previous, const RoomPtr& next, bool allowed, qint64 nowMs, bool jumped)
    {
        if (!previous || !next)
            return;
        const bool wasPlaying = previous->inGame();
        const bool playing = next->inGame();
        if (wasPlaying && !playing) {
            running = false;
            seconds = 30;
            return;
        }
        const bool restart = (!wasPlaying && playing) ||
                             (playing && previous->turn->playerId != next->turn->playerId) ||
                             (jumped && jumpBringsTheTurnBack(previous, next)) ||
                             (playing && next->turn->actionsLeft < previous->turn->actionsLeft);
        if (restart) {
            running = allowed;
            seconds = 30;
            startedMs = nowMs;
        }
    }
    // The clock has come to `nowMs`.
    void advanceTo(qint64 nowMs)
    {
        if (!running)
            return;
        seconds = 30 - int((nowMs - startedMs) / 1000);
        if (seconds <= 0) {
            seconds = 0;
            running = false;
            expired = true;
        }
    }
};

} // namespace route_plans
