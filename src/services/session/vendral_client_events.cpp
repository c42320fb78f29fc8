// Pushed events: one handler per event name, each run on its own so that a
// payload the client cannot read abandons that one event and nothing else.

#include "logic/game_log.h"
#include "logic/room_code.h"
#include "models/log_entry.h"
#include "models/record_reader.h"
#include "platform/socket/event_socket.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"

#include <QDebug>

#include <exception>

namespace {

// These are the only names registerHandlers subscribes to. dispatchEvent has one branch for each
// of these 21 names and does nothing for any other name, so a new event needs an entry both here
// and in dispatchEvent.
const QStringList& pushedEventNames()
{
    static const QStringList names{
        QStringLiteral("room:update"),
        QStringLiteral("room:spectator-joined"),
        QStringLiteral("session:no-room"),
        QStringLiteral("game:error"),
        QStringLiteral("room:forced-leave"),
        QStringLiteral("game:message"),
        QStringLiteral("ability:peek-character-result"),
        QStringLiteral("ranking:list"),
        QStringLiteral("ranking:fullList"),
        QStringLiteral("ranking:winRateList"),
        QStringLiteral("player:info"),
        QStringLiteral("voice:signaling"),
        QStringLiteral("activation:pearls-used"),
        QStringLiteral("account:deleted"),
        QStringLiteral("friend:list"),
        QStringLiteral("friend:online"),
        QStringLiteral("friend:request-received"),
        QStringLiteral("friend:request-accepted"),
        QStringLiteral("friend:invite-received"),
        QStringLiteral("note:list"),
        QStringLiteral("note:received"),
    };
    return names;
}

// Pushed payloads are rendered as text by LogEntry::textForm, so messages and error texts get the
// same text form as log entries.
QString textForm(const QJsonValue& v)
{
    return LogEntry::textForm(v);
}

// Reads a list of records the way the record readers read a nested list: every
// element must be a map; a failing element fails the whole list.
template <class Read>
auto readList(const QJsonArray& items, const QString& key, Read read) -> QList<decltype(read(QJsonObject{}))>
{
    QList<decltype(read(QJsonObject{}))> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Only the element is read by index here. The list's size is fixed before the loop, and
        // the output is reserved to match it.
        const QJsonValue item = items.at(i);
        // The label names the failing spot for errors. For example, key "ranking:list" and i = 3
        // give "ranking:list[3]".
        const QString where = QStringLiteral("%1[%2]").arg(key).arg(i);
        // A non-map element ends the whole read. Nothing appended so far is returned, so the
        // caller's previous list stays as it was.
        if (!item.isObject())
            throw FormatError(where, QStringLiteral("a map"), kindOf(item));
        // Exceptions other than FormatError pass through untouched and are caught by handleEvent.
        try {
            out.append(read(item.toObject()));
        } catch (const FormatError& e) {
            // The element's own error is re-thrown through within(where) with this element's
            // label, so a nested failure is placed under its list position.
            throw e.within(where);
        }
    }
    return out;
}

// A room state read on the socket's worker, with the player id it was read for.
struct RoomReadOnWorker {
    // The room is null when reading failed, and then error holds the reason.
    RoomPtr room;
    // This is the id captured on the client when the read started. handleRoomRead compares it with
    // the current id to detect that the session changed while the worker was reading.
    std::optional<QString> playerId;
    QString error;
};

} // namespace

void VendralClient::registerHandlers(EventSocket* socket)
{
    for (const QString& name : pushedEventNames()) {
        // name is captured by value, so each handler keeps its own event name after the loop
        // variable is gone.
        socket->on(name, [this, name](const QJsonArray& args) { handleEvent(name, args); });
    }
    SupersedeRules rooms;
    // The queue on the socket asks these rules whether an earlier pending room state can be
    // dropped once a later one arrives, and whether a state may wait.
    rooms.dropEarlier = [this](QStringView earlier, QStringView later) {
        return roomUpdateSuperseded(earlier, later);
    };
    rooms.mayWait = [this](QStringView list) { return roomUpdateMayWait(list); };
    // The rules turn on the room's phase, a scan of the whole state: read once per state.
    rooms.fact = [](QStringView list) { return roomUpdatePhaseFact(list); };
    // These overloads receive the integers that fact returned for the states, not the raw payload
    // text.
    rooms.dropEarlierByFact = [this](int earlier, int later) { return roomUpdateSuperseded(earlier, later); };
    rooms.mayWaitByFact = [this](int phase) { return roomUpdateMayWait(phase); };
    // A refusal reads nothing of the room, and a state it overtakes is one the queue, behind,
    // would not show before it anyway: a server that answers every state with one no longer
    // has each state read.
    rooms.overtakenBy = {QStringLiteral("game:error")};
    // The rules are moved into the socket. rooms must not be used after this call.
    socket->setSupersedes(QStringLiteral("room:update"), std::move(rooms));

    // A full room (its log and chat) costs tens of milliseconds to decode and read: the
    // socket's worker does both, and the queue gets the finished record.
    WorkerRead roomRead;
    roomRead.start = [this]() -> WorkerRead::Reading {
        // start evaluates roomReaderPlayerId() by value each time it is called. The returned
        // reader captures nothing else, so while it runs on the worker it touches no member of
        // this client.
        return [playerId = roomReaderPlayerId()](const QJsonArray& args) -> std::any {
            // An empty argument list or a non-map first argument yields an empty std::any. The
            // any_cast in handleRoomRead then gives null, and the event is read again by
            // handleEvent, where a null payload closes the room and other kinds are ignored.
            if (args.isEmpty() || !args.at(0).isObject())
                return {};
            RoomReadOnWorker read;
            read.playerId = playerId;
            // Both error kinds are caught so that nothing escapes on the worker. room stays null,
            // and the message is carried to handleRoomRead, which only logs it.
            try {
                read.room = RoomState::fromMap(args.at(0).toObject(), playerId);
                // What finding its new log entries needs of it, while still off the UI thread.
                prepareLogForDiff(read.room->log);
            } catch (const FormatError& e) {
                read.error = e.message();
            } catch (const std::exception& e) {
                read.error = QString::fromUtf8(e.what());
            }
            return read;
        };
    };
    // done gets the original arguments along with the reader's result, so it can fall back to the
    // ordinary path on the client side.
    roomRead.done = [this](const QJsonArray& args, const std::any& read) { handleRoomRead(args, read); };
    socket->setWorkerRead(QStringLiteral("room:update"), std::move(roomRead));
}

void VendralClient::handleRoomRead(const QJsonArray& args, const std::any& read)
{
    // A read that finishes after disposal is discarded without touching any state.
    if (m_disposed)
        return;
    const auto* room = std::any_cast<RoomReadOnWorker>(&read);
    // Read for another player (the session changed meanwhile), or not a room: read here.
    if (!room || room->playerId != roomReaderPlayerId()) {
        handleEvent(QStringLiteral("room:update"), args);
        return;
    }
    // Both assignments happen before the failure check, so even an unreadable state marks that a
    // room arrived since connecting.
    m_roomSinceConnect = true;
    m_myPlayerId = room->playerId;
    if (!room->room) {
        // Nothing is queued, the room stays.
        qDebug().noquote() << "VendralClient: unhandled error in room:update handler:" << room->error;
        return;
    }
    // Only a fully read state is queued.
    queueRoomState(room->room);
}

void VendralClient::handleEvent(const QString& name, const QJsonArray& args)
{
    if (m_disposed)
        return;
    // A missing first argument becomes null. For "room:update" that means the room was closed.
    const QJsonValue payload = args.isEmpty() ? QJsonValue(QJsonValue::Null) : args.at(0);
    try {
        // A throw ends only this event, and state assigned before it stays. Rankings, for example,
        // are assigned only after readList returns, so a bad list leaves the previous rankings
        // shown.
        dispatchEvent(name, payload);
    } catch (const FormatError& e) {
        qDebug().noquote() << "VendralClient: unhandled error in" << name << "handler:" << e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << "VendralClient: unhandled error in" << name << "handler:" << e.what();
    } catch (...) {
        // Nothing may leave a handler into the socket's dispatch.
        qDebug().noquote() << "VendralClient: unhandled error in" << name << "handler";
    }
}

void VendralClient::dispatchEvent(const QString& name, const QJsonValue& payload)
{
    if (name == QLatin1String("room:update")) {
        // A null or missing payload closes the room and a map updates it. Any other kind is
        // ignored, and m_roomSinceConnect is left alone.
        if (payload.isNull() || payload.isUndefined()) {
            m_roomSinceConnect = true;
            handleRoomClosed();
        } else if (payload.isObject()) {
            m_roomSinceConnect = true;
            handleRoomUpdate(payload.toObject());
        }
        return;
    }

    if (name == QLatin1String("room:spectator-joined")) {
        QString joined;
        if (payload.isObject()) {
            const QJsonValue v = payload.toObject().value(QStringLiteral("name"));
            // A null or absent name, or a name whose text form is empty, announces nothing.
            if (!v.isNull() && !v.isUndefined())
                joined = textForm(v);
        }
        if (!joined.isEmpty())
            m_spectatorJoined.add(joined);
        return;
    }

    if (name == QLatin1String("session:no-room")) {
        // Without a room held there is nothing to time out, and the event is ignored.
        if (!m_room)
            return;
        // The reconnect countdown is stopped and both connection flags are cleared, so the lost
        // room does not leave a reconnect in progress.
        stopReconnectCountdown();
        m_isReconnecting = false;
        m_isConnecting = false;
        m_roomQueue.clear();
        m_room.reset();
        m_peekPending = false;
        GameSpeed::setRoomSpeedActive(false);
        m_infoMessage = text(QStringLiteral("reconnectTimedOut"));
        m_errorMessage = text(QStringLiteral("leftDueToTimeout"));
        notify();
        return;
    }

    if (name == QLatin1String("game:error")) {
        m_errorMessage = textForm(payload);
        // Each refusal is counted, and the request count current at that moment is recorded with
        // it.
        ++m_refusalCount;
        m_refusedRequest = m_requestCount;
        m_peekPending = false;
        // Only an info message showing the bot-adding notice is cleared together with the expected
        // bot count. Any other info message stays.
        if (infoIs(QStringLiteral("addingBot"))) {
            m_infoMessage.reset();
            m_expectedBotCount.reset();
        }
        notify();
        return;
    }

    if (name == QLatin1String("room:forced-leave")) {
        if (payload.isObject()) {
            const RecordReader r(payload.toObject());
            // Points are added only when the payload has a whole number under "points".
            if (const auto points = r.optionalWholeNumber("points"))
                m_serverPoints.add(*points);
        }
        m_roomQueue.clear();
        m_room.reset();
        m_peekPending = false;
        GameSpeed::setRoomSpeedActive(false);
        const QJsonValue message =
            payload.isObject() ? payload.toObject().value(QStringLiteral("message")) : QJsonValue();
        // The "message" field is preferred. A payload that is not a map, for example a plain
        // string, is shown as a whole.
        if (payload.isObject() && !message.isNull() && !message.isUndefined())
            m_errorMessage = textForm(message);
        else
            m_errorMessage = textForm(payload);
        m_infoMessage.reset();
        notify();
        return;
    }

    if (name == QLatin1String("game:message")) {
        const QString message = textForm(payload);
        // A message containing any of these three phrases is replaced by the localized lobby
        // guidance. Any other message is shown as it came.
        if (message.contains(QStringLiteral("방을 만들었습니다")) ||
            message.contains(QStringLiteral("room created")) ||
            message.contains(QStringLiteral("Created room"))) {
            m_infoMessage = text(QStringLiteral("lobbyGuidance"));
        } else {
            m_infoMessage = message;
        }
        notify();
        return;
    }

    if (name == QLatin1String("ability:peek-character-result")) {
        // A payload that is not a map is ignored. Errors from CharacterCard::fromMap reach
        // handleEvent, and the earlier peek result stays.
        if (!payload.isObject())
            return;
        m_peekedCharacter = CharacterCard::fromMap(payload.toObject());
        notify();
        return;
    }

    // Both events replace the same m_rankings list. The event name becomes the label in any read
    // error.
    if (name == QLatin1String("ranking:list") || name == QLatin1String("ranking:fullList")) {
        if (!payload.isArray())
            return;
        m_rankings =
            readList(payload.toArray(), name, [](const QJsonObject& m) { return RankingEntry::fromMap(m); });
        // A successful ranking list also clears whatever info message was showing, such as a
        // fetching notice.
        m_infoMessage.reset();
        notify();
        return;
    }

    if (name == QLatin1String("ranking:winRateList")) {
        if (!payload.isArray())
            return;
        m_winRateRankings =
            readList(payload.toArray(), name, [](const QJsonObject& m) { return RankingEntry::fromMap(m); });
        notify();
        return;
    }

    if (name == QLatin1String("player:info")) {
        if (!payload.isObject())
            return;
        // The branches for player info, signaling, pearls and account deletion only add to their
        // own channels and do not call notify().
        m_serverPlayerInfo.add(ServerPlayerInfo::fromMap(payload.toObject()));
        return;
    }

    if (name == QLatin1String("voice:signaling")) {
        if (!payload.isObject())
            return;
        m_signaling.add(payload.toObject());
        return;
    }

    if (name == QLatin1String("activation:pearls-used")) {
        if (!payload.isObject())
            return;
        m_activationPearls.add(payload.toObject());
        return;
    }

    if (name == QLatin1String("account:deleted")) {
        m_accountDeleted.add();
        return;
    }

    if (name == QLatin1String("friend:list")) {
        if (!payload.isObject())
            return;
        applyFriendList(payload.toObject());
        return;
    }

    if (name == QLatin1String("friend:online")) {
        if (!payload.isObject())
            return;
        m_friendOnline.add(FriendProfile::fromMap(payload.toObject()));
        return;
    }

    if (name == QLatin1String("friend:request-received")) {
        if (!payload.isObject())
            return;
        const FriendProfilePtr user = FriendProfile::fromMap(payload.toObject());
        // The list is refetched even when the sender's id is empty. Only a non-empty id raises the
        // request notice.
        fetchFriendList();
        if (!user->userId.isEmpty())
            m_friendRequest.add(user);
        return;
    }

    if (name == QLatin1String("friend:request-accepted")) {
        if (!payload.isObject())
            return;
        fetchFriendList();
        return;
    }

    if (name == QLatin1String("friend:invite-received")) {
        if (!payload.isObject())
            return;
        // The code is shown in the notice and sent back on a join: one longer than any room
        // code can be is no invitation, and is dropped before anything reads or lays it out.
        const QJsonValue code = payload.toObject().value(QLatin1String("roomCode"));
        // The trimmed length is compared, while the warning reports the untrimmed length. A code
        // that is not a string passes this check and goes on to FriendInvite::fromMap.
        if (code.isString() && code.toString().trimmed().size() > kRoomCodeMaxLength) {
            qWarning().noquote() << QStringLiteral(
                                        "VendralClient: an invitation whose room code has %1 characters "
                                        "was dropped")
                                        .arg(code.toString().size());
            return;
        }
        m_friendInvite.add(FriendInvite::fromMap(payload.toObject()));
        return;
    }

    if (name == QLatin1String("note:list")) {
        if (!payload.isObject())
            return;
        applyNoteList(payload.toObject());
        return;
    }

    if (name == QLatin1String("note:received")) {
        if (!payload.isObject())
            return;
        const QJsonValue inner = payload.toObject().value(QStringLiteral("note"));
        if (!inner.isObject())
            return;
        m_noteReceived.add(Note::fromMap(inner.toObject()));
        return;
    }
}

void VendralClient::applyFriendList(const QJsonObject& map)
{
    // Each list is stored as soon as it is read: a failing later list leaves the
    // earlier ones in place (and nobody is told).
    auto readInto = [&](const QString& key, QList<FriendProfilePtr>& field) {
        const QJsonValue v = map.value(key);
        // A missing or non-array key empties that list instead of keeping the old one.
        if (!v.isArray()) {
            field.clear();
            return;
        }
        auto all = readList(v.toArray(), key, [](const QJsonObject& m) { return FriendProfile::fromMap(m); });
        QList<FriendProfilePtr> kept;
        // Entries with an empty userId are dropped after reading.
        for (const auto& f : all)
            if (!f->userId.isEmpty())
                kept.append(f);
        field = kept;
    };
    readInto(QStringLiteral("friends"), m_friends);
    readInto(QStringLiteral("incoming"), m_incomingRequests);
    readInto(QStringLiteral("outgoing"), m_outgoingRequests);
    // notify() is reached only when all three lists were read.
    notify();
}

void VendralClient::applyNoteList(const QJsonObject& map)
{
    const QJsonValue notes = map.value(QStringLiteral("notes"));
    // A missing "notes" key yields an empty list. If reading "sent" fails later, m_notes has
    // already been replaced.
    m_notes = notes.isArray() ? readList(notes.toArray(), QStringLiteral("notes"),
                                         [](const QJsonObject& m) { return Note::fromMap(m); })
                              : QList<NotePtr>{};
    const QJsonValue sent = map.value(QStringLiteral("sent"));
    m_sentNotes = sent.isArray() ? readList(sent.toArray(), QStringLiteral("sent"),
                                            [](const QJsonObject& m) { return SentNote::fromMap(m); })
                                 : QList<SentNotePtr>{};
    const RecordReader r(map);
    // The server's unread count is preferred. Without it, the notes are counted: three notes with
    // one read give 2.
    if (const auto unread = r.optionalWholeNumber("unread")) {
        m_unreadCount = *unread;
    } else {
        int n = 0;
        for (const auto& note : m_notes)
            if (!note->isRead)
                ++n;
        m_unreadCount = n;
    }
    notify();
}
