#include "platform/deep_link_source.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Links handed over while nobody listens yet (the splash, the update dialog) wait for the
// page; the latest one only, since a later link replaces an earlier one there anyway. A
// failure to take links waits for the page the same way.
class TestDeepLinkSource : public QObject {
    Q_OBJECT
private slots:
    void linksBeforeTheListener_data()
    {
        // One step a word: a letter delivers vendral://<letter>..., "fail" reports a
        // failure, "listen" subscribes, "gone" destroys the listener.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("heard"); // the hosts the listener got, and "failed"
        QTest::addColumn<QString>("waiting");   // the host kept at the end, empty: none
        QTest::addColumn<bool>("failureKept");
        QTest::newRow("nothing arrived") << "listen" << QStringList() << QString() << false;
        QTest::newRow("one before") << "aaaa listen" << QStringList{"aaaa"} << QString() << false;
        QTest::newRow("the latest before") << "aaaa bbbb listen" << QStringList{"bbbb"} << QString() << false;
        QTest::newRow("after") << "listen aaaa bbbb" << QStringList{"aaaa", "bbbb"} << QString() << false;
        QTest::newRow("before and after")
            << "aaaa listen bbbb" << QStringList{"aaaa", "bbbb"} << QString() << false;
        QTest::newRow("none listens yet") << "aaaa bbbb" << QStringList() << "bbbb" << false;
        QTest::newRow("kept again once the listener is gone")
            << "listen aaaa gone bbbb" << QStringList{"aaaa"} << "bbbb" << false;
        QTest::newRow("a failure before, told once")
            << "fail fail listen" << QStringList{"failed"} << QString() << false;
        QTest::newRow("a failure after") << "listen fail" << QStringList{"failed"} << QString() << false;
        QTest::newRow("a failure and a link before")
            << "fail aaaa listen" << QStringList{"failed", "aaaa"} << QString() << false;
        QTest::newRow("a failure kept once the listener is gone")
            << "listen gone fail" << QStringList() << QString() << true;
    }
    void linksBeforeTheListener()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, heard);
        QFETCH(QString, waiting);
        QFETCH(bool, failureKept);
        DeepLinkSource source;
        QSignalSpy raised(&source, &DeepLinkSource::linkReceived);
        QStringList got;
        auto listener = std::make_unique<QObject>();
        int delivered = 0;
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("listen")) {
                source.listen(
                    listener.get(), [&got](const QUrl& link) { got << link.host(); },
                    [&got] { got << QStringLiteral("failed"); });
            } else if (step == QLatin1String("fail")) {
                source.reportFailure(QStringLiteral("the test says so"));
            } else if (step == QLatin1String("gone")) {
                listener.reset();
            } else {
                source.deliver(QUrl(QStringLiteral("vendral://") + step));
                ++delivered;
            }
        }
        QCOMPARE(got, heard);
        QCOMPARE(source.waitingLink().value_or(QUrl()).host(), waiting);
        QCOMPARE(source.failureWaiting(), failureKept);
        // Every link still raises the window, listened to or not.
        QCOMPARE(raised.size(), delivered);
    }

    void keptLinkIsHandedOverOnce()
    {
        DeepLinkSource source;
        source.deliver(QUrl(QStringLiteral("vendral://invite/abcd")));
        QObject page;
        int calls = 0;
        const QMetaObject::Connection connection = source.listen(&page, [&calls](const QUrl&) { ++calls; });
        QCOMPARE(calls, 1);
        QVERIFY(!source.waitingLink());
        // A listener that stops listening gets nothing more, and nothing is kept for it.
        QObject::disconnect(connection);
        source.deliver(QUrl(QStringLiteral("vendral://invite/efgh")));
        QCOMPARE(calls, 1);
    }

    void resetForgetsTheKeptLink()
    {
        DeepLinkSource source;
        source.deliver(QUrl(QStringLiteral("vendral://abcd")));
        QVERIFY(source.take());
        source.resetForTesting();
        QVERIFY(!source.waitingLink());
        QVERIFY(!source.isTaken());
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkSource)
#include "tst_deep_link_source.moc"
