// The notice of incoming chat lines, over a clock the test moves: a stream of lines many a
// second brings a notice with its chime once in the reading time, for the newest line; lines
// at the pace of talk each bring theirs at once.

#include "app/page/page_chat.h"
#include "app/page/page_drawer.h"
#include "services/session/vendral_client.h"
#include "support/animation_test_support.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/end_drawer.h"

#include <QJsonArray>
#include <QPointer>
#include <QTest>

#include <optional>

using widgets_test::HostWindow;
using widgets_test::ManualAnimationTime;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// A lobby whose chat holds `lines` lines, "line 0" on.
RoomPtr roomWithLines(int lines, const QString& code = QStringLiteral("ROOM1"))
{
    QJsonArray chat;
    for (int i = 0; i < lines; ++i)
        chat.append(
            QJsonObject{{"playerId", "p2"}, {"name", "Bo"}, {"text", QStringLiteral("line %1").arg(i)}});
    return RoomState::fromMap(QJsonObject{{"roomCode", code}, {"phase", "lobby"}, {"chat", chat}});
}

// The drawer controller of a window, its notices and sounds counted.
struct Rig {
    Rig()
    {
        PageDrawerHooks hooks;
        hooks.chatStillHidden = [this](const RoomPtr&) { return hidden; };
        hooks.playSounds = [this] { ++sounds; };
        drawer = new PageDrawer(&client, &chat, end, std::move(hooks), &window);
    }
    // The notice on screen; a new one each time the controller shows one.
    SnackBarNotice* notice() { return SnackBarHost::of(&window)->current(); }
    QString noticeMessage() { return notice() ? notice()->message() : QString(); }
    // Counts the notices that came since the last look.
    void look()
    {
        if (notice() && notice() != lastSeen) {
            ++notices;
            lastSeen = notice();
        }
    }

    ManualAnimationTime time; // first: everything below runs on its clock
    HostWindow window{QSize(900, 700)};
    EndDrawer* end = new EndDrawer(&window);
    VendralClient client{time.clock};
    PageChat chat;
    PageDrawer* drawer = nullptr;
    bool hidden = true;
    int sounds = 0;
    int notices = 0;
    QPointer<SnackBarNotice> lastSeen;
};

} // namespace

class TestPageDrawer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgets_test::setLanguage(QStringLiteral("en")); }

    void noticeDelay_data()
    {
        QTest::addColumn<std::optional<qint64>>("lastShownAt");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("no notice yet") << std::optional<qint64>() << qint64(5000) << qint64(0);
        QTest::newRow("right after one") << std::optional<qint64>(5000) << qint64(5000) << qint64(1500);
        QTest::newRow("within its time") << std::optional<qint64>(5000) << qint64(5600) << qint64(900);
        QTest::newRow("its time up") << std::optional<qint64>(5000) << qint64(6500) << qint64(0);
        QTest::newRow("long after") << std::optional<qint64>(5000) << qint64(60000) << qint64(0);
        QTest::newRow("a clock that went back") << std::optional<qint64>(5000) << qint64(4000) << qint64(0);
    }
    void noticeDelay()
    {
        QFETCH(std::optional<qint64>, lastShownAt);
        QFETCH(qint64, now);
        QFETCH(qint64, delay);
        QCOMPARE(chatNoticeDelayMs(lastShownAt, now), delay);
    }

    // 15 lines a second for ten seconds: a notice and its sounds every 1.5 s, not 15 a second;
    // each shows the newest line of its moment, and the last line of the stream is the one
    // on screen once the stream ends.
    void aStreamOfLinesIsAnnouncedAtTheReadingPace()
    {
        Rig rig;
        constexpr int kLines = 150;
        constexpr qint64 kApartMs = 66;
        for (int i = 1; i <= kLines; ++i) {
            rig.drawer->notifyIncomingChat(roomWithLines(i));
            rig.look();
            if (rig.notice())
                QVERIFY2(rig.noticeMessage().startsWith(QStringLiteral("line ")),
                         qPrintable(rig.noticeMessage()));
            rig.time.advance(kApartMs);
            rig.look();
        }
        const qint64 streamMs = kLines * kApartMs;
        QVERIFY2(rig.sounds <= streamMs / kChatNoticeReadMs + 1, qPrintable(QString::number(rig.sounds)));
        QVERIFY2(rig.sounds >= streamMs / kChatNoticeReadMs - 1, qPrintable(QString::number(rig.sounds)));
        QVERIFY2(rig.notices <= rig.sounds, qPrintable(QString::number(rig.notices)));
        rig.time.advance(kChatNoticeReadMs);
        rig.look();
        QCOMPARE(rig.noticeMessage(), QStringLiteral("line %1").arg(kLines - 1));
        // Nothing more comes after the stream.
        const int sounds = rig.sounds;
        rig.time.advance(10 * kChatNoticeReadMs);
        QCOMPARE(rig.sounds, sounds);
    }

    // Lines at the pace of talk, or a first line after a quiet while, are announced at once,
    // each with its sounds.
    void linesAtThePaceOfTalkEachBringTheirNotice()
    {
        Rig rig;
        for (int i = 1; i <= 4; ++i) {
            rig.drawer->notifyIncomingChat(roomWithLines(i));
            QCOMPARE(rig.sounds, i);
            // Once the notice before has left.
            rig.time.advance(500);
            QCOMPARE(rig.noticeMessage(), QStringLiteral("line %1").arg(i - 1));
            rig.time.advance(kChatNoticeReadMs);
        }
    }

    // A line that waits is dropped when the chat came into view (or the room went) meanwhile:
    // the user reads it there.
    void aWaitingLineSeenMeanwhileBringsNoNotice()
    {
        Rig rig;
        rig.drawer->notifyIncomingChat(roomWithLines(1));
        QCOMPARE(rig.sounds, 1);
        rig.time.advance(300);
        rig.drawer->notifyIncomingChat(roomWithLines(2));
        QCOMPARE(rig.sounds, 1);
        rig.hidden = false;
        rig.time.advance(kChatNoticeReadMs);
        QCOMPARE(rig.sounds, 1);
        QCOMPARE(rig.noticeMessage(), QStringLiteral("line 0"));
        // The next line after the notice's time is announced again.
        rig.hidden = true;
        rig.drawer->notifyIncomingChat(roomWithLines(3));
        QCOMPARE(rig.sounds, 2);
    }
};

QTEST_MAIN(TestPageDrawer)
#include "tst_page_drawer.moc"
