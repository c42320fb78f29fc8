// The session's connection: construction, connect with its handshake and the
// 12 s wait, the lifecycle events, the server address, sign-out and disposal.

#include "models/log_entry.h"
#include "models/server_text.h"
#include "platform/clock.h"
#include "platform/socket/event_socket.h"
#include "platform/socket/json_text.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/session/vendral_client_messages.h"
#include "services/settings/game_speed.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

constexpr qint64 kConnectWaitMs = 12000;
constexpr int kReconnectionAttempts = 60;
constexpr int kReconnectionDelayMs = 1000;
constexpr int kReconnectionDelayMaxMs = 2000;
constexpr int kConnectTimeoutMs = 8000;
// A connection that the client itself closed because the server sent more than it takes,
// this soon after it connected and with no room state come over it, is one the server
// spoiled; after this many in a row the client stops reconnecting. A room that is too large
// to take closes the connection as soon as it arrives, on every reconnection, and each
// reconnection succeeds, so the reconnection limit never ends it. Any other close (a flaky
// network, a server that drops its connections) is the reconnection's to ride out.
constexpr qint64 kBarrenConnectionMs = 10000;
constexpr int kBarrenConnectionsToGiveUp = 3;

QString drawReconnectToken()
{
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString token;
    token.reserve(32);
    QRandomGenerator* source = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i)
        token.append(alphabet.at(static_cast<int>(source->bounded(62u))));
    return token;
}

QString firstArgText(const QJsonArray& args)
{
    return LogEntry::textForm(args.isEmpty() ? QJsonValue(QJsonValue::Null) : args.at(0));
}

} // namespace

// The pending completion of one connect attempt: completed by that socket's
// first "connect", "connect_error" or "error", abandoned when that socket is
// torn down (a newer connect, a sign-out, the client going), or given up after 12 s.
struct ConnectAttempt {
    bool completed = false;
    // Its socket is gone: the wait ends at once and acts on nothing, since the
    // session's flags may belong to a newer attempt by then.
    bool abandoned = false;
    bool resumed = false;
    std::coroutine_handle<> waiting;
    Clock* clock = nullptr;
    Clock::CallbackId timeout = 0;

    void complete()
    {
        if (completed)
            return;
        completed = true;
        if (!waiting || resumed)
            return;
        resumed = true;
        clock->cancel(timeout);
        // Resumed from the event loop rather than inside the socket's handler. The
        // application is the context: the client may be gone by then, and the
        // coroutine reads only the attempt before it checks for that.
        const auto handle = waiting;
        QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
    }

    void abandon()
    {
        abandoned = true;
        complete();
    }
};

namespace {

struct ConnectAttemptAwaiter {
    std::shared_ptr<ConnectAttempt> attempt;
    qint64 ms;
    QObject* context;
    bool await_ready() const noexcept { return attempt->completed; }
    void await_suspend(std::coroutine_handle<> h)
    {
        attempt->waiting = h;
        auto a = attempt;
        attempt->timeout = attempt->clock->callAfter(ms, context, [a] {
            if (a->resumed)
                return;
            a->resumed = true;
            a->waiting.resume();
        });
    }
    void await_resume() const noexcept {}
};

} // namespace

VendralClient::VendralClient(QObject* parent) : VendralClient(Clock::instance(), parent) {}

VendralClient::VendralClient(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(&clock), m_reconnectToken(drawReconnectToken())
{
}

VendralClient::~VendralClient()
{
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    abandonConnectWait();
    if (m_socket) {
        m_socket->offAll();
        m_socket->manager()->offAll();
        m_socket->disconnect();
    }
}

void VendralClient::notify()
{
    emit changed();
}

QString VendralClient::text(const QString& key) const
{
    return vendralClientText(m_locale, key);
}

bool VendralClient::infoIs(const QString& key) const
{
    return m_infoMessage && *m_infoMessage == text(key);
}

QString VendralClient::normalizeServerUrl()
{
    return normalizeServerUrl(Endpoints::serviceUrl().toString());
}

QString VendralClient::normalizeServerUrl(const QString& configured)
{
    QString address = configured.trimmed();
    if (address.isEmpty())
        return configured;
    if (!address.startsWith(QLatin1String("http://")) && !address.startsWith(QLatin1String("https://")))
        address.prepend(QLatin1String("http://"));
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return address;
    if (url.host().toLower() == QLatin1String("localhost")) {
        url.setHost(QStringLiteral("127.0.0.1"));
        return url.toString();
    }
    return address;
}

void VendralClient::setLocalError(const std::optional<QString>& text)
{
    m_errorMessage = text;
    notify();
}

void VendralClient::clearLocalError()
{
    m_errorMessage.reset();
    notify();
}

void VendralClient::abandonConnectWait()
{
    if (const std::shared_ptr<ConnectAttempt> attempt = std::exchange(m_connectAttempt, nullptr))
        attempt->abandon();
}

void VendralClient::teardownSocket()
{
    abandonConnectWait();
    if (!m_socket)
        return;
    EventSocket* old = m_socket;
    m_socket = nullptr;
    old->off(QStringLiteral("connect"));
    old->off(QStringLiteral("connect_error"));
    old->off(QStringLiteral("error"));
    old->off(QStringLiteral("disconnect"));
    old->offAll();
    old->manager()->offAll();
    old->disconnect();
    old->deleteLater();
}

QCoro::Task<> VendralClient::connect(const QString& locale, const QString& name,
                                     const std::optional<QString>& userId,
                                     const std::optional<QString>& photoUrl,
                                     const std::optional<QString>& email)
{
    QPointer<VendralClient> self(this);
    m_locale = locale;
    if (m_disposed)
        co_return;

    // The name goes out as it is shown: the server refuses a handshake whose address
    // passes a few kilobytes, and every later one with it.
    const QString sentName = serverName(name);
    if (sentName.trimmed().isEmpty()) {
        m_errorMessage = text(QStringLiteral("enterPlayerName"));
        notify();
        co_return;
    }

    if (m_socket && m_socket->connected() && m_myPlayerId) {
        // A live session takes up a changed name without a new handshake.
        send(QStringLiteral("player:update-name"), JsonObjectText().add(u"name", sentName));
        fetchFriendList();
        co_return;
    }

    teardownSocket();
    m_connectedAtMs.reset();
    m_barrenConnections = 0;
    m_isConnecting = true;
    m_isReconnecting = false;
    stopReconnectCountdown();
    m_roomQueue.clear();
    m_myPlayerId.reset();
    // The old socket's answers are lost with it.
    m_peekPending = false;
    m_errorMessage.reset();
    m_infoMessage = text(QStringLiteral("connecting"));
    notify();

    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->clock = m_clock;

    EventSocketOptions options;
    options.url = QUrl(normalizeServerUrl());
    options.transports = {QStringLiteral("websocket"), QStringLiteral("polling")};
    options.query.append({QStringLiteral("name"), sentName});
    options.query.append({QStringLiteral("reconnectToken"), m_reconnectToken});
    if (userId)
        options.query.append({QStringLiteral("userId"), *userId});
    if (photoUrl)
        options.query.append({QStringLiteral("photoUrl"), *photoUrl});
    if (email)
        options.query.append({QStringLiteral("email"), *email});
    options.query.append({QStringLiteral("locale"), m_locale});
    options.reconnection = true;
    options.reconnectionAttempts = kReconnectionAttempts;
    options.reconnectionDelayMs = kReconnectionDelayMs;
    options.reconnectionDelayMaxMs = kReconnectionDelayMaxMs;
    options.timeoutMs = kConnectTimeoutMs;
    options.extraHeaders.append({QByteArrayLiteral("origin"), QByteArrayLiteral("http://localhost")});
    options.extraHeaders.append({QByteArrayLiteral("user-agent"), Endpoints::userAgent().toUtf8()});

    if (s_optionsHookForTesting)
        s_optionsHookForTesting(options);

    auto* socket = new EventSocket(options, this);
    QPointer<EventSocket> attemptSocket(socket);

    socket->on(QStringLiteral("connect"), [this, socket, attempt](const QJsonArray&) {
        onConnect(socket);
        attempt->complete();
    });
    // Whether the wait ends is decided before the handler notifies: a listener
    // may delete the client.
    socket->on(QStringLiteral("connect_error"), [this, socket, attempt](const QJsonArray& args) {
        const bool endsWait = !m_isReconnecting;
        onConnectError(socket, args.isEmpty() ? QJsonValue() : args.at(0));
        if (endsWait)
            attempt->complete();
    });
    socket->on(QStringLiteral("error"), [this, socket, attempt](const QJsonArray& args) {
        const bool endsWait = !m_isReconnecting;
        onError(socket, args.isEmpty() ? QJsonValue() : args.at(0));
        if (endsWait)
            attempt->complete();
    });
    socket->on(QStringLiteral("disconnect"), [this](const QJsonArray&) { onDisconnect(); });
    EventSocketManager* manager = socket->manager();
    manager->on(QStringLiteral("reconnect_attempt"), [this](const QJsonArray&) { onReconnectAttempt(); });
    manager->on(QStringLiteral("reconnect"), [this, socket](const QJsonArray&) { onReconnect(socket); });
    manager->on(QStringLiteral("reconnect_error"), [this](const QJsonArray&) { onReconnectError(); });
    manager->on(QStringLiteral("reconnect_failed"), [this](const QJsonArray&) { expireReconnectGrace(); });
    registerHandlers(socket);

    m_socket = socket;
    m_connectAttempt = attempt;
    socket->connect();

    // Named first: g++ 12 destroys a braced temporary of a co_await statement twice,
    // which would release the attempt once too often.
    ConnectAttemptAwaiter wait{attempt, kConnectWaitMs, this};
    co_await wait;
    // The attempt is read first: an abandoned wait may resume after the client is gone.
    if (attempt->abandoned || attempt->completed || !self)
        co_return;
    if (m_connectAttempt == attempt)
        m_connectAttempt.reset();
    // No answer within the wait: this attempt's socket is still the session's, since
    // tearing it down would have abandoned the wait.
    if (m_isConnecting && m_socket == attemptSocket) {
        if (attemptSocket)
            attemptSocket->disconnect();
        m_isConnecting = false;
        m_errorMessage = text(QStringLiteral("serverNoResponse"));
        notify();
    }
}

void VendralClient::onConnect(EventSocket* socket)
{
    m_connectedAtMs = m_clock->nowMs();
    m_roomSinceConnect = false;
    m_isConnecting = false;
    m_isReconnecting = false;
    stopReconnectCountdown();
    const QString id = socket->id();
    m_myPlayerId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (!m_room)
        m_infoMessage = text(QStringLiteral("connected"));
    notify();
}

void VendralClient::onConnectError(EventSocket*, const QJsonValue& payload)
{
    if (m_isReconnecting) {
        m_infoMessage = text(QStringLiteral("reconnecting"));
        notify();
        return;
    }
    m_isConnecting = false;
    m_errorMessage =
        text(QStringLiteral("connectionError")) + QStringLiteral(": ") + firstArgText(QJsonArray{payload});
    notify();
}

void VendralClient::onError(EventSocket*, const QJsonValue& payload)
{
    if (m_isReconnecting) {
        m_infoMessage = text(QStringLiteral("reconnecting"));
        notify();
        return;
    }
    m_isConnecting = false;
    m_errorMessage = QStringLiteral("Socket error: ") + firstArgText(QJsonArray{payload});
    notify();
}

void VendralClient::onDisconnect()
{
    const bool soonWithNoRoom =
        m_connectedAtMs && !m_roomSinceConnect && m_clock->nowMs() - *m_connectedAtMs <= kBarrenConnectionMs;
    const bool barren = soonWithNoRoom && m_socket &&
                        m_socket->manager()->lastLoss().kind == EngineIoLoss::RefusedOverLimitMessage;
    m_connectedAtMs.reset();
    m_barrenConnections = barren ? m_barrenConnections + 1 : 0;
    if (m_barrenConnections >= kBarrenConnectionsToGiveUp) {
        giveUpBarrenConnections();
        return;
    }
    // An answer on its way is lost with the connection; a peek asked for while the socket
    // reconnects is held and sent afterwards, and stays pending.
    m_peekPending = false;
    if (!m_room) {
        m_infoMessage = text(QStringLiteral("disconnected"));
        GameSpeed::setRoomSpeedActive(false);
        m_myPlayerId.reset();
        notify();
        return;
    }
    m_isConnecting = false;
    m_isReconnecting = true;
    m_errorMessage.reset();
    m_infoMessage = text(QStringLiteral("reconnecting"));
    startReconnectCountdown();
    notify();
}

void VendralClient::giveUpBarrenConnections()
{
    const QString cause = m_socket ? m_socket->manager()->lastLoss().text : QString();
    qWarning().noquote() << "VendralClient:" << m_barrenConnections
                         << "connections in a row closed before any room came; not reconnecting. Last:"
                         << cause;
    m_barrenConnections = 0;
    m_isConnecting = false;
    dropRoom();
    m_myPlayerId.reset();
    m_infoMessage = text(QStringLiteral("disconnected"));
    // The transport's own words stay on the console above: the line is the user's language.
    m_errorMessage = text(QStringLiteral("connectionError")) + QStringLiteral(": ") +
                     text(QStringLiteral("messageTooLarge"));
    // Closed for good: what it still holds is never sent.
    if (m_socket)
        m_socket->disconnect();
    notify();
}

void VendralClient::onReconnectAttempt()
{
    if (!m_room)
        return;
    m_isConnecting = false;
    m_isReconnecting = true;
    m_errorMessage.reset();
    m_infoMessage = text(QStringLiteral("reconnecting"));
    startReconnectCountdown();
    notify();
}

void VendralClient::onReconnect(EventSocket* socket)
{
    m_isReconnecting = false;
    stopReconnectCountdown();
    const QString id = socket->id();
    m_myPlayerId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    notify();
}

void VendralClient::onReconnectError()
{
    if (!m_isReconnecting)
        return;
    m_infoMessage = text(QStringLiteral("reconnecting"));
    notify();
}

void VendralClient::disconnect()
{
    stopReconnectCountdown();
    teardownSocket();
    m_myPlayerId.reset();
    m_room.reset();
    m_peekPending = false;
    GameSpeed::setRoomSpeedActive(false);
    m_roomQueue.clear();
    m_friends.clear();
    m_incomingRequests.clear();
    m_outgoingRequests.clear();
    m_notes.clear();
    m_sentNotes.clear();
    m_unreadCount = 0;
    m_isConnecting = false;
    m_isReconnecting = false;
    m_infoMessage.reset();
    m_errorMessage.reset();
    notify();
}

void VendralClient::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stopReconnectCountdown();
    abandonConnectWait();
    if (m_socket) {
        m_socket->offAll();
        m_socket->manager()->offAll();
        m_socket->disconnect();
    }
    m_signaling.close();
    m_activationPearls.close();
    m_accountDeleted.close();
    m_serverPoints.close();
    m_spectatorJoined.close();
    m_serverPlayerInfo.close();
    m_friendOnline.close();
    m_friendInvite.close();
    m_friendRequest.close();
    m_noteReceived.close();
    m_gameFinished.close();
    QObject::disconnect(this, &VendralClient::changed, nullptr, nullptr);
}
