#pragma once
// Engine.IO over HTTP long-polling: one GET at a time waits for the server's
// packets, one POST at a time carries ours.

#include "platform/socket/engine_io_transport.h"
#include "platform/socket/repeated_line_log.h"

#include <QNetworkRequest>
#include <QPointer>

#include <memory>

class EngineIoPayloadReader;
class QNetworkAccessManager;
class QNetworkReply;

class EngineIoPollingTransport : public EngineIoTransport {
    Q_OBJECT
public:
    explicit EngineIoPollingTransport(const EngineIoTransportOptions& options, QObject* parent = nullptr);
    ~EngineIoPollingTransport() override;

    QString name() const override { return QStringLiteral("polling"); }
    void open() override;
    void send(const QList<EngineIoPacket>& packets) override;
    void closeAndDelete() override;
    void abortAndDelete() override;
    void setSessionId(const QString& sid) override;

private:
    QNetworkRequest makeRequest() const;
    void traceRequest(QNetworkReply* reply, const QString& method, quint64 number);
    void poll();
    // Drops what `reply` holds, counting it in `skipped`; false once that is past the cap of
    // an answer without packets.
    bool skipAnswer(QNetworkReply* reply, qint64& skipped);
    void onPollData();
    void onPollFinished();
    void flush();
    void onPostData();
    void onPostFinished();
    void fail(const QString& reason, const QString& description);
    void deliver(const QByteArray& bytes);

    QNetworkAccessManager* m_nam = nullptr;
    QPointer<QNetworkReply> m_pollReply;
    QPointer<QNetworkReply> m_postReply;
    std::unique_ptr<EngineIoPayloadReader> m_reader;
    QList<EngineIoPacket> m_writeBuffer;
    // Bytes dropped of the current poll's and POST's answers that carry no packets.
    qint64 m_pollSkipped = 0;
    qint64 m_postSkipped = 0;
    quint64 m_requestCount = 0;
    quint64 m_postCount = 0;
    // Tells this transport's lines from those of the ones before it in the trace.
    const quint64 m_serial;
    bool m_done = false;
    // closeAndDelete: the remaining writes and the close packet still go out.
    bool m_closing = false;
    bool m_readyEmitted = false;
    // The transport stops once the server's close packet was read.
    bool m_closedByServer = false;
    // The lines of dropped packets: a server that answers every poll with the same junk gets
    // its line written once with a count, not once per poll.
    RepeatedLineLog m_droppedLog;
};
