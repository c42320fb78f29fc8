// A whole game through the real application: the root view over a scripted game server
// (one room, the user as host against one bot, fixed decks, a low points goal). The test
// only gives input where a user would: the home screen's create button, the lobby's bot
// and start buttons, taps on the market and the portal, the activation dialog's pearls and
// button, the result dialog's button. Every rule outcome is the server's; the test checks
// what the server received and what the client shows, saves a picture of every turn, and
// fails on any warning the program logs or any payload the session could not read.

#include "app/turn_flow/turn_flow.h"
#include "app/vendral_app.h"
#include "platform/asset_files.h"
#include "platform/deep_link_source.h"
#include "services/account/signed_in_user.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/settings/app_settings.h"
#include "services/settings/game_speed.h"
#include "support/assets_fixture.h"
#include "support/settings_test_store.h"
#include "support/socketio_peer_process.h"
#include "support/vendral_client_test_access.h"
#include "support/widgets_test_support.h"
#include "tst_live_game_watch.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/dialogs/game_result_dialog.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/lobby/lobby_button.h"
#include "widgets/table/lobby/lobby_controls.h"
#include "widgets/table/lobby/lobby_panel.h"
#include "widgets/table/lobby/lobby_view.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace live_game;

namespace {

// The root view with its window's paints reported to the frame meter.
class TimedApp : public VendralApp {
public:
    using VendralApp::VendralApp;
    FrameMeter* meter = nullptr;

protected:
    bool event(QEvent* event) override
    {
        const bool paint = event->type() == QEvent::UpdateRequest;
        const bool done = VendralApp::event(event);
        if (paint && meter)
            meter->painted();
        return done;
    }
};

// One move of the user in his turn.
struct Move {
    enum Kind { Character, Pearl, Activate } kind = Pearl;
    QString costType = {}; // the character to take
    int value = 0;         // the pearl to take; 0: the first the market holds
};

// The user's turns, in order; the last is his turn of the final round.
QList<QList<Move>> userTurns()
{
    return {
        {{Move::Character, QStringLiteral("seq2")},
         {Move::Pearl, {}, 2},
         {Move::Activate},
         {Move::Pearl, {}, 4}},
        {{Move::Character, QStringLiteral("seq44")}, {Move::Pearl, {}, 4}, {Move::Activate}, {Move::Pearl}},
        {{Move::Pearl}, {Move::Pearl}, {Move::Pearl}},
    };
}

// How long a wait for what the client or the server surely does may take: the sanitizers
// slow the whole program about threefold, and a loaded machine slows it again.
constexpr int kSlowMachineMs = 20000;

class LiveGame {
public:
    LiveGame(QSize window) : size(window) {}

    ~LiveGame()
    {
        if (app) {
            if (ModalRouteStack* stack = ModalRouteStack::of(app.get()))
                stack->dismissAll();
            QTest::qWait(20);
            app.reset();
        }
        server.stop();
        Endpoints::clearOverridesForTesting();
    }

    bool start()
    {
        if (!server.start(
                QJsonObject{{"goal", 6}, {"actions", 3}, {"botDelayMs", 250}, {"speedFactor", 0.4}}) ||
            !Endpoints::setServiceUrlOverride(server.url()))
            return false;
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
        const SignedInUser user(QStringLiteral("Google"), QStringLiteral("u-ana"), QStringLiteral("Ana"),
                                QStringLiteral("ana@example.org"), std::nullopt);
        WebStorage::setString(QStringLiteral("saved_signed_in_user"), user.toJsonText());
        VendralAppOptions options;
        options.updateCheck = []() -> QCoro::Task<std::optional<UpdateInfo>> { co_return std::nullopt; };
        app = std::make_unique<TimedApp>(std::move(options));
        app->meter = &meter;
        app->resize(size);
        app->show();
        QTest::ignoreMessage(QtDebugMsg, "Main: Splash screen finished, starting update check...");
        app->splash()->jumpTo(1.0);
        return QTest::qWaitFor([&] { return app->page() != nullptr; }, kSlowMachineMs);
    }

    VendralPage& page() { return *app->page(); }
    VendralClient& client() { return app->page()->client(); }
    GamePanel* table() { return app->page()->findChild<GamePanel*>(); }
    int routes() { return ModalRouteStack::of(app.get())->depth(); }

    // A user's tap on `widget`, given to whatever the window shows at its centre; false
    // when something else lies on top of it there, or when it would not take the tap yet
    // (a lobby button is drawn disabled and ignores the pointer until it has an action).
    bool tap(QWidget* widget)
    {
        if (!widget || !widget->isVisible() || !widget->isEnabled())
            return false;
        if (auto* button = qobject_cast<LobbyButton*>(widget); button && !button->isActive())
            return false;
        const QPoint at = widget->mapTo(app.get(), widget->rect().center());
        QWidget* under = app->childAt(at);
        if (under != widget && !widget->isAncestorOf(under)) {
            const QString obstruction = QStringLiteral("a tap on %1 lands on %2")
                                            .arg(QString::fromLatin1(widget->metaObject()->className()),
                                                 under ? QString::fromLatin1(under->metaObject()->className())
                                                       : QStringLiteral("nothing"));
            if (obstruction != lastObstruction) {
                qInfo().noquote() << obstruction;
                picture(QStringLiteral("obstructed_%1").arg(++obstructions));
            }
            lastObstruction = obstruction;
            return false;
        }
        lastObstruction.clear();
        widgets_test::clickAt(app.get(), at);
        return true;
    }

    // The tap once nothing lies on top of the widget any more (a dice roll, a dialog's
    // exit); given at most once.
    bool tapWhenFree(QWidget* widget, int timeoutMs = kSlowMachineMs)
    {
        return QTest::qWaitFor([&] { return tap(widget); }, timeoutMs);
    }

    // The last state the server told.
    QJsonObject serverState() const
    {
        const QList<QJsonObject> states = server.reports(QStringLiteral("state"));
        return states.isEmpty() ? QJsonObject() : states.last();
    }

    // The client shows the server's last state, and nothing on the table moves or waits.
    bool settled()
    {
        const RoomPtr room = client().room();
        const QJsonObject state = serverState();
        if (!room || state.isEmpty())
            return false;
        if (room->phase != state.value("phase").toString() ||
            room->turn->round != state.value("round").toInt() ||
            room->turn->currentIndex != state.value("currentIndex").toInt() ||
            room->turn->actionsLeft != state.value("actionsLeft").toInt())
            return false;
        GamePanel* panel = table();
        if (!panel || routes() != 0)
            return false;
        if (!room->inGame())
            return true;
        const TableMarks& marks = panel->tableMarks();
        return !panel->banner() && !panel->displayBusy() && !panel->deckBusy() &&
               marks.hiddenMarketPearlSlots.isEmpty() && marks.hiddenMarketCharacterSlots.isEmpty() &&
               marks.hiddenHandPearlIds.isEmpty() && marks.hiddenPortalCardIds.isEmpty() &&
               marks.hiddenActivatedCardIds.isEmpty() && marks.incomingHandCounts.isEmpty();
    }

    bool waitSettled(int timeoutMs = kSlowMachineMs)
    {
        return QTest::qWaitFor([&] { return settled(); }, timeoutMs);
    }

    bool myTurn()
    {
        const RoomPtr room = client().room();
        const PlayerPtr me = room ? room->currentPlayer() : PlayerPtr();
        return room && room->inGame() && me && me->isCurrentTurn;
    }

    // The request `name` the server received, taken from its reports.
    std::optional<QJsonObject> received(const QString& name, int timeoutMs = kSlowMachineMs)
    {
        const auto report = server.waitFor(QStringLiteral("event"), timeoutMs, [name](const QJsonObject& r) {
            return r.value("name").toString() == name;
        });
        if (!report)
            return std::nullopt;
        const QJsonArray args = report->value("args").toArray();
        return args.isEmpty() ? QJsonObject() : args[0].toObject();
    }

    // A picture of the window; the frame it held up is not the client's.
    void picture(const QString& name)
    {
        widgets_test::savePng(app.get(), QStringLiteral("live_game/") + area, name);
        meter.dropPending();
    }

    QSize size;
    QString area;
    QString lastObstruction;
    int obstructions = 0;
    SettingsTestStore store;
    SlowMachineConnects slowConnects;
    SocketIoPeerProcess server{QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js")};
    FrameMeter meter;
    std::unique_ptr<TimedApp> app;
};

int slotOfPearl(const RoomState& room, int value)
{
    for (int i = 0; i < room.marketPearls.size(); ++i) {
        const PearlPtr p = room.marketPearls[i];
        if (p && (value == 0 || p->value == value))
            return i;
    }
    return -1;
}

int slotOfCharacter(const RoomState& room, const QString& costType)
{
    for (int i = 0; i < room.marketCharacters.size(); ++i) {
        const CharacterPtr c = room.marketCharacters[i];
        if (c && c->costType == costType)
            return i;
    }
    return -1;
}

// The pearls of my hand that pay my first portal character, as this deal's costs need:
// the values the code names (seqNN) or two of a kind (same2).
QList<int> paymentFor(const PlayerState& me)
{
    const CharacterPtr card = me.portal.value(0);
    if (!card)
        return {};
    QList<int> wanted;
    if (card->costType.startsWith(QLatin1String("seq"))) {
        for (QChar c : card->costType.mid(3))
            wanted << c.digitValue();
    }
    QList<int> ids;
    for (int value : wanted) {
        for (const PearlPtr& p : me.hand) {
            if (p->value == value && !ids.contains(p->id)) {
                ids << p->id;
                break;
            }
        }
    }
    return ids.size() == wanted.size() ? ids : QList<int>{};
}

} // namespace

class TestLiveGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void wholeGameFromTheLobbyToTheResultAndBack_data();
    void wholeGameFromTheLobbyToTheResultAndBack();
};

void TestLiveGame::initTestCase()
{
    AssetFiles::setRootFolder(sourceAssetRoot());
}

void TestLiveGame::init()
{
    DeepLinkSource::instance().resetForTesting();
    AppSettings::resetForTesting();
    GameSpeed::resetForTesting();
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestLiveGame::wholeGameFromTheLobbyToTheResultAndBack_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("wide");
    QTest::newRow("wide board") << QSize(1600, 900) << true;
    QTest::newRow("narrow board") << QSize(500, 900) << false;
}

void TestLiveGame::wholeGameFromTheLobbyToTheResultAndBack()
{
    QFETCH(QSize, window);
    QFETCH(bool, wide);
    MessageWatch watch;
    LiveGame game(window);
    game.area = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(game.start());

    // Home: the saved user is signed in and connected, then the user creates a room.
    QVERIFY(game.server.waitFor(QStringLiteral("connection"), kSlowMachineMs));
    QTRY_VERIFY_WITH_TIMEOUT(game.client().myPlayerId().has_value(), kSlowMachineMs);
    auto* home = game.page().findChild<HomeScreen*>();
    QVERIFY(home);
    QTRY_VERIFY_WITH_TIMEOUT(home->controls()->createButton()->isEnabled(), kSlowMachineMs);
    game.picture(QStringLiteral("00_home"));
    QVERIFY(game.tapWhenFree(home->controls()->createButton()));
    QVERIFY(game.received(QStringLiteral("room:create")));

    // Lobby: a bot joins at the user's request; the client rolls its dice and declares
    // itself ready on its own; then the host starts.
    QTRY_VERIFY_WITH_TIMEOUT(game.table() && game.table()->lobbyShown(), kSlowMachineMs);
    LobbyPanel* lobby = game.table()->lobbyView()->panel();
    QTRY_VERIFY_WITH_TIMEOUT(lobby->botNormalButton()->isVisible(), kSlowMachineMs);
    QVERIFY(game.tapWhenFree(lobby->botNormalButton()));
    QCOMPARE(game.received(QStringLiteral("room:add-bot"))->value("difficulty").toString(),
             QStringLiteral("normal"));
    QVERIFY(game.received(QStringLiteral("player:roll-dice"), kSlowMachineMs));
    QCOMPARE(game.received(QStringLiteral("player:toggle-ready"), kSlowMachineMs)->value("ready").toBool(),
             true);
    QTRY_VERIFY_WITH_TIMEOUT(game.client().room() && game.client().room()->players.size() == 2 &&
                                 lobby->startButton()->isActive(),
                             kSlowMachineMs);
    QTest::qWait(300);
    game.picture(QStringLiteral("01_lobby"));
    QVERIFY(game.tapWhenFree(lobby->startButton()));
    QVERIFY(game.received(QStringLiteral("game:start")));
    // A room state the session could not read leaves the table where it was: say why.
    const auto faultsSoFar = [&watch] { return watch.faults().join(QLatin1Char('\n')); };
    game.meter.setPhase(QStringLiteral("game start"));
    game.meter.setRecording(true);
    QTRY_VERIFY2_WITH_TIMEOUT(game.table()->wideBoardShown() == wide &&
                                  game.table()->narrowBoardShown() != wide,
                              qPrintable(faultsSoFar()), kSlowMachineMs);

    // The turns: the user's moves by taps, the bot's by the server, a picture at each.
    const QList<QList<Move>> turns = userTurns();
    int userTurn = 0;
    int picture = 2;
    QString lastTurnShown;
    QVERIFY2(faultsSoFar().isEmpty(), qPrintable(faultsSoFar()));
    while (true) {
        QVERIFY2(faultsSoFar().isEmpty(), qPrintable(faultsSoFar()));
        // A picture as soon as the client shows a new turn (the bot's too, whose moves come
        // while the client still plays the ones before), then on until the table is still.
        const auto turnShown = [&] {
            const RoomPtr room = game.client().room();
            const PlayerPtr active = room ? room->activeTurnPlayer() : PlayerPtr();
            return room && room->inGame() && active
                       ? QStringLiteral("round%1_%2").arg(room->turn->round).arg(active->name)
                       : lastTurnShown;
        };
        QVERIFY2(QTest::qWaitFor([&] { return game.settled() || turnShown() != lastTurnShown; }, 20000),
                 qPrintable(QStringLiteral("the client never caught up with the server: ") +
                            QJsonDocument(game.serverState()).toJson(QJsonDocument::Compact)));
        if (turnShown() != lastTurnShown) {
            lastTurnShown = turnShown();
            QTest::qWait(150); // the banner on its way in
            game.meter.setPhase(lastTurnShown);
            game.picture(QStringLiteral("%1_%2").arg(picture++, 2, 10, QLatin1Char('0')).arg(lastTurnShown));
            continue;
        }
        const RoomPtr room = game.client().room();
        if (room->isFinished())
            break;
        if (!game.myTurn()) {
            // The bot's turn runs on the server; wait for its next state.
            const int seen = game.server.reports(QStringLiteral("state")).size();
            QVERIFY(QTest::qWaitFor(
                [&] { return game.server.reports(QStringLiteral("state")).size() > seen; }, kSlowMachineMs));
            continue;
        }
        QVERIFY2(userTurn < turns.size(), "the server gave the user more turns than the game has");
        for (const Move& move : turns[userTurn]) {
            QVERIFY(game.waitSettled());
            const RoomPtr now = game.client().room();
            const PlayerPtr me = now->currentPlayer();
            QVERIFY(me && me->isCurrentTurn);
            GamePanel* panel = game.table();
            switch (move.kind) {
            case Move::Character: {
                const int slot = slotOfCharacter(*now, move.costType);
                QVERIFY2(slot >= 0, qPrintable(move.costType));
                QVERIFY(game.tapWhenFree(panel->viewFor(TableKey::marketCharacterSlot(slot))));
                const auto sent = game.received(QStringLiteral("turn:take-character"));
                QVERIFY(sent);
                QCOMPARE(sent->value("source").toString(), QStringLiteral("display"));
                QCOMPARE(sent->value("index").toInt(-1), slot);
                break;
            }
            case Move::Pearl: {
                const int slot = slotOfPearl(*now, move.value);
                QVERIFY2(slot >= 0, qPrintable(QString::number(move.value)));
                QVERIFY(game.tapWhenFree(panel->viewFor(TableKey::marketPearlSlot(slot))));
                const auto sent = game.received(QStringLiteral("turn:take-pearl"));
                QVERIFY(sent);
                QCOMPARE(sent->value("index").toInt(-1), slot);
                break;
            }
            case Move::Activate: {
                const QList<int> pay = paymentFor(*me);
                QVERIFY(!pay.isEmpty());
                const int scoreBefore = me->score;
                QVERIFY(game.tapWhenFree(panel->viewFor(TableKey::of(TableKey::Kind::FirstPortalCard))));
                ActivationDialogBody* body = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((body = game.app->findChild<ActivationDialogBody*>()) &&
                                             body->isVisible(),
                                         kSlowMachineMs);
                QTest::qWait(400); // the dialog's entry
                for (int id : pay) {
                    QVERIFY(body->pearlSlot(id));
                    QVERIFY(game.tapWhenFree(body->pearlSlot(id)->tile()));
                }
                game.picture(QStringLiteral("%1_activation").arg(picture++, 2, 10, QLatin1Char('0')));
                QTRY_VERIFY_WITH_TIMEOUT(body->activateButton()->isEnabled(), kSlowMachineMs);
                QVERIFY(game.tapWhenFree(body->activateButton()));
                const auto sent = game.received(QStringLiteral("turn:activate-character"));
                QVERIFY(sent);
                QCOMPARE(sent->value("portalIndex").toInt(-1), 0);
                QJsonArray ids;
                for (int id : pay)
                    ids.append(id);
                QCOMPARE(sent->value("cardIds").toArray(), ids);
                QVERIFY(!game.server.has(QStringLiteral("refused")));
                QTRY_VERIFY_WITH_TIMEOUT(game.client().room()->currentPlayer()->score > scoreBefore,
                                         kSlowMachineMs);
                break;
            }
            }
        }
        // The last take leaves no action: the client ends the turn by itself.
        QVERIFY(game.received(QStringLiteral("turn:end"), kSlowMachineMs));
        ++userTurn;
    }
    QCOMPARE(userTurn, turns.size());
    QVERIFY2(game.server.reports(QStringLiteral("refused")).isEmpty(),
             qPrintable(QJsonDocument(game.server.reports(QStringLiteral("refused")).value(0)).toJson()));

    // The result, then back to the lobby by its button.
    game.meter.setPhase(QStringLiteral("result"));
    GameResultDialog* result = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((result = game.app->findChild<GameResultDialog*>()) && result->isVisible(),
                             kSlowMachineMs);
    QVERIFY(game.page().turnFlow().resultShown());
    QTRY_VERIFY_WITH_TIMEOUT(result->actionButton()->isEnabled(), kSlowMachineMs);
    QTest::qWait(300);
    game.meter.setRecording(false);
    game.picture(QStringLiteral("%1_result").arg(picture++, 2, 10, QLatin1Char('0')));
    QCOMPARE(game.client().room()->currentPlayer()->score, 6);
    QVERIFY(game.tapWhenFree(result->actionButton()));
    QVERIFY(game.received(QStringLiteral("room:return-lobby")));
    QTRY_VERIFY_WITH_TIMEOUT(game.client().room() && game.client().room()->inLobby() && game.table() &&
                                 game.table()->lobbyShown(),
                             kSlowMachineMs);
    QTRY_VERIFY_WITH_TIMEOUT(!game.page().turnFlow().resultShown(), kSlowMachineMs);
    QTRY_COMPARE_WITH_TIMEOUT(game.routes(), 0, kSlowMachineMs);
    // Back in the lobby the client rolls and gets ready again for the next game.
    QVERIFY(game.received(QStringLiteral("player:roll-dice"), kSlowMachineMs));
    QTest::qWait(300);
    game.picture(QStringLiteral("%1_lobby_again").arg(picture++, 2, 10, QLatin1Char('0')));

    qInfo().noquote() << QStringLiteral(
                             "live game (%1): peak RSS %2 MB; %3 frames, slowest %4 ms (%5), %6 over 16.7 ms")
                             .arg(QString::fromLatin1(QTest::currentDataTag()))
                             .arg(peakRssMb(), 0, 'f', 1)
                             .arg(game.meter.frames())
                             .arg(game.meter.slowestMs(), 0, 'f', 2)
                             .arg(game.meter.slowestPhase())
                             .arg(game.meter.framesOver(16.7));
    const QStringList faults = watch.faults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestLiveGame)
#include "tst_live_game.moc"
