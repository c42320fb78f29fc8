// A test that crashes, or hangs until CTest kills it at its limit, ends at once and takes every
// process it started with it. The test starts itself a second time in a role that starts a real
// Node peer and then crashes or hangs, and looks at what is left afterwards.

#include "support/socketio_peer_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kRoleVariable = "VENDRAL_HARNESS_CHILD_ROLE";

// Gone, or a zombie nobody reaps yet: either way it runs no more.
bool processGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

void say(const QByteArray& line)
{
    const QByteArray out = line + '\n';
    (void)!::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}

} // namespace

class TestChildProcesses : public QObject {
    Q_OBJECT
private slots:
    void crashOrLimitEndsEverything_data();
    void crashOrLimitEndsEverything();
    // Run only as the child of the test above.
    void childRole();
};

void TestChildProcesses::crashOrLimitEndsEverything_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("crash") << QStringLiteral("crash");
    // The hung child first forks a copy that keeps the peer's stdin open, as a crash handler's
    // debugger or a deadlocked fork would: the peer must not rely on seeing its stdin close.
    QTest::newRow("killed at the limit") << QStringLiteral("hang");
}

void TestChildProcesses::crashOrLimitEndsEverything()
{
    QFETCH(QString, role);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRoleVariable), role);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childRole")});
    QVERIFY(child.waitForStarted(10000));

    qint64 peerPid = 0;
    qint64 holderPid = 0;
    QByteArray out;
    QDeadlineTimer started(30000);
    while (!started.hasExpired() && !(peerPid && (role != QLatin1String("hang") || holderPid))) {
        if (!child.waitForReadyRead(500) && child.state() == QProcess::NotRunning)
            break;
        out += child.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("peer "))
                peerPid = line.mid(5).toLongLong();
            if (line.startsWith("holder "))
                holderPid = line.mid(7).toLongLong();
        }
    }
    auto cleanup = qScopeGuard([&] {
        if (holderPid > 0)
            ::kill(pid_t(holderPid), SIGKILL);
        child.kill();
        child.waitForFinished(5000);
    });
    QVERIFY2(peerPid > 0, out.constData());
    QVERIFY(!processGone(peerPid));

    if (role == QLatin1String("hang")) {
        QVERIFY(holderPid > 0);
        QTest::qWait(300);
        QCOMPARE(child.state(), QProcess::Running);
        child.kill(); // what CTest does when the limit comes
    }
    // A crash is reported and the process ends; the crash handler starts no debugger (its fork
    // can deadlock on a corrupted heap's lock).
    QVERIFY2(child.waitForFinished(20000), "the child did not end after its crash");
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, err.constData());
    QVERIFY2(!err.contains("=== Stack trace ==="), err.constData());

    QVERIFY2(QTest::qWaitFor([&] { return processGone(peerPid); }, 10000), "the test's peer outlived it");
}

void TestChildProcesses::childRole()
{
    const QByteArray role = qgetenv(kRoleVariable);
    if (role.isEmpty())
        QSKIP("run by crashOrLimitEndsEverything");
    // Leaked on purpose: a crashed process runs no destructor.
    auto* peer = new SocketIoPeerProcess(QStringLiteral("socketio_peer"));
    QVERIFY(peer->start());
    if (role == "hang") {
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::alarm(30); // never outlives the test by much, whatever happens
            for (;;)
                ::pause();
        }
        say("holder " + QByteArray::number(qint64(holder)));
    }
    say("peer " + QByteArray::number(peer->processId()));
    if (role == "crash") {
        QTest::qWait(100);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    for (;;)
        QTest::qWait(1000);
}

QTEST_GUILESS_MAIN(TestChildProcesses)
#include "tst_child_processes.moc"
