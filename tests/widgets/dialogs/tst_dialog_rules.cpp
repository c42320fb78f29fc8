// The measures and decisions of the in-game dialogs: the opponent dialogs' fit, the hand
// grid, the details layout, the placement and swap choices, the result's ranking, Ven and
// button, the effect popup's texts and the bubble rule.

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "models/server_text.h"
#include "support/card_fixtures.h"
#include "support/widgets_test_support.h"
#include "widgets/dialogs/activation_success_dialog.h"
#include "widgets/dialogs/character_details.h"
#include "widgets/dialogs/dialog_icons.h"
#include "widgets/dialogs/final_round_notice.h"
#include "widgets/dialogs/game_result_rules.h"
#include "widgets/dialogs/hand_dialogs.h"
#include "widgets/dialogs/opponent_target_rules.h"
#include "widgets/dialogs/player_details.h"
#include "widgets/dialogs/portal_swap_dialogs.h"
#include "widgets/kit/peek_dialog.h"

#include <QtTest>

#include <cmath>

using namespace card_fixtures;

// These types serve as data columns, which QTest can carry only once they are registered with the
// meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(PortalPlacementChoice)
Q_DECLARE_METATYPE(PlayerPtr)

class TestDialogRules : public QObject {
    Q_OBJECT

private slots:
    // English is the default language for every slot; slots that switch language set English again
    // before they end.
    void initTestCase() { widgets_test::setLanguage(QStringLiteral("en")); }
    void fitOpponentDialog_data();
    void fitOpponentDialog();
    void opponentCardWidths();
    void opponentDialogLayouts_data();
    void opponentDialogLayouts();
    void opponentCardsFitTheirBody();
    void handGrid_data();
    void handGrid();
    void handLimitButton_data();
    void handLimitButton();
    void characterDetails_data();
    void characterDetails();
    void characterDetailsForAWindow_data();
    void characterDetailsForAWindow();
    void placement_data();
    void placement();
    void stealShownAcrossRooms_data();
    void stealShownAcrossRooms();
    void swapChoices();
    void ranking();
    void rankingTieBreaks();
    void venOnlyForSignedInHumans();
    void lobbyDelay();
    void resultButtons_data();
    void resultButtons();
    void resultTexts();
    void resultRowLayout_data();
    void resultRowLayout();
    void resultColumnWidths_data();
    void resultColumnWidths();
    void effectTexts();
    void effectIcon();
    void effectEntry_data();
    void effectEntry();
    void bubbleRule();
    void confirmTexts();
    void finalRoundNameLine_data();
    void finalRoundNameLine();
    void namesStandIsolatedInSentences_data();
    void namesStandIsolatedInSentences();
};

// Columns: opponent count, window size, pearls in the shown hand, whether that hand is shown, and
// the expected dialog width, column count, character tile width and pearl tile width.
void TestDialogRules::fitOpponentDialog_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("pearls");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("tile");
    QTest::addColumn<double>("pearl");
    // At 1000 × 700 the dialog is 520 wide with 70 tiles and 42 pearls; two opponents take two
    // columns, while one keeps a single column in the next row.
    QTest::newRow("two on a desktop") << 2 << QSize(1000, 700) << 0 << false << 520.0 << 2 << 70.0 << 42.0;
    QTest::newRow("one keeps one column")
        << 1 << QSize(1000, 700) << 0 << false << 520.0 << 1 << 70.0 << 42.0;
    // At 310 wide the dialog shrinks to 290, and three opponents still fit only one column.
    QTest::newRow("narrow window keeps one column")
        << 3 << QSize(310, 600) << 0 << false << 290.0 << 1 << 70.0 << 42.0;
    // Here the tile is bound by height: the expected width is 186 halved for two rows, less 22,
    // over 1.55, that is 71 / 1.55 ≈ 45.81, while the ten shown pearls get 46-wide tiles.
    QTest::newRow("short window with the hand")
        << 4 << QSize(800, 400) << 10 << true << 520.0 << 2 << (186.0 / 2 - 22) / 1.55 << 46.0;
    // Thirty shown pearls in the 290 dialog push the pearl tile down to its floor of 28.
    QTest::newRow("many pearls shrink to 28")
        << 1 << QSize(310, 600) << 30 << true << 290.0 << 1 << 70.0 << 28.0;
    // The large window scales the desktop set by 1.5: 780, 105 and 63.
    QTest::newRow("large window") << 2 << QSize(1920, 1080) << 0 << false << 780.0 << 2 << 105.0 << 63.0;
    // At 200 tall the free height is raised to 120, giving (120 − 22) / 1.55 ≈ 63.23.
    QTest::newRow("free height floor of 120")
        << 1 << QSize(800, 200) << 0 << false << 520.0 << 1 << (120.0 - 22) / 1.55 << 42.0;
    // Six opponents in the same short window would need smaller tiles still, so the tile stops at
    // 36.
    QTest::newRow("tile floor of 36") << 6 << QSize(800, 200) << 0 << false << 520.0 << 2 << 36.0 << 42.0;
}

// Tile widths come out of divisions, so they are checked within 1e-9, and the actual value is
// printed on a miss.
void TestDialogRules::fitOpponentDialog()
{
    QFETCH(int, n);
    QFETCH(QSize, window);
    QFETCH(int, pearls);
    QFETCH(bool, showing);
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, tile);
    QFETCH(double, pearl);
    // No safe-area insets in any of these rows.
    const FitDialogMetrics m = fitOpponentActionDialog(n, QMargins(), window, pearls, showing);
    QCOMPARE(m.dialogWidth, width);
    QCOMPARE(m.columns, columns);
    QVERIFY2(qAbs(m.characterTileWidth - tile) < 1e-9, qPrintable(QString::number(m.characterTileWidth)));
    QVERIFY2(qAbs(m.pearlTileWidth - pearl) < 1e-9, qPrintable(QString::number(m.pearlTileWidth)));
}

void TestDialogRules::opponentCardWidths()
{
    // One column takes the full 480; two share it less a gap of lround(8 × scale): (480 − 8) / 2 =
    // 236 at scale 1 and (480 − 12) / 2 = 234 at 1.5.
    QCOMPARE(opponentCardWidth(480, 1, 1), 480.0);
    QCOMPARE(opponentCardWidth(480, 2, 1), 236.0);
    QCOMPARE(opponentCardWidth(480, 2, 1.5), 234.0);
    // Safe-area insets take from the free height.
    const FitDialogMetrics tall = fitOpponentActionDialog(4, QMargins(), QSize(800, 400), 10, true);
    const FitDialogMetrics notched =
        fitOpponentActionDialog(4, QMargins(0, 40, 0, 0), QSize(800, 400), 10, true);
    // A 40 top inset on the same 800 × 400 window leaves less height, so the tile, bound by height
    // here, must come out narrower.
    QVERIFY(notched.characterTileWidth < tall.characterTileWidth);
}

// Columns: opponent count, window size, safe-area insets, and the expected column count and card
// width.
void TestDialogRules::opponentDialogLayouts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QMargins>("safe");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("card");
    QTest::newRow("lone opponent on a desktop") << 1 << QSize(1000, 700) << QMargins() << 1 << 480.0;
    // Below 540 wide the dialog follows the window, and a lone card with it.
    QTest::newRow("lone opponent, 400 wide") << 1 << QSize(400, 700) << QMargins() << 1 << 340.0;
    // Left and right insets of 30 and 20 narrow the lone card from 340 to 294.
    QTest::newRow("lone opponent, side insets")
        << 1 << QSize(400, 700) << QMargins(30, 0, 20, 0) << 1 << 294.0;
    // At 1500 × 1000 the lone card is the desktop 480 scaled by 1.5.
    QTest::newRow("lone opponent, large") << 1 << QSize(1500, 1000) << QMargins() << 1 << 720.0;
    // Two cards in the desktop body: (480 − 8) / 2 = 236.
    QTest::newRow("two on a desktop") << 2 << QSize(700, 600) << QMargins() << 2 << 236.0;
    // At 330 wide two columns still hold: two cards of 131 and an 8 gap make 270.
    QTest::newRow("two at 330: still two columns") << 2 << QSize(330, 600) << QMargins() << 2 << 131.0;
    // At 310 the layout drops to one column of 250.
    QTest::newRow("two at 310: one column") << 2 << QSize(310, 600) << QMargins() << 1 << 250.0;
    // Three opponents at 1920 × 1080 take two columns: two cards of 354 with a scaled gap of 12
    // make 720.
    QTest::newRow("three, large") << 3 << QSize(1920, 1080) << QMargins() << 2 << 354.0;
}

void TestDialogRules::opponentDialogLayouts()
{
    QFETCH(int, n);
    QFETCH(QSize, window);
    QFETCH(QMargins, safe);
    QFETCH(int, columns);
    QFETCH(double, card);
    const OpponentDialogLayout layout = opponentDialogLayout(n, safe, window);
    // opponentDialogLayout must agree with fitOpponentActionDialog called with only the count,
    // insets and window, so the layout adds just the card width.
    QCOMPARE(layout.fit, fitOpponentActionDialog(n, safe, window));
    QCOMPARE(layout.fit.columns, columns);
    QCOMPARE(layout.cardWidth, card);
}

// However wide the window and however many opponents, a row of cards with its gap fits the
// body the frame gives it.
void TestDialogRules::opponentCardsFitTheirBody()
{
    // Sweeps widths 300 to 2554 in steps of 7 (323 widths), four heights and one to four
    // opponents: 5168 layouts in all.
    for (int width = 300; width <= 2560; width += 7) {
        for (int height : {360, 700, 1000, 1440}) {
            for (int n = 1; n <= 4; ++n) {
                const QSize window(width, height);
                const OpponentDialogLayout layout = opponentDialogLayout(n, QMargins(), window);
                // The body is what the draggable peek dialog's frame leaves of the dialog width in
                // this window.
                const double body =
                    DraggablePeekDialog::contentWidthFor(layout.fit.dialogWidth, window, QMargins());
                // Cards side by side with gaps of lround(8 × scale) between them, the same rounded
                // gap the card width is derived with.
                const double row = layout.cardWidth * layout.fit.columns +
                                   (layout.fit.columns - 1) * std::lround(8 * layout.fit.scale);
                // The row may never exceed the body, beyond float noise of 1e-9, and may fall
                // short of it by at most one pixel of rounding.
                QVERIFY2(row <= body + 1e-9 && row >= body - 1,
                         qPrintable(QStringLiteral("%1 opponents at %2x%3: cards %4 in %5")
                                        .arg(n)
                                        .arg(width)
                                        .arg(height)
                                        .arg(row)
                                        .arg(body)));
            }
        }
    }
}

// Columns: available width, scale and pearl count, with the expected column count and tile width.
void TestDialogRules::handGrid_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("tile");
    // A single pearl gets a 72 tile at scale 1 and 72 × 1.5 = 108 at 1.5.
    QTest::newRow("one pearl, wide") << 512.0 << 1.0 << 1 << 1 << 72.0;
    QTest::newRow("one pearl, wide, large") << 780.0 << 1.5 << 1 << 1 << 108.0;
    // Eight pearls in 512 lay out as four columns of 72.
    QTest::newRow("eight pearls in 512") << 512.0 << 1.0 << 8 << 4 << 72.0;
    QTest::newRow("narrow box: floor of 52") << 100.0 << 1.0 << 5 << 1 << 72.0;
    // At 120 wide two columns fit, with tiles of 58.
    QTest::newRow("two columns in 120") << 120.0 << 1.0 << 5 << 2 << 58.0;
    // A 40-wide box still gets one tile of 52, wider than the box itself.
    QTest::newRow("tiny width keeps one column at 52") << 40.0 << 1.0 << 3 << 1 << 52.0;
}

void TestDialogRules::handGrid()
{
    QFETCH(double, width);
    QFETCH(double, scale);
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(double, tile);
    const HandGridMetrics m = handGridMetrics(width, scale, count);
    QCOMPARE(m.columns, columns);
    QCOMPARE(m.tileWidth, tile);
}

// Columns: hand size, hand limit, pearls selected, and whether the discard button is enabled.
void TestDialogRules::handLimitButton_data()
{
    QTest::addColumn<int>("hand");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("enabled");
    // With seven pearls against a limit of five, nothing chosen keeps the button off, while
    // choosing two, or even three, turns it on.
    QTest::newRow("7 of 5, none chosen") << 7 << 5 << 0 << false;
    QTest::newRow("7 of 5, two chosen") << 7 << 5 << 2 << true;
    QTest::newRow("7 of 5, three chosen") << 7 << 5 << 3 << true;
    // At or under the limit the button stays off whatever is selected.
    QTest::newRow("not over the limit") << 5 << 5 << 2 << false;
    QTest::newRow("under the limit") << 3 << 5 << 3 << false;
}

void TestDialogRules::handLimitButton()
{
    QFETCH(int, hand);
    QFETCH(int, limit);
    QFETCH(int, selected);
    QFETCH(bool, enabled);
    QCOMPARE(handLimitCanDiscard(hand, limit, selected), enabled);
}

// Columns: window width, scale, and the expected compact flag, picture width and name size.
void TestDialogRules::characterDetails_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<double>("picture");
    QTest::addColumn<double>("name");
    QTest::newRow("700 side by side") << 700.0 << 1.0 << false << 170.0 << 20.0;
    QTest::newRow("480 stacked") << 480.0 << 1.0 << true << 140.0 << 18.0;
    // Scale 1.5 multiplies the side-by-side sizes: 170 × 1.5 = 255 and 20 × 1.5 = 30.
    QTest::newRow("large") << 1920.0 << 1.5 << false << 255.0 << 30.0;
    // At 740 and scale 1.5 the layout is stacked, with the stacked sizes scaled: 140 × 1.5 = 210
    // and 18 × 1.5 = 27.
    QTest::newRow("large but under 750") << 740.0 << 1.5 << true << 210.0 << 27.0;
}

void TestDialogRules::characterDetails()
{
    QFETCH(double, window);
    QFETCH(double, scale);
    QFETCH(bool, compact);
    QFETCH(double, picture);
    QFETCH(double, name);
    const CharacterDetailsLayout layout = characterDetailsLayout(window, scale);
    QCOMPARE(layout.compact, compact);
    QCOMPARE(layout.pictureWidth, picture);
    QCOMPARE(layout.nameSize, name);
    // The panel width follows the scale alone, 480 × scale, stacked or not.
    QCOMPARE(layout.panelWidth, 480 * scale);
}

// Columns: window size, and the scale, compact flag and picture width derived from it.
void TestDialogRules::characterDetailsForAWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<double>("picture");
    // At scale 1 the split between stacked and side by side falls between 499 and 500 wide.
    QTest::newRow("just under 500: stacked") << QSize(499, 700) << 1.0 << true << 140.0;
    QTest::newRow("500: side by side") << QSize(500, 700) << 1.0 << false << 170.0;
    // 1500 × 1000 is taken at scale 1.5, while 1500 × 899 in the next row stays at 1.
    QTest::newRow("large") << QSize(1500, 1000) << 1.5 << false << 255.0;
    QTest::newRow("wide but short") << QSize(1500, 899) << 1.0 << false << 170.0;
}

void TestDialogRules::characterDetailsForAWindow()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    QFETCH(bool, compact);
    QFETCH(double, picture);
    const CharacterDetailsLayout layout = characterDetailsLayout(window);
    QCOMPARE(layout.scale, scale);
    QCOMPARE(layout.compact, compact);
    QCOMPARE(layout.pictureWidth, picture);
    // The window overload must equal the width overload at the scale it chose, field by field.
    QCOMPARE(layout, characterDetailsLayout(window.width(), scale));
}

// Columns: the chosen opponent, source and market index, whether a card is pending, and the
// expected confirm flag and built choice; an expected choice with an empty playerId means no
// result.
void TestDialogRules::placement_data()
{
    QTest::addColumn<std::optional<QString>>("player");
    QTest::addColumn<std::optional<QString>>("source");
    QTest::addColumn<std::optional<int>>("index");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<PortalPlacementChoice>("result"); // no player: no result
    using S = std::optional<QString>;
    using I = std::optional<int>;
    using R = PortalPlacementChoice;
    QTest::newRow("nothing") << S() << S() << I() << false << false << R();
    QTest::newRow("opponent only") << S("p2") << S() << I() << false << false << R();
    // With an opponent and the deck as source the choice can be confirmed; a market source also
    // carries its slot index.
    QTest::newRow("deck") << S("p2") << S("deck") << I() << false << true
                          << R{.playerId = "p2", .source = "deck"};
    QTest::newRow("market slot 1") << S("p2") << S("market") << I(1) << false << true
                                   << R{.playerId = "p2", .source = "market", .index = 1};
    // A pending card needs only the opponent.
    QTest::newRow("pending card: opponent alone")
        << S("p3") << S() << I() << true << true << R{.playerId = "p3"};
    // A pending card goes where it is: no source even when one was tapped.
    QTest::newRow("pending card, a source tapped")
        << S("p3") << S("deck") << I() << true << true << R{.playerId = "p3"};
    // Pending or not, nothing can be confirmed without an opponent.
    QTest::newRow("pending without opponent") << S() << S() << I() << true << false << R();
}

void TestDialogRules::placement()
{
    QFETCH(std::optional<QString>, player);
    QFETCH(std::optional<QString>, source);
    QFETCH(std::optional<int>, index);
    QFETCH(bool, pending);
    QFETCH(bool, confirm);
    QFETCH(PortalPlacementChoice, result);
    const PlacementChoices choices{.playerId = player, .source = source, .index = index};
    QCOMPARE(placementCanConfirm(choices, pending), confirm);
    // placementResult yields an optional that must be present exactly when the expected choice
    // names a player, and then equal it field by field.
    const auto built = placementResult(choices, pending);
    QCOMPARE(built.has_value(), !result.playerId.isEmpty());
    if (built) {
        QCOMPARE(*built, result);
    }
    // Whenever confirming is allowed, a result must also be built.
    if (confirm) {
        QVERIFY(built.has_value());
    }
}

namespace {

// A steal target as the server sends it in a room state: every record is new.
PlayerPtr stealTarget(int score, QList<int> pearlValues, int portalArt = 21)
{
    QList<PearlPtr> hand;
    for (int i = 0; i < pearlValues.size(); ++i) {
        hand << pearl(30 + i, pearlValues[i]);
    }
    return seat({.id = "p2",
                 .name = "Bo",
                 .userId = QStringLiteral("u2"),
                 .hand = hand,
                 .portal = {character(portalArt, "unicorn_01")},
                 .score = score});
}

// A third seat, p3, known only by its hand count, standing outside the steal dialog.
PlayerPtr bystander(int handCount)
{
    return seat({.id = "p3", .name = "Cy", .userId = QStringLiteral("u3"), .handCount = handCount});
}

} // namespace

// Columns: the target's seat before and after, the bystander's seat after, whether the target is
// chosen, and whether the dialog's shown state must compare equal across the two rooms.
void TestDialogRules::stealShownAcrossRooms_data()
{
    QTest::addColumn<PlayerPtr>("before");
    QTest::addColumn<PlayerPtr>("after");
    QTest::addColumn<PlayerPtr>("otherAfter");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("same");
    // Fresh but equal records leave the shown state equal, and so does a change in the bystander's
    // hand count.
    QTest::newRow("new records, same content")
        << stealTarget(5, {6, 2}) << stealTarget(5, {6, 2}) << bystander(1) << true << true;
    QTest::newRow("a seat outside the dialog changes")
        << stealTarget(5, {6, 2}) << stealTarget(5, {6, 2}) << bystander(4) << true << true;
    // The target's hand matters only once it is chosen: revealing it or changing a pearl makes the
    // states differ, while the same pearl change with no target chosen does not.
    QTest::newRow("the hand is revealed")
        << stealTarget(5, {}) << stealTarget(5, {6, 2}) << bystander(1) << true << false;
    QTest::newRow("a pearl of the hand changes")
        << stealTarget(5, {6, 2}) << stealTarget(5, {6, 3}) << bystander(1) << true << false;
    QTest::newRow("hand of an opponent not yet chosen")
        << stealTarget(5, {6, 2}) << stealTarget(5, {6, 3}) << bystander(1) << false << true;
    // A change in the target's score or portal art makes the states differ even with no target
    // chosen.
    QTest::newRow("the card line's score")
        << stealTarget(5, {6}) << stealTarget(8, {6}) << bystander(1) << false << false;
    QTest::newRow("a portal character")
        << stealTarget(5, {6}) << stealTarget(5, {6}, 22) << bystander(1) << false << false;
}

void TestDialogRules::stealShownAcrossRooms()
{
    QFETCH(PlayerPtr, before);
    QFETCH(PlayerPtr, after);
    QFETCH(PlayerPtr, otherAfter);
    QFETCH(bool, chosen);
    QFETCH(bool, same);
    const std::optional<QString> target =
        chosen ? std::optional<QString>(QStringLiteral("p2")) : std::nullopt;
    // Each room is built from new seat objects, so equality must come from content, not from
    // shared pointers.
    const RoomPtr first = room({seat({.id = "p1"}), before, bystander(1)});
    const RoomPtr second = room({seat({.id = "p1"}), after, otherAfter});
    const StealDialogShown a = stealDialogShown(first.get(), {before}, target);
    const StealDialogShown b = stealDialogShown(second.get(), {after}, target);
    QCOMPARE(a == b, same);
    // handOwner is set exactly when a target is chosen.
    QCOMPARE(a.handOwner.has_value(), chosen);
}

// A portal tap alone builds no swap; once a market slot is also tapped, the result carries both
// indexes.
void TestDialogRules::swapChoices()
{
    SwapChoices c;
    c = tappedPortal(c, 1);
    QVERIFY(!swapResult(c));
    c = tappedMarket(c, 2);
    QCOMPARE(swapResult(c)->portalIndex, 1);
    QCOMPARE(swapResult(c)->displayIndex, 2);
    // A tap on the chosen one clears only that row's choice.
    c = tappedPortal(c, 1);
    QVERIFY(!c.portal);
    QCOMPARE(c.market, std::optional<int>(2));
    c = tappedPortal(c, 0);
    // Tapping another portal index replaces the choice instead of clearing it, so 0 then 1 leaves
    // 1.
    c = tappedPortal(c, 1);
    QCOMPARE(c.portal, std::optional<int>(1));
}

// Scores 12, 9 and 5, with p1 the winner and the local player's row.
void TestDialogRules::ranking()
{
    const RoomPtr room = card_fixtures::room({seat({.id = "p1", .name = "A", .userId = "u1", .score = 12}),
                                              seat({.id = "p2", .name = "B", .userId = "u2", .score = 9}),
                                              seat({.id = "p3", .name = "C", .userId = "u3", .score = 5})});
    const ResultSummary summary = summarizeResult(*room);
    QCOMPARE(summary.winner->id, QStringLiteral("p1"));
    QVERIFY(summary.localPlayerWon);
    // Each loser pays its gap to the winner, 9 − 12 = −3 and 5 − 12 = −7, and the winner gains
    // their sum, 3 + 7 = 10.
    QCOMPARE(summary.rows[0].venChange, 10);
    QCOMPARE(summary.rows[1].venChange, -3);
    QCOMPARE(summary.rows[2].venChange, -7);
    QVERIFY(summary.rows[0].isMe);
    QCOMPARE(summary.rows[2].rank, 3);
}

void TestDialogRules::rankingTieBreaks()
{
    // Equal scores: more diamonds first.
    QList<PlayerPtr> ranked =
        rankPlayersForResult({seat({.id = "a", .userId = QStringLiteral("u1"), .diamonds = 1, .score = 12}),
                              seat({.id = "b", .userId = QStringLiteral("u1"), .diamonds = 3, .score = 12})});
    QCOMPARE(ranked[0]->id, QStringLiteral("b"));
    // Equal diamonds: the larger hand by its count. This client sees only its own hand's
    // pearls; the opponent's five pearls still outrank three visible ones.
    ranked = rankPlayersForResult(
        {seat({.id = "me",
               .userId = QStringLiteral("u1"),
               .hand = {pearl(1, 1), pearl(2, 2), pearl(3, 3)},
               .score = 12}),
         seat({.id = "them", .userId = QStringLiteral("u1"), .handCount = 5, .score = 12})});
    // The own hand of three visible pearls loses to an opponent with handCount 5.
    QCOMPARE(ranked[0]->id, QStringLiteral("them"));
    // Equal on all three: seat order.
    ranked =
        rankPlayersForResult({seat({.id = "x", .userId = QStringLiteral("u1"), .handCount = 2, .score = 4}),
                              seat({.id = "y", .userId = QStringLiteral("u1"), .handCount = 2, .score = 4})});
    // x comes first only because it is listed first.
    QCOMPARE(ranked[0]->id, QStringLiteral("x"));
    // The second of a tie gains nothing and loses nothing.
    const RoomPtr room =
        card_fixtures::room({seat({.id = "p1", .userId = QStringLiteral("u1"), .diamonds = 2, .score = 12}),
                             seat({.id = "p2", .userId = QStringLiteral("u1"), .diamonds = 1, .score = 12})});
    // p2 ties p1 on score and trails only on diamonds, so its score gap and its Ven are both 0;
    // zero is still written with a plus sign.
    QCOMPARE(summarizeResult(*room).rows[1].venChange, 0);
    QCOMPARE(resultVenText(0), QStringLiteral("+0 Ven"));
}

void TestDialogRules::venOnlyForSignedInHumans()
{
    // The bot and the guest have no userId.
    const RoomPtr room =
        card_fixtures::room({seat({.id = "p1", .userId = "u1", .score = 10}),
                             seat({.id = "bot", .userId = std::nullopt, .bot = true, .score = 4}),
                             seat({.id = "guest", .userId = std::nullopt, .score = 2})});
    const ResultSummary summary = summarizeResult(*room);
    // Only the signed-in human's row shows Ven, though the winner's gain counts the others' gaps:
    // (10 − 4) + (10 − 2) = 14.
    QVERIFY(summary.rows[0].showsVen);
    QVERIFY(!summary.rows[1].showsVen);
    QVERIFY(!summary.rows[2].showsVen);
    // They still count in the winner's gain.
    QCOMPARE(summary.rows[0].venChange, 6 + 8);
}

void TestDialogRules::lobbyDelay()
{
    // A human against a bot does not delay the lobby button; two human seats do.
    QVERIFY(!shouldDelayLobbyButton(
        *card_fixtures::room({seat({.id = "p1", .userId = QStringLiteral("u1")}),
                              seat({.id = "b", .userId = QStringLiteral("u1"), .bot = true})})));
    QVERIFY(
        shouldDelayLobbyButton(*card_fixtures::room({seat({.id = "p1", .userId = QStringLiteral("u1")}),
                                                     seat({.id = "p2", .userId = QStringLiteral("u1")})})));
}

void TestDialogRules::resultButtons_data()
{
    // Columns: whether the player has moved on, is a spectator, is ready, and the seconds left,
    // with the expected label, enabled flag and close-only flag.
    QTest::addColumn<bool>("movedOn");
    QTest::addColumn<bool>("spectator");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("closeOnly");
    // While counting down, the label shows the seconds and the button is disabled.
    QTest::newRow("counting") << false << false << false << 3 << "Exit to Lobby (3s)" << false << false;
    QTest::newRow("ready") << false << false << true << 0 << "Exit to Lobby" << true << false;
    // A spectator, or a player who has moved on even mid-countdown, gets an enabled Close that
    // only closes.
    QTest::newRow("spectator") << false << true << false << 0 << "Close" << true << true;
    QTest::newRow("moved on during the countdown") << true << false << false << 2 << "Close" << true << true;
}

void TestDialogRules::resultButtons()
{
    QFETCH(bool, movedOn);
    QFETCH(bool, spectator);
    QFETCH(bool, ready);
    QFETCH(int, seconds);
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    QFETCH(bool, closeOnly);
    const ResultButton button = resultButton(movedOn, spectator, ready, seconds);
    QCOMPARE(button.label, label);
    QCOMPARE(button.enabled, enabled);
    QCOMPARE(button.closeOnly, closeOnly);
}

void TestDialogRules::resultTexts()
{
    // A finished room with Mina as its only seat, built with the fixture's extra arguments.
    const RoomPtr watched =
        card_fixtures::room({seat({.id = "p1", .name = "Mina", .userId = QStringLiteral("u1"), .score = 3})},
                            "finished", QStringLiteral("p1"), true);
    widgets_test::setLanguage(QStringLiteral("ko"));
    // The expected headline embeds Mina as an isolated run.
    const QString mina = isolatedRun(QStringLiteral("Mina"));
    QCOMPARE(resultHeadline(summarizeResult(*watched)),
             QStringLiteral("게임 종료. 승자는 ") + mina + QStringLiteral(" 님입니다."));
    QCOMPARE(resultRankLabel(2), QStringLiteral("2위"));
    widgets_test::setLanguage(QStringLiteral("zh"));
    // Chinese writes Ven with no space after the number, and the countdown label uses its own
    // brackets and unit of seconds.
    QCOMPARE(resultVenText(-3), QStringLiteral("-3Ven"));
    QCOMPARE(resultButton(false, false, false, 2).label, QStringLiteral("返回大厅（2秒）"));
    widgets_test::setLanguage(QStringLiteral("en"));
    // Even with Mina as the only seat and the named winner, this room reports that the local
    // player did not win.
    QVERIFY(!summarizeResult(*watched).localPlayerWon);
}

// Declared before the data function that adds a ResultChipPlace column.
Q_DECLARE_METATYPE(ResultChipPlace)

void TestDialogRules::resultRowLayout_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("name");
    QTest::addColumn<double>("chip");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("nameOwnLine");
    QTest::addColumn<double>("nameX");
    QTest::addColumn<double>("nameWidth");
    QTest::addColumn<double>("scoreX");
    QTest::addColumn<ResultChipPlace>("place");
    // In every row with a chip, chipX is the width less the chip: 320 − 50 = 270, 229 − 50 = 179,
    // 480 − 75 = 405.
    QTest::addColumn<double>("chipX");
    // Rank and score 40 wide (60 at s = 1.5), a chip of 50 (75); the first line without the
    // name takes 40 + 12 + 8 + 40 = 100, the chip 8 + 50 more.
    QTest::newRow("room for all: the name fills it")
        << 320.0 << 1.0 << 200.0 << 50.0 << 70.0 << false << 52.0 << 162.0 << 222.0
        << ResultChipPlace::AfterScore << 270.0;
    // At 320 the name gets 320 − 100 − 58 = 162; at 230 it gets exactly 72, and the score sits at
    // 52 + 72 + 8 = 132.
    QTest::newRow("the name just keeps 72 beside the chip")
        << 230.0 << 1.0 << 200.0 << 50.0 << 70.0 << false << 52.0 << 72.0 << 132.0
        << ResultChipPlace::AfterScore << 180.0;
    // One pixel less leaves 71, so the chip moves to the total line and the name takes 229 − 100 =
    // 129.
    QTest::newRow("chip to the total line") << 229.0 << 1.0 << 200.0 << 50.0 << 70.0 << false << 52.0 << 129.0
                                            << 189.0 << ResultChipPlace::WithTotal << 179.0;
    // A total of 130 cannot share a 200 row with the chip, so the chip gets its own line.
    QTest::newRow("total too long to share: chip on its own line")
        << 200.0 << 1.0 << 200.0 << 50.0 << 130.0 << false << 52.0 << 100.0 << 160.0
        << ResultChipPlace::OwnLine << 150.0;
    QTest::newRow("no total line: chip on its own line")
        << 200.0 << 1.0 << 200.0 << 50.0 << 0.0 << false << 52.0 << 100.0 << 160.0 << ResultChipPlace::OwnLine
        << 150.0;
    // Without the chip beside it the name gets 160 − 100 = 60, and the chip joins the total line.
    QTest::newRow("a short name needs only its own width")
        << 160.0 << 1.0 << 30.0 << 50.0 << 70.0 << false << 52.0 << 60.0 << 120.0
        << ResultChipPlace::WithTotal << 110.0;
    // With no chip the name gets 200 − 100 = 100 and the score sits at 52 + 100 + 8 = 160.
    QTest::newRow("no chip: the score ends the row") << 200.0 << 1.0 << 200.0 << 0.0 << 0.0 << false << 52.0
                                                     << 100.0 << 160.0 << ResultChipPlace::None << 0.0;
    // At 150 the first line leaves only 50 for the name, under 72, so the name moves to its own
    // line at 52 with 150 − 52 = 98, and the score follows the rank at 52.
    QTest::newRow("no room for 72: the name under rank and score")
        << 150.0 << 1.0 << 200.0 << 50.0 << 70.0 << true << 52.0 << 98.0 << 52.0
        << ResultChipPlace::AfterScore << 100.0;
    // At 110 the name keeps 72 by starting at 110 − 72 = 38, the score sits at 110 − 40 = 70, and
    // the chip drops to its own line.
    QTest::newRow("narrower: the name starts earlier, the chip goes down")
        << 110.0 << 1.0 << 200.0 << 50.0 << 70.0 << true << 38.0 << 72.0 << 70.0 << ResultChipPlace::OwnLine
        << 60.0;
    // Without a chip in a narrow row, the score ends the row at 150 − 40 = 110.
    QTest::newRow("a bot in a narrow row") << 150.0 << 1.0 << 200.0 << 0.0 << 0.0 << true << 52.0 << 98.0
                                           << 110.0 << ResultChipPlace::None << 0.0;
    // At scale 1.5 rank and score are 60 and the gaps 18 and 12: nameX 78, name 480 − 150 − 87 =
    // 243, scoreX 78 + 243 + 12 = 333.
    QTest::newRow("large: every gap scaled") << 480.0 << 1.5 << 400.0 << 75.0 << 105.0 << false << 78.0
                                             << 243.0 << 333.0 << ResultChipPlace::AfterScore << 405.0;
    // At 344 only 107 would remain beside the chip, under 72 × 1.5 = 108, so the chip joins the
    // total line and the name takes 344 − 150 = 194.
    QTest::newRow("large: 108 is the least") << 344.0 << 1.5 << 400.0 << 75.0 << 105.0 << false << 78.0
                                             << 194.0 << 284.0 << ResultChipPlace::WithTotal << 269.0;
}

void TestDialogRules::resultRowLayout()
{
    QFETCH(double, width);
    QFETCH(double, scale);
    QFETCH(double, name);
    QFETCH(double, chip);
    QFETCH(double, total);
    QFETCH(bool, nameOwnLine);
    QFETCH(double, nameX);
    QFETCH(double, nameWidth);
    QFETCH(double, scoreX);
    QFETCH(ResultChipPlace, place);
    QFETCH(double, chipX);
    // Rank and score widths are 40 × scale in every row, as the data's numbers assume.
    const ResultRowParts parts{
        .rank = 40 * scale, .name = name, .score = 40 * scale, .chip = chip, .total = total};
    const ResultRowLayout row = layoutResultRow(width, parts, scale);
    QCOMPARE(row.nameOnOwnLine, nameOwnLine);
    QCOMPARE(row.nameX, nameX);
    QCOMPARE(row.nameWidth, nameWidth);
    QCOMPARE(row.scoreX, scoreX);
    QCOMPARE(row.chip, place);
    QCOMPARE(row.chipX, chipX);
    // The total line always starts at 28 × scale.
    QCOMPARE(row.totalX, 28 * scale);
}

void TestDialogRules::resultColumnWidths_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("width");
    // The window keeps 40 on each side of the dialog, the dialog 24 × s inside.
    QTest::newRow("320") << QSize(320, 640) << 192.0;
    QTest::newRow("360") << QSize(360, 800) << 232.0;
    QTest::newRow("420: still short of 320") << QSize(420, 900) << 292.0;
    QTest::newRow("448: 320 reached") << QSize(448, 900) << 320.0;
    QTest::newRow("1024") << QSize(1024, 768) << 320.0;
    // At 2560 × 1440 the cap is scaled to 320 × 1.5 = 480.
    QTest::newRow("2560 x 1440") << QSize(2560, 1440) << 480.0;
    // A screen of ratio 2: the window is half as many logical pixels.
    QTest::newRow("720 device pixels at ratio 2") << QSize(360, 780) << 232.0;
    QTest::newRow("2560 x 1440 device pixels at ratio 2") << QSize(1280, 720) << 320.0;
    // 900 × 1600 reaches the same scaled cap of 480, although its width is far under 2560.
    QTest::newRow("large but narrow") << QSize(900, 1600) << 480.0;
}

void TestDialogRules::resultColumnWidths()
{
    QFETCH(QSize, window);
    QFETCH(double, width);
    QCOMPARE(resultColumnWidth(window), width);
}

void TestDialogRules::effectTexts()
{
    // Specs with only a blue ability; the Korean checks are exact, and ja, zh and en must all show
    // the English header.
    CharacterSpec any;
    any.blue = QStringLiteral("wildPearlAny");
    CharacterSpec five;
    five.blue = QStringLiteral("wildPearl5");
    CharacterSpec eights;
    eights.blue = QStringLiteral("onesAsEights");
    widgets_test::setLanguage(QStringLiteral("ko"));
    QCOMPARE(activationEffectHeader(), QStringLiteral("✨ 이제 항상"));
    QCOMPARE(activationEffectText(*character(any)), QStringLiteral("어떤 숫자든 될 수 있는 와일드카드!"));
    QCOMPARE(activationEffectText(*character(five)), QStringLiteral("진주 5을(를) 보유합니다!"));
    for (const QString& language : {QStringLiteral("ja"), QStringLiteral("zh"), QStringLiteral("en")}) {
        widgets_test::setLanguage(language);
        QCOMPARE(activationEffectHeader(), QStringLiteral("✨ Permanent Effect"));
        // The ability text without its prefix, whatever language it is in.
        QCOMPARE(activationEffectText(*character(eights)),
                 abilityTitle(QStringLiteral("onesAsEights"), AppLocalizations::of()));
    }
    widgets_test::setLanguage(QStringLiteral("en"));
}

void TestDialogRules::effectIcon()
{
    CharacterSpec blue;
    blue.blue = QStringLiteral("onesAsEights");
    CharacterSpec wild;
    wild.wild = wildChoice({2, 5});
    // The same accent color is expected for both icons.
    const QColor amberAccent = QColor::fromRgba(0xFFFFD740);
    // A blue ability gets the sparkle glyph, a wild choice the lightning glyph.
    const ActivationEffectIcon sparkle = activationEffectIcon(*character(blue));
    QCOMPARE(sparkle.glyph, DialogIcon::sparkle());
    QCOMPARE(sparkle.color, amberAccent);
    const ActivationEffectIcon flash = activationEffectIcon(*character(wild));
    QCOMPARE(flash.glyph, DialogIcon::lightning());
    QCOMPARE(flash.color, amberAccent);
}

// The entry at a share of its run: the scale of an elastic-out curve of period 0.4
// (2^-10t · sin((t - 0.1) · 2π / 0.4) + 1) and the opacity of the ease-in curve (the cubic
// Bézier 0.42, 0, 1, 1) over the first 40 %.
void TestDialogRules::effectEntry_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("opacity");
    QTest::newRow("start") << 0.0 << 0.0 << 0.0;
    // At 5 %: 2^-0.5 · sin(−π/4) + 1 = 1 − 0.5 = 0.5.
    QTest::newRow("5 %") << 0.05 << 0.5 << 0.0260;
    QTest::newRow("10 %") << 0.1 << 1.0 << 0.0935;
    // At 20 %: 2^-2 · sin(π/2) + 1 = 1.25, the peak of the overshoot.
    QTest::newRow("20 %: the overshoot") << 0.2 << 1.25 << 0.3154;
    QTest::newRow("25 %") << 0.25 << 1.125 << 0.4595;
    QTest::newRow("30 %") << 0.3 << 1.0 << 0.6219;
    // At 40 %: 2^-4 · sin(3π/2) + 1 = 0.9375, and the opacity curve has run its full course.
    QTest::newRow("40 %: faded in") << 0.4 << 0.9375 << 1.0;
    // At 75 %: 2^-7.5 · sin(13π/4) + 1 = 1 − 2^-8 = 0.99609375.
    QTest::newRow("75 %") << 0.75 << 0.99609375 << 1.0;
    QTest::newRow("end") << 1.0 << 1.0 << 1.0;
}

void TestDialogRules::effectEntry()
{
    QFETCH(double, progress);
    QFETCH(double, scale);
    QFETCH(double, opacity);
    // Tolerances of 1e-3 and 2e-3 absorb the four-digit rounding of the expected values.
    QVERIFY2(qAbs(activationPopupScaleAt(progress) - scale) < 1e-3,
             qPrintable(QString::number(activationPopupScaleAt(progress))));
    QVERIFY2(qAbs(activationPopupOpacityAt(progress) - opacity) < 2e-3,
             qPrintable(QString::number(activationPopupOpacityAt(progress))));
}

void TestDialogRules::bubbleRule()
{
    // With no bubble open, a tap opens that card's; a tap on another card switches to it; a tap on
    // the open one closes it.
    QCOMPARE(tappedBubbleCard(std::nullopt, 4), std::optional<int>(4));
    QCOMPARE(tappedBubbleCard(4, 7), std::optional<int>(7));
    QCOMPARE(tappedBubbleCard(7, 7), std::optional<int>());
}

void TestDialogRules::confirmTexts()
{
    // A seat named Bo with score 7, three cards in hand and one portal character.
    const PlayerPtr p = seat(
        {.name = "Bo", .userId = QStringLiteral("u1"), .handCount = 3, .portal = {character(1)}, .score = 7});
    const QString bo = isolatedRun(QStringLiteral("Bo"));
    widgets_test::setLanguage(QStringLiteral("ko"));
    // Korean and Japanese expect the same line.
    QCOMPARE(opponentCardLine(*p), bo + QStringLiteral(" · 7점 · 손패 3장"));
    widgets_test::setLanguage(QStringLiteral("ja"));
    QCOMPARE(opponentCardLine(*p), bo + QStringLiteral(" · 7점 · 손패 3장"));
    widgets_test::setLanguage(QStringLiteral("en"));
    QCOMPARE(opponentCardLine(*p), bo + QStringLiteral(" · 7 pts · 3 cards"));
    // The chip text puts 7 and 1/2 in brackets after the name.
    QCOMPARE(opponentChipText(*p), bo + QStringLiteral(" (7 · 1/2)"));
}

// Every dialog sentence that carries a player's name carries it as an isolated run, so a name
// written right to left cannot reorder the words around it.
void TestDialogRules::namesStandIsolatedInSentences_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("steal");
    QTest::addColumn<QString>("details");
    // A name written right to left, ending in a space and a digit.
    const QString hebrew = QString::fromUtf16(u"\u05D0\u05D1\u05D9 7");
    const QString name = isolatedRun(hebrew);
    QTest::newRow("en") << "en" << QStringLiteral("Select 1 card from ") + name + QStringLiteral("'s hand")
                        << name + QStringLiteral("'s Info");
    QTest::newRow("ko") << "ko" << name + QStringLiteral("의 손패에서 1장 선택")
                        << name + QStringLiteral(" 정보");
    QTest::newRow("ja") << "ja" << name + QStringLiteral("の手札から1枚選択")
                        << name + QStringLiteral("の情報");
    QTest::newRow("zh") << "zh" << QStringLiteral("从") + name + QStringLiteral("的手牌中选择1张")
                        << name + QStringLiteral("的信息");
}

void TestDialogRules::namesStandIsolatedInSentences()
{
    QFETCH(QString, lang);
    QFETCH(QString, steal);
    QFETCH(QString, details);
    const QString hebrew = QString::fromUtf16(u"\u05D0\u05D1\u05D9 7");
    widgets_test::setLanguage(lang);
    // Both sentences must embed the same isolated run in every language.
    QCOMPARE(stealPromptLine(hebrew), steal);
    QCOMPARE(playerDetailsTitle(hebrew), details);
    const PlayerPtr p = seat({.name = hebrew, .handCount = 1, .score = 2});
    // The card line and the chip text must also begin with the isolated name, followed by their
    // own separators.
    QVERIFY(opponentCardLine(*p).startsWith(isolatedRun(hebrew) + QStringLiteral(" · ")));
    QVERIFY(opponentChipText(*p).startsWith(isolatedRun(hebrew) + QStringLiteral(" (")));
    widgets_test::setLanguage(QStringLiteral("en"));
}

// The name of who reached 12 points stands in the notice's sentence as an isolated run, in
// every language, so a name written right to left cannot carry the sentence along.
void TestDialogRules::finalRoundNameLine_data()
{
    // Columns: language, the optional name of who reached 12 points, and the expected line.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("line");
    const QString bo = isolatedRun(QStringLiteral("Bo"));
    const QString hebrew = QString::fromUtf16(u"\u05D0\u05D1\u05D9 7");
    QTest::newRow("en") << "en" << std::optional<QString>(QStringLiteral("Bo"))
                        << bo + QStringLiteral(" has reached 12 points!");
    QTest::newRow("ko") << "ko" << std::optional<QString>(QStringLiteral("Bo"))
                        << bo + QStringLiteral(" 님이 12점에 도달했습니다!");
    QTest::newRow("ja") << "ja" << std::optional<QString>(QStringLiteral("Bo"))
                        << bo + QStringLiteral(" が12点に到達しました！");
    QTest::newRow("zh") << "zh" << std::optional<QString>(QStringLiteral("Bo"))
                        << bo + QStringLiteral(" 已达到12分！");
    QTest::newRow("written right to left") << "en" << std::optional<QString>(hebrew)
                                           << isolatedRun(hebrew) + QStringLiteral(" has reached 12 points!");
    // With no name the sentence uses a generic subject and has no isolated run.
    QTest::newRow("nobody named") << "en" << std::optional<QString>() << "A player has reached 12 points!";
}

void TestDialogRules::finalRoundNameLine()
{
    QFETCH(QString, lang);
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, line);
    widgets_test::setLanguage(lang);
    // The global function is named with :: because, inside this member, unqualified lookup would
    // find the slot of the same name first.
    const QString shown = ::finalRoundNameLine(name);
    // The language is reset before comparing, so a failed QCOMPARE, which returns at once, still
    // leaves English for the next row.
    widgets_test::setLanguage(QStringLiteral("en"));
    QCOMPARE(shown, line);
}

// Generates main for this test class and runs its slots in declaration order.
QTEST_MAIN(TestDialogRules)
#include "tst_dialog_rules.moc"
