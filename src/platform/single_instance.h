#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running instance per user and settings folder. The first start listens on a local
// socket in a folder only its user may enter; a later start hands its messages (the links
// it was given) to it and exits. A message is one line of UTF-8 text of at most
// kMaxMessageBytes; a connection may carry at most kMaxMessages of them and is dropped when
// it sends more, sends an overlong line, or stays open past kConnectionTimeoutMs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageBytes = 4096;
    static constexpr int kMaxMessages = 8;
    static constexpr int kConnectionTimeoutMs = 3000;

    // What a hand-over came to.
    enum class HandOver {
        Delivered,   // a running instance of this user took the messages
        NoneRunning, // nobody listens on the name
        NotThisUser, // something listens there, but it is not this user's: nothing was sent
    };

    // `serverName` is the socket's path (a bare name lands in the system's temporary folder).
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket path for this user's settings folder (so a test with its own folder has its
    // own): "vendral-<hash>" in privateFolder(). Empty when there is no private folder.
    static QString defaultServerName();
    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is private to this user, otherwise
    // the folder "run" in the support folder, made 0700. Empty when neither can be had.
    static QString privateFolder();
    // True for a real folder (no symbolic link) owned by this user that nobody else may enter.
    static bool isPrivateFolder(const QString& path);
    const QString& serverName() const { return m_serverName; }

    // Client side: gives the messages to a running instance of this user. A listener that
    // belongs to another user (by its socket file's owner or the peer's credentials) gets
    // nothing, and one line says so.
    HandOver tryHandOver(const QStringList& messages, int timeoutMs = 2000) const;
    // True when a running instance took the messages (the caller then exits).
    bool handOver(const QStringList& messages, int timeoutMs = 2000) const
    {
        return tryHandOver(messages, timeoutMs) == HandOver::Delivered;
    }

    // Server side: starts listening, replacing a socket file left by a crashed instance (or
    // one that is not this user's). False (with errorString) when it cannot.
    bool listen();
    bool isListening() const;
    QString errorString() const { return m_error; }

signals:
    // One message from a later start.
    void messageReceived(const QString& message);

private:
    void onNewConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    QString m_error;
};
