// The card tiles as a user meets them: taps, long presses, the kept card of an emptied
// slot, pass-through taps, the info bubble, the portal mat, and a gallery of every tile.

#include "platform/asset_files.h"
#include "platform/clock.h"
#include "support/assets_fixture.h"
#include "support/card_fixtures.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/cards/character_card_with_bubble.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/deck_stacks.h"
#include "widgets/cards/hand_pearl_layout.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/cards/portal_board.h"
#include "widgets/cards/stat_item.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/peek_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace card_fixtures;

namespace {

// A parent that counts the presses and taps that reach it.
class TapCounter : public QWidget {
public:
    // Counts presses that reach this parent, which shows that a tile let the press fall through
    // instead of taking it.
    int presses = 0;
    // Counts releases that reach this parent; each one is a tap the tile passed on.
    int taps = 0;

protected:
    // Accepting stops the event here, so the window behind never sees it and the counts stay
    // exact.
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        ++presses;
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        ++taps;
    }
};

// Holds a press for exactly the long-press threshold on the test's manual clock. No real time
// passes, so the tile has to time the press through the installed Clock for this to count as a
// long press. The default point (10, 10) lies inside every tile these tests build.
void longPress(QWidget* widget, ManualClock& clock, QPoint at = QPoint(10, 10))
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    clock.advance(TappableCard::kLongPressMs);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Each test slot builds its own host window, so widgets from one test never reach the next. The
// manual clock is shared and swapped in around every test.
class TestCardTiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marketPearlTaps_data();
    void marketPearlTaps();
    void handPearlTileSelection();
    void characterTileKeepsItsLastCard();
    void characterTileNeverGivenACard();
    void characterTileWithoutTapPassesTheTapThrough();
    void cardsWithoutADetailsActionTakeNoPress();
    void activatedCardTapOpensDetails();
    void diamondAndBackStackSizes();
    void dryDeckShowsOnlyItsPlace_data();
    void dryDeckShowsOnlyItsPlace();
    void portalBoardSlots();
    void bubbleShowsAfterTheFrameAndHides();
    void bubbleDeselectedBeforeTheFrameLeavesNothing();
    void bubbleKeepsToTheWindowEdge();
    void bubbleCatcherRunsTheCardsTap();
    void gallery();
    void portalTileShowsInsideTheMat_data();
    void portalTileShowsInsideTheMat();
    void portalMarkerLiesOverTheCards();
    void portalMatKeepsDevicePixelDetail();

private:
    // Installed as the process clock for every test, so long presses are timed without waiting.
    ManualClock m_clock;
    // The clock that was in place before init; cleanup puts it back.
    Clock* m_previous = nullptr;
};

void TestCardTiles::initTestCase()
{
    // Points asset lookups at the source tree, so card art and portal scans load from disk during
    // the run.
    AssetFiles::setRootFolder(sourceAssetRoot());
    // English is the baseline; gallery switches languages and sets English back at its end.
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestCardTiles::init()
{
    // setInstance returns the clock it replaces, which cleanup needs in order to restore it.
    m_previous = Clock::setInstance(&m_clock);
}

void TestCardTiles::cleanup()
{
    // Restores the earlier clock after every test, including a failed one, because cleanup runs
    // after each test slot.
    Clock::setInstance(m_previous);
}

// Each row pairs whether the slot holds a card, and the opacity it is drawn with, with how many
// taps should reach the handler.
void TestCardTiles::marketPearlTaps_data()
{
    QTest::addColumn<bool>("withCard");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("taps");
    QTest::newRow("a pearl takes the tap") << true << 1.0 << 1;
    QTest::newRow("an empty slot never does") << false << 1.0 << 0;
    // Drawn invisible while a flight leaves or refills the slot, it still takes the tap.
    QTest::newRow("a hidden slot still takes it") << true << 0.0 << 1;
}

void TestCardTiles::marketPearlTaps()
{
    QFETCH(bool, withCard);
    QFETCH(double, opacity);
    QFETCH(int, taps);
    widgets_test::HostWindow window(QSize(200, 200));
    int count = 0;
    auto* tile = new MarketPearlTile({.card = withCard ? pearl(1, 4) : nullptr,
                                      .onTap = [&count] { ++count; },
                                      .width = 60,
                                      .opacity = opacity},
                                     &window);
    tile->show();
    // At width 60 the tile keeps a 60 by 97 box in every row, so an empty or invisible slot holds
    // the same place in the market.
    QCOMPARE(tile->size(), QSize(60, 97));
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QCOMPARE(count, taps);
}

void TestCardTiles::handPearlTileSelection()
{
    widgets_test::HostWindow window(QSize(200, 200));
    int count = 0;
    auto* tile =
        new HandPearlTile({.card = pearl(3, 5), .selected = false, .onTap = [&count] { ++count; }}, &window);
    tile->show();
    // Selecting the tile must not change its size, so the unselected size is kept to compare
    // against.
    const QSize plain = tile->size();
    tile->setProps({.card = pearl(3, 5), .selected = true, .onTap = [&count] { ++count; }});
    QCOMPARE(tile->size(), plain);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QCOMPARE(count, 1);
    // A press that leaves the tile before its release is no tap.
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // A move event is sent by hand with the left button held, carrying the pointer to (400, 400),
    // well outside the tile, before the release there.
    QMouseEvent away(QEvent::MouseMove, QPointF(400, 400), tile->mapToGlobal(QPointF(400, 400)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &away);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    // The count is still 1: only the first click was a tap.
    QCOMPARE(count, 1);
}

void TestCardTiles::characterTileKeepsItsLastCard()
{
    widgets_test::HostWindow window(QSize(300, 300));
    int taps = 0;
    QList<int> details;
    const CharacterPtr first = character(7);
    const auto tapCounter = [&taps] { ++taps; };
    const auto detailsOf = [&details](const CharacterPtr& c) { details << c->id; };
    // The tile starts with character 7, so later steps can check which card it keeps showing.
    auto* tile = new CharacterTile(
        {.card = first, .width = 80, .onTap = tapCounter, .onLongPress = detailsOf}, &window);
    tile->show();
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(taps, 1);

    // The slot became empty under a flight: the picture's box stays for it, the tap does not.
    tile->setProps({.card = nullptr, .width = 80, .onTap = tapCounter, .opacity = 0.0});
    // With no card and opacity 0, the tile still reports the last card it showed.
    QCOMPARE(tile->shownCard(), first);
    // The height follows the card ratio. 80 * 300 / 193 is about 124.35, which rounds up to 125
    // whole pixels, while the picture rectangle keeps the unrounded value.
    QCOMPARE(tile->height(), int(std::ceil(80 * 300.0 / 193.0)));
    QCOMPARE(tile->pictureRect().height(), 80 * 300.0 / 193.0);
    // The tap handler is passed in again but is not run while the slot holds no card.
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(taps, 1);

    // The flight has landed: the slot shows empty, and neither a tap nor a long press opens
    // the card that left it.
    tile->setProps({.card = nullptr, .width = 80, .onTap = tapCounter, .onLongPress = detailsOf});
    QVERIFY(!tile->shownCard());
    QVERIFY(tile->height() < 40); // only as tall as "Empty"
    // Both the long press and the click land on a slot that holds no card, so neither the details
    // handler nor the tap handler may run.
    longPress(tile, m_clock);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(taps, 1);
    QVERIFY(details.isEmpty());
    // Hidden again later (a refill on its way), it does not bring the old card back.
    tile->setProps({.card = nullptr, .width = 80, .opacity = 0.0});
    QVERIFY(!tile->shownCard());

    // A new card in the slot is takeable and opens its own details.
    tile->setProps({.card = character(9), .width = 80, .onTap = tapCounter, .onLongPress = detailsOf});
    // The long press opens details for the new card 9, not for the 7 that left the slot.
    longPress(tile, m_clock);
    QCOMPARE(details, QList<int>{9});
    // A long press is not also a tap.
    QCOMPARE(taps, 1);
}

void TestCardTiles::characterTileNeverGivenACard()
{
    widgets_test::HostWindow window(QSize(300, 300));
    // One counter serves both handlers, so a call from either one shows up.
    int calls = 0;
    auto* tile = new CharacterTile({.card = nullptr,
                                    .width = 80,
                                    .onTap = [&calls] { ++calls; },
                                    .onLongPress = [&calls](const CharacterPtr&) { ++calls; }},
                                   &window);
    tile->show();
    QVERIFY(!tile->shownCard());
    QVERIFY(tile->height() < 40); // only as tall as "Empty"
    longPress(tile, m_clock);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(calls, 0);
}

void TestCardTiles::characterTileWithoutTapPassesTheTapThrough()
{
    widgets_test::HostWindow window(QSize(300, 300));
    // The counter is the tile's parent, so a press or release the tile does not accept propagates
    // to it.
    auto* panel = new TapCounter;
    panel->setParent(&window);
    panel->setGeometry(0, 0, 200, 200);
    panel->show();
    QList<int> details;
    // No onTap is given, so the tile's only action is the long press.
    auto* tile = new CharacterTile({.card = character(9),
                                    .width = 80,
                                    .onLongPress = [&details](const CharacterPtr& c) { details << c->id; }},
                                   panel);
    tile->show();
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The click's release reached the parent: a tile without a tap handler lets the tap through.
    QCOMPARE(panel->taps, 1);
    longPress(tile, m_clock);
    QCOMPARE(details, QList<int>{9});
    // The long press ran the details handler and did not reach the parent as a tap.
    QCOMPARE(panel->taps, 1);
}

void TestCardTiles::cardsWithoutADetailsActionTakeNoPress()
{
    // The tiles open no dialog of their own: with no action from their host a press on them
    // belongs to the view below, and a long press opens nothing.
    widgets_test::HostWindow window(QSize(800, 600));
    auto* panel = new TapCounter;
    panel->setParent(&window);
    panel->setGeometry(0, 0, 400, 300);
    panel->show();
    // Neither widget gets a long-press or details action from its host.
    auto* tile = new CharacterTile({.card = character(4), .width = 80}, panel);
    tile->show();
    auto* stack = new ActivatedCharacterStack({.cards = {character(5)}, .cardWidth = 60}, panel);
    stack->move(200, 0);
    stack->show();
    // Both widgets are handled through their shared TappableCard base, so the same long press is
    // tried on each one.
    for (TappableCard* card : {static_cast<TappableCard*>(tile), static_cast<TappableCard*>(stack)}) {
        QVERIFY(!card->hasLongPressAction());
        longPress(card, m_clock);
    }
    // The press of each long press reached the panel, one from the tile and one from the stack.
    QCOMPARE(panel->presses, 2);
    // No modal route was pushed on the window, so nothing opened a dialog.
    QCOMPARE(ModalRouteStack::of(&window)->depth(), 0);
}

void TestCardTiles::activatedCardTapOpensDetails()
{
    widgets_test::HostWindow window(QSize(400, 300));
    QList<int> opened;
    CharacterSpec plain{.id = 1, .name = "plain"};
    CharacterSpec blue{.id = 2, .name = "blue", .blue = QStringLiteral("onesAsEights")};
    auto* stack =
        new ActivatedCharacterStack({.cards = {character(plain), character(blue)},
                                     .cardWidth = 60,
                                     .onDetails = [&opened](const CharacterPtr& c) { opened << c->id; }},
                                    &window);
    stack->show();
    // The blue card is listed second but is drawn first.
    QCOMPARE(stack->shownCards().first()->id, 2);
    // The first drawn card is the blue one; the plain one overlaps it from x = 39.6 on.
    QTest::mouseClick(stack, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
    QTest::mouseClick(stack, Qt::LeftButton, Qt::NoModifier, QPoint(90, 30));
    QCOMPARE(opened, (QList<int>{2, 1}));
    // A long press on the plain card opens it as well, so details follow both a tap and a long
    // press.
    longPress(stack, m_clock, QPoint(90, 30));
    QCOMPARE(opened, (QList<int>{2, 1, 1}));
    // A card still flying in is neither drawn nor opened.
    stack->setProps({.cards = {character(plain), character(blue)},
                     .cardWidth = 60,
                     .hiddenIds = {1},
                     .onDetails = [&opened](const CharacterPtr& c) { opened << c->id; }});
    // With card 1 hidden, nothing is hit at x = 90, which lies past the blue card's 60-wide face,
    // so the list stays at three entries.
    QTest::mouseClick(stack, Qt::LeftButton, Qt::NoModifier, QPoint(90, 30));
    QCOMPARE(opened.size(), 3);
}

void TestCardTiles::diamondAndBackStackSizes()
{
    // Of twelve cards, this stack draws only 8, and its size follows the drawn pile.
    DiamondCardStack diamonds({.count = 12, .cardWidth = 31});
    QCOMPARE(diamonds.drawnCount(), 8);
    QCOMPARE(diamonds.size(), QSize(101, 60));
    // With visibleCount 0 no card is drawn, but the box keeps a size of its own, 51 by 53.
    diamonds.setProps({.count = 3, .visibleCount = 0, .cardWidth = 31});
    QCOMPARE(diamonds.drawnCount(), 0);
    QCOMPARE(diamonds.size(), QSize(51, 53));

    // A stack that still counts two cards but draws none is a place for flying backs to land.
    PearlBackStack backs({.count = 2, .drawnCount = 0, .cardWidth = 31});
    QVERIFY(backs.isLandingPlace());
    QCOMPARE(backs.size(), QSize(31, 48));
    // Once the count is 0, the stack is no longer a landing place.
    backs.setProps({.count = 0, .drawnCount = 0, .cardWidth = 31});
    QVERIFY(!backs.isLandingPlace());
}

void TestCardTiles::dryDeckShowsOnlyItsPlace_data()
{
    QTest::addColumn<bool>("pearlDeck");
    QTest::newRow("pearl deck") << true;
    QTest::newRow("character deck") << false;
}

// A deck that ran dry keeps its place and its tap, and shows no back there: what lies under
// it shows through its middle.
void TestCardTiles::dryDeckShowsOnlyItsPlace()
{
    QFETCH(bool, pearlDeck);
    widgets_test::HostWindow window(QSize(300, 200));
    int taps = 0;
    // Builds either kind of deck from the same props, so both data rows run one body; the empty
    // flag picks the dry deck.
    const auto make = [&](bool empty) -> DeckStack* {
        const DeckStack::Props props{.onTap = [&taps] { ++taps; }, .width = 60, .empty = empty};
        DeckStack* deck = pearlDeck ? static_cast<DeckStack*>(new PearlDeckStack(props, &window))
                                    : static_cast<DeckStack*>(new CardDeckStack(props, &window));
        deck->show();
        return deck;
    };
    DeckStack* full = make(false);
    DeckStack* dry = make(true);
    full->move(10, 10);
    dry->move(150, 10);
    // A zero wait lets the queued show and move events run before sizes are read and the window is
    // grabbed.
    QTest::qWait(0);
    QCOMPARE(dry->size(), full->size());
    // The dry deck keeps the full deck's size and outline, so it holds its place in the row.
    QCOMPARE(dry->shapeRect(), full->shapeRect());

    const QImage picture = window.grab().toImage();
    // The middle comes from the deck's shape in the deck's own coordinates and is then offset by
    // each deck's position in the window picture.
    const QPoint middle = dry->shapeRect().center().toPoint();
    const QColor felt = window.palette().color(QPalette::Window);
    const QColor underDry = picture.pixelColor(dry->pos() + middle);
    const QColor underFull = picture.pixelColor(full->pos() + middle);
    // The sum of absolute channel differences: 0 for equal colours and at most 765.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // The window's colour under a faint shade, not the deck's back.
    QVERIFY2(distance(underDry, felt) < 40, qPrintable(underDry.name()));
    // The full deck's middle must lie farther from the window colour than the dry deck's, which
    // shows that a back is painted there and not on the dry deck.
    QVERIFY2(distance(underFull, felt) > distance(underDry, felt), qPrintable(underFull.name()));

    // The click uses the same middle point, so it lands on the dry deck's shape.
    QTest::mouseClick(dry, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(taps, 1);
}

void TestCardTiles::portalBoardSlots()
{
    widgets_test::HostWindow window(QSize(600, 400));
    // With only one card, the board fills the left slot and leaves the right slot without a tile.
    auto* board = new PortalBoard({.cards = {CharacterTile::Props{.card = character(5), .width = 100}},
                                   .cardWidth = 100,
                                   .portalArt = QStringLiteral("../../etc/passwd"),
                                   .highlighted = true,
                                   .startingPlayer = true},
                                  &window);
    // Only the width of 250 is chosen here; the height is the board's own.
    board->setGeometry(0, 0, 250, board->height());
    board->show();
    // 320 * 100 / 150 is 213.33, which rounds up to 214.
    QCOMPARE(board->height(), int(std::ceil(320 * 100 / 150.0)));
    QVERIFY(board->cardTile(0) != nullptr);
    QVERIFY(board->cardTile(1) == nullptr);
    // The one card sits in the left slot.
    QVERIFY(board->cardTile(0)->geometry().center().x() < board->matRect().center().x());
    QVERIFY(board->slotRect(1).left() > board->cardTile(0)->geometry().right());
    // Narrow: the mat takes the width and keeps its shape.
    QCOMPARE(board->matRect().width(), 250.0);
    // The mat keeps the 1361 to 1007 ratio to within 1e-9.
    QVERIFY(qAbs(board->matRect().width() / board->matRect().height() - 1361.0 / 1007.0) < 1e-9);
    // The tile persists across updates: it keeps its card while hidden for a flight, and a
    // slot that has emptied shows empty.
    CharacterTile* tile = board->cardTile(0);
    // With no card and opacity 0, the slot keeps its tile object and the tile keeps showing card
    // 5.
    board->setProps(
        {.cards = {CharacterTile::Props{.card = nullptr, .width = 100, .opacity = 0.0}}, .cardWidth = 100});
    QCOMPARE(board->cardTile(0), tile);
    QCOMPARE(tile->shownCard()->id, 5);
    // Without opacity 0, the same tile stays in place but shows empty.
    board->setProps({.cards = {CharacterTile::Props{.card = nullptr, .width = 100}}, .cardWidth = 100});
    QCOMPARE(board->cardTile(0), tile);
    QVERIFY(!tile->shownCard());
}

void TestCardTiles::bubbleShowsAfterTheFrameAndHides()
{
    widgets_test::HostWindow window(QSize(800, 600));
    // The card is built unselected, because the bubble appears only on a change to selected.
    auto* card = new CharacterCardWithBubble({.card = character(3), .selected = false}, &window);
    card->move(360, 400);
    card->show();
    card->setProps({.card = character(3), .selected = true});
    QVERIFY(card->bubble() != nullptr);
    // The bubble exists at once but only becomes visible after a turn of the event loop.
    QVERIFY(!card->bubble()->isVisible());
    QTest::qWait(0);
    QVERIFY(card->bubble()->isVisible());
    // The tail's tip (12 above the view's bottom, which keeps room for the shadow) reaches
    // 2 into the card's top edge, the bubble's box ending 10 above it.
    const QRect bubble = card->bubble()->bubbleView()->geometry();
    // With the card at y = 400, the view's bottom less its 12 pixels of shadow room puts the tail
    // tip at 402.
    QCOMPARE(bubble.bottom() + 1 - 12, 402);
    card->setProps({.card = character(3), .selected = false});
    // Deselecting drops the bubble pointer at once; the overlay widget itself is gone after one
    // more turn of the event loop.
    QVERIFY(card->bubble() == nullptr);
    QTest::qWait(0);
    QVERIFY(window.findChildren<CharacterBubbleOverlay*>().isEmpty());
}

void TestCardTiles::bubbleDeselectedBeforeTheFrameLeavesNothing()
{
    widgets_test::HostWindow window(QSize(800, 600));
    auto* card = new CharacterCardWithBubble({.card = character(3)}, &window);
    card->show();
    card->setProps({.card = character(3), .selected = true});
    // The card is selected and deselected within a single turn of the loop.
    card->setProps({.card = character(3), .selected = false});
    QTest::qWait(0);
    // No overlay survives, not even the one the selection made.
    QVERIFY(window.findChildren<CharacterBubbleOverlay*>().isEmpty());
    // Built already selected: no bubble until deselected and selected again.
    auto* preselected = new CharacterCardWithBubble({.card = character(4), .selected = true}, &window);
    QVERIFY(preselected->bubble() == nullptr);
}

void TestCardTiles::bubbleKeepsToTheWindowEdge()
{
    widgets_test::HostWindow window(QSize(800, 600));
    auto* left = new CharacterCardWithBubble({.card = character(3)}, &window);
    // At x = 0, the bubble would run past the window's left edge unless it is shifted.
    left->move(0, 400);
    left->show();
    left->setProps({.card = character(3), .selected = true});
    QTest::qWait(0);
    QWidget* view = left->bubble()->bubbleView();
    const double shift = left->bubble()->shift();
    QVERIFY(shift > 0);
    // The outline (12 inside the view, for the shadow) starts 10 from the edge.
    QCOMPARE(view->geometry().left() + 12, 10);
    // The shift equals 10 - (38 - 120.0), which is 92.
    QCOMPARE(shift, 10 - (38 - 120.0));
}

void TestCardTiles::bubbleCatcherRunsTheCardsTap()
{
    widgets_test::HostWindow window(QSize(800, 600));
    int taps = 0;
    auto* card = new CharacterCardWithBubble({.card = character(3), .onTap = [&taps] { ++taps; }}, &window);
    card->move(300, 400);
    card->show();
    card->setProps({.card = character(3), .selected = true, .onTap = [&taps] { ++taps; }});
    QTest::qWait(0);
    // A click far from the card, at (700, 50), still runs the card's tap once the bubble is up.
    widgets_test::clickAt(&window, QPoint(700, 50));
    QCOMPARE(taps, 1);
}

void TestCardTiles::gallery()
{
    // The whole gallery is built, saved and checked once in English and once in Korean.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ko")}) {
        widgets_test::setLanguage(language);
        widgets_test::HostWindow window(QSize(1100, 700));
        auto* root = new QWidget(&window);
        // root fills the window and all rows hang from its layout, so each tile becomes a direct
        // child of root.
        root->setGeometry(window.rect());
        auto* column = new QVBoxLayout(root);
        auto* pearls = new QHBoxLayout;
        pearls->addWidget(new MarketPearlTile({.card = pearl(1, 3), .width = 60}));
        pearls->addWidget(new MarketPearlTile({.card = pearl(2, 7, true), .width = 60}));
        pearls->addWidget(new MarketPearlTile({.card = nullptr, .width = 60}));
        pearls->addWidget(new MarketPearlTile({.card = pearl(3, 0), .width = 60}));
        pearls->addWidget(new HandPearlTile({.card = pearl(4, 5), .selected = false}));
        pearls->addWidget(new HandPearlTile({.card = pearl(5, 6), .selected = true}));
        pearls->addWidget(new BonusPearlTile({.wildPearl = wildChoice({2, 5})}));
        pearls->addWidget(new BonusPearlTile({.wildPearl = wildAny()}));
        pearls->addWidget(new BonusPearlTile({.wildPearl = wildFixed(3)}));
        pearls->addWidget(new HandPearlLayout(
            {.hand = {pearl(6, 1), pearl(7, 2), pearl(8, 8)}, .hiddenIds = {7}, .width = 50}));
        // This hand shows only four backs and no pearls.
        pearls->addWidget(new HandPearlLayout({.width = 40, .backCount = 4}));
        pearls->addStretch(1);
        column->addLayout(pearls);
        auto* decks = new QHBoxLayout;
        decks->addWidget(new PearlDeckStack({.width = 60}));
        decks->addWidget(new CardDeckStack({.width = 80}));
        decks->addWidget(new PearlDeckStack({.width = 60, .empty = true}));
        decks->addWidget(new CardDeckStack({.width = 80, .empty = true}));
        decks->addWidget(new DiamondCardStack({.count = 12, .cardWidth = 31}));
        decks->addWidget(new DiamondCardStack({.count = 2, .cardWidth = 40}));
        decks->addWidget(
            new PearlBackStack({.count = 14, .drawnCount = 14, .cardWidth = 31, .horizontal = true}));
        decks->addWidget(new PearlBackStack({.count = 3, .drawnCount = 3, .cardWidth = 31}));
        decks->addWidget(new CharacterTile({.card = character(10, "fire-goblin_01"), .width = 80}));
        decks->addWidget(new CharacterTile({.card = nullptr, .width = 80}));
        // A card with no image at all.
        CharacterSpec noArt{.id = 11, .name = "No Art", .points = 4, .image = std::nullopt};
        CharacterSpec blue{.id = 12,
                           .name = "Blue",
                           .blue = QStringLiteral("onesAsEights"),
                           .image = characterArt("mad-hatter_01")};
        decks->addWidget(new ActivatedCharacterStack(
            {.cards = {character(noArt), character(13, "alchemist_01"), character(blue)}, .cardWidth = 60}));
        decks->addWidget(new StatItem({.label = QStringLiteral("Score"),
                                       .value = QStringLiteral("12"),
                                       .icon = materialIconCodepoint(QStringLiteral("star")),
                                       .iconColor = QColor::fromRgba(0xFFC19A6B)}));
        decks->addStretch(1);
        column->addLayout(decks);
        auto* portals = new QHBoxLayout;
        portals->addWidget(new PortalBoard(
            {.cards = {CharacterTile::Props{.card = character(20, "unicorn_01"), .width = 100},
                       CharacterTile::Props{.card = character(21, "lion-king_01"), .width = 100}},
             .cardWidth = 100,
             .portalArt = QStringLiteral("assets/scans/portals/portal_2.webp"),
             .highlighted = true,
             .startingPlayer = true}));
        portals->addWidget(new PortalBoard(
            {.cards = {CharacterTile::Props{.card = character(22, "grim-reaper_01"), .width = 70}},
             .cardWidth = 70,
             .portalArt = QStringLiteral("assets/scans/portals/portal_4.webp")}));
        // The bubble card is added unselected and selected only after the window has shown,
        // because a card built already selected shows no bubble.
        auto* bubbleCard = new CharacterCardWithBubble({.card = character(23, "mind-witch_01")});
        portals->addWidget(bubbleCard, 0, Qt::AlignBottom);
        portals->addStretch(1);
        column->addLayout(portals);
        column->addStretch(1);
        root->show();
        // Lets the layout run and the window paint before the bubble is raised.
        QTest::qWait(0);
        CharacterSpec rich{.id = 23,
                           .name = "Mind Witch",
                           .red = QStringLiteral("peekOpponentHand"),
                           .image = characterArt("mind-witch_01")};
        // Selecting the card now, after the first paint, makes the bubble appear over the gallery.
        bubbleCard->setProps({.card = character(rich), .selected = true});
        // A short wait so the bubble is shown before the picture is saved.
        QTest::qWait(10);
        const QString path =
            widgets_test::savePng(&window, QStringLiteral("cards"), QStringLiteral("tiles_") + language);
        QVERIFY(QFile::exists(path));
        // The tiles stand on the window, which shows around them; each tile that holds a card
        // paints its middle, every tile lies inside the window, and no text is cut.
        QList<QWidget*> filled;
        // Only direct children of root count as tiles; parts inside them are skipped.
        for (QWidget* tile : root->findChildren<QWidget*>()) {
            if (tile->parentWidget() != root)
                continue;
            const auto* character = qobject_cast<CharacterTile*>(tile);
            const auto* market = qobject_cast<MarketPearlTile*>(tile);
            const auto* deck = qobject_cast<DeckStack*>(tile);
            // Empty slots, dry decks and the stat item are left out of the hollow check.
            if ((character && !character->props().card) || (market && !market->props().card) ||
                (deck && deck->props().empty) || qobject_cast<StatItem*>(tile))
                continue;
            filled << tile;
        }
        // At least 20 filled tiles must be found, so a tile lost from the rows fails here.
        QVERIFY(filled.size() >= 20);
        // Failures from the three picture checks are joined and reported under the picture's name.
        const QString failed = picture_checks::failures(QStringLiteral("tiles_") + language,
                                                        picture_checks::hollowWidgets(&window, filled) +
                                                            picture_checks::outsideTheWindow(&window) +
                                                            picture_checks::cutTexts(&window));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    // Sets English back for the tests that follow.
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestCardTiles::portalTileShowsInsideTheMat_data()
{
    QTest::addColumn<QRectF>("mat");
    QTest::addColumn<QRect>("tile");
    QTest::addColumn<QRect>("shown");
    // The mat's right edge is 200.5 and its bottom is 160.4, both off the pixel grid.
    const QRectF mat(10.5, 20, 190, 140.4);
    QTest::newRow("inside") << mat << QRect(30, 25, 60, 120) << QRect(30, 25, 60, 120);
    // A tile that runs from 25 down to 175 is cut at 160, the last whole pixel inside 160.4, which
    // leaves a height of 135.
    QTest::newRow("taller than the mat") << mat << QRect(30, 25, 60, 150) << QRect(30, 25, 60, 135);
    // The top is raised to the mat's 20, and the height drops by the same 5, to 95.
    QTest::newRow("above the mat") << mat << QRect(30, 15, 60, 100) << QRect(30, 20, 60, 95);
    // A tile reaching 230 is cut to end at 200, inside the right edge of 200.5, which leaves a
    // width of 30.
    QTest::newRow("past the right edge") << mat << QRect(170, 25, 60, 100) << QRect(170, 25, 30, 100);
    // The left edge of 10.5 rounds inward to 11, so a tile starting at 10 loses one column.
    QTest::newRow("past the left half pixel") << mat << QRect(10, 25, 60, 100) << QRect(11, 25, 59, 100);
}

void TestCardTiles::portalTileShowsInsideTheMat()
{
    QFETCH(QRectF, mat);
    QFETCH(QRect, tile);
    QFETCH(QRect, shown);
    QCOMPARE(portalTileVisibleRect(mat, tile), shown);
}

void TestCardTiles::portalMarkerLiesOverTheCards()
{
    widgets_test::HostWindow window(QSize(300, 200));
    // An opponent's portal at a narrow size: the first card reaches under the marker.
    const double width = 67.2;
    PortalBoard::Props props;
    props.cardWidth = width;
    props.startingPlayer = true;
    for (int id : {1, 2}) {
        CharacterTile::Props tile;
        tile.card = card_fixtures::character(id, "sage-of-dawn_01");
        tile.width = width;
        tile.topPadding = 30;
        props.cards.append(tile);
    }
    PortalBoard board(props, &window);
    board.setGeometry(0, 0, 200, board.height());
    board.show();
    QTest::qWait(0);
    const QRectF marker = board.markerRect();
    // The first card's geometry reaches under the marker.
    QVERIFY(QRectF(board.cardTile(0)->geometry()).intersects(marker));
    // The marker's middle shows the marker's gold, not the card under it.
    const QImage picture = board.grab().toImage();
    const QColor middle = picture.pixelColor(marker.center().toPoint());
    // A second board with the same props but no starting player draws no marker, so its pixel at
    // the same point shows what lies under the marker.
    const QColor plain = [&] {
        PortalBoard::Props without = props;
        without.startingPlayer = false;
        PortalBoard other(without, &window);
        other.setGeometry(0, 0, 200, other.height());
        other.show();
        return other.grab().toImage().pixelColor(marker.center().toPoint());
    }();
    QVERIFY2(middle != plain, "the card covers the marker");
    // Qt paints later siblings over earlier ones and children() lists them in stacking order, so
    // the marker view must come after the second card tile.
    QVERIFY(board.children().indexOf(board.markerView()) > board.children().indexOf(board.cardTile(1)));
}

namespace {

// How much neighbouring device pixels differ inside `box` of `image`: the detail it holds.
double detail(const QImage& image, const QRect& box)
{
    // Converts the image to plain ARGB32, so pixel reads give unpremultiplied colours whatever the
    // source format was.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int n = 0;
    // The loops stop one short of the box's bottom and right edges, because QRect's bottom and
    // right are its last row and column; this keeps x + 1 inside the box.
    for (int y = box.top(); y < box.bottom(); ++y) {
        for (int x = box.left(); x < box.right(); ++x) {
            const QRgb a = img.pixel(x, y);
            const QRgb b = img.pixel(x + 1, y);
            // Only horizontal neighbours are compared, by their grey values.
            sum += std::abs(qGray(a) - qGray(b));
            ++n;
        }
    }
    // An empty box gives 0 instead of dividing by zero.
    return n ? sum / n : 0;
}

QImage matAt(double dpr, QSize logical)
{
    // The buffer holds the logical size times the ratio in device pixels, for example 388 by 286
    // for 194 by 143 at ratio 2.
    QImage image((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical coordinates, so the same rectangle fills
    // the whole image at either ratio.
    image.setDevicePixelRatio(dpr);
    // The image is filled black under the art, so any pixel the art leaves uncovered has a fixed
    // colour.
    image.fill(Qt::black);
    QPainter p(&image);
    paintPortalArt(p, QRectF(QPointF(0, 0), QSizeF(logical)),
                   QStringLiteral("assets/scans/portals/portal_2.webp"), 0);
    return image;
}

} // namespace

void TestCardTiles::portalMatKeepsDevicePixelDetail()
{
    // At a ratio of 2 the mat holds as much detail per device pixel as at 1, as the card art
    // beside it does, rather than a picture of the ratio-1 softness blown up.
    const QSize logical(194, 143);
    const QImage one = matAt(1, logical);
    const QImage two = matAt(2, logical);
    // The boxes skip 20 logical pixels on each side, which is 40 device pixels at ratio 2, so the
    // edges stay out of the measure.
    const double d1 = detail(one, QRect(QPoint(20, 20), logical - QSize(40, 40)));
    const double d2 = detail(two, QRect(QPoint(40, 40), logical * 2 - QSize(80, 80)));
    // The ratio-1 picture is scaled up smoothly to the ratio-2 size, as the baseline to beat.
    const QImage blownUp = one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double dUp = detail(blownUp, QRect(QPoint(40, 40), logical * 2 - QSize(80, 80)));
    // A floor of 0.5 makes sure the art was painted at all; an all-black image would give 0.
    QVERIFY2(d1 > 0.5, qPrintable(QString::number(d1)));
    // The ratio-1 picture blown up loses what a blur taken in device pixels keeps (about a
    // seventh more change between neighbours with this art).
    QVERIFY2(d2 > 1.08 * dUp,
             qPrintable(QStringLiteral("ratio 2: %1, ratio 1 blown up: %2").arg(d2).arg(dUp)));
}

// QTEST_MAIN creates the application object that these widget tests need.
QTEST_MAIN(TestCardTiles)
#include "tst_card_tiles.moc"
