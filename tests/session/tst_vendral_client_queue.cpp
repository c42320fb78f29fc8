// The room-update queue against a real server pushing bursts of states, with
// time driven by a manual clock: order, cap, backlog, pacing, game end.

#include "support/client_session_fixture.h"
#include "support/room_maps.h"

#include <QThread>

using namespace clientfx;
using namespace room_maps;

namespace {

struct Applied {
    QString code;
    QString phase;
    qint64 at;
};

} // namespace

class TestVendralClientQueue : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstStateThenShortPause();
    void twentyFourWaitingAppliedInOrder();
    void twentyFifthLeavesOnlyItself();
    void backlogDropsEveryWait();
    void stateComingWhileBehindGoesToNewest();
    void skippedGameEndIsToldOnce_data();
    void skippedGameEndIsToldOnce();
    void fullestRoomsStreamedKeepOnlyTheNewest();
    void statesReadTogetherWhileBehindReadOnce_data();
    void statesReadTogetherWhileBehindReadOnce();
    void stateComingAloneWhileBehindWaitsUnread_data();
    void stateComingAloneWhileBehindWaitsUnread();
    void pacing_data();
    void pacing();
    void backlogPacingRule_data();
    void backlogPacingRule();
    void gameFinishedOncePerGameAfterNotification();
    void gameEndToldOncePerGame_data();
    void gameEndToldOncePerGame();
    void addingBotLineClearedByEnoughBots();
    void lobbyGuidanceClearedAtTwoPlayers();
    void roomSpeedFollowsAppliedState();
    void droppedRoomLetsCurrentWaitFinish();
    void clientGoneDuringWait();
    void logDifferenceIsFoundWithEachAppliedRoom();

private:
    void burst(const QList<QJsonObject>& rooms)
    {
        QJsonArray items;
        for (const auto& r : rooms)
            items.append(QJsonArray{r});
        m_s->peer.send({{"cmd", "burst"}, {"name", "room:update"}, {"items", items}});
    }
    // Waits (real time) until `n` states have been applied or are queued.
    bool arrived(int n)
    {
        return QTest::qWaitFor([&] { return int(m_applied.size()) + m_s->client->queuedRoomCount() >= n; },
                               5000);
    }
    // Runs the clock until the queue is idle.
    void drain()
    {
        for (int i = 0; i < 10000 && m_s->client->processingQueue(); ++i) {
            m_s->clock.advanceToNext();
            QCoreApplication::processEvents();
        }
    }
    QStringList codes() const
    {
        QStringList out;
        for (const auto& a : m_applied)
            out << a.code;
        return out;
    }
    static QJsonObject lobby(const QString& code, int players = 1)
    {
        Room r{.code = code, .phase = "lobby"};
        for (int i = 0; i < players; ++i)
            r.seats.append(Seat{.id = QString("p%1").arg(i)});
        return room(r);
    }

    std::unique_ptr<Session> m_s;
    QList<Applied> m_applied;
};

// One server for the whole class; every test gets a new client of it.
void TestVendralClientQueue::init()
{
    m_applied.clear();
    if (!m_s) {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->startPeer());
    }
    m_s->client.reset();
    GameSpeed::resetForTesting();
    m_s->peer.clearReports();
    QVERIFY(m_s->connect("Ana"));
    QObject::connect(m_s->client.get(), &VendralClient::changed, m_s->client.get(), [this] {
        const RoomPtr r = m_s->client->room();
        if (r && (m_applied.isEmpty() || m_applied.last().code != r->roomCode ||
                  m_applied.last().phase != r->phase))
            m_applied.append({r->roomCode, r->phase, m_s->clock.nowMs()});
    });
}

void TestVendralClientQueue::cleanup()
{
    m_s->client.reset();
}

void TestVendralClientQueue::cleanupTestCase()
{
    m_s.reset();
}

void TestVendralClientQueue::firstStateThenShortPause()
{
    burst({lobby("A"), lobby("B")});
    QVERIFY(arrived(2));
    QCOMPARE(codes(), QStringList{"A"}); // applied at once, on arrival
    QCOMPARE(m_s->client->queuedRoomCount(), 1);
    drain();
    QCOMPARE(codes(), (QStringList{"A", "B"}));
    // Settle 150 ms and 100 ms for a state outside play (room factor 1.0).
    QCOMPARE(m_applied.at(1).at - m_applied.at(0).at, 250);
    QVERIFY(!m_s->client->processingQueue());
    QCOMPARE(m_s->client->queuedRoomCount(), 0);
}

void TestVendralClientQueue::twentyFourWaitingAppliedInOrder()
{
    QList<QJsonObject> rooms{lobby("S00")};
    QStringList expected{"S00"};
    for (int i = 1; i <= 24; ++i) {
        const QString code = QString("S%1").arg(i, 2, 10, QChar('0'));
        rooms << lobby(code);
        expected << code;
    }
    burst(rooms);
    QVERIFY(arrived(25));
    QCOMPARE(m_s->client->queuedRoomCount(), 24);
    drain();
    QCOMPARE(codes(), expected);
}

void TestVendralClientQueue::twentyFifthLeavesOnlyItself()
{
    QList<QJsonObject> rooms{lobby("S00")};
    for (int i = 1; i <= 25; ++i)
        rooms << lobby(QString("S%1").arg(i, 2, 10, QChar('0')));
    burst(rooms);
    // Events arrive in order: once the marker is handled, so is the burst.
    m_s->peer.send({{"cmd", "emit"}, {"name", "game:message"}, {"args", QJsonArray{"marker"}}});
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->infoMessage() == std::optional<QString>("marker"); },
                            5000));
    QCOMPARE(m_s->client->queuedRoomCount(), 1);
    drain();
    QCOMPARE(codes(), (QStringList{"S00", "S25"}));
}

void TestVendralClientQueue::backlogDropsEveryWait()
{
    QList<QJsonObject> rooms{lobby("S00")};
    for (int i = 1; i <= 20; ++i)
        rooms << lobby(QString("S%1").arg(i, 2, 10, QChar('0')));
    burst(rooms);
    QVERIFY(arrived(21));
    QCOMPARE(m_s->client->queuedRoomCount(), 20);
    // The wait under way ends at its next step; then states go back to back
    // until fewer than 16 wait.
    m_s->clock.advance(49);
    QCOMPARE(m_applied.size(), 1);
    m_s->clock.advance(1);
    QCOMPARE(m_applied.size(), 6);
    for (int i = 1; i < 6; ++i)
        QCOMPARE(m_applied.at(i).at - m_applied.at(0).at, 50);
    QCOMPARE(m_s->client->queuedRoomCount(), 15);
    drain();
    QCOMPARE(m_applied.size(), 21);
    QCOMPARE(m_applied.at(6).at - m_applied.at(5).at, 250);
}

// After the backlog the waiting states are still shown one by one, as long as the server
// stops; a state that comes while they wait makes the queue skip to it.
void TestVendralClientQueue::stateComingWhileBehindGoesToNewest()
{
    QList<QJsonObject> rooms{lobby("S00")};
    for (int i = 1; i <= 20; ++i)
        rooms << lobby(QString("S%1").arg(i, 2, 10, QChar('0')));
    burst(rooms);
    QVERIFY(arrived(21));
    m_s->clock.advance(50);
    QCOMPARE(m_applied.size(), 6);
    QCOMPARE(m_s->client->queuedRoomCount(), 15);
    burst({lobby("NEW")});
    QVERIFY(arrived(22));
    // The wait under way ends at its next step and the newest state is the next one shown.
    m_s->clock.advance(150);
    QCOMPARE(codes().last(), QString("NEW"));
    QVERIFY(m_s->client->roomJumpedTo()); // the table goes to it without motion
    QCOMPARE(m_applied.size(), 7);
    QCOMPARE(m_s->client->queuedRoomCount(), 0);
    drain();
    QCOMPARE(m_applied.size(), 7);
    // Caught up: a later state waits its turn again.
    burst({lobby("A"), lobby("B")});
    QVERIFY(arrived(9));
    drain();
    QCOMPARE(codes().mid(7), (QStringList{"A", "B"}));
    QVERIFY(!m_s->client->roomJumpedTo());
}

void TestVendralClientQueue::skippedGameEndIsToldOnce_data()
{
    QTest::addColumn<QStringList>("phases"); // of the states skipped, then the one shown
    QTest::addColumn<QStringList>("told");
    QTest::newRow("skipped end, playing again")
        << QStringList{"playing", "finished", "playing"} << QStringList{"X1"};
    QTest::newRow("skipped end, shown finished")
        << QStringList{"finished", "finished", "finished"} << QStringList{"X0"};
    QTest::newRow("two games ended among the skipped")
        << QStringList{"finished", "lobby", "playing", "finished", "lobby"} << QStringList{"X0", "X3"};
    QTest::newRow("no end") << QStringList{"playing", "lobby", "playing"} << QStringList{};
}

// The cap and the skip to the newest leave states undrawn; the end of a game one of them
// reached is told all the same, once.
void TestVendralClientQueue::skippedGameEndIsToldOnce()
{
    QFETCH(QStringList, phases);
    QFETCH(QStringList, told);
    QStringList finished;
    m_s->client->gameFinishedStream().listen(this, [&](const RoomPtr& r) { finished << r->roomCode; });
    const Seat me{.id = "me", .current = true};
    QList<QJsonObject> rooms;
    for (int i = 0; i <= 20; ++i)
        rooms << room({.code = QString("S%1").arg(i, 2, 10, QChar('0')), .phase = "playing", .seats = {me}});
    burst(rooms);
    QVERIFY(arrived(21));
    m_s->clock.advance(50);
    QCOMPARE(m_s->client->queuedRoomCount(), 15);
    QList<QJsonObject> late;
    for (int i = 0; i < phases.size(); ++i)
        late << room({.code = QString("X%1").arg(i), .phase = phases[i], .seats = {me}});
    burst(late);
    // Counting arrivals would not do: those read together with a later one may go unread.
    m_s->peer.send({{"cmd", "emit"}, {"name", "game:message"}, {"args", QJsonArray{"late marker"}}});
    QVERIFY(QTest::qWaitFor(
        [&] { return m_s->client->infoMessage() == std::optional<QString>("late marker"); }, 5000));
    drain();
    QCoreApplication::processEvents();
    QCOMPARE(codes().last(), QString("X%1").arg(phases.size() - 1));
    QVERIFY(m_applied.size() < 21 + phases.size());
    QCOMPARE(finished, told);

    // The same through the cap: 26 waiting states leave only the newest.
    finished.clear();
    rooms.clear();
    for (int i = 0; i < 26; ++i)
        rooms << room(
            {.code = QString("C%1").arg(i), .phase = i == 10 ? "finished" : "lobby", .seats = {me}});
    burst(rooms);
    m_s->peer.send({{"cmd", "emit"}, {"name", "game:message"}, {"args", QJsonArray{"marker"}}});
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->infoMessage() == std::optional<QString>("marker"); },
                            5000));
    QCOMPARE(m_s->client->queuedRoomCount(), 1);
    drain();
    QCoreApplication::processEvents();
    QCOMPARE(codes().last(), QString("C25"));
    QCOMPARE(finished, QStringList{"C10"});
}

// The fullest rooms the caps allow, two in turn every 50-100 ms (real time, mirrored on the
// session's clock): the session shows far fewer states than were sent, never falls behind by
// more than a moment, and tells the end of the game that one of the skipped states reached.
void TestVendralClientQueue::fullestRoomsStreamedKeepOnlyTheNewest()
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers one of these rooms takes over a second to read, so the stream's
    // real-time figures say nothing there; the queue's rules are the other cases' to hold.
    QSKIP("the fullest rooms in real time are for the normal build");
#endif
    constexpr int kSent = 40;
    constexpr int kFinishedAt = 30;
    QSet<int> shown;
    QObject::connect(m_s->client.get(), &VendralClient::changed, m_s->client.get(), [&] {
        if (const RoomPtr& r = m_s->client->room())
            shown.insert(r->turn->round);
    });
    QList<int> finished;
    m_s->client->gameFinishedStream().listen(this, [&](const RoomPtr& r) { finished << r->turn->round; });
    m_s->peer.send({{"cmd", "streamRooms"}, {"count", kSent}, {"finishedAt", kFinishedAt}});
    QElapsedTimer real;
    real.start();
    qint64 mirrored = 0;
    const auto turn = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = real.elapsed();
        m_s->clock.advance(now - mirrored);
        mirrored = now;
    };
    while (!m_s->peer.has("streamEnded") && real.elapsed() < 60000)
        turn();
    QVERIFY(m_s->peer.has("streamEnded"));
    const qint64 endedAt = m_s->clock.nowMs();
    while (!shown.contains(kSent) && real.elapsed() < 90000)
        turn();
    QVERIFY(shown.contains(kSent));
    // On a quiet machine the last state comes within a settle wait and a wait step of the end
    // (0.1-0.2 s); the paced tail this guards against took about 30 s. The bound is that far
    // from both because the frames are read in real time, and a machine busy with other tests
    // reads 40 rooms of this size seconds late.
    QVERIFY2(m_s->clock.nowMs() - endedAt < 10000, qPrintable(QString::number(m_s->clock.nowMs() - endedAt)));
    QCOMPARE(m_s->client->queuedRoomCount(), 0);
    // About half are shown on a quiet machine; a machine busy with other tests delays the
    // server's own timers, so its states come further apart and more of them are shown.
    QVERIFY2(shown.size() <= kSent * 3 / 4, qPrintable(QString::number(shown.size())));
    QCoreApplication::processEvents();
    QCOMPARE(finished, QList<int>{kFinishedAt});
}

void TestVendralClientQueue::statesReadTogetherWhileBehindReadOnce_data()
{
    QTest::addColumn<bool>("behind");
    QTest::addColumn<QStringList>("sent"); // phases of the states X<i>; "notice" for a game message
    QTest::addColumn<int>("unread");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("behind") << true << QStringList{"playing", "playing", "playing", "playing"} << 3
                            << QStringList{};
    QTest::newRow("behind, a notice between")
        << true << QStringList{"playing", "playing", "notice", "playing", "playing"} << 2 << QStringList{};
    QTest::newRow("behind, a game's end among them")
        << true << QStringList{"playing", "finished", "playing", "playing"} << 1 << QStringList{"X1"};
    QTest::newRow("behind, two games ended among them")
        << true << QStringList{"finished", "lobby", "playing", "playing", "finished", "lobby"} << 1
        << QStringList{"X0", "X4"};
    // A lobby makes the room's next deal a new game: it is never left unread.
    QTest::newRow("behind, lobbies among them")
        << true << QStringList{"playing", "lobby", "lobby", "playing"} << 1 << QStringList{};
    QTest::newRow("keeping up") << false << QStringList{"playing", "playing", "playing", "playing"} << 0
                                << QStringList{};
}

// States the server wrote while the client was busy arrive in one read. While the queue is
// behind it would skip all but the newest of them: those go unread, with the order of what
// came between them and every game end a skipped state reached kept. While it keeps up,
// every state is read and shown.
void TestVendralClientQueue::statesReadTogetherWhileBehindReadOnce()
{
    QFETCH(bool, behind);
    QFETCH(QStringList, sent);
    QFETCH(int, unread);
    QFETCH(QStringList, told);
    QStringList finished;
    m_s->client->gameFinishedStream().listen(this, [&](const RoomPtr& r) { finished << r->roomCode; });
    QStringList notices;
    QObject::connect(m_s->client.get(), &VendralClient::changed, m_s->client.get(), [&] {
        const auto info = m_s->client->infoMessage();
        if (info && (notices.isEmpty() || notices.last() != *info))
            notices << *info;
    });
    const Seat me{.id = "me", .current = true};
    int waitingBefore = 0;
    if (behind) {
        QList<QJsonObject> rooms;
        for (int i = 0; i <= 20; ++i)
            rooms << room(
                {.code = QString("S%1").arg(i, 2, 10, QChar('0')), .phase = "lobby", .seats = {me}});
        burst(rooms);
        QVERIFY(arrived(21));
        m_s->clock.advance(50);
        waitingBefore = m_s->client->queuedRoomCount();
        QCOMPARE(waitingBefore, 15);
    }
    const auto emitOne = [&](const QString& name, const QJsonValue& arg) {
        m_s->peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{arg}}});
    };
    // The lead goes on its own (a poll under way takes it); the client does not read while
    // the rest are written.
    emitOne("game:message", "lead");
    QStringList states;
    for (int i = 0; i < sent.size(); ++i) {
        if (sent[i] == "notice") {
            emitOne("game:message", "notice");
            continue;
        }
        states << QString("X%1").arg(i);
        emitOne("room:update", room({.code = states.last(), .phase = sent[i], .seats = {me}}));
    }
    emitOne("game:message", "marker");
    QThread::msleep(1000);
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->infoMessage() == std::optional<QString>("marker"); },
                            Session::kSlowMachineMs));

    QCOMPARE(m_s->client->socket()->supersededCount(), quint64(unread));
    const int read = int(states.size()) - unread;
    QCOMPARE(m_s->client->queuedRoomCount(), behind ? waitingBefore + read : read - 1);
    QCOMPARE(notices.mid(notices.indexOf("lead")), sent.contains("notice")
                                                       ? (QStringList{"lead", "notice", "marker"})
                                                       : (QStringList{"lead", "marker"}));
    drain();
    QCoreApplication::processEvents();
    if (behind)
        QCOMPARE(codes().last(), states.last());
    else
        QCOMPARE(codes(), states);
    QCOMPARE(finished, told);
}

void TestVendralClientQueue::stateComingAloneWhileBehindWaitsUnread_data()
{
    QTest::addColumn<bool>("leave"); // the room is left while a state waits unread
    QTest::newRow("shown") << false;
    QTest::newRow("left") << true;
}

// At the stream's pace states come one per read. While the queue is behind the newest waits
// unread in the socket: a refusal after it is told meanwhile, one after it drops it unread,
// the queue reads it when it looks, and a room left meanwhile takes it along.
void TestVendralClientQueue::stateComingAloneWhileBehindWaitsUnread()
{
    QFETCH(bool, leave);
    const Seat me{.id = "me", .current = true};
    QList<QJsonObject> rooms;
    for (int i = 0; i <= 20; ++i)
        rooms << room({.code = QString("S%1").arg(i, 2, 10, QChar('0')), .phase = "lobby", .seats = {me}});
    burst(rooms);
    QVERIFY(arrived(21));
    m_s->clock.advance(50);
    QCOMPARE(m_s->client->queuedRoomCount(), 15);
    EventSocket* socket = m_s->client->socket();
    const auto pushAlone = [&](const QString& code, const QString& phase) {
        m_s->peer.send({{"cmd", "emit"},
                        {"name", "room:update"},
                        {"args", QJsonArray{room({.code = code, .phase = phase, .seats = {me}})}}});
    };
    pushAlone("Y", "playing");
    QVERIFY(QTest::qWaitFor([&] { return socket->holding(); }, Session::kSlowMachineMs));
    QCOMPARE(m_s->client->queuedRoomCount(), 16); // counted as waiting, not read
    // A refusal is told while the state waits on, still unread.
    const quint64 refusals = m_s->client->refusalCount();
    m_s->peer.send({{"cmd", "emit"}, {"name", "game:error"}, {"args", QJsonArray{"refused"}}});
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->refusalCount() == refusals + 1; },
                            Session::kSlowMachineMs));
    QCOMPARE(m_s->client->errorMessage(), std::optional<QString>("refused"));
    QVERIFY(socket->holding());
    QCOMPARE(m_s->client->queuedRoomCount(), 16);
    pushAlone("Z", "playing");
    QVERIFY(QTest::qWaitFor([&] { return socket->supersededCount() == 1; }, Session::kSlowMachineMs));
    QVERIFY(socket->holding());
    QCOMPARE(m_s->client->queuedRoomCount(), 16);
    if (leave) {
        m_s->client->leaveRoom();
        drain();
        QVERIFY(!m_s->client->room());
        QCOMPARE(m_s->client->queuedRoomCount(), 0);
        QVERIFY(!socket->holding());
        return;
    }
    // The wait under way ends at its next step, as for a state read.
    m_s->clock.advance(150);
    QCOMPARE(codes().last(), QString("Z"));
    QVERIFY(!socket->holding());
    drain();
    QVERIFY(!codes().contains("Y"));
}

// The delays are written out as the milliseconds the table's motion needs, not read from the
// client's constants: a constant changed by mistake shows here.
void TestVendralClientQueue::pacing_data()
{
    QTest::addColumn<QJsonObject>("prev");
    QTest::addColumn<QJsonObject>("next");
    QTest::addColumn<int>("settle");
    QTest::addColumn<int>("delay");

    const QJsonArray oldLog{logEntry("logActionTakePearl", 2), logEntry("logTurnStart", 1)};
    auto withNew = [&](const QStringList& keys) {
        QJsonArray log;
        for (const auto& k : keys)
            log.append(logEntry(k, 9));
        for (const auto& e : oldLog)
            log.append(e);
        return log;
    };
    auto playing = [&](QList<Seat> seats, int actions, QJsonArray log, double speed = 1.0) {
        return room({.code = "G",
                     .phase = "playing",
                     .seats = seats,
                     .turn = {.actionsLeft = actions},
                     .log = log,
                     .speed = speed});
    };
    const Seat me{.id = "me"};
    const Seat meTurn{.id = "me", .current = true};
    const Seat bo{.id = "bo"};
    const Seat boTurn{.id = "bo", .current = true};
    const Seat bot{.id = "bot", .bot = true};
    const Seat botTurn{.id = "bot", .current = true, .bot = true};
    auto botHolding = [](int cards) {
        return Seat{.id = "bot", .current = true, .handCount = cards, .bot = true};
    };

    // Outside play.
    QTest::newRow("lobby to playing") << room({.code = "G", .phase = "lobby", .seats = {meTurn, bot}})
                                      << playing({meTurn, bot}, 3, oldLog) << 150 << 100;
    QTest::newRow("playing to finished")
        << playing({meTurn, bot}, 3, oldLog) << room({.code = "G", .phase = "finished", .seats = {me, bot}})
        << 150 << 100;
    QTest::newRow("lobby to lobby") << room({.code = "G", .phase = "lobby", .seats = {me}})
                                    << room({.code = "G", .phase = "lobby", .seats = {me, bot}}) << 150
                                    << 100;

    // A bot's state.
    QTest::newRow("bot's single action")
        << playing({me, botTurn}, 3, oldLog)
        << playing({me, botHolding(1)}, 2, withNew({"logActionTakePearl"})) << 150 << 1100;
    QTest::newRow("bot's two actions in one state")
        << playing({me, botTurn}, 3, oldLog) << playing({me, botTurn}, 1, withNew({"logActionTakePearl"}))
        << 150 << 2200;
    QTest::newRow("bot took one pearl from the deck")
        << playing({me, botTurn}, 3, oldLog)
        << playing({me, botHolding(1)}, 2, withNew({"logActionTakeDeck"})) << 150 << 900 + 780;
    QTest::newRow("bot took two pearls from the deck")
        << playing({me, botTurn}, 3, oldLog)
        << playing({me, botHolding(2)}, 1, withNew({"logActionTakeDeck", "logActionTakeDeck"})) << 150
        << 900 + 780 * 2;
    QTest::newRow("bot took from the deck, nothing else counted")
        << playing({me, botTurn}, 2, oldLog) << playing({me, botTurn}, 2, withNew({"logActionTakeDeck"}))
        << 150 << 900 + 780;
    QTest::newRow("bot's portal grew")
        << playing({me, botTurn}, 2, oldLog)
        << playing({me, Seat{.id = "bot", .current = true, .portal = characters(100, 1), .bot = true}}, 2,
                   oldLog)
        << 150 << 2200;
    QTest::newRow("bot activated a character")
        << playing({me, botTurn}, 2, oldLog)
        << playing({me, Seat{.id = "bot", .current = true, .activated = characters(100, 1), .bot = true}}, 2,
                   oldLog)
        << 150 << 2200;
    QTest::newRow("bot's turn passes") << playing({me, botTurn}, 0, oldLog)
                                       << playing({meTurn, bot}, 3, withNew({"logTurnStart"})) << 150 << 2500;
    QTest::newRow("bot's turn passes, a refresh on the way")
        << playing({me, botTurn}, 1, oldLog)
        << playing({meTurn, bot}, 3, withNew({"logTurnStart", "logActionRefreshPearls"})) << 150 << 2500;
    QTest::newRow("bot refreshed the market")
        << playing({me, botTurn}, 3, oldLog) << playing({me, botTurn}, 2, withNew({"logActionRefreshPearls"}))
        << 150 << 1780;
    QTest::newRow("bot refreshed and took from the deck")
        << playing({me, botTurn}, 3, oldLog)
        << playing({me, botHolding(1)}, 1, withNew({"logActionTakeDeck", "logActionRefreshPearls"})) << 150
        << 1780;
    QTest::newRow("bot, nothing consumed")
        << playing({me, botTurn}, 2, oldLog) << playing({me, botTurn}, 2, oldLog) << 150 << 400;

    // A human's state.
    QTest::newRow("human's turn passes to a bot")
        << playing({meTurn, bot}, 0, oldLog) << playing({me, botTurn}, 3, withNew({"logTurnStart"})) << 150
        << 2500;
    QTest::newRow("human's turn passes to a bot, a refresh on the way")
        << playing({meTurn, bot}, 1, oldLog)
        << playing({me, botTurn}, 3, withNew({"logTurnStart", "logActionRefreshPearls"})) << 150 << 2500;
    QTest::newRow("human's turn passes to a human")
        << playing({meTurn, bo}, 0, oldLog) << playing({me, boTurn}, 3, withNew({"logTurnStart"})) << 150
        << 2200;
    QTest::newRow("human's turn passes to a human, a refresh on the way")
        << playing({meTurn, bo}, 1, oldLog)
        << playing({me, boTurn}, 3, withNew({"logTurnStart", "logActionRefreshPearls"})) << 150 << 1780;
    QTest::newRow("human refreshed the market")
        << playing({meTurn, bot}, 3, oldLog) << playing({meTurn, bot}, 2, withNew({"logActionRefreshPearls"}))
        << 150 << 1780;
    QTest::newRow("human's own action")
        << playing({meTurn, bot}, 3, oldLog) << playing({meTurn, bot}, 2, withNew({"logActionTakePearl"}))
        << 150 << 400;
    QTest::newRow("human took from the deck")
        << playing({meTurn, bot}, 3, oldLog)
        << playing({Seat{.id = "me", .current = true, .handCount = 2}, bot}, 2,
                   withNew({"logActionTakeDeck", "logActionTakeDeck"}))
        << 150 << 400;
    QTest::newRow("no current player before")
        << playing({me, bot}, 3, oldLog) << playing({meTurn, bot}, 3, oldLog) << 150 << 2200;
    QTest::newRow("no current player after")
        << playing({meTurn, bo}, 3, oldLog) << playing({me, bo}, 3, oldLog) << 150 << 2200;
    QTest::newRow("no current player either side")
        << playing({me, bo}, 3, oldLog) << playing({me, bo}, 2, oldLog) << 150 << 400;

    // The room's factor scales every wait.
    QTest::newRow("scaled by the room's factor 0.6")
        << playing({meTurn, bo}, 0, oldLog) << playing({me, boTurn}, 3, withNew({"logTurnStart"}), 0.6) << 90
        << 1320;
    QTest::newRow("two deck takes by a bot at 0.6")
        << playing({me, botTurn}, 3, oldLog)
        << playing({me, botHolding(2)}, 1, withNew({"logActionTakeDeck", "logActionTakeDeck"}), 0.6) << 90
        << 1476;
}

void TestVendralClientQueue::pacing()
{
    QFETCH(QJsonObject, prev);
    QFETCH(QJsonObject, next);
    QFETCH(int, settle);
    QFETCH(int, delay);
    QJsonObject after = next;
    after.insert("roomCode", "AFTER");
    prev.insert("roomCode", "PREV");
    next.insert("roomCode", "NEXT");
    burst({prev, next, after});
    QVERIFY(arrived(3));
    drain();
    QCOMPARE(codes(), (QStringList{"PREV", "NEXT", "AFTER"}));
    QCOMPARE(m_applied.at(2).at - m_applied.at(1).at, qint64(settle + delay));
}

void TestVendralClientQueue::backlogPacingRule_data()
{
    QTest::addColumn<QJsonObject>("prev");
    QTest::addColumn<QJsonObject>("next");
    QTest::addColumn<int>("delay");
    const QJsonObject turnStart = logEntry("logTurnStart", 1);
    auto state = [&](const QString& phase, QList<Seat> seats, int actions, const QString& newEntry = {}) {
        QJsonArray log{turnStart};
        if (!newEntry.isEmpty())
            log.prepend(logEntry(newEntry, 9));
        return room({.phase = phase, .seats = seats, .turn = {.actionsLeft = actions}, .log = log});
    };
    const Seat a{.id = "a"};
    const Seat aTurn{.id = "a", .current = true};
    const Seat b{.id = "b"};
    const Seat bTurn{.id = "b", .current = true};
    const Seat botTurn{.id = "bot", .current = true, .bot = true};
    QTest::newRow("outside play") << state("lobby", {aTurn, b}, 3) << state("playing", {aTurn, b}, 3) << 50;
    QTest::newRow("quiet in play") << state("playing", {aTurn, b}, 3) << state("playing", {aTurn, b}, 3)
                                   << 100;
    QTest::newRow("a bot's quiet state")
        << state("playing", {a, botTurn}, 3) << state("playing", {a, botTurn}, 3) << 100;
    // What moves on the table keeps its full delay also when behind.
    QTest::newRow("turn changes") << state("playing", {aTurn, b}, 3) << state("playing", {a, bTurn}, 3)
                                  << 2200;
    QTest::newRow("a bot's single action")
        << state("playing", {a, botTurn}, 3) << state("playing", {a, botTurn}, 2) << 1100;
    QTest::newRow("a refresh") << state("playing", {aTurn, b}, 3)
                               << state("playing", {aTurn, b}, 3, "logActionRefreshPearls") << 1780;
    QTest::newRow("a bot's deck take") << state("playing", {a, botTurn}, 3)
                                       << state("playing", {a, botTurn}, 3, "logActionTakeDeck") << 900 + 780;
}

void TestVendralClientQueue::backlogPacingRule()
{
    // Not observable end to end: with 16 waiting the wait itself is skipped.
    QFETCH(QJsonObject, prev);
    QFETCH(QJsonObject, next);
    QFETCH(int, delay);
    const RoomPtr before = RoomState::fromMap(prev);
    const RoomPtr after = RoomState::fromMap(next);
    QCOMPARE(VendralClientTestAccess::pacingDelayMs(before, after, true), delay);
    QCOMPARE(VendralClientTestAccess::pacingDelayMs(nullptr, after, true), 50);
    QCOMPARE(VendralClientTestAccess::pacingDelayMs(nullptr, after, false), 100);
}

void TestVendralClientQueue::gameFinishedOncePerGameAfterNotification()
{
    QStringList seen;
    QObject::connect(m_s->client.get(), &VendralClient::changed, m_s->client.get(), [&] {
        if (m_s->client->room())
            seen << "changed:" + m_s->client->room()->roomCode;
    });
    m_s->client->gameFinishedStream().listen(this,
                                             [&](const RoomPtr& r) { seen << "finished:" + r->roomCode; });
    const Seat me{.id = "me", .current = true};
    burst({room({.code = "P1", .phase = "playing", .seats = {me}}), room({.code = "F1", .phase = "finished"}),
           room({.code = "F2", .phase = "finished"}), room({.code = "L1", .phase = "lobby"}),
           room({.code = "P2", .phase = "playing", .seats = {me}}),
           room({.code = "F3", .phase = "finished"})});
    QVERIFY(arrived(6));
    drain();
    QCoreApplication::processEvents();
    QCOMPARE(seen, (QStringList{"changed:P1", "changed:F1", "finished:F1", "changed:F2", "changed:L1",
                                "changed:P2", "changed:F3", "finished:F3"}));
}

void TestVendralClientQueue::gameEndToldOncePerGame_data()
{
    QTest::addColumn<bool>("behind");      // sent while the queue is far behind
    QTest::addColumn<QStringList>("sent"); // "CODE:phase" states, "closed" for the room closing
    QTest::addColumn<QStringList>("told");
    const QStringList aFinishedBRunning{"A:finished", "B:playing", "A:finished", "B:playing",
                                        "A:finished", "B:playing", "A:finished"};
    const QStringList playAndEnd{"A:playing",  "A:finished", "A:playing",
                                 "A:finished", "A:playing",  "A:finished"};
    const QStringList secondGame{"A:playing", "A:finished", "A:lobby",  "A:playing",
                                 "A:playing", "A:finished", "A:playing"};
    QTest::newRow("a finished room and a running one in turn")
        << false << aFinishedBRunning << QStringList{"A"};
    QTest::newRow("one room's play and its end in turn") << false << playAndEnd << QStringList{"A"};
    QTest::newRow("one room's lobby and its end in turn")
        << false << QStringList{"A:lobby", "A:finished", "A:lobby", "A:finished"} << QStringList{"A"};
    QTest::newRow("a second game in the same room") << false << secondGame << QStringList{"A", "A"};
    QTest::newRow("the room closed and its end sent again")
        << false << QStringList{"A:playing", "A:finished", "closed", "A:finished"} << QStringList{"A"};
    QTest::newRow("two finished rooms back to back")
        << false << QStringList{"A:finished", "B:finished", "B:playing", "B:finished"}
        << QStringList{"A", "B"};
    QTest::newRow("behind: a finished room and a running one in turn")
        << true << aFinishedBRunning << QStringList{"A"};
    QTest::newRow("behind: one room's play and its end in turn") << true << playAndEnd << QStringList{"A"};
    QTest::newRow("behind: a second game in the same room") << true << secondGame << QStringList{"A", "A"};
}

// A game's end is told once, whatever way its states come: a server that sends the states of
// one game over and over has it told once, and a room that plays again after its lobby has
// its next game told too. Behind, the states are skipped or left unread as the queue does.
void TestVendralClientQueue::gameEndToldOncePerGame()
{
    QFETCH(bool, behind);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, told);
    QStringList finished;
    m_s->client->gameFinishedStream().listen(this, [&](const RoomPtr& r) { finished << r->roomCode; });
    const Seat me{.id = "me", .current = true};
    if (behind) {
        QList<QJsonObject> rooms;
        for (int i = 0; i <= 20; ++i)
            rooms << room(
                {.code = QString("S%1").arg(i, 2, 10, QChar('0')), .phase = "playing", .seats = {me}});
        burst(rooms);
        QVERIFY(arrived(21));
        m_s->clock.advance(50);
        QCOMPARE(m_s->client->queuedRoomCount(), 15);
    }
    QJsonArray items;
    for (const QString& state : sent) {
        if (state == "closed") {
            items.append(QJsonArray{QJsonValue()});
            continue;
        }
        const QStringList parts = state.split(':');
        items.append(QJsonArray{room({.code = parts[0], .phase = parts[1], .seats = {me}})});
    }
    m_s->peer.send({{"cmd", "burst"}, {"name", "room:update"}, {"items", items}});
    m_s->peer.send({{"cmd", "emit"}, {"name", "game:message"}, {"args", QJsonArray{"marker"}}});
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->infoMessage() == std::optional<QString>("marker"); },
                            Session::kSlowMachineMs));
    drain();
    QCoreApplication::processEvents();
    QCOMPARE(finished, told);
}

void TestVendralClientQueue::addingBotLineClearedByEnoughBots()
{
    const Seat me{.id = "me"};
    const Seat b1{.id = "b1", .bot = true};
    const Seat b2{.id = "b2", .bot = true};
    burst({room({.code = "R0", .phase = "lobby", .seats = {me, b1}})});
    QVERIFY(arrived(1));
    drain();
    m_s->client->addBot("normal");
    QCOMPARE(m_s->client->expectedBotCount(), std::optional<int>(2));
    burst({room({.code = "R1", .phase = "lobby", .seats = {me, b1}})});
    QVERIFY(arrived(2));
    QCOMPARE(m_s->client->infoMessage(), std::optional<QString>(QString("Adding bot...")));
    QCOMPARE(m_s->client->expectedBotCount(), std::optional<int>(2));
    drain();
    burst({room({.code = "R2", .phase = "lobby", .seats = {me, b1, b2}})});
    QVERIFY(arrived(3));
    QVERIFY(!m_s->client->infoMessage());
    QVERIFY(!m_s->client->expectedBotCount());
}

void TestVendralClientQueue::lobbyGuidanceClearedAtTwoPlayers()
{
    m_s->peer.send({{"cmd", "emit"}, {"name", "game:message"}, {"args", QJsonArray{"Created room ZZ99"}}});
    const auto guidance = std::optional<QString>(m_s->client->text("lobbyGuidance"));
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->infoMessage() == guidance; }, 5000));
    burst({lobby("L1", 1)});
    QVERIFY(arrived(1));
    QCOMPARE(m_s->client->infoMessage(), guidance);
    drain();
    burst({lobby("L2", 2)});
    QVERIFY(arrived(2));
    QVERIFY(!m_s->client->infoMessage());
}

void TestVendralClientQueue::roomSpeedFollowsAppliedState()
{
    QVERIFY(!GameSpeed::roomSpeedActive());
    burst({room({.code = "S", .phase = "lobby", .speed = 0.5})});
    QVERIFY(arrived(1));
    QVERIFY(GameSpeed::roomSpeedActive());
    QCOMPARE(GameSpeed::room(), 0.6);
    // Settle 150 -> 90, outside play 100 -> 60 at the room's factor.
    burst({room({.code = "T", .phase = "lobby", .speed = 0.4})});
    QVERIFY(arrived(2));
    drain();
    QCOMPARE(m_applied.at(1).at - m_applied.at(0).at, 150);
    QCOMPARE(GameSpeed::room(), 0.4);
    m_s->client->leaveRoom();
    QVERIFY(!GameSpeed::roomSpeedActive());
}

void TestVendralClientQueue::droppedRoomLetsCurrentWaitFinish()
{
    burst({lobby("A"), lobby("B")});
    QVERIFY(arrived(2));
    m_s->clock.advance(100);
    m_s->client->leaveRoom();
    // (t = 100 ms into the first state's settle wait)
    QVERIFY(!m_s->client->room());
    QCOMPARE(m_s->client->queuedRoomCount(), 0);
    QVERIFY(m_s->client->processingQueue());
    // The first state of another room waits for the running wait to end.
    burst({lobby("C")});
    QVERIFY(QTest::qWaitFor([&] { return m_s->client->queuedRoomCount() == 1; }, 5000));
    QVERIFY(!m_s->client->room());
    // The dropped state's settle wait (150) and pacing wait (100) run to their
    // end; out of the room the pacing is scaled by the personal factor (0.6).
    m_s->clock.advance(109);
    QVERIFY(!m_s->client->room());
    m_s->clock.advance(1);
    QCOMPARE(codes(), (QStringList{"A", "C"}));
    QCOMPARE(m_applied.last().at - m_applied.first().at, 210);
}

void TestVendralClientQueue::clientGoneDuringWait()
{
    burst({lobby("A"), lobby("B"), lobby("C")});
    QVERIFY(arrived(3));
    const std::weak_ptr<const RoomState> applied = m_s->client->room();
    QVERIFY(!applied.expired());
    m_s->client->dispose();
    m_s->clock.advance(100);
    m_s->client.reset();
    // The wait the loop was in ends with the client, before the clock moves again: nothing
    // is left on the clock and the loop's frame, which held the applied room, is gone.
    QCOMPARE(m_s->clock.pendingCount(), 0);
    QVERIFY(applied.expired());
    // The loop's waits end on a client that is gone and stop there; after the
    // dispose nobody heard of anything.
    m_s->clock.advance(5000);
    QCoreApplication::processEvents();
    QCOMPARE(codes(), QStringList{"A"});
}

// The log step is found as a room is applied, between that room and the one before it, and
// read from there by the table: every applied room carries its own.
void TestVendralClientQueue::logDifferenceIsFoundWithEachAppliedRoom()
{
    QList<QPair<RoomPtr, RoomLogDifferencePtr>> seen;
    QObject::connect(m_s->client.get(), &VendralClient::changed, m_s->client.get(), [&] {
        if (m_s->client->room() && (seen.isEmpty() || seen.last().first != m_s->client->room()))
            seen.append({m_s->client->room(), m_s->client->logDifference()});
    });
    const QJsonObject first =
        room(Room{.code = "L", .phase = "lobby", .seats = {Seat{.id = "p0"}}, .log = {"two", "one"}});
    const QJsonObject second = room(
        Room{.code = "L", .phase = "lobby", .seats = {Seat{.id = "p0"}}, .log = {"three", "two", "one"}});
    burst({first, second});
    QVERIFY(arrived(2));
    drain();
    QCOMPARE(seen.size(), 2);
    QVERIFY(!seen[0].second->older);
    QCOMPARE(seen[0].second->newer, seen[0].first);
    QCOMPARE(seen[1].second->older, seen[0].first);
    QCOMPARE(seen[1].second->newer, seen[1].first);
    QCOMPARE(seen[1].second->entries.size(), 1);
    QCOMPARE(seen[1].second->entries[0]->text, std::optional<QString>(QStringLiteral("three")));
}

CLIENT_SESSION_TEST_MAIN(TestVendralClientQueue)
#include "tst_vendral_client_queue.moc"
