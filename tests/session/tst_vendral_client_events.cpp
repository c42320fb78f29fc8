// Pushed events from a real server: what each handler changes, what it feeds
// to the streams, and payloads of the wrong kind.

#include "models/server_text.h"
#include "models/social_text.h"
#include "platform/socket/engine_io_packet.h"
#include "support/client_session_fixture.h"
#include "support/room_maps.h"

#include <QRegularExpression>

#include <vector>

using namespace clientfx;
using namespace room_maps;

// The tests share one Session whose peer is driven by JSON commands ("emit", and "burst" once),
// and each test gets a freshly connected client as "Ana". Tests either wait for a visible effect
// with qWaitFor or push a sync marker behind the events under test.
class TestVendralClientEvents : public QObject {
    Q_OBJECT

private slots:
    // Within init, a QVERIFY failure fails the test that is about to run, so a peer that cannot
    // start or a client that cannot connect shows up there.
    void init();
    void cleanup();
    void cleanupTestCase();

    void roomUpdateShapes();
    void largestRoomArrivesAndOnePastTheBoundsIsDropped();
    void spectatorJoined_data();
    void spectatorJoined();
    void sessionNoRoom();
    void gameError();
    void forcedLeave_data();
    void forcedLeave();
    void gameMessage_data();
    void gameMessage();
    void rankings();
    void playerInfo_data();
    void playerInfo();
    void passedOnUnread();
    void friendList();
    void friendNotices();
    void invitationRoomCodes_data();
    void invitationRoomCodes();
    void noteList_data();
    void noteList();
    void noteReceived();
    void hugeSocialTextsAreCut();
    void wrongTypesAbandonedOneByOne();
    void oddPayloadsOfEveryEventSurvived_data();
    void oddPayloadsOfEveryEventSurvived();

private:
    // Wraps the payload as the only element of the "args" array, so the handler sees exactly one
    // argument.
    void push(const QString& name, const QJsonValue& payload)
    {
        m_s->peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{payload}}});
    }
    // Sends an empty "args" array, so the handler gets no argument at all, which is not the same
    // as a single null argument.
    void pushBare(const QString& name)
    {
        m_s->peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{}}});
    }
    // A marker event after the one under test: once it is handled, so is the first.
    void sync()
    {
        // The counter makes every marker unique for the whole class (the third sync waits for
        // "sync-3"), so an earlier marker's message can never satisfy the wait. Because the peer
        // sends in order and the client handles in order, seeing the marker means every earlier
        // push has been handled. The marker itself sets the info message and raises one change
        // notification, which is why tests expect a count of 1.
        const QString marker = QString("sync-%1").arg(++m_marker);
        push("game:message", marker);
        QVERIFY(QTest::qWaitFor([&] { return m_s->client->infoMessage() == std::optional<QString>(marker); },
                                5000));
        // Stream listeners can be called after the handler returns, so queued deliveries are let
        // run before a test compares what its listeners collected.
        QCoreApplication::processEvents(); // stream deliveries
    }
    // Valid only between init and cleanup, while a client exists.
    VendralClient& c() { return *m_s->client; }

    // Created on the first init and kept across tests; only cleanupTestCase destroys it.
    std::unique_ptr<Session> m_s;
    // Never reset, so marker names stay unique across every test in the class.
    int m_marker = 0;
};

// One server for the whole class; every test gets a new client of it.
void TestVendralClientEvents::init()
{
    // Only the first test starts the peer; later tests reuse the running one.
    if (!m_s) {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->startPeer());
    }
    // The old client is destroyed before the reset and reconnect, so nothing of the previous
    // test's session is still attached when the new one connects.
    m_s->client.reset();
    // GameSpeed holds process-wide state, so roomSpeedActive checks would otherwise see a value
    // left by an earlier test.
    GameSpeed::resetForTesting();
    // Clears the peer's record of what the client sent, so checks such as has("event") only see
    // this test's traffic.
    m_s->peer.clearReports();
    QVERIFY(m_s->connect("Ana"));
}

void TestVendralClientEvents::cleanup()
{
    // The listeners are registered with `this`, which outlives each test, while their lambdas
    // capture the test's locals by reference. Destroying the client here ends the session those
    // listeners were registered on before the locals go away.
    m_s->client.reset();
}

void TestVendralClientEvents::cleanupTestCase()
{
    m_s.reset();
}

// Checks which room:update payloads replace, keep or close the room.
void TestVendralClientEvents::roomUpdateShapes()
{
    // The seat carries the client's own id, which is how the parsed room gets a myPlayerId equal
    // to the client's.
    QVERIFY(m_s->pushRoom(room({.code = "R1", .phase = "lobby", .seats = {{.id = *c().myPlayerId()}}})));
    const RoomPtr r = c().room();
    QCOMPARE(r->roomCode, QString("R1"));
    QCOMPARE(r->myPlayerId, c().myPlayerId());
    // A text and a number are not room maps, so both are ignored. After the sync the RoomPtr is
    // still the very same object.
    push("room:update", "R2");
    push("room:update", 5);
    sync();
    QCOMPARE(c().room(), r);

    // Counts change notifications from here on, so the count below covers only the null update.
    NotifyCounter n(c());
    // A null argument closes the room. This sets the info message and no error, switches room
    // speed off, and raises exactly one notification.
    push("room:update", QJsonValue::Null);
    QVERIFY(QTest::qWaitFor([&] { return !c().room(); }, 5000));
    QCOMPARE(c().infoMessage(),
             std::optional<QString>(QString("The room was closed. Returning to the lobby.")));
    QVERIFY(!c().errorMessage());
    QVERIFY(!GameSpeed::roomSpeedActive());
    QCOMPARE(n.count, 1);

    // No argument at all closes it too.
    QVERIFY(m_s->pushRoom(room({.code = "R3", .phase = "lobby"})));
    // No argument at all closes the room just like a null one.
    pushBare("room:update");
    QVERIFY(QTest::qWaitFor([&] { return !c().room(); }, 5000));
}

// The largest room a game sends comes through the socket's bounds whole; one whose log alone
// holds more values than they allow is dropped before it is parsed, and the room stays.
void TestVendralClientEvents::largestRoomArrivesAndOnePastTheBoundsIsDropped()
{
    // Five seats, the first holding the client's id, so the room is the client's own. Each seat
    // carries hands, portal and activated characters generated from distinct seeds.
    Room r{.code = "BIG", .phase = "playing"};
    for (int i = 0; i < 5; ++i)
        r.seats.append(Seat{.id = i == 0 ? *c().myPlayerId() : QString("p%1").arg(i + 1),
                            .name = QString("Player %1").arg(i + 1),
                            .hand = handOf(5, 10 + 10 * i),
                            .portal = characters(100 + 10 * i, 2),
                            .activated = characters(200 + 10 * i, 8)});
    r.turn.playerId = *c().myPlayerId();
    // 2000 log entries and 1000 chat lines, each chat line at kChatLineMaxChars, all stay within
    // the socket's bounds.
    for (int i = 0; i < 2000; ++i)
        r.log.append(logEntry("logTakePearl", i));
    for (int i = 0; i < 1000; ++i)
        r.chat.append(QJsonObject{{"id", QString("chat-%1").arg(i)},
                                  {"ts", 1765790000 + i},
                                  {"playerId", QString("p%1").arg(i % 5 + 1)},
                                  {"name", QString("Player %1").arg(i % 5 + 1)},
                                  {"text", QString(kChatLineMaxChars, 'w')},
                                  {"isSpectator", false}});
    // The spectator list is added to the map directly after conversion from Room.
    QJsonObject map = room(r);
    QJsonArray spectators;
    for (int i = 0; i < 100; ++i)
        spectators.append(
            QJsonObject{{"id", QString("spec-%1").arg(i)},
                        {"userId", QString("user-%1").arg(i)},
                        {"name", QString("Watcher %1").arg(i)},
                        {"photoUrl", QString("https://images.example.invalid/u/%1.jpg").arg(i)}});
    map.insert("spectators", spectators);
    map.insert("spectatorCount", 100);
    // pushRoom only succeeds once the room has been applied, so the size checks read the parsed
    // result.
    QVERIFY(m_s->pushRoom(map));
    const RoomPtr big = c().room();
    QCOMPARE(big->roomCode, QString("BIG"));
    QCOMPARE(big->players.size(), 5);
    QCOMPARE(big->log.size(), 2000);
    QCOMPARE(big->chat.size(), 1000);
    QCOMPARE(big->spectators.size(), 100);

    // Thirty thousand entries of four values each (two maps, two commas), within the byte cap.
    QJsonArray log;
    // 30,000 entries at four values each come to 120,000 values, past the 81,920 the warning
    // names. The packet is therefore rejected on its value count, even though its byte size is
    // allowed.
    for (int i = 0; i < 30'000; ++i)
        log.append(logEntry("k", i));
    map.insert("log", log);
    // QTest fails the test if an ignored message is never emitted, so this also proves the drop
    // happened for this reason.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet \\( payload "
                                            "holds more than 81920 values \\(stopped at character"));
    push("room:update", map);
    // The marker after it still comes through: the connection stayed.
    sync();
    // Same pointer as before, so the oversized update replaced nothing.
    QCOMPARE(c().room(), big);
    // The dropped packet did not send the client into reconnecting.
    QVERIFY(!c().isReconnecting());
}

void TestVendralClientEvents::spectatorJoined_data()
{
    // Only a non-empty name is fed. A numeric name arrives as its digits, while an empty or null
    // name, or a payload that is not a map, feeds nothing.
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<QStringList>("fed");
    QTest::newRow("name") << QJsonValue(QJsonObject{{"name", "Mia"}}) << QStringList{"Mia"};
    QTest::newRow("digits") << QJsonValue(QJsonObject{{"name", 123}}) << QStringList{"123"};
    QTest::newRow("empty") << QJsonValue(QJsonObject{{"name", ""}}) << QStringList{};
    QTest::newRow("null name") << QJsonValue(QJsonObject{{"name", QJsonValue::Null}}) << QStringList{};
    QTest::newRow("number") << QJsonValue(7) << QStringList{};
}

void TestVendralClientEvents::spectatorJoined()
{
    QFETCH(QJsonValue, payload);
    QFETCH(QStringList, fed);
    QStringList got;
    c().spectatorJoinedStream().listen(this, [&](const QString& name) { got << name; });
    // Counting from here shows that a spectator joining raises no change notification of its own.
    NotifyCounter n(c());
    push("room:spectator-joined", payload);
    sync();
    QCOMPARE(got, fed);
    QCOMPARE(n.count, 1); // the marker's
}

void TestVendralClientEvents::sessionNoRoom()
{
    // With no room open, session:no-room changes nothing, so only the marker notifies.
    NotifyCounter n(c());
    pushBare("session:no-room");
    sync();
    QCOMPARE(n.count, 1); // the marker's only

    // With a room open, session:no-room (here with a map argument) clears it and sets both an info
    // and an error message. It keeps the player id and the connection, and switches room speed
    // off.
    QVERIFY(m_s->pushRoom(room({.phase = "lobby", .seats = {{.id = *c().myPlayerId()}}})));
    const auto id = c().myPlayerId();
    push("session:no-room", QJsonObject{});
    QVERIFY(QTest::qWaitFor([&] { return !c().room(); }, 5000));
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Reconnection timed out.")));
    QCOMPARE(c().errorMessage(), std::optional<QString>(QString("Left the game due to timeout.")));
    QCOMPARE(c().myPlayerId(), id);
    QVERIFY(c().socket()->connected());
    QVERIFY(!GameSpeed::roomSpeedActive());
}

void TestVendralClientEvents::gameError()
{
    // Starts a peek, so that the check below shows a game:error also clears the pending peek.
    c().peekCharacter();
    push("game:error", "Not your turn");
    QVERIFY(QTest::qWaitFor([&] { return c().errorMessage().has_value(); }, 5000));
    QCOMPARE(*c().errorMessage(), QString("Not your turn"));
    QVERIFY(!c().peekPending());
    // A payload that is not a text is shown as compact JSON. The wait compares against the
    // previous text because both payloads end up in the same error slot.
    push("game:error", QJsonObject{{"code", 4}});
    QVERIFY(
        QTest::qWaitFor([&] { return c().errorMessage() != std::optional<QString>("Not your turn"); }, 5000));
    QCOMPARE(*c().errorMessage(), QString(R"({"code":4})"));
}

void TestVendralClientEvents::forcedLeave_data()
{
    // The error column "-" means the event is ignored and the room stays. Points of 12.9 are fed
    // as 12, and points given as text make the whole event ignored. Without a message the error is
    // the payload's compact JSON, and a text payload becomes the error with no points fed.
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QString>("error"); // "-" : nothing happens at all
    QTest::newRow("points and message")
        << QJsonValue(QJsonObject{{"points", 12.9}, {"message", "Kicked"}}) << QList<int>{12} << "Kicked";
    QTest::newRow("points as text") << QJsonValue(QJsonObject{{"points", "12"}, {"message", "Kicked"}})
                                    << QList<int>{} << "-";
    QTest::newRow("no message") << QJsonValue(QJsonObject{{"points", -3}}) << QList<int>{-3}
                                << R"({"points":-3})";
    QTest::newRow("a text") << QJsonValue("Bye") << QList<int>{} << "Bye";
}

void TestVendralClientEvents::forcedLeave()
{
    QFETCH(QJsonValue, payload);
    QFETCH(QList<int>, points);
    QFETCH(QString, error);
    QList<int> got;
    c().serverPointsStream().listen(this, [&](const int& p) { got << p; });
    // Each row starts inside a room, so a forced leave has something to close.
    QVERIFY(m_s->pushRoom(room({.phase = "lobby", .seats = {{.id = *c().myPlayerId()}}})));
    // Clears any earlier error, so the check sees only what this event sets.
    c().setLocalError(std::nullopt);
    push("room:forced-leave", payload);
    if (error == "-") {
        sync();
        QVERIFY(c().room());
        QVERIFY(!c().errorMessage());
    } else {
        QVERIFY(QTest::qWaitFor([&] { return !c().room(); }, 5000));
        QCOMPARE(c().errorMessage(), std::optional<QString>(error));
        QVERIFY(!c().infoMessage());
        QVERIFY(c().myPlayerId());
        // Lets the points stream deliver before the comparison below.
        QCoreApplication::processEvents();
    }
    QCOMPARE(got, points);
}

void TestVendralClientEvents::gameMessage_data()
{
    // The first three rows expect the session locale's guidance text in place of the message. The
    // last two expect the message unchanged, so the lowercase "created room qx12" is not taken as
    // a room creation.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString guidanceEn =
        "At least 2 players are required to start. Add a computer/AI player or invite a friend to join!";
    QTest::newRow("Created room") << "en"
                                  << "Created room QX12" << guidanceEn;
    QTest::newRow("room created") << "en"
                                  << "Your room created!" << guidanceEn;
    QTest::newRow("korean") << "zh"
                            << "방을 만들었습니다: QX12"
                            << "开始游戏至少需要 2 名玩家。尝试添加电脑或 AI 玩家，或邀请朋友一起玩！";
    QTest::newRow("lower case only") << "en"
                                     << "created room qx12"
                                     << "created room qx12";
    QTest::newRow("other") << "ja"
                           << "Welcome back"
                           << "Welcome back";
}

void TestVendralClientEvents::gameMessage()
{
    QFETCH(QString, locale);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Calling connect on the live session changes only its locale; the returned value is unused.
    auto t = c().connect(locale, "Ana"); // live session: only the locale changes here
    Q_UNUSED(t);
    push("game:message", message);
    QVERIFY(QTest::qWaitFor([&] { return c().infoMessage() == std::optional<QString>(shown); }, 5000));
}

// Only ranking:list clears the "Fetching rankings..." message, while the win-rate list leaves it.
// Both ranking:list and ranking:fullList replace the rankings, and a non-array payload leaves them
// as they are.
void TestVendralClientEvents::rankings()
{
    const QJsonArray two{QJsonObject{{"playerName", "A"}, {"points", 10}}, QJsonObject{{"playerName", "B"}}};
    const QJsonArray one{QJsonObject{{"playerName", "C"}}};
    // Sets the info message checked after the win-rate list arrives.
    c().fetchRankings();
    push("ranking:winRateList", one);
    QVERIFY(QTest::qWaitFor([&] { return c().winRateRankings().size() == 1; }, 5000));
    QCOMPARE(c().infoMessage(), std::optional<QString>(QString("Fetching rankings...")));
    push("ranking:list", two);
    QVERIFY(QTest::qWaitFor([&] { return c().rankings().size() == 2; }, 5000));
    QCOMPARE(c().rankings().at(0)->playerName, QString("A"));
    QVERIFY(!c().infoMessage());
    push("ranking:fullList", one);
    QVERIFY(QTest::qWaitFor([&] { return c().rankings().size() == 1; }, 5000));
    QCOMPARE(c().rankings().at(0)->playerName, QString("C"));
    // A map is not a list, so the single "C" entry stays.
    push("ranking:list", QJsonObject{});
    sync();
    QCOMPARE(c().rankings().size(), 1);
}

void TestVendralClientEvents::playerInfo_data()
{
    // Points are truncated (40.7 gives 40), and the name is trimmed, so a blank name gives none.
    // hasPhotoUrl follows only whether the key exists: an empty or null photoUrl still sets it,
    // with no URL value, while a missing key leaves it false. A URL is kept trimmed.
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<std::optional<int>>("points");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("photo");
    QTest::addColumn<bool>("hasPhoto");
    QTest::newRow("trimmed, empty photo")
        << QJsonObject{{"points", 40.7}, {"name", "  Ana  "}, {"photoUrl", ""}} << std::optional<int>(40)
        << std::optional<QString>("Ana") << std::optional<QString>() << true;
    QTest::newRow("no photo key") << QJsonObject{{"name", " "}} << std::optional<int>()
                                  << std::optional<QString>() << std::optional<QString>() << false;
    QTest::newRow("null photo") << QJsonObject{{"photoUrl", QJsonValue::Null}} << std::optional<int>()
                                << std::optional<QString>() << std::optional<QString>() << true;
    QTest::newRow("photo") << QJsonObject{{"photoUrl", " https://p.example/x.png "}} << std::optional<int>()
                           << std::optional<QString>() << std::optional<QString>("https://p.example/x.png")
                           << true;
}

void TestVendralClientEvents::playerInfo()
{
    QFETCH(QJsonObject, payload);
    QFETCH(std::optional<int>, points);
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, photo);
    QFETCH(bool, hasPhoto);
    std::vector<ServerPlayerInfo> got;
    c().serverPlayerInfoStream().listen(this, [&](const ServerPlayerInfo& i) { got.push_back(i); });
    NotifyCounter n(c());
    push("player:info", payload);
    // A payload that is not a map is dropped, so exactly one info is fed and only the marker
    // notifies.
    push("player:info", "not a map");
    sync();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.at(0).points, points);
    QCOMPARE(got.at(0).name, name);
    QCOMPARE(got.at(0).photoUrl, photo);
    QCOMPARE(got.at(0).hasPhotoUrl, hasPhoto);
    QCOMPARE(n.count, 1);
}

// Voice signaling and pearls-used maps are passed to their streams unchanged, and payloads that
// are not maps are dropped. account:deleted fires with no argument. None of them raises a change
// notification.
void TestVendralClientEvents::passedOnUnread()
{
    QList<QJsonObject> signaling, pearls;
    int deleted = 0;
    c().signalingStream().listen(this, [&](const QJsonObject& m) { signaling << m; });
    c().activationPearlsStream().listen(this, [&](const QJsonObject& m) { pearls << m; });
    c().accountDeletedStream().listen(this, [&] { ++deleted; });
    NotifyCounter n(c());
    const QJsonObject offer{{"type", "offer"}, {"from", "p-2"}, {"sdp", "v=0"}};
    const QJsonObject used{{"characterCardId", 5},
                           {"usedPearls", QJsonArray{QJsonObject{{"id", 1}, {"value", 3}}}}};
    push("voice:signaling", offer);
    push("voice:signaling", QJsonArray{1});
    push("activation:pearls-used", used);
    push("activation:pearls-used", "x");
    pushBare("account:deleted");
    sync();
    QCOMPARE(signaling, QList<QJsonObject>{offer});
    QCOMPARE(pearls, QList<QJsonObject>{used});
    QCOMPARE(deleted, 1);
    QCOMPARE(n.count, 1);
}

void TestVendralClientEvents::friendList()
{
    // The friend with an empty userId is dropped, leaving one. Both incoming entries are kept,
    // including f1, which is also a friend; the relation lookup then reports Friend for f1.
    push("friend:list",
         QJsonObject{{"friends", QJsonArray{QJsonObject{{"userId", "f1"}, {"name", "F"}},
                                            QJsonObject{{"userId", ""}, {"name", "X"}}}},
                     {"incoming", QJsonArray{QJsonObject{{"userId", "f1"}}, QJsonObject{{"userId", "i1"}}}},
                     {"outgoing", QJsonArray{QJsonObject{{"userId", "o1"}}}}});
    QVERIFY(QTest::qWaitFor([&] { return c().outgoingRequests().size() == 1; }, 5000));
    QCOMPARE(c().friends().size(), 1);
    QCOMPARE(c().incomingRequests().size(), 2);
    QCOMPARE(c().friendRelationFor(QString("f1")), FriendRelation::Friend);
    QCOMPARE(c().friendRelationFor(QString("i1")), FriendRelation::Incoming);
    QCOMPARE(c().friendRelationFor(QString("o1")), FriendRelation::Outgoing);
    // An unknown id, an empty id and no id at all all give None.
    QCOMPARE(c().friendRelationFor(QString("zz")), FriendRelation::None);
    QCOMPARE(c().friendRelationFor(QString("")), FriendRelation::None);
    QCOMPARE(c().friendRelationFor(std::nullopt), FriendRelation::None);

    // The second list replaces all three: the missing friends key empties friends, and an outgoing
    // value that is not a list empties the outgoing requests.
    push("friend:list",
         QJsonObject{{"incoming", QJsonArray{QJsonObject{{"userId", "i2"}}}}, {"outgoing", "x"}});
    QVERIFY(QTest::qWaitFor([&] { return c().friends().isEmpty(); }, 5000));
    QCOMPARE(c().incomingRequests().size(), 1);
    QVERIFY(c().outgoingRequests().isEmpty());
}

void TestVendralClientEvents::friendNotices()
{
    QList<FriendProfilePtr> online, requests;
    QList<FriendInvitePtr> invites;
    c().friendOnlineStream().listen(this, [&](const FriendProfilePtr& f) { online << f; });
    c().friendRequestStream().listen(this, [&](const FriendProfilePtr& f) { requests << f; });
    c().friendInviteStream().listen(this, [&](const FriendInvitePtr& f) { invites << f; });
    // Only emits caused by the pushes below are then on record for nextEvent and has.
    m_s->peer.clearReports();
    // An online notice is delivered even with an empty userId, while a request with an empty
    // userId is not.
    push("friend:online", QJsonObject{{"userId", ""}, {"name", "Nobody"}});
    push("friend:request-received", QJsonObject{{"userId", "u-1"}, {"name", "Ro"}});
    push("friend:request-received", QJsonObject{{"userId", ""}});
    push("friend:request-accepted", QJsonObject{{"anything", 1}});
    push("friend:request-accepted", "x");
    push("friend:invite-received", QJsonObject{{"roomCode", "AB12"}, {"fromName", "Ro"}, {"canJoin", true}});
    sync();
    QCOMPARE(online.size(), 1);
    QCOMPARE(online.at(0)->name, QString("Nobody"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0)->userId, QString("u-1"));
    QCOMPARE(invites.size(), 1);
    QCOMPARE(invites.at(0)->roomCode, QString("AB12"));
    QVERIFY(invites.at(0)->canJoin);
    // Two requests received and one accepted ask for the friend list again.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_s->nextEvent("friend:list"));
    // After the three expected requests, a short wait shows that no fourth event follows.
    QTest::qWait(30);
    QVERIFY(!m_s->peer.has("event"));
}

// An invitation's room code is shown in the notice and sent back on a join: one longer than
// any room code is dropped with one line before it is read. The figure: no character of it
// reaches the notice.
void TestVendralClientEvents::invitationRoomCodes_data()
{
    // Twelve characters is the longest code delivered. Blanks around it do not count towards the
    // limit, and the code is delivered as sent, blanks included. An empty code is delivered.
    // Thirteen characters, or 1,048,576, are dropped.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("a room code") << "AB12" << true;
    QTest::newRow("the longest") << "ABCDEFGH1234" << true;
    QTest::newRow("the longest between blanks") << "  ABCDEFGH1234 " << true;
    QTest::newRow("empty, as a missing one") << "" << true;
    QTest::newRow("one character too long") << "ABCDEFGH12345" << false;
    QTest::newRow("1 MB") << QString(1024 * 1024, QLatin1Char('A')) << false;
}

void TestVendralClientEvents::invitationRoomCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, delivered);
    QList<FriendInvitePtr> invites;
    c().friendInviteStream().listen(this, [&](const FriendInvitePtr& f) { invites << f; });
    // The expected warning names the code's exact length, for example 13, so it must match
    // character counts and not bytes.
    if (!delivered)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^VendralClient: an invitation whose room code has "
                                              "%1 characters was dropped$")
                                   .arg(code.size())));
    push("friend:invite-received", QJsonObject{{"roomCode", code}, {"fromName", "Ro"}, {"canJoin", true}});
    sync();
    QCOMPARE(invites.size(), delivered ? 1 : 0);
    if (delivered)
        QCOMPARE(invites.first()->roomCode, code);
    // Dropping an invitation leaves the connection up.
    QVERIFY(c().socket() && c().socket()->connected());
}

void TestVendralClientEvents::noteList_data()
{
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("unread");
    const QJsonArray three{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}, {"isRead", true}},
                           QJsonObject{{"id", 3}}};
    // Without an "unread" key, the count is the notes not marked read: 3 minus 1 gives 2. A given
    // "unread" of 5 wins over the count. A "notes" value that is not a list leaves every list
    // empty and the count at 0.
    QTest::newRow("counted") << QJsonObject{{"notes", three}} << 3 << 0 << 2;
    QTest::newRow("given") << QJsonObject{{"notes", three},
                                          {"unread", 5},
                                          {"sent", QJsonArray{QJsonObject{}}}}
                           << 3 << 1 << 5;
    QTest::newRow("nothing") << QJsonObject{{"notes", "x"}} << 0 << 0 << 0;
}

void TestVendralClientEvents::noteList()
{
    QFETCH(QJsonObject, payload);
    QFETCH(int, notes);
    QFETCH(int, sent);
    QFETCH(int, unread);
    // Primes the count with 77, which differs from every row's expected value, so the change below
    // proves the row's list has been handled.
    push("note:list", QJsonObject{{"notes", QJsonArray{QJsonObject{{"id", 9}}}}, {"unread", 77}});
    QVERIFY(QTest::qWaitFor([&] { return c().unreadCount() == 77; }, 5000));
    push("note:list", payload);
    QVERIFY(QTest::qWaitFor([&] { return c().unreadCount() != 77; }, 5000));
    QCOMPARE(c().notes().size(), notes);
    QCOMPARE(c().sentNotes().size(), sent);
    QCOMPARE(c().unreadCount(), unread);
}

void TestVendralClientEvents::noteReceived()
{
    QList<NotePtr> got;
    c().noteReceivedStream().listen(this, [&](const NotePtr& n) { got << n; });
    // Only a "note" that is a map is delivered; a text note and a payload that is not a map are
    // dropped.
    push("note:received", QJsonObject{{"note", "text"}});
    push("note:received", "x");
    push("note:received", QJsonObject{{"note", QJsonObject{{"id", 4}, {"body", "hi"}}}});
    sync();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.at(0)->body, QString("hi"));
}

// A hostile server's longest texts in every text of the note and friend lists and of a pushed
// note: what the session keeps for the views, and sends back, stays within each limit. Each
// text is as long as five of them fit in one message (the socket drops a longer message whole).
void TestVendralClientEvents::hugeSocialTextsAreCut()
{
    // Each text is a fifth of the message cap less 1024 single-byte characters. Five such texts
    // plus the JSON around them fit in one message, so nothing is dropped by the socket.
    const QString mb(kEngineIoMaxMessageBytes / 5 - 1024, QChar('w'));
    // The photo address starts with a URL prefix but is far too long; the note below ends up with
    // no photo URL at all rather than a cut one.
    const QString address = QStringLiteral("https://p.example/") + mb;
    QList<NotePtr> got;
    c().noteReceivedStream().listen(this, [&](const NotePtr& n) { got << n; });
    push("note:list",
         QJsonObject{{"notes", QJsonArray{QJsonObject{
                                   {"id", 1}, {"fromName", mb}, {"fromPhotoUrl", address}, {"body", mb}}}},
                     {"sent", QJsonArray{QJsonObject{{"toName", mb}, {"body", mb}}}}});
    push("friend:list", QJsonObject{{"friends", QJsonArray{QJsonObject{{"userId", mb}, {"name", mb}}}}});
    push("note:received", QJsonObject{{"note", QJsonObject{{"id", 2}, {"fromName", mb}, {"body", mb}}}});
    // Parsing texts this large can be slow, hence the longer timeout.
    QVERIFY(QTest::qWaitFor([&] { return !c().friends().isEmpty() && !c().sentNotes().isEmpty(); },
                            Session::kSlowMachineMs));
    sync();
    QCOMPARE(c().notes().size(), 1);
    const NotePtr note = c().notes().at(0);
    // Names and bodies are cut to their limits rather than dropped, and a friend's userId is cut
    // to kServerIdMaxUnits.
    QCOMPARE(note->fromName.size(), kServerNameMaxChars);
    QVERIFY(!note->fromPhotoUrl);
    QCOMPARE(note->body.size(), kNoteBodyMaxChars);
    QCOMPARE(c().sentNotes().at(0)->toName.size(), kServerNameMaxChars);
    QCOMPARE(c().sentNotes().at(0)->body.size(), kNoteBodyMaxChars);
    QCOMPARE(c().friends().at(0)->userId.size(), kServerIdMaxUnits);
    QCOMPARE(c().friends().at(0)->name.size(), kServerNameMaxChars);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.at(0)->body.size(), kNoteBodyMaxChars);
}

void TestVendralClientEvents::wrongTypesAbandonedOneByOne()
{
    // The check at the end compares pointers, so the room must be replaced by the later good
    // update, not merely edited.
    QVERIFY(m_s->pushRoom(room({.code = "GOOD", .phase = "lobby", .seats = {{.id = *c().myPlayerId()}}})));
    m_s->clock.advance(1000);
    const RoomPtr good = c().room();
    QList<int> points;
    std::vector<ServerPlayerInfo> infos;
    c().serverPointsStream().listen(this, [&](const int& p) { points << p; });
    c().serverPlayerInfoStream().listen(this, [&](const ServerPlayerInfo& i) { infos.push_back(i); });
    NotifyCounter n(c());

    const QJsonValue badRoom = QJsonObject{{"roomCode", "BAD"}, {"maxPlayers", "five"}};
    const QJsonValue badFriends =
        QJsonObject{{"friends", QJsonArray{QJsonObject{{"userId", "f1"}}}}, {"incoming", QJsonArray{1}}};
    // Each expected debug line must appear once. Six lines show that each of the six bad payloads
    // made its own handler stop, without the session or the other handlers stopping.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("VendralClient: unhandled error in room:update"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("VendralClient: unhandled error in friend:list"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("VendralClient: unhandled error in note:list"));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("VendralClient: unhandled error in room:forced-leave"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("VendralClient: unhandled error in player:info"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("VendralClient: unhandled error in ranking:list"));
    // The bad room is sent through a burst command with a single item, not through a plain emit.
    m_s->peer.send({{"cmd", "burst"}, {"name", "room:update"}, {"items", QJsonArray{QJsonArray{badRoom}}}});
    push("friend:list", badFriends);
    push("note:list", QJsonObject{{"unread", "3"}});
    push("room:forced-leave", QJsonObject{{"points", true}});
    push("player:info", QJsonObject{{"name", 5}});
    push("ranking:list", QJsonArray{QJsonObject{}, QJsonValue::Null});
    // And the session goes on.
    push("player:info", QJsonObject{{"points", 3}});
    push("room:update", room({.code = "NEXT", .phase = "lobby", .seats = {{.id = *c().myPlayerId()}}}));
    QVERIFY(QTest::qWaitFor([&] { return c().room() && c().room()->roomCode == "NEXT"; }, 5000));
    QCoreApplication::processEvents();

    // The bad room never reached the queue; the earlier friends list stayed
    // without a notification; nothing else changed.
    QCOMPARE(c().friends().size(), 1);
    QVERIFY(c().incomingRequests().isEmpty());
    QVERIFY(c().notes().isEmpty());
    QVERIFY(c().rankings().isEmpty());
    QVERIFY(points.isEmpty());
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos.at(0).points, std::optional<int>(3));
    QCOMPARE(n.count, 1); // the new room only
    QVERIFY(good != c().room());
}

void TestVendralClientEvents::oddPayloadsOfEveryEventSurvived_data()
{
    // Every row is the whole argument list given to each event in turn, from no argument to two
    // arguments.
    QTest::addColumn<QJsonArray>("args"); // the event's whole argument list
    QTest::newRow("no argument") << QJsonArray{};
    QTest::newRow("null") << QJsonArray{QJsonValue::Null};
    QTest::newRow("number") << QJsonArray{7.5};
    QTest::newRow("text") << QJsonArray{"x"};
    QTest::newRow("truth value") << QJsonArray{true};
    QTest::newRow("list of odd items")
        << QJsonArray{QJsonArray{1, "a", QJsonValue::Null, QJsonArray{}, true}};
    // Every key any handler reads, each with a value of the wrong kind.
    QTest::newRow("map of wrong kinds") << QJsonArray{QJsonObject{{"roomCode", 5},
                                                                  {"players", "x"},
                                                                  {"phase", 3},
                                                                  {"name", QJsonArray{}},
                                                                  {"points", "12"},
                                                                  {"message", QJsonObject{}},
                                                                  {"photoUrl", 4},
                                                                  {"friends", QJsonArray{1}},
                                                                  {"incoming", "x"},
                                                                  {"outgoing", QJsonArray{QJsonValue::Null}},
                                                                  {"notes", QJsonArray{"n"}},
                                                                  {"sent", QJsonArray{2}},
                                                                  {"unread", "3"},
                                                                  {"note", 5},
                                                                  {"id", "x"},
                                                                  {"userId", 9},
                                                                  {"canJoin", "yes"},
                                                                  {"characterCardId", "x"}}};
    QTest::newRow("map with a bad nested map") << QJsonArray{QJsonObject{{"note", QJsonObject{{"id", "x"}}}}};
    QTest::newRow("two arguments") << QJsonArray{QJsonObject{}, "extra"};
}

void TestVendralClientEvents::oddPayloadsOfEveryEventSurvived()
{
    QFETCH(QJsonArray, args);
    // Every event name the client handles, including ability:peek-character-result, which no other
    // test here pushes.
    const QStringList events{"room:update",
                             "room:spectator-joined",
                             "session:no-room",
                             "game:error",
                             "room:forced-leave",
                             "game:message",
                             "ability:peek-character-result",
                             "ranking:list",
                             "ranking:fullList",
                             "ranking:winRateList",
                             "player:info",
                             "voice:signaling",
                             "activation:pearls-used",
                             "account:deleted",
                             "friend:list",
                             "friend:online",
                             "friend:request-received",
                             "friend:request-accepted",
                             "friend:invite-received",
                             "note:list",
                             "note:received"};
    // Listeners on every stream, so that deliveries run too.
    int delivered = 0;
    // The delivery count is never checked. Listeners exist only so that stream deliveries run for
    // the odd payloads as well.
    c().signalingStream().listen(this, [&](const QJsonObject&) { ++delivered; });
    c().activationPearlsStream().listen(this, [&](const QJsonObject&) { ++delivered; });
    c().accountDeletedStream().listen(this, [&] { ++delivered; });
    c().serverPointsStream().listen(this, [&](const int&) { ++delivered; });
    c().spectatorJoinedStream().listen(this, [&](const QString&) { ++delivered; });
    c().serverPlayerInfoStream().listen(this, [&](const ServerPlayerInfo&) { ++delivered; });
    c().friendOnlineStream().listen(this, [&](const FriendProfilePtr&) { ++delivered; });
    c().friendInviteStream().listen(this, [&](const FriendInvitePtr&) { ++delivered; });
    c().friendRequestStream().listen(this, [&](const FriendProfilePtr&) { ++delivered; });
    c().noteReceivedStream().listen(this, [&](const NotePtr&) { ++delivered; });
    c().gameFinishedStream().listen(this, [&](const RoomPtr&) { ++delivered; });
    for (const QString& name : events) {
        // A fresh room before each event gives handlers that close or change the room something to
        // act on.
        QVERIFY(m_s->pushRoom(room({.code = "IN", .phase = "lobby", .seats = {{.id = *c().myPlayerId()}}})));
        m_s->clock.advance(1000);
        m_s->peer.send({{"cmd", "emit"}, {"name", name}, {"args", args}});
        sync();
        // Names the event in the failure message if the connection dropped after it.
        QVERIFY2(c().socket() && c().socket()->connected(), qPrintable(name));
    }
    // The session goes on: a good state is still applied.
    QVERIFY(m_s->pushRoom(room({.code = "AFTER", .phase = "lobby", .seats = {{.id = *c().myPlayerId()}}})));
    QCOMPARE(c().room()->roomCode, QString("AFTER"));
}

CLIENT_SESSION_TEST_MAIN(TestVendralClientEvents)
#include "tst_vendral_client_events.moc"
