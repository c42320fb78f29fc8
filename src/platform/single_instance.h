#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running instance per user and settings folder. The first start listens on a local
// socket that only its user may open; a later start hands its messages (the links it was
// given) to it and exits. A message is one line of UTF-8 text of at most kMaxMessageBytes;
// a connection may carry at most kMaxMessages of them and is dropped when it sends more,
// sends an overlong line, or stays open past kConnectionTimeoutMs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageBytes = 4096;
    static constexpr int kMaxMessages = 8;
    static constexpr int kConnectionTimeoutMs = 3000;

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The name for this user's settings folder (so a test with its own folder has its own).
    static QString defaultServerName();
    const QString& serverName() const { return m_serverName; }

    // Client side: gives the messages to a running instance. True when one took them (the
    // caller then exits); false when none runs.
    bool handOver(const QStringList& messages, int timeoutMs = 2000) const;

    // Server side: starts listening, replacing a socket file left by a crashed instance.
    // False (with errorString) when it cannot.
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
