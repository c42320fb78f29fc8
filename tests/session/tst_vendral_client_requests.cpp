// Every request as the real server receives it, requests held through a
// reconnection, requests without a socket, and the add-bot watchdog.

#include "support/client_session_fixture.h"
#include "support/room_maps.h"

using namespace clientfx;
using namespace room_maps;

using Call = std::function<void(VendralClient&)>;
// Registering the std::function type lets QTest data columns carry it and lets QFETCH read it back
// in request().
Q_DECLARE_METATYPE(Call)
// A way out of the room, taken by the client or the server.
using Leave = std::function<void(Session&)>;
// Same registration for Leave, so peekPendingEndsWithItsRoom_data can store one way out per row.
Q_DECLARE_METATYPE(Leave)

class TestVendralClientRequests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt runs init before every test function, so each test starts with an empty report list on
    // the shared peer.
    void init();

    void request_data();
    void request();
    void emptyChatSendsNothing();
    void heldThroughReconnectionInOrder();
    void withoutSocketDroppedLocalEffectsKept();
    void kickClearsAddingBotWithoutSocket();
    void peekPendingAndClear();
    void peekPendingEndsWithItsRoom_data();
    void peekPendingEndsWithItsRoom();
    void fetchRankingsNotifiesAfterReturning();
    void addBotWatchdog_data();
    void addBotWatchdog();

private:
    // One connected session, shared by every test that does not build its own. Tests that drop the
    // connection, need a fresh clock or push their own rooms create a local Session instead, so
    // this one stays usable for later tests.
    std::unique_ptr<Session> m_s;
};

// Opens the shared peer and connection once; if either check fails here, QTest skips every
// remaining test.
void TestVendralClientRequests::initTestCase()
{
    m_s = std::make_unique<Session>();
    QVERIFY(m_s->startPeer());
    QVERIFY(m_s->connect("Ana"));
}

void TestVendralClientRequests::cleanupTestCase()
{
    m_s.reset();
}

// Clearing the peer's reports makes each waitFor and has call see only events caused by the
// current test, not leftovers from the previous one.
void TestVendralClientRequests::init()
{
    m_s->peer.clearReports();
}

// Each row holds a client call, the event name the peer must report and the compact JSON of the
// argument array. Object keys in the expected strings are listed alphabetically to match the
// compact form.
void TestVendralClientRequests::request_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("args");

    auto row = [](const char* tag, Call c, const char* event, const char* args) {
        QTest::newRow(tag) << c << QString(event) << QString(args);
    };
    // Rooms and lobby
    row(
        "syncRoom", [](VendralClient& c) { c.syncRoom(); }, "room:sync", "[]");
    row(
        "joinRoom", [](VendralClient& c) { c.joinRoom("ABCD12"); }, "room:join",
        R"([{"roomCode":"ABCD12"}])");
    // createRoom is given only visibility and player count. Its speedFactor of 0.6 comes from
    // GameSpeed::setPersonal(0.6), which request() sets before every call.
    row(
        "createRoom", [](VendralClient& c) { c.createRoom(true, 4); }, "room:create",
        R"([{"isPublic":true,"maxPlayers":4,"speedFactor":0.6}])");
    row(
        "returnToLobby", [](VendralClient& c) { c.returnToLobby(); }, "room:return-lobby", "[]");
    row(
        "challengeSpectators", [](VendralClient& c) { c.challengeSpectators(); }, "room:challenge-spectators",
        "[]");
    row(
        "kickPlayer", [](VendralClient& c) { c.kickPlayer("p-2"); }, "room:kick", R"([{"playerId":"p-2"}])");
    row(
        "addBot", [](VendralClient& c) { c.addBot("advanced"); }, "room:add-bot",
        R"([{"difficulty":"advanced"}])");
    row(
        "setRoomSpeed", [](VendralClient& c) { c.setRoomSpeed(0.45); }, "room:set-speed",
        R"([{"speedFactor":0.45}])");
    row(
        "startGame", [](VendralClient& c) { c.startGame(); }, "game:start", "[]");
    row(
        "rollDice", [](VendralClient& c) { c.rollDice(); }, "player:roll-dice", "[]");
    // With no argument, toggleReady sends one empty object rather than a ready key; passing false
    // adds "ready":false.
    row(
        "toggleReady none", [](VendralClient& c) { c.toggleReady(); }, "player:toggle-ready", "[{}]");
    row(
        "toggleReady false", [](VendralClient& c) { c.toggleReady(false); }, "player:toggle-ready",
        R"([{"ready":false}])");
    // Turn actions
    row(
        "takePearl", [](VendralClient& c) { c.takePearl(1); }, "turn:take-pearl",
        R"([{"index":1,"source":"display"}])");
    // Shares the turn:take-pearl event with takePearl; the source field tells the two apart, and
    // the deck form carries no index.
    row(
        "takePearlFromDeck", [](VendralClient& c) { c.takePearlFromDeck(); }, "turn:take-pearl",
        R"([{"source":"deck"}])");
    row(
        "refreshPearls", [](VendralClient& c) { c.refreshPearls(); }, "turn:refresh-pearls", "[]");
    row(
        "takeCharacter", [](VendralClient& c) { c.takeCharacter(0); }, "turn:take-character",
        R"([{"index":0,"source":"display"}])");
    // Like the pearl rows, the deck variant reuses turn:take-character and omits the index.
    row(
        "takeCharacterFromDeck", [](VendralClient& c) { c.takeCharacterFromDeck(); }, "turn:take-character",
        R"([{"source":"deck"}])");
    // Even with only a portal index, the request carries empty adjustments and cardIds and an
    // explicit null targetPlayerId. redTarget appears only when one is given.
    row(
        "activate bare", [](VendralClient& c) { c.activateCharacter(1); }, "turn:activate-character",
        R"([{"adjustments":{},"cardIds":[],"portalIndex":1,"targetPlayerId":null}])");
    row(
        "activate full",
        [](VendralClient& c) {
            // The adjustments map is keyed by card id, and the ids become JSON string keys:
            // {17,-1},{4,1} is sent as {"17":-1,"4":1}.
            c.activateCharacter(0, {{17, -1}, {4, 1}}, {17, 4, 9},
                                QJsonObject{{"playerId", "p-3"}, {"pearlId", 8}}, QString("p-3"));
        },
        "turn:activate-character",
        R"([{"adjustments":{"17":-1,"4":1},"cardIds":[17,4,9],"portalIndex":0,"redTarget":{"pearlId":8,"playerId":"p-3"},"targetPlayerId":"p-3"}])");
    row(
        "passAction", [](VendralClient& c) { c.passAction(); }, "turn:pass-action", "[]");
    row(
        "endTurn", [](VendralClient& c) { c.endTurn(); }, "turn:end", "[]");
    row(
        "discardHand",
        [](VendralClient& c) {
            c.discardHand({3, 5});
        },
        "turn:discard-hand", R"([{"cardIds":[3,5]}])");
    // Abilities
    row(
        "redrawHand", [](VendralClient& c) { c.redrawHand({7}); }, "ability:redraw-hand",
        R"([{"cardIds":[7]}])");
    row(
        "confirmRedrawAll", [](VendralClient& c) { c.confirmRedrawAll(true); }, "ability:confirm-redraw-all",
        R"([{"confirm":true}])");
    row(
        "peekCharacter", [](VendralClient& c) { c.peekCharacter(); }, "ability:peek-character", "[]");
    // The first argument of swapPortal becomes portalIndex and the second becomes displayIndex, so
    // (1, 0) sends portalIndex 1 and displayIndex 0.
    row(
        "swapPortal", [](VendralClient& c) { c.swapPortal(1, 0); }, "ability:swap-portal",
        R"([{"displayIndex":0,"portalIndex":1}])");
    row(
        "selectPortalOpponent id only", [](VendralClient& c) { c.selectPortalOpponent("p-2"); },
        "ability:select-portal-opponent", R"([{"playerId":"p-2"}])");
    // Index and source are added only when passed; the id-only row above sends playerId alone.
    row(
        "selectPortalOpponent market",
        [](VendralClient& c) { c.selectPortalOpponent("p-2", 1, QString("market")); },
        "ability:select-portal-opponent", R"([{"index":1,"playerId":"p-2","source":"market"}])");
    // Setting a target always sends scoped:true, with playerId only when a target is given. The
    // nullopt row below sends scoped:true with no playerId.
    row(
        "setMindWitchPeekTarget", [](VendralClient& c) { c.setMindWitchPeekTarget(QString("p-4")); },
        "ability:mind-witch-peek-target", R"([{"playerId":"p-4","scoped":true}])");
    row(
        "setMindWitchPeekTarget none", [](VendralClient& c) { c.setMindWitchPeekTarget(std::nullopt); },
        "ability:mind-witch-peek-target", R"([{"scoped":true}])");
    // Clearing reuses the same event, distinguished only by scoped:false.
    row(
        "clearMindWitchPeekTarget", [](VendralClient& c) { c.clearMindWitchPeekTarget(); },
        "ability:mind-witch-peek-target", R"([{"scoped":false}])");
    // Chat and voice
    row(
        "sendChat trimmed", [](VendralClient& c) { c.sendChat("  hi there \n"); }, "chat:send",
        R"([{"text":"hi there"}])");
    row(
        "sendSignaling",
        [](VendralClient& c) {
            // The signaling object is nested whole under data, next to targetId.
            c.sendSignaling("p-2", QJsonObject{{"type", "offer"}, {"sdp", "v=0"}});
        },
        "voice:signaling", R"([{"data":{"sdp":"v=0","type":"offer"},"targetId":"p-2"}])");
    // Friends, notes, rankings, account
    row(
        "fetchFriendList", [](VendralClient& c) { c.fetchFriendList(); }, "friend:list", "[]");
    row(
        "requestFriend", [](VendralClient& c) { c.requestFriend("u-2"); }, "friend:request",
        R"([{"targetUserId":"u-2"}])");
    row(
        "acceptFriend", [](VendralClient& c) { c.acceptFriend("u-3"); }, "friend:accept",
        R"([{"fromUserId":"u-3"}])");
    row(
        "rejectFriend", [](VendralClient& c) { c.rejectFriend("u-4"); }, "friend:reject",
        R"([{"fromUserId":"u-4"}])");
    row(
        "cancelFriend", [](VendralClient& c) { c.cancelFriend("u-5"); }, "friend:cancel",
        R"([{"targetUserId":"u-5"}])");
    row(
        "removeFriend", [](VendralClient& c) { c.removeFriend("u-6"); }, "friend:remove",
        R"([{"friendUserId":"u-6"}])");
    row(
        "inviteFriend", [](VendralClient& c) { c.inviteFriend("u-7"); }, "friend:invite",
        R"([{"friendUserId":"u-7"}])");
    row(
        "fetchNotes", [](VendralClient& c) { c.fetchNotes(); }, "note:list", "[]");
    // Unlike chat text, which the row above shows trimmed, the note body is sent with its
    // surrounding spaces kept.
    row(
        "sendNote", [](VendralClient& c) { c.sendNote("u-8", "  hello  "); }, "note:send",
        R"([{"body":"  hello  ","toUserId":"u-8"}])");
    row(
        "deleteNote", [](VendralClient& c) { c.deleteNote(12); }, "note:delete", R"([{"noteId":12}])");
    row(
        "markNoteRead", [](VendralClient& c) { c.markNoteRead(13); }, "note:read", R"([{"noteId":13}])");
    // Marking all notes read reuses note:read, with the string "all" in place of a numeric noteId.
    row(
        "markAllNotesRead", [](VendralClient& c) { c.markAllNotesRead(); }, "note:read",
        R"([{"noteId":"all"}])");
    row(
        "fetchRankings", [](VendralClient& c) { c.fetchRankings(); }, "ranking:get", "[]");
    row(
        "fetchMyPoints", [](VendralClient& c) { c.fetchMyPoints(); }, "player:get-info", "[]");
    row(
        "updateProfile",
        [](VendralClient& c) { c.updateProfile("Ana B", QString("https://p.example/1.jpg")); },
        "profile:update", R"([{"name":"Ana B","photoUrl":"https://p.example/1.jpg"}])");
    // A missing photo is sent as an explicit null photoUrl, not left out as the mind-witch target
    // is.
    row(
        "updateProfile no photo", [](VendralClient& c) { c.updateProfile("Ana", std::nullopt); },
        "profile:update", R"([{"name":"Ana","photoUrl":null}])");
    row(
        "deleteAccount", [](VendralClient& c) { c.deleteAccount(); }, "account:delete", "[]");
    // leaveRoom last: it drops the room locally.
    row(
        "leaveRoom", [](VendralClient& c) { c.leaveRoom(); }, "room:leave", "[]");
}

// Runs one row against the shared session and demands exactly one matching event. Rows run in
// order, so leaveRoom is kept last to avoid leaving later rows without a room.
void TestVendralClientRequests::request()
{
    QFETCH(Call, call);
    QFETCH(QString, event);
    QFETCH(QString, args);
    // Fixing the personal speed first makes the createRoom row's speedFactor predictable.
    GameSpeed::setPersonal(0.6);
    call(*m_s->client);
    // Waits for a peer report of kind "event"; name and args are then checked separately.
    auto got = m_s->peer.waitFor("event");
    QVERIFY(got);
    QCOMPARE(got->value("name").toString(), event);
    QCOMPARE(compact(got->value("args")), args);
    // Exactly one event per request.
    QTest::qWait(30);
    QVERIFY(!m_s->peer.has("event"));
}

// Chat made only of whitespace must produce no event. If it did, it would be reported before
// room:sync, and the name check would fail.
void TestVendralClientRequests::emptyChatSendsNothing()
{
    m_s->client->sendChat(" \t ");
    m_s->client->syncRoom();
    auto got = m_s->peer.waitFor("event");
    QVERIFY(got);
    QCOMPARE(got->value("name").toString(), QString("room:sync"));
}

// Uses its own session because the connection is deliberately dropped.
void TestVendralClientRequests::heldThroughReconnectionInOrder()
{
    Session s;
    QVERIFY(s.startPeer());
    // Shortens the reconnection delays to 100–200 ms so the client comes back well inside the 10 s
    // wait. The hook is installed before connect so the new options apply to this client.
    VendralClientTestAccess::setOptionsHook([](EventSocketOptions& o) {
        o.reconnectionDelayMs = 100;
        o.reconnectionDelayMaxMs = 200;
    });
    QVERIFY(s.connect("Ana"));
    // Gives the client a room in play, with its own seat marked current, before the drop. The room
    // must still be there after reconnecting.
    QVERIFY(
        s.pushRoom(room({.phase = "playing", .seats = {{.id = *s.client->myPlayerId(), .current = true}}})));
    const QString firstId = *s.client->myPlayerId();
    // Has the peer cut the socket; the client must then report that it is reconnecting and not
    // connected.
    QVERIFY(s.peer.request("drop"));
    QVERIFY(QTest::qWaitFor([&] { return s.client->isReconnecting(); }, 5000));
    QVERIFY(!s.client->socket()->connected());

    // These five calls are made while disconnected. Four of them should be held and sent later in
    // call order.
    s.client->takePearl(2);
    s.client->updateProfile("Never", std::nullopt); // only sent while connected
    s.client->sendChat("one");
    s.client->endTurn();
    s.client->sendChat("two");

    // Waits both for reconnection to finish and for a player id to be set again.
    QVERIFY(QTest::qWaitFor([&] { return !s.client->isReconnecting() && s.client->myPlayerId(); }, 10000));
    // A different player id shows the server saw a new connection, not the old one resumed.
    QVERIFY(*s.client->myPlayerId() != firstId);
    QStringList seen;
    // Collects exactly four events as name plus compact args. updateProfile must not be among
    // them, and the list must keep call order.
    for (int i = 0; i < 4; ++i) {
        auto e = s.peer.waitFor("event");
        QVERIFY2(e, qPrintable(QString("only %1 events arrived").arg(i)));
        seen << e->value("name").toString() + compact(e->value("args"));
    }
    QCOMPARE(seen,
             (QStringList{R"(turn:take-pearl[{"index":2,"source":"display"}])",
                          R"(chat:send[{"text":"one"}])", "turn:end[]", R"(chat:send[{"text":"two"}])"}));
    QTest::qWait(50);
    // No fifth event may follow the held four.
    QVERIFY(!s.peer.has("event"));
    QVERIFY(s.client->room());
}

// Builds a client that was never connected: only a manual clock, and socket() stays null
// throughout.
void TestVendralClientRequests::withoutSocketDroppedLocalEffectsKept()
{
    ManualClock clock;
    VendralClient c(clock);
    // Counts change notifications, so the test can tell which calls still update local state
    // without a socket.
    NotifyCounter n(c);
    GameSpeed::setRoomSpeedActive(true);
    // Leaving without a socket still clears the room and the room-speed flag, with one
    // notification.
    c.leaveRoom();
    QCOMPARE(n.count, 1);
    QVERIFY(!GameSpeed::roomSpeedActive());
    QVERIFY(!c.room());

    // The adding-bot info line and an expected bot count of 1 are set locally, which makes the
    // second notification.
    c.addBot("normal");
    QCOMPARE(n.count, 2);
    QCOMPARE(c.infoMessage(), std::optional<QString>(c.text("addingBot")));
    QCOMPARE(c.expectedBotCount(), std::optional<int>(1));
    // Without a room the watchdog stops at once.
    clock.advance(2000);
    // After 2000 ms the info line is unchanged and no error was set, because there is no room to
    // watch.
    QCOMPARE(c.infoMessage(), std::optional<QString>(c.text("addingBot")));
    QVERIFY(!c.errorMessage());

    // Requests with no local effect are dropped: the socket stays null and the notification count
    // stays at 2.
    c.endTurn();
    c.sendChat("x");
    c.updateProfile("x", std::nullopt);
    QVERIFY(!c.socket());
    QCOMPARE(n.count, 2);
}

void TestVendralClientRequests::kickClearsAddingBotWithoutSocket()
{
    ManualClock clock;
    VendralClient c(clock);
    // addBot runs before the counter is attached, so the count below reflects only the kick that
    // follows.
    c.addBot("normal");
    NotifyCounter n(c);
    // Kicking clears the adding-bot line and the expected bot count, and notifies exactly once.
    c.kickPlayer("p-1");
    QVERIFY(!c.infoMessage());
    QVERIFY(!c.expectedBotCount());
    QCOMPARE(n.count, 1);
    // Any other status line stays, and nobody is told.
    c.setLocalError(std::nullopt);
    c.kickPlayer("p-2");
    QCOMPARE(n.count, 2);
}

void TestVendralClientRequests::peekPendingAndClear()
{
    VendralClient& c = *m_s->client;
    // Asking for a peek marks it pending until an answer arrives.
    c.peekCharacter();
    QVERIFY(c.peekPending());
    // The peer answers with the character whose id is 31.
    m_s->peer.send(
        {{"cmd", "emit"}, {"name", "ability:peek-character-result"}, {"args", QJsonArray{character(31)}}});
    QVERIFY(QTest::qWaitFor([&] { return c.peekedCharacter() != nullptr; }, 5000));
    // A non-matching id leaves the shown character in place. Pending is already false, because the
    // answer arrived.
    c.clearPeekedCharacter(99);
    QVERIFY(c.peekedCharacter());
    QVERIFY(!c.peekPending());
    // Only the id of the shown character clears it.
    c.clearPeekedCharacter(31);
    QVERIFY(!c.peekedCharacter());
}

// Each row is one way out of the room, with whether the peek should still be pending afterwards.
// Only a repeat of the same room keeps it waiting.
void TestVendralClientRequests::peekPendingEndsWithItsRoom_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("stillPending");

    // Builds a Leave that has the peer emit the named event with a single payload.
    auto server = [](const char* name, QJsonValue payload) -> Leave {
        const QString event = QString::fromLatin1(name);
        return [event, payload](Session& s) {
            s.peer.send({{"cmd", "emit"}, {"name", event}, {"args", QJsonArray{payload}}});
        };
    };
    // A room code of ROOM2 makes this room differ from the default Room pushed at the start.
    Room other;
    other.code = QStringLiteral("ROOM2");
    QTest::newRow("leaving") << Leave([](Session& s) { s.client->leaveRoom(); }) << false;
    QTest::newRow("signing out") << Leave([](Session& s) { s.client->disconnect(); }) << false;
    // A null payload stands for the room having closed.
    QTest::newRow("the room closed") << server("room:update", QJsonValue()) << false;
    QTest::newRow("another room") << server("room:update", room(other)) << false;
    QTest::newRow("no room on the server") << server("session:no-room", QJsonValue()) << false;
    QTest::newRow("forced out") << server("room:forced-leave", QJsonObject{{"message", "Kicked"}}) << false;
    QTest::newRow("the connection dropped") << Leave([](Session& s) {
        s.peer.send({{"cmd", "drop"}});
    }) << false;
    // The server sends its room after every change: the same room keeps the peek waiting.
    QTest::newRow("the same room again") << server("room:update", room(Room{})) << true;
}

// A lost answer would leave the market and the character deck blocked for the rest of the
// session: the peek ends with the room and the connection it was asked in.
void TestVendralClientRequests::peekPendingEndsWithItsRoom()
{
    // Each row gets a fresh session, so the peek and the room state cannot carry over between
    // rows.
    QFETCH(Leave, leave);
    QFETCH(bool, stillPending);
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana"));
    VendralClient& c = *s.client;
    QVERIFY(s.pushRoom(room(Room{})));
    c.peekCharacter();
    // Confirms the peek request reached the peer before the way out is taken.
    QVERIFY(s.nextEvent("ability:peek-character"));
    QVERIFY(c.peekPending());
    // The room pointer is captured so a room change can be detected by pointer inequality. Even
    // the same-room row ends the wait this way, because a new room object replaces the old one.
    const RoomPtr before = c.room();
    leave(s);
    // The client has taken the way in once its room changed or its connection dropped.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Each poll moves the manual clock on by 500 ms, letting clock-driven work on the
            // session run while waiting.
            s.clock.advance(500);
            return c.room() != before || c.isReconnecting();
        },
        5000));
    QCOMPARE(c.peekPending(), stillPending);
}

// Checks that fetchRankings sets its info line at once but notifies only after returning. The
// count is 0 right after the call and reaches exactly 1 within a second.
void TestVendralClientRequests::fetchRankingsNotifiesAfterReturning()
{
    VendralClient& c = *m_s->client;
    NotifyCounter n(c);
    c.fetchRankings();
    QCOMPARE(n.count, 0);
    QCOMPARE(c.infoMessage(), std::optional<QString>(QString("Fetching rankings...")));
    QVERIFY(QTest::qWaitFor([&] { return n.count == 1; }, 1000));
}

// Rows give what happens during the two-second wait, the error text expected at the 2000 ms mark
// (empty meaning none) and whether the "Adding bot..." line remains.
void TestVendralClientRequests::addBotWatchdog_data()
{
    QTest::addColumn<QString>("meanwhile"); // what the server does within the 2 s
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("addingLineLeft");
    QTest::newRow("nothing arrives") << ""
                                     << "Bot not added. Check server." << false;
    // A human joining raises no error but leaves the adding line in place.
    QTest::newRow("a human joins") << "human"
                                   << "" << true;
    // A bot seat arriving clears the adding line with no error.
    QTest::newRow("the bot arrives") << "bot"
                                     << "" << false;
    // A game error shown during the wait keeps its own text and ends the adding line.
    QTest::newRow("a game error") << "error"
                                  << "no bots here" << false;
}

void TestVendralClientRequests::addBotWatchdog()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, error);
    QFETCH(bool, addingLineLeft);
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana"));
    const QString me = *s.client->myPlayerId();
    // Starts in the lobby with two seats, so both a human arrival and a bot arrival are detectable
    // as a third seat.
    QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = me}, {.id = "p-2"}}})));
    s.clock.advance(1000); // the room's pacing is over
    // Ensures the client is not still busy processing room updates before the bot request is made.
    QVERIFY(!s.client->processingQueue());

    s.client->addBot("normal");
    QCOMPARE(s.client->expectedBotCount(), std::optional<int>(1));
    // Confirms the add-bot request was sent before the server's reaction is simulated.
    QVERIFY(s.nextEvent("room:add-bot"));
    if (meanwhile == "human") {
        QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = me}, {.id = "p-2"}, {.id = "p-3"}}})));
    } else if (meanwhile == "bot") {
        QVERIFY(s.pushRoom(
            room({.phase = "lobby", .seats = {{.id = me}, {.id = "p-2"}, {.id = "b-1", .bot = true}}})));
    } else if (meanwhile == "error") {
        s.peer.send({{"cmd", "emit"}, {"name", "game:error"}, {"args", QJsonArray{"no bots here"}}});
        QVERIFY(QTest::qWaitFor([&] { return s.client->errorMessage().has_value(); }, 5000));
    }
    // Stepping 1999 ms and then 1 ms pins the deadline: in the "nothing arrives" row, no error may
    // exist at 1999 ms and the timeout error must appear at exactly 2000 ms.
    s.clock.advance(1999);
    const auto before = s.client->errorMessage();
    s.clock.advance(1);
    // Using value_or with an empty string lets rows that expect no error compare against "".
    QCOMPARE(s.client->errorMessage().value_or(QString()), error);
    if (meanwhile.isEmpty())
        QVERIFY(!before);
    // Compares the info line with the literal "Adding bot..." to check whether it survived the
    // wait.
    QCOMPARE(s.client->infoMessage() == std::optional<QString>(QString("Adding bot...")), addingLineLeft);
}

CLIENT_SESSION_TEST_MAIN(TestVendralClientRequests)
#include "tst_vendral_client_requests.moc"
