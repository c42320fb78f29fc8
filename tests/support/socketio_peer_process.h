#pragma once
// Runs a scripted Node peer (tests/peer/<script>.js) for a test and talks to it.
//
// The script is started as `node <script>.js '<config JSON>'`. It listens on
// 127.0.0.1 (port 0 unless the config names one) and writes one JSON object per
// line on stdout; the first with a "port" field tells where it listens. Each
// later line is a report, usually with an "event" field. Commands go to its
// stdin as JSON lines; `request` adds a "seq" and waits for the script's
// {"event":"ack","seq":n}. Lines on stderr and non-JSON lines on stdout are
// passed to the debug log as "peer: ...". The script ends with the test, also when
// the test crashes or is killed (see child_process.h).
//
//   SocketIoPeerProcess peer("socketio_peer");
//   QVERIFY(peer.start({{"transports", QJsonArray{"polling"}}}));
//   ... connect a client to peer.url() ...
//   auto conn = peer.waitFor("connection");
//   QVERIFY(conn);
//   peer.request("emit", {{"name", "hello"}, {"args", QJsonArray{1, 2}}});

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

class SocketIoPeerProcess : public QObject {
    Q_OBJECT
public:
    // `script`: a file name under tests/peer without ".js", or a path to a .js.
    explicit SocketIoPeerProcess(const QString& script, QObject* parent = nullptr);
    ~SocketIoPeerProcess() override;

    // Starts the script with `config` and waits until it reports its port.
    // A restart forgets the reports of the run before.
    bool start(const QJsonObject& config = {}, int timeoutMs = 15000);
    // Closes its stdin and waits for it to end (killed when it does not).
    void stop(int timeoutMs = 3000);
    // Kills it at once, as a crashing server would go.
    void kill();
    // `config` with the short heartbeat that a test killing a Socket.IO server while its
    // client is connected needs. A poll on its way when the server dies can stay with the
    // toolkit: it is sent again on the other keep-alive connection, which the dead server
    // has already closed but the client has not read yet, and is then neither answered nor
    // failed. Only the missing heartbeat tells the client (after pingInterval + pingTimeout
    // by the real clock, as for a real client), so a wait for the drop is sized by it.
    static QJsonObject withKillableHeartbeat(QJsonObject config = {});
    static constexpr int kKillableHeartbeatMs = 5000;
    // How long a client may take to see a killed server go: the heartbeat, with room for a
    // machine slowed by the sanitizers and by many tests side by side.
    static constexpr int kKilledServerSeenWithinMs = 4 * kKillableHeartbeatMs;
    bool isRunning() const;

    quint16 port() const { return m_port; }
    // The Node process's id while it runs, else 0.
    qint64 processId() const;
    // "http://127.0.0.1:<port>"
    QString url() const;
    // The config the script was last started with.
    QJsonObject config() const { return m_config; }

    // Writes one command line.
    void send(const QJsonObject& command);
    // Sends {"cmd": cmd, ...fields, "seq": n} and waits for its ack; false on
    // timeout or when the script died.
    bool request(const QString& cmd, const QJsonObject& fields = {}, int timeoutMs = 5000);

    // Every report so far (the port report excluded).
    QList<QJsonObject> reports() const;
    QList<QJsonObject> reports(const QString& event) const;
    // Waits for the first report not taken before whose "event" is `event`
    // (and that `match` accepts), takes it and returns it; none on timeout.
    std::optional<QJsonObject> waitFor(const QString& event, int timeoutMs = 5000,
                                       const std::function<bool(const QJsonObject&)>& match = {});
    // Whether such a report is there now (not taken).
    bool has(const QString& event, const std::function<bool(const QJsonObject&)>& match = {}) const;
    // Forgets every report.
    void clearReports();

signals:
    void reportReceived(const QJsonObject& report);

private:
    void onStdout();
    void onStderr();
    int findUntaken(const QString& event, const std::function<bool(const QJsonObject&)>& match) const;

    QString m_scriptPath;
    QProcess* m_process = nullptr;
    QByteArray m_stdoutBuffer;
    QByteArray m_stderrBuffer;
    QJsonObject m_config;
    quint16 m_port = 0;
    int m_seq = 0;
    struct Report {
        QJsonObject object;
        bool taken = false;
    };
    QList<Report> m_reports;
};
