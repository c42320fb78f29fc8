#pragma once
// Engine.IO over one WebSocket: one text message per packet.

#include "platform/socket/engine_io_transport.h"
#include "platform/socket/repeated_line_log.h"

#include <QPointer>

class QWebSocket;

class EngineIoWebSocketTransport : public EngineIoTransport {
    Q_OBJECT
public:
    explicit EngineIoWebSocketTransport(const EngineIoTransportOptions& options, QObject* parent = nullptr);
    ~EngineIoWebSocketTransport() override;

    QString name() const override { return QStringLiteral("websocket"); }
    void open() override;
    void send(const QList<EngineIoPacket>& packets) override;
    void closeAndDelete() override;
    void abortAndDelete() override;

private:
    void onText(const QString& message);
    void onBinary(const QByteArray& message);
    void fail(const QString& reason, const QString& description, EngineIoLoss loss = EngineIoLoss::Plain);

    QPointer<QWebSocket> m_ws;
    // The largest message the WebSocket layer reads at all.
    quint64 m_ceiling = 0;
    bool m_done = false;
    // The lines of dropped messages: a server that sends the same oversize or malformed
    // message again and again gets its line written once with a count.
    RepeatedLineLog m_droppedLog;
};
