#pragma once
// A Socket.IO v5 client socket (namespace "/" by default) over Engine.IO v4,
// on WebSocket with HTTP long-polling as the fallback.
//
//   EventSocketOptions o;
//   o.url = QUrl("http://127.0.0.1:3000");
//   o.query = {{"name", name}, {"locale", "en"}};
//   auto* socket = new EventSocket(o, this);
//   socket->on("connect", [](const QJsonArray&) { ... });
//   socket->on("room:update", [](const QJsonArray& args) { ... args[0] ... });
//   socket->manager()->on("reconnect_attempt", ...);
//   socket->connect();
//   socket->emitEvent("chat:send", QJsonArray{QJsonObject{{"text", "hi"}}});
//
// Socket events and their arguments:
//   "connect"        []                      the server accepted the CONNECT
//   "connect_error"  [message, data?]        an attempt failed: the transports
//                    could not be opened, "timeout", or the server refused the
//                    CONNECT (message and data as the server sent them; such a
//                    refusal ends reconnection until connect() is called again)
//   "disconnect"     [reason]                a connected socket lost its
//                    connection: "io server disconnect", "io client
//                    disconnect", "transport close", "transport error",
//                    "ping timeout" (the manager reconnects after the last three)
//   any other name   the event's JSON arguments
// "error" is accepted as a handler name but never raised by this socket.
//
// Emits while not connected are held in order and sent once the socket
// (re)connects; disconnect() drops what is held. Every handler and signal runs
// on the socket's thread from the event loop; a handler may close the socket or
// delete it later (deleteLater), never `delete` it directly.
//
// What the connection read in one go is handled on the event loop's next turn, in order
// (and before the socket tells of a lost connection). An event whose every message is a
// whole new state may be registered with setSupersedes(): of two of its messages read
// together with nothing between them, the earlier is dropped unread when the rules allow,
// and the last one read may wait unread for a newer one until the reader asks for it.
// disconnect() drops what was read and not yet handled, as if it had come just after.
// A large message of an event given a WorkerRead is decoded and read on a worker thread
// (event_socket_worker_read.h), in its place in that order.

#include "platform/socket/event_socket_handlers.h"
#include "platform/socket/event_socket_inbox.h"
#include "platform/socket/event_socket_manager.h"
#include "platform/socket/event_socket_options.h"
#include "platform/socket/event_socket_worker_read.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class EventSocket : public QObject {
    Q_OBJECT
public:
    explicit EventSocket(const EventSocketOptions& options, QObject* parent = nullptr);
    ~EventSocket() override;

    const EventSocketOptions& options() const;
    // This socket's own connection manager (reconnection events).
    EventSocketManager* manager() const { return m_manager; }

    // Starts connecting (does nothing while connected or connecting). After a
    // server-side disconnect or a refused CONNECT this is how to try again.
    void connect();
    // Leaves the namespace (DISCONNECT), closes the connection, stops any
    // reconnection and drops held emits. "disconnect" is raised when the socket
    // was connected.
    void disconnect();
    // Same as connect() / disconnect().
    void open() { connect(); }
    void close() { disconnect(); }

    // Sends the event with its JSON arguments, without acknowledgement. Held
    // while not connected. Reserved names ("connect", "connect_error",
    // "disconnect", "disconnecting", "newListener", "removeListener") are
    // refused with a log line.
    void emitEvent(const QString& name, const QJsonArray& args = {});
    // The same with each argument already written as JSON text, for a caller that
    // chooses how its payload is written (the order of an object's keys, for one).
    // The texts must be valid JSON: they go out as they are.
    void emitEventJson(const QString& name, const QStringList& jsonArgs);

    // Adds a handler (several per name are called in order); returns its id.
    EventSocketHandlerId on(const QString& event, EventSocketHandler handler);
    // Removes every handler of the name; returns how many went.
    int off(const QString& event);
    // Removes one handler.
    bool off(const QString& event, EventSocketHandlerId id);
    // Removes every handler of the socket (not of its manager).
    void offAll();

    // Registers `event` as superseding (see event_socket_inbox.h); the rules are asked with
    // the JSON list of each message ([name, ...args]) just before it would be read. Empty
    // rules end the registration.
    void setSupersedes(const QString& event, SupersedeRules rules);
    // A message held back unread (its rules said it may wait for a newer one).
    bool holding() const { return m_inbox.holding(); }
    // Handles the message held back, if any: now, or on a worker when it is one to read there.
    // With `here`, a message being read on a worker is waited for and handed on first, and the
    // held one is read on this thread: everything read before the call is handled in it.
    void releaseHeld(bool here = false);
    // Messages dropped unread because a later one superseded them.
    quint64 supersededCount() const { return m_inbox.supersededCount(); }

    // Messages of `event` from `fromChars` characters on are decoded and read on a worker,
    // their result handed to `read.done` in place of the handlers (smaller ones go to the
    // handlers as ever: handing over costs more than they do). Empty functions end it.
    void setWorkerRead(const QString& event, WorkerRead read, qsizetype fromChars = kWorkerReadFromChars);
    static constexpr qsizetype kWorkerReadFromChars = 64 * 1024;
    // A message is being read on a worker (the messages after it wait).
    bool readingOnWorker() const { return m_workerRead != nullptr; }

    // The Socket.IO session id given by the server's CONNECT answer; empty while
    // not connected.
    QString id() const { return m_id; }
    bool connected() const { return m_connected; }
    // Whether the socket is connected or trying to be (connect() called and
    // since then neither disconnect(), a server-side disconnect, a refused
    // CONNECT nor "reconnect_failed").
    bool active() const { return m_active; }
    // The namespace this socket joins ("/" unless the address names another).
    QString nsp() const { return m_nsp; }
    // Emits held until the next connection.
    int pendingEmits() const { return int(m_sendBuffer.size()); }

signals:
    void socketConnected();
    void socketDisconnected(const QString& reason);
    void connectError(const QString& message, const QJsonValue& data);
    // Every named event the server sent (after the handlers ran).
    void eventReceived(const QString& name, const QJsonArray& args);

private:
    void onManagerOpened();
    void onManagerClosed(const QString& reason);
    void onManagerError(const QString& message);
    void onMessage(const QString& text);
    // How much of the inbox one call hands on.
    enum class Drain {
        // Up to and with one state (a message of a superseding event), the last one read
        // perhaps held back; what is left goes on at the next turn of the event loop.
        OneState,
        // As OneState, never holding the last one back.
        OneStateHeldToo,
        // As OneStateHeldToo, all of it on this thread before the call returns.
        OneStateHeldTooHere,
        // Everything, in this call (what came before the connection's end is told before it).
        All,
    };
    // Handles what the inbox holds, in order (never inside itself).
    void drainInbox(Drain drain);
    void handleMessage(const QString& text);
    // Hands `text` to a worker when its event has a WorkerRead and it is large enough; with
    // `here` it is read the same way on this thread and handed on at once.
    bool startWorkerRead(const QString& text, bool here);
    // The worker's end: what it read goes on in the message's place, then the rest.
    void onWorkerReadDone(quint64 serial);
    // Waits for the message on the worker and hands it on (the connection's end).
    void finishWorkerReadNow();
    struct WorkerReadJob;
    void handleWorkerRead(const WorkerReadJob& job);
    void onConnectPacket(const QJsonValue& data);
    void onConnectErrorPacket(const QJsonValue& data);
    void onDisconnectPacket();
    void onEventPacket(const QJsonValue& data);
    void sendConnect();
    void flushSendBuffer();
    // Sends one encoded packet now, or holds it for the next connection.
    void sendOrHold(const QString& name, const QString& text);
    // Marks the socket disconnected; raises "disconnect" when it was connected.
    void setDisconnected(const QString& reason);
    // Calls the handlers of `event`; false when the socket died meanwhile.
    bool raise(const QString& event, const QJsonArray& args);

    EventSocketManager* m_manager = nullptr;
    EventSocketHandlerTable m_handlers;
    QString m_nsp = QStringLiteral("/");
    QString m_id;
    bool m_connected = false;
    bool m_active = false;
    // The CONNECT was sent on the current connection and not yet answered.
    bool m_connectPending = false;
    QList<QString> m_sendBuffer;
    EventSocketInbox m_inbox;
    // A timer, not a posted call: the event loop runs the timers due (paints, input, the
    // table's motion) between two of its turns, and a posted call chained to the next may
    // hand out several before them.
    QTimer m_drainTimer;
    bool m_draining = false;
    struct WorkerReadEntry {
        WorkerRead read;
        qsizetype fromChars = kWorkerReadFromChars;
    };
    QHash<QString, WorkerReadEntry> m_workerReads;
    // The message being read on a worker, if any.
    std::unique_ptr<WorkerReadJob> m_workerRead;
};
