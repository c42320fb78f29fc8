/*
 * Tests DisplayWake against a fake screen saver exported on a private dbus-daemon. The daemon
 * starts once for the whole test case, and its printed address is kept. init opens a new service
 * connection for each test function and registers the fake on it, except for the missing-service
 * test. cleanup disconnects the client and service connections and deletes the fake. Each test
 * builds a DisplayWake on a client connection to that bus, then checks what the fake counted and
 * the cookie DisplayWake holds.
 */
#include "platform/display_wake.h"
#include "support/child_process.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QProcess>
#include <QtTest>

// Stands in for the desktop's screen saver on a bus of the test's own.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<uint> active;
    int inhibits = 0;
    int uninhibits = 0;
    // Pre-incremented before use, so the first cookie handed out is 42; active holds the cookies
    // not yet released.
    uint next = 41;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        Q_UNUSED(application);
        Q_UNUSED(reason);
        ++inhibits;
        active << ++next;
        return next;
    }
    void UnInhibit(uint cookie)
    {
        ++uninhibits;
        // An unknown cookie still counts as an uninhibit but leaves active unchanged.
        active.removeAll(cookie);
    }
};

class TestDisplayWake : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void onlyChangesReachTheService();
    void offBeforeTheAnswerStillReleases();
    void destroyedWhileOnReleases();
    void missingServiceGivesOneLine();
    void noBusGivesOneLine();

private:
    QProcess m_daemon;
    QString m_address;
    FakeScreenSaver* m_fake = nullptr;
    // Connection names carry this round number, so no test reuses a connection name from an
    // earlier test.
    int m_round = 0;
    QString m_serviceConnection;
    QString m_clientConnection;
};

void TestDisplayWake::initTestCase()
{
    endWithTest(m_daemon);
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments(
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        QSKIP("dbus-daemon is not available");
    // With --print-address the daemon writes its bus address as one line on stdout; only that
    // first line is read.
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 5000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void TestDisplayWake::cleanupTestCase()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

void TestDisplayWake::init()
{
    ++m_round;
    m_serviceConnection = QStringLiteral("service-%1").arg(m_round);
    m_clientConnection = QStringLiteral("client-%1").arg(m_round);
    QDBusConnection service = QDBusConnection::connectToBus(m_address, m_serviceConnection);
    QVERIFY(service.isConnected());
    m_fake = new FakeScreenSaver;
    // The missing-service test gets a bus where nothing answers at the screen saver path.
    if (QByteArray(QTest::currentTestFunction()) != "missingServiceGivesOneLine") {
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_fake,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
}

void TestDisplayWake::cleanup()
{
    // Both connections are dropped before the fake is deleted, so the bus has no route left to the
    // freed object.
    QDBusConnection::disconnectFromBus(m_clientConnection);
    QDBusConnection::disconnectFromBus(m_serviceConnection);
    delete m_fake;
    m_fake = nullptr;
}

void TestDisplayWake::onlyChangesReachTheService()
{
    DisplayWake wake(QDBusConnection::connectToBus(m_address, m_clientConnection));
    wake.setKeepAwake(true);
    wake.setKeepAwake(true);
    wake.setKeepAwake(true);
    // Three requests to stay awake make a single Inhibit; the answer arrives asynchronously, hence
    // the retrying check.
    QTRY_VERIFY(wake.cookie().has_value());
    QCOMPARE(m_fake->inhibits, 1);
    QCOMPARE(m_fake->active.size(), 1);
    QCOMPARE(*wake.cookie(), m_fake->active.first());

    wake.setKeepAwake(false);
    wake.setKeepAwake(false);
    QTRY_COMPARE(m_fake->uninhibits, 1);
    QVERIFY(m_fake->active.isEmpty());
    QVERIFY(!wake.cookie().has_value());
    // Two calls: one Inhibit and one UnInhibit, despite five setKeepAwake calls.
    QCOMPARE(wake.callCount(), 2);
}

void TestDisplayWake::offBeforeTheAnswerStillReleases()
{
    DisplayWake wake(QDBusConnection::connectToBus(m_address, m_clientConnection));
    wake.setKeepAwake(true);
    wake.setKeepAwake(false); // the Inhibit answer has not arrived yet
    // Off came before the cookie, so the release has to wait for the Inhibit answer and is sent
    // with its cookie.
    QVERIFY(wake.inhibitPending());
    QTRY_COMPARE(m_fake->uninhibits, 1);
    QCOMPARE(m_fake->inhibits, 1);
    QVERIFY(m_fake->active.isEmpty());
    QVERIFY(!wake.cookie().has_value());

    // On, off, on while the first answer is on its way keeps the one inhibition.
    wake.setKeepAwake(true);
    wake.setKeepAwake(false);
    wake.setKeepAwake(true);
    QTRY_VERIFY(wake.cookie().has_value());
    // Two Inhibits counted overall, one from the first half, but only one cookie stays active.
    QCOMPARE(m_fake->inhibits, 2);
    QCOMPARE(m_fake->active.size(), 1);
}

void TestDisplayWake::destroyedWhileOnReleases()
{
    {
        DisplayWake wake(QDBusConnection::connectToBus(m_address, m_clientConnection));
        wake.setKeepAwake(true);
        QTRY_VERIFY(wake.cookie().has_value());
    }
    QTRY_COMPARE(m_fake->uninhibits, 1);
    QVERIFY(m_fake->active.isEmpty());
}

void TestDisplayWake::missingServiceGivesOneLine()
{
    DisplayWake wake(QDBusConnection::connectToBus(m_address, m_clientConnection));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^DisplayWake: the screen saver service did not answer"));
    wake.setKeepAwake(true);
    QSignalSpy answered(&wake, &DisplayWake::inhibitAnswered);
    QVERIFY(answered.wait(5000));
    QVERIFY(!wake.cookie().has_value());
    wake.setKeepAwake(false);
    // The expected debug line is matched once; this second answer is awaited without a new
    // expectation.
    wake.setKeepAwake(true); // no second line
    QVERIFY(answered.wait(5000));
}

void TestDisplayWake::noBusGivesOneLine()
{
    // A connection name never opened yields an unconnected QDBusConnection, so no call is made
    // while keepAwake still records the last request.
    DisplayWake wake(QDBusConnection(QStringLiteral("no-such-connection")));
    QTest::ignoreMessage(QtDebugMsg, "DisplayWake: no session bus; the display may sleep during a game");
    wake.setKeepAwake(true);
    wake.setKeepAwake(false);
    wake.setKeepAwake(true);
    QVERIFY(wake.keepAwake());
    QCOMPARE(wake.callCount(), 0);
}

QTEST_GUILESS_MAIN(TestDisplayWake)
#include "tst_display_wake.moc"
