#pragma once
// Which of several STUN servers a connection uses. webrtcbin, and the ICE library under
// it, take a single STUN server per connection; so that every configured server counts,
// each is asked for a binding at once and the first to answer is the one used. When none
// answers in time the first configured server is used all the same (the ICE library then
// tries it itself).

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class QUdpSocket;

// One "stun:host[:port]" address; 3478 when no port is given.
struct StunServer {
    QString host;
    quint16 port = 3478;
    // As webrtcbin takes it: "stun://host:port".
    QString url() const;
};

// None for an address of another scheme or without a host.
std::optional<StunServer> parseStunServer(const QString& address);
// The usable servers of a list, in its order.
QList<StunServer> usableStunServers(const QStringList& addresses);

class StunProbe : public QObject {
    Q_OBJECT
public:
    StunProbe(QList<StunServer> servers, int timeoutMs, QObject* parent = nullptr);
    ~StunProbe() override;

    // Asks every server; `finished` follows once (at once for fewer than two servers).
    void start();
    bool isDone() const { return m_done; }
    // The server to use, as a webrtcbin url; empty when the list had no usable server.
    QString chosen() const { return m_chosen; }

signals:
    void finished(const QString& url);

private:
    struct Attempt {
        StunServer server;
        QUdpSocket* socket = nullptr;
        std::optional<QHostAddress> address;
        QByteArray request;
    };

    void resolve(int index);
    void send(int index);
    void resendAll();
    void read(int index);
    void finish(const QString& url);

    QList<Attempt> m_attempts;
    int m_timeoutMs;
    QTimer m_resend;
    QTimer m_deadline;
    bool m_done = false;
    QString m_chosen;
    QList<int> m_lookups;
};
