#include "platform/socket/event_socket.h"

#include "platform/socket/event_socket_packet.h"
#include "platform/socket/json_text.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace {

// Emits held while offline beyond this many are dropped (logged): a session
// that never comes back must not grow without bound.
constexpr int kMaxHeldEmits = 10000;

bool isReservedName(const QString& name)
{
    static const QSet<QString> reserved = {
        QStringLiteral("connect"),       QStringLiteral("connect_error"), QStringLiteral("disconnect"),
        QStringLiteral("disconnecting"), QStringLiteral("newListener"),   QStringLiteral("removeListener"),
    };
    return reserved.contains(name);
}

QString shortText(const QString& text)
{
    return text.size() > 120 ? text.left(120) + QStringLiteral("...") : text;
}

} // namespace

EventSocket::EventSocket(const EventSocketOptions& options, QObject* parent)
    : QObject(parent), m_manager(new EventSocketManager(options, this))
{
    const QString path = options.url.path();
    if (!path.isEmpty() && path != QLatin1String("/"))
        m_nsp = path;
    QObject::connect(m_manager, &EventSocketManager::opened, this, &EventSocket::onManagerOpened);
    QObject::connect(m_manager, &EventSocketManager::closed, this, &EventSocket::onManagerClosed);
    QObject::connect(m_manager, &EventSocketManager::errorOccurred, this, &EventSocket::onManagerError);
    QObject::connect(m_manager, &EventSocketManager::messageReceived, this, &EventSocket::onMessage);
    // The manager gave up: the socket waits for a connect() of the caller's.
    QObject::connect(m_manager, &EventSocketManager::reconnectFailed, this, [this] { m_active = false; });
    m_drainTimer.setSingleShot(true);
    m_drainTimer.setInterval(0);
    QObject::connect(&m_drainTimer, &QTimer::timeout, this, [this] { drainInbox(Drain::OneState); });
}

EventSocket::~EventSocket()
{
    m_handlers.clear();
    m_manager->QObject::disconnect(this);
    m_manager->offAll();
    if (m_connected) {
        EventSocketPacket p;
        p.type = EventSocketPacket::Disconnect;
        p.nsp = m_nsp;
        m_manager->sendMessage(p.encode());
    }
    m_manager->close();
}

const EventSocketOptions& EventSocket::options() const
{
    return m_manager->options();
}

EventSocketHandlerId EventSocket::on(const QString& event, EventSocketHandler handler)
{
    return m_handlers.add(event, std::move(handler));
}

int EventSocket::off(const QString& event)
{
    return m_handlers.remove(event);
}

bool EventSocket::off(const QString& event, EventSocketHandlerId id)
{
    return m_handlers.remove(event, id);
}

void EventSocket::offAll()
{
    m_handlers.clear();
}

bool EventSocket::raise(const QString& event, const QJsonArray& args)
{
    QPointer<EventSocket> self(this);
    for (const EventSocketHandler& h : m_handlers.handlers(event)) {
        h(args);
        if (!self)
            return false;
    }
    return true;
}

void EventSocket::connect()
{
    if (m_connected)
        return;
    m_active = true;
    if (m_manager->isOpen()) {
        if (!m_connectPending)
            sendConnect();
    } else {
        m_manager->open();
    }
}

void EventSocket::disconnect()
{
    // What was read and not yet handled goes with the connection, as if it had come just
    // after: handling it here would run handlers inside the caller's step, after whatever the
    // caller already undid (a room dropped, a session ended).
    m_inbox.clear();
    const bool wasConnected = m_connected;
    if (wasConnected) {
        EventSocketPacket p;
        p.type = EventSocketPacket::Disconnect;
        p.nsp = m_nsp;
        m_manager->sendMessage(p.encode());
    }
    m_active = false;
    m_connectPending = false;
    m_connected = false;
    m_id.clear();
    m_sendBuffer.clear();
    QPointer<EventSocket> self(this);
    m_manager->close();
    if (!self || !wasConnected)
        return;
    const QString reason = QStringLiteral("io client disconnect");
    if (!raise(QStringLiteral("disconnect"), QJsonArray{reason}))
        return;
    emit socketDisconnected(reason);
}

void EventSocket::emitEvent(const QString& name, const QJsonArray& args)
{
    if (isReservedName(name)) {
        qWarning().noquote() << "EventSocket: not sending" << name << "- the name is reserved";
        return;
    }
    EventSocketPacket p;
    p.type = EventSocketPacket::Event;
    p.nsp = m_nsp;
    QJsonArray data{name};
    for (const QJsonValue& v : args)
        data.append(v);
    p.data = data;
    sendOrHold(name, p.encode());
}

void EventSocket::emitEventJson(const QString& name, const QStringList& jsonArgs)
{
    if (isReservedName(name)) {
        qWarning().noquote() << "EventSocket: not sending" << name << "- the name is reserved";
        return;
    }
    // The arguments go as they were written, so a map's keys keep their order.
    QString list = QLatin1Char('[') + jsonText(name);
    for (const QString& arg : jsonArgs) {
        list += QLatin1Char(',');
        list += arg;
    }
    list += QLatin1Char(']');
    EventSocketPacket p;
    p.type = EventSocketPacket::Event;
    p.nsp = m_nsp;
    p.dataJson = list;
    sendOrHold(name, p.encode());
}

void EventSocket::sendOrHold(const QString& name, const QString& text)
{
    if (m_connected && m_manager->isOpen()) {
        // Not sent while open means too large for the server (logged below).
        m_manager->sendMessage(text);
        return;
    }
    if (m_sendBuffer.size() >= kMaxHeldEmits) {
        qWarning().noquote() << "EventSocket: dropped" << name << "- already holding" << kMaxHeldEmits
                             << "emits for the next connection";
        return;
    }
    m_sendBuffer.append(text);
}

void EventSocket::sendConnect()
{
    EventSocketPacket p;
    p.type = EventSocketPacket::Connect;
    p.nsp = m_nsp;
    if (options().auth)
        p.data = *options().auth;
    m_connectPending = true;
    m_manager->sendMessage(p.encode());
}

void EventSocket::flushSendBuffer()
{
    const QList<QString> held = std::exchange(m_sendBuffer, {});
    for (const QString& text : held)
        m_manager->sendMessage(text);
}

void EventSocket::onManagerOpened()
{
    if (!m_active)
        return;
    sendConnect();
}

void EventSocket::onManagerClosed(const QString& reason)
{
    // What came before the loss is told before it.
    QPointer<EventSocket> self(this);
    drainInbox(Drain::All);
    if (!self)
        return;
    m_connectPending = false;
    setDisconnected(reason);
}

void EventSocket::setDisconnected(const QString& reason)
{
    if (!m_connected)
        return;
    m_connected = false;
    m_id.clear();
    if (!raise(QStringLiteral("disconnect"), QJsonArray{reason}))
        return;
    emit socketDisconnected(reason);
}

void EventSocket::onManagerError(const QString& message)
{
    QPointer<EventSocket> self(this);
    drainInbox(Drain::All);
    if (!self)
        return;
    m_connectPending = false;
    if (m_connected)
        return;
    if (!raise(QStringLiteral("connect_error"), QJsonArray{message}))
        return;
    emit connectError(message, QJsonValue());
}

void EventSocket::setSupersedes(const QString& event, SupersedeRules rules)
{
    m_inbox.setSupersedes(event, std::move(rules));
}

void EventSocket::releaseHeld()
{
    if (m_inbox.holding())
        drainInbox(Drain::OneStateHeldToo);
}

void EventSocket::onMessage(const QString& text)
{
    m_inbox.append(text);
    if (!m_drainTimer.isActive())
        m_drainTimer.start();
}

void EventSocket::drainInbox(Drain drain)
{
    if (m_draining)
        return;
    m_draining = true;
    QPointer<EventSocket> self(this);
    const bool hold = drain == Drain::OneState && m_connected;
    while (const auto text = m_inbox.takeNext(m_nsp, hold)) {
        // A state may cost its reader a whole room read and a repaint: one a turn, so that
        // what is due between two states (input, paints, motion) is not kept waiting behind
        // a run of them read together.
        const bool state = m_inbox.isState(*text, m_nsp);
        handleMessage(*text);
        if (!self)
            return;
        if (state && drain != Drain::All && !m_inbox.isEmpty()) {
            m_drainTimer.start();
            break;
        }
    }
    m_draining = false;
}

void EventSocket::handleMessage(const QString& text)
{
    QString error;
    const auto packet = EventSocketPacket::decode(text, &error);
    if (!packet) {
        qWarning().noquote() << "EventSocket: dropped a malformed packet (" << error
                             << "):" << shortText(text);
        return;
    }
    if (packet->nsp != m_nsp) {
        qWarning().noquote() << "EventSocket: dropped a packet for namespace" << packet->nsp;
        return;
    }
    switch (packet->type) {
    case EventSocketPacket::Connect:
        onConnectPacket(packet->data);
        break;
    case EventSocketPacket::ConnectError:
        onConnectErrorPacket(packet->data);
        break;
    case EventSocketPacket::Disconnect:
        onDisconnectPacket();
        break;
    case EventSocketPacket::Event:
        onEventPacket(packet->data);
        break;
    case EventSocketPacket::Ack:
        qWarning().noquote() << "EventSocket: dropped an acknowledgement nobody asked for";
        break;
    case EventSocketPacket::BinaryEvent:
    case EventSocketPacket::BinaryAck:
        qWarning().noquote() << "EventSocket: dropped a binary packet (binary events are not supported):"
                             << shortText(text);
        break;
    }
}

void EventSocket::onConnectPacket(const QJsonValue& data)
{
    const QString sid = data.toObject().value(QLatin1String("sid")).toString();
    if (m_connected || !m_connectPending || sid.isEmpty()) {
        qWarning().noquote() << "EventSocket: dropped an unexpected CONNECT answer";
        return;
    }
    m_connectPending = false;
    m_id = sid;
    m_connected = true;
    // What was held goes out first: the manager's "reconnect" and the socket's
    // "connect" handlers below may send at once, and the server must read the
    // emits in the order they were made.
    flushSendBuffer();
    QPointer<EventSocket> self(this);
    m_manager->markConnected();
    if (!self || !m_connected)
        return;
    if (!raise(QStringLiteral("connect"), {}))
        return;
    emit socketConnected();
}

void EventSocket::onConnectErrorPacket(const QJsonValue& data)
{
    if (m_connected) {
        qWarning().noquote() << "EventSocket: dropped a CONNECT_ERROR for a connected socket";
        return;
    }
    QString message;
    QJsonValue extra;
    if (data.isString()) {
        message = data.toString();
    } else {
        const QJsonObject o = data.toObject();
        message = o.value(QLatin1String("message")).toString();
        extra = o.value(QLatin1String("data"));
    }
    qDebug().noquote() << "EventSocket: the server refused the connection:" << message;
    // A refusal is the server's answer, not a network fault: no retry.
    m_connectPending = false;
    m_active = false;
    QPointer<EventSocket> self(this);
    m_manager->close();
    if (!self)
        return;
    QJsonArray args{message};
    if (!extra.isUndefined() && !extra.isNull())
        args.append(extra);
    if (!raise(QStringLiteral("connect_error"), args))
        return;
    emit connectError(message, extra);
}

void EventSocket::onDisconnectPacket()
{
    if (!m_connected) {
        qWarning().noquote() << "EventSocket: dropped a DISCONNECT for a socket that is not connected";
        return;
    }
    m_active = false;
    m_connected = false;
    m_id.clear();
    QPointer<EventSocket> self(this);
    m_manager->close();
    if (!self)
        return;
    const QString reason = QStringLiteral("io server disconnect");
    if (!raise(QStringLiteral("disconnect"), QJsonArray{reason}))
        return;
    emit socketDisconnected(reason);
}

void EventSocket::onEventPacket(const QJsonValue& data)
{
    QJsonArray args = data.toArray();
    const QString name = args.takeAt(0).toString();
    if (!m_connected) {
        qWarning().noquote() << "EventSocket: dropped event" << name
                             << "received before the connection was accepted";
        return;
    }
    if (isReservedName(name)) {
        qWarning().noquote() << "EventSocket: dropped event" << name << "- the name is reserved";
        return;
    }
    if (!raise(name, args))
        return;
    emit eventReceived(name, args);
}
