// A game server process killed and started again on the same port in the
// middle of a game: the session rides it out within the grace, and every
// request made meanwhile reaches the new server, in order.

#include "support/client_session_fixture.h"
#include "support/room_maps.h"

#include <QUrl>
#include <QUrlQuery>

using namespace clientfx;
using namespace room_maps;

class TestVendralClientRestart : public QObject {
    Q_OBJECT

private slots:
    void serverRestartedMidGame();
};

void TestVendralClientRestart::serverRestartedMidGame()
{
    Session s;
    QVERIFY(s.startPeer(SocketIoPeerProcess::withKillableHeartbeat()));
    auto first = s.connect("Ana", "en", QString("u-1"));
    QVERIFY(first);
    const QString firstId = *s.client->myPlayerId();
    const Seat me{.id = firstId, .current = true};
    QVERIFY(
        s.pushRoom(room({.code = "GAME", .phase = "playing", .seats = {me, {.id = "bot", .bot = true}}})));
    s.clock.advance(1000);
    const RoomPtr inGame = s.client->room();

    s.peer.kill();
    QVERIFY(QTest::qWaitFor([&] { return s.client->isReconnecting(); },
                            SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QCOMPARE(s.client->reconnectSecondsLeft(), 60);

    // The user goes on playing while the server is away.
    s.client->takePearl(0);
    s.client->sendChat("still here?");
    s.clock.advance(5000);
    s.client->takePearlFromDeck();
    s.client->endTurn();
    s.client->sendSignaling("bot", QJsonObject{{"type", "bye"}});
    QCOMPARE(s.client->reconnectSecondsLeft(), 55);

    QVERIFY(s.restartPeer());
    auto again = s.peer.waitFor("connection", 10000);
    QVERIFY(again);
    QVERIFY(QTest::qWaitFor([&] { return !s.client->isReconnecting(); }, 5000));
    // The same identity in the new handshake.
    const auto query = [](const QJsonObject& c) {
        return QUrlQuery(QUrl("http://h" + c.value("url").toString()));
    };
    QCOMPARE(query(*again).queryItemValue("reconnectToken"), query(*first).queryItemValue("reconnectToken"));
    QCOMPARE(query(*again).queryItemValue("userId"), QString("u-1"));

    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        auto e = s.peer.waitFor("event");
        QVERIFY2(e, qPrintable(QString("only %1 of 5 requests arrived").arg(i)));
        QCOMPARE(e->value("id").toString(), again->value("id").toString());
        seen << e->value("name").toString() + compact(e->value("args"));
    }
    QCOMPARE(seen,
             (QStringList{R"(turn:take-pearl[{"index":0,"source":"display"}])",
                          R"(chat:send[{"text":"still here?"}])", R"(turn:take-pearl[{"source":"deck"}])",
                          "turn:end[]", R"(voice:signaling[{"data":{"type":"bye"},"targetId":"bot"}])"}));
    QTest::qWait(50);
    QVERIFY(!s.peer.has("event"));

    QCOMPARE(s.client->room(), inGame);
    QCOMPARE(s.client->reconnectSecondsLeft(), 60);
    QCOMPARE(s.client->myPlayerId(), std::optional<QString>(again->value("id").toString()));
    QVERIFY(*s.client->myPlayerId() != firstId);
    QVERIFY(!s.client->errorMessage());

    // The new server's room state names the new seat id and is applied.
    const Seat meAgain{.id = *s.client->myPlayerId(), .current = true};
    QVERIFY(s.pushRoom(
        room({.code = "GAME", .phase = "playing", .seats = {meAgain, {.id = "bot", .bot = true}}})));
    QVERIFY(s.client->room() != inGame);
    QVERIFY(s.client->room()->currentPlayer());
    // Nothing of the old grace is left to fire.
    s.clock.advance(120000);
    QVERIFY(s.client->room());
}

CLIENT_SESSION_TEST_MAIN(TestVendralClientRestart)
#include "tst_vendral_client_restart.moc"
