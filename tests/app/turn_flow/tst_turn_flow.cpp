// The turn flow against the scripted game server: each room state that raises a prompt,
// an activation, a resolution, a popup, the final-round notice or the result opens its
// dialog through the route stack; the test answers with clicks and drags and checks the
// request the server received, and that no dialog stacks and no request goes twice.

#include "tst_turn_flow_rig.h"

#include "models/server_text.h"
#include "platform/asset_files.h"
#include "services/settings/game_speed.h"
#include "support/assets_fixture.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/dialogs/activation_success_dialog.h"
#include "widgets/dialogs/final_round_notice.h"
#include "widgets/dialogs/game_result_dialog.h"
#include "widgets/dialogs/hand_dialogs.h"
#include "widgets/dialogs/opponent_target_dialogs.h"
#include "widgets/dialogs/portal_swap_dialogs.h"
#include "widgets/dialogs/selectable_character_tile.h"

#include <QtTest>

using namespace room_maps;
using turn_rig::click;
using turn_rig::Rig;

// Drives the turn flow through a Rig. The tests apply Room states, let the flow open its dialogs
// on the route stack, and answer them with clicks, drags or direct calls to activate and
// resolveEndOfTurn. They then read back the requests the scripted server received. Helpers in the
// anonymous namespace build rooms (myTurn, payer, withChatLine) and answer the top dialog by a
// plain action string, so the _data tables can name answers as text. The metatype declarations let
// Room, OpenDialog and seat lists be QTest data columns. cleanup restores game speed and language
// after every test, and every data row builds its own Rig.
Q_DECLARE_METATYPE(room_maps::Room)
// Opens a dialog of the turn in the rig's room; false when it did not open.
using OpenDialog = std::function<bool(Rig&)>;
// Needed so QTest::addColumn<OpenDialog> can carry a lambda per row in
// dialogsCloseWithTheirRoom_data.
Q_DECLARE_METATYPE(OpenDialog)
Q_DECLARE_METATYPE(QList<room_maps::Seat>)

namespace {

// Ability strings put on activated blue cards. As the prompt rows show, kRedrawAfter raises
// GrimReaperRedrawDialog and kRedrawAll raises the RedrawAllConfirmDialog.
const char* kRedrawAfter = "redrawAfterTurn";
const char* kRedrawAll = "redrawAllAtTurnEnd";

// My turn (seat "p1") beside Bo, who has three pearls and one portal character.
Room myTurn(int actionsLeft, Seat me = {})
{
    // The id is forced even when the caller passes a seat, so every myTurn room seats the tests'
    // own player as p1 and makes it current.
    me.id = QStringLiteral("p1");
    me.current = true;
    Room room;
    // Bo's portal starts with one card, so discard and placement targets sit at index 0. The
    // "every portal full" rows give it a second card to leave no room.
    room.seats = {me, Seat{.id = "p2", .name = "Bo", .handCount = 3, .portal = {plain(21, "unicorn_01")}}};
    room.turn.actionsLeft = actionsLeft;
    // One market card and one empty slot; placement from the market picks index 0.
    room.market = {plain(41, "fire-goblin_01"), QJsonValue()};
    return room;
}

// Takes the room by value, so the caller's room is unchanged. Only the chat differs, which gives a
// new room with the same turn situation. Tests use it to check that re-applying a situation
// neither reopens a dialog nor resends a request.
Room withChatLine(Room room)
{
    // The text carries the current chat size, so repeated calls on a growing room produce distinct
    // lines.
    room.chat.append(
        QJsonObject{{"playerId", "p2"}, {"name", "Bo"}, {"text", QString("line %1").arg(room.chat.size())}});
    return room;
}

QPushButton* opponentChip(Rig& rig, const QString& name)
{
    // Matches by contained text, since a chip's label may hold more than the name. Returns the
    // first match or nullptr.
    for (QPushButton* chip : rig.visible<QPushButton>("PlacementOpponentChip"))
        if (chip->text().contains(name))
            return chip;
    return nullptr;
}

// Answers the dialog on top the way the action names it; false when it is not there.
bool answer(Rig& rig, const QString& action)
{
    // The tile ids 10 and 11 match the cardIds the payload checks expect from a handOf hand.
    if (action == QLatin1String("discard two")) {
        auto* d = rig.top<HandLimitDiscardDialog>();
        if (d == nullptr)
            return false;
        click(d->grid()->tile(10));
        click(d->grid()->tile(11));
        click(d->discardButton());
    } else if (action == QLatin1String("redraw one")) {
        auto* d = rig.top<GrimReaperRedrawDialog>();
        if (d == nullptr)
            return false;
        click(d->grid()->tile(11));
        click(d->replaceButton());
    } else if (action == QLatin1String("redraw none")) {
        if (rig.top<GrimReaperRedrawDialog>() == nullptr)
            return false;
        click(rig.button("RedrawDecline"));
    } else if (action == QLatin1String("replace all") || action == QLatin1String("keep all")) {
        // This dialog is found by object name, not by type, so the check goes through topContent.
        if (rig.topContent() == nullptr ||
            rig.topContent()->objectName() != QLatin1String("RedrawAllConfirmDialog"))
            return false;
        click(rig.button(action == QLatin1String("replace all") ? "RedrawAllReplace" : "RedrawAllDecline"));
    } else if (action == QLatin1String("place pending on Bo")) {
        if (rig.top<GivePortalPlacementDialog>() == nullptr)
            return false;
        click(opponentChip(rig, QStringLiteral("Bo")));
        click(rig.button("PlacementConfirm"));
    } else if (action == QLatin1String("place market on Bo")) {
        if (rig.top<GivePortalPlacementDialog>() == nullptr)
            return false;
        // QList::value(0) yields nullptr on an empty list instead of reading out of range.
        click(rig.visible<SelectableCharacterTile>("PlacementMarketTile").value(0));
        click(opponentChip(rig, QStringLiteral("Bo")));
        click(rig.button("PlacementConfirm"));
    } else if (action == QLatin1String("swap")) {
        if (rig.top<MadHatterSwapDialog>() == nullptr)
            return false;
        click(rig.visible<SelectableCharacterTile>("SwapPortalTile").value(0));
        click(rig.visible<SelectableCharacterTile>("SwapMarketTile").value(0));
        click(rig.button("SwapConfirm"));
    } else if (action == QLatin1String("no dialog")) {
        QTest::qWait(10);
        return rig.depth() == 0;
    } else {
        // An unknown action string fails, so a mistyped data row fails its test instead of passing
        // silently.
        return false;
    }
    return true;
}

// The payment of a seq345 character from a hand of 3, 4 and 5 (ids 10 to 12).
bool payThreeFourFive(Rig& rig)
{
    // Returns false when no payment dialog is on top or when the three pearls do not enable the
    // activate button. A caller's QVERIFY then fails at the payment step.
    auto* body = rig.top<ActivationDialogBody>();
    if (body == nullptr)
        return false;
    // Click order matters: the sent cardIds follow the order in which slots were selected.
    for (int id : {10, 11, 12})
        click(body->pearlSlot(id)->tile());
    if (!body->activateButton()->isEnabled())
        return false;
    click(body->activateButton());
    return true;
}

// A hand of values 3, 4 and 5 under ids 10, 11 and 12, the run payThreeFourFive selects. The
// portal and diamond count come from the caller.
Seat payer(QJsonArray portal, int diamonds = 0)
{
    return Seat{.hand = {{10, 3}, {11, 4}, {12, 5}}, .portal = std::move(portal), .diamonds = diamonds};
}

// Builds a QJsonArray of ints to compare against payload arrays. The comparison is
// order-sensitive, so the list order must match the clicks.
QJsonArray ids(std::initializer_list<int> list)
{
    QJsonArray out;
    for (int id : list)
        out.append(id);
    return out;
}

} // namespace

// Each private slot is a test. A slot with a _data sibling runs once per row added there, with a
// fresh Rig per run.
class TestTurnFlow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void handLimitDiscardTheServerIgnores();
    void prompts_data();
    void prompts();
    void declinedSwapWaitsForTheNextRound();
    void answeredPromptWaitsForANewSituation();
    void refusedAnswerPutsTheQuestionAgain_data();
    void refusedAnswerPutsTheQuestionAgain();
    void refusalOfAnotherRequestKeepsTheDiscard_data();
    void refusalOfAnotherRequestKeepsTheDiscard();
    void resolution_data();
    void resolution();
    void answerToAGoneFlowIsDropped_data();
    void answerToAGoneFlowIsDropped();
    void activation_data();
    void activation();
    void activationDragsADiamond();
    void stealFollowsTheLiveRoomAndClearsThePeek();
    void stealClosedWithoutAChoiceSendsNoActivation();
    void secondActivationOrResolutionWaits();
    void dialogsCloseWithTheirRoom_data();
    void dialogsCloseWithTheirRoom();
    void promptsWaitForAnOpenActivation();
    void effectPopupsQueueAndCloseTheirOwnRoute();
    void finalRoundNotice_data();
    void finalRoundNotice();
    void result_data();
    void result();
    void gallery_data();
    void gallery();
};

void TestTurnFlow::initTestCase()
{
    // Points asset lookup at the source tree so the dialogs' art loads.
    AssetFiles::setRootFolder(sourceAssetRoot());
    // The text checks, such as "Your turns left: 2" and the name line, are written in English.
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestTurnFlow::cleanup()
{
    // gallery and others change speed and language; resetting here keeps one test's settings out
    // of the next.
    GameSpeed::resetForTesting();
    widgets_test::setLanguage(QStringLiteral("en"));
}

// The scripted server answers nothing: a discard it ignores leaves the prompt waiting for
// a room that never comes, and the countdown's resolve puts the question again.
void TestTurnFlow::handLimitDiscardTheServerIgnores()
{
    Rig rig;
    QVERIFY(rig.ok);
    // Seven pearls is over the hand limit, so applying the room opens the discard prompt by
    // itself.
    const Room over = myTurn(0, Seat{.hand = handOf(7)});
    QVERIFY(rig.apply(over));
    auto* dialog = rig.top<HandLimitDiscardDialog>();
    QVERIFY(dialog != nullptr);
    // While the discard prompt is unresolved, the end-of-turn card stays hidden.
    QVERIFY(rig.flow->hidesEndOfTurnCard());
    // The countdown reaches 0 while the prompt is open: no second dialog.
    rig.flow->resolveEndOfTurn();
    QTest::qWait(10);
    QCOMPARE(rig.depth(), 1);
    QVERIFY(answer(rig, QStringLiteral("discard two")));
    // request returns the payload of the received message; the cardIds must be the two tiles
    // clicked.
    const auto sent = rig.request(QStringLiteral("turn:discard-hand"));
    QVERIFY(sent);
    QCOMPARE(sent->value("cardIds").toArray(), ids({10, 11}));
    // PAGE_TRY_COMPARE polls until the route closes, since closing need not happen in the same
    // event-loop turn.
    PAGE_TRY_COMPARE(rig.depth(), 0);

    // A chat line before the server's reply: the prompt does not open by itself again.
    QVERIFY(rig.apply(withChatLine(over)));
    QCOMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(QStringLiteral("turn:discard-hand")));
    // The handLimit flag and the hidden card both stay set: the discard is sent but not yet
    // answered by a new room.
    QVERIFY(rig.flow->promptFlags().handLimit);
    QVERIFY(rig.flow->hidesEndOfTurnCard());

    // No reply comes; the countdown reaches 0 and asks again, and the answer goes again.
    rig.flow->resolveEndOfTurn();
    QVERIFY(answer(rig, QStringLiteral("discard two")));
    // The second discard is sent again; only the server's new room settles the question.
    QVERIFY(rig.request(QStringLiteral("turn:discard-hand")));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(!rig.flow->busy());

    // The reply: five pearls and nothing else to settle; the turn ends by itself, once.
    Room within = over;
    // A hand of five (a new hand from id 12) is within the limit, so the prompt flag clears on
    // this room.
    within.seats[0].hand = handOf(5, 12);
    QVERIFY(rig.apply(within));
    QVERIFY(!rig.flow->promptFlags().handLimit);
    QVERIFY(!rig.flow->hidesEndOfTurnCard());
    // With nothing left to settle and no actions left, applying this room sends turn:end without a
    // click.
    QVERIFY(rig.request(QStringLiteral("turn:end")));
    QVERIFY(rig.apply(withChatLine(within)));
    // The chat-line copy of the same room must not end the turn a second time.
    QVERIFY(!rig.received(QStringLiteral("turn:end")));
    QVERIFY(!rig.received(QStringLiteral("turn:discard-hand")));
}

void TestTurnFlow::prompts_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QJsonObject>("payload");
    // hidesEndCard is true for the redraw rows and false for the placement and swap rows.
    QTest::addColumn<bool>("hidesEndCard");

    // A hand of three with the per-pearl redraw ability on blue card 6.
    const Seat redrawer{.hand = handOf(3), .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}};
    const Seat allRedrawer{.hand = handOf(3), .activated = {blue(6, kRedrawAll)}};
    QTest::newRow("redraw all, replace")
        << myTurn(0, allRedrawer) << "replace all"
        << "ability:confirm-redraw-all" << QJsonObject{{"confirm", true}} << true;
    QTest::newRow("redraw all, keep")
        << myTurn(0, allRedrawer) << "keep all"
        << "ability:confirm-redraw-all" << QJsonObject{{"confirm", false}} << true;
    QTest::newRow("redraw after the turn")
        << myTurn(0, redrawer) << "redraw one"
        << "ability:redraw-hand" << QJsonObject{{"cardIds", ids({11})}} << true;
    // Declining the redraw sends turn:end with an empty payload instead of an ability request.
    QTest::newRow("redraw declined ends the turn") << myTurn(0, redrawer) << "redraw none"
                                                   << "turn:end" << QJsonObject() << true;
    Room pending = myTurn(0);
    // A card waiting to be placed on an opponent's portal, with no actions left.
    pending.turn.pendingPortalCard = plain(45, "lion-king_01");
    QTest::newRow("pending card on an opponent")
        << pending << "place pending on Bo"
        << "ability:select-portal-opponent" << QJsonObject{{"playerId", "p2"}} << false;
    Room choice = myTurn(2);
    // With actions left, the placement comes from the market, so the payload adds source "market"
    // and index 0.
    choice.turn.pendingPortalChoice = true;
    QTest::newRow("placement from the market")
        << choice << "place market on Bo"
        << "ability:select-portal-opponent"
        << QJsonObject{{"playerId", "p2"}, {"source", "market"}, {"index", 0}} << false;
    Room full = pending;
    // With two cards, Bo's portal is full and no opponent has room. No dialog opens and the flow
    // ends the turn.
    full.seats[1].portal = {plain(21), plain(22)};
    QTest::newRow("every portal full ends the turn") << full << "no dialog"
                                                     << "turn:end" << QJsonObject() << false;
    // Three actions left means no action taken yet, which is when the swap ability asks. The swap
    // pairs portal slot 0 with market slot 0.
    Room swap = myTurn(3, Seat{.hand = handOf(2),
                               .portal = {plain(5, "unicorn_01")},
                               .activated = {blue(6, "swapBeforeFirstAction", "mad-hatter_01")}});
    QTest::newRow("portal swap") << swap << "swap"
                                 << "ability:swap-portal"
                                 << QJsonObject{{"portalIndex", 0}, {"displayIndex", 0}} << false;
}

void TestTurnFlow::prompts()
{
    QFETCH(Room, room);
    QFETCH(QString, action);
    QFETCH(QString, request);
    QFETCH(QJsonObject, payload);
    QFETCH(bool, hidesEndCard);
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(room));
    // The "no dialog" row has nothing on top to inspect, so only answer's depth check applies to
    // it.
    if (action != QLatin1String("no dialog")) {
        QVERIFY(rig.top<QWidget>() != nullptr);
        QCOMPARE(rig.flow->hidesEndOfTurnCard(), hidesEndCard);
    }
    QVERIFY(answer(rig, action));
    const auto sent = rig.request(request);
    QVERIFY2(sent, qPrintable(request));
    QCOMPARE(*sent, payload);
    PAGE_TRY_COMPARE(rig.depth(), 0);
    // After the answer is sent, no prompt flag stays raised, unlike the unanswered-server case in
    // handLimitDiscardTheServerIgnores.
    QVERIFY(!rig.flow->promptFlags().any());
    // The same situation again before the server answers: no second dialog, no second request.
    QVERIFY(rig.apply(withChatLine(room)));
    QCOMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(request));
}

void TestTurnFlow::declinedSwapWaitsForTheNextRound()
{
    Rig rig;
    QVERIFY(rig.ok);
    Room swap = myTurn(3, Seat{.hand = handOf(2),
                               .portal = {plain(5, "unicorn_01")},
                               .activated = {blue(6, "swapBeforeFirstAction", "mad-hatter_01")}});
    QVERIFY(rig.apply(swap));
    QVERIFY(rig.top<MadHatterSwapDialog>() != nullptr);
    // Declining sends nothing; the test later checks that no swap-portal request arrived.
    click(rig.button("SwapDecline"));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    // The same room with only a chat line added must not reopen the declined swap.
    QVERIFY(rig.apply(withChatLine(swap)));
    QCOMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(QStringLiteral("ability:swap-portal")));
    // Only a new round turns the swap into a fresh question and reopens the dialog.
    swap.turn.round = 2;
    QVERIFY(rig.apply(swap));
    QVERIFY(rig.top<MadHatterSwapDialog>() != nullptr);
}

void TestTurnFlow::answeredPromptWaitsForANewSituation()
{
    Rig rig;
    QVERIFY(rig.ok);
    Room room = myTurn(0, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}});
    QVERIFY(rig.apply(room));
    QVERIFY(answer(rig, QStringLiteral("redraw one")));
    QVERIFY(rig.request(QStringLiteral("ability:redraw-hand")));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    // The same situation again keeps the answered redraw closed.
    QVERIFY(rig.apply(withChatLine(room)));
    QCOMPARE(rig.depth(), 0);
    // The server refused the first answer and dealt the hand anew: the question is new.
    room.seats[0].hand = handOf(3, 20);
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<GrimReaperRedrawDialog>() != nullptr);
}

void TestTurnFlow::refusedAnswerPutsTheQuestionAgain_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("dialog");
    // The dialog column holds a class name, matched against metaObject()->className() in the test.
    QTest::newRow("hand limit") << myTurn(0, Seat{.hand = handOf(7)}) << "discard two"
                                << "turn:discard-hand"
                                << "HandLimitDiscardDialog";
    QTest::newRow("redraw") << myTurn(0, Seat{.hand = handOf(3),
                                              .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}})
                            << "redraw one"
                            << "ability:redraw-hand"
                            << "GrimReaperRedrawDialog";
}

// The server says no and sends no new room: the same question opens again, rather than
// leaving the turn with nothing to answer.
void TestTurnFlow::refusedAnswerPutsTheQuestionAgain()
{
    QFETCH(Room, room);
    QFETCH(QString, action);
    QFETCH(QString, request);
    QFETCH(QString, dialog);
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(room));
    QVERIFY(answer(rig, action));
    QVERIFY(rig.request(request));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(rig.apply(withChatLine(room)));
    QCOMPARE(rig.depth(), 0);
    // The peer emits game:error as the server's refusal of the last request. The test sends no new
    // room, so the flow must reopen the question itself.
    rig.session.peer.send(QJsonObject{
        {"cmd", "emit"}, {"name", "game:error"}, {"args", QJsonArray{QStringLiteral("Not allowed")}}});
    // The refusal brings the dialog back as the single route.
    PAGE_TRY_COMPARE(rig.depth(), 1);
    QWidget* top = rig.topContent();
    QVERIFY(top != nullptr);
    bool shown = false;
    // topContent is the route's content widget, so the dialog is searched among its children by
    // class name.
    for (QObject* o : top->findChildren<QObject*>())
        shown = shown || QString::fromLatin1(o->metaObject()->className()) == dialog;
    QVERIFY2(shown, qPrintable(dialog));
}

void TestTurnFlow::refusalOfAnotherRequestKeepsTheDiscard_data()
{
    // The rows expect voice signalling not to take the discard's place as the request a refusal
    // answers, while a take from the deck or a chat line does.
    QTest::addColumn<QString>("between"); // what the client sends after the discard
    QTest::addColumn<bool>("reopens");
    QTest::newRow("the discard itself refused") << "" << true;
    QTest::newRow("voice signalling after it, the discard refused") << "voice" << true;
    QTest::newRow("a take from the deck refused") << "take" << false;
    QTest::newRow("a chat line refused") << "chat" << false;
}

// A refusal answers the request made last before it: one of another request says nothing
// about the discard still on its way, which keeps its prompt shut and its flag up.
void TestTurnFlow::refusalOfAnotherRequestKeepsTheDiscard()
{
    QFETCH(QString, between);
    QFETCH(bool, reopens);
    Rig rig;
    QVERIFY(rig.ok);
    const Room over = myTurn(0, Seat{.hand = handOf(7)});
    QVERIFY(rig.apply(over));
    QVERIFY(answer(rig, QStringLiteral("discard two")));
    QVERIFY(rig.request(QStringLiteral("turn:discard-hand")));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(rig.flow->promptFlags().handLimit);

    // The client is driven directly, so the extra request leaves after the discard and becomes the
    // last one sent before the refusal.
    VendralClient& client = *rig.session.client;
    if (between == QLatin1String("take")) {
        client.takePearlFromDeck();
        QVERIFY(rig.request(QStringLiteral("turn:take-pearl")));
    } else if (between == QLatin1String("chat")) {
        client.sendChat(QStringLiteral("hello"));
        QVERIFY(rig.request(QStringLiteral("chat:send")));
    } else if (between == QLatin1String("voice")) {
        client.sendSignaling(QStringLiteral("p2"), QJsonObject{{"type", "candidate"}});
        QVERIFY(rig.request(QStringLiteral("voice:signaling")));
    }
    rig.session.peer.send(QJsonObject{
        {"cmd", "emit"}, {"name", "game:error"}, {"args", QJsonArray{QStringLiteral("Not allowed")}}});
    // Waiting on errorMessage makes sure the refusal has been processed before the outcome is
    // checked.
    PAGE_TRY_COMPARE(client.errorMessage().value_or(QString()), QStringLiteral("Not allowed"));
    if (reopens) {
        PAGE_TRY_VERIFY(rig.top<HandLimitDiscardDialog>() != nullptr);
        return;
    }
    // Gives a wrongful reopen time to appear before checking that none did.
    QTest::qWait(20);
    QCOMPARE(rig.depth(), 0);
    // The discard's flag and hidden card stay as they were; that refusal was about the other
    // request.
    QVERIFY(rig.flow->promptFlags().handLimit);
    QVERIFY(rig.flow->hidesEndOfTurnCard());
    // A later room that is the same question still waits for the discard's answer.
    QVERIFY(rig.apply(withChatLine(over)));
    QCOMPARE(rig.depth(), 0);
}

void TestTurnFlow::resolution_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QJsonObject>("payload");
    const Seat redrawer{.hand = handOf(3), .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}};
    // The same answers as prompts, but here reached through the table's end-of-turn card.
    QTest::newRow("over the hand limit") << myTurn(0, Seat{.hand = handOf(7)}) << "discard two"
                                         << "turn:discard-hand" << QJsonObject{{"cardIds", ids({10, 11})}};
    QTest::newRow("redraw") << myTurn(0, redrawer) << "redraw one"
                            << "ability:redraw-hand" << QJsonObject{{"cardIds", ids({11})}};
    QTest::newRow("redraw declined") << myTurn(0, redrawer) << "redraw none"
                                     << "turn:end" << QJsonObject();
    QTest::newRow("redraw all, keep")
        << myTurn(0, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAll)}}) << "keep all"
        << "ability:confirm-redraw-all" << QJsonObject{{"confirm", false}};
    Room pending = myTurn(0);
    pending.turn.pendingPortalCard = plain(45, "lion-king_01");
    QTest::newRow("pending card") << pending << "place pending on Bo"
                                  << "ability:select-portal-opponent" << QJsonObject{{"playerId", "p2"}};
    Room full = pending;
    full.seats[1].portal = {plain(21), plain(22)};
    QTest::newRow("every portal full") << full << "no dialog"
                                       << "turn:end" << QJsonObject();
    // A hand of four with no ability leaves nothing to settle, so resolving sends turn:end with no
    // dialog.
    QTest::newRow("nothing left") << myTurn(0, Seat{.hand = handOf(4)}) << "no dialog"
                                  << "turn:end" << QJsonObject();
}

void TestTurnFlow::resolution()
{
    QFETCH(Room, room);
    QFETCH(QString, action);
    QFETCH(QString, request);
    QFETCH(QJsonObject, payload);
    Rig rig(false); // the table's end-of-turn card and countdown alone
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(room));
    // Resolving twice must not stack a second dialog. Rows with no dialog stay at depth 0.
    rig.flow->resolveEndOfTurn();
    rig.flow->resolveEndOfTurn(); // a double click
    QTest::qWait(10);
    QVERIFY(rig.depth() <= 1);
    QVERIFY(answer(rig, action));
    const auto sent = rig.request(request);
    QVERIFY2(sent, qPrintable(request));
    QCOMPARE(*sent, payload);
    PAGE_TRY_COMPARE(rig.depth(), 0);
    // busy clears once the dialog has handed its answer back.
    QVERIFY(!rig.flow->busy());
    // The server ignored it: the countdown after the end-of-turn card asks again, and the
    // server judges the answer sent a second time.
    rig.flow->resolveEndOfTurn();
    // The second pass must produce the same payload again, because the flow does not treat an
    // answer the server ignored as settled.
    QVERIFY(answer(rig, action));
    const auto again = rig.request(request);
    QVERIFY2(again, qPrintable(request));
    QCOMPARE(*again, payload);
    PAGE_TRY_COMPARE(rig.depth(), 0);
}

void TestTurnFlow::answerToAGoneFlowIsDropped_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<bool>("byTable"); // the table's end-of-turn card, else the prompt itself
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("request");
    const Seat redrawer{.hand = handOf(3), .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}};
    QTest::newRow("resolution: redraw declined") << myTurn(0, redrawer) << true << "redraw none"
                                                 << "turn:end";
    QTest::newRow("resolution: redraw") << myTurn(0, redrawer) << true << "redraw one"
                                        << "ability:redraw-hand";
    QTest::newRow("prompt: redraw declined") << myTurn(0, redrawer) << false << "redraw none"
                                             << "turn:end";
    QTest::newRow("prompt: hand limit") << myTurn(0, Seat{.hand = handOf(7)}) << false << "discard two"
                                        << "turn:discard-hand";
}

// The flow goes with its page (a sign-out, the window closing) while a dialog of the turn is
// open: the answer given afterwards answers a question nobody keeps any more, so nothing is sent.
void TestTurnFlow::answerToAGoneFlowIsDropped()
{
    QFETCH(Room, room);
    QFETCH(bool, byTable);
    QFETCH(QString, action);
    QFETCH(QString, request);
    // With byTable, the rig is built without self-opening prompts, and resolveEndOfTurn opens the
    // dialog. Otherwise the room opens the prompt.
    Rig rig(!byTable);
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(room));
    if (byTable)
        rig.flow->resolveEndOfTurn();
    PAGE_TRY_COMPARE(rig.depth(), 1);
    // Destroys the flow while its dialog is still on the route stack.
    rig.flow.reset();
    // The dialog still takes the clicks and closes; the check is that the answer sends nothing.
    QVERIFY(answer(rig, action));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(request));
}

void TestTurnFlow::activation_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("portalIndex");
    QTest::addColumn<QString>("targetPlayer");
    QTest::addColumn<QString>("target");   // the target dialog's answer
    QTest::addColumn<QJsonObject>("sent"); // the activation, or empty for none
    const QJsonObject plainCard = plain(30);
    // The payload of a plain activation: portal slot 0, the three paid pearls, no diamond
    // adjustments and no target player.
    const QJsonObject basePayload{{"portalIndex", 0},
                                  {"cardIds", ids({10, 11, 12})},
                                  {"adjustments", QJsonObject()},
                                  {"targetPlayerId", QJsonValue::Null}};
    QTest::newRow("plain") << myTurn(3, payer({plainCard})) << 0 << QString() << QString() << basePayload;
    QJsonObject discard = basePayload;
    // Bo's only portal card sits at index 0, so the discard target is player p2, slot 0.
    discard.insert("redTarget", QJsonObject{{"playerId", "p2"}, {"portalIndex", 0}});
    QTest::newRow("discard an opponent's character")
        << myTurn(3, payer({card({.id = 30, .red = "discardOpponentPortalCharacter"})})) << 0 << QString()
        << "tap Bo's card" << discard;
    QJsonObject give = basePayload;
    // The give ability reuses the placement dialog, and its answer becomes redTarget with the
    // market card at index 0.
    give.insert("redTarget", QJsonObject{{"source", "market"}, {"playerId", "p2"}, {"index", 0}});
    QTest::newRow("give to an opponent's portal")
        << myTurn(3, payer({card({.id = 30, .red = "giveOpponentPortalCharacter"})})) << 0 << QString()
        << "place market on Bo" << give;
    Room empty = myTurn(3, payer({card({.id = 30, .red = "peekOpponentHand"})}));
    // No opponent holds a pearl, so the steal ability has no target and the plain payload goes
    // out.
    empty.seats[1].handCount = 0;
    QTest::newRow("steal with nobody holding a pearl") << empty << 0 << QString() << QString() << basePayload;
    Room faceDown = myTurn(3, payer({}));
    // Our own portal is empty; activate(0, "p2") aims at Bo's face-down card, and the payload
    // names p2 as targetPlayerId.
    faceDown.seats[1].portal = {plain(21, "unicorn_01")};
    QJsonObject opponents = basePayload;
    opponents.insert("targetPlayerId", "p2");
    QTest::newRow("an opponent's face-down character") << faceDown << 0 << "p2" << QString() << opponents;
    QTest::newRow("cancelled payment")
        << myTurn(3, payer({plainCard})) << 0 << QString() << "cancel" << QJsonObject();
    QTest::newRow("no card at that slot")
        << myTurn(3, payer({plainCard})) << 1 << QString() << "no dialog" << QJsonObject();
}

void TestTurnFlow::activation()
{
    QFETCH(Room, room);
    QFETCH(int, portalIndex);
    QFETCH(QString, targetPlayer);
    QFETCH(QString, target);
    QFETCH(QJsonObject, sent);
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(room));
    // The optional carries an opponent id only for rows that name one; otherwise the activation is
    // on our own portal.
    rig.flow->activate(portalIndex,
                       targetPlayer.isEmpty() ? std::nullopt : std::optional<QString>(targetPlayer));
    if (target == QLatin1String("no dialog")) {
        QTest::qWait(10);
        QCOMPARE(rig.depth(), 0);
    } else if (target == QLatin1String("cancel")) {
        auto* body = rig.top<ActivationDialogBody>();
        QVERIFY(body != nullptr);
        click(body->cancelButton());
    } else {
        QVERIFY(payThreeFourFive(rig));
        if (target == QLatin1String("tap Bo's card")) {
            QVERIFY(rig.top<DiscardPortalCharacterDialog>() != nullptr);
            // Taps the first of Bo's portal tiles, which is the index-0 target the payload
            // expects.
            click(rig.visible<CharacterTile>("OpponentPortalTile").value(0));
        } else if (!target.isEmpty()) {
            QVERIFY(answer(rig, target));
        }
    }
    // An empty expected payload means the row must end with the routes closed and no activation
    // sent.
    if (sent.isEmpty()) {
        PAGE_TRY_COMPARE(rig.depth(), 0);
        QVERIFY(!rig.received(QStringLiteral("turn:activate-character")));
        return;
    }
    const auto got = rig.request(QStringLiteral("turn:activate-character"));
    QVERIFY(got);
    QCOMPARE(*got, sent);
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(!rig.flow->busy());
}

void TestTurnFlow::activationDragsADiamond()
{
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(
        myTurn(3, Seat{.hand = {{10, 3}, {11, 4}, {12, 4}}, .portal = {plain(30)}, .diamonds = 1})));
    rig.flow->activate(0);
    auto* body = rig.top<ActivationDialogBody>();
    QVERIFY(body != nullptr);
    DiamondDragSource* source = body->diamondSource();
    QWidget* tile = body->pearlSlot(12)->tile();
    // Drags the diamond from its source onto pearl 12 in window coordinates, as a user would.
    widgets_test::drag(&rig.window, source->mapTo(&rig.window, source->rect().center()),
                       tile->mapTo(&rig.window, tile->rect().center()));
    // One step raises pearl 12 from 4 to 5, completing the run.
    QCOMPARE(body->pearlSlot(12)->step(), 1);
    click(body->pearlSlot(10)->tile());
    click(body->pearlSlot(11)->tile());
    QVERIFY(body->activateButton()->isEnabled());
    click(body->activateButton());
    const auto got = rig.request(QStringLiteral("turn:activate-character"));
    QVERIFY(got);
    // The drag counts as the first selection, so 12 leads and 10 and 11 follow in click order.
    QCOMPARE(got->value("cardIds").toArray(), ids({12, 10, 11}));
    // Adjustments map the pearl id, as a string key, to the steps added: "12" raised by 1.
    QCOMPARE(got->value("adjustments").toObject(), (QJsonObject{{"12", 1}}));
}

void TestTurnFlow::stealFollowsTheLiveRoomAndClearsThePeek()
{
    Rig rig;
    QVERIFY(rig.ok);
    Room room = myTurn(3, payer({card({.id = 30, .art = "mind-witch_01", .red = "peekOpponentHand"})}));
    // Bo holds two pearls, so the steal dialog has a hand to show.
    room.seats[1].handCount = 2;
    QVERIFY(rig.apply(room));
    rig.flow->activate(0);
    QVERIFY(payThreeFourFive(rig));
    auto* steal = rig.top<StealOpponentPearlDialog>();
    QVERIFY(steal != nullptr);
    // The dialog asks the server to show Bo's hand (first nobody, then Bo, the only one).
    const auto first = rig.request(QStringLiteral("ability:mind-witch-peek-target"));
    QVERIFY(first);
    QCOMPARE(*first, (QJsonObject{{"scoped", true}}));
    const auto chosen = rig.request(QStringLiteral("ability:mind-witch-peek-target"));
    QVERIFY(chosen);
    QCOMPARE(*chosen, (QJsonObject{{"playerId", "p2"}, {"scoped", true}}));
    QVERIFY(!rig.received(QStringLiteral("turn:activate-character")));
    // The server reveals the hand; the open dialog follows the live room.
    room.seats[1].hand = {{31, 6}, {32, 2}};
    QVERIFY(rig.apply(room));
    PAGE_TRY_COMPARE(rig.visible<HandPearlTile>("StealPearlTile").size(), 2);
    // Index 1 is pearl 32 in the revealed list {31, 32}, the id the redTarget must carry.
    click(rig.visible<HandPearlTile>("StealPearlTile").value(1));
    QVERIFY(steal->confirmButton()->isEnabled());
    click(steal->confirmButton());
    // Confirming first clears the peek with scoped false, then sends the activation.
    const auto cleared = rig.request(QStringLiteral("ability:mind-witch-peek-target"));
    QVERIFY(cleared);
    QCOMPARE(*cleared, (QJsonObject{{"scoped", false}}));
    const auto got = rig.request(QStringLiteral("turn:activate-character"));
    QVERIFY(got);
    QCOMPARE(got->value("redTarget").toObject(), (QJsonObject{{"playerId", "p2"}, {"pearlId", 32}}));
}

void TestTurnFlow::stealClosedWithoutAChoiceSendsNoActivation()
{
    Rig rig;
    QVERIFY(rig.ok);
    Room room = myTurn(3, payer({card({.id = 30, .art = "mind-witch_01", .red = "peekOpponentHand"})}));
    // Cy also holds a pearl, so two opponents qualify; the test reads only the first peek request
    // before closing.
    room.seats << Seat{.id = "p3", .name = "Cy", .handCount = 1};
    QVERIFY(rig.apply(room));
    rig.flow->activate(0);
    QVERIFY(payThreeFourFive(rig));
    QVERIFY(rig.top<StealOpponentPearlDialog>() != nullptr);
    QVERIFY(rig.request(QStringLiteral("ability:mind-witch-peek-target")));
    // The page leaves the room: every route goes at once.
    ModalRouteStack::of(&rig.window)->dismissAll();
    // Closing every route still clears the peek, even though no pearl was chosen.
    const auto cleared = rig.request(QStringLiteral("ability:mind-witch-peek-target"));
    QVERIFY(cleared);
    QCOMPARE(*cleared, (QJsonObject{{"scoped", false}}));
    // busy may clear only after the closed dialog hands back its result on a later event-loop
    // turn.
    PAGE_TRY_VERIFY(!rig.flow->busy());
    QVERIFY(!rig.received(QStringLiteral("turn:activate-character")));
}

void TestTurnFlow::secondActivationOrResolutionWaits()
{
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(myTurn(3, payer({plain(30), plain(31)}))));
    rig.flow->activate(0);
    QVERIFY(rig.top<ActivationDialogBody>() != nullptr);
    // Extra activations and a resolution while the payment is open must all be ignored, not queued
    // behind it.
    rig.flow->activate(0); // a double click
    rig.flow->activate(1);
    rig.flow->resolveEndOfTurn();
    QTest::qWait(10);
    QCOMPARE(rig.depth(), 1);
    QVERIFY(payThreeFourFive(rig));
    QVERIFY(rig.request(QStringLiteral("turn:activate-character")));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    // Exactly one activation went out: the one read on the line above.
    QVERIFY(!rig.received(QStringLiteral("turn:activate-character")));
}

void TestTurnFlow::dialogsCloseWithTheirRoom_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<OpenDialog>("open");
    QTest::addColumn<QStringList>("neverSent");

    const Seat redrawer{.hand = handOf(3), .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}};
    // For rooms whose prompt opens by itself, opening means only that something is on top.
    const OpenDialog prompt = [](Rig& rig) { return rig.top<QWidget>() != nullptr; };
    const OpenDialog payment = [](Rig& rig) {
        rig.flow->activate(0);
        return rig.top<ActivationDialogBody>() != nullptr;
    };
    // Reads both peek requests, as in stealFollowsTheLiveRoomAndClearsThePeek, so later checks
    // only see requests sent on close.
    const OpenDialog steal = [](Rig& rig) {
        rig.flow->activate(0);
        // The dialog tells the server whom it shows as it opens.
        return payThreeFourFive(rig) && rig.top<StealOpponentPearlDialog>() != nullptr &&
               rig.request(QStringLiteral("ability:mind-witch-peek-target")) &&
               rig.request(QStringLiteral("ability:mind-witch-peek-target"));
    };
    // The server ignored the first redraw; the end-of-turn card asks again.
    const OpenDialog resolution = [](Rig& rig) {
        // qWaitFor waits for the answered redraw's route to close before resolving, so the
        // reopened dialog is the only one.
        if (!answer(rig, QStringLiteral("redraw one")) ||
            !rig.request(QStringLiteral("ability:redraw-hand")) ||
            !QTest::qWaitFor([&] { return rig.depth() == 0; }))
            return false;
        rig.flow->resolveEndOfTurn();
        return rig.top<GrimReaperRedrawDialog>() != nullptr;
    };
    Room stealing = myTurn(3, payer({card({.id = 30, .art = "mind-witch_01", .red = "peekOpponentHand"})}));
    stealing.seats[1].handCount = 2;
    // A finished room where Ana (p1) wins 12 to 5 against a bot, used to raise the result dialog.
    Room finished;
    finished.phase = QStringLiteral("finished");
    finished.seats = {Seat{.id = "p1", .name = "Ana", .score = 12},
                      Seat{.id = "b1", .name = "Bot", .score = 5, .bot = true}};
    const OpenDialog result = [](Rig& rig) { return rig.top<GameResultDialog>() != nullptr; };

    struct Case {
        const char* name;
        Room room;
        OpenDialog open;
        QStringList neverSent;
    };
    const QList<Case> cases = {
        {"hand limit", myTurn(0, Seat{.hand = handOf(7)}), prompt, {"turn:discard-hand", "turn:end"}},
        // Closing it without an answer would end the turn.
        {"redraw", myTurn(0, redrawer), prompt, {"ability:redraw-hand", "turn:end"}},
        // Closing it without an answer would keep the hand.
        {"redraw all",
         myTurn(0, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAll)}}),
         prompt,
         {"ability:confirm-redraw-all", "turn:end"}},
        {"payment", myTurn(3, payer({plain(30)})), payment, {"turn:activate-character"}},
        // Closing it would tell the server to stop showing the hand.
        {"steal target", stealing, steal, {"turn:activate-character", "ability:mind-witch-peek-target"}},
        {"resolution", myTurn(0, redrawer), resolution, {"ability:redraw-hand", "turn:end"}},
        {"result", finished, result, {"room:return-lobby"}},
    };
    // Every case runs twice: once with the room removed and once with another room replacing it.
    for (const Case& c : cases) {
        for (const char* way : {"the room closed", "another room"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(c.name, way)))
                << c.room << c.open << c.neverSent;
        }
    }
}

// A dialog asks for its room only: when the room goes, or another takes its place, the
// dialog closes, and nothing it would have sent goes to the server.
void TestTurnFlow::dialogsCloseWithTheirRoom()
{
    QFETCH(Room, room);
    QFETCH(OpenDialog, open);
    QFETCH(QStringList, neverSent);
    Rig rig;
    QVERIFY(rig.ok);
    // The result dialog comes on the change from a playing room to a finished one, so the finished
    // case applies a playing copy first.
    if (room.phase == QLatin1String("finished")) {
        Room playing = room;
        playing.phase = QStringLiteral("playing");
        QVERIFY(rig.apply(playing));
    }
    QVERIFY(rig.apply(room));
    QVERIFY(open(rig));
    QVERIFY(rig.depth() >= 1);

    // The data tag picks the way out. "another room" applies a lobby room with a different code;
    // the other case makes the server send a null room.
    if (QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("another room"))) {
        Room other;
        other.code = QStringLiteral("ROOM2");
        other.phase = QStringLiteral("lobby");
        other.seats = {Seat{.id = "p1", .name = "Ana"}};
        QVERIFY(rig.apply(other));
    } else {
        rig.session.peer.send(
            QJsonObject{{"cmd", "emit"}, {"name", "room:update"}, {"args", QJsonArray{QJsonValue()}}});
        // Waits until the client has dropped its room before checking the dialogs.
        PAGE_TRY_VERIFY(rig.session.client->room() == nullptr);
    }
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QTest::qWait(20); // the closed dialogs' openers resume
    for (const QString& request : neverSent)
        QVERIFY2(!rig.received(request), qPrintable(request));
    // Closing with the room must leave no prompt flag, no busy activation and no result marked
    // shown.
    QVERIFY(!rig.flow->promptFlags().any());
    QVERIFY(!rig.flow->busy());
    QVERIFY(!rig.flow->resultShown());
    QCOMPARE(rig.depth(), 0);
}

void TestTurnFlow::promptsWaitForAnOpenActivation()
{
    Rig rig;
    QVERIFY(rig.ok);
    // Two actions left and one card to pay for.
    Room room = myTurn(2, payer({plain(30)}));
    QVERIFY(rig.apply(room));
    rig.flow->activate(0);
    auto* body = rig.top<ActivationDialogBody>();
    QVERIFY(body != nullptr);
    // A placement falls due while the payment is open: it waits.
    room.turn.pendingPortalChoice = true;
    QVERIFY(rig.apply(room));
    QCOMPARE(rig.depth(), 1);
    // Cancelling the payment lets the waiting placement open right away, still as the single
    // route.
    click(body->cancelButton());
    QVERIFY(rig.top<GivePortalPlacementDialog>() != nullptr);
    QCOMPARE(rig.depth(), 1);
}

void TestTurnFlow::effectPopupsQueueAndCloseTheirOwnRoute()
{
    Rig rig;
    QVERIFY(rig.ok);
    Room room = myTurn(3);
    QVERIFY(rig.apply(room));
    // Spending an action and adding the onesAsEights card makes this room show a new lasting
    // effect, which raises the success popup.
    room.turn.actionsLeft = 2;
    room.seats[0].activated = {blue(60, "onesAsEights", "unicorn_01")};
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<ActivationSuccessDialog>() != nullptr);
    QVERIFY(rig.flow->popupShowing());
    // A prompt opens above the popup; the popup's timer closes the popup alone.
    room.turn.pendingPortalChoice = true;
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<GivePortalPlacementDialog>() != nullptr);
    // The prompt stacks over the popup, the one case here where two routes are open.
    QCOMPARE(rig.depth(), 2);
    // Moves the rig's dialog clock past the popup's close time so its own timer fires.
    rig.dialogClock.advance(10000);
    PAGE_TRY_COMPARE(rig.depth(), 1);
    // The timer removed the popup's route only; the prompt above it stays.
    QVERIFY(rig.top<GivePortalPlacementDialog>() != nullptr);
    PAGE_TRY_VERIFY(!rig.flow->popupShowing());
    // A new lasting effect waits while the prompt is open, then shows.
    room.seats[0].activated.append(card({.id = 61, .wild = QJsonObject{{"type", "any"}}}));
    QVERIFY(rig.apply(room));
    // The new effect queues while the prompt is open.
    QCOMPARE(rig.flow->queuedPopupCount(), 1);
    QCOMPARE(rig.depth(), 1);
    QVERIFY(answer(rig, QStringLiteral("place market on Bo")));
    QVERIFY(rig.request(QStringLiteral("ability:select-portal-opponent")));
    // Answering the prompt frees the route stack, and the queued popup shows, emptying the queue.
    QVERIFY(rig.top<ActivationSuccessDialog>() != nullptr);
    QCOMPARE(rig.flow->queuedPopupCount(), 0);
    // With the setting off nothing new queues.
    rig.popupSetting = false;
    room.seats[0].activated.append(blue(62, "onesAsEights"));
    QVERIFY(rig.apply(room));
    QCOMPARE(rig.flow->queuedPopupCount(), 0);
}

void TestTurnFlow::finalRoundNotice_data()
{
    QTest::addColumn<int>("currentIndex");
    QTest::addColumn<bool>("seated");
    QTest::addColumn<QString>("turnsLeft");
    // With the current index at 0 (Bo's seat), Ana still plays and has 2 turns left. At index 1 it
    // is her turn, leaving 1.
    QTest::newRow("seated after the turn") << 0 << true << "Your turns left: 2";
    QTest::newRow("seated at the turn") << 1 << true << "Your turns left: 1";
    // Seat p4 is not ours, so we are watching and no turns-left line is shown.
    QTest::newRow("watching") << 0 << false << QString();
}

void TestTurnFlow::finalRoundNotice()
{
    QFETCH(int, currentIndex);
    QFETCH(bool, seated);
    QFETCH(QString, turnsLeft);
    Rig rig;
    QVERIFY(rig.ok);
    Room room;
    room.seats = {Seat{.id = "p2", .name = "Bo", .score = 12},
                  Seat{.id = seated ? "p1" : "p4", .name = "Ana"}};
    room.turn.playerId = QStringLiteral("p2");
    room.turn.currentIndex = currentIndex;
    // A first room without the final-round flag, so the notice comes on the change to pending.
    QVERIFY(rig.apply(room));
    room.turn.pendingFinalRound = true;
    // The log's logWinner12pts entry names Bo, the name the notice shows.
    room.log = {QJsonObject{{"key", "logWinner12pts"}, {"params", QJsonObject{{"name", "Bo"}}}}};
    QVERIFY(rig.apply(room));
    auto* notice = rig.top<FinalRoundNotice>();
    QVERIFY(notice != nullptr);
    QCOMPARE(notice->nameLineText(),
             isolatedRun(QStringLiteral("Bo")) + QStringLiteral(" has reached 12 points!"));
    QCOMPARE(notice->turnsLeftText(), turnsLeft);
    // The notice plays the warning sound once.
    QCOMPARE(rig.soundNames(), QStringList{"warning"});
    // A chat-line copy of the same room must not open a second notice.
    QVERIFY(rig.apply(withChatLine(room)));
    QCOMPARE(rig.depth(), 1);
    // One millisecond before kCloseAfterMs the notice stays; the next millisecond closes it.
    rig.dialogClock.advance(FinalRoundNotice::kCloseAfterMs - 1);
    QTest::qWait(5);
    QCOMPARE(rig.depth(), 1);
    rig.dialogClock.advance(1);
    PAGE_TRY_COMPARE(rig.depth(), 0);
    PAGE_TRY_VERIFY(!rig.flow->finalRoundNoticeOpen());
    // After closing, the same pending room does not reopen it.
    QVERIFY(rig.apply(withChatLine(room)));
    QCOMPARE(rig.depth(), 0);
    // The warning was played only once over all these rooms.
    QCOMPARE(rig.sounds.size(), 1);
}

void TestTurnFlow::result_data()
{
    QTest::addColumn<QList<Seat>>("seats");
    QTest::addColumn<bool>("spectator");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("returnsToLobby");
    QTest::newRow("won against a bot")
        << QList<Seat>{Seat{.id = "p1", .name = "Ana", .score = 12},
                       Seat{.id = "b1", .name = "Bot", .score = 5, .bot = true}}
        << false << QStringList{"win"} << "7 Bot" << true;
    // Equal score and diamonds: Bo holds more pearls by count, though this client sees
    // only its own hand list.
    QTest::newRow("lost on the hand count")
        << QList<Seat>{Seat{.id = "p1", .name = "Ana", .hand = handOf(2), .score = 12, .diamonds = 1},
                       Seat{
                           .id = "b1", .name = "Bo", .handCount = 4, .score = 12, .diamonds = 1, .bot = true}}
        << false << QStringList{"lost"} << "0 Bo" << true;
    QTest::newRow("watching") << QList<Seat>{Seat{.id = "p2", .name = "Bo", .score = 12},
                                             Seat{.id = "b1", .name = "Bot", .score = 5, .bot = true}}
                              << true << QStringList{} << QString() << false;
}

void TestTurnFlow::result()
{
    QFETCH(QList<Seat>, seats);
    QFETCH(bool, spectator);
    QFETCH(QStringList, sounds);
    QFETCH(QString, record);
    QFETCH(bool, returnsToLobby);
    Rig rig;
    QVERIFY(rig.ok);
    Room room;
    room.seats = seats;
    room.spectator = spectator;
    // The turn belongs to the first seat in the list, so the room is a running game before it
    // finishes.
    room.turn.playerId = seats[0].id;
    QVERIFY(rig.apply(room));
    room.phase = QStringLiteral("finished");
    QVERIFY(rig.apply(room));
    auto* dialog = rig.top<GameResultDialog>();
    QVERIFY(dialog != nullptr);
    QVERIFY(rig.flow->resultShown());
    QCOMPARE(rig.soundNames(), sounds);
    QStringList records;
    // Each record is turned into "difference names", and the records are joined with '|', so
    // several would show together.
    for (const auto& [difference, names] : rig.records)
        records << QString::number(difference) + QLatin1Char(' ') + names;
    QCOMPARE(records.join(QLatin1Char('|')), record);
    // A second finished state while the dialog is open opens nothing.
    rig.flow->presentGameResult(rig.session.client->room());
    QTest::qWait(10);
    QCOMPARE(rig.depth(), 1);
    // The action button may become enabled only after a moment, so the test polls before clicking.
    PAGE_TRY_VERIFY(dialog->actionButton()->isEnabled());
    click(dialog->actionButton());
    PAGE_TRY_COMPARE(rig.depth(), 0);
    PAGE_TRY_VERIFY(!rig.flow->resultShown());
    // Only a seated player's click sends room:return-lobby.
    QCOMPARE(rig.received(QStringLiteral("room:return-lobby")), returnsToLobby);
}

void TestTurnFlow::gallery_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    // Two window sizes per language: 700x500 and 1920x1080. The file suffix uses the width, the
    // row name uses small or large.
    for (const QString& language : widgets_test::languages()) {
        QTest::newRow(qPrintable(language + QStringLiteral("_small"))) << language << QSize(700, 500);
        QTest::newRow(qPrintable(language + QStringLiteral("_large"))) << language << QSize(1920, 1080);
    }
}

// What the flow opens over a running game: each dialog as a room state raises it.
void TestTurnFlow::gallery()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    widgets_test::setLanguage(language);
    // Prompts open by themselves in this rig, at the row's window size.
    Rig rig(true, size);
    QVERIFY(rig.ok);
    const QString suffix = language + QLatin1Char('_') + QString::number(size.width());
    // Waits briefly, saves a PNG named by state, language and width, then closes every route.
    const auto snap = [&](const QString& name) {
        QTest::qWait(30);
        widgets_test::savePng(&rig.window, QStringLiteral("turn_flow"), name + QLatin1Char('_') + suffix);
        ModalRouteStack::of(&rig.window)->dismissAll();
        // A dismissed dialog hands its answer back on a later turn of the event loop; until
        // then the flow still counts it as open and ignores the next activation.
        PAGE_TRY_COMPARE(rig.depth(), 0);
        PAGE_TRY_VERIFY(!rig.flow->busy());
    };
    Room room = myTurn(0, Seat{.hand = handOf(7)});
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<HandLimitDiscardDialog>() != nullptr);
    snap(QStringLiteral("hand_limit"));

    room = myTurn(0, Seat{.hand = handOf(4), .activated = {blue(6, kRedrawAfter, "grim-reaper_01")}});
    // Each later state gets a new round number so the flow treats it as a new situation after the
    // previous dialog was dismissed.
    room.turn.round = 2;
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<GrimReaperRedrawDialog>() != nullptr);
    snap(QStringLiteral("redraw"));

    room = myTurn(3, Seat{.hand = handOf(2),
                          .portal = {plain(5, "unicorn_01")},
                          .activated = {blue(6, "swapBeforeFirstAction", "mad-hatter_01")}});
    room.turn.round = 3;
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<MadHatterSwapDialog>() != nullptr);
    // The swap is declined without a snapshot, which leaves the route stack empty for the next
    // state.
    click(rig.button("SwapDecline"));
    PAGE_TRY_COMPARE(rig.depth(), 0);

    room = myTurn(3, payer({card({.id = 30, .art = "mind-witch_01", .red = "peekOpponentHand"})}));
    room.turn.round = 4;
    room.seats[1].hand = {{31, 6}, {32, 2}};
    QVERIFY(rig.apply(room));
    rig.flow->activate(0);
    QVERIFY(rig.top<ActivationDialogBody>() != nullptr);
    snap(QStringLiteral("activation"));
    // The snap dismissed the payment, so the activation is started again to reach the steal
    // dialog.
    rig.flow->activate(0);
    QVERIFY(payThreeFourFive(rig));
    QVERIFY(rig.top<StealOpponentPearlDialog>() != nullptr);
    QTest::qWait(20);
    // A steal tile is clicked only if the revealed hand has shown, so the snapshot shows a
    // selection when it can.
    if (!rig.visible<HandPearlTile>("StealPearlTile").isEmpty())
        click(rig.visible<HandPearlTile>("StealPearlTile").value(0));
    snap(QStringLiteral("steal"));

    room = myTurn(3);
    room.turn.round = 5;
    QVERIFY(rig.apply(room));
    room.seats[0].activated = {blue(60, "onesAsEights", "unicorn_01")};
    QVERIFY(rig.apply(room));
    QVERIFY(rig.top<ActivationSuccessDialog>() != nullptr);
    // Waits 900 ms of real time, much longer than snap's own 30 ms, before the popup snapshot.
    QTest::qWait(900);
    snap(QStringLiteral("effect_popup"));

    Room final;
    final.seats = {Seat{.id = "p2", .name = "Bo", .score = 12}, Seat{.id = "p1", .name = "Ana"}};
    final.turn.playerId = QStringLiteral("p2");
    // Bo at 12 points with the final round pending raises the notice.
    final.turn.pendingFinalRound = true;
    final.log = {QJsonObject{{"key", "logWinner12pts"}, {"params", QJsonObject{{"name", "Bo"}}}}};
    QVERIFY(rig.apply(final));
    QVERIFY(rig.top<FinalRoundNotice>() != nullptr);
    snap(QStringLiteral("final_round"));

    final.phase = QStringLiteral("finished");
    // Ana finishes at 13 against Bo's 12 when the phase turns finished, raising the result dialog.
    final.seats[1].score = 13;
    QVERIFY(rig.apply(final));
    QVERIFY(rig.top<GameResultDialog>() != nullptr);
    snap(QStringLiteral("result"));
}

// Builds the application and runs the slots in order. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTurnFlow)
#include "tst_turn_flow.moc"
