// The reconnection grace with a real server that goes away (and comes back),
// the countdown driven by a manual clock.

#include "support/client_session_fixture.h"
#include "support/room_maps.h"

using namespace clientfx;
using namespace room_maps;

class TestVendralClientGrace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countdownThenGivenUp();
    void laterDropKeepsFirstDeadline();
    void reconnectionAt30sKeepsRoom();
    void heldRequestsGoOutBeforeReconnectListeners();
    void managerGivingUpEndsSession();
    void dropWithoutRoomStartsNoCountdown();

private:
    // Connects, enters a room and lets its pacing run out.
    void enterRoom()
    {
        // The killable heartbeat lets killServer end the server process abruptly, so the client
        // sees a dropped connection rather than a clean close.
        QVERIFY(m_s->startPeer(SocketIoPeerProcess::withKillableHeartbeat()));
        QVERIFY(m_s->connect("Ana"));
        // myPlayerId is dereferenced here, so this relies on the connect above having succeeded.
        QVERIFY(m_s->pushRoom(
            room({.phase = "playing", .seats = {{.id = *m_s->client->myPlayerId(), .current = true}}})));
        // One second on the manual clock covers the settle and pacing waits of the single pushed
        // state, so the countdown later runs with an idle queue.
        m_s->clock.advance(1000);
        QVERIFY(!m_s->client->processingQueue());
    }
    // Its QVERIFY only returns from this helper, which is why each test checks
    // QTest::currentTestFailed after calling it.
    void killServer()
    {
        m_s->peer.kill();
        QVERIFY(QTest::qWaitFor([&] { return m_s->client->isReconnecting(); },
                                SocketIoPeerProcess::kKilledServerSeenWithinMs));
    }
    VendralClient& c() { return *m_s->client; }

    // A new Session is made in init and dropped in cleanup, so each test starts with its own
    // server and client.
    std::unique_ptr<Session> m_s;
};

void TestVendralClientGrace::init()
{
    m_s = std::make_unique<Session>();
    // Retry delays of 100 to 200 ms let the socket manager's attempts happen well inside the
    // real-time waits these tests use.
    VendralClientTestAccess::setOptionsHook([](EventSocketOptions& o) {
        o.reconnectionDelayMs = 100;
        o.reconnectionDelayMaxMs = 200;
    });
}

void TestVendralClientGrace::cleanup()
{
    m_s.reset();
}

void TestVendralClientGrace::countdownThenGivenUp()
{
    enterRoom();
    if (QTest::currentTestFailed())
        return;
    killServer();
    if (QTest::currentTestFailed())
        return;
    // The countdown starts at its full 60 seconds as soon as reconnecting is seen, while the room
    // is still kept.
    QCOMPARE(c().reconnectSecondsLeft(), 60);
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Reconnecting network...")));
    QVERIFY(!c().errorMessage());
    QVERIFY(!c().isConnecting());
    QVERIFY(c().room());

    NotifyCounter n(c());
    QList<int> shown;
    QList<int> notified;
    // Each tick moves the manual clock one second and records the seconds shown and the
    // notifications that tick caused.
    for (int tick = 1; tick <= 60; ++tick) {
        const int before = n.count;
        m_s->clock.advance(1000); // runs synchronously: only the ticks notify here
        shown << c().reconnectSecondsLeft();
        notified << n.count - before;
    }
    // Ticks 1 to 59 show 59 down to 1; tick 60 still shows 1, and giving up only comes on tick 61.
    QList<int> expected;
    for (int s = 59; s >= 1; --s)
        expected << s;
    expected << 1;
    QCOMPARE(shown, expected);
    QCOMPARE(notified.last(), 0); // 1 again: no change, no notification
    QCOMPARE(notified.first(), 1);
    QVERIFY(c().room());
    QVERIFY(c().isReconnecting());

    m_s->clock.advance(1000); // the 61st tick
    QVERIFY(!c().room());
    QVERIFY(!c().isReconnecting());
    QVERIFY(!c().isConnecting());
    QVERIFY(!c().myPlayerId());
    QCOMPARE(c().queuedRoomCount(), 0);
    // Once the client has given up, the seconds left go back to 60 and the deadline is cleared,
    // the same values as when no countdown ever started.
    QCOMPARE(c().reconnectSecondsLeft(), 60);
    QVERIFY(!c().reconnectDeadline());
    QVERIFY(!GameSpeed::roomSpeedActive());
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Reconnection timed out.")));
    QCOMPARE(c().errorMessage(), std::optional<QString>(QString("Left the game due to timeout.")));
    QVERIFY(!c().socket()->active());
    // Nothing ticks any more.
    const int after = n.count;
    // Five more seconds with no notification show that the countdown timer stopped when the client
    // gave up.
    m_s->clock.advance(5000);
    QCOMPARE(n.count, after);
}

void TestVendralClientGrace::laterDropKeepsFirstDeadline()
{
    enterRoom();
    if (QTest::currentTestFailed())
        return;
    killServer();
    if (QTest::currentTestFailed())
        return;
    // This deadline is taken right after the first drop, and the manager's later failed attempts
    // are compared against it.
    const auto deadline = c().reconnectDeadline();
    QVERIFY(deadline);
    m_s->clock.advance(20000);
    QCOMPARE(c().reconnectSecondsLeft(), 40);
    // The manager's next attempts count as drops too; none moves the deadline.
    const int attempts = c().socket()->manager()->reconnectAttempts();
    // Waiting for at least two more attempts in real time makes sure that repeated drops really
    // occur during the grace.
    QVERIFY(QTest::qWaitFor([&] { return c().socket()->manager()->reconnectAttempts() >= attempts + 2; },
                            SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QCOMPARE(c().reconnectDeadline(), deadline);
    QCOMPARE(c().reconnectSecondsLeft(), 40);
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Reconnecting network...")));
    // This brings the total to 60 seconds since the drop: 1 is still shown and the room kept, and
    // the next second gives up.
    m_s->clock.advance(40000);
    QCOMPARE(c().reconnectSecondsLeft(), 1);
    QVERIFY(c().room());
    m_s->clock.advance(1000);
    QVERIFY(!c().room());
    QCOMPARE(c().errorMessage(), std::optional<QString>(QString("Left the game due to timeout.")));
}

void TestVendralClientGrace::reconnectionAt30sKeepsRoom()
{
    enterRoom();
    if (QTest::currentTestFailed())
        return;
    const RoomPtr inRoom = c().room();
    const QString firstId = *c().myPlayerId();
    killServer();
    if (QTest::currentTestFailed())
        return;
    // Halfway through the grace, 30 seconds stay shown until the server comes back.
    m_s->clock.advance(30000);
    QCOMPARE(c().reconnectSecondsLeft(), 30);
    QVERIFY(m_s->restartPeer());
    QVERIFY(QTest::qWaitFor([&] { return !c().isReconnecting(); },
                            SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QVERIFY(m_s->peer.waitFor("connection"));
    QCOMPARE(c().reconnectSecondsLeft(), 60);
    QVERIFY(!c().reconnectDeadline());
    QCOMPARE(c().room(), inRoom);
    QVERIFY(c().myPlayerId());
    // The reconnected socket gets a new player id, yet the room object is still the same one.
    QVERIFY(*c().myPlayerId() != firstId);
    QVERIFY(!c().errorMessage());
    // The countdown is gone for good.
    m_s->clock.advance(120000);
    QCOMPARE(c().room(), inRoom);
}

void TestVendralClientGrace::heldRequestsGoOutBeforeReconnectListeners()
{
    enterRoom();
    if (QTest::currentTestFailed())
        return;
    killServer();
    if (QTest::currentTestFailed())
        return;
    // Made while the connection is down: held by the socket.
    c().endTurn();
    c().sendChat("held");
    // Code that reacts to the reconnection sends at once: a listener of the
    // change notification and one of the socket manager's "reconnect".
    bool notified = false;
    // The lambda sends only once, at the first change notification after reconnecting has ended.
    QObject::connect(&c(), &VendralClient::changed, &c(), [&] {
        if (!notified && !c().isReconnecting()) {
            notified = true;
            c().sendChat("from listener");
        }
    });
    c().socket()->manager()->on("reconnect", [&](const QJsonArray&) { c().passAction(); });
    QVERIFY(m_s->restartPeer());
    QVERIFY(QTest::qWaitFor([&] { return !c().isReconnecting(); },
                            SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QVERIFY(notified);

    QStringList got;
    // The server's reports are read in order: the first two must be the held requests, in the
    // order they were made.
    for (int i = 0; i < 4; ++i) {
        const auto ev = m_s->peer.waitFor("event");
        QVERIFY(ev);
        const QJsonArray args = ev->value("args").toArray();
        // Only a first argument with a text field adds its text, so a held chat appears as
        // "chat:send held".
        const QString text = args.isEmpty() ? QString() : args.at(0).toObject().value("text").toString();
        got << ev->value("name").toString() + (text.isEmpty() ? QString() : " " + text);
    }
    QCOMPARE(got.mid(0, 2), (QStringList{"turn:end", "chat:send held"}));
    QStringList listeners = got.mid(2);
    // The two listeners can run in either order, so only their set is compared.
    listeners.sort();
    QCOMPARE(listeners, (QStringList{"chat:send from listener", "turn:pass-action"}));
}

void TestVendralClientGrace::managerGivingUpEndsSession()
{
    // This overrides the hook from init: two attempts at 50 ms make the manager give up quickly.
    VendralClientTestAccess::setOptionsHook([](EventSocketOptions& o) {
        o.reconnectionAttempts = 2;
        o.reconnectionDelayMs = 50;
        o.reconnectionDelayMaxMs = 50;
    });
    enterRoom();
    if (QTest::currentTestFailed())
        return;
    killServer();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(c().reconnectSecondsLeft(), 60);
    // No clock moves: the manager's "reconnect_failed" alone gives up.
    QVERIFY(QTest::qWaitFor([&] { return !c().room(); }, SocketIoPeerProcess::kKilledServerSeenWithinMs));
    // Giving up through the manager shows the same messages as giving up through the clock.
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Reconnection timed out.")));
    QCOMPARE(c().errorMessage(), std::optional<QString>(QString("Left the game due to timeout.")));
    QVERIFY(!c().isReconnecting());
    QVERIFY(!c().myPlayerId());
    QVERIFY(!c().reconnectDeadline());
}

void TestVendralClientGrace::dropWithoutRoomStartsNoCountdown()
{
    QVERIFY(m_s->startPeer(SocketIoPeerProcess::withKillableHeartbeat()));
    QVERIFY(m_s->connect("Ana"));
    m_s->peer.kill();
    // Without a room, a drop clears the player id at once instead of keeping it through a
    // countdown.
    QVERIFY(
        QTest::qWaitFor([&] { return !c().myPlayerId(); }, SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Disconnected.")));
    // The manager retries on its own; each failed attempt outside a room is a
    // connect error of a first connect, and no countdown starts.
    const int attempts = c().socket()->manager()->reconnectAttempts();
    QVERIFY(QTest::qWaitFor([&] { return c().socket()->manager()->reconnectAttempts() >= attempts + 2; },
                            SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QVERIFY(c().errorMessage());
    // QVERIFY2 prints the actual message if it does not start with the expected prefix.
    QVERIFY2(c().errorMessage()->startsWith("Connection error: "), qPrintable(*c().errorMessage()));
    QVERIFY(!c().isReconnecting());
    QVERIFY(!c().reconnectDeadline());
    QCOMPARE(c().reconnectSecondsLeft(), 60);
    NotifyCounter n(c());
    // 70 seconds, more than the 60-second grace, pass without a single notification, so no
    // countdown timer is running.
    m_s->clock.advance(70000);
    QCOMPARE(n.count, 0);
    // The server back: the manager's retry connects, the error line stays.
    QVERIFY(m_s->restartPeer());
    QVERIFY(QTest::qWaitFor([&] { return c().myPlayerId().has_value(); },
                            SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Successfully connected!")));
    // The connection error from the failed retries is still set after the successful connect.
    QVERIFY(c().errorMessage());
}

CLIENT_SESSION_TEST_MAIN(TestVendralClientGrace)
#include "tst_vendral_client_grace.moc"
