#include "platform/socket/engine_io_polling_transport.h"

#include "platform/network_failure_text.h"
#include "platform/socket/event_socket_trace.h"
#include "platform/socket/socket_io_event_name.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

namespace {
constexpr int kCloseGraceMs = 1000;

// The body of an answer that carries no packets (an error status, a POST's "ok", a poll
// answered after this transport was done) is never kept: only its size is counted, and one
// of more than this ends the transfer, so a server that answers without end costs nothing.
constexpr qint64 kMaxAnswerWithoutPacketsBytes = 4096;

QString overlongAnswerText(const QString& what, int status)
{
    const QString statusText =
        status > 0 && status != 200 ? QStringLiteral(" (HTTP %1)").arg(status) : QString();
    return QStringLiteral("%1 failed: an answer%2 of more than %3 bytes")
        .arg(what, statusText)
        .arg(kMaxAnswerWithoutPacketsBytes);
}

quint64 nextTransportSerial()
{
    static quint64 serial = 0;
    return ++serial;
}
} // namespace

EngineIoPollingTransport::EngineIoPollingTransport(const EngineIoTransportOptions& options, QObject* parent)
    : EngineIoTransport(options, parent), m_nam(new QNetworkAccessManager(this)),
      m_serial(nextTransportSerial())
{
    // Engine.IO answers on the same address; nothing here wants a redirect.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

EngineIoPollingTransport::~EngineIoPollingTransport()
{
    if (m_pollReply) {
        m_pollReply->disconnect(this);
        m_pollReply->abort();
    }
    if (m_postReply) {
        m_postReply->disconnect(this);
        m_postReply->abort();
    }
}

QNetworkRequest EngineIoPollingTransport::makeRequest() const
{
    const QString scheme = m_options.endpoint.scheme() == QLatin1String("https") ? QStringLiteral("https")
                                                                                 : QStringLiteral("http");
    QUrl url = requestUrl(scheme);
    // A fresh value per request keeps caches out of the way, as Engine.IO's "t".
    QString query = url.query(QUrl::FullyEncoded);
    query += QStringLiteral("&t=%1.%2")
                 .arg(QRandomGenerator::global()->generate(), 0, 36)
                 .arg(m_requestCount, 0, 36);
    url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request(url);
    for (const auto& [key, value] : m_options.extraHeaders)
        request.setRawHeader(key, value);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

void EngineIoPollingTransport::open()
{
    // A polling transport can queue writes at once; the first GET brings the
    // server's open packet.
    poll();
}

void EngineIoPollingTransport::setSessionId(const QString& sid)
{
    EngineIoTransport::setSessionId(sid);
    if (!m_readyEmitted && !m_done) {
        m_readyEmitted = true;
        emit ready();
    }
}

void EngineIoPollingTransport::poll()
{
    if (m_done || m_pollReply)
        return;
    ++m_requestCount;
    m_reader = std::make_unique<EngineIoPayloadReader>(
        m_options.maxMessageBytes, [this](const QByteArray& bytes) { deliver(bytes); },
        [this](qint64 size, const QByteArray& head) {
            m_droppedLog.write(
                QStringLiteral("EventSocket: dropped a polling packet of %1 bytes (limit %2)%3")
                    .arg(size)
                    .arg(m_options.maxMessageBytes)
                    .arg(droppedEventNote(QString::fromUtf8(head))));
        });
    m_pollSkipped = 0;
    m_pollReply = m_nam->get(makeRequest());
    traceRequest(m_pollReply, QStringLiteral("GET"), m_requestCount);
    connect(m_pollReply, &QNetworkReply::readyRead, this, &EngineIoPollingTransport::onPollData);
    connect(m_pollReply, &QNetworkReply::finished, this, &EngineIoPollingTransport::onPollFinished);
}

void EngineIoPollingTransport::traceRequest(QNetworkReply* reply, const QString& method, quint64 number)
{
    if (!lcEventSocketTrace().isDebugEnabled())
        return;
    const QString tag = QStringLiteral("polling #%1 %2 %3:").arg(m_serial).arg(method).arg(number);
    qCDebug(lcEventSocketTrace).noquote() << tag << "started";
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [tag] { qCDebug(lcEventSocketTrace).noquote() << tag << "connecting"; });
    connect(reply, &QNetworkReply::requestSent, this,
            [tag] { qCDebug(lcEventSocketTrace).noquote() << tag << "sent"; });
    // Connected before the transport's own slot, so the line comes before what it sets off.
    connect(reply, &QNetworkReply::finished, this, [tag, reply] {
        qCDebug(lcEventSocketTrace).noquote()
            << tag << "finished: status" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
            << "error" << int(reply->error()) << "bytes left" << reply->bytesAvailable();
    });
}

bool EngineIoPollingTransport::skipAnswer(QNetworkReply* reply, qint64& skipped)
{
    skipped += reply->skip(reply->bytesAvailable());
    return skipped <= kMaxAnswerWithoutPacketsBytes;
}

void EngineIoPollingTransport::onPollData()
{
    if (!m_pollReply)
        return;
    const int status = m_pollReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_done) {
        // Closing: nothing more is delivered, and nothing is held for the close's grace.
        if (!skipAnswer(m_pollReply, m_pollSkipped)) {
            m_pollReply->disconnect(this);
            m_pollReply->abort();
        }
        return;
    }
    if (status != 200) {
        if (!skipAnswer(m_pollReply, m_pollSkipped))
            fail(QStringLiteral("transport error"), overlongAnswerText(QStringLiteral("poll"), status));
        return;
    }
    QPointer<EngineIoPollingTransport> self(this);
    while (self && !m_done && m_pollReply && m_pollReply->bytesAvailable() > 0) {
        const QByteArray chunk = m_pollReply->read(64 * 1024);
        if (chunk.isEmpty())
            break;
        m_reader->feed(chunk);
    }
}

void EngineIoPollingTransport::onPollFinished()
{
    QNetworkReply* reply = m_pollReply;
    if (!reply)
        return;
    reply->deleteLater();
    if (m_done)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        m_pollReply = nullptr;
        // The toolkit's text names the whole request address, which carries the
        // player's identity in its query; the body is the server's (or a proxy's).
        fail(QStringLiteral("transport error"),
             QStringLiteral("poll failed: ") + networkFailureText(status, reply->error()));
        return;
    }
    QPointer<EngineIoPollingTransport> self(this);
    onPollData();
    if (!self || m_done)
        return;
    m_reader->finish();
    if (!self || m_done)
        return;
    m_pollReply = nullptr;
    if (m_closedByServer) {
        fail(QStringLiteral("transport close"), QString());
        return;
    }
    // Until the handshake named the session there is nothing to poll for.
    if (!m_sid.isEmpty())
        poll();
}

void EngineIoPollingTransport::deliver(const QByteArray& bytes)
{
    if (m_done)
        return;
    QString error;
    const auto packet = EngineIoPacket::decodePollingPacket(bytes, &error);
    if (!packet) {
        m_droppedLog.write(QStringLiteral("EventSocket: dropped a malformed polling packet: ") + error);
        return;
    }
    if (packet->type == EngineIoPacket::Close)
        m_closedByServer = true;
    qCDebug(lcEventSocketTrace).noquote()
        << QStringLiteral("polling #%1:").arg(m_serial) << "received packet type" << int(packet->type) << "of"
        << bytes.size() << "bytes";
    emit packetReceived(*packet);
}

void EngineIoPollingTransport::send(const QList<EngineIoPacket>& packets)
{
    if (m_done)
        return;

    m_writeBuffer.append(packets);
    flush();
}

void EngineIoPollingTransport::flush()
{
    if ((m_done && !m_closing) || m_postReply || m_writeBuffer.isEmpty() || m_sid.isEmpty())
        return;
    // One body stays within the server's limit; what does not fit goes in the
    // next POST.
    QList<EngineIoPacket> batch;
    qint64 size = 0;
    while (!m_writeBuffer.isEmpty()) {
        const qint64 next = m_writeBuffer.first().encodePollingPacket().size() + (batch.isEmpty() ? 0 : 1);
        if (!batch.isEmpty() && m_maxPayload > 0 && size + next > m_maxPayload)
            break;
        size += next;
        batch.append(m_writeBuffer.takeFirst());
    }
    QNetworkRequest request = makeRequest();
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
    m_postReply = m_nam->post(request, engineIoEncodePayload(batch));
    ++m_postCount;
    if (lcEventSocketTrace().isDebugEnabled()) {
        QStringList types;
        for (const EngineIoPacket& p : batch)
            types << QString::number(int(p.type));
        qCDebug(lcEventSocketTrace).noquote()
            << QStringLiteral("polling #%1 POST %2:").arg(m_serial).arg(m_postCount) << "carries packet types"
            << types.join(QLatin1Char(','));
    }
    traceRequest(m_postReply, QStringLiteral("POST"), m_postCount);
    m_postSkipped = 0;
    connect(m_postReply, &QNetworkReply::readyRead, this, &EngineIoPollingTransport::onPostData);
    connect(m_postReply, &QNetworkReply::finished, this, &EngineIoPollingTransport::onPostFinished);
}

void EngineIoPollingTransport::onPostData()
{
    if (!m_postReply || skipAnswer(m_postReply, m_postSkipped))
        return;
    if (m_closing || m_done) {
        // Its finished signal, with the abort's error, ends the close.
        m_postReply->abort();
        return;
    }
    fail(QStringLiteral("transport error"),
         overlongAnswerText(QStringLiteral("post"),
                            m_postReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
}

void EngineIoPollingTransport::onPostFinished()
{
    QNetworkReply* reply = m_postReply;
    if (!reply)
        return;
    reply->deleteLater();
    m_postReply = nullptr;
    if (m_closing) {
        if (m_writeBuffer.isEmpty() || reply->error() != QNetworkReply::NoError)
            deleteLater();
        else
            flush();
        return;
    }
    if (m_done)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        fail(QStringLiteral("transport error"),
             QStringLiteral("post failed: ") + networkFailureText(status, reply->error()));
        return;
    }
    flush();
}

void EngineIoPollingTransport::closeAndDelete()
{
    qCDebug(lcEventSocketTrace).noquote() << QStringLiteral("polling #%1:").arg(m_serial) << "closing";
    const bool canSay = !m_done && !m_sid.isEmpty();
    m_done = true;
    if (!canSay) {
        deleteLater();
        return;
    }
    // The close packet follows what is still to be written, on the same POST
    // queue, so the server reads everything in order. The pending poll stays
    // until then: cutting it first would look like a broken transport to the
    // server.
    m_closing = true;
    m_writeBuffer.append(EngineIoPacket::make(EngineIoPacket::Close));
    flush();
    QTimer::singleShot(kCloseGraceMs, this, &QObject::deleteLater);
}

void EngineIoPollingTransport::abortAndDelete()
{
    qCDebug(lcEventSocketTrace).noquote() << QStringLiteral("polling #%1:").arg(m_serial) << "aborted";
    m_done = true;
    m_closing = false;
    deleteLater();
}

void EngineIoPollingTransport::fail(const QString& reason, const QString& description)
{
    if (m_done)
        return;
    qCDebug(lcEventSocketTrace).noquote()
        << QStringLiteral("polling #%1:").arg(m_serial) << "failed:" << reason << description;
    m_done = true;
    if (m_pollReply) {
        m_pollReply->disconnect(this);
        m_pollReply->abort();
        m_pollReply = nullptr;
    }
    if (m_postReply) {
        m_postReply->disconnect(this);
        m_postReply->abort();
        m_postReply = nullptr;
    }
    // Polling drops a message past its cap and stays: its losses are all plain.
    emit failed(reason, description, EngineIoLoss::Plain);
}
