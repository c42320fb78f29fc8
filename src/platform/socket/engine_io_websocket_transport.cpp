#include "platform/socket/engine_io_websocket_transport.h"

#include "platform/network_failure_text.h"
#include "platform/socket/socket_io_event_name.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace {
// How long a closing socket may take to say goodbye before it is dropped.
constexpr int kCloseGraceMs = 1000;
} // namespace

EngineIoWebSocketTransport::EngineIoWebSocketTransport(const EngineIoTransportOptions& options,
                                                       QObject* parent)
    : EngineIoTransport(options, parent)
{
}

EngineIoWebSocketTransport::~EngineIoWebSocketTransport()
{
    if (m_ws) {
        m_ws->disconnect(this);
        m_ws->abort();
    }
}

void EngineIoWebSocketTransport::open()
{
    const QString scheme =
        m_options.endpoint.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws");
    QNetworkRequest request(requestUrl(scheme));
    QString origin;
    for (const auto& [key, value] : m_options.extraHeaders) {
        // QWebSocket writes the Origin header itself from its own setting; a raw
        // copy would send the header twice.
        if (key.compare("origin", Qt::CaseInsensitive) == 0) {
            origin = QString::fromLatin1(value);
            continue;
        }
        request.setRawHeader(key, value);
    }
    m_ws = new QWebSocket(origin, QWebSocketProtocol::VersionLatest, this);
    // Messages between the cap and this ceiling are dropped here and the
    // connection stays; past it the WebSocket layer itself gives up the
    // connection rather than buffer without bound.
    const quint64 cap = quint64(std::max<qint64>(m_options.maxMessageBytes, 1));
    m_ceiling = std::min<quint64>(std::max<quint64>(cap * 4, cap + 1024 * 1024),
                                  QWebSocket::maxIncomingMessageSize());
    m_ws->setMaxAllowedIncomingMessageSize(m_ceiling);
    m_ws->setMaxAllowedIncomingFrameSize(std::min<quint64>(m_ceiling, QWebSocket::maxIncomingFrameSize()));

    connect(m_ws, &QWebSocket::connected, this, [this] {
        if (!m_done)
            emit ready();
    });
    connect(m_ws, &QWebSocket::textMessageReceived, this, &EngineIoWebSocketTransport::onText);
    connect(m_ws, &QWebSocket::binaryMessageReceived, this, &EngineIoWebSocketTransport::onBinary);
    connect(m_ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                // Never the toolkit's text itself: it may name the request address or
                // carry the server's words.
                fail(QStringLiteral("transport error"),
                     QStringLiteral("opening failed: ") +
                         webSocketFailureText(error, m_ws ? m_ws->errorString() : QString()));
            });
    connect(m_ws, &QWebSocket::disconnected, this, [this] {
        // The close code only: the reason is free text, and the toolkit fills it with
        // its own error texts on a failed opening.
        // The WebSocket layer closes with 1009 when a message passes the ceiling set above.
        QString description;
        EngineIoLoss loss = EngineIoLoss::Plain;
        if (m_ws && m_ws->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
            description = QStringLiteral("close code %1: a message over %2 bytes")
                              .arg(int(m_ws->closeCode()))
                              .arg(m_ceiling);
            loss = EngineIoLoss::RefusedOverLimitMessage;
        } else if (m_ws && m_ws->closeCode() != QWebSocketProtocol::CloseCodeNormal) {
            description = QStringLiteral("close code %1").arg(int(m_ws->closeCode()));
        }
        fail(QStringLiteral("transport close"), description, loss);
    });
    m_ws->open(request);
}

void EngineIoWebSocketTransport::send(const QList<EngineIoPacket>& packets)
{
    if (m_done || !m_ws)
        return;
    for (const EngineIoPacket& p : packets) {
        if (p.isBinary)
            m_ws->sendBinaryMessage(p.binary);
        else
            m_ws->sendTextMessage(p.encodeText());
    }
    // Queued frames would otherwise wait for the next turn of the event loop.
    m_ws->flush();
}

void EngineIoWebSocketTransport::closeAndDelete()
{
    m_done = true;
    if (!m_ws || m_ws->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
        return;
    }
    m_ws->sendTextMessage(EngineIoPacket::make(EngineIoPacket::Close).encodeText());
    m_ws->close();
    connect(m_ws, &QWebSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(kCloseGraceMs, this, &QObject::deleteLater);
}

void EngineIoWebSocketTransport::abortAndDelete()
{
    m_done = true;
    deleteLater();
}

void EngineIoWebSocketTransport::onText(const QString& message)
{
    if (m_done)
        return;
    // UTF-8 takes at most three bytes for each UTF-16 unit, so a text of up to a third of the
    // cap in units fits without being measured.
    const qint64 cap = m_options.maxMessageBytes;
    const qint64 size = cap > 0 && message.size() * 3 > cap ? engineIoUtf8Length(message) : message.size();
    if (cap > 0 && size > cap) {
        m_droppedLog.write(QStringLiteral("EventSocket: dropped a WebSocket message of %1 bytes (limit %2)%3")
                               .arg(size)
                               .arg(cap)
                               .arg(droppedEventNote(message)));
        return;
    }
    QString error;
    const auto packet = EngineIoPacket::decodeText(message, &error);
    if (!packet) {
        m_droppedLog.write(QStringLiteral("EventSocket: dropped a malformed WebSocket frame: ") + error);
        return;
    }
    emit packetReceived(*packet);
}

void EngineIoWebSocketTransport::onBinary(const QByteArray& message)
{
    if (m_done)
        return;
    if (m_options.maxMessageBytes > 0 && message.size() > m_options.maxMessageBytes) {
        m_droppedLog.write(
            QStringLiteral("EventSocket: dropped a binary WebSocket message of %1 bytes (limit %2)")
                .arg(message.size())
                .arg(m_options.maxMessageBytes));
        return;
    }
    EngineIoPacket p;
    p.type = EngineIoPacket::Message;
    p.isBinary = true;
    p.binary = message;
    emit packetReceived(p);
}

void EngineIoWebSocketTransport::fail(const QString& reason, const QString& description, EngineIoLoss loss)
{
    if (m_done)
        return;
    m_done = true;
    emit failed(reason, description, loss);
}
