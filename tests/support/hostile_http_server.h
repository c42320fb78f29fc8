#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 that answers every GET in one hostile way, for the
// answers a well-behaved server never gives: a body without end, a length of gigabytes, a
// drip of one byte now and then, or no answer at all. It counts what it sent and sees the
// client close the connection.
//
//   HostileHttpServer server(HostileHttpServer::Mode::Endless);
//   ... GET server.url("/rooms") ...
//   QTRY_VERIFY(server.closedByClient());

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class QTcpSocket;

class HostileHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        // Reads the request and never answers.
        Hold,
        // A 200 head, then a chunked body that never ends.
        Endless,
        // A 200 head announcing kAnnouncedBytes, a few bytes of body, then nothing.
        AnnounceHuge,
        // A 200 head announcing 1000 bytes, then one byte of body every kDripIntervalMs (it never
        // gets there within a test).
        Drip,
        // A 200 head and `body` whole (for checks of what a complete answer gives).
        Plain,
        // A 500 head, then a chunked body that never ends.
        EndlessError,
    };
    // Sees each request's head first: true when it answered the request itself (or chose to
    // leave it unanswered), false to leave it to the mode.
    using Script = std::function<bool(QTcpSocket* socket, const QByteArray& head)>;
    static constexpr qint64 kAnnouncedBytes = 2'000'000'000;
    static constexpr int kDripIntervalMs = 40;
    // The endless body stops here, so that a client that never lets go still ends the test.
    static constexpr qint64 kEndlessBound = 512LL * 1024 * 1024;

    explicit HostileHttpServer(Mode mode, QByteArray body = {}, QObject* parent = nullptr);
    ~HostileHttpServer() override;

    void setScript(Script script) { m_script = std::move(script); }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const;
    // Requests whose head arrived whole.
    int requests() const { return m_requests; }
    // Body bytes the kernel took from this server.
    qint64 bodyBytesSent() const { return m_sent; }
    // The client dropped a connection it had made.
    bool closedByClient() const { return m_closed; }

private:
    void onData(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    void pump(QTcpSocket* socket);
    void drip();

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_body;
    int m_requests = 0;
    qint64 m_queued = 0;
    qint64 m_sent = 0;
    bool m_closed = false;
    QList<QPointer<QTcpSocket>> m_open;
    QTimer m_dripTimer;
    Script m_script;
};
