// Every in-game dialog opened through the real route stack on a host window, answered with
// synthetic clicks and drags, checked by its typed result; and a gallery of all of them in
// four languages at a small and a large window.

#include "platform/asset_files.h"
#include "platform/clock.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/card_fixtures.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/character_card_with_bubble.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/dialogs/activation_rules.h"
#include "widgets/dialogs/activation_success_dialog.h"
#include "widgets/dialogs/character_details.h"
#include "widgets/dialogs/game_result_dialog.h"
#include "widgets/dialogs/game_result_rules.h"
#include "widgets/dialogs/hand_dialogs.h"
#include "widgets/dialogs/opponent_target_dialogs.h"
#include "widgets/dialogs/player_details.h"
#include "widgets/dialogs/portal_swap_dialogs.h"
#include "widgets/dialogs/selectable_character_tile.h"
#include "widgets/kit/drag_scroll.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/peek_dialog.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace card_fixtures;
using widgets_test::start;

namespace {

// Polls up to 50 times, waiting 1 ms after each pass that finds nothing, for a child of type T,
// optionally one with the given object name. Within one pass the loop keeps overwriting found, so
// with several matches the last in findChildren order is returned. After the last try it returns
// nullptr.
template <class T> T* waitFor(QWidget* window, const char* name = nullptr)
{
    T* found = nullptr;
    for (int i = 0; i < 50 && found == nullptr; ++i) {
        const auto all = window->findChildren<T*>();
        for (T* w : all) {
            // A null name accepts any child of the type; otherwise the object name must match
            // exactly.
            if (name == nullptr || w->objectName() == QLatin1String(name)) {
                found = w;
            }
        }
        // The wait comes only after an empty pass, so a child that already exists is returned with
        // no delay.
        if (found == nullptr) {
            QTest::qWait(1);
        }
    }
    return found;
}

// Waits until the top dialog frame is placed and visible.
DraggablePeekDialog* placedDialog(QWidget* window)
{
    // Tries up to 100 times, 2 ms apart, to get the top route's content as a DraggablePeekDialog
    // that reports itself placed. After the last try it returns whatever dialog it last saw,
    // placed or not, which is why several callers also check isPlaced().
    DraggablePeekDialog* dialog = nullptr;
    for (int i = 0; i < 100; ++i) {
        // The stack is fetched again on every pass because a route may be pushed while the loop
        // waits.
        ModalRouteStack* stack = ModalRouteStack::of(window);
        // The top route may be missing, or hold content that is not a DraggablePeekDialog; either
        // way the cast leaves dialog null and the loop keeps waiting.
        dialog =
            stack->top() != nullptr ? qobject_cast<DraggablePeekDialog*>(stack->top()->content()) : nullptr;
        if (dialog != nullptr && dialog->isPlaced()) {
            return dialog;
        }
        QTest::qWait(2);
    }
    return dialog;
}

void click(QWidget* w)
{
    // A plain left click at the centre of the widget's own rectangle, in the widget's coordinates.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Card id 100 with cost type seq345. The activation tests expect its status to read "Need: 3,4,5".
// The optional red effect is left empty unless a test passes one, such as reclaimPearl.
CharacterPtr runCard(std::optional<QString> red = {})
{
    CharacterSpec spec;
    spec.id = 100;
    spec.name = QStringLiteral("Sage of Dawn");
    spec.costType = QStringLiteral("seq345");
    spec.red = std::move(red);
    return character(spec);
}

// Seat p1, named Ana and signed in as u1, holding the given hand. Diamonds default to 0, so
// payment tests pass a count to have diamonds to drag or to spend on an automatic step.
PlayerPtr me(QList<PearlPtr> hand, int diamonds = 0)
{
    return seat({.id = "p1",
                 .name = "Ana",
                 .userId = QStringLiteral("u1"),
                 .hand = std::move(hand),
                 .diamonds = diamonds});
}

// Two fresh seats on each call: Bo (p2) with three hidden pearls and one portal card, and Cy (p3)
// with two hidden pearls and two portal cards. That makes three portal tiles in all, Bo's first
// and Cy's after.
QList<PlayerPtr> opponents()
{
    return {seat({.id = "p2",
                  .name = "Bo",
                  .userId = QStringLiteral("u1"),
                  .handCount = 3,
                  .portal = {character(21, "unicorn_01")},
                  .score = 7}),
            seat({.id = "p3",
                  .name = "Cy",
                  .userId = QStringLiteral("u1"),
                  .handCount = 2,
                  .portal = {character(22, "lion-king_01"), character(23, "grim-reaper_01")},
                  .score = 4})};
}

} // namespace

// Each private slot is a QtTest case. A slot ending in _data fills the rows that the slot of the
// same name without the suffix reads with QFETCH.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void activationPaysWithAnAutomaticStep();
    void activationDiamondDragOntoAPearl();
    void activationReclaimAndCancel();
    void activationGapsFollowTheScale_data();
    void activationGapsFollowTheScale();
    void aDragOnAnOverflowingBodyMovesThePanel();
    void stealWithOneOpponent();
    void stealClosedByOtherMeansStillReportsTheClose();
    void stealPressSurvivesANotification_data();
    void stealPressSurvivesANotification();
    void stealRebuildsForANewHand();
    void placementFromTheDeck();
    void discardByTappingAPortalCard();
    void longPressOnADialogsCardOpensItsDetails_data();
    void longPressOnADialogsCardOpensItsDetails();
    void handLimitKeepsTheOrderOfSelection();
    void redrawDialogs();
    void swapAndDecline();
    void peekConfirms();
    void effectPopupClosesItsOwnRouteOnly();
    void effectPopupTapDuringEntry();
    void effectTextCastsItsShadow();
    void resultCountsDownThenLeavesForTheLobby();
    void resultTotalLineIsIndented_data();
    void resultTotalLineIsIndented();
    void resultTurnsToCloseWhenTheRoomMovesOn();
    void resultRowsFitNarrowWindows_data();
    void resultRowsFitNarrowWindows();
    void resultNamesStayReadable_data();
    void resultNamesStayReadable();
    void resultFollowsTheWindowAcrossTheScaleThreshold_data();
    void resultFollowsTheWindowAcrossTheScaleThreshold();
    void choosingOverlayFollowsItsWindow();
    void playerDetailsBubbleAndDismiss();
    void dialogsFollowTheWindowAcrossTheScaleThreshold_data();
    void dialogsFollowTheWindowAcrossTheScaleThreshold();
    void aRescaleKeepsTheChoices();
    void aResizedDialogMatchesOneOpenedAtTheNewSize_data();
    void aResizedDialogMatchesOneOpenedAtTheNewSize();
    void gallery_data();
    void gallery();

private:
    // Timers and animations on one manual clock.
    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;
    // Points into m_time, so it is valid only while m_time lives. Both are set in useManualClock
    // and cleared together in cleanup.
    ManualClock* m_clock = nullptr;
    // Tests that call m_clock->advance or build a VendralClient on m_clock must call this first.
    // Otherwise m_clock is null and timers run on real time.
    void useManualClock()
    {
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        m_clock = &m_time->clock;
    }
};

// Runs once before every test: asset files are read from the source tree, and the language starts
// as English. Tests that switch language set English again at their end.
void TestDialogs::initTestCase()
{
    AssetFiles::setRootFolder(sourceAssetRoot());
    widgets_test::setLanguage(QStringLiteral("en"));
}

// Runs after each test function, and after each data row. Dropping the manual time returns timers
// to real time for the next test. The speed reset undoes the room speed the effect popup tests
// set.
void TestDialogs::cleanup()
{
    m_time.reset();
    m_clock = nullptr;
    GameSpeed::resetForTesting();
}

// Hand values 3, 4, 4 and 8 with one diamond, against a cost needing 3, 4 and 5. Choosing pearls
// 1, 2 and 3 gives 3, 4 and 4, and the dialog itself spends the diamond to raise pearl 3 from 4 to
// 5.
void TestDialogs::activationPaysWithAnAutomaticStep()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    const PlayerPtr player = me({pearl(1, 3), pearl(2, 4), pearl(3, 4), pearl(4, 8)}, 1);
    // start runs the returned task and hands back an outcome whose done flag and optional value
    // the test reads once the dialog closes.
    auto outcome = start(showActivationDialog(&window, runCard(), player, room({player})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* body = waitFor<ActivationDialogBody>(&window);
    QVERIFY(body != nullptr);
    // Nothing is chosen yet, so activation stays off and the status names the missing cost.
    QVERIFY(!body->activateButton()->isEnabled());
    QCOMPARE(body->statusText(), QStringLiteral("Condition not met: Select cost pearls. Need: 3,4,5"));
    for (int id : {1, 2, 3}) {
        // pearlSlot's result is cast to ActivationPearlSlot to reach the tile that takes the
        // click.
        click(static_cast<ActivationPearlSlot*>(body->pearlSlot(id))->tile());
    }
    QCOMPARE(body->statusText(), QStringLiteral("Ready to activate"));
    // The automatic step shows on the slot as 1. The diamonds line then reads 0 because the one
    // diamond is spent on it.
    QCOMPARE(body->pearlSlot(3)->step(), 1);
    QCOMPARE(body->diamondsLineText(), QStringLiteral("Diamonds owned 0 : Draggable"));
    QVERIFY(body->activateButton()->isEnabled());
    click(body->activateButton());
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->value.has_value());
    const ActivationPaymentPtr payment = *outcome->value;
    QCOMPARE(payment->cardIds, (QList<int>{1, 2, 3}));
    // The adjustments map pearl id 3 to a step of +1, the one the dialog added itself.
    QCOMPARE(payment->adjustments, (DiamondAdjustments{{3, 1}}));
    // runCard() without a red effect gives a payment with no red target.
    QVERIFY(!payment->redTarget);
}

// Two diamonds and hand values 3, 4 and 4: here the step on pearl 3 comes from a diamond the user
// drags, not from the dialog.
void TestDialogs::activationDiamondDragOntoAPearl()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    const PlayerPtr player = me({pearl(1, 3), pearl(2, 4), pearl(3, 4)}, 2);
    auto outcome = start(showActivationDialog(&window, runCard(), player, room({player})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* body = waitFor<ActivationDialogBody>(&window);
    DiamondDragSource* source = body->diamondSource();
    QCOMPARE(source->count(), 2);
    // The press on the stack starts no drag of the panel.
    auto* dialog = placedDialog(&window);
    const QPoint from = source->mapTo(&window, source->rect().center());
    // hitAllowsDialogDrag takes a global point, so the window point is mapped to global first.
    QVERIFY(!dialog->hitAllowsDialogDrag(window.mapToGlobal(from)));
    const QPoint to = body->pearlSlot(3)->tile()->mapTo(&window, body->pearlSlot(3)->tile()->rect().center());
    const QPointF before = dialog->offset();
    // A press alone is enough to show the drag feedback. The full drag that follows goes through
    // the window, as a user's would.
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, source->rect().center());
    QVERIFY(source->feedback() != nullptr);
    QVERIFY(source->feedback()->isVisible());
    widgets_test::drag(&window, from, to); // a second, complete drag through the window
    // The panel's offset is unchanged, so the drag moved a diamond and not the panel.
    QCOMPARE(dialog->offset(), before);
    // The feedback widget is gone once the drop ends.
    QVERIFY(source->feedback() == nullptr);
    // The drop selected the pearl with +1.
    QCOMPARE(body->choices().selection, QList<int>{3});
    // The drop both chose pearl 3 and recorded a manual step of 1 for it. The source then counts
    // one diamond fewer, 2 to 1.
    QCOMPARE(body->choices().manual.value(3), 1);
    QCOMPARE(body->pearlSlot(3)->step(), 1);
    QCOMPARE(source->count(), 1);
    // A drop beside every pearl changes nothing.
    widgets_test::drag(&window, from, QPoint(5, 5));
    QCOMPARE(body->choices().selection, QList<int>{3});
    // With pearls 1 and 2 added, the values are 3, 4 and 4 + 1 = 5, which meets the cost, so
    // activation turns on.
    click(body->pearlSlot(1)->tile());
    click(body->pearlSlot(2)->tile());
    QVERIFY(body->activateButton()->isEnabled());
    click(body->activateButton());
    QTRY_VERIFY(outcome->done);
    // cardIds follow the order of choice, 3 then 1 then 2, not the order in the hand.
    QCOMPARE((*outcome->value)->cardIds, (QList<int>{3, 1, 2}));
    // The manual step is the only adjustment; the dialog adds no automatic one next to it.
    QCOMPARE((*outcome->value)->adjustments, (DiamondAdjustments{{3, 1}}));
}

// Hand values 3, 4 and 5 meet the cost exactly, so the only thing left to choose is the reclaim
// target asked for by the reclaimPearl red effect.
void TestDialogs::activationReclaimAndCancel()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    const PlayerPtr player = me({pearl(1, 3), pearl(2, 4), pearl(3, 5)});
    auto outcome =
        start(showActivationDialog(&window, runCard(QStringLiteral("reclaimPearl")), player, room({player})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* body = waitFor<ActivationDialogBody>(&window);
    // The reclaim picker has no tiles until pearls are chosen. It then has one tile per chosen
    // pearl, three here.
    QVERIFY(body->reclaimTiles().isEmpty());
    for (int id : {1, 2, 3}) {
        click(body->pearlSlot(id)->tile());
    }
    QCOMPARE(body->reclaimTiles().size(), 3);
    QVERIFY(!body->activateButton()->isEnabled());
    QCOMPARE(body->statusText(), QStringLiteral("Condition not met: Please select a pearl to reclaim."));
    // Here the second reclaim tile stands for pearl 2, the id the red target carries.
    click(body->reclaimTiles()[1]);
    QVERIFY(body->activateButton()->isEnabled());
    click(body->activateButton());
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*(*outcome->value)->redTarget, (QJsonObject{{"pearlId", 2}}));

    // A second dialog on the same window, opened after the first has closed.
    auto cancelled = start(showActivationDialog(&window, runCard(), player, room({player})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* second = waitFor<ActivationDialogBody>(&window);
    // A tap outside does not close it; Cancel does, without a result.
    widgets_test::clickAt(&window, QPoint(3, 3));
    QTest::qWait(5);
    QVERIFY(!cancelled->done);
    click(second->cancelButton());
    QTRY_VERIFY(cancelled->done);
    // Cancel ends the task with an empty optional, not with a payment.
    QVERIFY(!cancelled->value.has_value());
}

// A short window: the payment's body scrolls inside the panel. A vertical drag on its
// texts moves the panel, as anywhere else on it; the body scrolls with the wheel and its
// scroll bar.
void TestDialogs::activationGapsFollowTheScale_data()
{
    // Each scale is paired with a window that gives it: 1000 × 700 for 1 and 1500 × 1000 for 1.5.
    // Both run with and without the reclaim picker.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("reclaim");
    for (const bool reclaim : {false, true}) {
        // The suffix keeps the row names unique, for example "s = 1.5, reclaim picker".
        const QString picker = reclaim ? QStringLiteral(", reclaim picker") : QString();
        QTest::newRow(qPrintable(QStringLiteral("s = 1") + picker)) << QSize(1000, 700) << 1.0 << reclaim;
        QTest::newRow(qPrintable(QStringLiteral("s = 1.5") + picker)) << QSize(1500, 1000) << 1.5 << reclaim;
    }
}

// The hand row's pearls are 2 × s apart, its lines 6 × s; the status line sits 10 × s under
// the reclaim picker and the picker 10 × s under the hand, and without a picker the status
// line keeps both gaps, 20 × s under the hand.
void TestDialogs::activationGapsFollowTheScale()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    QFETCH(bool, reclaim);
    widgets_test::HostWindow host(window);
    QList<PearlPtr> hand;
    // Nine pearls with values 3, 4, 5 repeated, ids 1 to 9: enough that the hand row wraps, so the
    // line gap can be measured.
    for (int i = 0; i < 9; ++i) {
        hand << pearl(1 + i, 3 + i % 3);
    }
    const PlayerPtr payer = me(hand, 1);
    start(showActivationDialog(
        &host, runCard(reclaim ? std::optional<QString>(QStringLiteral("reclaimPearl")) : std::nullopt),
        payer, room({payer})));
    QVERIFY(placedDialog(&host) != nullptr);
    auto* body = waitFor<ActivationDialogBody>(&host);
    if (reclaim) {
        // The picker appears only once pearls are chosen, so the reclaim rows choose three pearls
        // before measuring.
        for (int id : {1, 2, 3}) {
            body->tapPearl(id);
        }
    }
    // A few milliseconds let the layout settle before geometries are read.
    QTest::qWait(5);
    // Rounds v × scale to whole pixels. At scale 1.5 the gaps 2, 6, 10 and 20 become 3, 9, 15 and
    // 30.
    const auto px = [scale](double v) { return int(std::lround(v * scale)); };
    QWidget* first = body->pearlSlot(1);
    QWidget* second = body->pearlSlot(2);
    QCOMPARE(second->y(), first->y());
    // QRect::right() is the last pixel column, left + width − 1, so one is added to get the first
    // free column after the first slot.
    QCOMPARE(second->x() - (first->geometry().right() + 1), px(2));
    QWidget* last = body->pearlSlot(9);
    QVERIFY2(last->y() > first->y(), "the hand wraps onto a second line");
    // The vertical gap runs from one past the first slot's bottom to the top of the last slot,
    // which sits on the second line.
    QCOMPARE(last->y() - (first->geometry().bottom() + 1), px(6));

    // The slots' parent is the hand row, whose bottom edge the picker and status gaps are measured
    // from.
    QWidget* handRow = first->parentWidget();
    auto* status = body->findChild<ElidedLabel*>(QStringLiteral("ActivationStatus"));
    auto* picker = body->findChild<QWidget*>(QStringLiteral("ReclaimPicker"));
    const int handBottom = handRow->geometry().bottom() + 1;
    QCOMPARE(picker->isVisibleTo(body), reclaim);
    if (reclaim) {
        QCOMPARE(picker->y() - handBottom, px(10));
        QWidget* tile = body->reclaimTiles().last();
        // The picker's bottom is taken from the last reclaim tile's lower edge, mapped into the
        // status label's parent, so both values are in one coordinate system.
        const int pickerBottom = tile->mapTo(status->parentWidget(), QPoint(0, tile->height())).y();
        QCOMPARE(status->y() - pickerBottom, px(10));
    } else {
        QCOMPARE(status->y() - handBottom, px(20));
    }
    // The picture is saved under a name made from the scale and the variant, for example
    // activation_gaps_1.5_reclaim.
    widgets_test::savePng(
        &host, QStringLiteral("dialogs"),
        QStringLiteral("activation_gaps_%1_%2").arg(scale).arg(reclaim ? "reclaim" : "plain"));
    // Closes every route before the host window is destroyed at the end of the scope.
    ModalRouteStack::of(&host)->dismissAll();
}

void TestDialogs::aDragOnAnOverflowingBodyMovesThePanel()
{
    // DragScroller::install runs before the window exists, so the drag below happens with it in
    // place.
    DragScroller::install();
    // A window only 360 high, with twelve pearls of values 1 to 8 repeating, is meant to make the
    // payment body taller than the panel can show.
    widgets_test::HostWindow window(QSize(900, 360));
    QList<PearlPtr> hand;
    for (int i = 0; i < 12; ++i) {
        hand << pearl(1 + i, 1 + i % 8);
    }
    const PlayerPtr player = me(hand, 2);
    start(showActivationDialog(&window, runCard(), player, room({player})));
    DraggablePeekDialog* dialog = placedDialog(&window);
    QVERIFY(dialog != nullptr);
    QTest::qWait(5);
    auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("ActivationScroll"));
    QVERIFY(scroll != nullptr);
    // Checks the premise: if the body did not overflow, the drag below would prove nothing about
    // scrolling.
    QVERIFY2(scroll->verticalScrollBar()->maximum() > 0, "the body should overflow in this window");
    ElidedLabel* status = dialog->findChild<ElidedLabel*>(QStringLiteral("ActivationDiamondsLine"));
    QVERIFY(status != nullptr && status->isVisible());
    const QPoint from = status->mapTo(&window, QPoint(status->width() / 2, status->height() / 2));
    const QPointF before = dialog->offset();
    // The panel starts below the window's top edge, so there is room for the upward drag to move
    // it.
    QVERIFY(before.y() > 0);
    // A drag of 30 right and 60 up starting on the diamonds line, one of the body's texts.
    widgets_test::drag(&window, from, from + QPoint(30, -60));
    // The body did not scroll. The panel moved exactly 30 across, and upward by some amount; only
    // the direction is checked, not a distance.
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QCOMPARE(dialog->offset().x(), before.x() + 30);
    QVERIFY(dialog->offset().y() < before.y());
    ModalRouteStack::of(&window)->dismissAll();
}

// A lone opponent whose hand is hidden: handCount 2 and no pearls yet, so the dialog shows a
// loading placeholder until a room with the hand is passed in.
void TestDialogs::stealWithOneOpponent()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    const PlayerPtr target = seat({.id = "p2",
                                   .name = "Bo",
                                   .userId = QStringLiteral("u1"),
                                   .handCount = 2,
                                   .portal = {character(21)}});
    // Records every call of the select callback, in order.
    QList<std::optional<QString>> selects;
    int closes = 0;
    // The QPointer is filled by the callback that receives the created dialog, and becomes null by
    // itself if the dialog is destroyed.
    QPointer<StealOpponentPearlDialog> dialog;
    auto outcome = start(showStealOpponentPearlDialog(
        &window, room({me({}), target}), {target}, [&](const std::optional<QString>& id) { selects << id; },
        [&] { ++closes; }, [&](StealOpponentPearlDialog* d) { dialog = d; }));
    QVERIFY(placedDialog(&window) != nullptr);
    QVERIFY(dialog);
    // Two calls: first with no opponent, then with p2, which the dialog chose itself because p2 is
    // the only opponent.
    QTRY_COMPARE(selects.size(), 2);
    QCOMPARE(selects[0], std::optional<QString>());
    QCOMPARE(selects[1], std::optional<QString>(QStringLiteral("p2")));
    QCOMPARE(dialog->chosenOpponent(), std::optional<QString>(QStringLiteral("p2")));
    QVERIFY(waitFor<QWidget>(&window, "StealLoadingHand") != nullptr);
    // Confirm stays off while the hand is unknown.
    QVERIFY(!dialog->confirmButton()->isEnabled());
    // The server reveals the hand; the opener passes the new room in.
    const PlayerPtr revealed = seat({.id = "p2",
                                     .name = "Bo",
                                     .userId = QStringLiteral("u1"),
                                     .hand = {pearl(31, 6), pearl(32, 2)},
                                     .portal = {character(21)}});
    // setProps swaps in the new room and opponent list; the target's hand is now known.
    dialog->setProps({.room = room({me({}), revealed}), .opponents = {revealed}});
    // One turn of the event loop lets the dialog rebuild its tiles for the new hand.
    QTest::qWait(1);
    QList<HandPearlTile*> tiles;
    for (HandPearlTile* tile : window.findChildren<HandPearlTile*>()) {
        // Only visible steal tiles count, since hidden ones may remain from an earlier build.
        if (tile->objectName() == QLatin1String("StealPearlTile") && tile->isVisible()) {
            tiles << tile;
        }
    }
    QCOMPARE(tiles.size(), 2);
    click(tiles[0]);
    QCOMPARE(dialog->chosenPearl(), std::optional<int>(31));
    // A pearl chosen by click can still be replaced; the result carries the last choice, 32.
    dialog->choosePearl(32); // the pearl can be changed
    QVERIFY(dialog->confirmButton()->isEnabled());
    click(dialog->confirmButton());
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, (PearlStealChoice{.playerId = "p2", .pearlId = 32}));
    // After the confirm, the close callback runs once and no further select call happens.
    QTest::qWait(5);
    QCOMPARE(closes, 1);
    QCOMPARE(selects.size(), 2);
}

void TestDialogs::stealClosedByOtherMeansStillReportsTheClose()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    int closes = 0;
    QList<std::optional<QString>> selects;
    // Two opponents from opponents(), so the dialog does not pick one for the user.
    auto outcome = start(showStealOpponentPearlDialog(
        &window, room(QList<PlayerPtr>{me({})} + opponents()), opponents(),
        [&](const std::optional<QString>& id) { selects << id; }, [&] { ++closes; }));
    QVERIFY(placedDialog(&window) != nullptr);
    QTRY_COMPARE(selects.size(), 1); // two opponents: nobody is chosen for the user
    auto* dialog = waitFor<StealOpponentPearlDialog>(&window);
    // The first choice, p3, sticks. The later choice of p2 leaves chosenOpponent as it was.
    dialog->chooseOpponent(QStringLiteral("p3"));
    dialog->chooseOpponent(QStringLiteral("p2")); // final once made
    QCOMPARE(dialog->chosenOpponent(), std::optional<QString>(QStringLiteral("p3")));
    // Closing every route from outside ends the task with no value, and the close callback still
    // runs exactly once.
    ModalRouteStack::of(&window)->dismissAll();
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->value.has_value());
    QTest::qWait(5);
    QCOMPARE(closes, 1);
}

namespace {

// The steal target with its hand revealed: new records every time, as each room state
// the server sends brings them.
PlayerPtr revealedTarget(QList<int> values = {6, 2})
{
    // Pearl ids start at 31 and follow the given values; {6, 2, 8}, for instance, gives ids 31, 32
    // and 33 with those values.
    QList<PearlPtr> hand;
    for (int i = 0; i < values.size(); ++i) {
        hand << pearl(31 + i, values[i]);
    }
    return seat({.id = "p2",
                 .name = "Bo",
                 .userId = QStringLiteral("u1"),
                 .hand = hand,
                 .portal = {character(21, "unicorn_01")}});
}

// The first child of type T with the given name that is visible, or nullptr if none is.
template <class T> T* visibleChild(QWidget* window, const QString& name)
{
    for (T* w : window->findChildren<T*>(name)) {
        if (w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

void TestDialogs::stealPressSurvivesANotification_data()
{
    QTest::addColumn<QString>("tileName");
    QTest::addColumn<bool>("longPress");
    // One row taps a hand pearl. The other long-presses an opponent's portal card, which opens
    // character details above the steal dialog.
    QTest::newRow("a tap on a pearl") << QStringLiteral("StealPearlTile") << false;
    QTest::newRow("a long press on a portal card") << QStringLiteral("OpponentPortalTile") << true;
}

// The opener passes a room on every session notification; one that changes nothing the
// dialog shows leaves its tiles, and the press in progress, alone.
void TestDialogs::stealPressSurvivesANotification()
{
    QFETCH(QString, tileName);
    QFETCH(bool, longPress);
    // The manual clock lets the long press reach exactly TappableCard::kLongPressMs without real
    // waiting.
    useManualClock();
    widgets_test::HostWindow window(QSize(1000, 700));
    QPointer<StealOpponentPearlDialog> dialog;
    const PlayerPtr target = revealedTarget();
    auto outcome = start(showStealOpponentPearlDialog(&window, room({me({}), target}), {target}, {}, {},
                                                      [&](StealOpponentPearlDialog* d) { dialog = d; }));
    QVERIFY(placedDialog(&window) != nullptr);
    // QTRY waits until the dialog has picked the lone opponent itself.
    QTRY_COMPARE(dialog->chosenOpponent(), std::optional<QString>(QStringLiteral("p2")));
    QTest::qWait(1);
    auto* tile = visibleChild<TappableCard>(&window, tileName);
    QVERIFY(tile != nullptr);
    // The QPointer shows whether the pressed tile outlived the notification or was destroyed by a
    // rebuild.
    QPointer<TappableCard> pressed = tile;
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    // New records with the same content, plus a seat p4 that is not among the opponents. The room
    // changes, but nothing the dialog shows does.
    const PlayerPtr again = revealedTarget();
    const PlayerPtr otherSeat = seat({.id = "p4", .name = "Di", .userId = QStringLiteral("u4"), .score = 3});
    dialog->setProps({.room = room({me({}), again, otherSeat}), .opponents = {again}});
    QTest::qWait(1);
    // The pressed tile still exists and is shown, so the press can still end as a tap or a long
    // press.
    QVERIFY(pressed);
    QVERIFY(pressed->isVisible());
    ModalRouteStack* stack = ModalRouteStack::of(&window);
    if (longPress) {
        // Advancing exactly kLongPressMs before the release turns the press into a long press.
        // Details open as a second route over the steal dialog.
        m_clock->advance(TappableCard::kLongPressMs);
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
        QCOMPARE(stack->depth(), 2);
        QCOMPARE(stack->top()->content()->objectName(), QStringLiteral("CharacterDetailsDialog"));
        // Closing both routes ends the steal task, which the QTRY_VERIFY below waits for.
        stack->dismissAll();
    } else {
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
        // The release after a short press is a tap, and it chooses pearl 31, the first of the
        // revealed hand.
        QCOMPARE(dialog->chosenPearl(), std::optional<int>(31));
        QVERIFY(dialog->confirmButton()->isEnabled());
        click(dialog->confirmButton());
    }
    QTRY_VERIFY(outcome->done);
}

// A room that changes the hand on show does rebuild the tiles, and the new pearls can be
// taken.
void TestDialogs::stealRebuildsForANewHand()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    QPointer<StealOpponentPearlDialog> dialog;
    const PlayerPtr target = revealedTarget();
    auto outcome = start(showStealOpponentPearlDialog(&window, room({me({}), target}), {target}, {}, {},
                                                      [&](StealOpponentPearlDialog* d) { dialog = d; }));
    QVERIFY(placedDialog(&window) != nullptr);
    QTRY_COMPARE(dialog->chosenOpponent(), std::optional<QString>(QStringLiteral("p2")));
    // Pearl 32 is chosen before the hand grows, to check that the choice outlives the rebuild.
    dialog->choosePearl(32);
    // Ids of the visible steal tiles, in findChildren order.
    const auto shownPearls = [&] {
        QList<int> ids;
        for (HandPearlTile* tile : window.findChildren<HandPearlTile*>(QStringLiteral("StealPearlTile"))) {
            if (tile->isVisible()) {
                ids << tile->props().card->id;
            }
        }
        return ids;
    };
    QTest::qWait(1);
    QCOMPARE(shownPearls(), (QList<int>{31, 32}));
    // The hand grows by pearl 33 with value 8, so the tiles must be rebuilt; compare the unchanged
    // room in stealPressSurvivesANotification.
    const PlayerPtr grown = revealedTarget({6, 2, 8});
    dialog->setProps({.room = room({me({}), grown}), .opponents = {grown}});
    QTest::qWait(1);
    QCOMPARE(shownPearls(), (QList<int>{31, 32, 33}));
    // The chosen pearl keeps its mark in the new tiles.
    for (HandPearlTile* tile : window.findChildren<HandPearlTile*>(QStringLiteral("StealPearlTile"))) {
        if (tile->isVisible()) {
            QCOMPARE(tile->props().selected, tile->props().card->id == 32);
        }
    }
    // Clicking the new pearl 33 replaces the earlier choice of 32, and the result carries 33.
    for (HandPearlTile* tile : window.findChildren<HandPearlTile*>(QStringLiteral("StealPearlTile"))) {
        if (tile->isVisible() && tile->props().card->id == 33) {
            click(tile);
        }
    }
    click(dialog->confirmButton());
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, (PearlStealChoice{.playerId = "p2", .pearlId = 33}));
}

void TestDialogs::placementFromTheDeck()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    // Market slot 0 holds a card and slot 1 is empty (nullptr).
    auto outcome = start(showGivePortalPlacementDialog(&window, opponents(),
                                                       {character(41, "fire-goblin_01"), nullptr}, nullptr));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* dialog = waitFor<GivePortalPlacementDialog>(&window);
    QVERIFY(!dialog->confirmButton()->isEnabled());
    dialog->chooseMarket(1); // an empty slot cannot be chosen
    QVERIFY(!dialog->choices().source);
    // The first visible market tile is slot 0, the only one holding a card.
    SelectableCharacterTile* first = nullptr;
    for (auto* tile : window.findChildren<SelectableCharacterTile*>(QStringLiteral("PlacementMarketTile"))) {
        if (tile->isVisible() && first == nullptr) {
            first = tile;
        }
    }
    QVERIFY(first != nullptr);
    click(first);
    // Choosing a market card sets its index and leaves the deck unchosen.
    QCOMPARE(dialog->choices().index, std::optional<int>(0));
    // Choosing the deck clears the market index. Confirm stays off until an opponent is chosen as
    // well.
    click(waitFor<QPushButton>(&window, "PlacementDeckChip"));
    QCOMPARE(dialog->choices().source, std::optional<QString>(QStringLiteral("deck")));
    QVERIFY(!dialog->choices().index);
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QPushButton* chip = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>(QStringLiteral("PlacementOpponentChip"))) {
        // The opponent chip is found by the name in its text: Cy is seat p3.
        if (b->isVisible() && b->text().contains(QLatin1String("Cy"))) {
            chip = b;
        }
    }
    QVERIFY(chip != nullptr);
    click(chip);
    QVERIFY(dialog->confirmButton()->isEnabled());
    click(dialog->confirmButton());
    QTRY_VERIFY(outcome->done);
    // The choice carries the opponent and the deck as source, with no market index.
    QCOMPARE(*outcome->value, (PortalPlacementChoice{.playerId = "p3", .source = "deck"}));
}

void TestDialogs::discardByTappingAPortalCard()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    // The discard dialog has no action buttons, so tapping a portal card is itself the choice.
    auto outcome = start(showDiscardPortalCharacterDialog(&window, opponents()));
    DraggablePeekDialog* frame = placedDialog(&window);
    QVERIFY(frame != nullptr);
    QVERIFY(frame->actionViews().isEmpty());
    QList<CharacterTile*> tiles = window.findChildren<CharacterTile*>(QStringLiteral("OpponentPortalTile"));
    // Bo's one card then Cy's two give three tiles, so tile 2 is Cy's card at portal index 1.
    QCOMPARE(tiles.size(), 3);
    click(tiles[2]); // Cy's second card
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, (PortalDiscardChoice{.playerId = "p3", .portalIndex = 1}));
}

void TestDialogs::longPressOnADialogsCardOpensItsDetails_data()
{
    QTest::addColumn<bool>("placement");
    QTest::addColumn<QString>("tileName");
    // Both a plain opponent tile and a selectable market tile must treat a long press as a request
    // for details.
    QTest::newRow("an opponent's portal card") << false << QStringLiteral("OpponentPortalTile");
    QTest::newRow("a selectable market card") << true << QStringLiteral("PlacementMarketTile");
}

void TestDialogs::longPressOnADialogsCardOpensItsDetails()
{
    QFETCH(bool, placement);
    QFETCH(QString, tileName);
    // The manual clock lets the press be held exactly kLongPressMs long.
    useManualClock();
    widgets_test::HostWindow window(QSize(1000, 700));
    bool done = false;
    if (placement) {
        // QCoro::connect runs the task and calls the lambda when it finishes; done tells whether
        // the dialog below has closed.
        QCoro::connect(
            showGivePortalPlacementDialog(&window, opponents(), {character(41, "fire-goblin_01")}, nullptr),
            &window, [&done](const auto&) { done = true; });
    } else {
        QCoro::connect(showDiscardPortalCharacterDialog(&window, opponents()), &window,
                       [&done](const auto&) { done = true; });
    }
    // QTRY because the panel places itself over some turns of the event loop.
    QTRY_VERIFY(placedDialog(&window) != nullptr);
    ModalRouteStack* stack = ModalRouteStack::of(&window);
    QCOMPARE(stack->depth(), 1);
    TappableCard* tile = nullptr;
    for (auto* t : window.findChildren<TappableCard*>(tileName)) {
        if (t->isVisible() && tile == nullptr) {
            tile = t;
        }
    }
    QVERIFY(tile != nullptr);
    // Press, hold for exactly kLongPressMs on the manual clock, and release.
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    m_clock->advance(TappableCard::kLongPressMs);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    QCOMPARE(stack->depth(), 2);
    QCOMPARE(stack->top()->content()->objectName(), QStringLiteral("CharacterDetailsDialog"));
    // A long press is no choice: the dialog below still waits.
    QCoreApplication::processEvents();
    QVERIFY(!done);
    // Closing every route also ends the waiting dialog, which sets done.
    stack->dismissAll();
    QTRY_VERIFY(done);
}

void TestDialogs::handLimitKeepsTheOrderOfSelection()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    QList<PearlPtr> hand;
    // Seven pearls, ids 10 to 16 with values 1 to 7, against a hand limit of 5: two must be
    // discarded.
    for (int i = 0; i < 7; ++i) {
        hand << pearl(10 + i, i + 1);
    }
    auto outcome = start(showHandLimitDiscardDialog(
        &window, seat({.id = "p1", .userId = QStringLiteral("u1"), .handLimit = 5, .hand = hand})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* dialog = waitFor<HandLimitDiscardDialog>(&window);
    QCOMPARE(dialog->counterText(), QStringLiteral("Selected 0/2"));
    QVERIFY(!dialog->discardButton()->isEnabled());
    // 12 on, 15 on, 12 off, 12 on again, 16 on. That leaves 15, 12 and 16 chosen, in that order.
    for (int id : {12, 15, 12, 12, 16}) {
        click(dialog->grid()->tile(id));
    }
    // Choosing more than the required two is allowed: the counter reads 3/2, takes the colour
    // compared below, and discard stays on.
    QCOMPARE(dialog->counterText(), QStringLiteral("Selected 3/2"));
    QCOMPARE(dialog->counterColor(), QColor::fromRgba(0xFF35594A));
    QVERIFY(dialog->discardButton()->isEnabled());
    click(dialog->discardButton());
    QTRY_VERIFY(outcome->done);
    // The result lists the pearls in the order of their last choice, so 12, chosen again after 15,
    // comes second.
    QCOMPARE(*outcome->value, (QList<int>{15, 12, 16}));
}

void TestDialogs::redrawDialogs()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    // The redraw dialog for a hand of two pearls; tapping pearl 2 chooses it for replacement.
    auto redraw = start(showGrimReaperRedrawDialog(&window, me({pearl(1, 2), pearl(2, 5)})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* dialog = waitFor<GrimReaperRedrawDialog>(&window);
    QVERIFY(!dialog->replaceButton()->isEnabled());
    click(dialog->grid()->tile(2));
    QCOMPARE(dialog->counterText(), QStringLiteral("Selected 1"));
    click(dialog->replaceButton());
    QTRY_VERIFY(redraw->done);
    QCOMPARE(*redraw->value, QList<int>{2});

    // Declining ends the task with an empty list rather than an empty optional.
    auto declined = start(showGrimReaperRedrawDialog(&window, me({pearl(1, 2)})));
    QVERIFY(placedDialog(&window) != nullptr);
    click(waitFor<QPushButton>(&window, "RedrawDecline"));
    QTRY_VERIFY(declined->done);
    QCOMPARE(*declined->value, QList<int>());

    // The redraw-all confirmation ends with true when Replace is pressed.
    auto all = start(showRedrawAllConfirmDialog(&window));
    QVERIFY(placedDialog(&window) != nullptr);
    click(waitFor<QPushButton>(&window, "RedrawAllReplace"));
    QTRY_VERIFY(all->done);
    QCOMPARE(*all->value, true);
}

void TestDialogs::swapAndDecline()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    const PlayerPtr player = seat({.id = "p1",
                                   .userId = QStringLiteral("u1"),
                                   .portal = {character(1, "unicorn_01"), character(2, "lion-king_01")}});
    // Market slot 1 is empty, so the market tiles are, in order, a card, an empty slot and a card.
    const QList<CharacterPtr> market{character(3, "alchemist_01"), nullptr, character(4, "mad-hatter_01")};
    auto outcome = start(showMadHatterSwapDialog(&window, player, market));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* dialog = waitFor<MadHatterSwapDialog>(&window);
    // Visible selectable tiles with the given name, in findChildren order.
    const auto tiles = [&](const char* name) {
        QList<SelectableCharacterTile*> list;
        for (auto* t : window.findChildren<SelectableCharacterTile*>(QLatin1String(name))) {
            if (t->isVisible()) {
                list << t;
            }
        }
        return list;
    };
    click(tiles("SwapPortalTile")[1]);
    // The empty market slot's tile is shown but choosing it leaves the market choice empty.
    click(tiles("SwapMarketTile")[1]); // the empty slot is not choosable
    QVERIFY(!dialog->choices().market);
    click(tiles("SwapMarketTile")[2]);
    QVERIFY(dialog->swapButton()->isEnabled());
    click(dialog->swapButton());
    QTRY_VERIFY(outcome->done);
    // portalIndex 1 is the second portal card. displayIndex 2 counts the empty slot, so the third
    // market tile is 2.
    QCOMPARE(outcome->value->portalIndex, 1);
    QCOMPARE(outcome->value->displayIndex, 2);

    auto declined = start(showMadHatterSwapDialog(&window, player, market));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* second = waitFor<MadHatterSwapDialog>(&window);
    // Choices made and then declined: the task ends with no value.
    second->tapPortal(0);
    second->tapMarket(0);
    click(second->declineButton());
    QTRY_VERIFY(declined->done);
    QVERIFY(!declined->value.has_value());
}

void TestDialogs::peekConfirms()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    CharacterSpec bare;
    // A card without art, so the dialog must still show its cost line.
    bare.image = std::nullopt;
    bool done = false;
    QCoro::connect(showPeekCharacterDialog(&window, character(bare)), &window, [&] { done = true; });
    QVERIFY(placedDialog(&window) != nullptr);
    // QCOMPARE against true reports the failed lookup as a mismatch.
    QCOMPARE(waitFor<QWidget>(&window, "PeekCostLine") != nullptr, true);
    click(waitFor<QPushButton>(&window, "PeekConfirm"));
    QTRY_VERIFY(done);
}

void TestDialogs::effectPopupClosesItsOwnRouteOnly()
{
    // The popup's timings are checked against an active room speed of 1.0.
    useManualClock();
    GameSpeed::setRoom(1.0);
    GameSpeed::setRoomSpeedActive(true);
    widgets_test::HostWindow window(QSize(1000, 700));
    CharacterSpec blueCard;
    blueCard.blue = QStringLiteral("onesAsEights");
    bool closed = false;
    QCoro::connect(showActivationSuccessDialog(&window, character(blueCard)), &window,
                   [&] { closed = true; });
    auto* popup = waitFor<ActivationSuccessDialog>(&window);
    // At speed 1.0 the popup closes after 3500 ms and bounces in over 800 ms.
    QCOMPARE(popup->closeDelayMs(), 3500);
    QCOMPARE(popup->entryDurationMs(), 800);
    // While it bounces in, a picture of the panel stands in for it.
    m_clock->advance(790);
    QVERIFY(!popup->panel()->isVisible());
    // At 820 ms, past the 800 ms entry, the panel itself is shown.
    m_clock->advance(30);
    QVERIFY(popup->panel()->isVisible());
    // Something opens above the popup before it closes.
    auto above = start(showHandLimitDiscardDialog(&window, me({pearl(1, 1)})));
    QTRY_COMPARE(ModalRouteStack::of(&window)->depth(), 2);
    // 820 ms have passed, so adding 3499 − 820 brings the clock to 3499 ms, one short of the close
    // delay.
    m_clock->advance(3499 - 820);
    QVERIFY(!closed);
    // The last millisecond reaches 3500 ms. The popup closes, its own route goes, and the
    // hand-limit dialog above stays open and unanswered.
    m_clock->advance(1);
    QTRY_VERIFY(closed);
    QCOMPARE(ModalRouteStack::of(&window)->depth(), 1);
    QVERIFY(!above->done);
    ModalRouteStack::of(&window)->dismissAll();
}

void TestDialogs::effectPopupTapDuringEntry()
{
    useManualClock();
    // At speed 0.4 the close delay is 3500 × 0.4 = 1400 ms and the entry 800 × 0.4 = 320 ms, as
    // checked below.
    GameSpeed::setRoom(0.4);
    GameSpeed::setRoomSpeedActive(true);
    widgets_test::HostWindow window(QSize(1000, 700));
    CharacterSpec wildCard;
    wildCard.wild = wildFixed(5);
    bool closed = false;
    QCoro::connect(showActivationSuccessDialog(&window, character(wildCard)), &window,
                   [&] { closed = true; });
    auto* popup = waitFor<ActivationSuccessDialog>(&window);
    QCOMPARE(popup->closeDelayMs(), 1400);
    QCOMPARE(popup->entryDurationMs(), 320);
    // A tap during the entry, at a point in the window, closes the popup at once.
    widgets_test::clickAt(&window, QPoint(500, 600));
    QTRY_VERIFY(closed);
    // A new dialog opened after the close must be the only route.
    auto other = start(showRedrawAllConfirmDialog(&window));
    QTRY_COMPARE(ModalRouteStack::of(&window)->depth(), 1);
    // Advancing well past the 1400 ms delay leaves the new dialog in place.
    m_clock->advance(2000); // the popup's timer is gone with it
    QTest::qWait(5);
    QCOMPARE(ModalRouteStack::of(&window)->depth(), 1);
    QVERIFY(!other->done);
    ModalRouteStack::of(&window)->dismissAll();
}

void TestDialogs::effectTextCastsItsShadow()
{
    useManualClock();
    widgets_test::HostWindow window(QSize(1000, 700));
    CharacterSpec blueCard;
    blueCard.blue = QStringLiteral("onesAsEights");
    QCoro::connect(showActivationSuccessDialog(&window, character(blueCard)), &window, [] {});
    auto* popup = waitFor<ActivationSuccessDialog>(&window);
    QVERIFY(popup);
    auto* panel = popup->findChild<QWidget*>(QStringLiteral("ActivationSuccessPanel"));
    auto* effect = popup->findChild<ElidedLabel*>(QStringLiteral("ActivationEffectText"));
    QVERIFY(panel && effect);
    // The panel over a plain grey: the white text is brighter than the panel's fill, only
    // the black shadow darker (a soft one: black at 50 % blurred by 8 on a dark panel).
    const QImage grabbed = panel->grab().toImage();
    QImage picture(grabbed.size(), QImage::Format_RGB32);
    // The picture keeps the grab's device pixel ratio so logical coordinates scale the same way in
    // both.
    picture.setDevicePixelRatio(grabbed.devicePixelRatio());
    picture.fill(QColor(128, 128, 128));
    QPainter(&picture).drawImage(QPoint(0, 0), grabbed);
    // Widget geometry is in logical pixels; multiplying by the ratio gives pixel positions in the
    // picture.
    const double dpr = grabbed.devicePixelRatio();
    const QRect text = effect->geometry();
    // The panel's fill is sampled 8 logical pixels left of the text, at its middle row.
    const int fill = qGray(picture.pixel(int((text.left() - 8) * dpr), int(text.center().y() * dpr)));
    int darker = 0;
    // Counts pixels inside the text box more than 2 grey levels darker than the fill; with white
    // text only a shadow can make such pixels.
    for (int y = int(text.top() * dpr); y < int(text.bottom() * dpr); ++y) {
        for (int x = int(text.left() * dpr); x < int(text.right() * dpr); ++x) {
            if (qGray(picture.pixel(x, y)) < fill - 2)
                ++darker;
        }
    }
    // More than 100 darker pixels count as a visible shadow; the message gives the count and the
    // fill level.
    QVERIFY2(darker > 100,
             qPrintable(QStringLiteral("%1 shadow pixels under a fill of %2").arg(darker).arg(fill)));
    ModalRouteStack::of(&window)->dismissAll();
}

void TestDialogs::resultTotalLineIsIndented_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    // At 1000 × 700 the scale is 1 and at 1400 × 1000 it is 1.5.
    QTest::newRow("s = 1") << QSize(1000, 700) << 1.0;
    QTest::newRow("s = 1.5") << QSize(1400, 1000) << 1.5;
}

void TestDialogs::resultTotalLineIsIndented()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    useManualClock();
    widgets_test::HostWindow host(window);
    // The client runs on the manual clock, so the result's countdown does not advance during the
    // measurement.
    VendralClient client(*m_clock);
    const RoomPtr finished =
        room({seat({.id = "p1", .name = "Ana", .userId = QStringLiteral("u1"), .score = 12, .points = 140}),
              seat({.id = "p2", .name = "Bo", .userId = "u2", .score = 9})},
             QStringLiteral("finished"));
    // The last argument reports whether the room has moved on. It stays false here, so the dialog
    // keeps its lobby countdown.
    start(showGameResultDialog(&host, finished, &client, [] { return false; }));
    auto* dialog = waitFor<GameResultDialog>(&host);
    QVERIFY(dialog);
    QTest::qWait(5);
    const QList<ElidedLabel*> totals = dialog->findChildren<ElidedLabel*>(QStringLiteral("ResultTotal"));
    // Only Ana has points, so exactly one row shows a total line.
    QCOMPARE(totals.size(), 1);
    ElidedLabel* total = totals.first();
    QCOMPARE(total->text(), QStringLiteral("Total 140 Ven"));
    QWidget* row = total->parentWidget();
    QCOMPARE(row->objectName(), QStringLiteral("ResultRow"));
    // The total starts 28 × s into its row: 28 at scale 1 and round(42.0) = 42 at 1.5.
    QCOMPARE(total->mapTo(row, QPoint(0, 0)).x(), int(std::lround(28 * scale)));
    ModalRouteStack::of(&host)->dismissAll();
}

void TestDialogs::resultCountsDownThenLeavesForTheLobby()
{
    useManualClock();
    widgets_test::HostWindow window(QSize(1000, 700));
    VendralClient client(*m_clock);
    const RoomPtr finished =
        room({seat({.id = "p1", .name = "Ana", .userId = QStringLiteral("u1"), .score = 12, .points = 140}),
              seat({.id = "p2", .name = "Bo", .userId = "u2", .score = 9})},
             QStringLiteral("finished"));
    auto outcome = start(showGameResultDialog(&window, finished, &client, [] { return false; }));
    auto* dialog = waitFor<GameResultDialog>(&window);
    // The button starts at three seconds and disabled. Each 1000 ms on the manual clock takes one
    // second off, and at 3000 ms it reads plainly and turns on.
    QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Exit to Lobby (3s)"));
    QVERIFY(!dialog->actionButton()->isEnabled());
    m_clock->advance(1000);
    QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Exit to Lobby (2s)"));
    m_clock->advance(1000);
    QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Exit to Lobby (1s)"));
    m_clock->advance(1000);
    QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Exit to Lobby"));
    QVERIFY(dialog->actionButton()->isEnabled());
    click(dialog->actionButton());
    QTRY_VERIFY(outcome->done);
    // Leaving for the lobby ends the task with true.
    QCOMPARE(*outcome->value, true);
}

void TestDialogs::resultTurnsToCloseWhenTheRoomMovesOn()
{
    useManualClock();
    widgets_test::HostWindow window(QSize(1000, 700));
    VendralClient client(*m_clock);
    bool movedOn = false;
    const RoomPtr finished = room({seat({.id = "p1", .userId = QStringLiteral("u1"), .score = 3}),
                                   seat({.id = "p2", .userId = QStringLiteral("u1"), .score = 9})},
                                  QStringLiteral("finished"));
    // The lambda reads movedOn each time, so setting it and emitting the client's changed signal
    // is what makes the dialog look again.
    auto outcome = start(showGameResultDialog(&window, finished, &client, [&] { return movedOn; }));
    auto* dialog = waitFor<GameResultDialog>(&window);
    QVERIFY(!dialog->actionButton()->isEnabled());
    movedOn = true;
    emit client.changed();
    // Once the room has moved on, the button turns into an enabled Close that ends the task with
    // false.
    QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Close"));
    QVERIFY(dialog->actionButton()->isEnabled());
    click(dialog->actionButton());
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, false);
}

void TestDialogs::resultRowsFitNarrowWindows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ko")}) {
        // Each of en and ko at widths 360, 420 and 600, tagged for example "ko420".
        for (int width : {360, 420, 600}) {
            QTest::newRow(qPrintable(language + QString::number(width))) << language << width;
        }
    }
}

// Every row keeps its score and its Ven chip whole inside the dialog; only the name gives
// way, and the ranking column is never wider than 320 or than the room the window leaves.
void TestDialogs::resultRowsFitNarrowWindows()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    // The language is set for the row and set back to English at the end.
    widgets_test::setLanguage(language);
    useManualClock();
    widgets_test::HostWindow host(QSize(width, 800));
    VendralClient client(*m_clock);
    // Two long names and a short one. Only Ana and Bo have points, yet three Ven chips are
    // expected below.
    const RoomPtr finished =
        room({seat({.id = "p1",
                    .name = "Anastasia Wilhelmina",
                    .userId = QStringLiteral("u1"),
                    .score = 12,
                    .points = 140}),
              seat({.id = "p2", .name = "Bo", .userId = "u2", .score = 6, .points = 20}),
              seat({.id = "p3", .name = "Cyrano de Bergerac", .userId = "u3", .score = 9})},
             QStringLiteral("finished"));
    start(showGameResultDialog(&host, finished, &client, [] { return false; }));
    auto* dialog = waitFor<GameResultDialog>(&host);
    QVERIFY(dialog);
    QTest::qWait(5);
    widgets_test::savePng(&host, QStringLiteral("dialogs"),
                          QStringLiteral("result_narrow_%1_%2").arg(language).arg(width));
    // The dialog's right edge must lie inside the window's width.
    QVERIFY(dialog->geometry().right() < width);
    const QRect inside = QRect(dialog->mapTo(&host, QPoint(0, 0)), dialog->size());
    // For each label of a name: the expected count, every box inside the dialog, and no label
    // elided or narrower than its size hint (one pixel of rounding allowed).
    const auto checkWhole = [&](const char* name, int expected) {
        const QList<ElidedLabel*> labels = dialog->findChildren<ElidedLabel*>(QLatin1String(name));
        QCOMPARE(labels.size(), expected);
        for (ElidedLabel* label : labels) {
            const QRect box(label->mapTo(&host, QPoint(0, 0)), label->size());
            QVERIFY2(inside.contains(box), qPrintable(label->text() + QStringLiteral(" is cut off")));
            QVERIFY2(!label->isElided(), qPrintable(label->text()));
            QVERIFY(label->width() >= label->sizeHint().width() - 1);
        }
    };
    checkWhole("ResultScore", 3);
    checkWhole("ResultVenChip", 3);
    checkWhole("ResultRank", 3);
    const QList<QWidget*> rows = dialog->findChildren<QWidget*>(QStringLiteral("ResultRow"));
    QCOMPARE(rows.size(), 3);
    for (QWidget* row : rows) {
        // Each row is at most 320 wide and ends inside the dialog.
        QVERIFY(row->width() <= 320);
        QVERIFY(QRect(row->mapTo(&host, QPoint(0, 0)), row->size()).right() <= inside.right());
    }
    // The long names are cut with an ellipsis where the room runs out, not the numbers.
    bool anyElided = false;
    for (ElidedLabel* name : dialog->findChildren<ElidedLabel*>(QStringLiteral("ResultName"))) {
        anyElided = anyElided || name->isElided();
    }
    // At 360 wide the room must run out for at least one long name.
    if (width == 360) {
        QVERIFY(anyElided);
    }
    ModalRouteStack::of(&host)->dismissAll();
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestDialogs::resultNamesStayReadable_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    // 1280 x 720 is a 2560 x 1440 screen at ratio 2, 360 x 780 a 720-pixel-wide one.
    const QList<QSize> windows{QSize(320, 640),  QSize(360, 780),  QSize(420, 900),   QSize(600, 800),
                               QSize(1024, 768), QSize(1280, 720), QSize(1920, 1080), QSize(2560, 1440)};
    for (const QString& language : widgets_test::languages()) {
        for (const QSize& window : windows) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2x%3").arg(language).arg(window.width()).arg(window.height())))
                << language << window;
        }
    }
}

// Long Latin and CJK names next to short ones, signed in or not: in every row the name keeps
// at least 72 × s (or all of itself) and 8 × s before the score; rank, score and chip show
// whole; no two parts of a row overlap and none leaves its row.
void TestDialogs::resultNamesStayReadable()
{
    QFETCH(QString, language);
    QFETCH(QSize, window);
    widgets_test::setLanguage(language);
    useManualClock();
    widgets_test::HostWindow host(window);
    VendralClient client(*m_clock);
    const RoomPtr finished = room(
        {seat({.id = "p1",
               .name = "Alexandra Wilhelmina von Habsburg-Lothringen",
               .userId = QStringLiteral("u1"),
               .score = 12,
               .points = 140}),
         seat({.id = "p2", .name = "김민준서연지우하윤도윤", .userId = "u2", .score = 9, .points = 20}),
         seat({.id = "p3", .name = "山田花子さくらももこ", .userId = "u3", .score = 3}),
         seat({.id = "p4", .name = "Bo", .userId = "u4", .score = 10, .points = 1200}),
         seat(
             {.id = "b", .name = "王小明李华张伟刘洋陈静", .userId = std::nullopt, .bot = true, .score = 5})},
        QStringLiteral("finished"));
    start(showGameResultDialog(&host, finished, &client, [] { return false; }));
    auto* dialog = waitFor<GameResultDialog>(&host);
    QVERIFY(dialog);
    QTest::qWait(5);
    // The scale is 1.5 only when both sides are at least 900. So 1920 × 1080 gives 1.5, while 1280
    // × 720 and 420 × 900 give 1.
    const double s = window.width() >= 900 && window.height() >= 900 ? 1.5 : 1.0;
    const QList<QWidget*> rows = dialog->findChildren<QWidget*>(QStringLiteral("ResultRow"));
    QCOMPARE(rows.size(), 5);
    const QRect inside(dialog->mapTo(&host, QPoint(0, 0)), dialog->size());
    QVERIFY(QRect(QPoint(0, 0), window).contains(inside));
    for (QWidget* row : rows) {
        // Every row is exactly as wide as resultColumnWidth gives for this window.
        QCOMPARE(double(row->width()), resultColumnWidth(window));
        // Finds a named label in the row. For the Ven chip, the label's parent widget is measured
        // instead of the label. Returns nullptr when the row has no such label.
        const auto part = [row](const char* name) -> QWidget* {
            auto* label = row->findChild<ElidedLabel*>(QLatin1String(name));
            return label != nullptr && label->objectName() == QLatin1String("ResultVenChip")
                       ? label->parentWidget()
                       : label;
        };
        auto* name = row->findChild<ElidedLabel*>(QStringLiteral("ResultName"));
        QWidget* score = part("ResultScore");
        QList<QWidget*> parts{part("ResultRank"), name, score};
        // Chip and total appear only in some rows, so they join the parts only when present.
        for (const char* optional : {"ResultVenChip", "ResultTotal"}) {
            if (QWidget* w = part(optional)) {
                parts << w;
            }
        }
        const QString what = name->text();
        // The name keeps at least 72 × s, or its whole hint if shorter: 108 at scale 1.5, but only
        // the hint width for a name like Bo.
        QVERIFY2(name->width() >= std::min(name->sizeHint().width(), int(std::lround(72 * s))) - 1,
                 qPrintable(QStringLiteral("%1 is %2 wide").arg(what).arg(name->width())));
        // The gap is checked only when name and score share a line, that is, when their vertical
        // extents overlap.
        if (name->geometry().top() < score->geometry().bottom() &&
            name->geometry().bottom() > score->geometry().top()) {
            // At least 8 × s, so 8 or 12, from one past the name's right edge to the score, with
            // one pixel of rounding allowed.
            QVERIFY2(score->x() - (name->geometry().right() + 1) >= int(std::lround(8 * s)) - 1,
                     qPrintable(QStringLiteral("%1 runs into its score").arg(what)));
        }
        // Every part lies inside its row, and no two parts of the row intersect.
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(row->rect().contains(parts[i]->geometry()),
                     qPrintable(QStringLiteral("%1: %2 leaves the row").arg(what, parts[i]->objectName())));
            for (int j = i + 1; j < parts.size(); ++j) {
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(QStringLiteral("%1: %2 overlaps %3")
                                        .arg(what, parts[i]->objectName(), parts[j]->objectName())));
            }
        }
        for (const char* whole : {"ResultRank", "ResultScore", "ResultVenChip"}) {
            if (auto* label = row->findChild<ElidedLabel*>(QLatin1String(whole))) {
                QVERIFY2(!label->isElided(), qPrintable(what + QLatin1Char(' ') + label->text()));
            }
        }
    }
    // Pictures are saved only for four of the widths, to keep their number down.
    if (QList<int>{360, 420, 600, 1024}.contains(window.width())) {
        widgets_test::savePng(&host, QStringLiteral("dialogs"),
                              QStringLiteral("result_names_%1_%2").arg(language).arg(window.width()));
    }
    ModalRouteStack::of(&host)->dismissAll();
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestDialogs::playerDetailsBubbleAndDismiss()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    // A seat with two activated cards, 51 and 52, shown in the player details popup.
    const PlayerPtr player =
        seat({.id = "p2",
              .name = "Bo",
              .userId = QStringLiteral("u1"),
              .activated = {character(51, "unicorn_01"), character(52, "alchemist_01")}});
    showPlayerDetails(&window, player);
    QVERIFY(placedDialog(&window) != nullptr);
    auto* dialog = waitFor<PlayerDetailsDialog>(&window);
    QCOMPARE(dialog->cards().size(), 2);
    // Tapping card 51 opens its bubble. The bubble is checked after a short wait, once it is
    // shown.
    click(dialog->cards()[0]);
    QCOMPARE(dialog->openBubbleCardId(), std::optional<int>(51));
    QTest::qWait(2);
    QVERIFY(dialog->cards()[0]->bubble() != nullptr && dialog->cards()[0]->bubble()->isVisible());
    // Opening 52's bubble removes 51's, so at most one bubble is open. Tapping 52 again closes it.
    dialog->tapCard(52);
    QCOMPARE(dialog->openBubbleCardId(), std::optional<int>(52));
    QVERIFY(dialog->cards()[0]->bubble() == nullptr);
    dialog->tapCard(52);
    QVERIFY(!dialog->openBubbleCardId());
    // A tap outside the panel closes the popup.
    widgets_test::clickAt(&window, QPoint(3, 3));
    QTRY_COMPARE(ModalRouteStack::of(&window)->depth(), 0);
}

namespace {

// The pixel size a font is drawn at, whether it was set in pixels or in points.
double drawnPixelSize(const QFont& font, const QWidget* widget)
{
    // Uses the pixel size when one is set; otherwise points × logical DPI ÷ 72, so 12 pt at 96 DPI
    // gives 16 px.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * widget->logicalDpiY() / 72.0;
}

// The sizes of every text in the panel (labels and buttons shown in it), smallest first.
QList<double> textSizes(QWidget* panel)
{
    // Labels count only when shown in the panel and not empty; buttons count when shown. Sorting
    // lets two lists be compared pairwise regardless of widget order.
    QList<double> sizes;
    for (ElidedLabel* label : panel->findChildren<ElidedLabel*>()) {
        if (label->isVisibleTo(panel) && !label->text().isEmpty()) {
            sizes << drawnPixelSize(label->textFont(), label);
        }
    }
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(panel)) {
            sizes << drawnPixelSize(button->font(), button);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

using DialogOpener = std::function<void(QWidget* window)>;

} // namespace

// Registering the type lets a QTest column hold a DialogOpener.
Q_DECLARE_METATYPE(DialogOpener)

void TestDialogs::dialogsFollowTheWindowAcrossTheScaleThreshold_data()
{
    QTest::addColumn<DialogOpener>("open");
    QList<PearlPtr> hand;
    for (int i = 0; i < 7; ++i) {
        hand << pearl(10 + i, i + 1);
    }
    // Seven pearls over a limit of 5, used by both the hand-limit and the redraw rows.
    const PlayerPtr over = seat({.id = "p1", .userId = QStringLiteral("u1"), .handLimit = 5, .hand = hand});
    const PlayerPtr payer = me({pearl(1, 3), pearl(2, 4), pearl(3, 5)}, 1);
    const PlayerPtr revealed = revealedTarget();
    // Each lambda captures its player by value, so the records outlive this data function.
    QTest::newRow("activation") << DialogOpener(
        [payer](QWidget* w) { start(showActivationDialog(w, runCard(), payer, room({payer}))); });
    QTest::newRow("hand limit") << DialogOpener(
        [over](QWidget* w) { start(showHandLimitDiscardDialog(w, over)); });
    QTest::newRow("redraw") << DialogOpener(
        [over](QWidget* w) { start(showGrimReaperRedrawDialog(w, over)); });
    QTest::newRow("redraw all") << DialogOpener([](QWidget* w) { start(showRedrawAllConfirmDialog(w)); });
    QTest::newRow("steal") << DialogOpener([revealed](QWidget* w) {
        start(showStealOpponentPearlDialog(w, room({me({}), revealed}), {revealed}, {}, {}));
    });
    QTest::newRow("placement") << DialogOpener([](QWidget* w) {
        start(showGivePortalPlacementDialog(w, opponents(), {character(41, "fire-goblin_01"), nullptr}));
    });
    QTest::newRow("discard") << DialogOpener(
        [](QWidget* w) { start(showDiscardPortalCharacterDialog(w, opponents())); });
    QTest::newRow("swap") << DialogOpener([](QWidget* w) {
        start(showMadHatterSwapDialog(
            w, seat({.id = "p1", .userId = QStringLiteral("u1"), .portal = {character(1, "unicorn_01")}}),
            {character(3, "alchemist_01")}));
    });
    QTest::newRow("peek") << DialogOpener([](QWidget* w) {
        QCoro::connect(showPeekCharacterDialog(w, character(7, "white-dragon_01")), w, [] {});
    });
    QTest::newRow("character details")
        << DialogOpener([](QWidget* w) { showCharacterDetails(w, character(7)); });
    QTest::newRow("player details") << DialogOpener([](QWidget* w) {
        showPlayerDetails(w, seat({.id = "p2", .name = "Bo", .activated = {character(52, "alchemist_01")}}));
    });
}

// A dialog opened on a window below the scale threshold that then grows past it: the
// panel, its texts, its buttons and its body all take the new scale, and the panel its
// new width; back below, they return.
void TestDialogs::dialogsFollowTheWindowAcrossTheScaleThreshold()
{
    // The same checks run for every row: each dialog is opened at scale 1, grown past the
    // threshold, then shrunk back.
    QFETCH(DialogOpener, open);
    widgets_test::HostWindow window(QSize(1000, 700));
    open(&window);
    DraggablePeekDialog* dialog = placedDialog(&window);
    QVERIFY(dialog != nullptr && dialog->isPlaced());
    // 1000 × 700 is below the threshold, so the panel starts at scale 1.
    QCOMPARE(dialog->scale(), 1.0);
    QTest::qWait(5);
    const QList<double> small = textSizes(dialog);
    const int smallWidth = dialog->width();
    QVERIFY(!small.isEmpty());

    // At 1500 × 1000 both sides pass 900, and QTRY waits until the panel has taken scale 1.5.
    window.resize(1500, 1000);
    QTRY_COMPARE(dialog->scale(), 1.5);
    // The panel takes the size its rebuilt body and buttons need (it measures itself over
    // the next few turns, which a slow machine spreads out), and the buttons fit it.
    QTest::qWait(100);
    // The size must settle to the size hint, retried, since the measuring spreads over several
    // turns.
    QTRY_COMPARE(dialog->size(), dialog->sizeHint());
    // The row's tag, with spaces turned into underscores, names the saved picture, for example
    // rescaled_hand_limit.
    widgets_test::savePng(&window, QStringLiteral("dialogs"),
                          QStringLiteral("rescaled_") +
                              QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_'));
    // Each action button takes exactly its hint and ends above the panel's bottom edge.
    for (QWidget* action : dialog->actionViews()) {
        QCOMPARE(action->size(), action->sizeHint());
        QVERIFY(QRect(action->mapTo(dialog, QPoint(0, 0)), action->size()).bottom() < dialog->height());
    }
    // A body that fits shows no scroll bar.
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
        // A vertical scroll bar may show only when there is a range to scroll.
        QVERIFY(!area->verticalScrollBar()->isVisible() || area->verticalScrollBar()->maximum() > 0);
    }
    const QList<double> large = textSizes(dialog);
    // The same set of texts is shown at both scales, so the sorted lists pair up one to one.
    QCOMPARE(large.size(), small.size());
    for (int i = 0; i < small.size(); ++i) {
        // Each size is within 0.6 px of 1.5 times its small size; 14 px, for instance, must become
        // about 21.
        QVERIFY2(std::abs(large[i] - small[i] * 1.5) < 0.6,
                 qPrintable(QStringLiteral("text of %1 px became %2 px").arg(small[i]).arg(large[i])));
    }
    // The panel grows to 1.5 times its width, give or take 2 px: 400 wide must become between 598
    // and 602.
    QVERIFY2(std::abs(dialog->width() - smallWidth * 1.5) <= 2,
             qPrintable(QStringLiteral("%1 wide became %2").arg(smallWidth).arg(dialog->width())));
    // The body fits the panel it is in.
    QVERIFY(dialog->contentView()->geometry().right() < dialog->width());

    // Going back below the threshold must restore exactly the first sizes and width, with no
    // tolerance.
    window.resize(1000, 700);
    QTest::qWait(100);
    QCOMPARE(dialog->scale(), 1.0);
    QTRY_COMPARE(dialog->size(), dialog->sizeHint());
    QCOMPARE(textSizes(dialog), small);
    QCOMPARE(dialog->width(), smallWidth);
    ModalRouteStack::of(&window)->dismissAll();
}

// What the user chose before the window crossed the threshold is still chosen after.
void TestDialogs::aRescaleKeepsTheChoices()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    QList<PearlPtr> hand;
    for (int i = 0; i < 7; ++i) {
        hand << pearl(10 + i, i + 1);
    }
    auto outcome = start(showHandLimitDiscardDialog(
        &window, seat({.id = "p1", .userId = QStringLiteral("u1"), .handLimit = 5, .hand = hand})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* body = waitFor<HandLimitDiscardDialog>(&window);
    // Pearls 12 and 15 are chosen before the window grows past the threshold.
    body->toggle(12);
    body->toggle(15);
    const double smallTile = body->grid()->tileWidth();
    window.resize(1500, 1000);
    QTest::qWait(20);
    QCOMPARE(body->counterText(), QStringLiteral("Selected 2/2"));
    // The tiles grew to at least 1.4 times their width, while the counter and the marks survived
    // the rebuild.
    QVERIFY(body->grid()->tileWidth() >= smallTile * 1.4);
    QVERIFY(body->grid()->tile(12)->props().selected);
    QVERIFY(!body->grid()->tile(13)->props().selected);
    click(body->discardButton());
    QTRY_VERIFY(outcome->done);
    // The result is the two pearls in the order they were chosen.
    QCOMPARE(*outcome->value, (QList<int>{12, 15}));

    // The payment keeps its pearls and the step a dropped diamond gave.
    const PlayerPtr payer = me({pearl(1, 3), pearl(2, 4), pearl(3, 4)}, 1);
    auto payment = start(showActivationDialog(&window, runCard(), payer, room({payer})));
    QVERIFY(placedDialog(&window) != nullptr);
    auto* activation = waitFor<ActivationDialogBody>(&window);
    // Pearls 1 and 2 by tap, and pearl 3 raised by a dropped diamond. Together 3, 4 and 4 + 1 meet
    // the cost.
    activation->tapPearl(1);
    activation->tapPearl(2);
    activation->dropDiamondOn(3);
    const QString status = activation->statusText();
    window.resize(1000, 700);
    QTest::qWait(20);
    // The status text, the step on pearl 3 and the enabled button all survive the shrink.
    QCOMPARE(activation->statusText(), status);
    QCOMPARE(activation->pearlSlot(3)->step(), 1);
    QVERIFY(activation->activateButton()->isEnabled());
    click(activation->activateButton());
    QTRY_VERIFY(payment->done);
    QVERIFY(payment->value.has_value());
}

namespace {

// Opens a dialog over a window, and makes the same choices in it (which a resize must keep).
struct ResizedDialog {
    // Opens the dialog on the given window.
    DialogOpener open;
    // Makes the row's choices in an open dialog. Left empty for rows with nothing to choose, and
    // then skipped.
    std::function<void(QWidget* window)> choose;
};

// What a panel shows, part by part: every widget shown in it with its class, name, place
// and size in the panel, and what it reads and whether it is chosen. Two panels showing
// the same thing give the same list (in an order that does not depend on which of their
// parts were rebuilt last).
QStringList panelParts(QWidget* panel)
{
    // The first entry is the panel's own size. Each visible descendant adds its class name, object
    // name, position in the panel and size.
    QStringList parts{QStringLiteral("panel %1x%2").arg(panel->width()).arg(panel->height())};
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(panel)) {
            continue;
        }
        const QRect r(w->mapTo(panel, QPoint(0, 0)), w->size());
        QString part = QStringLiteral("%1#%2 at %3,%4 %5x%6")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height());
        // Labels add their drawn font size and text. Buttons add size, text, a checked mark and a
        // disabled mark. Pearl tiles add whether they are selected.
        if (auto* label = qobject_cast<ElidedLabel*>(w)) {
            part += QStringLiteral(" %1px \"%2\"")
                        .arg(drawnPixelSize(label->textFont(), label))
                        .arg(label->text());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            part += QStringLiteral(" %1px \"%2\" %3 %4")
                        .arg(drawnPixelSize(button->font(), button))
                        .arg(button->text())
                        .arg(button->isChecked() ? QStringLiteral("checked") : QString())
                        .arg(button->isEnabled() ? QString() : QStringLiteral("disabled"));
        } else if (auto* tile = qobject_cast<HandPearlTile*>(w)) {
            part += tile->props().selected ? QStringLiteral(" selected") : QString();
        }
        parts << part;
    }
    // Sorting makes the list independent of child order, which changes when parts are rebuilt.
    std::sort(parts.begin(), parts.end());
    return parts;
}

// The parts of the panel that stick out of it sideways.
QStringList partsOutside(QWidget* panel)
{
    QStringList outside;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(panel)) {
            continue;
        }
        const QRect r(w->mapTo(panel, QPoint(0, 0)), w->size());
        // Only the sideways extent is checked: left of 0, or a right edge at or past the panel's
        // width.
        if (r.left() < 0 || r.right() >= panel->width()) {
            outside << QStringLiteral("%1#%2 %3..%4 of %5")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                           .arg(r.left())
                           .arg(r.right())
                           .arg(panel->width());
        }
    }
    return outside;
}

} // namespace

Q_DECLARE_METATYPE(ResizedDialog)

void TestDialogs::aResizedDialogMatchesOneOpenedAtTheNewSize_data()
{
    QTest::addColumn<ResizedDialog>("dialog");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    // Hand values 3, 4, 4 and 7 with one diamond. The choices below take the first three and raise
    // pearl 3 by a dropped diamond.
    const PlayerPtr payer = me({pearl(1, 3), pearl(2, 4), pearl(3, 4), pearl(4, 7)}, 1);
    const ResizedDialog activation{
        [payer](QWidget* w) { start(showActivationDialog(w, runCard(), payer, room({payer}))); },
        [](QWidget* w) {
            auto* body = waitFor<ActivationDialogBody>(w);
            body->tapPearl(1);
            body->tapPearl(2);
            body->dropDiamondOn(3);
        }};
    // Narrow below 520 wide; large from a shorter side of 900.
    QTest::newRow("activation, narrowed") << activation << QSize(600, 700) << QSize(500, 700);
    QTest::newRow("activation, widened") << activation << QSize(500, 700) << QSize(600, 700);
    QTest::newRow("activation, grown large") << activation << QSize(1000, 700) << QSize(1500, 1000);
    QTest::newRow("activation, shrunk from large") << activation << QSize(1500, 1000) << QSize(1000, 700);

    // Character details has no choices, so choose stays an empty function.
    const ResizedDialog details{[](QWidget* w) { showCharacterDetails(w, character(7, "mind-witch_01")); },
                                {}};
    // Stacked below 500 × s wide.
    QTest::newRow("character details, narrowed") << details << QSize(640, 700) << QSize(480, 700);
    QTest::newRow("character details, widened") << details << QSize(480, 700) << QSize(640, 700);
    QTest::newRow("character details, grown large") << details << QSize(480, 700) << QSize(1500, 1000);

    // Four revealed pearls with ids 31 to 34; the steal rows choose 33.
    const PlayerPtr revealed = revealedTarget({6, 2, 5, 1});
    const ResizedDialog loneSteal{
        [revealed](QWidget* w) {
            start(showStealOpponentPearlDialog(w, room({me({}), revealed}), {revealed}, {}, {}));
        },
        [](QWidget* w) {
            auto* body = waitFor<StealOpponentPearlDialog>(w);
            // QTRY waits for the dialog to pick the lone opponent before a pearl is chosen.
            QTRY_VERIFY(body->chosenOpponent().has_value());
            body->choosePearl(33);
        }};
    // The card of a lone opponent is as wide as the body, which follows the window below
    // 540 wide; its tiles follow the free height (a margin of 16 from 740 high, else 8).
    QTest::newRow("steal, lone opponent, narrowed") << loneSteal << QSize(700, 700) << QSize(400, 700);
    QTest::newRow("steal, lone opponent, widened") << loneSteal << QSize(400, 700) << QSize(700, 700);
    QTest::newRow("steal, lone opponent, shortened") << loneSteal << QSize(700, 800) << QSize(700, 330);
    QTest::newRow("steal, lone opponent, grown large") << loneSteal << QSize(400, 700) << QSize(1500, 1000);
    // Two opponents: the revealed Bo and Cy from opponents().
    const ResizedDialog twoSteal{[revealed](QWidget* w) {
                                     start(showStealOpponentPearlDialog(w, room({me({}), revealed}),
                                                                        {revealed, opponents()[1]}, {}, {}));
                                 },
                                 {}};
    // Two columns from 320 wide.
    QTest::newRow("steal, two opponents, to one column") << twoSteal << QSize(700, 600) << QSize(310, 600);
    QTest::newRow("steal, two opponents, to two columns") << twoSteal << QSize(310, 600) << QSize(700, 600);

    const ResizedDialog discard{[](QWidget* w) { start(showDiscardPortalCharacterDialog(w, opponents())); },
                                {}};
    // Only Cy, to test a lone opponent's card in the discard dialog.
    const ResizedDialog loneDiscard{
        [](QWidget* w) { start(showDiscardPortalCharacterDialog(w, {opponents()[1]})); }, {}};
    QTest::newRow("discard, to one column") << discard << QSize(700, 600) << QSize(310, 600);
    QTest::newRow("discard, to two columns") << discard << QSize(310, 600) << QSize(700, 600);
    QTest::newRow("discard, shortened") << discard << QSize(700, 800) << QSize(700, 200);
    QTest::newRow("discard, lone opponent, narrowed") << loneDiscard << QSize(700, 700) << QSize(400, 700);

    const ResizedDialog placement{
        [](QWidget* w) {
            start(showGivePortalPlacementDialog(w, opponents(), {character(41, "fire-goblin_01"), nullptr}));
        },
        [](QWidget* w) {
            // Market slot 0 and opponent p3 are chosen, so the comparison covers the marks on
            // both.
            auto* body = waitFor<GivePortalPlacementDialog>(w);
            body->chooseMarket(0);
            body->chooseOpponent(QStringLiteral("p3"));
        }};
    QTest::newRow("placement, narrowed") << placement << QSize(700, 700) << QSize(400, 700);
    QTest::newRow("placement, grown large") << placement << QSize(700, 700) << QSize(1500, 1000);

    const ResizedDialog player{
        [](QWidget* w) {
            showPlayerDetails(w,
                              seat({.id = "p2", .name = "Bo", .activated = {character(52, "alchemist_01")}}));
        },
        {}};
    // Player details has no choices; only its growth past the threshold is compared.
    QTest::newRow("player details, grown large") << player << QSize(700, 700) << QSize(1500, 1000);
}

// A dialog open while the window crosses one of the edges its measures depend on shows what
// a dialog opened fresh at the new size shows, with the choices made before: the same
// widths, the same tiles, the same texts, and nothing sticking out of the panel.
void TestDialogs::aResizedDialogMatchesOneOpenedAtTheNewSize()
{
    QFETCH(ResizedDialog, dialog);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // One dialog is opened at the first size, given its choices, then resized to the second size.
    widgets_test::HostWindow resized(from);
    dialog.open(&resized);
    DraggablePeekDialog* before = placedDialog(&resized);
    QVERIFY(before != nullptr && before->isPlaced());
    if (dialog.choose) {
        dialog.choose(&resized);
    }
    QTest::qWait(5);
    resized.resize(to);

    // A second dialog is opened directly at the second size, with the same choices, to compare
    // against.
    widgets_test::HostWindow fresh(to);
    dialog.open(&fresh);
    DraggablePeekDialog* opened = placedDialog(&fresh);
    QVERIFY(opened != nullptr && opened->isPlaced());
    if (dialog.choose) {
        dialog.choose(&fresh);
    }
    // QTRY because the resized panel rebuilds over a few turns; the parts lists must end up equal.
    QTRY_COMPARE(panelParts(before), panelParts(opened));
    QCOMPARE(partsOutside(before), QStringList());
    // The resized panel must lie entirely within the new window.
    QVERIFY(QRect(QPoint(0, 0), to).contains(before->geometry()));
    QString tag = QString::fromUtf8(QTest::currentDataTag());
    // Commas and spaces become underscores: "steal, lone opponent, narrowed" saves as
    // resized_steal_lone_opponent_narrowed.
    tag.replace(QLatin1String(", "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('_'));
    widgets_test::savePng(&resized, QStringLiteral("dialogs"), QStringLiteral("resized_") + tag);
    ModalRouteStack::of(&resized)->dismissAll();
    ModalRouteStack::of(&fresh)->dismissAll();
}

void TestDialogs::resultFollowsTheWindowAcrossTheScaleThreshold_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("grown large") << QSize(1000, 700) << QSize(1500, 1000);
    QTest::newRow("shrunk from large") << QSize(1500, 1000) << QSize(1000, 700);
}

// The result open while the window crosses the scale threshold shows what a result opened
// at the new size shows, its countdown going on where it was.
void TestDialogs::resultFollowsTheWindowAcrossTheScaleThreshold()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    useManualClock();
    // One client on the manual clock serves both results, so one advance moves both countdowns.
    VendralClient client(*m_clock);
    const RoomPtr finished =
        room({seat({.id = "p1", .name = "Ana", .userId = QStringLiteral("u1"), .score = 12, .points = 140}),
              seat({.id = "p2", .name = "Bo", .userId = "u2", .score = 9}),
              seat({.id = "b", .name = "Bot", .userId = std::nullopt, .bot = true, .score = 5})},
             QStringLiteral("finished"));
    widgets_test::HostWindow resized(from);
    start(showGameResultDialog(&resized, finished, &client, [] { return false; }));
    auto* before = waitFor<GameResultDialog>(&resized);
    QVERIFY(before);
    // One second in, the first result shows 2 seconds left before the window is resized.
    m_clock->advance(1000);
    QCOMPARE(before->countdownSeconds(), 2);
    resized.resize(to);

    widgets_test::HostWindow fresh(to);
    start(showGameResultDialog(&fresh, finished, &client, [] { return false; }));
    auto* opened = waitFor<GameResultDialog>(&fresh);
    QVERIFY(opened);
    // Another second: the resized result reaches 1 while the new one, a second younger, shows 2.
    m_clock->advance(1000);
    QCOMPARE(before->countdownSeconds(), 1);
    QCOMPARE(opened->countdownSeconds(), 2);
    // The two differ only in the countdown; the button's text says so.
    QTRY_COMPARE(panelParts(before).replaceInStrings(QStringLiteral("(1s)"), QStringLiteral("(n)")),
                 panelParts(opened).replaceInStrings(QStringLiteral("(2s)"), QStringLiteral("(n)")));
    // After the resize the panel is centred in the new window.
    QCOMPARE(before->geometry().center(), QRect(QPoint(0, 0), to).center());
    widgets_test::savePng(&resized, QStringLiteral("dialogs"),
                          QStringLiteral("result_resized_%1").arg(to.width()));
    ModalRouteStack::of(&resized)->dismissAll();
    ModalRouteStack::of(&fresh)->dismissAll();
}

// The page makes the overlay once, in whatever window it has then: a window grown past the
// threshold later shows the overlay as one made in it.
void TestDialogs::choosingOverlayFollowsItsWindow()
{
    const QString message = QStringLiteral("Bo is choosing cards to discard.");
    widgets_test::HostWindow grown(QSize(1000, 700));
    // The overlay is a child of the host window and goes with it. Its geometry is set by hand
    // here, before and after the resize.
    auto* overlay = new PlayerChoosingOverlay(message, &grown);
    overlay->setGeometry(grown.rect());
    overlay->show();
    grown.resize(1500, 1000);
    overlay->setGeometry(grown.rect());

    widgets_test::HostWindow fresh(QSize(1500, 1000));
    auto* made = new PlayerChoosingOverlay(message, &fresh);
    made->setGeometry(fresh.rect());
    made->show();
    // The overlay made at 1000 × 700 and grown must end up with the same parts as one made at 1500
    // × 1000.
    QTRY_COMPARE(panelParts(overlay), panelParts(made));
    auto* label = overlay->findChild<ElidedLabel*>();
    // The label's drawn size must be within 0.1 px of 22.5 at the large scale.
    QVERIFY(std::abs(drawnPixelSize(label->textFont(), label) - 22.5) < 0.1);
    widgets_test::savePng(&grown, QStringLiteral("dialogs"), QStringLiteral("choosing_overlay_grown_1500"));
}

void TestDialogs::gallery_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    for (const QString& language : widgets_test::languages()) {
        // Each language at 700 × 500 and at 1920 × 1080, tagged for example en_small and en_large.
        QTest::newRow(qPrintable(language + QStringLiteral("_small"))) << language << QSize(700, 500);
        QTest::newRow(qPrintable(language + QStringLiteral("_large"))) << language << QSize(1920, 1080);
    }
}

void TestDialogs::gallery()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    widgets_test::setLanguage(language);
    // The suffix names the pictures by language and width, for example ko_1920.
    const QString suffix = language + QLatin1Char('_') + QString::number(size.width());
    widgets_test::HostWindow window(size);
    // Waits for the dialog to settle, saves a picture, closes every route, and waits again so the
    // next dialog opens on an empty stack.
    const auto snap = [&](const QString& name) {
        QTest::qWait(20);
        widgets_test::savePng(&window, QStringLiteral("dialogs"), name + QLatin1Char('_') + suffix);
        ModalRouteStack::of(&window)->dismissAll();
        QTest::qWait(5);
    };
    // A card with a name, art, the seq345 cost and the reclaimPearl red effect, so the payment and
    // details dialogs show all their parts.
    CharacterSpec rich;
    rich.name = QStringLiteral("Mind Witch");
    rich.costType = QStringLiteral("seq345");
    rich.red = QStringLiteral("reclaimPearl");
    rich.image = characterArt("mind-witch_01");
    Seat paying{.id = "p1",
                .name = "Ana",
                .userId = QStringLiteral("u1"),
                .hand = {pearl(1, 3), pearl(2, 4), pearl(3, 4), pearl(4, 1)}};
    paying.diamonds = 2;
    // Two activated cards, one with a blue effect and one with a wild choice.
    paying.activated = {character({.id = 60, .blue = QStringLiteral("onesAsEights")}),
                        character({.id = 61, .wild = wildChoice({2, 5})})};
    const PlayerPtr payer = seat(paying);
    start(showActivationDialog(&window, character(rich), payer, room({payer})));
    // The guard skips the taps if the body is not found. The QVERIFY on the panel then still runs.
    if (auto* body = waitFor<ActivationDialogBody>(&window)) {
        for (int id : {1, 2, 3}) {
            body->tapPearl(id);
        }
    }
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("activation"));

    const PlayerPtr revealed = seat({.id = "p2",
                                     .name = "Bo",
                                     .userId = QStringLiteral("u1"),
                                     .hand = {pearl(31, 6), pearl(32, 2), pearl(33, 8)},
                                     .portal = {character(21, "unicorn_01")}});
    QPointer<StealOpponentPearlDialog> steal;
    // Two opponents, so nobody is chosen automatically; the test picks Bo and pearl 32 itself.
    start(showStealOpponentPearlDialog(&window, room({payer, revealed}), {revealed, opponents()[1]}, {}, {},
                                       [&](StealOpponentPearlDialog* d) { steal = d; }));
    QVERIFY(placedDialog(&window));
    steal->chooseOpponent(QStringLiteral("p2"));
    steal->choosePearl(32);
    snap(QStringLiteral("steal"));

    start(showGivePortalPlacementDialog(&window, opponents(), {character(41, "fire-goblin_01"), nullptr}));
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("placement"));

    start(showDiscardPortalCharacterDialog(&window, opponents()));
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("discard"));

    QList<PearlPtr> hand;
    for (int i = 0; i < 7; ++i) {
        hand << pearl(10 + i, i + 1);
    }
    start(showHandLimitDiscardDialog(
        &window, seat({.id = "p1", .userId = QStringLiteral("u1"), .handLimit = 5, .hand = hand})));
    QVERIFY(placedDialog(&window));
    // Pearl 11 is chosen so the picture shows a selected tile and the counter at 1/2.
    if (auto* d = waitFor<HandLimitDiscardDialog>(&window)) {
        d->toggle(11);
    }
    snap(QStringLiteral("hand_limit"));

    start(showGrimReaperRedrawDialog(&window,
                                     seat({.id = "p1", .userId = QStringLiteral("u1"), .hand = hand})));
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("redraw"));

    start(showRedrawAllConfirmDialog(&window));
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("redraw_all"));

    // Market slot 1 is empty. Choosing the portal card 0 marks one tile in the picture.
    start(showMadHatterSwapDialog(
        &window, seat({.id = "p1", .userId = QStringLiteral("u1"), .portal = {character(1, "unicorn_01")}}),
        {character(3, "alchemist_01"), nullptr}));
    QVERIFY(placedDialog(&window));
    if (auto* d = waitFor<MadHatterSwapDialog>(&window)) {
        d->tapPortal(0);
    }
    snap(QStringLiteral("swap"));

    QCoro::connect(showPeekCharacterDialog(&window, character(7, "white-dragon_01")), &window, [] {});
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("peek"));

    showCharacterDetails(&window, character(rich));
    QVERIFY(placedDialog(&window));
    snap(QStringLiteral("character_details"));

    // A seat with two activated cards, one diamond card and a score. Tapping the rich card opens
    // its bubble for the picture.
    showPlayerDetails(&window, seat({.id = "p2",
                                     .name = "Bo",
                                     .userId = QStringLiteral("u1"),
                                     .activated = {character(rich), character(52, "alchemist_01")},
                                     .diamondCards = {character(53)},
                                     .diamonds = 0,
                                     .score = 9}));
    QVERIFY(placedDialog(&window));
    if (auto* d = waitFor<PlayerDetailsDialog>(&window)) {
        d->tapCard(rich.id);
    }
    snap(QStringLiteral("player_details"));

    CharacterSpec blueCard;
    blueCard.blue = QStringLiteral("onesAsEights");
    QCoro::connect(showActivationSuccessDialog(&window, character(blueCard)), &window, [] {});
    // No manual clock is used here, so 900 ms of real time pass before the picture of the popup.
    QTest::qWait(900);
    snap(QStringLiteral("effect_popup"));

    // A client on its default clock, since the test takes one picture and does not check the
    // countdown.
    VendralClient client;
    start(showGameResultDialog(
        &window,
        room({seat({.id = "p1", .name = "Ana", .userId = QStringLiteral("u1"), .score = 12, .points = 140}),
              seat({.id = "p2", .name = "Bo", .userId = "u2", .score = 9}),
              seat({.id = "b", .name = "Bot", .userId = std::nullopt, .bot = true, .score = 5})},
             QStringLiteral("finished")),
        &client, [] { return false; }));
    snap(QStringLiteral("result"));

    auto* overlay = new PlayerChoosingOverlay(QStringLiteral("Bo is choosing cards to discard."), &window);
    overlay->setGeometry(window.rect());
    overlay->show();
    snap(QStringLiteral("choosing_overlay"));
    // The overlay is deleted after its picture, and English is set back for the tests that follow.
    delete overlay;
    widgets_test::setLanguage(QStringLiteral("en"));
}

// QTEST_MAIN provides main and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
