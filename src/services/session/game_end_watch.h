#pragma once

#include "models/game_models.h"

#include <QHash>
#include <QString>

// Which room states end a game whose end has not been told yet, so that each game's result
// is told (and saved) once, whatever order its states come in.
//
// A game belongs to a room (its code) and begins, as the client sees it, with the first
// state of that room it sees, and again with the first state of the room in play after a
// state of its lobby: a room that plays another game goes back to its lobby between the two
// and deals again. States of one game sent over and over (a finished room and a running one
// in turn, or one room's play and its end in turn, or its lobby and its end) are that one
// game, told once. A game's end is told on the edge into the finished phase, as the session
// always has: a finished state right after another is no new end.
//
// Every state the queue takes is given here in order, the ones it skips included; so is
// every lobby state, which the socket therefore never drops unread. The rooms are kept for
// the most recently seen kRoomsKept codes: one that has not been seen for longer is new again.
class GameEndWatch {
public:
    static constexpr int kRoomsKept = 64;

    // `state` comes right after `before` (none: the session had no room before it). True
    // when it ends a game whose end was not told: the caller tells it now.
    bool observe(const RoomState* before, const RoomState& state);

    // How many rooms are remembered.
    int roomsKept() const { return static_cast<int>(m_rooms.size()); }

private:
    struct Game {
        // The room was seen in its lobby since this game began: its next deal is a new game.
        bool lobbySeen = false;
        bool endTold = false;
        quint64 lastSeen = 0;
    };
    Game& gameOf(const QString& roomCode);

    QHash<QString, Game> m_rooms;
    quint64 m_seen = 0;
};
