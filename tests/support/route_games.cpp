/*
 * Reads whole recorded games from JSON files in the source tree and rebuilds each room state in
 * order. A room update holds either a full room or changes that applyChanges folds onto the
 * previous room, so each state depends on every update before it. Each rebuilt state passes
 * through forViewer, which puts the viewer's id wherever the recording has "me". Events that are
 * not room updates wait and are attached to the next state.
 */
#include "support/route_games.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace route_games {

namespace {

QString gamesFolder()
{
    // VENDRAL_SOURCE_DIR is a string literal that is joined at compile time with the folder path.
    return QStringLiteral(VENDRAL_SOURCE_DIR "/tests/support/route_games");
}

// A room map with `changes` put over it, as the recorder wrote them (record_game.js).
QJsonObject applyChanges(QJsonObject room, const QJsonObject& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString& key = it.key();
        // New log entries go in front of the old ones: a log [a, b] with logAdded [c] becomes [c,
        // a, b], while chatAdded lines go after the existing chat.
        if (key == QLatin1String("logAdded")) {
            QJsonArray log = it.value().toArray();
            for (const QJsonValue& entry : room.value(QStringLiteral("log")).toArray())
                log.append(entry);
            room.insert(QStringLiteral("log"), log);
        } else if (key == QLatin1String("chatAdded")) {
            QJsonArray chat = room.value(QStringLiteral("chat")).toArray();
            for (const QJsonValue& line : it.value().toArray())
                chat.append(line);
            room.insert(QStringLiteral("chat"), chat);
        } else if (key == QLatin1String("playerChanges")) {
            QJsonArray players = room.value(QStringLiteral("players")).toArray();
            const QJsonArray seatChanges = it.value().toArray();
            // Seat changes are matched to seats by position; changes beyond the last seat are
            // dropped, and keys a change leaves out keep their old values.
            for (int i = 0; i < seatChanges.size() && i < players.size(); ++i) {
                QJsonObject seat = players.at(i).toObject();
                const QJsonObject changed = seatChanges.at(i).toObject();
                for (auto s = changed.begin(); s != changed.end(); ++s)
                    seat.insert(s.key(), s.value());
                players.replace(i, seat);
            }
            room.insert(QStringLiteral("players"), players);
        } else {
            // Any other key replaces the room's whole value for that key.
            room.insert(key, it.value());
        }
    }
    return room;
}

QJsonValue withViewer(const QJsonValue& value, const QString& viewerId)
{
    // Only the exact string "me" is replaced; other strings, numbers and missing values are
    // returned as they are.
    if (value.isString())
        return value.toString() == QLatin1String("me") ? QJsonValue(viewerId) : value;
    return value;
}

} // namespace

QJsonObject forViewer(QJsonObject room, const QString& viewerId)
{
    // A viewer called "me" already matches the recording, so nothing is renamed.
    if (viewerId == QLatin1String("me"))
        return room;
    // Inserting an undefined value removes the key, so a room without hostId still has none
    // afterwards.
    room.insert(QStringLiteral("hostId"), withViewer(room.value(QStringLiteral("hostId")), viewerId));
    QJsonArray players = room.value(QStringLiteral("players")).toArray();
    for (int i = 0; i < players.size(); ++i) {
        QJsonObject seat = players.at(i).toObject();
        seat.insert(QStringLiteral("id"), withViewer(seat.value(QStringLiteral("id")), viewerId));
        players.replace(i, seat);
    }
    room.insert(QStringLiteral("players"), players);
    QJsonObject turn = room.value(QStringLiteral("turn")).toObject();
    turn.insert(QStringLiteral("playerId"), withViewer(turn.value(QStringLiteral("playerId")), viewerId));
    room.insert(QStringLiteral("turn"), turn);
    QJsonArray chat = room.value(QStringLiteral("chat")).toArray();
    for (int i = 0; i < chat.size(); ++i) {
        QJsonObject line = chat.at(i).toObject();
        line.insert(QStringLiteral("playerId"), withViewer(line.value(QStringLiteral("playerId")), viewerId));
        chat.replace(i, line);
    }
    room.insert(QStringLiteral("chat"), chat);
    return room;
}

QStringList recordedGameFiles()
{
    // Names come sorted, and chop(5) strips ".json" from each one.
    QStringList names = QDir(gamesFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (QString& name : names)
        name.chop(5);
    return names;
}

RecordedGame loadRecordedGame(const QString& baseName, const QString& viewerId)
{
    RecordedGame game;
    game.file = baseName;
    QFile file(gamesFolder() + QLatin1Char('/') + baseName + QStringLiteral(".json"));
    // On failure the game holds only its file name, so stateCount() is 0.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("route_games: cannot read %s", qPrintable(file.fileName()));
        return game;
    }
    // JSON that does not parse gives an empty object, which yields 0 seats and no events.
    const QJsonObject recording = QJsonDocument::fromJson(file.readAll()).object();
    game.seats = recording.value(QStringLiteral("seats")).toInt();
    QJsonObject room;
    QList<RecordedEvent> pending;
    for (const QJsonValue& value : recording.value(QStringLiteral("events")).toArray()) {
        const QJsonObject event = value.toObject();
        RecordedEvent recorded;
        recorded.name = event.value(QStringLiteral("name")).toString();
        if (recorded.name == QLatin1String("room:update")) {
            // An update without a full room applies its changes to the previous room; if it is the
            // first update, they apply to an empty object.
            room = event.contains(QStringLiteral("room"))
                       ? event.value(QStringLiteral("room")).toObject()
                       : applyChanges(room, event.value(QStringLiteral("roomChanges")).toObject());
            recorded.payload = forViewer(room, viewerId);
            // stateIndex is the state's position in states; eventsBefore gains exactly one list
            // per state, so the two lists stay the same length.
            recorded.stateIndex = int(game.states.size());
            game.states.append(recorded.payload);
            game.eventsBefore.append(pending);
            pending.clear();
        } else {
            recorded.payload = event.value(QStringLiteral("payload")).toObject();
            // Events after the last room update remain in pending and appear only in events.
            pending.append(recorded);
        }
        // Every event, room updates included, goes into events in recorded order.
        game.events.append(recorded);
    }
    if (game.states.isEmpty())
        qWarning("route_games: %s holds no room state", qPrintable(file.fileName()));
    return game;
}

} // namespace route_games
