// The page's answer to the window being minimised and restored, and to a flood of notices.

#include "services/sound/sound_controller.h"
#include "support/page_rig.h"
#include "support/widgets_test_support.h"
#include "widgets/frame/spectator_toast.h"

#include <QTest>

class TestPageLifecycle : public QObject {
    Q_OBJECT
private slots:
    // A minimised window keeps its sound, so restoring it must not start the engine again:
    // a forced start would cut the sounds that play and load every effect anew.
    void restoringTheWindowKeepsTheRunningSoundEngine()
    {
        page_test::PageRig rig({.signedIn = false, .connect = false});
        QVERIFY(rig.ok);
        VendralSoundController& sound = VendralSoundController::instance();
        QVERIFY(QTest::qWaitFor([&] { return sound.isReady(); }, 5000));

        rig.page->onApplicationPaused();
        QVERIFY(sound.isReady());
        rig.page->onApplicationResumed();
        QVERIFY(sound.isReady());
        QTest::qWait(50);
        QVERIFY(sound.isReady());
    }

    // Thousands of spectators joining at once are one notice, built once per turn of the
    // event loop rather than once per name (5000 builds before): the newest name and how
    // many others. One that comes alone later is the plain notice again.
    void aFloodOfSpectatorNoticesIsGatheredIntoOne()
    {
        widgets_test::setLanguage(QStringLiteral("en"));
        page_test::PageRig rig({.signedIn = false, .connect = true});
        QVERIFY(rig.ok);
        int rebuilds = 0;
        QObject::connect(rig.page.get(), &VendralPage::rebuilt, rig.page.get(), [&] { ++rebuilds; });
        constexpr int kNotices = 5000;
        QJsonArray items;
        for (int i = 1; i <= kNotices; ++i)
            items.append(QJsonArray{QJsonObject{{"name", QStringLiteral("Watcher %1").arg(i)}}});
        rig.peer.send(QJsonObject{{"cmd", "burst"}, {"name", "room:spectator-joined"}, {"items", items}});
        SpectatorJoinedToast* toast = rig.page->spectatorToast();
        PAGE_TRY_COMPARE(toast->name(), QStringLiteral("Watcher 5000"));
        QVERIFY(toast->isVisible());
        // On a quiet machine the whole burst is one notice of 5000. A machine slowed down by the
        // sanitizers can take longer than the reading time between two of them, and the count
        // starts again there; it is still one notice of many.
        const int count = toast->count();
        QVERIFY2(count > 100 && count <= kNotices, qPrintable(QString::number(count)));
        QCOMPARE(toast->lineText(),
                 QStringLiteral("\u2068Watcher 5000\u2069 and %1 others are watching").arg(count - 1));
        QVERIFY2(rebuilds < 500, qPrintable(QString::number(rebuilds)));

        QTest::qWait(int(kSpectatorNoticeReadMs) + 100);
        rig.emitEvent("room:spectator-joined", QJsonObject{{"name", "Solo"}});
        PAGE_TRY_COMPARE(toast->name(), QStringLiteral("Solo"));
        QCOMPARE(toast->count(), 1);
        QCOMPARE(toast->lineText(), QStringLiteral("\u2068Solo\u2069 is watching"));
    }

    // The gathered notice in every language; a single one keeps its own line.
    void gatheredNoticeTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        const QString bo = QStringLiteral("\u2068Bo\u2069");
        QTest::newRow("en one") << "en" << 1 << bo + " is watching";
        QTest::newRow("en two") << "en" << 2 << bo + " and 1 other are watching";
        QTest::newRow("en many") << "en" << 12 << bo + " and 11 others are watching";
        QTest::newRow("ko one") << "ko" << 1 << bo + QStringLiteral(" 님이 구경 중");
        QTest::newRow("ko many") << "ko" << 5 << bo + QStringLiteral(" 님 외 4명이 구경 중");
        QTest::newRow("ja one") << "ja" << 1 << bo + QStringLiteral("が観戦中");
        QTest::newRow("ja many") << "ja" << 5 << bo + QStringLiteral("ほか4人が観戦中");
        QTest::newRow("zh one") << "zh" << 1 << bo + QStringLiteral("正在观战");
        QTest::newRow("zh many") << "zh" << 5 << bo + QStringLiteral("和另外4人正在观战");
    }
    void gatheredNoticeTexts()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, line);
        widgets_test::setLanguage(language);
        SpectatorJoinedToast toast;
        toast.setNotice(QStringLiteral("Bo"), count);
        QCOMPARE(toast.lineText(), line);
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    // A notice joins the one shown when it comes before that one could be read.
    void gatherRule_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("shownCount");
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<int>("count");
        QTest::newRow("toast down") << false << 0 << qint64(0) << 1;
        QTest::newRow("at once") << true << 1 << qint64(0) << 2;
        QTest::newRow("just in time") << true << 7 << kSpectatorNoticeReadMs - 1 << 8;
        QTest::newRow("read by then") << true << 7 << kSpectatorNoticeReadMs << 1;
        QTest::newRow("clock went back") << true << 3 << qint64(-5) << 1;
        QTest::newRow("count stays bounded")
            << true << std::numeric_limits<int>::max() << qint64(1) << std::numeric_limits<int>::max();
    }
    void gatherRule()
    {
        QFETCH(bool, shown);
        QFETCH(int, shownCount);
        QFETCH(qint64, gapMs);
        QFETCH(int, count);
        const std::optional<SpectatorNotice> before =
            shown ? std::optional<SpectatorNotice>(SpectatorNotice{"Ana", shownCount, 10000}) : std::nullopt;
        const SpectatorNotice after = gatherSpectatorNotice(before, QStringLiteral("Bo"), 10000 + gapMs);
        QCOMPARE(after.name, QStringLiteral("Bo"));
        QCOMPARE(after.count, count);
        QCOMPARE(after.lastAtMs, 10000 + gapMs);
    }
};

QTEST_MAIN(TestPageLifecycle)
#include "tst_page_lifecycle.moc"
