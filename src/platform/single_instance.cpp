#include "platform/single_instance.h"

#include "platform/settings_folder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Read-side state of one connection.
struct Connection {
    QByteArray buffer;
    int messages = 0;
};

// Whether the socket at `path`, connected through `descriptor`, is this user's: the file
// must be a socket this user owns, and the process that listens on it must run as this
// user. The file alone could be swapped between the look and the connect; the peer's
// credentials alone would trust whatever a foreign listener left in place.
bool listenerIsThisUsers(const QString& path, qintptr descriptor, QString* why)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *why = QStringLiteral("the socket file cannot be looked at");
        return false;
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
        *why = QStringLiteral("the socket file belongs to user %1").arg(info.st_uid);
        return false;
    }
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof(peer)) {
        *why = QStringLiteral("the listening process cannot be identified");
        return false;
    }
    if (peer.uid != ::geteuid()) {
        *why = QStringLiteral("the listening process runs as user %1").arg(peer.uid);
        return false;
    }
    return true;
}
} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString SingleInstance::privateFolder()
{
    // The runtime folder is the user's own by definition, but only trusted when it is.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
            return QDir::cleanPath(runtime);
        qDebug().noquote() << "SingleInstance: XDG_RUNTIME_DIR is not a folder of this user's alone; "
                              "using the support folder";
    }
    const QString support = applicationSupportFolder();
    if (support.isEmpty() || !QDir().mkpath(support))
        return {};
    const QString folder = QDir(support).filePath(QStringLiteral("run"));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    // An older or hand-made folder of this user's is closed to the others.
    if ((info.st_mode & 077) != 0 && ::chmod(encoded.constData(), 0700) != 0)
        return {};
    return isPrivateFolder(folder) ? folder : QString();
}

QString SingleInstance::defaultServerName()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray support = applicationSupportFolder().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(support, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("vendral-") + QString::fromLatin1(hash));
}

SingleInstance::HandOver SingleInstance::tryHandOver(const QStringList& messages, int timeoutMs) const
{
    if (m_serverName.isEmpty())
        return HandOver::NoneRunning;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return HandOver::NoneRunning;
    QString why;
    const QString path = socket.fullServerName();
    if (!listenerIsThisUsers(path, socket.socketDescriptor(), &why)) {
        socket.abort();
        qWarning().noquote() << "SingleInstance: what listens at" << path
                             << "is not this user's (" + why + "); running alone";
        return HandOver::NotThisUser;
    }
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
    return HandOver::Delivered;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    if (m_serverName.isEmpty()) {
        m_error = QStringLiteral("there is no folder of this user's alone for the instance socket");
        return false;
    }
    delete m_server;
    m_server = new QLocalServer(this);
    // The socket file is open to this user only: another account on the machine cannot
    // push links into this instance.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody of this user answered on it (the hand-over came first), so it is a
        // leftover or a stranger's: take the name over.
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
