#include "platform/single_instance.h"

#include "platform/settings_folder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {
// Read-side state of one connection.
struct Connection {
    QByteArray buffer;
    int messages = 0;
};
} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    const QByteArray folder = applicationSupportFolder().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("vendral-") + QString::fromLatin1(hash);
}

bool SingleInstance::handOver(const QStringList& messages, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray payload;
    int count = 0;
    for (const QString& message : messages) {
        QByteArray line = message.toUtf8();
        line.replace('\n', ' ').replace('\r', ' ');
        if (line.isEmpty() || line.size() > kMaxMessageBytes || count == kMaxMessages)
            continue;
        payload += line + '\n';
        ++count;
    }
    // An empty hand-over still tells the running instance nothing; it only proves it runs.
    socket.write(payload);
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            break;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    delete m_server;
    m_server = new QLocalServer(this);
    // The socket file is open to this user only: another account on the machine cannot
    // push links into this instance.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on it (handOver failed first), so it is a leftover: take it over.
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName))
            return true;
    }
    m_error = m_server->errorString();
    return false;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto state = std::make_shared<Connection>();
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, state] {
            state->buffer += socket->readAll();
            qsizetype newline;
            while ((newline = state->buffer.indexOf('\n')) >= 0) {
                const QByteArray line = state->buffer.left(newline);
                state->buffer.remove(0, newline + 1);
                if (line.size() > kMaxMessageBytes || ++state->messages > kMaxMessages) {
                    qWarning() << "SingleInstance: dropped a connection that sent too much";
                    socket->abort();
                    return;
                }
                if (!line.isEmpty())
                    emit messageReceived(QString::fromUtf8(line));
            }
            if (state->buffer.size() > kMaxMessageBytes) {
                qWarning() << "SingleInstance: dropped a connection that sent an overlong line";
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kConnectionTimeoutMs, socket, [guard] {
            if (guard)
                guard->abort();
        });
    }
}
