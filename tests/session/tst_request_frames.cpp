// The exact text of the requests as the server receives them: payload keys in the order
// the game's protocol gives them (not sorted), values written as JSON, over both
// transports.

#include "platform/clock.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"
#include "support/socketio_peer_process.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The transport flag lives in one function-local static, so main can set it before each run and
// initTestCase reads it when it starts the peer.
bool& overPolling()
{
    static bool polling = false;
    return polling;
}

// One table row: `name` becomes the data-row label, `call` sends one request through the connected
// client, and `frame` is the exact text the peer must receive for it.
struct Request {
    const char* name;
    std::function<void(VendralClient&)> call;
    // UTF-8
    const char* frame;
};

// The requests and the frames they must make (below the test class).
const QList<Request>& requests();

} // namespace

// One peer process and one connected client serve every data row, so each row adds exactly one
// frame and one event to what the peer reports.
class TestRequestFrames : public QObject {
    Q_OBJECT

private slots:
    // Order matters: the peer must be running and its URL installed as the service override before
    // VendralClient is built and connects, or the client would aim at the configured address
    // instead.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        GameSpeed::resetForTesting();
        // reportFrames makes the peer report each raw frame as well as the parsed event.
        // Restricting transports to polling and then checking the reported transport shows the run
        // really went over polling.
        QJsonObject config{{"reportFrames", true}};
        if (overPolling())
            config.insert("transports", QJsonArray{"polling"});
        QVERIFY(m_peer.start(config));
        QVERIFY(Endpoints::setServiceUrlOverride(m_peer.url()));
        m_client = std::make_unique<VendralClient>(m_clock);
        // The returned task is not awaited. Progress is judged from what the peer reports and from
        // the player id.
        auto task = m_client->connect(u"en"_s, u"Ana"_s);
        Q_UNUSED(task);
        const auto conn = m_peer.waitFor("connection");
        QVERIFY(conn);
        QCOMPARE(conn->value("transport").toString(), overPolling() ? u"polling"_s : u"websocket"_s);
        // A player id means the server has taken the player in, so the first row's request isn't
        // sent into a half-open session.
        QVERIFY(QTest::qWaitFor([&] { return m_client->myPlayerId().has_value(); }, 5000));
    }
    // The client goes first, while the peer is still there, and the override is cleared so the
    // next transport run starts from plain settings.
    void cleanupTestCase()
    {
        m_client.reset();
        m_peer.stop();
        Endpoints::clearOverridesForTesting();
    }

    void frameAsSent_data()
    {
        QTest::addColumn<int>("index");
        // The row label comes from the table entry and only its index is passed. The table is
        // built once, so indexes stay stable between the data and test functions.
        for (int i = 0; i < requests().size(); ++i)
            QTest::newRow(requests().at(i).name) << i;
    }
    void frameAsSent()
    {
        QFETCH(int, index);
        const Request& r = requests().at(index);
        // Each row makes one call and then waits for one frame and one event. A call that sent
        // nothing, or sent two packets, would leave the waits or the next row out of step.
        r.call(*m_client);
        const auto frame = m_peer.waitFor("frame");
        // socket.io itself read it as one event.
        const auto event = m_peer.waitFor("event");
        QVERIFY(frame);
        QVERIFY(event);
        const QString expected = QString::fromUtf8(r.frame);
        // The comparison is on the whole string, so key order, null versus missing keys, number
        // formatting and escaping all count.
        QCOMPARE(frame->value("data").toString(), expected);
        // A Socket.IO event packet starts with type 2 followed by a JSON array whose first element
        // is the event name. This checks that the expected text names the same event the server
        // parsed.
        QVERIFY(expected.startsWith(u"2[\""_s + event->value("name").toString() + u'"'));
    }

private:
    // The peer runs as a separate process named socketio_peer, which is started in initTestCase.
    SocketIoPeerProcess m_peer{u"socketio_peer"_s};
    ManualClock m_clock;
    std::unique_ptr<VendralClient> m_client;
};

namespace {

const QList<Request>& requests()
{
    // Built once on first use and then shared by the data function and every row. Expected frames
    // show protocol key order, for example redTarget written source, playerId, index, and
    // adjustments given as {17:-1},{3:1} written as "3" before "17".
    static const QList<Request> list = {
        {"activation with every key",
         [](VendralClient& c) {
             c.activateCharacter(1, {{17, -1}, {3, 1}}, {3, 17, 9},
                                 QJsonObject{{"index", 2}, {"playerId", "p2"}, {"source", "market"}},
                                 u"p2"_s);
         },
         R"(2["turn:activate-character",{"portalIndex":1,"targetPlayerId":"p2","cardIds":[3,17,9],)"
         R"("adjustments":{"3":1,"17":-1},"redTarget":{"source":"market","playerId":"p2","index":2}}])"},
        {"activation without target or adjustments", [](VendralClient& c) { c.activateCharacter(0); },
         R"(2["turn:activate-character",{"portalIndex":0,"targetPlayerId":null,"cardIds":[],"adjustments":{}}])"},
        {"activation, placement from the deck",
         [](VendralClient& c) {
             c.activateCharacter(2, {}, {5}, QJsonObject{{"playerId", "p3"}, {"source", "deck"}});
         },
         R"(2["turn:activate-character",{"portalIndex":2,"targetPlayerId":null,"cardIds":[5],)"
         R"("adjustments":{},"redTarget":{"source":"deck","playerId":"p3"}}])"},
        {"activation, discard target",
         [](VendralClient& c) {
             c.activateCharacter(0, {}, {}, QJsonObject{{"portalIndex", 1}, {"playerId", "p4"}});
         },
         R"(2["turn:activate-character",{"portalIndex":0,"targetPlayerId":null,"cardIds":[],)"
         R"("adjustments":{},"redTarget":{"playerId":"p4","portalIndex":1}}])"},
        {"activation, steal target",
         [](VendralClient& c) {
             c.activateCharacter(0, {}, {}, QJsonObject{{"pearlId", 44}, {"playerId", "p4"}});
         },
         R"(2["turn:activate-character",{"portalIndex":0,"targetPlayerId":null,"cardIds":[],)"
         R"("adjustments":{},"redTarget":{"playerId":"p4","pearlId":44}}])"},
        {"portal opponent with every key",
         [](VendralClient& c) { c.selectPortalOpponent(u"p2"_s, 3, u"market"_s); },
         R"(2["ability:select-portal-opponent",{"playerId":"p2","source":"market","index":3}])"},
        {"portal opponent, only the player", [](VendralClient& c) { c.selectPortalOpponent(u"p2"_s); },
         R"(2["ability:select-portal-opponent",{"playerId":"p2"}])"},
        {"pearl from the market", [](VendralClient& c) { c.takePearl(2); },
         R"(2["turn:take-pearl",{"source":"display","index":2}])"},
        {"character from the market", [](VendralClient& c) { c.takeCharacter(0); },
         R"(2["turn:take-character",{"source":"display","index":0}])"},
        {"portal swap", [](VendralClient& c) { c.swapPortal(1, 3); },
         R"(2["ability:swap-portal",{"portalIndex":1,"displayIndex":3}])"},
        {"peek target", [](VendralClient& c) { c.setMindWitchPeekTarget(u"p3"_s); },
         R"(2["ability:mind-witch-peek-target",{"playerId":"p3","scoped":true}])"},
        {"signalling",
         [](VendralClient& c) {
             // Here the nested data object keeps alphabetical order ("sdp" before "type"): only
             // the outer payload follows the protocol's order.
             c.sendSignaling(u"p2"_s, QJsonObject{{"type", "offer"}, {"sdp", "v=0"}});
         },
         R"(2["voice:signaling",{"targetId":"p2","data":{"sdp":"v=0","type":"offer"}}])"},
        {"note", [](VendralClient& c) { c.sendNote(u"u7"_s, u"see you"_s); },
         R"(2["note:send",{"toUserId":"u7","body":"see you"}])"},
        {"new room", [](VendralClient& c) { c.createRoom(true, 4); },
         R"(2["room:create",{"isPublic":true,"maxPlayers":4,"speedFactor":0.6}])"},
        {"profile without a picture", [](VendralClient& c) { c.updateProfile(u"Ana"_s, std::nullopt); },
         R"(2["profile:update",{"name":"Ana","photoUrl":null}])"},
        {"ready without a value", [](VendralClient& c) { c.toggleReady(); },
         R"(2["player:toggle-ready",{}])"},
        {"chat with quotes, a line break and Hangul",
         [](VendralClient& c) { c.sendChat(u"  say \"hi\"\n안녕  "_s); },
         R"(2["chat:send",{"text":"say \"hi\"\n안녕"}])"},
        {"all notes read", [](VendralClient& c) { c.markAllNotesRead(); },
         R"(2["note:read",{"noteId":"all"}])"},
        {"no payload", [](VendralClient& c) { c.endTurn(); }, R"(2["turn:end"])"},
    };
    // Rows also pin edge cases: chat text is trimmed, with the quote and line break escaped and
    // Hangul sent as raw UTF-8, and endTurn sends no payload element at all.
    return list;
}

} // namespace

// The same test class runs twice, first over WebSocket and then over polling.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rc = 0;
    for (bool polling : {false, true}) {
        overPolling() = polling;
        qInfo("=== transport: %s ===", polling ? "polling" : "websocket");
        // A fresh object for each pass makes initTestCase start a new peer and client with the
        // current flag.
        TestRequestFrames test;
        // qExec returns the failure count, so OR-ing leaves rc nonzero if either pass failed.
        rc |= QTest::qExec(&test, argc, argv);
    }
    return rc;
}

#include "tst_request_frames.moc"
