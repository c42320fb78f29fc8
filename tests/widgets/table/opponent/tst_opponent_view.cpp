// Another player's panel: its measures by window size and room size (the portal's card
// width shared with the flights), which portal cards start an activation and which taps
// open the details, the hand backs with pearls still flying in, the veil of a player who
// is away, the pulsing counters, and pictures of panels.

#include "platform/asset_files.h"
#include "platform/clock.h"
#include "support/assets_fixture.h"
#include "support/card_fixtures.h"
#include "support/hostile_names.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/activated_row.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/peek_dialog.h"
#include "widgets/table/motion/table_rects.h"
#include "widgets/table/opponent/opponent_rules.h"
#include "widgets/table/opponent/opponent_stat_text.h"
#include "widgets/table/opponent/opponent_view.h"
#include "widgets/table/opponent/outlined_text.h"
#include "widgets/voice/voice_mic_indicator.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QtTest>

using namespace card_fixtures;

namespace {

// Builds a portal card: a wisp one has the wisp key, name and willOWisp special; faceDown sets
// upsideDown; every other field is fixed.
CharacterPtr portalCard(int id, bool wisp, bool faceDown)
{
    return std::make_shared<const CharacterCard>(
        CharacterCard{.id = id,
                      .key = wisp ? QStringLiteral("wisp") : QStringLiteral("sage"),
                      .name = wisp ? QStringLiteral("Will-o'-Wisp") : QStringLiteral("Sage"),
                      .costType = QStringLiteral("seq345"),
                      .points = 2,
                      .diamonds = 0,
                      .special = wisp ? std::optional<QString>(QStringLiteral("willOWisp")) : std::nullopt,
                      .upsideDown = faceDown,
                      .imageAsset = characterArt("sage-of-dawn_01")});
}

// Defaults for an opponent seat: p2 named Bo, three cards of a limit of five, connected, not on
// turn. Tests change only the fields they name.
struct Opp {
    QString id = QStringLiteral("p2");
    QString name = QStringLiteral("Bo");
    int handCount = 3;
    int handLimit = 5;
    QList<CharacterPtr> portal = {};
    QList<CharacterPtr> activated = {};
    QList<CharacterPtr> diamondCards = {};
    int diamonds = 0;
    int score = 0;
    bool connected = true;
    bool currentTurn = false;
};

// Turns an Opp into a seated player whose user id is the seat id with a "u-" prefix.
PlayerPtr opponent(const Opp& o)
{
    return seat({.id = o.id,
                 .name = o.name,
                 .userId = QStringLiteral("u-") + o.id,
                 .handLimit = o.handLimit,
                 .handCount = o.handCount,
                 .portal = o.portal,
                 .activated = o.activated,
                 .diamondCards = o.diamondCards,
                 .diamonds = o.diamonds,
                 .score = o.score,
                 .connected = o.connected,
                 .current = o.currentTurn});
}

// Makes count cards with consecutive ids from firstId, all with the same art.
QList<CharacterPtr> cards(int count, int firstId)
{
    QList<CharacterPtr> list;
    static const char* arts[] = {"sage-of-dawn_01"};
    for (int i = 0; i < count; ++i)
        list.append(character(firstId + i, arts[0]));
    return list;
}

// The solo flag sets isSoloOpponent and clears manyPlayers and compactStats, or the reverse. The
// viewer is p1, and the no-op details callback means a tap does nothing unless a test replaces it.
OpponentViewProps props(PlayerPtr player, double cardWidth = 90, double scale = 1.0, bool solo = true)
{
    OpponentViewProps p;
    p.player = std::move(player);
    p.me = seat({.id = QStringLiteral("p1"), .userId = QStringLiteral("u1")});
    p.cardWidth = cardWidth;
    p.scale = scale;
    p.isSoloOpponent = solo;
    p.manyPlayers = !solo;
    p.compactStats = !solo;
    p.onShowDetails = [](const PlayerPtr&) {};
    return p;
}

} // namespace

class TestOpponentView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Paths point to test locations, assets load from the source tree and the app fonts are
        // installed once for all the tests.
        QStandardPaths::setTestModeEnabled(true);
        AssetFiles::setRootFolder(sourceAssetRoot());
        installAppFonts();
    }
    void init()
    {
        widgets_test::setLanguage(QStringLiteral("en"));
        // Installs the manual clock so pulses and long presses move only when a test calls
        // advance; cleanup puts the previous clock back.
        m_previous = Clock::setInstance(&m_clock);
    }
    void cleanup() { Clock::setInstance(m_previous); }

    void measures_data();
    void measures();
    void portalCardWidthIsTheFlightsOne_data();
    void portalCardWidthIsTheFlightsOne();
    void portalTaps_data();
    void portalTaps();
    void cardsOpenTheirDetails();
    void handBacks_data();
    void handBacks();
    void cardsInFlightAreHidden();
    void myOwnPanelHasNoPortalTarget();
    void statsPlaceByRoomSize();
    void awayPlayerIsVeiled();
    void pulseCurve_data();
    void pulseCurve();
    void countersPulseOnlyOnChange();
    void countersStayInsideThePanel_data();
    void countersStayInsideThePanel();
    void namesArePlainText();
    void outlinesIgnoreWhatWasDrawnBefore_data();
    void outlinesIgnoreWhatWasDrawnBefore();
    void namesStayInTheirBox_data();
    void namesStayInTheirBox();
    void gallery_data();
    void gallery();
    void pulseOnTheKitCurves_data();
    void pulseOnTheKitCurves();
    void pulseScalesTheIcon();
    void activatedRowScrolls_data();
    void activatedRowScrolls();

private:
    // The clock every test drives by hand.
    ManualClock m_clock;
    // The clock that was installed before init, restored by cleanup.
    Clock* m_previous = nullptr;
};

void TestOpponentView::measures_data()
{
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("solo");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("portal");
    QTest::addColumn<double>("back");
    QTest::addColumn<double>("tilePad");
    QTest::addColumn<double>("portalPad");
    QTest::addColumn<double>("activated");
    QTest::addColumn<double>("handBox");
    QTest::addColumn<double>("handRight");
    QTest::addColumn<bool>("horizontal");
    // c = 100: back 45 (large) / 38 (the floor over 34); c = 150: 67.5 / 51.
    QTest::newRow("small, solo") << false << true << 100.0 << 0.0 << 70.0 << 38.0 << 30.0 << 24.0 << 60.0
                                 << 50.0 << 10.0 << false;
    // With many players the backs lie side by side, and the hand box widens from 50 to 95.
    QTest::newRow("small, many") << false << false << 100.0 << 0.0 << 60.0 << 38.0 << 14.0 << 64.0 << 60.0
                                 << 95.0 << 10.0 << true;
    // Large and solo, the hand box stands 160 from the right and the stats begin 52 down.
    QTest::newRow("large, solo") << true << true << 150.0 << 52.0 << 132.0 << 67.5 << 30.0 << 24.0 << 82.5
                                 << 70.0 << 160.0 << false;
    QTest::newRow("large, many") << true << false << 150.0 << 52.0 << 105.0 << 67.5 << 20.0 << 8.0 << 82.5
                                 << 70.0 << 10.0 << false;
    // Cards only 40 wide shrink the portal and activated cards to 24, but the backs stay at 38.
    QTest::newRow("narrow cards keep the backs' least width")
        << false << false << 40.0 << 0.0 << 24.0 << 38.0 << 14.0 << 64.0 << 24.0 << 95.0 << 10.0 << true;
}

void TestOpponentView::measures()
{
    QFETCH(bool, large);
    QFETCH(bool, solo);
    QFETCH(double, c);
    // Each row feeds the rules straight, so these widths are the ones the panel lays out with.
    const opponent_rules::Measures m = opponent_rules::measures(
        {.cardWidth = c, .large = large, .soloOpponent = solo, .manyPlayers = !solo, .compactStats = !solo});
    QTEST(m.top, "top");
    // Each value is compared exactly against its column.
    QTEST(m.portalCardWidth, "portal");
    QTEST(m.backWidth, "back");
    QTEST(m.portalTileTopPadding, "tilePad");
    QTEST(m.portalTopPadding, "portalPad");
    QTEST(m.activatedCardWidth, "activated");
    QTEST(m.handBoxWidth, "handBox");
    QTEST(m.handBoxRight, "handRight");
    QTEST(m.horizontalBacks, "horizontal");
}

void TestOpponentView::portalCardWidthIsTheFlightsOne_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("solo");
    QTest::newRow("small, solo") << 1.0 << true;
    QTest::newRow("small, many") << 1.0 << false;
    // A scale of 1.35 counts as large, as the test below reads it through scale > 1.
    QTest::newRow("large, solo") << 1.35 << true;
    QTest::newRow("large, many") << 1.35 << false;
}

void TestOpponentView::portalCardWidthIsTheFlightsOne()
{
    QFETCH(double, scale);
    QFETCH(bool, solo);
    widgets_test::HostWindow window(QSize(600, 320));
    const PlayerPtr bo = opponent({.portal = {portalCard(7, false, false), portalCard(8, false, false)}});
    OpponentView view(props(bo, 96, scale, solo), &window);
    view.resize(600, 320);
    view.show();
    QTest::qWait(0);
    // A card flying into this portal is as wide as the ones drawn there, and lands where
    // the board draws each slot.
    const OpponentPortalSlot shape = opponentPortalSlot(96, false, scale > 1, solo);
    PortalBoard* board = view.portalBoard();
    QCOMPARE(board->props().cardWidth, shape.cardWidth);
    QCOMPARE(board->cardTile(0)->props().width, shape.cardWidth);
    QCOMPARE(board->cardTile(0)->props().topPadding, shape.tileTopPadding);
    for (int slot = 0; slot < 2; ++slot) {
        // The slot as a flight would compute it, in the board's own coordinates.
        const std::optional<QRectF> flight = portalSlotRect(QRectF(QPointF(0, 0), QSizeF(board->size())),
                                                            slot, shape.cardWidth, shape.tileTopPadding);
        QVERIFY(flight);
        // The picture as drawn, in the board's coordinates (the tile sits on whole pixels).
        CharacterTile* tile = board->cardTile(slot);
        const QRectF drawn = tile->pictureRect().translated(tile->pos());
        // Position may differ by up to one pixel because the tile is placed on whole pixels, and
        // size by up to half a pixel.
        QVERIFY2(qAbs(flight->left() - drawn.left()) < 1 && qAbs(flight->top() - drawn.top()) < 1 &&
                     qAbs(flight->width() - drawn.width()) < 0.5 &&
                     qAbs(flight->height() - drawn.height()) < 0.5,
                 qPrintable(QStringLiteral("slot %1: flight %2,%3 drawn %4,%5")
                                .arg(slot)
                                .arg(flight->left())
                                .arg(flight->top())
                                .arg(drawn.left())
                                .arg(drawn.top())));
        // The board's own slot rect must be exactly what the flight uses.
        QCOMPARE(board->slotRect(slot), *flight);
    }
    // A card flying into the empty second slot lands where its tile will stand.
    view.setProps(props(opponent({.portal = {portalCard(7, false, false)}}), 96, scale, solo));
    QTest::qWait(0);
    QCOMPARE(board->slotRect(1), *portalSlotRect(QRectF(QPointF(0, 0), QSizeF(board->size())), 1,
                                                 shape.cardWidth, shape.tileTopPadding));
}

void TestOpponentView::portalTaps_data()
{
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<bool>("wisp");
    QTest::addColumn<bool>("faceDown");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("activates");
    // Only a face-down wisp, on my turn, of a connected player starts an activation; every other
    // row opens the details.
    QTest::newRow("face-down wisp on my turn") << true << true << true << true << true;
    QTest::newRow("face-up wisp opens details") << true << true << false << true << false;
    QTest::newRow("another card opens details") << true << false << true << true << false;
    QTest::newRow("not my turn") << false << true << true << true << false;
    QTest::newRow("away player's wisp") << true << true << true << false << false;
}

void TestOpponentView::portalTaps()
{
    QFETCH(bool, myTurn);
    QFETCH(bool, wisp);
    QFETCH(bool, faceDown);
    QFETCH(bool, connected);
    QFETCH(bool, activates);
    // Checks the rule on its own before the same case goes through the widget.
    QCOMPARE(opponent_rules::portalCardStartsActivation(*portalCard(5, wisp, faceDown), myTurn, connected),
             activates);

    widgets_test::HostWindow window(QSize(600, 320));
    const PlayerPtr bo = opponent(
        {.portal = {portalCard(4, false, false), portalCard(5, wisp, faceDown)}, .connected = connected});
    QStringList calls;
    OpponentViewProps p = props(bo);
    p.isMyTurn = myTurn;
    p.onActivateTarget = [&](int slot, const QString& target) {
        calls << QStringLiteral("activate:%1:%2").arg(slot).arg(target);
    };
    p.onShowDetails = [&](const PlayerPtr& player) { calls << "details:" + player->id; };
    OpponentView view(p, &window);
    view.resize(600, 320);
    view.show();
    QTest::qWait(0);
    CharacterTile* tile = view.portalBoard()->cardTile(1);
    QVERIFY(tile);
    // The centre of the second tile's picture in window coordinates; childAt finds the topmost
    // widget there, so the click lands where a real one would, under any overlay.
    const QPoint centre = tile->mapTo(&window, tile->pictureRect().center().toPoint());
    QWidget* under = window.childAt(centre);
    QVERIFY(under);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(&window, centre));
    // An activation names slot 1 and the player's id p2.
    QCOMPARE(calls, QStringList{activates ? QStringLiteral("activate:1:p2") : QStringLiteral("details:p2")});

    // Anywhere else on the panel: the details.
    calls.clear();
    // A point 5 in from the left, half way down the panel.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, view.height() / 2));
    QCOMPARE(calls, QStringList{QStringLiteral("details:p2")});
}

void TestOpponentView::cardsOpenTheirDetails()
{
    widgets_test::HostWindow window(QSize(800, 500));
    OpponentViewProps p =
        props(opponent({.portal = {portalCard(4, false, false)}, .activated = cards(1, 50)}));
    OpponentView view(p, &window);
    view.resize(600, 320);
    view.show();
    QTest::qWait(0);
    ModalRouteStack* stack = ModalRouteStack::of(&window);
    // A long press on a portal card, a tap on an activated one.
    CharacterTile* tile = view.portalBoard()->cardTile(0);
    const QPoint centre = tile->pictureRect().center().toPoint();
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, centre);
    // Moving the clock by the long-press time between press and release makes this a long press,
    // not a tap.
    m_clock.advance(TappableCard::kLongPressMs);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(stack->depth(), 1);
    QCOMPARE(stack->top()->content()->objectName(), QStringLiteral("CharacterDetailsDialog"));
    // A tap outside the panel closes the details.
    QTest::qWait(0);
    widgets_test::clickAt(&window, QPoint(3, 3));
    // Waits until the dialog has closed, as it may not close at once.
    QTRY_COMPARE(stack->depth(), 0);
    ActivatedCharacterStack* activated = view.activatedStack();
    QTest::mouseClick(activated, Qt::LeftButton, Qt::NoModifier, activated->rect().center());
    QCOMPARE(stack->depth(), 1);
    QCOMPARE(stack->top()->content()->objectName(), QStringLiteral("CharacterDetailsDialog"));
    stack->dismissAll();
}

void TestOpponentView::handBacks_data()
{
    QTest::addColumn<int>("handCount");
    QTest::addColumn<int>("incoming");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<bool>("landingPlace");
    // Backs drawn are the hand count less the cards still flying: 4 - 2 = 2.
    QTest::newRow("four, two still flying") << 4 << 2 << 2 << true;
    QTest::newRow("four, all landed") << 4 << 0 << 4 << true;
    // One card still flying leaves no back drawn, but the hand still has a landing place.
    QTest::newRow("one, still flying: keyed all the same") << 1 << 1 << 0 << true;
    QTest::newRow("none: an empty place, no key") << 0 << 0 << 0 << false;
    // Five in flight against two held gives 0 drawn, not a negative count.
    QTest::newRow("more in flight than held") << 2 << 5 << 0 << true;
}

void TestOpponentView::handBacks()
{
    QFETCH(int, handCount);
    QFETCH(int, incoming);
    QFETCH(int, drawn);
    QFETCH(bool, landingPlace);
    QCOMPARE(opponent_rules::drawnBacks(handCount, incoming), drawn);
    widgets_test::HostWindow window(QSize(600, 320));
    OpponentViewProps p = props(opponent({.handCount = handCount}));
    p.incomingHandCount = incoming;
    OpponentView view(p, &window);
    view.resize(600, 320);
    view.show();
    QCOMPARE(view.backStack()->props().count, handCount);
    QCOMPARE(view.backStack()->props().drawnCount, drawn);
    // The hand target exists exactly when the hand count is above 0.
    QCOMPARE(view.handTarget() != nullptr, landingPlace);
    // Even empty, the place keeps one back's size.
    QVERIFY(view.backStack()->width() > 0 && view.backStack()->height() > 0);
}

void TestOpponentView::cardsInFlightAreHidden()
{
    widgets_test::HostWindow window(QSize(600, 320));
    int activations = 0;
    OpponentViewProps p = props(opponent(
        {.portal = {portalCard(1, true, true), portalCard(2, false, false)}, .activated = cards(2, 50)}));
    p.isMyTurn = true;
    // Card 1, the face-down wisp, is still flying into the portal; activated card 51 is still
    // flying in too.
    p.hiddenPortalIds = {1};
    p.hiddenActivatedIds = {51};
    p.onActivateTarget = [&](int, const QString&) { ++activations; };
    OpponentView view(p, &window);
    view.resize(600, 320);
    view.show();
    QTest::qWait(0);
    // A portal card still flying in is drawn invisible but keeps its tap and long press.
    QCOMPARE(view.portalBoard()->cardTile(0)->props().opacity, 0.0);
    QCOMPARE(view.portalBoard()->cardTile(1)->props().opacity, 1.0);
    CharacterTile* tile = view.portalBoard()->cardTile(0);
    QVERIFY(tile->hasLongPressAction());
    // It is my turn and the hidden card is a face-down wisp, so a tap on it activates even while
    // it is invisible.
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->pictureRect().center().toPoint());
    QCOMPARE(activations, 1);
    // The hidden activated ids are passed on to the stack unchanged.
    QCOMPARE(view.activatedStack()->props().hiddenIds, QSet<int>{51});
    // Landed: it shows and answers as before.
    p.hiddenPortalIds.clear();
    view.setProps(p);
    QCOMPARE(view.portalBoard()->cardTile(0)->props().opacity, 1.0);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->pictureRect().center().toPoint());
    QCOMPARE(activations, 2);
}

void TestOpponentView::myOwnPanelHasNoPortalTarget()
{
    widgets_test::HostWindow window(QSize(600, 320));
    // The player is p1, the same seat as me, so the panel has no portal to fly into.
    OpponentViewProps p = props(opponent({.id = QStringLiteral("p1")}));
    OpponentView view(p, &window);
    QVERIFY(view.portalTarget() == nullptr);
    p.player = opponent({.id = QStringLiteral("p2")});
    view.setProps(p);
    QVERIFY(view.portalTarget() == view.portalBoard());
    // With no viewer, every seat is treated as someone else's and has targets.
    p.me = nullptr; // a spectator: every seat is someone else's
    view.setProps(p);
    QVERIFY(view.portalTarget() == view.portalBoard());
    QVERIFY(view.activatedTarget() != nullptr);
}

void TestOpponentView::statsPlaceByRoomSize()
{
    widgets_test::HostWindow window(QSize(600, 320));
    const PlayerPtr bo = opponent({.diamondCards = cards(3, 40), .diamonds = 3, .score = 7});
    // Two players: the counters in a column, the diamond fan under them at the left.
    OpponentView solo(props(bo, 90, 1.0, true), &window);
    solo.resize(300, 300);
    solo.show();
    QTest::qWait(0);
    QVERIFY(solo.diamondStack()->isVisible());
    // With two players the fan sits near the left edge and below the hand counter.
    QVERIFY(solo.diamondStack()->x() < 40);
    QVERIFY(solo.diamondStack()->y() > solo.handStat()->mapTo(&solo, QPoint(0, 0)).y());
    QCOMPARE(solo.diamondStack()->props().cardWidth, solo.backStack()->props().cardWidth);
    // More players: diamonds and hand side by side, the fan small at the hand's top right.
    OpponentView many(props(bo, 90, 1.0, false), &window);
    many.resize(300, 300);
    many.show();
    QTest::qWait(0);
    QCOMPARE(many.diamondStat()->mapTo(&many, QPoint(0, 0)).y(),
             many.handStat()->mapTo(&many, QPoint(0, 0)).y());
    QVERIFY(many.handStat()->mapTo(&many, QPoint(0, 0)).x() >
            many.diamondStat()->mapTo(&many, QPoint(0, 0)).x());
    // With more players the fan's cards are half the width of the backs.
    QCOMPARE(many.diamondStack()->props().cardWidth, many.backStack()->props().cardWidth / 2);
    // 10 is the hand box's right margin for small, many, as in the measures rows.
    const int handBoxRight = 300 - 10;
    // geometry().right() is inclusive, so +1 gives the edge the fan ends at.
    QCOMPARE(many.diamondStack()->geometry().right() + 1, handBoxRight);
    // No diamond cards: no fan.
    OpponentView none(props(opponent({}), 90, 1.0, false), &window);
    // isVisibleTo is used because this view is never shown.
    QVERIFY(!none.diamondStack()->isVisibleTo(&none));
}

void TestOpponentView::awayPlayerIsVeiled()
{
    // Japanese, so the saved picture shows the away text in that language.
    widgets_test::setLanguage(QStringLiteral("ja"));
    widgets_test::HostWindow window(QSize(600, 320));
    int details = 0;
    OpponentViewProps p = props(opponent({.portal = {portalCard(9, true, true)}, .connected = false}));
    p.isMyTurn = true;
    // Any activation fails the test, because the veil must take the tap.
    p.onActivateTarget = [](int, const QString&) { QFAIL("an away player's wisp started an activation"); };
    p.onShowDetails = [&](const PlayerPtr&) { ++details; };
    OpponentView view(p, &window);
    view.resize(600, 320);
    view.show();
    QTest::qWait(0);
    QVERIFY(view.veil()->isVisible());
    // The veil covers the whole panel.
    QCOMPARE(view.veil()->geometry(), view.rect());
    // The veil lies over the wisp and takes its tap: the details open.
    CharacterTile* tile = view.portalBoard()->cardTile(0);
    const QPoint centre = tile->mapTo(&window, tile->pictureRect().center().toPoint());
    // childAt at the wisp's centre finds the veil, so the veil is what a real tap there would hit.
    QCOMPARE(window.childAt(centre), view.veil());
    QTest::mouseClick(view.veil(), Qt::LeftButton, Qt::NoModifier, view.veil()->mapFrom(&window, centre));
    QCOMPARE(details, 1);
    widgets_test::savePng(&view, QStringLiteral("table-opponent"), QStringLiteral("away-ja"));
    // Back again: no veil.
    p.player = opponent({.portal = {portalCard(9, true, true)}, .connected = true});
    view.setProps(p);
    QVERIFY(!view.veil()->isVisible());
}

void TestOpponentView::pulseCurve_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("scale");
    QTest::newRow("start") << 0.0 << 3.0 << 1.0;
    // The pulse reaches its peak at 40 % of its time.
    QTest::newRow("top at 40 %") << 0.4 << 3.0 << 3.0;
    QTest::newRow("end") << 1.0 << 1.25 << 1.0;
    // Past the end the scale stays at rest, 1.
    QTest::newRow("past the end") << 2.0 << 1.25 << 1.0;
}

void TestOpponentView::pulseCurve()
{
    QFETCH(double, t);
    QFETCH(double, peak);
    QFETCH(double, scale);
    QVERIFY(qFuzzyCompare(statPulseScale(t, peak), scale));
    // On the way up and down it stays between rest and peak.
    for (double x = 0; x <= 1.0; x += 0.05) {
        const double v = statPulseScale(x, peak);
        QVERIFY(v >= 1.0 - 1e-9 && v <= peak + 1e-9);
    }
}

void TestOpponentView::countersPulseOnlyOnChange()
{
    widgets_test::HostWindow window(QSize(600, 320));
    OpponentViewProps p = props(opponent({.score = 3}));
    OpponentView view(p, &window);
    view.resize(600, 320);
    view.show();
    // The first showing sets the value without a pulse.
    QVERIFY(!view.scoreStat()->isPulsing()); // the first showing does not pulse
    view.setProps(p);
    QVERIFY(!view.scoreStat()->isPulsing()); // the same value does not either
    p.player = opponent({.score = 5});
    view.setProps(p);
    // Only the counter whose value changed pulses.
    QVERIFY(view.scoreStat()->isPulsing());
    QVERIFY(!view.handStat()->isPulsing());
    m_clock.advance(140); // 40 %: at the peak
    // The pulse runs on a timer, so the check waits until it has moved past 2.5 toward its peak of
    // 3.
    QTRY_VERIFY(view.scoreStat()->pulseScale() > 2.5);
    m_clock.advance(OpponentStatText::kPulseMs);
    QTRY_VERIFY(!view.scoreStat()->isPulsing());
    QCOMPARE(view.scoreStat()->pulseScale(), 1.0);
    QCOMPARE(view.scoreStat()->props().text, QStringLiteral("5"));
    // The score may grow to three times its size: its view leaves it the room.
    QVERIFY(view.scoreStat()->height() >= 3 * view.scoreStat()->contentSize().height() - 1);
    QVERIFY(view.rect().contains(view.scoreStat()->contentGeometry()));
    // The hand counter shows the count over the limit from the Opp defaults: 3/5.
    QCOMPARE(view.handStat()->props().text, QStringLiteral("3/5"));
}

void TestOpponentView::countersStayInsideThePanel_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("solo");
    QTest::newRow("two players") << 1.0 << true;
    QTest::newRow("more players, stats at the top edge") << 1.0 << false;
    QTest::newRow("large, two players") << 1.35 << true;
    QTest::newRow("large, more players") << 1.35 << false;
}

void TestOpponentView::countersStayInsideThePanel()
{
    QFETCH(double, scale);
    QFETCH(bool, solo);
    widgets_test::HostWindow window(QSize(400, 300));
    OpponentView view(props(opponent({.diamonds = 2, .score = 12}), 90, scale, solo), &window);
    view.resize(400, 300);
    view.show();
    QTest::qWait(0);
    for (OpponentStatText* stat : {view.scoreStat(), view.diamondStat(), view.handStat()}) {
        // The stat's widget rect in panel coordinates: the room left for its pulse.
        const QRect place(stat->mapTo(&view, QPoint(0, 0)), stat->size());
        // The room for the pulse ends where the panel does; the counter at rest lies whole in it.
        QVERIFY2(view.rect().contains(place), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                             .arg(stat->props().text)
                                                             .arg(place.x())
                                                             .arg(place.y())
                                                             .arg(place.width())
                                                             .arg(place.height())));
        // The counter at rest lies inside its own widget, at its own content size.
        QVERIFY(stat->geometry().contains(stat->contentGeometry()));
        QCOMPARE(stat->contentGeometry().size(), stat->contentSize());
    }
    // Below the top edge the score keeps room for its whole pulse.
    const QRect score = view.scoreStat()->contentGeometry();
    // Only a score whose content lies further from the top than its own height is checked for the
    // full pulse room of its size hint.
    if (score.top() > score.height())
        QCOMPARE(view.scoreStat()->height(), view.scoreStat()->sizeHint().height());
}

void TestOpponentView::namesArePlainText()
{
    widgets_test::HostWindow window(QSize(600, 320));
    const QString markup = QStringLiteral("<b>Mallory</b>&amp;");
    OpponentView view(props(opponent({.name = markup})), &window);
    view.resize(600, 320);
    view.show();
    // Markup in a name is shown as typed, not read as rich text.
    QCOMPARE(view.nameLabel()->text(), markup);
    // Without a voice link there is no microphone mark.
    QVERIFY(!view.micIndicator()->isVisible());
}

void TestOpponentView::outlinesIgnoreWhatWasDrawnBefore_data()
{
    // Text drawn in the same family and weight just before, where and how large.
    QTest::addColumn<QString>("before");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("x");
    QTest::newRow("another size, a quarter pixel in") << QStringLiteral("Quartz") << 22.0 << 5.25;
    QTest::newRow("its own size, half a pixel in") << QStringLiteral("Wizard") << 14.0 << 5.5;
    QTest::newRow("its own size, at a whole pixel") << QStringLiteral("Knave") << 14.0 << 5.0;
}

// A name or counter is drawn the same whatever the table drew before it in the same family:
// a table laid out again (resized) draws its panels as a table made at that size does.
void TestOpponentView::outlinesIgnoreWhatWasDrawnBefore()
{
    QFETCH(QString, before);
    QFETCH(double, size);
    QFETCH(double, x);
    const QFont font = appFont(14, 700);
    // Paints the outlined name and counters onto the same fixed background each time it is called.
    const auto outlined = [&] {
        QImage picture(90, 24, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0x2d, 0x4a, 0x3a));
        QPainter p(&picture);
        paintOutlinedText(p, QRectF(picture.rect()), QStringLiteral("Bo 1/5 12"), font, Qt::white);
        return picture;
    };
    const QImage first = outlined();
    {
        QImage scratch(300, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&scratch);
        p.setFont(appFont(size, 700));
        p.drawText(QPointF(x, 30), before);
    }
    // The second picture must match the first pixel for pixel.
    QCOMPARE(outlined(), first);
}

void TestOpponentView::namesStayInTheirBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("solo");
    // Each hostile name at device ratios 1 and 2, for two players and for more.
    for (const hostile_names::Name& n : hostile_names::names())
        for (const double ratio : {1.0, 2.0})
            for (const bool solo : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, ratio %2, %3")
                                             .arg(QLatin1String(n.tag))
                                             .arg(ratio)
                                             .arg(solo ? "two players" : "more players")))
                    << n.text << ratio << solo;
}

// Whatever a name is made of, its ink stays on its line: the panel around it, the counters
// under it included, looks as it does with a plain name.
void TestOpponentView::namesStayInTheirBox()
{
    QFETCH(QString, name);
    QFETCH(double, ratio);
    QFETCH(bool, solo);
    widgets_test::HostWindow window(QSize(400, 300));
    // Each picture builds its own view, which is destroyed when the lambda returns.
    const auto picture = [&](const QString& shown) {
        OpponentView view(props(opponent({.name = shown, .diamonds = 2, .score = 12}), 90, 1.0, solo),
                          &window);
        view.resize(400, 300);
        view.show();
        QTest::qWait(0);
        return hostile_names::namePicture(&view, view.nameLabel(), ratio);
    };
    // Compares the panel drawn with the plain name Bo against the one with the hostile name and
    // lists any ink outside the name's box.
    const QStringList problems =
        hostile_names::nameInkOutside(picture(QStringLiteral("Bo")), picture(name),
                                      QStringLiteral("table-opponent"), QTest::currentDataTag());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestOpponentView::gallery_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("strip");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<int>("players");
    QTest::addColumn<bool>("away");
    // Strip sizes as the narrow board gives them (height 0.24..0.33 of the window).
    QTest::newRow("en-500x900-solo") << "en" << QSize(500, 270) << 1 << 1.0 << 96.0 << 2 << false;
    QTest::newRow("ko-700x1000-two-per-page") << "ko" << QSize(700, 240) << 2 << 1.0 << 86.0 << 3 << false;
    QTest::newRow("en-1000x1400-large-solo") << "en" << QSize(1000, 420) << 1 << 1.35 << 150.0 << 2 << false;
    QTest::newRow("zh-1000x1400-large-many-away")
        << "zh" << QSize(1000, 420) << 2 << 1.35 << 150.0 << 5 << true;
    QTest::newRow("ja-500x580-many") << "ja" << QSize(500, 190) << 1 << 1.0 << 70.0 << 4 << false;
}

void TestOpponentView::gallery()
{
    QFETCH(QString, language);
    QFETCH(QSize, strip);
    QFETCH(int, perPage);
    QFETCH(double, scale);
    QFETCH(double, cardWidth);
    QFETCH(int, players);
    QFETCH(bool, away);
    widgets_test::setLanguage(language);
    // Animations finish at once, so the picture shows the panels at rest; the last line turns this
    // back off.
    AnimationDriver::instance().setInstant(true);
    widgets_test::HostWindow window(strip);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The first name is long so that it gets cut and is exempted from the check below.
    static const char* names[] = {"Bo Lindqvist-Johansson", "민수", "Eli", "Dee"};
    for (int i = 0; i < perPage; ++i) {
        Opp o;
        o.id = QStringLiteral("p%1").arg(i + 2);
        o.name = QString::fromUtf8(names[i % 4]);
        o.handCount = 4 - i;
        // Only the first opponent has a face-down wisp, which is also the one on turn, the
        // starting player and with a card flying in.
        o.portal = {portalCard(100 + i, i == 0, i == 0), portalCard(110 + i, false, false)};
        o.activated = cards(3 + i, 200 + 10 * i);
        o.diamondCards = cards(2, 300 + 10 * i);
        o.diamonds = 2 + i;
        o.score = 9 - i;
        o.currentTurn = i == 0;
        // With away set, the last panel on the page shows a disconnected player.
        o.connected = !(away && i == perPage - 1);
        // Two players means the solo layout; more use the compact stats.
        OpponentViewProps p = props(opponent(o), cardWidth, scale, players == 2);
        p.incomingHandCount = i == 0 ? 1 : 0;
        p.isStartingPlayer = i == 0;
        p.isMyTurn = true;
        p.compactStats = players > 2;
        p.manyPlayers = players > 2;
        row->addWidget(new OpponentView(p, &window), 1);
    }
    window.resize(strip);
    // Waits for layout and paint before the picture is saved.
    QTest::qWait(20);
    const QString path = widgets_test::savePng(&window, QStringLiteral("table-opponent"),
                                               QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QFile::exists(path));
    // The strip lies over the table's felt, so the window shows through between its parts; what
    // must hold is that every part lies inside the strip and no text but the name made too long
    // on purpose is cut. Left out: the activated row, whose scroll area reaches below these
    // strips (their heights only approximate the narrow board's; tst_narrow_board_fit checks the
    // row inside the real board).
    const auto exempt = [](const QWidget* w) {
        const QLatin1String kind(w->metaObject()->className());
        // Exempts the long name's label and the activated row's scroll area, row and viewport from
        // both checks.
        return picture_checks::textOf(w) == QString::fromUtf8(names[0]) ||
               kind == QLatin1String("QScrollArea") || kind == QLatin1String("ActivatedRow") ||
               w->objectName() == QLatin1String("qt_scrollarea_viewport");
    };
    const QString failed = picture_checks::failures(QString::fromLatin1(QTest::currentDataTag()),
                                                    picture_checks::outsideTheWindow(&window, exempt) +
                                                        picture_checks::cutTexts(&window, exempt));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    AnimationDriver::instance().setInstant(false);
}

void TestOpponentView::pulseOnTheKitCurves_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("scale");
    // Ease-out (0, 0, 0.58, 1) up over the first 40 %, ease-in (0.42, 0, 1, 1) back over 60 %.
    QTest::newRow("a quarter of the way up") << 0.1 << 3.0 << 1.7563;
    QTest::newRow("half way up") << 0.2 << 3.0 << 2.3693;
    QTest::newRow("near the top, small peak") << 0.3 << 1.25 << 1.2266;
    QTest::newRow("just past the top") << 0.55 << 3.0 << 2.8131;
    QTest::newRow("half way down") << 0.7 << 3.0 << 2.3693;
    QTest::newRow("near the end, small peak") << 0.85 << 1.25 << 1.0945;
}

void TestOpponentView::pulseOnTheKitCurves()
{
    QFETCH(double, t);
    QFETCH(double, peak);
    QFETCH(double, scale);
    // The expected values are given to four places, so the test allows 1e-3.
    QVERIFY2(std::abs(statPulseScale(t, peak) - scale) < 1e-3,
             qPrintable(QStringLiteral("%1 instead of %2").arg(statPulseScale(t, peak)).arg(scale)));
}

namespace {

// The height of what the counter paints in its icon's colour.
int iconHeight(OpponentStatText& stat, const QColor& colour)
{
    const QImage image = stat.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < 24 &&
                std::abs(c.green() - colour.green()) < 24 && std::abs(c.blue() - colour.blue()) < 24) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // bottom stays -1 when no pixel matched, so the height is 0.
    return bottom < top ? 0 : bottom - top + 1;
}

} // namespace

void TestOpponentView::pulseScalesTheIcon()
{
    widgets_test::HostWindow window(QSize(300, 200));
    const QColor colour(0xC1, 0x9A, 0x6B);
    OpponentStatText stat(&window);
    OpponentStatText::Props p{.icon = 0xea23, .text = QStringLiteral("3"), .color = colour, .pulsePeak = 3};
    stat.setProps(p);
    // Places the counter's content at (10, 60), leaving room above it to grow.
    stat.placeContent(QPoint(10, 60));
    stat.show();
    const int resting = iconHeight(stat, colour);
    // The icon must show clearly at rest for the ratio below to mean anything.
    QVERIFY(resting > 6);
    p.text = QStringLiteral("5");
    stat.setProps(p);
    m_clock.advance(140); // 40 %: at the peak
    // At the peak of 3 the counter is scaled close to three times its size.
    QTRY_VERIFY(stat.pulseScale() > 2.9);
    // The icon grows with the number, not the number alone.
    QVERIFY2(iconHeight(stat, colour) > 2.5 * resting,
             qPrintable(QStringLiteral("icon %1 px at the peak, %2 px at rest")
                            .arg(iconHeight(stat, colour))
                            .arg(resting)));
    m_clock.advance(OpponentStatText::kPulseMs);
    QTRY_VERIFY(!stat.isPulsing());
}

void TestOpponentView::activatedRowScrolls_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("three fit") << 3 << false;
    // Twelve cards are wider than the 300 of the panel, so the row needs its scroll bar.
    QTest::newRow("twelve run past the panel") << 12 << true;
}

void TestOpponentView::activatedRowScrolls()
{
    QFETCH(int, count);
    QFETCH(bool, scrolls);
    widgets_test::HostWindow window(QSize(300, 240));
    OpponentView view(props(opponent({.activated = cards(count, 500)}), 86, 1.0, false), &window);
    view.resize(300, 240);
    view.show();
    ActivatedRow* row = view.activatedRow();
    // The cards are followed by a gap of 40.
    QCOMPARE(row->contentSize().width(),
             int(std::ceil(row->stack()->width() + opponent_rules::kActivatedTrailingGap - 1e-6)));
    QCOMPARE(row->barShown(), scrolls);
    // The row, its bar included, stays inside the panel when it scrolls.
    if (scrolls)
        QVERIFY(view.rect().contains(row->geometry()));
    QScrollBar* bar = row->horizontalScrollBar();
    const QPoint at(10, row->viewport()->height() / 2);
    // A wheel notch of -120 downward, sent straight to the viewport.
    QWheelEvent wheel(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Where a wheel over a card arrives once the card has let it go (a made-up event is not
    // passed on from child to parent as a real one is).
    QApplication::sendEvent(row->viewport(), &wheel);
    // The bar moves only when the row has more than it can show.
    QCOMPARE(bar->value() > 0, scrolls);
}

QTEST_MAIN(TestOpponentView)
#include "tst_opponent_view.moc"
