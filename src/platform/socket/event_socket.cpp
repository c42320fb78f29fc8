#include "platform/socket/event_socket.h"

#include "platform/single_thread_pool.h"
#include "platform/socket/event_socket_packet.h"
#include "platform/socket/json_text.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFuture>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

namespace {

// Emits held while offline beyond this many are dropped (logged): a session
// that never comes back must not grow without bound.
constexpr int kMaxHeldEmits = 10000;

// How long one turn of the event loop hands on messages before it lets paints and input in.
constexpr qint64 kDrainSliceMs = 8;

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

// One thread for every socket's large reads: they come one at a time anyway (the messages
// after one wait for it), and at most one large message is decoded at once in memory.
QThreadPool& workerReadPool()
{
    static QThreadPool* pool = newSingleThreadPool(QStringLiteral("EventSocket reads"));
    return *pool;
}

struct WorkerReadResult {
    // Whether the text was a well-formed event packet; `error` says why not.
    bool decoded = false;
    QString error;
    QString name;
    QJsonArray args;
    std::any read;
};

WorkerReadResult readOnWorker(const QString& text, const WorkerRead::Reading& reading)
{
    WorkerReadResult result;
    const auto packet = EventSocketPacket::decode(text, &result.error);
    if (!packet || packet->type != EventSocketPacket::Event)
        return result;
    result.decoded = true;
    result.args = packet->data.toArray();
    result.name = result.args.takeAt(0).toString();
    try {
        result.read = reading(result.args);
    } catch (...) {
        // The reading's own affair: its caller is told by an empty result.
        result.read.reset();
    }
    return result;
}

} // namespace

struct EventSocket::WorkerReadJob {
    quint64 serial = 0;
    QString text;
    std::function<void(const QJsonArray&, const std::any&)> done;
    QFuture<WorkerReadResult> future;
};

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
    m_workerRead.reset();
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

void EventSocket::releaseHeld(bool here)
{
    if (here && (m_workerRead || m_inbox.holding()))
        drainInbox(Drain::OneStateHeldTooHere);
    else if (m_inbox.holding())
        drainInbox(Drain::OneStateHeldToo);
}

void EventSocket::setWorkerRead(const QString& event, WorkerRead read, qsizetype fromChars)
{
    if (read.start && read.done)
        m_workerReads.insert(event, WorkerReadEntry{std::move(read), fromChars});
    else
        m_workerReads.remove(event);
}

bool EventSocket::startWorkerRead(const QString& text, bool here)
{
    if (m_workerReads.isEmpty() || m_workerRead)
        return false;
    const auto event = EventSocketInbox::plainEvent(text, m_nsp);
    if (!event)
        return false;
    const auto entry = m_workerReads.constFind(event->name.toString());
    if (entry == m_workerReads.cend() || text.size() < entry->fromChars)
        return false;
    static quint64 serials = 0;
    auto job = std::make_unique<WorkerReadJob>();
    job->serial = ++serials;
    job->text = text;
    job->done = entry->read.done;
    auto promise = std::make_shared<QPromise<WorkerReadResult>>();
    job->future = promise->future();
    promise->start();
    if (here) {
        // Read as it would be on the worker, so its reader gets what it always gets.
        promise->addResult(readOnWorker(text, entry->read.start()));
        promise->finish();
        handleWorkerRead(*job);
        return true;
    }
    const quint64 serial = job->serial;
    QPointer<EventSocket> self(this);
    workerReadPool().start([promise, text, reading = entry->read.start(), self, serial] {
        promise->addResult(readOnWorker(text, reading));
        promise->finish();
        // Dropped with the socket; a job handed on meanwhile (the connection's end) is no more.
        QMetaObject::invokeMethod(
            self.get(),
            [self, serial] {
                if (self)
                    self->onWorkerReadDone(serial);
            },
            Qt::QueuedConnection);
    });
    m_workerRead = std::move(job);
    return true;
}

void EventSocket::onWorkerReadDone(quint64 serial)
{
    if (!m_workerRead || m_workerRead->serial != serial)
        return;
    if (m_draining) {
        // A handler waits in a loop of its own inside a drain: this comes after it.
        QTimer::singleShot(0, this, [this, serial] { onWorkerReadDone(serial); });
        return;
    }
    const std::unique_ptr<WorkerReadJob> job = std::move(m_workerRead);
    QPointer<EventSocket> self(this);
    m_draining = true;
    handleWorkerRead(*job);
    if (!self)
        return;
    m_draining = false;
    if (!m_inbox.isEmpty() && !m_drainTimer.isActive())
        m_drainTimer.start();
}

void EventSocket::finishWorkerReadNow()
{
    const std::unique_ptr<WorkerReadJob> job = std::move(m_workerRead);
    if (!job)
        return;
    job->future.waitForFinished();
    handleWorkerRead(*job);
}

void EventSocket::handleWorkerRead(const WorkerReadJob& job)
{
    const WorkerReadResult result = job.future.result();
    if (!result.decoded) {
        qWarning().noquote() << "EventSocket: dropped a malformed packet (" << result.error
                             << "):" << shortText(job.text);
        return;
    }
    if (!m_connected) {
        qWarning().noquote() << "EventSocket: dropped event" << result.name
                             << "received before the connection was accepted";
        return;
    }
    QPointer<EventSocket> self(this);
    job.done(result.args, result.read);
    if (!self)
        return;
    emit eventReceived(result.name, result.args);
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
    const bool here = drain == Drain::All || drain == Drain::OneStateHeldTooHere;
    // The message on the worker comes before everything still in the inbox.
    if (m_workerRead && !here)
        return;
    m_draining = true;
    QPointer<EventSocket> self(this);
    if (m_workerRead) {
        finishWorkerReadNow();
        if (!self)
            return;
    }
    const bool hold = drain == Drain::OneState && m_connected;
    QElapsedTimer slice;
    slice.start();
    while (const auto text = m_inbox.takeNext(m_nsp, hold)) {
        // A state may cost its reader a whole room read and a repaint: one a turn, so that
        // what is due between two states (input, paints, motion) is not kept waiting behind
        // a run of them read together.
        const bool state = m_inbox.isState(*text, m_nsp);
        if (startWorkerRead(*text, here)) {
            if (!self)
                return;
            // The worker's end hands on what follows.
            if (!here)
                break;
        } else {
            handleMessage(*text);
        }
        if (!self)
            return;
        // So does a turn that has run its slice: a run of messages that each cost their reader
        // a refresh of the page (a refusal after every state) is handed on over several turns.
        if ((state || slice.elapsed() >= kDrainSliceMs) && drain != Drain::All && !m_inbox.isEmpty()) {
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
