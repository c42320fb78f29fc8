// The session's connection against a real Socket.IO server: handshake, the
// status texts, the 12 s wait, drops in and out of a room, sign-out, disposal.

#include "support/client_session_fixture.h"
#include "support/room_maps.h"

#include "services/session/vendral_client_messages.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

using namespace clientfx;
using namespace room_maps;

namespace {

// Rebuilds a full URL by putting a host in front of the connection's "url", which holds only the
// path and query. It then drops the Engine.IO transport parameters (EIO, transport, t, sid),
// leaving just the items the client added, in the order they were sent.
QList<QPair<QString, QString>> handshakeQuery(const QJsonObject& connection)
{
    const QUrl url(QStringLiteral("http://127.0.0.1") + connection.value("url").toString());
    QList<QPair<QString, QString>> out;
    // FullyDecoded turns percent-escapes back into raw text, so a name with blanks and "&" or a
    // photo URL with a space compares against the plain strings the test passed in.
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (item.first == "EIO" || item.first == "transport" || item.first == "t" || item.first == "sid")
            continue;
        out.append(item);
    }
    return out;
}

// Keeps the query's order, so comparing against expectedKeys checks the order of the parameters as
// well as which ones are present.
QStringList keys(const QList<QPair<QString, QString>>& q)
{
    QStringList out;
    for (const auto& p : q)
        out.append(p.first);
    return out;
}

// A missing key yields "<absent>" rather than an empty string, so a comparison fails with a
// readable value instead of matching an empty expected string.
QString value(const QList<QPair<QString, QString>>& q, const QString& key)
{
    for (const auto& p : q)
        if (p.first == key)
            return p.second;
    return QStringLiteral("<absent>");
}

// A server in the way of the handshake (a proxy, a captive portal, an outage): every
// request gets the same error status, with a page that repeats the request line as such
// pages do.
class RefusingServer : public QObject {
public:
    // Each accepted socket gets its own heap buffer for the request, which is freed when that
    // socket is destroyed.
    explicit RefusingServer(int status) : m_status(status)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, because a single newConnection signal can stand for
            // several queued connections.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto* request = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    // Answers only once the blank line ending the headers has arrived; partial
                    // reads just accumulate in the buffer.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    // The request line carries the full path and query, handshake parameters
                    // included. Echoing it in the reason phrase and the body is what lets the
                    // refusal test check that none of it leaks into logs or the error text.
                    const QByteArray line = request->left(request->indexOf("\r\n"));
                    const QByteArray body = "<html><h1>Refused</h1><p>" + line + "</p></html>";
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Refused " + line +
                                  "\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closing after the reply, together with "Connection: close", ends the
                    // exchange. The disconnected signal then schedules deleteLater, which in turn
                    // deletes the request buffer.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Port 0 lets the system pick a free port, which url() reads back through serverPort() once
    // listening has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    int m_status;
    QTcpServer m_server;
};

// Every message of the run while it lives.
class LogCapture {
public:
    // The handler is a plain function pointer, so a captureless lambda reaches the instance
    // through the static pointer. Only one capture can be active at a time, and messages are not
    // forwarded to the previous handler while it lives.
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (s_lines)
                s_lines->append(message);
        });
    }
    ~LogCapture()
    {
        // Restores the earlier handler before clearing the pointer, so no message arrives while
        // s_lines is null under this handler.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Shared by all instances; a second live LogCapture would redirect the first one's messages
    // into its own list.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Each test builds its own Session. The tests use the fixture's controllable clock for the 12 s
// connect wait, and the peer's requests (setReject, holdConnect, drop, stall, greet, closeAfter)
// to make the server misbehave.
class TestVendralClientConnection : public QObject {
    Q_OBJECT

private slots:
    void handshake_data();
    void handshake();
    void sameTokenAcrossConnects();
    void emptyNameOpensNothing();
    void liveSessionOnlyRenames();
    void refusedConnectShowsConnectionError();
    void refusedHandshakeShowsNoIdentity_data();
    void refusedHandshakeShowsNoIdentity();
    void noAnswerWithin12Seconds();
    void newerAttemptEndsTheEarlierWait();
    void signOutEndsThePendingWait();
    void clientGoneDuringConnectWait();
    void dropOutsideRoom();
    void silentServerDropsIntoGrace();
    void serverThatKeepsSendingTooMuchIsGivenUp_data();
    void serverThatKeepsSendingTooMuchIsGivenUp();
    void serverThatKeepsClosingIsRetriedOn();
    void disconnectClearsAndNextConnectIsNew();
    void disposeEndsEveryStream();
};

// The expected key order is name, reconnectToken, then whichever identity fields were given, with
// locale last. An absent optional leaves its key out altogether rather than sending it empty.
void TestVendralClientConnection::handshake_data()
{
    QTest::addColumn<std::optional<QString>>("userId");
    QTest::addColumn<std::optional<QString>>("photoUrl");
    QTest::addColumn<std::optional<QString>>("email");
    QTest::addColumn<QStringList>("expectedKeys");
    QTest::newRow("guest") << std::optional<QString>() << std::optional<QString>() << std::optional<QString>()
                           << QStringList{"name", "reconnectToken", "locale"};
    QTest::newRow("signed in") << std::optional<QString>("u-1")
                               << std::optional<QString>("https://p.example/a b.png")
                               << std::optional<QString>("ana@example.com")
                               << QStringList{"name",     "reconnectToken", "userId",
                                              "photoUrl", "email",          "locale"};
    QTest::newRow("signed in, no photo")
        << std::optional<QString>("u-2") << std::optional<QString>()
        << std::optional<QString>("x@example.com")
        << QStringList{"name", "reconnectToken", "userId", "email", "locale"};
}

void TestVendralClientConnection::handshake()
{
    QFETCH(std::optional<QString>, userId);
    QFETCH(std::optional<QString>, photoUrl);
    QFETCH(std::optional<QString>, email);
    QFETCH(QStringList, expectedKeys);

    Session s;
    QVERIFY(s.startPeer());
    // The name travels exactly as given, blanks and all.
    auto conn = s.connect(" Ana & Bo ", "ja", userId, photoUrl, email);
    QVERIFY(conn);
    // The handshake is read back from the server's own report of the connection, not from the
    // client.
    const auto q = handshakeQuery(*conn);
    QCOMPARE(keys(q), expectedKeys);
    QCOMPARE(value(q, "name"), QString(" Ana & Bo "));
    QCOMPARE(value(q, "reconnectToken"), s.client->reconnectToken());
    QCOMPARE(value(q, "locale"), QString("ja"));
    if (userId)
        QCOMPARE(value(q, "userId"), *userId);
    if (photoUrl)
        QCOMPARE(value(q, "photoUrl"), *photoUrl);
    if (email)
        QCOMPARE(value(q, "email"), *email);

    const QJsonObject headers = conn->value("headers").toObject();
    // The origin header is fixed, whatever URL the client was given.
    QCOMPARE(headers.value("origin").toString(), QString("http://localhost"));
    QCOMPARE(headers.value("user-agent").toString(), Endpoints::userAgent());
    QVERIFY(!Endpoints::userAgent().isEmpty());
    QCOMPARE(conn->value("transport").toString(), transportName());

    // The reconnect token is exactly 32 ASCII letters or digits.
    QVERIFY(QRegularExpression("^[A-Za-z0-9]{32}$").match(s.client->reconnectToken()).hasMatch());
    // The player id the client keeps is the id the server gave this connection.
    QCOMPARE(s.client->myPlayerId(), std::optional<QString>(conn->value("id").toString()));
    // The info text follows the locale passed to connect, here "ja".
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(QString("サーバーに接続しました！")));
    QVERIFY(!s.client->isConnecting());
    QVERIFY(!s.client->errorMessage());
}

void TestVendralClientConnection::sameTokenAcrossConnects()
{
    Session s;
    QVERIFY(s.startPeer());
    auto first = s.connect("Ana");
    QVERIFY(first);
    // Disconnecting between the two connects must not draw a new token: the client keeps it for
    // its whole life.
    s.client->disconnect();
    auto second = s.connect("Bo", "en", QString("u-9"));
    QVERIFY(second);
    QCOMPARE(value(handshakeQuery(*first), "reconnectToken"),
             value(handshakeQuery(*second), "reconnectToken"));
    QCOMPARE(value(handshakeQuery(*second), "userId"), QString("u-9"));
    // The same token still gets a new connection id from the server each time.
    QVERIFY(first->value("id") != second->value("id"));

    // A new client draws a new token.
    VendralClient other(s.clock);
    QVERIFY(other.reconnectToken() != s.client->reconnectToken());
}

void TestVendralClientConnection::emptyNameOpensNothing()
{
    Session s;
    QVERIFY(s.startPeer());
    // The client is made without connecting. Note that client->connect takes the locale first and
    // the name second, the reverse of the fixture's s.connect.
    s.makeClient();
    NotifyCounter n(*s.client);
    // A name of only blanks is refused before any socket exists, yet the locale is still taken
    // over, and exactly one change notification goes out.
    auto t = s.client->connect("en", "   ");
    Q_UNUSED(t);
    QCOMPARE(s.client->errorMessage(), std::optional<QString>(QString("Please enter player name.")));
    QCOMPARE(s.client->locale(), QString("en"));
    QVERIFY(!s.client->socket());
    QCOMPARE(n.count, 1);
    // Gives any stray connection 100 ms to reach the server before checking that none arrived.
    QTest::qWait(100);
    QVERIFY(!s.peer.has("connection"));
}

void TestVendralClientConnection::liveSessionOnlyRenames()
{
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana"));
    const auto info = s.client->infoMessage();
    EventSocket* socket = s.client->socket();
    NotifyCounter n(*s.client);
    // On a live socket, a new name is sent as a rename event followed by a friend:list request.
    // There is no new handshake, no notification, and the socket and info text stay as they were.
    auto t = s.client->connect("en", "Anabel");
    Q_UNUSED(t);
    auto rename = s.peer.waitFor("event");
    QVERIFY(rename);
    QCOMPARE(rename->value("name").toString(), QString("player:update-name"));
    QCOMPARE(compact(rename->value("args")), QString(R"([{"name":"Anabel"}])"));
    auto list = s.peer.waitFor("event");
    QVERIFY(list);
    QCOMPARE(list->value("name").toString(), QString("friend:list"));
    QCOMPARE(compact(list->value("args")), QString("[]"));
    QCOMPARE(n.count, 0);
    QCOMPARE(s.client->infoMessage(), info);
    QCOMPARE(s.client->socket(), socket);
    QVERIFY(!s.peer.has("connection"));
}

void TestVendralClientConnection::refusedConnectShowsConnectionError()
{
    Session s;
    QVERIFY(s.startPeer());
    // The server is told to refuse the next connect with the given message, which the client shows
    // after its own "connection error" prefix in the chosen locale.
    QVERIFY(s.peer.request("setReject", {{"message", "full house"}}));
    s.makeClient();
    auto t = s.client->connect("ko", "Ana");
    Q_UNUSED(t);
    // Until the server answers, the attempt shows the connecting text in Korean and isConnecting
    // is set.
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(QString("서버 연결 시도 중...")));
    QVERIFY(s.client->isConnecting());
    QVERIFY(QTest::qWaitFor([&] { return s.client->errorMessage().has_value(); }, 5000));
    QCOMPARE(*s.client->errorMessage(), QString("연결 오류: full house"));
    QVERIFY(!s.client->isConnecting());
    QVERIFY(!s.client->myPlayerId());
    // The wait was completed: running the clock past 12 s changes nothing.
    s.clock.advance(13000);
    QCOMPARE(*s.client->errorMessage(), QString("연결 오류: full house"));
}

void TestVendralClientConnection::refusedHandshakeShowsNoIdentity_data()
{
    // Each transport is tried alone and both together, and 502 is checked besides 404, so the
    // error text is checked for more than one HTTP status.
    QTest::addColumn<QStringList>("transports");
    QTest::addColumn<int>("status");
    QTest::newRow("both transports, 404") << QStringList{"websocket", "polling"} << 404;
    QTest::newRow("polling, 404") << QStringList{"polling"} << 404;
    QTest::newRow("websocket, 404") << QStringList{"websocket"} << 404;
    QTest::newRow("polling, 502") << QStringList{"polling"} << 502;
}

void TestVendralClientConnection::refusedHandshakeShowsNoIdentity()
{
    QFETCH(QStringList, transports);
    QFETCH(int, status);
    Session s;
    RefusingServer server(status);
    QVERIFY(server.listen());
    // Points the client at the refusing server, and the options hook restricts the socket to this
    // row's transports.
    QVERIFY(Endpoints::setServiceUrlOverride(server.url()));
    VendralClientTestAccess::setOptionsHook(
        [transports](EventSocketOptions& o) { o.transports = transports; });
    s.makeClient();
    const QString token = s.client->reconnectToken();
    // The secrets are the token, the user id, parts of the email including its percent-encoded
    // "@", the photo file name and the player name. The query's key names are included too, so not
    // even the shape of the query may appear.
    const QStringList secrets{token,          "u-7d1f-secret",    "ana.secret",     "ana.secret%40",
                              "secret-photo", "PlayerSecretName", "reconnectToken", "userId",
                              "email",        "photoUrl"};
    std::optional<QString> error;
    {
        // The capture is scoped to this block, so the usual handler is back before the final check
        // outside it.
        LogCapture log;
        auto t = s.client->connect("en", "PlayerSecretName", QString("u-7d1f-secret"),
                                   QString("https://p.example/secret-photo.png"),
                                   QString("ana.secret@example.com"));
        Q_UNUSED(t);
        // 8 s covers the slowest row, where the socket may try more than one transport before the
        // error is set.
        QVERIFY(QTest::qWaitFor([&] { return s.client->errorMessage().has_value(); }, 8000));
        error = s.client->errorMessage();
        // What the failure sets off is logged as well.
        QTest::qWait(300);
        s.client->disconnect();
        // Every captured log line and the error text itself are searched, ignoring case.
        for (const QString& line : log.lines() + QStringList{*error})
            for (const QString& secret : secrets)
                QVERIFY2(!line.contains(secret, Qt::CaseInsensitive),
                         qPrintable(QStringLiteral("\"%1\" in: %2").arg(secret, line)));
    }
    // The line still says what happened.
    QVERIFY2(error->contains(QStringLiteral("HTTP %1").arg(status)), qPrintable(*error));
}

void TestVendralClientConnection::noAnswerWithin12Seconds()
{
    Session s;
    QVERIFY(s.startPeer());
    // holdConnect makes the server accept the transport but never answer the connect; it reports
    // "connect_held" once it has one.
    QVERIFY(s.peer.request("holdConnect", {{"on", true}}));
    s.makeClient();
    NotifyCounter n(*s.client);
    auto t = s.client->connect("en", "Ana");
    Q_UNUSED(t);
    QVERIFY(s.peer.waitFor("connect_held"));
    // At 11999 ms the attempt is still waiting. The single extra millisecond reaches exactly 12000
    // ms and must end it, so the limit takes effect at 12 s, not after it.
    s.clock.advance(11999);
    QVERIFY(s.client->isConnecting());
    QVERIFY(!s.client->errorMessage());
    const int before = n.count;
    s.clock.advance(1);
    QVERIFY(!s.client->isConnecting());
    QCOMPARE(s.client->errorMessage(), std::optional<QString>(QString("Server no response.")));
    // The info text keeps the connecting wording while the error says there was no response.
    // Exactly one notification marks the change.
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(QString("Connecting to server...")));
    QCOMPARE(n.count, before + 1);
    // This attempt's socket is closed and sends nothing any more.
    QVERIFY(s.client->socket());
    // The timed-out socket is still held by the client but is no longer active.
    QVERIFY(!s.client->socket()->active());
}

void TestVendralClientConnection::newerAttemptEndsTheEarlierWait()
{
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.peer.request("holdConnect", {{"on", true}}));
    s.makeClient();
    auto first = s.client->connect("en", "Ana");
    QVERIFY(s.peer.waitFor("connect_held"));
    // The second attempt starts 5000 ms into the first attempt's wait. The later 7000 ms brings
    // the first to its 12000 ms mark while the second is only at 7000 ms. The final 5000 ms brings
    // the second to 12000 ms.
    s.clock.advance(5000);
    auto second = s.client->connect("en", "Ana");
    QVERIFY(s.peer.waitFor("connect_held"));
    EventSocket* later = s.client->socket();
    // The first socket is gone: its wait ends at once, not 12 s after it began.
    QTRY_VERIFY(first.isReady());
    QVERIFY(!second.isReady());
    // And it never marks the newer attempt, which is still connecting when the first
    // call's 12 s would have passed.
    s.clock.advance(7000);
    // Lets any queued timer or signal work run before the state is checked.
    QCoreApplication::processEvents();
    QVERIFY(s.client->isConnecting());
    QVERIFY(!s.client->errorMessage());
    QCOMPARE(s.client->socket(), later);
    QVERIFY(later->active());
    // The newer attempt's own 12 s end it.
    s.clock.advance(5000);
    QVERIFY(!s.client->isConnecting());
    QCOMPARE(s.client->errorMessage(), std::optional<QString>(QString("Server no response.")));
    QTRY_VERIFY(second.isReady());
}

void TestVendralClientConnection::signOutEndsThePendingWait()
{
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.peer.request("holdConnect", {{"on", true}}));
    s.makeClient();
    auto pending = s.client->connect("en", "Ana");
    QVERIFY(s.peer.waitFor("connect_held"));
    // Signing out completes the pending future. The marker set afterwards must survive 13 s on the
    // clock, which shows that the wait's timer no longer writes an error.
    s.client->disconnect();
    QTRY_VERIFY(pending.isReady());
    s.client->setLocalError(QString("marker"));
    s.clock.advance(13000);
    QCoreApplication::processEvents();
    QCOMPARE(s.client->errorMessage(), std::optional<QString>(QString("marker")));
}

void TestVendralClientConnection::clientGoneDuringConnectWait()
{
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.peer.request("holdConnect", {{"on", true}}));
    s.makeClient();
    auto t = s.client->connect("en", "Ana");
    Q_UNUSED(t);
    QVERIFY(s.peer.waitFor("connect_held"));
    // Destroys the client while its connect wait is still pending, so the timer's end fires with
    // no client left.
    s.client.reset();
    // The 12 s end on a client that is gone: nothing is touched.
    s.clock.advance(13000);
    QCoreApplication::processEvents();
    QVERIFY(!s.client);
}

void TestVendralClientConnection::dropOutsideRoom()
{
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana"));
    // Set on purpose so the check after the drop shows that the drop turns it off.
    GameSpeed::setRoomSpeedActive(true);
    // Refusing further connects keeps the client disconnected after the drop, so its state after
    // the drop can be checked.
    QVERIFY(s.peer.request("setReject", {{"message", "later"}}));
    QVERIFY(s.peer.request("drop"));
    QVERIFY(QTest::qWaitFor([&] { return !s.client->myPlayerId(); }, 5000));
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(QString("Disconnected.")));
    QVERIFY(!GameSpeed::roomSpeedActive());
    QVERIFY(!s.client->isReconnecting());
    QVERIFY(!s.client->reconnectDeadline());
    // Outside a room no grace starts, and the seconds left stay at their full 60.
    QCOMPARE(s.client->reconnectSecondsLeft(), 60);
}

void TestVendralClientConnection::silentServerDropsIntoGrace()
{
    Session s;
    // Short enough to be seen soon, long enough that a slowed machine's first room push
    // arrives before the server gives up on a heartbeat it is still answering.
    QVERIFY(s.startPeer({{"pingInterval", 1000}, {"pingTimeout", 1000}}));
    QVERIFY(s.connect("Ana"));
    // Seats the client in a lobby under its own player id, so the later loss happens while in a
    // room.
    QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = *s.client->myPlayerId()}}})));
    QVERIFY(s.client->room());
    QVERIFY(s.peer.request("setReject", {{"message", "later"}}));
    // stall makes the server stop answering heartbeats. With 1000 ms interval and timeout the
    // client notices within a few seconds; 20 s leaves room for a slow machine.
    QVERIFY(s.peer.request("stall"));
    QVERIFY(QTest::qWaitFor([&] { return s.client->isReconnecting(); }, 20000));
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(QString("Reconnecting network...")));
    QVERIFY(!s.client->errorMessage());
    // In a room the loss starts the grace: 60 s left, a deadline set and the room kept, with no
    // error shown.
    QCOMPARE(s.client->reconnectSecondsLeft(), 60);
    QVERIFY(s.client->reconnectDeadline());
    QVERIFY(s.client->room());
}

void TestVendralClientConnection::serverThatKeepsSendingTooMuchIsGivenUp_data()
{
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line"); // the error line: the cause in the session's language
    QTest::newRow("outside any room")
        << false << "en"
        << "Connection error: the server keeps sending messages too large to receive";
    QTest::newRow("in a room, during its grace, in Japanese")
        << true << "ja"
        << "接続エラー: サーバーが受信できないほど大きなメッセージを送り続けています";
}

// The server sends a room too large to take on every connection. Over WebSocket a message
// past the connection's ceiling (8 MiB) ends the connection, and each reconnection opens
// and is closed again, so the reconnection limit never ends it: after a few such
// connections in a row the client stops and says why, as after a failed connection. Long
// polling skips the packet and keeps the connection.
void TestVendralClientConnection::serverThatKeepsSendingTooMuchIsGivenUp()
{
    QFETCH(bool, inRoom);
    QFETCH(QString, locale);
    QFETCH(QString, line);
    // The connections the server saw when the client gave up: the first one, which the
    // server dropped, was no refusal of the client's, and three refused ones follow it.
    const int connections = 4;
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana", locale));
    if (inRoom)
        QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = *s.client->myPlayerId()}}})));
    // 9 MiB, above the 8 MiB ceiling mentioned above.
    const qint64 overTheCeiling = 9 * 1024 * 1024;
    const QJsonObject bigRoom{{"name", "room:update"},
                              {"args", QJsonArray{QJsonObject{{"roomCode", "BIG1"}}}},
                              {"padBytes", overTheCeiling}};
    // greet makes the server send the padded room update on every new connection. The drop then
    // forces the client to reconnect into it.
    QVERIFY(s.peer.request("greet", {{"emits", QJsonArray{bigRoom}}}));
    QVERIFY(s.peer.request("drop"));
    // Over polling the oversized packet is skipped: only the original connection and one
    // reconnection appear within 3 s, and the session stays connected without an error.
    if (transport() == Transport::Polling) {
        QVERIFY(s.peer.waitFor("connection", Session::kSlowMachineMs));
        QTest::qWait(3000);
        QCOMPARE(int(s.peer.reports("connection").size()), 2);
        QVERIFY(!s.client->errorMessage());
        QVERIFY(s.client->myPlayerId());
        return;
    }
    // Giving up takes several reconnections in a row, so up to 60 s are allowed.
    QVERIFY(QTest::qWaitFor([&] { return s.client->errorMessage().has_value(); }, 60000));
    QCOMPARE(int(s.peer.reports("connection").size()), connections);
    QCOMPARE(*s.client->errorMessage(), line);
    // The info line falls back to the disconnected text in the session's locale, and every state
    // from connecting to the room is cleared.
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(s.client->text("disconnected")));
    QVERIFY(!s.client->isReconnecting());
    QVERIFY(!s.client->isConnecting());
    QVERIFY(!s.client->myPlayerId());
    QVERIFY(!s.client->reconnectDeadline());
    QVERIFY(!s.client->room());
    // Stopped: no further connection comes.
    QTest::qWait(3000);
    QCOMPARE(int(s.peer.reports("connection").size()), connections);
    // A new connect is a new start, and a server that behaves again is used as ever.
    QVERIFY(s.peer.request("greet", {{"emits", QJsonArray{}}}));
    QVERIFY(s.connect("Ana", locale));
    QVERIFY(!s.client->errorMessage());
}

// A flaky network or a server that drops every connection soon after it opened (0.6 s here)
// is no refusal of the client's own: each loss is ridden out by reconnecting, past the three
// in a row that stop a server sending too much, and a connection that then holds is used.
void TestVendralClientConnection::serverThatKeepsClosingIsRetriedOn()
{
    // The hook is set before the Session makes its client, giving reconnect delays of 50 to 100 ms
    // so the many reconnections fit within the test's waits.
    VendralClientTestAccess::setOptionsHook([](EventSocketOptions& o) {
        o.reconnectionDelayMs = 50;
        o.reconnectionDelayMaxMs = 100;
    });
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana"));
    // Each new connection is closed by the server 600 ms after it opens; the drop ends the current
    // one to start the cycle.
    QVERIFY(s.peer.request("closeAfter", {{"ms", 600}}));
    QVERIFY(s.peer.request("drop"));
    constexpr int kConnections = 6;
    // Waits for five further connections, each closed in turn, which is more than the three in a
    // row that stop a server sending too much. No error may appear through all of them.
    for (int seen = 1; seen < kConnections; ++seen)
        QVERIFY2(s.peer.waitFor("connection", Session::kSlowMachineMs), qPrintable(QString::number(seen)));
    QVERIFY(!s.client->errorMessage());
    QVERIFY(s.client->socket());
    // The server lets the connections stand again (the last one is still closed): the next
    // one is the session's.
    QVERIFY(s.peer.request("closeAfter", {{"ms", 0}}));
    const std::optional<QJsonObject> standing = s.peer.waitFor("connection", Session::kSlowMachineMs);
    QVERIFY(standing);
    const QString id = standing->value("id").toString();
    // Success means the client's player id becomes the id of that standing connection, with the
    // English success text shown.
    QVERIFY(QTest::qWaitFor([&] { return s.client->myPlayerId() == std::optional<QString>(id); },
                            Session::kSlowMachineMs));
    QCOMPARE(s.client->infoMessage(), std::optional<QString>(QStringLiteral("Successfully connected!")));
    QVERIFY(!s.client->errorMessage());
}

void TestVendralClientConnection::disconnectClearsAndNextConnectIsNew()
{
    Session s;
    QVERIFY(s.startPeer());
    auto first = s.connect("Ana");
    QVERIFY(first);
    QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = *s.client->myPlayerId()}}})));
    // The server pushes one friend and one note. Waiting until unreadCount is 1 and friends is
    // non-empty confirms both arrived before the disconnect.
    s.peer.send({{"cmd", "emit"},
                 {"name", "friend:list"},
                 {"args", QJsonArray{QJsonObject{{"friends", QJsonArray{QJsonObject{{"userId", "f1"}}}}}}}});
    s.peer.send({{"cmd", "emit"},
                 {"name", "note:list"},
                 {"args", QJsonArray{QJsonObject{{"notes", QJsonArray{QJsonObject{{"id", 1}}}}}}}});
    QVERIFY(QTest::qWaitFor([&] { return s.client->unreadCount() == 1 && !s.client->friends().isEmpty(); },
                            5000));

    NotifyCounter n(*s.client);
    // One disconnect clears socket, id, room, speed flag, friends, notes, unread count and both
    // messages with a single notification. The locale is kept.
    s.client->disconnect();
    QCOMPARE(n.count, 1);
    QVERIFY(!s.client->socket());
    QVERIFY(!s.client->myPlayerId());
    QVERIFY(!s.client->room());
    QVERIFY(!GameSpeed::roomSpeedActive());
    QVERIFY(s.client->friends().isEmpty());
    QVERIFY(s.client->notes().isEmpty());
    QCOMPARE(s.client->unreadCount(), 0);
    QVERIFY(!s.client->infoMessage());
    QVERIFY(!s.client->errorMessage());
    QCOMPARE(s.client->locale(), QString("en"));
    // The server must see the socket close, not just the client forget it.
    QVERIFY(s.peer.waitFor("disconnect"));

    // Without a socket it only clears and notifies.
    s.client->disconnect();
    QCOMPARE(n.count, 2);

    // The next connect after a disconnect sends the new user id, showing the earlier identity was
    // not carried over.
    auto second = s.connect("Bo", "en", QString("u-2"));
    QVERIFY(second);
    QCOMPARE(value(handshakeQuery(*second), "userId"), QString("u-2"));
}

void TestVendralClientConnection::disposeEndsEveryStream()
{
    Session s;
    QVERIFY(s.startPeer());
    QVERIFY(s.connect("Ana"));
    // Serves as the context object for every subscription below.
    QObject listener;
    int done = 0;
    auto onDone = [&done] { ++done; };
    VendralClient& c = *s.client;
    // Eleven streams are subscribed, each with the same completion callback, so done counts how
    // many of them dispose() completes.
    c.signalingStream().listen(
        &listener, [](const QJsonObject&) {}, onDone);
    c.activationPearlsStream().listen(
        &listener, [](const QJsonObject&) {}, onDone);
    c.accountDeletedStream().listen(
        &listener, [] {}, onDone);
    c.serverPointsStream().listen(
        &listener, [](const int&) {}, onDone);
    c.spectatorJoinedStream().listen(
        &listener, [](const QString&) {}, onDone);
    c.serverPlayerInfoStream().listen(
        &listener, [](const ServerPlayerInfo&) {}, onDone);
    c.friendOnlineStream().listen(
        &listener, [](const FriendProfilePtr&) {}, onDone);
    c.friendInviteStream().listen(
        &listener, [](const FriendInvitePtr&) {}, onDone);
    c.friendRequestStream().listen(
        &listener, [](const FriendProfilePtr&) {}, onDone);
    c.noteReceivedStream().listen(
        &listener, [](const NotePtr&) {}, onDone);
    c.gameFinishedStream().listen(
        &listener, [](const RoomPtr&) {}, onDone);
    NotifyCounter n(c);
    c.dispose();
    // Completion may be delivered asynchronously, so the count is polled; all eleven must
    // complete.
    QVERIFY(QTest::qWaitFor([&] { return done == 11; }, 2000));
    QVERIFY(s.peer.waitFor("disconnect"));
    // Listeners of the change notifier are gone too.
    c.setLocalError(QString("x"));
    QCOMPARE(n.count, 0);
}

CLIENT_SESSION_TEST_MAIN(TestVendralClientConnection)
#include "tst_vendral_client_connection.moc"
