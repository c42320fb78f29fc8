// The whole application against a scripted game server (the npm socket.io peer) and a
// local web service: start, splash, update dialog, home, browser sign-in, a room with a
// bot, the lobby automation, the table, leaving, and a link handed over by a second start.
#include "app/page/page_home_form.h"
#include "app/page/page_links.h"
#include "app/page/page_session.h"
#include "app/page/page_table.h"
#include "app/start_up.h"
#include "app/vendral_app.h"
#include "l10n/app_localizations.h"
#include "platform/browser.h"
#include "platform/deep_link_source.h"
#include "platform/display_wake.h"
#include "platform/single_instance.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/settings/app_settings.h"
#include "support/child_process.h"
#include "support/client_session_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/settings_test_store.h"
#include "support/socketio_peer_process.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/startup/update_dialog.h"

#include "platform/socket/event_socket_options.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The machine may be busy with other builds: the waits are long, the steps are not.
#define WAIT_FOR(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
// Like WAIT_FOR but reports both values on failure. The 20-second limit matches the timeout that
// emitRoom and waitForEvent use.
#define WAIT_COMPARE(a, b) QTRY_COMPARE_WITH_TIMEOUT(a, b, 20000)

namespace {

// The system browser as the test plays it: it follows the sign-in address to the web
// service, which sends it on to the application's loopback listener.
class PlayingBrowser final : public Browser {
public:
    // Records the address, then fetches it. Redirects are followed unless they drop from https to
    // http, so the web service's 302 leads to the application's plain-http loopback callback, and
    // that request finishes the sign-in. Returning true tells the caller the browser opened. The
    // reply deletes itself once finished.
    bool open(const QUrl& url) override
    {
        // Kept so the test can check how many sign-in addresses were opened and which path they
        // carried.
        opened << url;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    }
    QList<QUrl> opened;

private:
    QNetworkAccessManager m_network;
};

// Base64url without padding, the form the callback's data parameter carries here. For example,
// three bytes give four characters, and one byte gives two characters with the "==" dropped.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The seat map for one player; bot defaults to false.
QJsonObject seat(const QString& id, const QString& name, bool bot = false)
{
    return room_maps::seat({.id = id, .name = name, .bot = bot});
}

// The content of the topmost modal route cast to T. It is null when there is no route or the top
// is another type, so the callers use it inside retrying waits.
template <class T> T* topRouteContent(QWidget* window)
{
    return qobject_cast<T*>(page_test::topDialogContent(window));
}

} // namespace

// Two slots share one scripted peer, one local web service, one browser and one display wake.
// wholeSession builds the application, and signingInReplacesAGuestConnection destroys it before
// building its own page.
class TestAppEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeSession();
    void signingInReplacesAGuestConnection();

private:
    // Saves a numbered picture of the whole application window, so pictures sort in the order the
    // session took them.
    void shot(const QString& name);
    // Has the peer emit room:update with the room as its single argument. Returns the outcome of
    // that peer request, waiting at most 20 seconds.
    bool emitRoom(const QJsonObject& room);
    // The next report of a request named name that the application sent to the peer, or nothing
    // once the time runs out.
    std::optional<QJsonObject> waitForEvent(const QString& name, int timeoutMs = 20000);
    // A lobby-phase room hosted by m_myId, so it is only meaningful after sign-in has set that id.
    // It has five seats and a turn with three actions left.
    QJsonObject lobbyRoom(const QString& code, QJsonArray players) const;

    SettingsTestStore m_store;
    SocketIoPeerProcess m_peer{QStringLiteral("game_peer")};
    QHttpServer m_web;
    // Zero until listen succeeds in initTestCase.
    quint16 m_webPort = 0;
    PlayingBrowser m_browser;
    // The page's display wake, over no bus: it keeps the page's last request.
    DisplayWake m_wake{QDBusConnection(QStringLiteral("vendral-e2e-no-bus"))};
    // Created in wholeSession and destroyed before the peer stops, so its socket closes against a
    // live server.
    std::unique_ptr<VendralApp> m_app;
    // The player id the server gave the signed-in connection; lobbyRoom makes it the host.
    QString m_myId;
    // Counter behind the two-digit prefix of the picture names.
    int m_shot = 0;
};

// The order matters: the peer must run before its URL is read for the socket hook, and the web
// service must listen before its port goes into the service override.
void TestAppEndToEnd::initTestCase()
{
    // English texts, so the page shows the wording the tests were written against.
    LocalizationScope::instance().setCurrent(lookupAppLocalizations(QStringLiteral("en")));
    QVERIFY(m_peer.start());
    // A minimum of 0.0.1 with a latest of 9.9.9 makes the check offer an update that can be
    // postponed; wholeSession expects that dialog and presses its later button.
    m_web.route(QStringLiteral("/version"), [] {
        return QHttpServerResponse(
            "application/json",
            QByteArray(
                R"({"min_version":"0.0.1","latest_version":"9.9.9","android_url":"https://example.org/s"})"));
    });
    // The maker's sign-in start: sends the browser back to the loopback listener with the
    // signed-in account.
    m_web.route(QStringLiteral("/auth/google/start"), [](const QHttpServerRequest& request) {
        // The state is fully decoded here so that addQueryItem encodes it exactly once on the way
        // back. The account goes along as compact JSON in base64url, and the browser is sent to
        // the loopback port the application passed in.
        const QUrlQuery query = request.query();
        const QString port = query.queryItemValue(QStringLiteral("port"));
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        const QByteArray account =
            QJsonDocument(QJsonObject{{"id", "g-123"}, {"name", "Mina Park"}, {"email", "mina@example.org"}})
                .toJson(QJsonDocument::Compact);
        QUrl back(QStringLiteral("http://127.0.0.1:%1/callback").arg(port));
        QUrlQuery answer;
        answer.addQueryItem(QStringLiteral("state"), state);
        answer.addQueryItem(QStringLiteral("data"), base64Url(account));
        back.setQuery(answer);
        QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
        response.setHeader("Location", back.toEncoded());
        return response;
    });
    // Port 0 lets the system pick a free port; listen returns 0 when it fails.
    m_webPort = m_web.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_webPort != 0);
    // Version checks and sign-in now reach this local service instead of the real one.
    QVERIFY(Endpoints::setServiceUrlOverride(QStringLiteral("http://127.0.0.1:%1").arg(m_webPort)));
    // The site host that invitation links must carry. The second start's link uses it, and the
    // final link uses another host.
    QVERIFY(Endpoints::setWebsiteUrlOverride(QStringLiteral("https://play.example.org")));
    const QString socketUrl = m_peer.url();
    // Every client socket the application opens connects to the scripted peer.
    VendralClientTestAccess::setOptionsHook([socketUrl](EventSocketOptions& o) { o.url = QUrl(socketUrl); });
    Browser::setInstance(&m_browser);
    // Marks the tutorial as seen, so the home screen comes up without it.
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    // Clears any link delivered earlier in the process.
    DeepLinkSource::instance().resetForTesting();
}

// The short wait lets the destroyed application's socket close and its deferred deletions run
// before the hooks are cleared and the peer stops.
void TestAppEndToEnd::cleanupTestCase()
{
    m_app.reset();
    QTest::qWait(50);
    Browser::setInstance(nullptr);
    VendralClientTestAccess::setOptionsHook({});
    Endpoints::clearOverridesForTesting();
    m_peer.stop();
}

// The 80 ms wait lets pending paints land. With m_shot at 2, the name "lobby" becomes
// 03_lobby.png.
void TestAppEndToEnd::shot(const QString& name)
{
    QTest::qWait(80);
    QDir().mkpath(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/app-e2e"));
    const QString file = QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/app-e2e/%1_%2.png")
                             .arg(++m_shot, 2, 10, QLatin1Char('0'))
                             .arg(name);
    widgets_test::savePicture(m_app->grab(), file);
}

bool TestAppEndToEnd::emitRoom(const QJsonObject& room)
{
    return m_peer.request(QStringLiteral("emit"), {{"name", "room:update"}, {"args", QJsonArray{room}}},
                          20000);
}

std::optional<QJsonObject> TestAppEndToEnd::waitForEvent(const QString& name, int timeoutMs)
{
    return page_test::nextRequestReport(m_peer, name, timeoutMs);
}

QJsonObject TestAppEndToEnd::lobbyRoom(const QString& code, QJsonArray players) const
{
    return QJsonObject{{"roomCode", code}, {"phase", "lobby"},   {"hostId", m_myId},
                       {"maxPlayers", 5},  {"players", players}, {"turn", QJsonObject{{"actionsLeft", 3}}}};
}

// One long session whose steps build on each other: each step needs the room, the player id or the
// screen the previous step left behind.
void TestAppEndToEnd::wholeSession()
{
    VendralAppOptions options;
    // The page gets the test's wake, so keepAwake can be checked on entering and leaving a room.
    options.adjustPage = [this](VendralPageOptions& page) { page.wake = &m_wake; };
    m_app = std::make_unique<VendralApp>(std::move(options));
    m_app->resize(1280, 800);
    m_app->show();

    // Splash, then the version check finds 9.9.9 and asks over the splash.
    m_app->splash()->jumpTo(0.5);
    shot(QStringLiteral("splash"));
    m_app->splash()->jumpTo(1.0);
    UpdateDialog* update = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((update = topRouteContent<UpdateDialog>(m_app.get())), 10000);
    QVERIFY(m_app->splashShown());
    shot(QStringLiteral("update_dialog"));
    // Postponing the update lets the application go on to the page.
    update->laterButton()->click();
    WAIT_FOR(m_app->page());
    VendralPage* page = m_app->page();
    // Sign-in must not start while the saved-login check is still running.
    WAIT_FOR(!page->session().checkingSavedLogin());
    shot(QStringLiteral("home_signed_out"));

    // Sign-in through the browser and the loopback listener.
    page->session().signInWithGoogle();
    QTRY_VERIFY_WITH_TIMEOUT(page->session().user() != nullptr, 10000);
    QCOMPARE(page->session().user()->playerName(), QStringLiteral("Mina Park"));
    QCOMPARE(m_browser.opened.size(), 1);
    QCOMPARE(m_browser.opened.first().path(), QStringLiteral("/auth/google/start"));
    // The signed-in connection carries the account id from the service's data as userId.
    const auto connection = m_peer.waitFor(QStringLiteral("connection"), 10000);
    QVERIFY(connection);
    QCOMPARE(connection->value("query").toObject().value("userId").toString(), QStringLiteral("g-123"));
    QTRY_VERIFY_WITH_TIMEOUT(page->client().myPlayerId().has_value(), 10000);
    m_myId = *page->client().myPlayerId();
    QVERIFY(waitForEvent(QStringLiteral("player:get-info")));
    WAIT_FOR(!page->session().signingIn());
    shot(QStringLiteral("home_signed_in"));

    // A new room; the server seats the user as its host.
    page->homeForm().createRoom();
    const auto create = waitForEvent(QStringLiteral("room:create"));
    QVERIFY(create);
    QJsonArray players{seat(m_myId, QStringLiteral("Mina Park"))};
    QVERIFY(emitRoom(lobbyRoom(QStringLiteral("E2E1"), players)));
    QTRY_VERIFY_WITH_TIMEOUT(page->client().room() != nullptr, 10000);
    QCOMPARE(page->homeForm().roomCodeField(), QStringLiteral("E2E1"));
    // Being in a room asks the display to stay awake.
    QVERIFY(m_wake.keepAwake());
    QCOMPARE(page->body()->objectName(), QStringLiteral("gameTable"));
    shot(QStringLiteral("lobby"));

    // A bot through the table's callback, as its add-bot button sends it.
    page->table().config(page->client().room()).onAddBot(QString());
    const auto addBot = waitForEvent(QStringLiteral("room:add-bot"));
    QVERIFY(addBot);
    QCOMPARE(addBot->value("args").toArray().at(0).toObject().value("difficulty").toString(),
             QStringLiteral("normal"));
    players.append(seat(QStringLiteral("bot-1"), QStringLiteral("Bot"), true));
    QVERIFY(emitRoom(lobbyRoom(QStringLiteral("E2E1"), players)));

    // The lobby automation rolls the start dice and then declares ready by itself.
    QVERIFY(waitForEvent(QStringLiteral("player:roll-dice"), 15000));
    QJsonObject me = seat(m_myId, QStringLiteral("Mina Park"));
    me.insert("diceRoll", 5);
    QJsonObject bot = seat(QStringLiteral("bot-1"), QStringLiteral("Bot"), true);
    bot.insert("diceRoll", 2);
    bot.insert("isReady", true);
    players = QJsonArray{me, bot};
    QVERIFY(emitRoom(lobbyRoom(QStringLiteral("E2E1"), players)));
    QVERIFY(waitForEvent(QStringLiteral("player:toggle-ready"), 15000));
    me.insert("isReady", true);
    players = QJsonArray{me, bot};
    QVERIFY(emitRoom(lobbyRoom(QStringLiteral("E2E1"), players)));
    shot(QStringLiteral("lobby_ready"));

    // Start: the table of a running game.
    page->table().config(page->client().room()).onStartGame();
    QVERIFY(waitForEvent(QStringLiteral("game:start")));
    QJsonObject playing = lobbyRoom(QStringLiteral("E2E1"), players);
    me.insert("isCurrentTurn", true);
    me.insert("handCount", 2);
    me.insert("hand", QJsonArray{QJsonObject{{"id", 1}, {"value", 3}}, QJsonObject{{"id", 2}, {"value", 5}}});
    playing.insert("players", QJsonArray{me, bot});
    playing.insert("phase", "playing");
    playing.insert("turn", QJsonObject{{"playerId", m_myId}, {"actionsLeft", 3}, {"round", 1}});
    playing.insert("marketPearls",
                   QJsonArray{QJsonObject{{"id", 10}, {"value", 1}}, QJsonObject{{"id", 11}, {"value", 4}},
                              QJsonObject{{"id", 12}, {"value", 6}}, QJsonObject{{"id", 13}, {"value", 8}}});
    playing.insert("pearlDeckCount", 40);
    playing.insert("characterDeckCount", 30);
    QVERIFY(emitRoom(playing));
    QTRY_VERIFY_WITH_TIMEOUT(page->client().room() && page->client().room()->inGame(), 10000);
    QTest::qWait(1500); // the start banner and dice settle
    shot(QStringLiteral("table"));

    // Leaving: the host of a running game is asked to end it for everyone.
    page->handleLeaveRoom();
    ConfirmDialog* question = nullptr;
    WAIT_FOR((question = topRouteContent<ConfirmDialog>(m_app.get())));
    shot(QStringLiteral("end_game_question"));
    question->confirmButton()->click();
    QVERIFY(waitForEvent(QStringLiteral("room:return-lobby")));
    QVERIFY(emitRoom(lobbyRoom(QStringLiteral("E2E1"), QJsonArray{seat(m_myId, "Mina Park"), bot})));
    WAIT_FOR(page->client().room() && page->client().room()->inLobby());
    // The first dialog must be closed, or the next topRouteContent could return that old dialog.
    WAIT_COMPARE(ModalRouteStack::of(m_app.get())->depth(), 0);
    // Second leave, now from the lobby, sends room:leave and returns to the home screen.
    page->handleLeaveRoom();
    WAIT_FOR((question = topRouteContent<ConfirmDialog>(m_app.get())));
    question->confirmButton()->click();
    QVERIFY(waitForEvent(QStringLiteral("room:leave")));
    WAIT_FOR(!page->client().room());
    WAIT_FOR(!m_wake.keepAwake());
    QCOMPARE(page->body()->objectName(), QStringLiteral("homeScreen"));
    shot(QStringLiteral("home_after_leaving"));

    // A second start with an invitation link hands it to this window and exits.
    QTemporaryDir data;
    const QString appData = QDir(data.path()).filePath(QStringLiteral("vendral"));
    const QString name =
        QStringLiteral("vendral-") +
        QString::fromLatin1(
            QCryptographicHash::hash(appData.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // The socket lies in the private folder of that settings folder (no runtime folder).
    const QString runFolder = QDir(appData).filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runFolder));
    // Owner-only access to the folder that holds the socket.
    QVERIFY(QFile::setPermissions(runFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SingleInstance running(QDir(runFolder).filePath(name));
    QVERIFY(running.listen());
    // Links received on the socket go to the deep-link source the page already listens to.
    forwardHandedLinks(running, DeepLinkSource::instance());
    QProcess second;
    endWithTest(second);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    // Without a runtime folder the socket is looked for in the run folder made above; offscreen
    // lets the second process start without a display.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/../src/app/vendral"),
                 {QStringLiteral("https://play.example.org/invite/join42")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.readAllStandardOutput().contains("handed over"), "the second start did not hand over");
    const auto join = waitForEvent(QStringLiteral("room:join"));
    QVERIFY(join);
    // The link's "join42" arrives upper-cased as the room code.
    QCOMPARE(join->value("args").toArray().at(0).toObject().value("roomCode").toString(),
             QStringLiteral("JOIN42"));
    QVERIFY(page->links().joining());
    shot(QStringLiteral("joining_from_link"));
    QJsonObject joined = lobbyRoom(QStringLiteral("JOIN42"), QJsonArray{seat(QStringLiteral("host-9"), "Jun"),
                                                                        seat(m_myId, "Mina Park")});
    joined.insert("hostId", "host-9");
    QVERIFY(emitRoom(joined));
    WAIT_FOR(page->client().room() && page->client().room()->roomCode == QLatin1String("JOIN42"));
    WAIT_FOR(!page->links().joining());
    shot(QStringLiteral("joined_from_link"));

    // A link that is no invitation joins nothing.
    m_peer.clearReports();
    DeepLinkSource::instance().deliver(QUrl(QStringLiteral("https://evil.example.com/invite/ABCD")));
    QTest::qWait(300);
    QVERIFY(!m_peer.has(QStringLiteral("event"),
                        [](const QJsonObject& r) { return r.value("name").toString() == "room:join"; }));
}

// Builds a page without the application. A guest connection opened before sign-in has to be
// closed, and replaced by one that carries the signed-in user id.
void TestAppEndToEnd::signingInReplacesAGuestConnection()
{
    m_app.reset();
    QTest::qWait(50);
    m_peer.clearReports();
    DeepLinkSource::instance().resetForTesting();
    VendralPage page;
    WAIT_FOR(!page.session().checkingSavedLogin());
    // The rankings open a guest connection before anyone signs in.
    page.client().connect(QStringLiteral("en"), QStringLiteral("Guest"));
    const auto guest = m_peer.waitFor(QStringLiteral("connection"), 20000);
    QVERIFY(guest);
    QVERIFY(!guest->value("query").toObject().contains("userId"));
    WAIT_FOR(page.client().myPlayerId().has_value());
    const QString guestId = *page.client().myPlayerId();

    // The sign-in coroutine completes with a user at once, with no browser involved.
    page.session().signIn([]() -> QCoro::Task<SignedInUserPtr> {
        co_return std::make_shared<const SignedInUser>(QStringLiteral("Apple"), QStringLiteral("a-77"),
                                                       QStringLiteral("Jun"), std::nullopt, std::nullopt);
    });
    // Only the disconnect of the guest's own id counts.
    const auto gone = m_peer.waitFor(QStringLiteral("disconnect"), 20000, [guestId](const QJsonObject& r) {
        return r.value("id").toString() == guestId;
    });
    QVERIFY2(gone, "the guest connection stayed open");
    const auto user = m_peer.waitFor(QStringLiteral("connection"), 20000);
    QVERIFY(user);
    QCOMPARE(user->value("query").toObject().value("userId").toString(), QStringLiteral("a-77"));
    // The new connection gets a player id different from the guest's.
    WAIT_FOR(page.client().myPlayerId().has_value() && *page.client().myPlayerId() != guestId);
}

QTEST_MAIN(TestAppEndToEnd)
#include "tst_app_end_to_end.moc"
