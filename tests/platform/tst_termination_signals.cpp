#include "platform/termination_signals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_previousCalls = 0;
volatile std::sig_atomic_t g_previousSignal = 0;

extern "C" void previousHandler(int signalNumber)
{
    g_previousCalls = g_previousCalls + 1;
    g_previousSignal = signalNumber;
}

// Puts a counting handler on `signalNumber` for the test's life, so that a signal that
// reaches "the previous handler" is seen instead of ending the test.
class PreviousHandler {
public:
    explicit PreviousHandler(int signalNumber) : m_signal(signalNumber)
    {
        g_previousCalls = 0;
        g_previousSignal = 0;
        struct sigaction action {};
        action.sa_handler = previousHandler;
        sigemptyset(&action.sa_mask);
        sigaction(m_signal, &action, &m_saved);
    }
    ~PreviousHandler() { sigaction(m_signal, &m_saved, nullptr); }

private:
    int m_signal;
    struct sigaction m_saved {};
};

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void signalArrivesInTheEventLoop_data();
    void signalArrivesInTheEventLoop();
    void signalsBeforeTheLoopTurnsAreOneEnd();
    void destroyedWatcherPutsThePreviousHandlerBack();
    void secondWatcherIsRefused();
};

void TestTerminationSignals::signalArrivesInTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestTerminationSignals::signalArrivesInTheEventLoop()
{
    QFETCH(int, signalNumber);
    PreviousHandler previous(signalNumber);
    TerminationSignals watcher;
    QVERIFY2(watcher.isActive(), qPrintable(watcher.errorString()));
    QSignalSpy received(&watcher, &TerminationSignals::received);

    std::raise(signalNumber);
    // Nothing runs inside the handler itself.
    QCOMPARE(received.count(), 0);
    QCOMPARE(int(g_previousCalls), 0);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), signalNumber);

    // A repeated signal gets the action there was before: a stuck end can still be ended.
    QVERIFY(!watcher.isActive());
    std::raise(signalNumber);
    QCOMPARE(int(g_previousCalls), 1);
    QCOMPARE(int(g_previousSignal), signalNumber);
    QTest::qWait(20);
    QCOMPARE(received.count(), 1);
}

void TestTerminationSignals::signalsBeforeTheLoopTurnsAreOneEnd()
{
    PreviousHandler previousTerm(SIGTERM);
    PreviousHandler previousInt(SIGINT);
    TerminationSignals watcher;
    QSignalSpy received(&watcher, &TerminationSignals::received);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), int(SIGINT));
    QTest::qWait(20);
    QCOMPARE(received.count(), 1);
    QCOMPARE(int(g_previousCalls), 0);
}

void TestTerminationSignals::destroyedWatcherPutsThePreviousHandlerBack()
{
    PreviousHandler previous(SIGTERM);
    {
        TerminationSignals watcher;
        QVERIFY(watcher.isActive());
    }
    std::raise(SIGTERM);
    QCOMPARE(int(g_previousCalls), 1);

    // And a new watcher can take the signals again.
    TerminationSignals again;
    QVERIFY(again.isActive());
    QSignalSpy received(&again, &TerminationSignals::received);
    std::raise(SIGTERM);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(int(g_previousCalls), 1);
}

void TestTerminationSignals::secondWatcherIsRefused()
{
    PreviousHandler previous(SIGTERM);
    TerminationSignals first;
    TerminationSignals second;
    QVERIFY(first.isActive());
    QVERIFY(!second.isActive());
    QVERIFY(!second.errorString().isEmpty());
    QSignalSpy received(&first, &TerminationSignals::received);
    std::raise(SIGTERM);
    QTRY_COMPARE(received.count(), 1);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
