#pragma once
// One Engine.IO transport (WebSocket or long-polling) carrying packets to and
// from the server. The Engine.IO client above it does the handshake and the
// heartbeat; a transport only moves packets and says when it broke.

#include "platform/socket/engine_io_packet.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

// What ended a connection, where that is more than its words say.
enum class EngineIoLoss {
    Plain,
    // The client closed it itself, refusing a message past the most it reads at all.
    RefusedOverLimitMessage,
};

struct EngineIoTransportOptions {
    // Base address of the endpoint: scheme http(s), host, port and path.
    QUrl endpoint;
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    qint64 maxMessageBytes = kEngineIoMaxMessageBytes;
};

class EngineIoTransport : public QObject {
    Q_OBJECT
public:
    explicit EngineIoTransport(const EngineIoTransportOptions& options, QObject* parent = nullptr);
    ~EngineIoTransport() override;

    virtual QString name() const = 0;
    // Starts the transport; packets follow (the server's open packet first).
    virtual void open() = 0;
    virtual void send(const QList<EngineIoPacket>& packets) = 0;
    // Sends the close packet where it can and lets go of the connection. The
    // transport emits nothing more and deletes itself once the close went out.
    virtual void closeAndDelete() = 0;
    // Lets go of the connection without a word and deletes itself later (safe
    // from inside its own signals); emits nothing more.
    virtual void abortAndDelete() = 0;
    // Given once the handshake has named the session.
    virtual void setSessionId(const QString& sid) { m_sid = sid; }
    // The server's limit for one body it receives (open packet's maxPayload).
    void setMaxPayload(qint64 bytes) { m_maxPayload = bytes; }

    // The request address: the caller's query in its order, then EIO,
    // transport and sid (when known).
    QUrl requestUrl(const QString& scheme) const;

signals:
    void packetReceived(const EngineIoPacket& packet);
    // The transport is up and can send (WebSocket: connected; polling: at once).
    void ready();
    // The transport broke (before or after it was ready); it emits nothing more.
    void failed(const QString& reason, const QString& description, EngineIoLoss loss);

protected:
    EngineIoTransportOptions m_options;
    QString m_sid;
    qint64 m_maxPayload = 0;
};
