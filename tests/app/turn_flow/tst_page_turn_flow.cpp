// The turn flow inside the real main page: the page's session listener raises the prompts,
// the table's callbacks reach the activation and the resolution, and the result comes
// from the session's game-finished stream; every answer is read at the scripted server.

#include "app/page/page_table.h"
#include "app/turn_flow/turn_flow.h"
#include "platform/asset_files.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "services/account/auth_service.h"
#include "services/session/vendral_client.h"
#include "services/settings/app_settings.h"
#include "support/assets_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/dialogs/game_result_dialog.h"
#include "widgets/dialogs/hand_dialogs.h"

#include <QPushButton>
#include <QtTest>

using namespace room_maps;

namespace {

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

Room myTurn(int actionsLeft, Seat me = {})
{
    me.id = QStringLiteral("p1");
    me.current = true;
    Room room;
    room.seats = {me, Seat{.id = "p2", .name = "Bo", .handCount = 3, .portal = {plain(21, "unicorn_01")}}};
    room.turn.actionsLeft = actionsLeft;
    return room;
}

Room withChatLine(Room room)
{
    room.chat.append(QJsonObject{{"playerId", "p2"}, {"name", "Bo"}, {"text", "hi"}});
    return room;
}

// One manual clock for the whole run: process-wide services (the sound controller's
// keep-alive) keep the clock they were made with.
ManualClock& testClock()
{
    static ManualClock clock;
    return clock;
}

// Counts the result dialogs the page shows.
class ResultDialogsShown : public QObject {
public:
    ResultDialogsShown() { qApp->installEventFilter(this); }
    ~ResultDialogsShown() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<GameResultDialog*>(watched))
            ++count;
        return false;
    }
};

// The page over a scripted server, its session (a guest's, or Ana's when signed in) on the
// manual clock.
class PageRig : public page_test::PageRig {
public:
    explicit PageRig(bool signedIn = false)
        : page_test::PageRig({.signedIn = signedIn, .connect = true, .size = QSize(1000, 700)})
    {
    }

    bool apply(const Room& room)
    {
        QJsonObject map = mapAs(room, me);
        map.insert("pearlDeckCount", ++sequence);
        emitEvent(QStringLiteral("room:update"), map);
        for (int i = 0; i < 300; ++i) {
            const RoomPtr now = page->client().room();
            if (now && now->pearlDeckCount == sequence) {
                QTest::qWait(5);
                return true;
            }
            clock.advance(500);
            QTest::qWait(2);
        }
        return false;
    }

    GamePanelConfig table() { return page->table().config(page->client().room()); }

    ManualClock& clock = testClock();
    int sequence = 0;
};

} // namespace

class TestPageTurnFlow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handLimitAndTheTablesCountdown();
    void automaticEndOnceAndTheCountdownAsksAgain();
    void activationFromTheTable();
    void resultFromTheFinishedRoom();
    void resultToldAndSavedOncePerGame_data();
    void resultToldAndSavedOncePerGame();
};

void TestPageTurnFlow::initTestCase()
{
    AssetFiles::setRootFolder(sourceAssetRoot());
    Clock::setInstance(&testClock());
    DeepLinkSource::instance().resetForTesting();
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestPageTurnFlow::handLimitAndTheTablesCountdown()
{
    PageRig rig;
    QVERIFY(rig.ok);
    const Room over = myTurn(0, Seat{.hand = handOf(7)});
    QVERIFY(rig.apply(over));
    auto* dialog = rig.top<HandLimitDiscardDialog>();
    QVERIFY(dialog != nullptr);
    QVERIFY(rig.page->turnFlow().promptFlags().handLimit);
    QVERIFY(rig.table().suppressEndOfTurnPrompt);
    // The table's countdown reaches 0 while the prompt is open.
    rig.table().onResolveEndOfTurnPrompt();
    QTest::qWait(10);
    QCOMPARE(rig.depth(), 1);
    click(dialog->grid()->tile(10));
    click(dialog->grid()->tile(12));
    click(dialog->discardButton());
    const auto sent = rig.request(QStringLiteral("turn:discard-hand"));
    QVERIFY(sent);
    QCOMPARE(sent->value("cardIds").toArray(), (QJsonArray{10, 12}));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    // The scripted server ignores the discard and says nothing: the prompt waits for its
    // reply, the end-of-turn card stays hidden, and the countdown puts the question again.
    QVERIFY(rig.apply(withChatLine(over)));
    QCOMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(QStringLiteral("turn:discard-hand")));
    QVERIFY(rig.table().suppressEndOfTurnPrompt);
    rig.table().onResolveEndOfTurnPrompt();
    dialog = rig.top<HandLimitDiscardDialog>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(rig.depth(), 1);
    click(dialog->grid()->tile(11));
    click(dialog->grid()->tile(13));
    click(dialog->discardButton());
    const auto again = rig.request(QStringLiteral("turn:discard-hand"));
    QVERIFY(again);
    QCOMPARE(again->value("cardIds").toArray(), (QJsonArray{11, 13}));
    PAGE_TRY_COMPARE(rig.depth(), 0);
}

void TestPageTurnFlow::automaticEndOnceAndTheCountdownAsksAgain()
{
    PageRig rig;
    QVERIFY(rig.ok);
    Room room = myTurn(1, Seat{.hand = handOf(4)});
    QVERIFY(rig.apply(room));
    room.turn.actionsLeft = 0;
    QVERIFY(rig.apply(room));
    QVERIFY(rig.request(QStringLiteral("turn:end")));
    // Further changes of the same turn end nothing by themselves.
    QVERIFY(rig.apply(withChatLine(room)));
    QVERIFY(!rig.received(QStringLiteral("turn:end")));
    // The end was lost (no new turn came): the table's resolve ends the turn again.
    rig.table().onResolveEndOfTurnPrompt();
    QVERIFY(rig.request(QStringLiteral("turn:end")));
    QCOMPARE(rig.depth(), 0);
}

void TestPageTurnFlow::activationFromTheTable()
{
    PageRig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(myTurn(3, Seat{.hand = {{10, 3}, {11, 4}, {12, 5}}, .portal = {plain(30)}})));
    const GamePanelConfig table = rig.table();
    table.onActivateCharacter(0, ActivationRequest{});
    table.onActivateCharacter(0, ActivationRequest{}); // a double click
    auto* body = rig.top<ActivationDialogBody>();
    QVERIFY(body != nullptr);
    QCOMPARE(rig.depth(), 1);
    for (int id : {10, 11, 12})
        click(body->pearlSlot(id)->tile());
    click(body->activateButton());
    const auto sent = rig.request(QStringLiteral("turn:activate-character"));
    QVERIFY(sent);
    QCOMPARE(sent->value("cardIds").toArray(), (QJsonArray{10, 11, 12}));
    QCOMPARE(sent->value("portalIndex").toInt(-1), 0);
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(QStringLiteral("turn:activate-character")));
}

void TestPageTurnFlow::resultFromTheFinishedRoom()
{
    PageRig rig;
    QVERIFY(rig.ok);
    Room room;
    room.seats = {Seat{.id = "p1", .name = "Ana", .score = 12},
                  Seat{.id = "b1", .name = "Bot", .score = 4, .bot = true}};
    QVERIFY(rig.apply(room));
    room.phase = QStringLiteral("finished");
    QVERIFY(rig.apply(room));
    auto* dialog = rig.top<GameResultDialog>();
    QVERIFY(dialog != nullptr);
    QVERIFY(rig.page->turnFlow().resultShown());
    widgets_test::savePng(rig.page.get(), QStringLiteral("turn_flow"), QStringLiteral("page_result"));
    PAGE_TRY_VERIFY(dialog->actionButton()->isEnabled());
    click(dialog->actionButton());
    QVERIFY(rig.request(QStringLiteral("room:return-lobby")));
    PAGE_TRY_VERIFY(!rig.page->turnFlow().resultShown());
}

void TestPageTurnFlow::resultToldAndSavedOncePerGame_data()
{
    QTest::addColumn<QStringList>("states"); // "CODE:phase", each applied in turn
    QTest::addColumn<int>("told");
    QTest::newRow("my won room and a running one in turn")
        << QStringList{"A:playing", "A:finished", "B:playing", "A:finished",
                       "B:playing", "A:finished", "B:playing", "A:finished"}
        << 1;
    QTest::newRow("a second game in the same room")
        << QStringList{"A:playing", "A:finished", "A:lobby", "A:playing", "A:finished"} << 2;
}

// A won game is told (its dialog, its sound) and written to the signed-in user's history
// once, however a server sends its room: the history keeps only so many games, and a server
// that alternates a finished room with another would otherwise replace all of it.
void TestPageTurnFlow::resultToldAndSavedOncePerGame()
{
    QFETCH(QStringList, states);
    QFETCH(int, told);
    PageRig rig(/*signedIn=*/true);
    QVERIFY(rig.ok);
    const qsizetype historyBefore = rig.page->session().user()->history().size();
    ResultDialogsShown shown;
    for (const QString& state : states) {
        const QStringList parts = state.split(':');
        Room room;
        room.code = parts[0];
        room.phase = parts[1];
        room.seats = {Seat{.id = "p1", .name = "Ana", .score = 12},
                      Seat{.id = "b1", .name = "Bot", .score = 4, .bot = true}};
        QVERIFY2(rig.apply(room), qPrintable(state));
    }
    // The record is written as the result is told; its dialog opens after the current frame.
    const SignedInUserPtr user = rig.page->session().user();
    QCOMPARE(user->history().size() - historyBefore, told);
    PAGE_TRY_COMPARE(shown.count, told);
    QCOMPARE(user->history().last().opponentName, QStringLiteral("Bot"));
    QCOMPARE(user->history().last().scoreDifference, 8);
    QCOMPARE(rig.page->authService().restoreSavedUser()->history().size(), user->history().size());
}

QTEST_MAIN(TestPageTurnFlow)
#include "tst_page_turn_flow.moc"
