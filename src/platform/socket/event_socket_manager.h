#pragma once
// The connection manager of one event socket: it owns the Engine.IO
// connection, the connect timeout and the reconnection backoff, and raises the
// manager events "open", "close" (reason), "error" (message),
// "reconnect_attempt" (attempt), "reconnect" (attempt), "reconnect_error"
// (message) and "reconnect_failed".
//
// Every EventSocket makes a manager of its own (never shared), so a new socket
// always starts with a fresh handshake and a fresh backoff.

#include "platform/socket/engine_io_transport.h"
#include "platform/socket/event_socket_handlers.h"
#include "platform/socket/event_socket_options.h"

#include <QObject>
#include <QPointer>
#include <QString>

class EngineIoClient;
class EventSocketBackoff;
class QTimer;

class EventSocketManager : public QObject {
    Q_OBJECT
public:
    explicit EventSocketManager(const EventSocketOptions& options, QObject* parent = nullptr);
    ~EventSocketManager() override;

    const EventSocketOptions& options() const { return m_options; }

    // Handlers of the manager events listed above. Arguments: "reconnect_attempt"
    // and "reconnect" get [attempt number]; "reconnect_error", "error" get
    // [message text]; "close" gets [reason]; the others get [].
    EventSocketHandlerId on(const QString& event, EventSocketHandler handler);
    int off(const QString& event);
    bool off(const QString& event, EventSocketHandlerId id);
    void offAll();

    // Whether the Engine.IO connection is open (its transport is up).
    bool isOpen() const;
    // Whether a reconnection series is under way (between the loss of the
    // connection and "reconnect" or "reconnect_failed").
    bool isReconnecting() const { return m_reconnecting; }
    // Attempts made in the current reconnection series (0 when none).
    int reconnectAttempts() const;
    // The open connection's transport ("websocket" or "polling"), or empty.
    QString transportName() const;
    // The Engine.IO session id of the open connection, or empty.
    QString engineSessionId() const;
    // Why the last open connection was lost (empty text and plain before any was lost).
    struct Loss {
        // Its reason and what the transport added (a close code, a message over the limit).
        QString text;
        EngineIoLoss kind = EngineIoLoss::Plain;
    };
    const Loss& lastLoss() const { return m_lastLoss; }

    // The socket's side of the manager. Opening starts one connection attempt
    // (when none is open or under way); closing ends the connection and every
    // pending reconnection, without reconnecting.
    void open();
    void close();
    // Sends one Engine.IO message; false when the connection is not open.
    bool sendMessage(const QString& text);
    // Told by the socket when the server has answered its CONNECT: the attempt
    // succeeded (stops the connect timeout, ends a reconnection series).
    void markConnected();
    // Told by the socket when an attempt failed at the Socket.IO level
    // (the server did not answer CONNECT in time): drop this attempt's
    // connection and go on as after any failed attempt.
    void failAttempt(const QString& message);

signals:
    // The Engine.IO connection opened: the socket sends its CONNECT.
    void opened();
    // The open connection was lost or closed ("transport close", "transport
    // error", "ping timeout", "forced close", "io server disconnect").
    void closed(const QString& reason);
    // A connection attempt failed ("timeout", or why the transports could not
    // be opened).
    void errorOccurred(const QString& message);
    // One Engine.IO message (a Socket.IO packet) arrived.
    void messageReceived(const QString& text);
    void reconnectAttempt(int attempt);
    void reconnected(int attempt);
    void reconnectError(const QString& message);
    void reconnectFailed();

private:
    enum class State { Closed, Opening, Open };

    void startEngine();
    void dropEngine();
    void onEngineOpened();
    void onEngineClosed(const QString& reason, const QString& description, EngineIoLoss loss);
    void onEngineFailed(const QString& message);
    void onAttemptTimeout();
    void attemptFailed(const QString& message);
    void scheduleReconnect();
    void onReconnectTimer();
    void raise(const QString& event, const QJsonArray& args);

    EventSocketOptions m_options;
    EventSocketHandlerTable m_handlers;
    EventSocketBackoff* m_backoff = nullptr;
    QPointer<EngineIoClient> m_engine;
    QTimer* m_attemptTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    State m_state = State::Closed;
    bool m_reconnecting = false;
    bool m_skipReconnect = false;
    // Connected at the Socket.IO level during this connection.
    bool m_namespaceConnected = false;
    Loss m_lastLoss;
};
