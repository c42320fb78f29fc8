/*
 * Serves hostile HTTP answers from a local TCP server. Each accepted socket is tracked, and its
 * request head is collected until the blank line, then handed to the optional script or answered
 * by mode. The endless modes refill the socket from bytesWritten, and the drip timer sends one
 * byte per tick to every answered connection. The destructor aborts the sockets that are still
 * open.
 */
#include "support/hostile_http_server.h"

#include <QTcpSocket>

namespace {

// Holds one chunk of 0x10000 'x' bytes, whose hex size line reads 10000; with its framing it is
// 65545 bytes. It is built once and reused.
const QByteArray& endlessChunk()
{
    static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
    return chunk;
}

} // namespace

HostileHttpServer::HostileHttpServer(Mode mode, QByteArray body, QObject* parent)
    : QObject(parent), m_mode(mode), m_body(std::move(body))
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_open << QPointer<QTcpSocket>(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_closed = true;
                socket->deleteLater();
            });
        }
    });
    m_dripTimer.setInterval(kDripIntervalMs);
    connect(&m_dripTimer, &QTimer::timeout, this, &HostileHttpServer::drip);
}

HostileHttpServer::~HostileHttpServer()
{
    // Disconnecting first keeps abort() from running the disconnected handler, which would set
    // m_closed and schedule deletion of a socket deleted right here.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_open))
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
}

QString HostileHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HostileHttpServer::onData(QTcpSocket* socket)
{
    // Bytes after an answered head are still read and then dropped; until the head is whole, the
    // part received so far waits in a socket property.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (socket->property("answered").toBool())
        return;
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("answered", true);
    ++m_requests;
    if (m_script && m_script(socket, head))
        return;
    answer(socket);
}

void HostileHttpServer::answer(QTcpSocket* socket)
{
    switch (m_mode) {
    case Mode::Hold:
        return;
    case Mode::Endless:
    case Mode::EndlessError:
        socket->write(m_mode == Mode::Endless ? "HTTP/1.1 200 OK\r\n"
                                              : "HTTP/1.1 500 Internal Server Error\r\n");
        socket->write("Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 n) {
            m_sent += n;
            pump(socket);
        });
        pump(socket);
        return;
    case Mode::AnnounceHuge:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(kAnnouncedBytes) + "\r\n\r\n{\"rooms\":[");
        return;
    case Mode::Drip:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n");
        m_dripTimer.start();
        return;
    case Mode::Plain:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        return;
    }
}

void HostileHttpServer::pump(QTcpSocket* socket)
{
    const QByteArray& chunk = endlessChunk();
    // Keeps fewer than four chunks (262180 bytes) waiting per socket, and stops once all sockets
    // together have queued kEndlessBound, which takes 8191 chunks.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size() &&
           m_queued < kEndlessBound) {
        socket->write(chunk);
        m_queued += chunk.size();
    }
}

void HostileHttpServer::drip()
{
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_open)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState &&
            socket->property("answered").toBool()) {
            // Sends one space per tick to each answered connection, counted as one body byte.
            socket->write(" ");
            ++m_sent;
        }
    }
}
