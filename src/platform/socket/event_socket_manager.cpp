/*
 * Owns one Engine.IO client at a time and drives the connection's life: startEngine() makes a
 * fresh client for each attempt, and its signals move m_state between Closed, Opening and Open.
 * The socket calls markConnected() once its namespace CONNECT is answered. A failure or a lost
 * connection drops the client and, unless close() set m_skipReconnect, schedules the next attempt
 * through the backoff on a single-shot timer. Each signal is followed by the same-named handlers,
 * and every step re-checks a QPointer because a receiver may delete the manager.
 */
#include "platform/socket/event_socket_manager.h"

#include "platform/socket/engine_io_client.h"
#include "platform/socket/event_socket_backoff.h"
#include "platform/socket/event_socket_trace.h"

#include <QDebug>
#include <QJsonArray>
#include <QTimer>

namespace {

// Only the scheme, host, port and path are kept; ws and wss map to http and https, and the path is
// made to start and end with a slash, so path "io" becomes "/io/".
QUrl engineEndpoint(const EventSocketOptions& o)
{
    QUrl url;
    const QString scheme = o.url.scheme().toLower();
    url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss")
                      ? QStringLiteral("https")
                      : QStringLiteral("http"));
    url.setHost(o.url.host());
    if (o.url.port() >= 0)
        url.setPort(o.url.port());
    QString path = o.path.isEmpty() ? QStringLiteral("/socket.io/") : o.path;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path);
    return url;
}

} // namespace

EventSocketManager::EventSocketManager(const EventSocketOptions& options, QObject* parent)
    : QObject(parent), m_options(options),
      m_backoff(new EventSocketBackoff(options.reconnectionDelayMs, options.reconnectionDelayMaxMs,
                                       options.randomizationFactor, options.random)),
      m_attemptTimer(new QTimer(this)), m_reconnectTimer(new QTimer(this))
{
    m_attemptTimer->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the backoff delay is a floor, never a suggestion.
    m_reconnectTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_attemptTimer, &QTimer::timeout, this, &EventSocketManager::onAttemptTimeout);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, &EventSocketManager::onReconnectTimer);
}

EventSocketManager::~EventSocketManager()
{
    // Disconnecting first keeps the client's close from calling back into a manager being
    // destroyed.
    if (m_engine) {
        m_engine->disconnect(this);
        m_engine->close();
    }
    delete m_backoff;
}

EventSocketHandlerId EventSocketManager::on(const QString& event, EventSocketHandler handler)
{
    return m_handlers.add(event, std::move(handler));
}

int EventSocketManager::off(const QString& event)
{
    return m_handlers.remove(event);
}

bool EventSocketManager::off(const QString& event, EventSocketHandlerId id)
{
    return m_handlers.remove(event, id);
}

void EventSocketManager::offAll()
{
    m_handlers.clear();
}

bool EventSocketManager::isOpen() const
{
    return m_state == State::Open && m_engine && m_engine->isOpen();
}

int EventSocketManager::reconnectAttempts() const
{
    return m_backoff->attempts();
}

QString EventSocketManager::transportName() const
{
    return isOpen() ? m_engine->transportName() : QString();
}

QString EventSocketManager::engineSessionId() const
{
    return isOpen() ? m_engine->sessionId() : QString();
}

void EventSocketManager::raise(const QString& event, const QJsonArray& args)
{
    QPointer<EventSocketManager> self(this);
    // If a handler deleted the manager, the loop stops at once, since no member may be touched
    // after that.
    for (const EventSocketHandler& h : m_handlers.handlers(event)) {
        h(args);
        if (!self)
            return;
    }
}

void EventSocketManager::open()
{
    // m_skipReconnect is cleared before the early return, so reconnection is allowed again even
    // when an attempt is already on the way.
    m_skipReconnect = false;
    // A reconnection series already has its next attempt on the way.
    if (m_state != State::Closed || m_reconnectTimer->isActive())
        return;
    startEngine();
}

void EventSocketManager::startEngine()
{
    // Any client left from an earlier attempt is aborted and deleted later before the new one is
    // made.
    dropEngine();
    qCDebug(lcEventSocketTrace).noquote() << "manager: attempt" << m_backoff->attempts() << "starts";
    m_state = State::Opening;
    m_namespaceConnected = false;
    EngineIoClientOptions e;
    e.endpoint = engineEndpoint(m_options);
    e.transports = m_options.transports;
    e.query = m_options.query;
    e.extraHeaders = m_options.extraHeaders;
    e.maxMessageBytes = m_options.maxMessageBytes;
    // Half the attempt for a transport that hangs leaves the other half for
    // the fallback.
    e.transportOpenTimeoutMs = m_options.timeoutMs > 0 ? m_options.timeoutMs / 2 : 0;
    m_engine = new EngineIoClient(e, this);
    QObject::connect(m_engine, &EngineIoClient::opened, this, &EventSocketManager::onEngineOpened);
    QObject::connect(m_engine, &EngineIoClient::openFailed, this, &EventSocketManager::onEngineFailed);
    QObject::connect(m_engine, &EngineIoClient::closed, this, &EventSocketManager::onEngineClosed);
    QObject::connect(m_engine, &EngineIoClient::messageReceived, this, &EventSocketManager::messageReceived);
    if (m_options.timeoutMs > 0)
        m_attemptTimer->start(m_options.timeoutMs);
    m_engine->open();
}

void EventSocketManager::dropEngine()
{
    if (!m_engine)
        return;
    EngineIoClient* engine = m_engine;
    m_engine = nullptr;
    // Signals are cut before abort(), so the old client's failure cannot reach the current
    // attempt; deleteLater() lets a client whose own signal led here return first.
    engine->disconnect(this);
    engine->abort();
    engine->deleteLater();
}

void EventSocketManager::close()
{
    m_skipReconnect = true;
    m_reconnecting = false;
    m_reconnectTimer->stop();
    m_attemptTimer->stop();
    m_backoff->reset();
    // Only a manager that was Open reports "forced close"; one closed while opening or waiting to
    // reconnect raises nothing.
    const bool wasOpen = m_state == State::Open;
    m_state = State::Closed;
    m_namespaceConnected = false;
    if (m_engine) {
        EngineIoClient* engine = m_engine;
        m_engine = nullptr;
        engine->disconnect(this);
        engine->close();
        engine->deleteLater();
    }
    if (wasOpen) {
        QPointer<EventSocketManager> self(this);
        emit closed(QStringLiteral("forced close"));
        if (!self)
            return;
        raise(QStringLiteral("close"), QJsonArray{QStringLiteral("forced close")});
    }
}

bool EventSocketManager::sendMessage(const QString& text)
{
    if (!isOpen())
        return false;
    return m_engine->send(text);
}

void EventSocketManager::onEngineOpened()
{
    m_state = State::Open;
    QPointer<EventSocketManager> self(this);
    // The "open" handlers run before opened(); if one of them closed or deleted the manager,
    // opened() is skipped.
    raise(QStringLiteral("open"), {});
    if (!self || m_state != State::Open)
        return;
    emit opened();
}

void EventSocketManager::markConnected()
{
    // Ignored unless the engine is open, so a late CONNECT answer after a close changes nothing.
    if (m_state != State::Open)
        return;
    m_attemptTimer->stop();
    m_namespaceConnected = true;
    qCDebug(lcEventSocketTrace).noquote() << "manager: connected";
    // The count is read before the reset, so "reconnect" tells how many tries it took: 3 after two
    // failed retries and a third that connected.
    const int attempt = m_backoff->attempts();
    m_backoff->reset();
    if (m_reconnecting) {
        m_reconnecting = false;
        QPointer<EventSocketManager> self(this);
        emit reconnected(attempt);
        if (!self)
            return;
        raise(QStringLiteral("reconnect"), QJsonArray{attempt});
    }
}

void EventSocketManager::failAttempt(const QString& message)
{
    // A failure reported from outside after close() must not start a reconnection series.
    if (m_state == State::Closed)
        return;
    attemptFailed(message);
}

void EventSocketManager::onEngineFailed(const QString& message)
{
    attemptFailed(message);
}

void EventSocketManager::onAttemptTimeout()
{
    if (m_state == State::Closed)
        return;
    qWarning().noquote() << "EventSocket: connection attempt timed out after" << m_options.timeoutMs << "ms";
    attemptFailed(QStringLiteral("timeout"));
}

void EventSocketManager::attemptFailed(const QString& message)
{
    qCDebug(lcEventSocketTrace).noquote() << "manager: attempt failed:" << message;
    m_attemptTimer->stop();
    dropEngine();
    m_state = State::Closed;
    m_namespaceConnected = false;
    QPointer<EventSocketManager> self(this);
    emit errorOccurred(message);
    if (!self)
        return;
    raise(QStringLiteral("error"), QJsonArray{message});
    if (!self || m_skipReconnect)
        return;
    // Inside a series, each failure is raised as "reconnect_error" and the next try is scheduled;
    // outside one, a failure starts a series only while no attempt has been counted.
    if (m_reconnecting) {
        emit reconnectError(message);
        if (!self)
            return;
        raise(QStringLiteral("reconnect_error"), QJsonArray{message});
        if (!self || m_skipReconnect)
            return;
        scheduleReconnect();
    } else if (m_backoff->attempts() == 0) {
        // A failed first connect goes on retrying like a lost connection.
        scheduleReconnect();
    }
}

void EventSocketManager::onEngineClosed(const QString& reason, const QString& description, EngineIoLoss loss)
{
    // A close before markConnected() counts as a failed attempt, so it raises "error" and never
    // "close".
    if (!m_namespaceConnected) {
        // Lost before the server answered CONNECT: a failed attempt.
        attemptFailed(description.isEmpty() ? reason : reason + QStringLiteral(": ") + description);
        return;
    }
    m_attemptTimer->stop();
    dropEngine();
    m_state = State::Closed;
    m_namespaceConnected = false;
    qDebug().noquote() << "EventSocket: connection lost:" << reason << description;
    // The loss is kept before any signal goes out; reason "transport close" with description "EOF"
    // is stored as "transport close: EOF".
    m_lastLoss = {description.isEmpty() ? reason : reason + QStringLiteral(": ") + description, loss};
    QPointer<EventSocketManager> self(this);
    emit closed(reason);
    if (!self)
        return;
    raise(QStringLiteral("close"), QJsonArray{reason});
    if (!self || m_skipReconnect)
        return;
    scheduleReconnect();
}

void EventSocketManager::scheduleReconnect()
{
    // An active timer means a try is already scheduled; returning keeps a second failure from
    // taking another backoff step.
    if (m_skipReconnect || !m_options.reconnection || m_reconnectTimer->isActive())
        return;
    // Example: with reconnectionAttempts 3, the call after three counted tries gives up; a
    // negative value never does. The reset lets a later open() start again from the minimum delay.
    if (m_options.reconnectionAttempts >= 0 && m_backoff->attempts() >= m_options.reconnectionAttempts) {
        qDebug().noquote() << "EventSocket: giving up after" << m_backoff->attempts()
                           << "reconnection attempts";
        m_backoff->reset();
        m_reconnecting = false;
        QPointer<EventSocketManager> self(this);
        emit reconnectFailed();
        if (!self)
            return;
        raise(QStringLiteral("reconnect_failed"), {});
        return;
    }
    const int delay = m_backoff->next();
    qCDebug(lcEventSocketTrace).noquote() << "manager: next attempt in" << delay << "ms";
    m_reconnecting = true;
    m_reconnectTimer->start(delay);
}

void EventSocketManager::onReconnectTimer()
{
    if (m_skipReconnect)
        return;
    const int attempt = m_backoff->attempts();
    QPointer<EventSocketManager> self(this);
    emit reconnectAttempt(attempt);
    if (!self)
        return;
    raise(QStringLiteral("reconnect_attempt"), QJsonArray{attempt});
    // A "reconnect_attempt" handler may close the manager or open it itself, so the attempt starts
    // only while it is still Closed and not told to stop.
    if (!self || m_skipReconnect || m_state != State::Closed)
        return;
    startEngine();
}
