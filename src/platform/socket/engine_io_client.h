#pragma once
// One Engine.IO v4 connection: tries the transports in order until one opens,
// reads the server's handshake, answers its pings and treats a server that
// stays silent past pingInterval + pingTimeout as gone.

#include "platform/socket/engine_io_transport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

struct EngineIoClientOptions {
    // http(s)://host:port/path/ of the Engine.IO endpoint.
    QUrl endpoint;
    QStringList transports = {QStringLiteral("websocket"), QStringLiteral("polling")};
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    qint64 maxMessageBytes = kEngineIoMaxMessageBytes;
    // How long a transport other than the last may take to bring the server's
    // handshake before the next one is tried; zero or less waits without limit.
    int transportOpenTimeoutMs = 0;
};

class EngineIoClient : public QObject {
    Q_OBJECT
public:
    explicit EngineIoClient(const EngineIoClientOptions& options, QObject* parent = nullptr);
    ~EngineIoClient() override;

    // Starts the handshake; `opened` or `openFailed` follows.
    void open();
    // Says goodbye to the server (close packet) and stops; emits nothing more.
    void close();
    // Stops at once without a word to the server; emits nothing more.
    void abort();
    // Sends one message packet; false when not open or larger than the server
    // accepts (logged).
    bool send(const QString& text);

    bool isOpen() const { return m_state == State::Open; }
    QString sessionId() const { return m_sid; }
    QString transportName() const;
    int pingIntervalMs() const { return m_pingInterval; }
    int pingTimeoutMs() const { return m_pingTimeout; }

signals:
    void opened();
    // No transport could be opened; the message says why.
    void openFailed(const QString& message);
    void messageReceived(const QString& text);
    // The open connection ended: "transport close", "transport error" or
    // "ping timeout".
    void closed(const QString& reason, const QString& description, EngineIoLoss loss);

private:
    enum class State { Idle, Opening, Open, Closed };

    void tryTransport(int index);
    void onPacket(const EngineIoPacket& packet);
    void onHandshake(const QString& data);
    void onTransportFailed(const QString& reason, const QString& description,
                           EngineIoLoss loss = EngineIoLoss::Plain);
    void onPingTimeout();
    void onTransportOpenTimeout();
    void dropTransport(bool sayGoodbye);
    void end(const QString& reason, const QString& description, EngineIoLoss loss = EngineIoLoss::Plain);

    EngineIoClientOptions m_options;
    State m_state = State::Idle;
    int m_transportIndex = -1;
    QPointer<EngineIoTransport> m_transport;
    QStringList m_failures;
    QString m_sid;
    int m_pingInterval = 0;
    int m_pingTimeout = 0;
    qint64 m_maxPayload = 0;
    // Fires at the earliest moment the server can have been silent too long.
    QTimer m_pingTimer;
    QElapsedTimer m_lastHeard;
    QTimer m_openTimer;
};
