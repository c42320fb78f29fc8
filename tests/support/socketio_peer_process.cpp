/*
 * Runs a Node script as a child process and exchanges JSON lines with it. start launches node with
 * the config as one compact JSON argument, then runs the event loop until onStdout has taken the
 * port from the first object carrying one; later stdout objects are queued as reports.
 * findUntaken, has and waitFor search the reports in arrival order, and waitFor marks its hit
 * taken so it matches once; request tags a command with a sequence number and waits for the ack
 * carrying it. stop and kill detach the QProcess before ending it, so its read slots do not run
 * again.
 */
#include "socketio_peer_process.h"

#include "child_process.h"

#include "platform/socket/event_socket_trace.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#ifndef VENDRAL_PEER_DIR
// Used when the build defines no folder; it is resolved against the working directory.
#define VENDRAL_PEER_DIR "tests/peer"
#endif

SocketIoPeerProcess::SocketIoPeerProcess(const QString& script, QObject* parent) : QObject(parent)
{
    // Only an absolute path ending in ".js" is used as given; anything else is a name under the
    // peer folder, e.g. "socketio_peer" becomes "tests/peer/socketio_peer.js".
    if (script.endsWith(QLatin1String(".js")) && QFileInfo(script).isAbsolute())
        m_scriptPath = script;
    else
        m_scriptPath = QDir(QStringLiteral(VENDRAL_PEER_DIR)).filePath(script + QStringLiteral(".js"));
}

SocketIoPeerProcess::~SocketIoPeerProcess()
{
    stop(1000);
}

qint64 SocketIoPeerProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString SocketIoPeerProcess::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool SocketIoPeerProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool SocketIoPeerProcess::start(const QJsonObject& config, int timeoutMs)
{
    // Ending any earlier run and clearing its state first keeps a report or port from that run
    // from satisfying this one.
    stop(1000);
    m_config = config;
    m_port = 0;
    m_reports.clear();
    m_stdoutBuffer.clear();
    m_stderrBuffer.clear();
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        qWarning() << "peer: node is not installed";
        return false;
    }
    if (!QFileInfo::exists(m_scriptPath)) {
        qWarning() << "peer: no script at" << m_scriptPath;
        return false;
    }
    m_process = new QProcess(this);
    // Registered before the start, so the script ends with the test process.
    endWithTest(*m_process);
    m_process->setWorkingDirectory(QFileInfo(m_scriptPath).absolutePath());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SocketIoPeerProcess::onStdout);
    connect(m_process, &QProcess::readyReadStandardError, this, &SocketIoPeerProcess::onStderr);
    m_process->start(node,
                     {m_scriptPath, QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    if (!m_process->waitForStarted(timeoutMs)) {
        qWarning() << "peer: could not start node:" << m_process->errorString();
        return false;
    }
    // The wait also ends early when the process exits; the port is only set by onStdout, so a zero
    // port then means failure.
    if (!QTest::qWaitFor([this] { return m_port != 0 || !isRunning(); }, timeoutMs) || m_port == 0) {
        qWarning() << "peer: the script did not report its port";
        return false;
    }
    return true;
}

void SocketIoPeerProcess::stop(int timeoutMs)
{
    if (!m_process)
        return;
    // m_process is cleared before waiting, so isRunning and the read slots see no process while it
    // ends.
    QProcess* p = m_process;
    m_process = nullptr;
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        // Closing stdin lets the script end on its own; a kill follows only after timeoutMs, so a
        // stop can take up to twice timeoutMs.
        p->closeWriteChannel();
        if (!p->waitForFinished(timeoutMs)) {
            p->kill();
            p->waitForFinished(timeoutMs);
        }
    }
    delete p;
}

void SocketIoPeerProcess::kill()
{
    if (!m_process)
        return;
    QProcess* p = m_process;
    m_process = nullptr;
    p->disconnect(this);
    p->kill();
    p->waitForFinished(3000);
    delete p;
}

void SocketIoPeerProcess::send(const QJsonObject& command)
{
    if (!isRunning()) {
        qWarning() << "peer: not running; command dropped:" << command;
        return;
    }
    // One compact object per line; the newline marks where the script's reader ends a command.
    m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

bool SocketIoPeerProcess::request(const QString& cmd, const QJsonObject& fields, int timeoutMs)
{
    QJsonObject c = fields;
    c.insert(QStringLiteral("cmd"), cmd);
    // The counter is never reset, not even by start, so an ack left from an earlier request cannot
    // match this one.
    const int seq = ++m_seq;
    c.insert(QStringLiteral("seq"), seq);
    send(c);
    // The ack is taken, so later waits skip it; a command dropped by send just waits out the
    // timeout.
    return waitFor(QStringLiteral("ack"), timeoutMs,
                   [seq](const QJsonObject& r) { return r.value(QLatin1String("seq")).toInt() == seq; })
        .has_value();
}

QList<QJsonObject> SocketIoPeerProcess::reports() const
{
    QList<QJsonObject> out;
    for (const Report& r : m_reports)
        out.append(r.object);
    return out;
}

QList<QJsonObject> SocketIoPeerProcess::reports(const QString& event) const
{
    QList<QJsonObject> out;
    for (const Report& r : m_reports)
        if (r.object.value(QLatin1String("event")).toString() == event)
            out.append(r.object);
    return out;
}

int SocketIoPeerProcess::findUntaken(const QString& event,
                                     const std::function<bool(const QJsonObject&)>& match) const
{
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const Report& r = m_reports.at(i);
        if (r.taken || r.object.value(QLatin1String("event")).toString() != event)
            continue;
        // An empty match accepts every report of the event.
        if (match && !match(r.object))
            continue;
        return int(i);
    }
    return -1;
}

bool SocketIoPeerProcess::has(const QString& event,
                              const std::function<bool(const QJsonObject&)>& match) const
{
    return findUntaken(event, match) >= 0;
}

std::optional<QJsonObject> SocketIoPeerProcess::waitFor(const QString& event, int timeoutMs,
                                                        const std::function<bool(const QJsonObject&)>& match)
{
    int index = -1;
    (void)QTest::qWaitFor(
        [&] {
            index = findUntaken(event, match);
            return index >= 0;
        },
        timeoutMs);
    // One more search catches a report read during the wait's last event pass after its final
    // check.
    if (index < 0)
        index = findUntaken(event, match);
    if (index < 0)
        return std::nullopt;
    // Taken reports stay in reports() but are skipped by has and waitFor, so the next waitFor for
    // this event returns the next one.
    m_reports[index].taken = true;
    return m_reports.at(index).object;
}

void SocketIoPeerProcess::clearReports()
{
    m_reports.clear();
}

void SocketIoPeerProcess::onStdout()
{
    if (!m_process)
        return;
    m_stdoutBuffer += m_process->readAllStandardOutput();
    qsizetype nl;
    while ((nl = m_stdoutBuffer.indexOf('\n')) >= 0) {
        // Trimming also drops a trailing carriage return.
        const QByteArray line = m_stdoutBuffer.left(nl).trimmed();
        m_stdoutBuffer.remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            qDebug().noquote() << "peer:" << QString::fromUtf8(line);
            continue;
        }
        const QJsonObject o = doc.object();
        // Only the first object with "port" sets the port; a later one becomes an ordinary report.
        if (m_port == 0 && o.contains(QLatin1String("port"))) {
            m_port = quint16(o.value(QLatin1String("port")).toInt());
            continue;
        }
        m_reports.append(Report{o, false});
        // Emitted after the append, so a handler already finds the report, not yet taken.
        emit reportReceived(o);
    }
}

void SocketIoPeerProcess::onStderr()
{
    if (!m_process)
        return;
    // Whole lines only: a read may end inside one.
    m_stderrBuffer += m_process->readAllStandardError();
    // Lines up to the last newline are handled; any unfinished tail waits in the buffer for the
    // next read.
    const qsizetype end = m_stderrBuffer.lastIndexOf('\n');
    if (end < 0)
        return;
    const QList<QByteArray> lines = m_stderrBuffer.left(end).split('\n');
    m_stderrBuffer.remove(0, end + 1);
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The server's side of the wire trace joins the client's.
        if (line.startsWith("trace "))
            qCDebug(lcEventSocketTrace).noquote() << "peer:" << QString::fromUtf8(line.mid(6));
        else
            qDebug().noquote() << "peer:" << QString::fromUtf8(line);
    }
}

QJsonObject SocketIoPeerProcess::withKillableHeartbeat(QJsonObject config)
{
    // The server pings often, and waits long for the pong: a slow client is not dropped.
    config.insert(QStringLiteral("pingInterval"), kKillableHeartbeatMs / 4);
    config.insert(QStringLiteral("pingTimeout"), kKillableHeartbeatMs - kKillableHeartbeatMs / 4);
    return config;
}
