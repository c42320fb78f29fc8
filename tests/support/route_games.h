#pragma once
// The whole games the scripted game server recorded (tests/peer/record_game.js), read back as
// the room maps and other pushed events a client gets, in their order. The route checks feed
// them to the table and the page by different routes.
//
// The recording names the local seat "me"; a reader gives it the id the client under test
// has (a live session's socket id), everywhere the id stands.

#include "models/game_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace route_games {

// One pushed event of a recorded game.
struct RecordedEvent {
    QString name;        // "room:update", "activation:pearls-used", ...
    QJsonObject payload; // the whole room map for "room:update"
    int stateIndex = -1; // the index of the room state for "room:update"
};

struct RecordedGame {
    QString file; // the file's base name, for failure messages
    int seats = 0;
    QList<RecordedEvent> events;
    // The room maps alone, in order.
    QList<QJsonObject> states;
    // Per room state, the other events that come after the state before it and before it.
    QList<QList<RecordedEvent>> eventsBefore;

    int stateCount() const { return int(states.size()); }
    RoomPtr room(int index, const std::optional<QString>& myId) const
    {
        return RoomState::fromMap(states.at(index), myId);
    }
};

// The base names of the recorded games under tests/support/route_games.
QStringList recordedGameFiles();

// The room map `room` (with the recorded local seat's id "me") as the seat `viewerId` gets it:
// that id wherever an id of the local seat stands.
QJsonObject forViewer(QJsonObject room, const QString& viewerId);

// Reads one recorded game with the local seat's id `viewerId`; an empty game (and a warning)
// when the file cannot be read or does not hold a recording.
RecordedGame loadRecordedGame(const QString& baseName, const QString& viewerId = QStringLiteral("me"));

} // namespace route_games
