#include "platform/socket/engine_io_client.h"

#include "platform/socket/engine_io_polling_transport.h"
#include "platform/socket/engine_io_websocket_transport.h"
#include "platform/socket/event_socket_trace.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// A handshake may ask for long heartbeats, but never for a wait so long that
// a dead server looks alive for hours.
constexpr int kMaxHeartbeatMs = 5 * 60 * 1000;

// A handshake is a map of a few short fields (about 120 characters); one far longer is no
// handshake, and is not parsed.
constexpr qsizetype kMaxHandshakeChars = 4096;

// The application that holds the goodbyes still on their way.
QPointer<QCoreApplication>& goodbyeHolder()
{
    static QPointer<QCoreApplication> holder;
    return holder;
}

// Runs first when the application ends, while its event loop and the network's request
// thread are still whole: a network access manager with a request in flight that is left
// for the application's own teardown leaves that thread's objects behind.
void endGoodbyesInFlight()
{
    if (QCoreApplication* app = goodbyeHolder())
        qDeleteAll(app->findChildren<EngineIoTransport*>(Qt::FindDirectChildrenOnly));
}

// The transport goes on saying goodbye after its client is gone, owned by the application
// until it deletes itself.
void holdGoodbye(EngineIoTransport* transport, QCoreApplication* app)
{
    if (goodbyeHolder() != app) {
        goodbyeHolder() = app;
        qAddPostRoutine(endGoodbyesInFlight);
    }
    transport->setParent(app);
}

} // namespace

EngineIoClient::EngineIoClient(const EngineIoClientOptions& options, QObject* parent)
    : QObject(parent), m_options(options)
{
    m_pingTimer.setSingleShot(true);
    connect(&m_pingTimer, &QTimer::timeout, this, &EngineIoClient::onPingTimeout);
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, &EngineIoClient::onTransportOpenTimeout);
}

EngineIoClient::~EngineIoClient()
{
    // The transport is a child and goes with this client.
    if (m_transport)
        m_transport->disconnect(this);
}

QString EngineIoClient::transportName() const
{
    return m_transport ? m_transport->name() : QString();
}

void EngineIoClient::open()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Opening;
    m_failures.clear();
    tryTransport(0);
}

void EngineIoClient::tryTransport(int index)
{
    dropTransport(false);
    while (index < m_options.transports.size()) {
        const QString name = m_options.transports.at(index);
        EngineIoTransportOptions t;
        t.endpoint = m_options.endpoint;
        t.query = m_options.query;
        t.extraHeaders = m_options.extraHeaders;
        t.maxMessageBytes = m_options.maxMessageBytes;
        if (name == QLatin1String("websocket")) {
            m_transport = new EngineIoWebSocketTransport(t, this);
        } else if (name == QLatin1String("polling")) {
            m_transport = new EngineIoPollingTransport(t, this);
        } else {
            qWarning().noquote() << "EventSocket: unknown transport" << name << "skipped";
            ++index;
            continue;
        }
        m_transportIndex = index;
        qCDebug(lcEventSocketTrace).noquote() << "engine: trying" << name;
        connect(m_transport, &EngineIoTransport::packetReceived, this, &EngineIoClient::onPacket);
        connect(m_transport, &EngineIoTransport::failed, this, &EngineIoClient::onTransportFailed);
        // A handshake that hangs (a proxy that swallows upgrades) must not use up
        // the whole attempt while another transport could still get through.
        if (m_options.transportOpenTimeoutMs > 0 && index + 1 < m_options.transports.size())
            m_openTimer.start(m_options.transportOpenTimeoutMs);
        else
            m_openTimer.stop();
        m_transport->open();
        return;
    }
    m_openTimer.stop();
    m_state = State::Closed;
    const QString message =
        m_failures.isEmpty() ? QStringLiteral("no usable transport") : m_failures.join(QStringLiteral("; "));
    emit openFailed(message);
}

void EngineIoClient::dropTransport(bool sayGoodbye)
{
    if (!m_transport)
        return;
    EngineIoTransport* t = m_transport;
    m_transport = nullptr;
    t->disconnect(this);
    // The goodbye outlives this client, but never the application: the transport
    // deletes itself once the close packet went out, and an application that ends
    // first, with no turn of its event loop left for that, ends it.
    QCoreApplication* app = QCoreApplication::instance();
    if (sayGoodbye && app && app->thread() == t->thread()) {
        holdGoodbye(t, app);
        t->closeAndDelete();
    } else {
        t->abortAndDelete();
    }
}

void EngineIoClient::close()
{
    const bool wasOpen = m_state == State::Open;
    m_state = State::Closed;
    m_openTimer.stop();
    m_pingTimer.stop();
    dropTransport(wasOpen);
}

void EngineIoClient::abort()
{
    m_state = State::Closed;
    m_openTimer.stop();
    m_pingTimer.stop();
    dropTransport(false);
}

bool EngineIoClient::send(const QString& text)
{
    if (m_state != State::Open || !m_transport)
        return false;
    const qint64 size = engineIoUtf8Length(text) + 1;
    if (m_maxPayload > 0 && size > m_maxPayload) {
        qWarning().noquote() << "EventSocket: not sending a message of" << size
                             << "bytes: the server accepts at most" << m_maxPayload;
        return false;
    }
    m_transport->send({EngineIoPacket::make(EngineIoPacket::Message, text)});
    return true;
}

void EngineIoClient::onPacket(const EngineIoPacket& packet)
{
    if (m_state == State::Opening) {
        if (packet.type == EngineIoPacket::Open && !packet.isBinary) {
            onHandshake(packet.text);
        } else {
            qWarning().noquote() << "EventSocket: dropped a packet of type" << int(packet.type)
                                 << "received before the handshake";
        }
        return;
    }
    if (m_state != State::Open)
        return;
    // Anything from the server shows it is alive. The deadline timer is not moved for
    // every packet: it checks this time when it fires.
    m_lastHeard.start();
    switch (packet.type) {
    case EngineIoPacket::Ping:
        m_transport->send({EngineIoPacket::make(EngineIoPacket::Pong, packet.text)});
        break;
    case EngineIoPacket::Pong:
    case EngineIoPacket::Noop:
        break;
    case EngineIoPacket::Message:
        if (packet.isBinary) {
            qWarning().noquote() << "EventSocket: dropped a binary message of" << packet.binary.size()
                                 << "bytes (binary events are not supported)";
        } else {
            emit messageReceived(packet.text);
        }
        break;
    case EngineIoPacket::Close:
        end(QStringLiteral("transport close"), QStringLiteral("the server closed the session"));
        break;
    case EngineIoPacket::Open:
    case EngineIoPacket::Upgrade:
        qWarning().noquote() << "EventSocket: dropped an unexpected packet of type" << int(packet.type);
        break;
    }
}

void EngineIoClient::onHandshake(const QString& data)
{
    if (data.size() > kMaxHandshakeChars) {
        qWarning().noquote() << "EventSocket: malformed handshake of" << data.size() << "characters (limit"
                             << kMaxHandshakeChars << ")";
        onTransportFailed(QStringLiteral("transport error"), QStringLiteral("malformed handshake"));
        return;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8(), &err);
    const QJsonObject o = doc.object();
    const QJsonValue sid = o.value(QLatin1String("sid"));
    const QJsonValue interval = o.value(QLatin1String("pingInterval"));
    const QJsonValue timeout = o.value(QLatin1String("pingTimeout"));
    if (err.error != QJsonParseError::NoError || !doc.isObject() || !sid.isString() ||
        sid.toString().isEmpty() || !interval.isDouble() || !timeout.isDouble() || interval.toDouble() <= 0 ||
        timeout.toDouble() <= 0) {
        qWarning().noquote() << "EventSocket: malformed handshake:" << data.left(200);
        onTransportFailed(QStringLiteral("transport error"), QStringLiteral("malformed handshake"));
        return;
    }
    auto clampMs = [](double v, const char* what) {
        if (v > kMaxHeartbeatMs) {
            qWarning().noquote() << "EventSocket: the server's" << what << "of" << v << "ms is capped at"
                                 << kMaxHeartbeatMs;
            return kMaxHeartbeatMs;
        }
        return int(v);
    };
    m_sid = sid.toString();
    m_pingInterval = clampMs(interval.toDouble(), "pingInterval");
    m_pingTimeout = clampMs(timeout.toDouble(), "pingTimeout");
    const double maxPayload = o.value(QLatin1String("maxPayload")).toDouble(0);
    m_maxPayload = maxPayload > 0 ? qint64(maxPayload) : 0;
    m_state = State::Open;
    m_openTimer.stop();
    qCDebug(lcEventSocketTrace).noquote() << "engine: open over" << m_transport->name();
    m_transport->setMaxPayload(m_maxPayload);
    m_lastHeard.start();
    m_pingTimer.start(m_pingInterval + m_pingTimeout);
    QPointer<EngineIoClient> self(this);
    m_transport->setSessionId(m_sid);
    if (!self || m_state != State::Open)
        return;
    emit opened();
}

void EngineIoClient::onTransportFailed(const QString& reason, const QString& description, EngineIoLoss loss)
{
    qCDebug(lcEventSocketTrace).noquote()
        << "engine:" << transportName() << "failed:" << reason << description;
    if (m_state == State::Opening) {
        const QString name = transportName();
        m_failures.append(QStringLiteral("%1: %2").arg(name, description.isEmpty() ? reason : description));
        if (m_transportIndex + 1 < m_options.transports.size())
            qDebug().noquote() << "EventSocket:" << name << "could not be opened (" << m_failures.last()
                               << "), trying the next transport";
        tryTransport(m_transportIndex + 1);
        return;
    }
    if (m_state == State::Open)
        end(reason, description, loss);
}

void EngineIoClient::onPingTimeout()
{
    if (m_state != State::Open)
        return;
    const qint64 limit = qint64(m_pingInterval) + m_pingTimeout;
    const qint64 silent = m_lastHeard.elapsed();
    if (silent < limit) {
        m_pingTimer.start(int(limit - silent));
        return;
    }
    qWarning().noquote() << "EventSocket: no word from the server for" << (m_pingInterval + m_pingTimeout)
                         << "ms, dropping the connection";
    end(QStringLiteral("ping timeout"), QString());
}

void EngineIoClient::onTransportOpenTimeout()
{
    if (m_state != State::Opening || !m_transport)
        return;
    onTransportFailed(QStringLiteral("transport error"),
                      QStringLiteral("no handshake within %1 ms").arg(m_options.transportOpenTimeoutMs));
}

void EngineIoClient::end(const QString& reason, const QString& description, EngineIoLoss loss)
{
    qCDebug(lcEventSocketTrace).noquote() << "engine: closed:" << reason << description;
    m_state = State::Closed;
    m_pingTimer.stop();
    m_openTimer.stop();
    dropTransport(false);
    emit closed(reason, description, loss);
}
