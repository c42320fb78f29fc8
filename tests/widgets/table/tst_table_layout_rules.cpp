// The table's measures for window sizes, opponent counts and a local seat or none.

#include "table_fixtures.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/table/opponent/opponent_rules.h"
#include "widgets/table/table_layout_rules.h"

#include <QtTest>

using namespace table_test;

namespace {

// Compares with an absolute tolerance of 0.01, so the tables below can give expected measures
// rounded to three decimals, e.g. an actual 105.7238 still matches 105.724.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

// Builds one player per id, with the name set to the id, so seat order in the result follows the
// list order.
QList<PlayerPtr> seats(const QStringList& ids)
{
    QList<PlayerPtr> out;
    for (const QString& id : ids)
        out.append(Seat{.id = id, .name = id}.build(false));
    return out;
}

// Two boxes that share no area (edges may touch).
bool apart(const QRectF& a, const QRectF& b)
{
    // Both boxes shrink by 0.01 on every side before the intersects check, so boxes that only
    // share an edge, or overlap by rounding, count as apart: (0,0,10,10) and (10,0,10,10) become
    // (0.01..9.99) and (10.01..19.99) across, which do not meet.
    return !a.adjusted(0.01, 0.01, -0.01, -0.01).intersects(b.adjusted(0.01, 0.01, -0.01, -0.01));
}

// `inner` lies inside `outer`, to a rounding.
bool within(const QRectF& outer, const QRectF& inner)
{
    // Grows the outer box by 0.01 on each side, so an inner box that pokes out by less than that,
    // e.g. a right edge of 700.004 in a 700 wide area, still counts as inside.
    return outer.adjusted(-0.01, -0.01, 0.01, 0.01).contains(inner);
}

QString box(const QRectF& r)
{
    // Formats a box for failure messages as position then size, e.g. "(12,4 40x40)".
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The narrow window sizes, tall and short, of every size class the narrow board takes.
void addNarrowWindows()
{
    // Declares the size and hand columns itself, so a _data slot that calls it must add no columns
    // of its own; ten sizes by three hand counts give thirty rows, named like "600x1000, 5
    // pearls".
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("hand");
    for (const QSizeF size :
         {QSizeF(600, 1000), QSizeF(360, 640), QSizeF(360, 480), QSizeF(740, 650), QSizeF(700, 650),
          QSizeF(500, 580), QSizeF(400, 1000), QSizeF(720, 1280), QSizeF(1000, 1400), QSizeF(1024, 1366)})
        for (const int hand : {0, 5, 7})
            QTest::addRow("%dx%d, %d pearls", int(size.width()), int(size.height()), hand) << size << hand;
}

// Reduces players to their ids so a QCOMPARE of two QStringLists can print both orders when they
// differ.
QStringList idsOf(const QList<PlayerPtr>& players)
{
    QStringList out;
    for (const auto& p : players)
        out.append(p->id);
    return out;
}

} // namespace

// Each slot with a _data twin runs once per row of that table; the slots only call layout
// functions and never show a widget.
class TableLayoutRulesTest : public QObject {
    Q_OBJECT

private slots:
    // One row per window size with the expected answer of every size predicate and the size
    // factor; in every row the factor is 1.35 exactly where the large flag is true and 1.0
    // elsewhere, and the 740x650 and 760x650 rows pin the width at which the wide class begins.
    void sizeClasses_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("tall");
        QTest::addColumn<double>("scale");
        QTest::newRow("1920x1080") << QSizeF(1920, 1080) << true << true << false << false << false << true
                                   << false << 1.35;
        QTest::newRow("1000x700") << QSizeF(1000, 700) << true << false << false << false << false << true
                                  << false << 1.0;
        QTest::newRow("700x1000 tablet and fold")
            << QSizeF(700, 1000) << false << false << true << false << true << true << false << 1.0;
        QTest::newRow("500x900 phone and fold")
            << QSizeF(500, 900) << false << false << false << true << true << true << false << 1.0;
        QTest::newRow("500x580 phone only")
            << QSizeF(500, 580) << false << false << false << true << false << false << false << 1.0;
        QTest::newRow("740x650 landscape below 760")
            << QSizeF(740, 650) << false << false << false << false << false << false << false << 1.0;
        QTest::newRow("760x650 first wide width")
            << QSizeF(760, 650) << true << false << false << false << false << true << false << 1.0;
        QTest::newRow("700x650 fold landscape")
            << QSizeF(700, 650) << false << false << false << false << true << true << false << 1.0;
        QTest::newRow("1000x1400 large tablet")
            << QSizeF(1000, 1400) << false << true << true << false << false << true << false << 1.35;
        QTest::newRow("400x1000 tall phone")
            << QSizeF(400, 1000) << false << false << false << true << true << true << true << 1.0;
        QTest::newRow("900x900 square is not wide")
            << QSizeF(900, 900) << false << true << false << false << false << false << false << 1.35;
    }
    // Each predicate is checked on its own, so a row whose size falls in several classes, such as
    // 500x900 (phone and fold), shows which single answer changed.
    void sizeClasses()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, wide);
        QFETCH(bool, large);
        QFETCH(bool, tablet);
        QFETCH(bool, phone);
        QFETCH(bool, fold);
        QFETCH(bool, compact);
        QFETCH(bool, tall);
        QFETCH(double, scale);
        QCOMPARE(isWideTableSize(size), wide);
        QCOMPARE(isLargeTabletLayoutSize(size), large);
        QCOMPARE(isTabletPortraitLayoutSize(size), tablet);
        QCOMPARE(isPhonePortraitLayoutSize(size), phone);
        QCOMPARE(isFoldLayoutSize(size), fold);
        QCOMPARE(isCompactSpacingSize(size), compact);
        QCOMPARE(isTallLayoutSize(size), tall);
        QCOMPARE(tableSizeFactor(size), scale);
    }

    // Expected roominess is 0 at or below a height of 600, 0.5 at 750 and 1 at 900 or more.
    void roominess_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("expected");
        QTest::newRow("below 600") << 599.0 << 0.0;
        QTest::newRow("600") << 600.0 << 0.0;
        QTest::newRow("750") << 750.0 << 0.5;
        QTest::newRow("900") << 900.0 << 1.0;
        QTest::newRow("above 900") << 1200.0 << 1.0;
    }
    void roominess()
    {
        QFETCH(double, height);
        QFETCH(double, expected);
        // The width stays at 400 for every row, so only the height changes the result.
        QVERIFY(near(portraitRoominess(QSizeF(400, height)), expected));
    }

    // The narrow board's measures for the sizes of each class.
    void narrowMeasures_data()
    {
        // Each row holds the window size, whether there is a local seat and the expected measures;
        // with a seat the market reference is what the height leaves after the strip and my area
        // (1000 − 240 − 280 = 480 at 700x1000), without one only the strip is taken (1080 − 237.6
        // = 842.4), and at 800x340 the remainder 340 − 74.8 − 91.8 = 173.4 is raised to 180.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("hasMe");
        QTest::addColumn<double>("strip");
        QTest::addColumn<double>("myArea");
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("opponentCard");
        QTest::addColumn<double>("portalCard");
        QTest::addColumn<double>("character");
        QTest::addColumn<double>("pearl");
        QTest::newRow("700x1000 tablet portrait")
            << QSizeF(700, 1000) << true << 240.0 << 280.0 << 480.0 << 96.0 << 112.0 << 105.724 << 102.862;
        QTest::newRow("500x900 phone portrait and fold")
            << QSizeF(500, 900) << true << 306.0 << 342.0 << 252.0 << 110.0 << 106.0 << 75.357 << 73.174;
        QTest::newRow("1000x1400 large tablet portrait")
            << QSizeF(1000, 1400) << true << 420.0 << 476.0 << 504.0 << 160.0 << 155.0 << 156.357 << 156.357;
        QTest::newRow("700x650 fold landscape")
            << QSizeF(700, 650) << true << 188.5 << 214.5 << 247.0 << 90.09 << 90.09 << 73.75 << 71.616;
        QTest::newRow("740x650 plain landscape: widths ignore the height")
            << QSizeF(740, 650) << true << 214.5 << 214.5 << 221.0 << 102.96 << 100.0 << 163.524 << 144.816;
        QTest::newRow("1920x1080 wide without a seat")
            << QSizeF(1920, 1080) << false << 237.6 << 291.6 << 842.4 << 88.0 << 90.0 << 130.0 << 110.0;
        // The strip and my area leave 91 here: the market rows are sized as if 180 remained.
        QTest::newRow("800x340 compact, middle band below 180")
            << QSizeF(800, 340) << true << 74.8 << 91.8 << 180.0 << 60.0 << 60.0 << 52.214 << 50.739;
        QTest::newRow("800x340 without my area")
            << QSizeF(800, 340) << false << 74.8 << 91.8 << 265.2 << 60.0 << 60.0 << 79.6 << 77.29;
    }
    // The hand count is fixed at 3 here; the hand-dependent measures are covered by narrowMyArea.
    void narrowMeasures()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, hasMe);
        QFETCH(double, strip);
        QFETCH(double, myArea);
        QFETCH(double, reference);
        QFETCH(double, opponentCard);
        QFETCH(double, portalCard);
        QFETCH(double, character);
        QFETCH(double, pearl);
        const NarrowBoardMeasures m = narrowBoardMeasures(size, hasMe, 3);
        // Each failure message prints the actual value, so a changed rule shows its new number
        // directly.
        QVERIFY2(near(m.stripHeight, strip), qPrintable(QString::number(m.stripHeight)));
        QVERIFY2(near(m.myAreaHeight, myArea), qPrintable(QString::number(m.myAreaHeight)));
        QVERIFY2(near(m.marketReferenceHeight, reference),
                 qPrintable(QString::number(m.marketReferenceHeight)));
        QVERIFY2(near(m.opponentCardWidth, opponentCard), qPrintable(QString::number(m.opponentCardWidth)));
        QVERIFY2(near(m.portalCardWidth, portalCard), qPrintable(QString::number(m.portalCardWidth)));
        QVERIFY2(near(m.characterCardWidth, character), qPrintable(QString::number(m.characterCardWidth)));
        QVERIFY2(near(m.pearlCardWidth, pearl), qPrintable(QString::number(m.pearlCardWidth)));
    }

    // The measures of my area that depend on the class.
    void narrowMyArea_data()
    {
        // Rows give size, pearls in hand and the expected measures of my area; the two 700x1000
        // rows differ only in hand count, and ten pearls give a hand area of 264, which is my
        // area's 280 less 16, while five give only 197.46.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("hand");
        QTest::addColumn<double>("handPearl");
        QTest::addColumn<double>("handArea");
        QTest::addColumn<double>("activated");
        QTest::addColumn<double>("diamond");
        QTest::addColumn<double>("lift");
        QTest::addColumn<double>("activatedBottom");
        QTest::addColumn<double>("info");
        QTest::addColumn<double>("tileTop");
        QTest::addColumn<double>("deckGap");
        QTest::addColumn<double>("cardGap");
        QTest::addColumn<double>("actionsGap");
        QTest::newRow("tablet portrait, five pearls")
            << QSizeF(700, 1000) << 5 << 53.04 << 197.46 << 67.2 << 32.0 << 0.0 << 175.467 << 60.0 << 8.0
            << 6.0 << 5.0 << 8.0;
        QTest::newRow("tablet portrait, ten pearls fill the area less 16")
            << QSizeF(700, 1000) << 10 << 53.04 << 264.0 << 67.2 << 32.0 << 0.0 << 175.467 << 60.0 << 8.0
            << 6.0 << 5.0 << 8.0;
        QTest::newRow("large tablet portrait") << QSizeF(1000, 1400) << 1 << 115.6 << 185.498 << 93.0 << 43.4
                                               << -32.0 << 300.667 << 95.0 << 40.0 << 6.0 << 5.0 << 16.0;
        QTest::newRow("tall phone: activated cards 1.2 larger")
            << QSizeF(400, 1000) << 0 << 60.775 << 97.522 << 76.32 << 32.0 << 0.0 << 228.133 << 60.0 << 7.0
            << 6.0 << 5.0 << 8.0;
        QTest::newRow("plain landscape spacing") << QSizeF(740, 650) << 2 << 56.885 << 121.404 << 60.0 << 32.0
                                                 << 0.0 << 121.167 << 60.0 << 4.0 << 12.0 << 8.0 << 16.0;
    }
    // Derived widths and heights are compared with near, while the lift, info width and gaps are
    // compared exactly because the rows give them as whole constants.
    void narrowMyArea()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, hand);
        QFETCH(double, handPearl);
        QFETCH(double, handArea);
        QFETCH(double, activated);
        QFETCH(double, diamond);
        QFETCH(double, lift);
        QFETCH(double, activatedBottom);
        QFETCH(double, info);
        QFETCH(double, tileTop);
        QFETCH(double, deckGap);
        QFETCH(double, cardGap);
        QFETCH(double, actionsGap);
        const NarrowBoardMeasures m = narrowBoardMeasures(size, true, hand);
        QVERIFY2(near(m.handPearlWidth, handPearl), qPrintable(QString::number(m.handPearlWidth)));
        QVERIFY2(near(m.handAreaHeight, handArea), qPrintable(QString::number(m.handAreaHeight)));
        QVERIFY2(near(m.activatedCardWidth, activated), qPrintable(QString::number(m.activatedCardWidth)));
        // Activated cards keep a 9 by 14 shape: 67.2 wide gives 67.2 × 14 / 9 ≈ 104.533 high.
        QVERIFY(near(m.activatedCardHeight, activated * 14 / 9));
        // The activated area is the card height plus 24, e.g. 104.533 + 24 = 128.533 for the
        // tablet rows.
        QVERIFY(near(m.activatedAreaHeight, activated * 14 / 9 + 24));
        QVERIFY2(near(m.diamondCardWidth, diamond), qPrintable(QString::number(m.diamondCardWidth)));
        QCOMPARE(m.portalLift, lift);
        QVERIFY2(near(m.activatedAreaBottom, activatedBottom),
                 qPrintable(QString::number(m.activatedAreaBottom)));
        QCOMPARE(m.infoColumnWidth, info);
        QVERIFY2(near(m.portalTileTopPadding, tileTop), qPrintable(QString::number(m.portalTileTopPadding)));
        QCOMPARE(m.deckGap, deckGap);
        QCOMPARE(m.marketCardGap, cardGap);
        QCOMPARE(m.actionsGap, actionsGap);
    }

    // My area late in a game: the activated band's cards, with room for their bar, stand
    // above my portal inside the area, beside my name and counters; my hand stays clear of
    // the page's round button and shows its whole stack.
    void myAreaPartsKeepApart_data() { addNarrowWindows(); }
    // Lays out my area in its own coordinates with its top at 0, so the page button corner, given
    // in window coordinates, is moved up by areaTop; if an area 280 high sits in a window 1000
    // high, areaTop is 720 and a button at y 936 lands at y 216.
    void myAreaPartsKeepApart()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, hand);
        const NarrowBoardMeasures m = fitMyAreaHeight(narrowBoardMeasures(size, true, hand));
        const QSizeF area(size.width(), m.myAreaHeight);
        const double areaTop = size.height() - m.myAreaHeight;
        const QRectF button = pageButtonCorner(size).translated(0, -areaTop);
        const NarrowMyAreaPlaces p = narrowMyAreaPlaces(area, m, button);
        const QRectF inside(QPointF(0, 0), area);

        // The portal box must lie wholly inside my area after fitMyAreaHeight has run.
        QVERIFY2(within(inside, p.portal), qPrintable(box(p.portal)));
        // The row with its bar, as high as the band lifts it.
        const QRectF row(p.cards.left(), p.rowMaxBottom - p.cards.height() - kThinScrollBarWidth,
                         p.cards.width(), p.cards.height() + kThinScrollBarWidth);
        // rowMaxBottom is the lowest the activated row may reach; the box rebuilt above it adds
        // kThinScrollBarWidth on top of the card height so the scroll bar's room is checked too.
        QVERIFY2(within(inside, row), qPrintable(box(row)));
        // The row, bar included, must end at or above the portal's top, with 1e-6 allowed for
        // rounding.
        QVERIFY2(
            row.bottom() <= p.portal.top() + 1e-6,
            qPrintable(QStringLiteral("the row %1 reaches over the portal %2").arg(box(row), box(p.portal))));
        // The placed cards must be exactly as high as the fitted activatedCardHeight, so a fit
        // that shrinks the cards also shrinks their places.
        QVERIFY2(near(p.cards.height(), m.activatedCardHeight), qPrintable(box(p.cards)));
        // The cards must begin no further left than the right edge of the info column, measured
        // from the info box's left plus infoColumnWidth.
        QVERIFY2(p.cards.left() >= p.info.left() + m.infoColumnWidth - 1e-6,
                 qPrintable(QStringLiteral("the row %1 covers my name and counters").arg(box(p.cards))));
        // The portal's box may reach behind the hand on a large tablet; its mat does not.
        const QRectF mat =
            portalMatLayout(p.portal.size(), m.portalCardWidth, 0, 0).mat.translated(p.portal.topLeft());
        // The mat comes from portalMatLayout in the portal's own coordinates, with zeros for its
        // last two arguments, and is moved by the portal's top left into area coordinates before
        // the check.
        QVERIFY2(apart(p.hand, mat),
                 qPrintable(QStringLiteral("the hand %1 over the mat %2").arg(box(p.hand), box(mat))));
        QVERIFY2(apart(p.hand, row), qPrintable(box(p.hand)));
        // The button here is already in area coordinates, so the hand must keep clear of where the
        // button floats over my area.
        QVERIFY2(apart(p.hand, button),
                 qPrintable(QStringLiteral("the hand %1 under the button %2").arg(box(p.hand), box(button))));
        QVERIFY2(within(inside, p.hand), qPrintable(box(p.hand)));
        // The pearl stack is computed at the same width and count the places use, and must fit the
        // hand box's height; with zero pearls the check still runs on the empty stack.
        const StackLayout stack = handPearlLayout(p.handPearlWidth, hand, 0);
        QVERIFY2(stack.size.height() <= p.hand.height() + 1e-6,
                 qPrintable(QStringLiteral("a stack %1 high in a box %2 high")
                                .arg(stack.size.height())
                                .arg(p.hand.height())));
        // The pearl width must stay positive even in the shortest windows and with an empty hand.
        QVERIFY(p.handPearlWidth > 0);
    }

    // Where my area holds its portal and band at their own sizes, the fit leaves every
    // measure as it was; where not, one factor shrinks the portal and activated cards.
    void myAreaFitKeepsWhatFits_data()
    {
        // Two sizes whose parts already fit keep their measures, and two whose parts do not must
        // shrink; the hand count is fixed at 5.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("1000x1400 large tablet") << QSizeF(1000, 1400) << false;
        QTest::newRow("400x1000 tall phone") << QSizeF(400, 1000) << false;
        QTest::newRow("600x1000 tablet") << QSizeF(600, 1000) << true;
        QTest::newRow("360x480 short phone") << QSizeF(360, 480) << true;
    }
    void myAreaFitKeepsWhatFits()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, shrinks);
        const NarrowBoardMeasures before = narrowBoardMeasures(size, true, 5);
        const NarrowBoardMeasures after = fitMyAreaHeight(before);
        // A shrink is detected only when the portal width drops by more than 1e-6, so equal widths
        // count as unchanged.
        QCOMPARE(after.portalCardWidth < before.portalCardWidth - 1e-6, shrinks);
        // The activated-to-portal width ratio must survive the fit, which is what makes the shrink
        // a single factor for both.
        QVERIFY(near(after.activatedCardWidth / after.portalCardWidth,
                     before.activatedCardWidth / before.portalCardWidth));
        // After the fit the activated area still equals the fitted card height plus 24.
        QVERIFY(near(after.activatedAreaHeight, after.activatedCardHeight + 24));
        // What my area takes from the strip's card width stays.
        QCOMPARE(after.handPearlWidth, before.handPearlWidth);
        QCOMPARE(after.activatedTrailingGap, before.activatedTrailingGap);
        // The fit changes what lies inside my area, never the area's own height.
        QCOMPARE(after.myAreaHeight, before.myAreaHeight);
    }

    // An opponent's panel in a strip as low as the narrow sizes make it: his portal's cards
    // show whole above his activated row (its bar's room included), and the row keeps off
    // the strip's page dots.
    void opponentPanelPartsKeepApart_data()
    {
        // Seven sizes by seat counts of 2, 3 and 5 give 21 rows; the seat count includes the local
        // seat, so the opponent count is one less.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("seats");
        for (const QSizeF size : {QSizeF(600, 1000), QSizeF(360, 640), QSizeF(360, 480), QSizeF(740, 650),
                                  QSizeF(500, 580), QSizeF(720, 1280), QSizeF(1000, 1400)})
            for (const int seats : {2, 3, 5})
                QTest::addRow("%dx%d, %d seats", int(size.width()), int(size.height()), seats)
                    << size << seats;
    }
    void opponentPanelPartsKeepApart()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, seats);
        // The narrow measures are taken with a local seat and five pearls; only the strip height
        // and opponent card width are used from them.
        const NarrowBoardMeasures n = narrowBoardMeasures(size, true, 5);
        const int opponents = seats - 1;
        // The opponents per page give the page count, and that count decides the page dots
        // reserve: none for 0 or 1 pages, as roomyPanelKeepsItsCardWidth shows.
        const int per = opponentsPerPage(size, opponents);
        const double reserve = pageDotsReserve(opponentPageCount(opponents, per));
        // The strip height is rounded to whole pixels before the panel is shaped.
        const double height = std::round(n.stripHeight);
        // The shape is large when the size factor is above 1, solo with exactly one opponent, and
        // uses compact stats when there are two opponents or more.
        opponent_rules::Shape shape{.cardWidth = n.opponentCardWidth,
                                    .large = n.scale > 1,
                                    .soloOpponent = seats == 2,
                                    .manyPlayers = seats > 2,
                                    .compactStats = opponents > 1};
        // The fitted card width replaces the strip's width; it must stay positive and may only
        // shrink.
        shape.cardWidth = opponent_rules::fittedCardWidth(shape, height, reserve);
        QVERIFY(shape.cardWidth > 0 && shape.cardWidth <= n.opponentCardWidth);
        const opponent_rules::Measures m = opponent_rules::measures(shape);
        // Each panel gets an equal share of the window width, e.g. 600 wide with two per page
        // gives 300.
        const QSizeF panel(size.width() / per, height);
        const opponent_rules::PanelPlaces p = opponent_rules::panelPlaces(m, panel, reserve);

        // The activated row's lowest bottom sits exactly the dots reserve above the strip's
        // bottom.
        QVERIFY2(near(p.rowMaxBottom, height - reserve), qPrintable(QString::number(p.rowMaxBottom)));
        QVERIFY2(near(p.activatedCards.bottom(), p.rowMaxBottom), qPrintable(box(p.activatedCards)));
        // The row's top includes the scroll bar's room above the cards and must not rise above the
        // panel's top.
        const double rowTop = p.activatedCards.top() - kThinScrollBarWidth;
        QVERIFY2(rowTop >= 0, qPrintable(box(p.activatedCards)));
        QVERIFY2(p.portal.bottom() <= rowTop + 1e-6, qPrintable(box(p.portal)));
        // The mat is computed with the card top from portalSurfaceMetrics so the slot cards can be
        // checked against it.
        const PortalMatLayout mat = portalMatLayout(p.portal.size(), m.portalCardWidth,
                                                    portalSurfaceMetrics(m.portalCardWidth, 0).cardTop, 0);
        // Both portal slots, 0 and 1, must end above the row's top and lie inside the mat.
        for (int slot = 0; slot < 2; ++slot) {
            const QRectF card =
                portalBoardSlotRect(p.portal.size(), m.portalCardWidth, m.portalTileTopPadding, slot)
                    .translated(p.portal.topLeft());
            QVERIFY2(
                card.bottom() <= rowTop + 1e-6,
                qPrintable(
                    QStringLiteral("slot %1 %2 over the row at %3").arg(slot).arg(box(card)).arg(rowTop)));
            QVERIFY2(within(mat.mat.translated(p.portal.topLeft()), card),
                     qPrintable(QStringLiteral("slot %1 %2 leaves its mat").arg(slot).arg(box(card))));
        }
    }

    // The strip keeps its card width wherever its panels hold their parts at it.
    void roomyPanelKeepsItsCardWidth()
    {
        // At a height of 600 the solo panel keeps its card width of 80, at 150 it must shrink, and
        // at a height of 0 the fitted width is 0 rather than negative.
        const opponent_rules::Shape shape{.cardWidth = 80, .soloOpponent = true};
        QCOMPARE(opponent_rules::fittedCardWidth(shape, 600, 16), 80.0);
        QVERIFY(opponent_rules::fittedCardWidth(shape, 150, 16) < 80);
        QCOMPARE(opponent_rules::fittedCardWidth(shape, 0, 16), 0.0);
        // No reserve is kept for zero or one page; two pages reserve the dots' bottom offset, two
        // margins and one dot.
        QCOMPARE(pageDotsReserve(0), 0.0);
        QCOMPARE(pageDotsReserve(1), 0.0);
        QCOMPARE(pageDotsReserve(2), kPageDotsBottom + 2 * kPageDotMargin + kPageDotSize);
    }

    // A column of the board moves below, or right of, a control floating over its corner,
    // and only where the control stands over it.
    void columnsClearAFloatingControl_data()
    {
        // The control spans x 12 to 52 and y 4 to 44; a column it overlaps gets both a top of 44
        // plus the gap and a left of 52 plus the gap, while a column already right of it or below
        // it keeps its own left or top.
        QTest::addColumn<QRectF>("column");
        QTest::addColumn<QRectF>("control");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        const QRectF back(12, 4, 40, 40);
        const double below = 44 + kFloatingControlGap;
        const double beside = 52 + kFloatingControlGap;
        // A column under the control or wider than it gets both clear positions; which one to use
        // is left to the caller.
        QTest::newRow("under the control") << QRectF(0, 0, 36, 160) << back << below << beside;
        QTest::newRow("wider than the control") << QRectF(0, 0, 300, 160) << back << below << beside;
        QTest::newRow("beside it") << QRectF(52, 0, 100, 160) << back << 0.0 << 52.0;
        QTest::newRow("below it") << QRectF(0, 44, 36, 100) << back << 44.0 << 0.0;
        // An empty control box leaves the column's top and left at 0.
        QTest::newRow("no control") << QRectF(0, 0, 36, 160) << QRectF() << 0.0 << 0.0;
    }
    void columnsClearAFloatingControl()
    {
        QFETCH(QRectF, column);
        QFETCH(QRectF, control);
        // QTEST compares with the column named in the row.
        QTEST(topClearOf(column, control), "top");
        QTEST(leftClearOf(column, control), "left");
    }

    // My hand's row on the wide board ends before the page's button: its pearls overlap
    // closer, down to a third of each, then narrow.
    void wideHandRowStopsAtTheButton_data()
    {
        // With pearls 50 wide the usual step is two thirds, so five pearls want 50 + 4 × 33.33 =
        // 183.33 and fit in 400; seven in 246 tighten the step to (246 − 50) / 6 = 32.67; seven in
        // 150 give (150 − 50) / 6 = 16.67, exactly a third; nine in 100 must narrow to w where w +
        // 8w/3 = 100, i.e. w ≈ 27.27.
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("room");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("pearl");
        QTest::newRow("fits") << 5 << 400.0 << 50 + 4 * 50 * 2.0 / 3 << 50.0;
        QTest::newRow("closer") << 7 << 246.0 << 246.0 << 50.0;
        QTest::newRow("at a third") << 7 << 150.0 << 150.0 << 50.0;
        QTest::newRow("past a third the pearls narrow") << 9 << 100.0 << 100.0 << 100 / (1 + 8 / 3.0);
        QTest::newRow("unbounded") << 9 << kUnlimited << 50 + 8 * 50 * 2.0 / 3 << 50.0;
        // A single pearl keeps its 50 width when the room allows, and narrows to the room itself,
        // 30, when it does not.
        QTest::newRow("one pearl in room") << 1 << 60.0 << 50.0 << 50.0;
        QTest::newRow("one pearl narrows") << 1 << 30.0 << 30.0 << 30.0;
    }
    void wideHandRowStopsAtTheButton()
    {
        QFETCH(int, count);
        QFETCH(double, room);
        QFETCH(double, width);
        QFETCH(double, pearl);
        // The pearl width asked for is always 50; only the count and room vary.
        const CardGrid row = wideMyHandRow(count, 50, room);
        QVERIFY2(near(row.size.width(), width), qPrintable(QString::number(row.size.width())));
        QCOMPARE(row.cards.size(), count);
        // The last card's right edge is the row's right edge, so the row's width is exactly what
        // its cards cover.
        QVERIFY(near(row.cards.last().right(), row.size.width()));
        QVERIFY2(near(row.cards.first().width(), pearl),
                 qPrintable(QString::number(row.cards.first().width())));
        // The row height follows the pearl's 43 by 69 shape at the width actually used, e.g. 27.27
        // wide gives about 43.76 high.
        QVERIFY(near(row.size.height(), pearl * 69.0 / 43));
        // The second card starts at least a third of a pearl in, which is the closest overlap the
        // row allows.
        if (count > 1)
            QVERIFY(row.cards[1].left() >= pearl / 3 - 1e-9);
    }

    // At 1024x600 the button is 48 square and 16 from the right and bottom edges, i.e.
    // (960,536,48,48).
    void wideHandRowRoomEndsAtTheButton()
    {
        const QRectF button = pageButtonCorner(QSizeF(1024, 600));
        QCOMPARE(button, QRectF(1024 - 16 - 48, 600 - 16 - 48, 48, 48));
        const QRectF area(704, 438, 320, 162);
        // The area spans y 438 to 600 and reaches under the button, so the room ends the gap
        // before the button's left; the expected value counts from x 710, which is 704 + 6.
        QCOMPARE(wideHandRowRoom(area, 6, button), button.left() - kPageButtonGap - 710);
        // An area from x 0 to 600 and y 0 to 162 never reaches the button, so the room is
        // unlimited.
        QCOMPARE(wideHandRowRoom(QRectF(0, 0, 600, 162), 6, button), kUnlimited);
        // An empty button box also leaves the room unlimited.
        QCOMPARE(wideHandRowRoom(area, 6, QRectF()), kUnlimited);
    }

    // 740x650 is not a compact size in sizeClasses, so its market row limit is unlimited and a
    // taller 740x700 window gives the same card widths, whereas the compact 1000x420 must give
    // smaller characters than 1000x600.
    void compactSpacingLimitsMarketRows()
    {
        // Without compact spacing the market widths do not depend on the height.
        const auto a = narrowBoardMeasures(QSizeF(740, 650), true, 0);
        const auto b = narrowBoardMeasures(QSizeF(740, 700), true, 0);
        QCOMPARE(a.marketRowHeightLimit, kUnlimited);
        QCOMPARE(a.characterCardWidth, b.characterCardWidth);
        QCOMPARE(a.pearlCardWidth, b.pearlCardWidth);
        // With it they shrink with the middle band.
        const auto c = narrowBoardMeasures(QSizeF(1000, 420), true, 0);
        const auto d = narrowBoardMeasures(QSizeF(1000, 600), true, 0);
        QVERIFY(c.characterCardWidth < d.characterCardWidth);
    }

    // Rows give the band size, the card widths wanted and whether the fit must shrink them; the
    // 221 high band is the market reference that narrowMeasures expects at 740x650.
    void marketFitsItsBand_data()
    {
        QTest::addColumn<QSizeF>("band");
        QTest::addColumn<double>("pearl");
        QTest::addColumn<double>("character");
        QTest::addColumn<bool>("shrinks");
        // The narrow board's frame: gaps 6/5/6/8, an actions column 110 x 78, Refresh and
        // Peek 28 high.
        QTest::newRow("room to spare: unchanged") << QSizeF(700, 600) << 60.0 << 80.0 << false;
        QTest::newRow("740x650's band of 221: shorter") << QSizeF(740, 221) << 110.0 << 130.0 << true;
        QTest::newRow("a narrow band: narrower") << QSizeF(380, 900) << 80.0 << 100.0 << true;
        QTest::newRow("the column alone is taller than the band") << QSizeF(700, 100) << 60.0 << 80.0 << true;
    }
    void marketFitsItsBand()
    {
        QFETCH(QSizeF, band);
        QFETCH(double, pearl);
        QFETCH(double, character);
        QFETCH(bool, shrinks);
        MarketBandFrame frame;
        frame.deckGap = 6;
        frame.cardGap = 5;
        frame.rowGap = 6;
        frame.actionsGap = 8;
        frame.actionsWidth = 110;
        frame.actionsHeight = 78;
        frame.refreshHeight = 28;
        frame.peekHeight = 28;
        // The fitted widths are fed back into marketBandContentSize so the checks compare the band
        // against what those widths really need.
        const MarketCardWidths fitted = fitMarketCards({pearl, character}, frame, band);
        const QSizeF need = marketBandContentSize(fitted, frame);
        if (!shrinks) {
            // With room to spare the wanted widths come back unchanged.
            QCOMPARE(fitted.pearl, pearl);
            QCOMPARE(fitted.character, character);
            return;
        }
        // One factor for both, the largest that fits: within a pixel of the band's edge.
        QVERIFY(fitted.pearl < pearl);
        // Both widths shrink by the same factor: the pearl ratio and the character ratio must
        // agree to 1e-9.
        QVERIFY(qAbs(fitted.pearl / pearl - fitted.character / character) < 1e-9);
        // The content height when both cards vanish: one deck's 4, half of Refresh 28 and of Peek
        // 28, the row gap 6 and the actions column 78, i.e. 116, so the 100 high band in the last
        // row is below it.
        const double fixedHeight = 4 + 14 + 6 + 14 + 78;
        if (band.height() <= fixedHeight) {
            // Nothing fits; the cards vanish rather than push the controls out.
            QVERIFY(fitted.pearl < 1);
            return;
        }
        QVERIFY(need.width() <= band.width() + 1e-6);
        QVERIFY(need.height() <= band.height() + 1e-6);
        // At least one side ends within a pixel of the band's edge, so the factor is the largest
        // that fits and not merely one that fits.
        QVERIFY(band.width() - need.width() < 1 || band.height() - need.height() < 1);
    }

    // Rows give a band height and whether fitMarketBand must pick the compact frame for cards
    // wanting 60 and 80.
    void lowBandTakesTheCompactFrame_data()
    {
        QTest::addColumn<QSizeF>("band");
        QTest::addColumn<bool>("compact");
        // Cards of 60 and 80 want 100 + 48 + 128 = 277 in height with the usual frame below.
        QTest::newRow("room to spare: the usual frame") << QSizeF(900, 400) << false;
        QTest::newRow("a little short: the cards give a little") << QSizeF(900, 250) << false;
        QTest::newRow("shorter: the cards would give more than a fifth") << QSizeF(900, 230) << true;
        // The usual frame's column alone is 90 high: the cards would keep too little.
        QTest::newRow("a low window's band") << QSizeF(900, 150) << true;
        QTest::newRow("lower still") << QSizeF(900, 110) << true;
        // The compact column is wider: on a narrow band it would leave the cards less.
        QTest::newRow("narrow and low: the usual frame") << QSizeF(330, 200) << false;
    }
    void lowBandTakesTheCompactFrame()
    {
        QFETCH(QSizeF, band);
        QFETCH(bool, compact);
        MarketBandFrame usual;
        usual.deckGap = 8;
        usual.cardGap = 6;
        usual.rowGap = 8;
        usual.actionsGap = 12;
        usual.actionsWidth = 110;
        usual.actionsHeight = 90; // name 20, lamps 20, 8, the voice buttons 42
        usual.refreshHeight = 48;
        usual.peekHeight = 32;
        MarketBandFrame small = usual;
        // The compact frame copies the usual one, then scales the row gap, Refresh and Peek by
        // shares, and trades a taller actions column for a wider and lower one.
        small.rowGap = usual.rowGap * kCompactRowGapShare;
        small.actionsWidth = 178; // the name and lamps 80, 8, the voice buttons 90
        small.actionsHeight = 42;
        small.refreshHeight = 48 * kCompactButtonShare;
        small.peekHeight = 32 * kCompactButtonShare;
        const MarketCardWidths cards{60, 80};

        // fitMarketBand reports which frame it took and the card widths fitted to it.
        const MarketBandFit fit = fitMarketBand(cards, usual, small, band);
        QCOMPARE(fit.compact, compact);
        // Whichever frame it takes, everything lies inside the band.
        const QSizeF need = marketBandContentSize(fit.cards, compact ? small : usual);
        QVERIFY2(need.width() <= band.width() + 1e-6 && need.height() <= band.height() + 1e-6,
                 qPrintable(QStringLiteral("%1x%2").arg(need.width()).arg(need.height())));
        QVERIFY(fit.cards.pearl > 0);
        // The other frame would not have left the cards larger when it was wanted.
        const MarketCardWidths other = fitMarketCards(cards, compact ? usual : small, band);
        // When the compact frame is chosen its characters must be strictly larger than the usual
        // frame would leave.
        if (compact)
            QVERIFY(fit.cards.character > other.character);
        else if (fit.cards.character < kLeastCardShareOfUsualFrame * cards.character)
            QVERIFY(fit.cards.character >= other.character);
    }

    // 144 is the character card's 140 plus its deck's 4, and 15 and 10 are half of the Refresh and
    // Peek heights, 30 and 20.
    void marketRowsSize()
    {
        MarketBandFrame frame;
        frame.deckGap = 12;
        frame.cardGap = 8;
        frame.rowGap = 12;
        frame.actionsGap = 16;
        frame.actionsWidth = 110;
        frame.actionsHeight = 60;
        frame.refreshHeight = 30;
        frame.peekHeight = 20;
        // Pearls 43 wide are 69 high, characters 90 wide 140 high; each deck adds 4.
        const QSizeF size = marketBandContentSize({43, 90}, frame);
        QCOMPARE(size.height(), 69 + 4 + 15 + 12 + 10 + 144.0);
        // Pearl row 43 + 4 + 12 + 4 x 51 = 263; character row 90 + 4 + 12 + 2 x 98 + 16 + 110 = 428.
        QCOMPARE(size.width(), 428.0);
        // A short card row leaves the actions column's height.
        QCOMPARE(marketBandContentSize({43, 20}, frame).height(), 69 + 4 + 15 + 12 + 10 + 60.0);
    }

    // In these rows the strip is 0.3 of the height within 180 to 260 (0.3 × 768 = 230.4), the
    // portal card is 0.42 of the strip, the hand pearl 0.72 of the portal card and the section 3.5
    // of it; the market row is (height − 2 × strip − 24) / 2 within 50 to 200, e.g. (600 − 360 −
    // 24) / 2 = 108 at 1024x600.
    void wideMeasures_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("strip");
        QTest::addColumn<double>("portal");
        QTest::addColumn<double>("hand");
        QTest::addColumn<double>("row");
        QTest::addColumn<double>("character");
        QTest::addColumn<double>("pearl");
        QTest::addColumn<double>("activated");
        QTest::addColumn<double>("section");
        QTest::addColumn<double>("side");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<double>("scale");
        // Characters are 9/14 of the row height and pearls 43/69 of it, capped at the portal card
        // width: 200 × 9 / 14 = 128.6 is held at 109.2.
        QTest::newRow("1920x1080") << QSizeF(1920, 1080) << 260.0 << 109.2 << 78.624 << 200.0 << 109.2
                                   << 109.2 << 98.28 << 382.2 << 716.4 << 10 << 1.35;
        // Past 1920 x 1080 every card keeps its cap (the strips at 260, the portal cards at
        // 0.42 of them, the market rows at 200 and their cards at the portal card's width);
        // only the side columns take the extra width.
        QTest::newRow("2560x1440: the caps hold, the side columns grow")
            << QSizeF(2560, 1440) << 260.0 << 109.2 << 78.624 << 200.0 << 109.2 << 109.2 << 98.28 << 382.2
            << 1036.4 << 15 << 1.35;
        // The side columns split what the window leaves after my portal info width (section plus
        // 105): (1366 − 443.688) / 2 = 461.156.
        QTest::newRow("1366x768") << QSizeF(1366, 768) << 230.4 << 96.768 << 69.673 << 141.6 << 91.029
                                  << 88.243 << 91.029 << 338.688 << 461.156 << 6 << 1.0;
        QTest::newRow("1024x600") << QSizeF(1024, 600) << 180.0 << 75.6 << 54.432 << 108.0 << 69.429 << 67.304
                                  << 69.429 << 264.6 << 327.2 << 6 << 1.0;
        QTest::newRow("1000x700") << QSizeF(1000, 700) << 210.0 << 88.2 << 63.504 << 128.0 << 82.286 << 79.768
                                  << 82.286 << 308.7 << 293.15 << 4 << 1.0;
        // 0.3 × 450 = 135 is raised to the strip's least 180, and (450 − 360 − 24) / 2 = 33 to the
        // row's least 50.
        QTest::newRow("800x450: strips at their least, rows at their least")
            << QSizeF(800, 450) << 180.0 << 75.6 << 54.432 << 50.0 << 32.143 << 31.159 << 32.143 << 264.6
            << 215.2 << 8 << 1.0;
    }
    void wideMeasures()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, strip);
        QFETCH(double, portal);
        QFETCH(double, hand);
        QFETCH(double, row);
        QFETCH(double, character);
        QFETCH(double, pearl);
        QFETCH(double, activated);
        QFETCH(double, section);
        QFETCH(double, side);
        QFETCH(int, perRow);
        QFETCH(double, scale);
        const WideBoardMeasures m = wideBoardMeasures(size);
        QVERIFY2(near(m.stripHeight, strip), qPrintable(QString::number(m.stripHeight)));
        QVERIFY2(near(m.portalCardWidth, portal), qPrintable(QString::number(m.portalCardWidth)));
        QVERIFY2(near(m.handPearlWidth, hand), qPrintable(QString::number(m.handPearlWidth)));
        // The hand pearl's height follows its 43 by 69 shape and its step is two thirds of its
        // width, e.g. 78.624 wide steps 52.416.
        QVERIFY(near(m.handPearlHeight, hand * 69 / 43));
        QVERIFY(near(m.handPearlStep, hand * 2 / 3));
        QVERIFY(near(m.referenceWidth, strip * 0.92));
        QVERIFY2(near(m.marketRowHeight, row), qPrintable(QString::number(m.marketRowHeight)));
        QVERIFY2(near(m.characterCardWidth, character), qPrintable(QString::number(m.characterCardWidth)));
        QVERIFY2(near(m.pearlCardWidth, pearl), qPrintable(QString::number(m.pearlCardWidth)));
        QVERIFY2(near(m.activatedCardWidth, activated), qPrintable(QString::number(m.activatedCardWidth)));
        QVERIFY2(near(m.portalSectionWidth, section), qPrintable(QString::number(m.portalSectionWidth)));
        // My portal info width is always the section width plus 105, which the side column figures
        // in the rows depend on.
        QVERIFY(near(m.myPortalInfoWidth, section + 105));
        QVERIFY2(near(m.sideColumnWidth, side), qPrintable(QString::number(m.sideColumnWidth)));
        QCOMPARE(m.myActivatedPerRow, perRow);
        QCOMPARE(m.scale, scale);
    }

    // The wide board needs a wide size, a local seat and at least one opponent; each row after the
    // first changes one of these.
    void boardChoice_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("hasMe");
        QTest::addColumn<int>("opponents");
        QTest::addColumn<bool>("wideBoard");
        QTest::newRow("desktop with opponents") << QSizeF(1920, 1080) << true << 2 << true;
        QTest::newRow("alone in the room") << QSizeF(1920, 1080) << true << 0 << false;
        QTest::newRow("no local seat") << QSizeF(1920, 1080) << false << 3 << false;
        QTest::newRow("portrait") << QSizeF(700, 1000) << true << 2 << false;
        QTest::newRow("landscape below 760") << QSizeF(740, 650) << true << 2 << false;
    }
    void boardChoice()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, hasMe);
        QFETCH(int, opponents);
        QFETCH(bool, wideBoard);
        QCOMPARE(usesWideBoard(size, hasMe, opponents), wideBoard);
    }

    void ordered_data()
    {
        QTest::addColumn<QStringList>("seats");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first seat") << QStringList{"a", "b", "c"} << "a" << QStringList{"b", "c"};
        QTest::newRow("middle seat wraps round")
            << QStringList{"a", "b", "c", "d", "e"} << "c" << QStringList{"d", "e", "a", "b"};
        QTest::newRow("last seat") << QStringList{"a", "b", "c"} << "c" << QStringList{"a", "b"};
        QTest::newRow("alone") << QStringList{"a"} << "a" << QStringList{};
        QTest::newRow("not seated: unchanged") << QStringList{"a", "b"} << "z" << QStringList{"a", "b"};
        QTest::newRow("no local seat: unchanged")
            << QStringList{"a", "b"} << QString() << QStringList{"a", "b"};
    }
    void ordered()
    {
        QFETCH(QStringList, seats);
        QFETCH(QString, me);
        QFETCH(QStringList, expected);
        // The global qualifier is needed because the fetched QStringList named seats hides the
        // helper function of the same name.
        const QList<PlayerPtr> players = ::seats(seats);
        // An empty id stands for no local seat and becomes a null player.
        const PlayerPtr mine = me.isEmpty() ? PlayerPtr{} : Seat{.id = me, .name = me}.build(false);
        QCOMPARE(idsOf(orderedOpponents(players, mine)), expected);
    }

    // Pages are the opponents divided by the per-page count, rounded up: three at two per page
    // make 2 pages, four at one make 4; with no opponents the per-page count stays 1 and the page
    // count is 0.
    void paging_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("opponents");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::newRow("wide: all at once") << QSizeF(1920, 1080) << 4 << 4 << 1;
        QTest::newRow("wide without opponents keeps one per page") << QSizeF(1920, 1080) << 0 << 1 << 0;
        QTest::newRow("tablet portrait, three") << QSizeF(700, 1000) << 3 << 2 << 2;
        QTest::newRow("phone and fold, two") << QSizeF(500, 900) << 2 << 2 << 1;
        QTest::newRow("fold with one opponent") << QSizeF(500, 900) << 1 << 1 << 1;
        QTest::newRow("phone only") << QSizeF(500, 580) << 4 << 1 << 4;
        QTest::newRow("landscape below 760") << QSizeF(740, 650) << 2 << 1 << 2;
        QTest::newRow("fold landscape") << QSizeF(700, 650) << 4 << 2 << 2;
    }
    void paging()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, opponents);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QCOMPARE(opponentsPerPage(size, opponents), perPage);
        QCOMPARE(opponentPageCount(opponents, perPage), pages);
    }

    // At 1920x1080 a lone opponent's portal starts after the side column and is as wide as my own
    // portal section.
    void wideOpponentCellsShareTheStrip()
    {
        const QSizeF size(1920, 1080);
        const WideBoardMeasures m = wideBoardMeasures(size);
        const auto one = wideOpponentCells(size, 1);
        QCOMPARE(one.size(), 1);
        QVERIFY(near(one[0].portalLeft, m.sideColumnWidth));
        QVERIFY(near(one[0].portalWidth, m.portalSectionWidth));
        QVERIFY(!one[0].tightStacking);
        // The lone opponent's activated panel starts right of his portal section and reaches
        // into the market band, but never past the bottom strip.
        QVERIFY(one[0].activatedLeft >= m.sideColumnWidth + m.myPortalInfoWidth);
        // The lone opponent's activated panel is at least one strip high and at most the window
        // height less one strip.
        QVERIFY(one[0].activatedHeight >= m.stripHeight);
        QVERIFY(one[0].activatedHeight <= 1080 - m.stripHeight);

        // Three opponents split 1920 into cells of 640, each stacking tightly with activated cards
        // at 0.75, a portal at most 65 percent of the cell and the activated panel ending at the
        // cell's right edge.
        const auto three = wideOpponentCells(size, 3);
        QCOMPARE(three.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(near(three[i].left, i * 640.0));
            QVERIFY(three[i].tightStacking);
            QCOMPARE(three[i].activatedScale, 0.75);
            QVERIFY(three[i].portalWidth <= 0.65 * 640 + 0.01);
            QVERIFY(near(three[i].activatedLeft + three[i].activatedWidth, 640));
        }
    }

    // The least widths used are 38 for the hand and 64 for the activated column; four opponents at
    // 1000 wide get cells of 250.
    void crowdedCellsGiveEachColumnItsLeastWidth_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("opponents");
        QTest::addColumn<bool>("widened"); // the plain shares fall short of the least widths
        // What "Hand" and the longest word of the activated label need at their sizes.
        QTest::newRow("four at 1000x700") << QSizeF(1000, 700) << 4 << true;
        QTest::newRow("four at 1024x600") << QSizeF(1024, 600) << 4 << true;
        QTest::newRow("three at 1000x700") << QSizeF(1000, 700) << 3 << true;
        QTest::newRow("two at 1920x1080") << QSizeF(1920, 1080) << 2 << false;
    }
    void crowdedCellsGiveEachColumnItsLeastWidth()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, opponents);
        QFETCH(bool, widened);
        // The needs go only into the second call, so the plain cells show what the shares alone
        // would give.
        const WideColumnNeeds needs{38, 64};
        const auto plain = wideOpponentCells(size, opponents);
        const auto cells = wideOpponentCells(size, opponents, needs);
        QCOMPARE(cells.size(), opponents);
        const double cw = size.width() / opponents;
        for (int i = 0; i < opponents; ++i) {
            const WideOpponentCell& c = cells[i];
            QVERIFY(c.handWidth >= needs.hand - 0.01);
            QVERIFY(c.activatedWidth >= needs.activated - 0.01);
            // The three columns tile the cell side by side, the last ending at the window's edge.
            QVERIFY(near(c.portalLeft, c.handWidth));
            QVERIFY(near(c.activatedLeft, c.portalLeft + c.portalWidth));
            QVERIFY(near(c.activatedLeft + c.activatedWidth, cw));
            QVERIFY(c.left + c.activatedLeft + c.activatedWidth <= size.width() + 0.01);
            QVERIFY(c.portalWidth > 0);
        }
        // The room comes from the portal section alone; where the shares suffice nothing moves.
        QCOMPARE(cells[0].portalWidth < plain[0].portalWidth - 0.01, widened);
        if (!widened) {
            QVERIFY(near(cells[0].handWidth, plain[0].handWidth));
            QVERIFY(near(cells[0].activatedWidth, plain[0].activatedWidth));
        }
        // A lone opponent's columns are wide: no least width applies.
        const auto one = wideOpponentCells(size, 1, needs);
        // With one opponent the hand column is the same with or without needs.
        QVERIFY(near(one[0].handWidth, wideOpponentCells(size, 1)[0].handWidth));
    }

    // Eight cards 60 wide in 211: the step is 45, so 60 + 3 × 45 = 195 fits four per row while a
    // fifth would need 240, giving two rows; the row step is 60 × 14 / 9 / 3 ≈ 31.11.
    void tightActivatedGridOverlaps()
    {
        // Three opponents: cards overlap by a quarter of their width, rows by two thirds of
        // their height.
        const CardGrid grid = wideActivatedGrid(8, 60, 16 + 60 + 3 * 45, true);
        QCOMPARE(grid.perRow, 4);
        QCOMPARE(grid.rows, 2);
        QVERIFY(near(grid.cards[1].left() - grid.cards[0].left(), 45));
        QVERIFY(near(grid.cards[4].top() - grid.cards[0].top(), 60 * 14.0 / 9 / 3));
        // The grid is only as wide as its cards, 195, not the 211 offered.
        QVERIFY(near(grid.size.width(), 60 + 3 * 45));
        // My own panel: the step is two thirds and rows stand apart.
        const CardGrid mine = wideActivatedGrid(3, 60, 1000, false);
        QCOMPARE(mine.rows, 1);
        // On my panel the step is two thirds of 60, so the second card starts at 40.
        QVERIFY(near(mine.cards[1].left(), 40));
        // No cards give an empty grid.
        QVERIFY(wideActivatedGrid(0, 60, 1000, false).cards.isEmpty());
        QCOMPARE(wideActivatedGrid(5, 60, 10, false).perRow, 1); // never fewer than one per row
    }

    // Four pearls 60 wide step by 40, making a row 60 + 3 × 40 = 180 wide and 60 × 69 / 43 ≈ 96.28
    // high.
    void handGrids()
    {
        const CardGrid row = wideMyHandRow(4, 60);
        QVERIFY(near(row.size.width(), 60 + 3 * 40));
        QVERIFY(near(row.size.height(), 60 * 69.0 / 43));
        QVERIFY(wideMyHandRow(0, 60).cards.isEmpty());
        // An opponent's backs wrap at the area's width.
        const CardGrid backs = wideOpponentHandGrid(7, 30, 30 + 2 * 20);
        // Seven backs 30 wide step by 20, so 30 + 2 × 20 = 70 fits three per row and needs three
        // rows; the fourth card opens the second row a third of a back's height down, about 16.05.
        QCOMPARE(backs.perRow, 3);
        QCOMPARE(backs.rows, 3);
        QVERIFY(near(backs.cards[3].top(), 30 * 69.0 / 43 / 3));
        QCOMPARE(wideOpponentHandGrid(3, 30, 0).perRow, 1); // unbounded area: one card wide
    }
};

// Runs under a core application without a GUI, which is enough for these slots since they only
// call layout functions.
QTEST_GUILESS_MAIN(TableLayoutRulesTest)
#include "tst_table_layout_rules.moc"
