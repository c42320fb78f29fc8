#include "platform/loopback_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

LoopbackListener::LoopbackListener(QObject* parent) : QObject(parent) {}

LoopbackListener::~LoopbackListener()
{
    close();
}

bool LoopbackListener::listen()
{
    // A second call keeps the port already bound; a server that stopped listening is replaced.
    if (m_server && m_server->isListening())
        return true;
    delete m_server;
    m_server = new QTcpServer(this);
    // 127.0.0.1 only: the answer carries a sign-in, and no other machine may reach it.
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        // The text is taken before the server that holds it is deleted.
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackListener::onNewConnection);
    return true;
}

bool LoopbackListener::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 LoopbackListener::port() const
{
    // After listen() this is the port the system chose for the 0 asked for; 0 when not bound.
    return m_server ? m_server->serverPort() : 0;
}

void LoopbackListener::close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    // Only sockets still being read are here: answered ones were erased and detached, so they go
    // on writing.
    const QList<QTcpSocket*> open = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket* socket : open) {
        // Cut from this first, so that abort() does not run the handlers set in onNewConnection().
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void LoopbackListener::onNewConnection()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        // Owned by the listener while unanswered, so it goes with it.
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // remove() finds the socket only while it is unanswered, so an answered or timed-out
            // socket is not deleted here a second time.
            if (m_buffers.remove(socket))
                socket->deleteLater();
        });
        // A connection that never sends a whole head is not kept open.
        QTimer::singleShot(kHeadTimeoutMs, socket, [this, socket] {
            // The same test leaves an answered socket to the timer set in answer().
            if (m_buffers.remove(socket)) {
                socket->abort();
                socket->deleteLater();
            }
        });
    }
}

void LoopbackListener::onReadyRead(QTcpSocket* socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    // A head may come in several reads, so the bytes are added up until the blank line appears.
    it->append(socket->readAll());
    const qsizetype headEnd = it->indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // With no blank line yet, 16384 bytes are allowed; the 16385th without one gets 431.
        if (it->size() > kMaxHeadBytes) {
            m_buffers.erase(it);
            answer(socket, {431, "text/plain; charset=utf-8", "Request header fields too large"});
        }
        return;
    }
    const QByteArray head = it->left(headEnd);
    // Erased before parsing, so later reads on this socket stop at the lookup and any body is
    // never read.
    m_buffers.erase(it);

    const QByteArray requestLine = head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
    // "GET /done?code=a+b HTTP/1.1" gives three parts; two blanks in a row give an empty part and
    // 400.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/")) {
        answer(socket, {400, "text/plain; charset=utf-8", "Bad request"});
        return;
    }
    LoopbackRequest request;
    request.method = parts.at(0);
    const QUrl target = QUrl::fromEncoded(parts.at(1));
    request.path = target.path();
    // Form encoding, as browsers and web pages write it: a "+" stands for a blank.
    QString query = target.query(QUrl::FullyEncoded);
    // "code=a+b" becomes "code=a%20b", read as "a b"; a real plus arrives as %2B and stays.
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    request.query = QUrlQuery(query);

    LoopbackAnswer reply;
    if (m_handler)
        reply = m_handler(request);
    else
        reply = {404, "text/plain; charset=utf-8", "Not found"};
    answer(socket, reply);
}

void LoopbackListener::answer(QTcpSocket* socket, const LoopbackAnswer& answer)
{
    // For 431 this gives "HTTP/1.1 431 Request Header Fields Too Large".
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + statusText(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += answer.body;
    // The answered connection is no longer the listener's: it finishes writing even when
    // the listener closes right after, and then goes.
    socket->disconnect(this);
    // With no parent, deleting the listener cannot cut the write short.
    socket->setParent(nullptr);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that never reads does not hold the socket past 10 seconds.
    QTimer::singleShot(kHeadTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(out);
    // Pending bytes are written before the connection closes.
    socket->disconnectFromHost();
}

QByteArray LoopbackListener::statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 431:
        return "Request Header Fields Too Large";
    default:
        // Codes not listed get a generic word, as in "HTTP/1.1 500 Status".
        return "Status";
    }
}
