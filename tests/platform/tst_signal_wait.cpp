// The wait for one signal within a time limit: it resumes its frame exactly once, whichever of
// the signal, the limit and the sender's end comes first, also when a held thread makes them
// all due at once.

#include "platform/signal_wait.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <memory>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

class Sender : public QObject {
    Q_OBJECT
signals:
    void said(const QString& text);
    void pinged();
};

struct Awaited {
    int resumptions = 0;
    std::optional<QString> text;
};

QCoro::Task<> awaitSaid(Sender* sender, int limitMs, Awaited* out)
{
    auto said = waitForSignal(sender, &Sender::said, limitMs);
    out->text = co_await said;
    ++out->resumptions;
}

QCoro::Task<> awaitPing(Sender* sender, int limitMs, bool* pinged, int* resumptions)
{
    auto ping = waitForSignal(sender, &Sender::pinged, limitMs);
    *pinged = (co_await ping).has_value();
    ++*resumptions;
}

} // namespace

class TestSignalWait : public QObject {
    Q_OBJECT
private slots:
    void endsOnTheFirstOfSignalAndLimit_data()
    {
        QTest::addColumn<int>("emitAfterMs"); // -1: never
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("signal first") << 20 << 300 << std::optional<QString>(QStringLiteral("hello"));
        QTest::newRow("limit first") << 400 << 50 << std::optional<QString>();
        QTest::newRow("no limit") << 50 << -1 << std::optional<QString>(QStringLiteral("hello"));
        QTest::newRow("never said") << -1 << 50 << std::optional<QString>();
    }
    void endsOnTheFirstOfSignalAndLimit()
    {
        QFETCH(int, emitAfterMs);
        QFETCH(int, limitMs);
        Sender sender;
        Awaited out;
        awaitSaid(&sender, limitMs, &out);
        QCOMPARE(out.resumptions, 0);
        if (emitAfterMs >= 0)
            QTimer::singleShot(emitAfterMs, &sender,
                               [&sender] { emit sender.said(QStringLiteral("hello")); });
        QTRY_COMPARE(out.resumptions, 1);
        QTEST(out.text, "text");
        // A later signal or limit finds the wait settled.
        emit sender.said(QStringLiteral("again"));
        QTest::qWait(std::max(emitAfterMs, limitMs) + 100);
        QCOMPARE(out.resumptions, 1);
        QTEST(out.text, "text");
    }

    void resumedFromTheEventLoopNotFromTheEmission()
    {
        Sender sender;
        Awaited out;
        awaitSaid(&sender, 5000, &out);
        emit sender.said(QStringLiteral("now"));
        // The emitter may go on (and even destroy the sender) before the frame does.
        QCOMPARE(out.resumptions, 0);
        QTRY_COMPARE(out.resumptions, 1);
        QCOMPARE(out.text, std::optional<QString>(QStringLiteral("now")));
    }

    void signalBeforeTheFrameSuspends()
    {
        Sender sender;
        auto said = waitForSignal(&sender, &Sender::said, 5000);
        emit sender.said(QStringLiteral("early"));
        QVERIFY(said.await_ready());
        QCOMPARE(said.await_resume(), std::optional<QString>(QStringLiteral("early")));
    }

    void senderGoneEndsTheWait()
    {
        auto sender = std::make_unique<Sender>();
        bool pinged = true;
        int resumptions = 0;
        awaitPing(sender.get(), -1, &pinged, &resumptions);
        sender.reset();
        QTRY_COMPARE(resumptions, 1);
        QVERIFY(!pinged);
        QTest::qWait(50);
        QCOMPARE(resumptions, 1);
    }

    void noSenderEndsAtOnce()
    {
        bool pinged = true;
        int resumptions = 0;
        awaitPing(nullptr, 5000, &pinged, &resumptions);
        QCOMPARE(resumptions, 1);
        QVERIFY(!pinged);
    }

    void threadHeldPastTheLimitThenSignalled()
    {
        // The thread held well past the limit, the signal raised as it goes on: both are due in
        // one pass, and the frame resumes once, with no call left to run on the gone wait.
        for (int emitFirst = 0; emitFirst < 2; ++emitFirst) {
            Sender sender;
            bool pinged = false;
            int resumptions = 0;
            awaitPing(&sender, 100, &pinged, &resumptions);
            if (emitFirst)
                QTimer::singleShot(0, &sender, [&sender] {
                    QThread::msleep(400);
                    emit sender.pinged();
                });
            else
                QThread::msleep(400);
            QMetaObject::invokeMethod(
                &sender, [&sender] { emit sender.pinged(); }, Qt::QueuedConnection);
            QTRY_COMPARE(resumptions, 1);
            QTest::qWait(200);
            QCOMPARE(resumptions, 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
