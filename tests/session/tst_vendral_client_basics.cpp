// The pieces of the session that need no server: its own texts, the server
// address, the clock that drives every wait, and the broadcast streams.

#include "platform/clock.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/session/vendral_client_messages.h"
#include "support/settings_test_store.h"

#include <QStandardPaths>
#include <QTest>

#include <QCoroTask>

// Slots are only declared here and defined out of line below. They cover the client's text table,
// server address normalization, the manual and system clocks, and BroadcastStream delivery.
class TestVendralClientBasics : public QObject {
    Q_OBJECT

private slots:
    // Test mode sends standard paths to test locations, so settings written by these tests stay
    // out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void statusTexts_data();
    void statusTexts();
    void clientSpeaksKoreanUntilConnected();
    void normalizeServerUrl_data();
    void normalizeServerUrl();
    void configuredAddressIsNormalized();
    void configuredAddressWithoutScheme_data();
    void configuredAddressWithoutScheme();

    void manualClockRunsInOrder();
    void manualClockDropsDeadContexts();
    void clockTimerKeepsItsPhase();
    void sleepResumesOnTheClock();
    void systemClockSleeps();
    void sleepEndsWithItsContext_data();
    void sleepEndsWithItsContext();

    void streamDeliversLaterToPresentListeners();
    void streamEndsOnClose();
    void streamSurvivesListenerDeletingItsOwner();
};

// The last three rows show the fallbacks. An unknown language such as "fr" gets Korean, an unknown
// key comes back as the key itself, and "en-US" is not matched to "en" but also falls back to
// Korean.
void TestVendralClientBasics::statusTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("ko connecting") << "ko"
                                   << "connecting"
                                   << "서버 연결 시도 중...";
    QTest::newRow("en connecting") << "en"
                                   << "connecting"
                                   << "Connecting to server...";
    QTest::newRow("ja connecting") << "ja"
                                   << "connecting"
                                   << "サーバーに接続中...";
    QTest::newRow("zh connecting") << "zh"
                                   << "connecting"
                                   << "正在连接服务器...";
    QTest::newRow("ko botNotAdded")
        << "ko"
        << "botNotAdded"
        << "컴퓨터 플레이어가 추가되지 않았습니다. 서버가 최신 코드로 재시작/배포되었는지 확인해 주세요.";
    QTest::newRow("en botNotAdded") << "en"
                                    << "botNotAdded"
                                    << "Bot not added. Check server.";
    QTest::newRow("ja leftDueToTimeout") << "ja"
                                         << "leftDueToTimeout"
                                         << "時間内に再接続できなかったためゲームから退出しました。";
    QTest::newRow("zh roomClosed") << "zh"
                                   << "roomClosed"
                                   << "房间已关闭，返回大厅。";
    QTest::newRow("en serverNoResponse") << "en"
                                         << "serverNoResponse"
                                         << "Server no response.";
    QTest::newRow("ja lobbyGuidance") << "ja"
                                      << "lobbyGuidance"
                                      << "ゲームを開始するには最低2人のプレイヤーが必要です。コンピューターや"
                                         "AIプレイヤーを追加するか、友達を招待してプレイしてみてください。";
    QTest::newRow("ko messageTooLarge") << "ko"
                                        << "messageTooLarge"
                                        << "서버가 받을 수 없을 만큼 큰 메시지를 계속 보냅니다";
    QTest::newRow("en messageTooLarge") << "en"
                                        << "messageTooLarge"
                                        << "the server keeps sending messages too large to receive";
    QTest::newRow("ja messageTooLarge") << "ja"
                                        << "messageTooLarge"
                                        << "サーバーが受信できないほど大きなメッセージを送り続けています";
    QTest::newRow("zh messageTooLarge") << "zh"
                                        << "messageTooLarge"
                                        << "服务器不断发送过大而无法接收的消息";
    QTest::newRow("unknown language") << "fr"
                                      << "disconnected"
                                      << "연결이 종료되었습니다.";
    QTest::newRow("unknown key") << "en"
                                 << "noSuchKey"
                                 << "noSuchKey";
    QTest::newRow("region is not a language") << "en-US"
                                              << "connected"
                                              << "서버에 성공적으로 연결되었습니다!";
}

void TestVendralClientBasics::statusTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(vendralClientText(locale, key), text);
}

// Before any connect, a client defaults to Korean, has no room and no player id, and shows 60
// reconnect seconds. It already holds a 32-character reconnect token.
void TestVendralClientBasics::clientSpeaksKoreanUntilConnected()
{
    ManualClock clock;
    VendralClient c(clock);
    QCOMPARE(c.locale(), QString("ko"));
    QCOMPARE(c.text("reconnecting"), QString("네트워크를 다시 연결 중입니다..."));
    QVERIFY(!c.room());
    QVERIFY(!c.myPlayerId());
    QCOMPARE(c.reconnectSecondsLeft(), 60);
    QCOMPARE(c.reconnectToken().size(), 32);
}

void TestVendralClientBasics::normalizeServerUrl_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("address");
    QTest::newRow("localhost without scheme") << "localhost:3000"
                                              << "http://127.0.0.1:3000";
    QTest::newRow("localhost in capitals") << "  LocalHost:3000/ "
                                           << "http://127.0.0.1:3000/";
    QTest::newRow("secure kept") << "https://localhost:8443"
                                 << "https://127.0.0.1:8443";
    QTest::newRow("other host kept") << "https://api.example.com"
                                     << "https://api.example.com";
    QTest::newRow("other host gains scheme") << "api.example.com:80"
                                             << "http://api.example.com:80";
    QTest::newRow("blank used unchanged") << "   "
                                          << "   ";
}

void TestVendralClientBasics::normalizeServerUrl()
{
    QFETCH(QString, configured);
    QFETCH(QString, address);
    QCOMPARE(VendralClient::normalizeServerUrl(configured), address);
}

// The no-argument form reads the configured service address, here the override, and applies the
// same rules.
void TestVendralClientBasics::configuredAddressIsNormalized()
{
    QVERIFY(Endpoints::setServiceUrlOverride("http://localhost:4100"));
    QCOMPARE(VendralClient::normalizeServerUrl(), QString("http://127.0.0.1:4100"));
    // Cleared so later tests don't inherit the override.
    Endpoints::clearOverridesForTesting();
}

void TestVendralClientBasics::configuredAddressWithoutScheme_data()
{
    QTest::addColumn<QString>("source"); // "setting", "environment" or "command line"
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("service"); // the web service's address
    QTest::addColumn<QString>("server");  // the game socket's
    QTest::newRow("localhost, from the settings") << "setting"
                                                  << "localhost:3000"
                                                  << "http://localhost:3000"
                                                  << "http://127.0.0.1:3000";
    QTest::newRow("localhost, from the environment") << "environment"
                                                     << "localhost:3000"
                                                     << "http://localhost:3000"
                                                     << "http://127.0.0.1:3000";
    QTest::newRow("localhost, from the command line") << "command line"
                                                      << "localhost:3000"
                                                      << "http://localhost:3000"
                                                      << "http://127.0.0.1:3000";
    QTest::newRow("loopback address") << "setting"
                                      << "127.0.0.1:3000"
                                      << "http://127.0.0.1:3000"
                                      << "http://127.0.0.1:3000";
    QTest::newRow("localhost in capitals, blanks around") << "setting"
                                                          << "  LocalHost:3000 "
                                                          << "http://localhost:3000"
                                                          << "http://127.0.0.1:3000";
    QTest::newRow("a host with a path") << "environment"
                                        << "game.example.org/api"
                                        << "http://game.example.org/api"
                                        << "http://game.example.org/api";
    QTest::newRow("the secure scheme kept") << "setting"
                                            << "https://localhost:8443"
                                            << "https://localhost:8443"
                                            << "https://127.0.0.1:8443";
}

// The configured address reaches the socket as the server address rule reads it: without a
// scheme it is a plain web address, never passed over for the built-in one.
void TestVendralClientBasics::configuredAddressWithoutScheme()
{
    QFETCH(QString, source);
    QFETCH(QString, configured);
    QFETCH(QString, service);
    QFETCH(QString, server);
    SettingsTestStore store;
    // An inherited VENDRAL_SERVICE_URL is cleared first, so only the row's chosen source decides
    // the address.
    qunsetenv("VENDRAL_SERVICE_URL");
    if (source == "setting")
        WebStorage::setString(QStringLiteral("service_url"), configured);
    else if (source == "environment")
        qputenv("VENDRAL_SERVICE_URL", configured.toUtf8());
    else
        QVERIFY(Endpoints::setServiceUrlOverride(configured));
    QCOMPARE(Endpoints::serviceUrl().toString(), service);
    QCOMPARE(VendralClient::normalizeServerUrl(), server);
    // Both the environment variable and the override are cleared, so the next row or test starts
    // from nothing.
    qunsetenv("VENDRAL_SERVICE_URL");
    Endpoints::clearOverridesForTesting();
}

// Trace from 1000: a is due at 1010, dropped at 1020, and b and c at 1030. After the cancel, three
// remain and the next is 10 ms away. advance(29) reaches 1029. It runs a, and also a2 at 1015
// because a scheduled it inside the window. advanceToNext then jumps to 1030 and runs b and c in
// the order they were added.
void TestVendralClientBasics::manualClockRunsInOrder()
{
    ManualClock clock(1000);
    QStringList ran;
    clock.callAfter(30, nullptr, [&] { ran << QString("b@%1").arg(clock.nowMs()); });
    clock.callAfter(10, nullptr, [&] {
        ran << QString("a@%1").arg(clock.nowMs());
        // Scheduled while advancing and inside the window: runs in this call.
        clock.callAfter(5, nullptr, [&] { ran << QString("a2@%1").arg(clock.nowMs()); });
    });
    const auto dropped = clock.callAfter(20, nullptr, [&] { ran << "cancelled"; });
    clock.callAfter(30, nullptr, [&] { ran << QString("c@%1").arg(clock.nowMs()); });
    clock.cancel(dropped);
    QCOMPARE(clock.pendingCount(), 3);
    QCOMPARE(clock.msUntilNext(), 10);
    clock.advance(29);
    QCOMPARE(ran, (QStringList{"a@1010", "a2@1015"}));
    QCOMPARE(clock.nowMs(), 1029);
    QVERIFY(clock.advanceToNext());
    QCOMPARE(ran, (QStringList{"a@1010", "a2@1015", "b@1030", "c@1030"}));
    // With nothing pending, advanceToNext returns false and leaves the clock where it is.
    QVERIFY(!clock.advanceToNext());
}

// Deleting the context removes its callback at once, so the pending count drops before any advance
// and only the context-free callback runs.
void TestVendralClientBasics::manualClockDropsDeadContexts()
{
    ManualClock clock;
    int ran = 0;
    auto* context = new QObject;
    clock.callAfter(10, context, [&] { ++ran; });
    clock.callAfter(10, nullptr, [&] { ++ran; });
    delete context;
    QCOMPARE(clock.pendingCount(), 1);
    clock.advance(10);
    QCOMPARE(ran, 1);
}

// Ticks land on 1000, 2000 and 3000, each measured from the start rather than from the previous
// tick. After stop, 5000 more ms add nothing. The single-shot timer fires once within 1000 ms and
// then reports inactive.
void TestVendralClientBasics::clockTimerKeepsItsPhase()
{
    ManualClock clock;
    QList<qint64> ticks;
    ClockTimer timer(clock);
    timer.setInterval(1000);
    QObject::connect(&timer, &ClockTimer::timeout, &timer, [&] { ticks << clock.nowMs(); });
    timer.start();
    clock.advance(3500);
    QCOMPARE(ticks, (QList<qint64>{1000, 2000, 3000}));
    timer.stop();
    QVERIFY(!timer.isActive());
    clock.advance(5000);
    QCOMPARE(ticks.size(), 3);

    ClockTimer once(clock);
    once.setSingleShot(true);
    int fired = 0;
    QObject::connect(&once, &ClockTimer::timeout, &once, [&] { ++fired; });
    once.start(200);
    clock.advance(1000);
    QCOMPARE(fired, 1);
    QVERIFY(!once.isActive());
}

namespace {
// Three waits of 100, 0 and 50 ms, 150 ms in total. The log marks each resumption so tests can see
// which clock step released it.
QCoro::Task<> sleeper(Clock& clock, QStringList& log)
{
    log << "start";
    co_await clock.sleep(100);
    log << "after 100";
    co_await clock.sleep(0);
    log << "after 0";
    co_await clock.sleep(50);
    log << "after 150";
}
} // namespace

// 99 ms releases nothing, and the last 1 ms releases both the 100 ms wait and the zero wait in the
// same call. Only the final 50 ms finishes the task.
void TestVendralClientBasics::sleepResumesOnTheClock()
{
    ManualClock clock;
    QStringList log;
    auto t = sleeper(clock, log);
    QCOMPARE(log, QStringList{"start"});
    clock.advance(99);
    QCOMPARE(log, QStringList{"start"});
    clock.advance(1);
    QCOMPARE(log, (QStringList{"start", "after 100", "after 0"}));
    clock.advance(50);
    QCOMPARE(log.last(), QString("after 150"));
    QVERIFY(t.isReady());
}

// On the real clock, at least 150 ms must pass. Clock::instance starts as the system clock, and
// setInstance returns the previous one, which is restored so later code is unaffected.
void TestVendralClientBasics::systemClockSleeps()
{
    QStringList log;
    const qint64 start = Clock::system().nowMs();
    auto t = sleeper(Clock::system(), log);
    QVERIFY(QTest::qWaitFor([&] { return t.isReady(); }, 2000));
    QVERIFY(Clock::system().nowMs() - start >= 150);
    QCOMPARE(&Clock::instance(), &Clock::system());
    ManualClock manual;
    Clock* previous = Clock::setInstance(&manual);
    QCOMPARE(&Clock::instance(), static_cast<Clock*>(&manual));
    Clock::setInstance(previous);
}

namespace {
// Notes each resumption and whether the context was still there at that moment.
QCoro::Task<> contextSleeper(Clock& clock, QObject* context, QList<bool>& resumedWithContext)
{
    // The QPointer turns null when the context is deleted, so the logged bool shows whether the
    // context was alive when the coroutine resumed.
    QPointer<QObject> guard(context);
    co_await clock.sleep(100, context);
    resumedWithContext << !guard.isNull();
}
} // namespace

void TestVendralClientBasics::sleepEndsWithItsContext_data()
{
    QTest::addColumn<bool>("systemClock");
    QTest::addColumn<bool>("contextGoesFirst");
    QTest::newRow("manual clock, context goes mid-wait") << false << true;
    QTest::newRow("manual clock, context outlives the wait") << false << false;
    QTest::newRow("system clock, context goes mid-wait") << true << true;
    QTest::newRow("system clock, context outlives the wait") << true << false;
}

// A wait tied to its owner ends inside the owner's destruction, so the frame that waited
// is freed even when nothing turns the clock again, and it never resumes a second time.
void TestVendralClientBasics::sleepEndsWithItsContext()
{
    QFETCH(bool, systemClock);
    QFETCH(bool, contextGoesFirst);
    ManualClock manual;
    // The manual clock exists in every row. Advancing it when the system clock was chosen has no
    // effect on the wait.
    Clock& clock = systemClock ? Clock::system() : manual;
    auto* context = new QObject;
    QList<bool> resumed;
    auto t = contextSleeper(clock, context, resumed);
    QVERIFY(resumed.isEmpty());
    // When the context is deleted first, the coroutine resumes inside the delete with the guard
    // already null, and the manual clock holds nothing more.
    if (contextGoesFirst) {
        delete context;
        // At once, inside the deletion, without a turn of the event loop or the clock.
        QCOMPARE(resumed, QList<bool>{false});
        QVERIFY(t.isReady());
        QCOMPARE(manual.pendingCount(), 0);
    }
    manual.advance(100);
    // On the system clock, the 100 ms wait needs real time, so the test waits 200 ms.
    if (systemClock)
        QTest::qWait(200);
    QCOMPARE(resumed.size(), 1);
    // The wait ends exactly once either way. It ends with the context alive only when the context
    // outlived the 100 ms.
    QCOMPARE(resumed.first(), !contextGoesFirst);
    // Deleting the context after a finished wait must not resume the coroutine again, which is
    // checked next.
    if (!contextGoesFirst)
        delete context;
    QCoreApplication::processEvents();
    QCOMPARE(resumed.size(), 1);
    QVERIFY(t.isReady());
}

// Delivery is queued to the event loop. Whoever is listening when the queue runs hears the value,
// and a value added with no listener is lost. A cancelled subscription and a listener whose
// context is gone hear nothing later.
void TestVendralClientBasics::streamDeliversLaterToPresentListeners()
{
    QObject owner;
    BroadcastStream<int> stream(&owner);
    QList<int> first, late;
    QObject listenerA;
    stream.add(1); // nobody listens when it is delivered: lost
    QCoreApplication::processEvents();
    stream.listen(&listenerA, [&](const int& v) { first << v; });
    stream.add(2);
    QVERIFY(first.isEmpty()); // not during the call
    // A listener present at delivery hears it, even if it came after the add.
    QObject listenerB;
    stream.listen(&listenerB, [&](const int& v) { late << v; });
    QCoreApplication::processEvents();
    QCOMPARE(first, QList<int>{2});
    QCOMPARE(late, QList<int>{2});

    // Cancelled before 3 is added, so "first" never gains 30.
    auto sub = stream.listen(&listenerA, [&](const int& v) { first << v * 10; });
    sub.cancel();
    {
        // This context is destroyed before add(3), so late never gains -3.
        QObject gone;
        stream.listen(&gone, [&](const int& v) { late << -v; });
    }
    stream.add(3);
    QCoreApplication::processEvents();
    QCOMPARE(first, (QList<int>{2, 3}));
    QCOMPARE(late, (QList<int>{2, 3}));
}

// An add queued before close is still delivered ahead of the done call, and an add after close is
// dropped. Listening on a closed stream gets its done call on the next event processing.
void TestVendralClientBasics::streamEndsOnClose()
{
    QObject owner;
    BroadcastStream<void> stream(&owner);
    QObject listener;
    QStringList log;
    stream.listen(
        &listener, [&] { log << "event"; }, [&] { log << "done"; });
    stream.add();
    stream.close();
    stream.add(); // after close: nothing
    QVERIFY(log.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(log, (QStringList{"event", "done"}));
    stream.listen(
        &listener, [&] { log << "event"; }, [&] { log << "done at once"; });
    QCoreApplication::processEvents();
    QCOMPARE(log.last(), QString("done at once"));

    // A stream that goes with its owner tells its listeners.
    int told = 0;
    {
        // The stream is deleted directly while its listener lives on, and the listener's done
        // callback runs exactly once.
        QObject shortLived;
        auto* s = new BroadcastStream<int>(&shortLived);
        s->listen(
            &listener, [](const int&) {}, [&] { ++told; });
        delete s;
    }
    QCOMPARE(told, 1);
}

namespace {
// The stream is a member, so deleting a StreamOwner destroys the stream it is delivering from.
struct StreamOwner : QObject {
    BroadcastStream<int> stream{this};
};
} // namespace

void TestVendralClientBasics::streamSurvivesListenerDeletingItsOwner()
{
    // The page's account-deleted handler may delete the client, and the stream
    // with it, in the middle of a delivery.
    auto* owner = new StreamOwner;
    QObject listener;
    QStringList log;
    // This listener deletes the owner, and with it the stream, during delivery. The second
    // listener's value is not delivered, but its done callback still runs, giving "first 1" then
    // "done".
    owner->stream.listen(&listener, [&](const int& v) {
        log << QString("first %1").arg(v);
        delete owner;
    });
    owner->stream.listen(
        &listener, [&](const int& v) { log << QString("second %1").arg(v); }, [&] { log << "done"; });
    owner->stream.add(1);
    QCoreApplication::processEvents();
    QCOMPARE(log, (QStringList{"first 1", "done"}));
}

// A core application without GUI is enough here, since the clocks, timers and streams only need an
// event loop.
QTEST_GUILESS_MAIN(TestVendralClientBasics)
#include "tst_vendral_client_basics.moc"
