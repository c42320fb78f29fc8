/*
 * Checks the geometry helpers that tell card flights where to land on the table: free functions
 * that place a card in my hand row, on an opponent's pearl stack, in a diamond fan, on a portal
 * board or in an activated row, and the TableRects object that reads rects from a FakeTableHost
 * and remembers them. Most slots are data driven: each row feeds a slot, a limit and table
 * measures into one helper and compares the optional rect it returns edge by edge within 1e-6. A
 * failing row prints the rect it got. rectMemory relies on the order set, ask, unset, ask again to
 * tell an answered rect from a remembered one.
 */
#include "fake_table_host.h"
#include "motion_fixtures.h"
#include "widgets/table/motion/table_rects.h"

#include <QtTest>

using namespace motion_test;
using Kind = TableKey::Kind;

namespace {

// True only when the optional holds a rect whose x, y, width and height each lie within 1e-6 of b.
// An empty optional never matches, so the tests that expect no rect check the optional itself.
bool near(const std::optional<QRectF>& a, const QRectF& b)
{
    return a && std::abs(a->x() - b.x()) < 1e-6 && std::abs(a->y() - b.y()) < 1e-6 &&
           std::abs(a->width() - b.width()) < 1e-6 && std::abs(a->height() - b.height()) < 1e-6;
}

// Formats the rect as "x,y wxh", or "none" when there is no rect, for the failure message of
// QVERIFY2.
QString text(const std::optional<QRectF>& r)
{
    return r ? QStringLiteral("%1,%2 %3x%4").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height())
             : QStringLiteral("none");
}

} // namespace

class TestTableRects : public QObject {
    Q_OBJECT

private slots:
    void handSlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("limit"); // 0: none
        QTest::addColumn<double>("wide");
        QTest::addColumn<QRectF>("expected");
        // The hand box at (10, 20), 43 wide: a narrow card is 43 x 69, stacked 0.33 x 69 apart.
        QTest::newRow("narrow, first slot") << 0 << 0 << 0.0 << QRectF(10, 20, 43, 69);
        // Narrow cards stack downward, so slot 7 lies 7 x 0.33 x 69 = 159.39 below the top of the
        // box.
        QTest::newRow("narrow, slot 7 below the hand")
            << 7 << 0 << 0.0 << QRectF(10, 20 + 7 * 0.33 * 69, 43, 69);
        // With a limit of 5 the highest slot used is 4, so slot 7 lands where slot 4 would: 20 + 4
        // x 0.33 x 69.
        QTest::newRow("narrow, slot 7 capped by a limit of 5")
            << 7 << 5 << 0.0 << QRectF(10, 20 + 4 * 0.33 * 69, 43, 69);
        // A wide card of 60 keeps the 43 x 69 shape, so it is 60 x 69 / 43 ≈ 96.28 high, and its
        // step is two thirds of 60, that is 40, giving x = 10 + 3 x 40 = 130 for slot 3.
        QTest::newRow("wide, cards two thirds apart")
            << 3 << 0 << 60.0 << QRectF(10 + 3 * 40, 20, 60, 60 * 69.0 / 43);
        QTest::newRow("wide, slot 7 to the right of the hand")
            << 7 << 0 << 60.0 << QRectF(10 + 7 * 40, 20, 60, 60 * 69.0 / 43);
        QTest::newRow("wide, capped") << 7 << 5 << 60.0 << QRectF(10 + 4 * 40, 20, 60, 60 * 69.0 / 43);
    }
    void handSlot()
    {
        QFETCH(int, slot);
        QFETCH(int, limit);
        QFETCH(double, wide);
        QFETCH(QRectF, expected);
        // The box is 43 wide like a narrow card and 300 high. A limit of 0 in the row is passed as
        // an empty optional, meaning no limit.
        const auto r = handSlotRect(QRectF(10, 20, 43, 300), slot,
                                    limit > 0 ? std::optional<int>(limit) : std::nullopt, wide);
        QVERIFY2(near(r, expected), qPrintable(text(r)));
        // Without a hand box there is no rect, whatever the other arguments are.
        QVERIFY(!handSlotRect(std::nullopt, 0, std::nullopt, 0));
    }

    // My hand's slot is the card the hand view draws there (it overlaps closer or shrinks by
    // itself); a slot it does not draw falls back to the plain row.
    void handTargetReadsTheDrawnCards_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("limit"); // 0: none
        QTest::addColumn<QRectF>("expected");
        // The view at (10, 20) draws three pearls 50 wide, 20 apart: tighter than 2/3 of 60.
        QTest::newRow("a drawn card") << 2 << 0 << QRectF(50, 20, 50, 80);
        // A limit of 3 caps slot 7 to slot 2, which is the third drawn card again.
        QTest::newRow("capped by the limit, then drawn") << 7 << 3 << QRectF(50, 20, 50, 80);
        // Slot 3 has no drawn card, so the answer is the wide row computed from the hand box: x =
        // 10 + 3 x 40.
        QTest::newRow("past the drawn cards: the plain row")
            << 3 << 0 << QRectF(10 + 3 * 40, 20, 60, 60 * 69.0 / 43);
    }
    void handTargetReadsTheDrawnCards()
    {
        QFETCH(int, slot);
        QFETCH(int, limit);
        QFETCH(QRectF, expected);
        FakeTableHost host;
        // A wide hand card width makes the fallback row the wide one used in the third row.
        host.tableMeasures.wideHandCardWidth = 60;
        const TableKey hand = TableKey::of(Kind::Hand);
        host.set(hand, QRectF(10, 20, 90, 80));
        // These are the rects the hand view reports as drawn, keyed by my hand; handTargetRect
        // reads them before it falls back to the row.
        host.cards.insert(hand, {QRectF(10, 20, 50, 80), QRectF(30, 20, 50, 80), QRectF(50, 20, 50, 80)});
        TableRects rects(host);
        const auto r = rects.handTargetRect(slot, limit > 0 ? std::optional<int>(limit) : std::nullopt);
        QVERIFY2(near(r, expected), qPrintable(text(r)));
    }

    void opponentPearlPlace_data()
    {
        QTest::addColumn<QRectF>("hand");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<double>("wide");
        QTest::addColumn<int>("players");
        QTest::addColumn<QRectF>("expected");
        // Narrow board, opponent card width 100: a pearl 34 wide, 34 x 69/43 high, backs 0.33 x 34 apart.
        const double a = 34;
        const double b = a * 69 / 43;
        const double step = 0.33 * a;
        // The 120 x 60 box is wider than tall, so pearls run sideways and sit centred in height: y
        // = (60 - 54.56) / 2 ≈ 2.72.
        QTest::newRow("no pearls: place 0, stacked sideways")
            << QRectF(0, 0, 120, 60) << 0 << 5 << 0.0 << 3 << QRectF(0, std::max(0.0, (60 - b) / 2), a, b);
        // Nine pearls with a limit of 5 cap at place 4, so x = 4 x 11.22 = 44.88.
        QTest::newRow("nine pearls, limit 5: place 4") << QRectF(0, 0, 120, 60) << 9 << 5 << 0.0 << 3
                                                       << QRectF(4 * step, std::max(0.0, (60 - b) / 2), a, b);
        // The 40 x 120 box is taller than wide, so the stack runs downward from y 10, and the last
        // of three pearls is place 2: y = 10 + 22.44.
        QTest::newRow("three pearls in a tall stack: the last one")
            << QRectF(5, 10, 40, 120) << 3 << 5 << 0.0 << 3 << QRectF(5, 10 + 2 * step, a, b);
        QTest::newRow("limit below 1 counts as 5") << QRectF(0, 0, 120, 60) << 7 << 0 << 0.0 << 3
                                                   << QRectF(4 * step, std::max(0.0, (60 - b) / 2), a, b);
        // Wide two-player board, hand width 60: a pearl 30 wide, the place after the last.
        const double wa = 30;
        const double wb = wa * 69 / 43;
        QTest::newRow("wide two players, no pearls: place 0")
            << QRectF(0, 0, 300, 100) << 0 << 5 << 60.0 << 2 << QRectF(0, 0, wa, wb);
        QTest::newRow("wide two players, nine pearls: place 4")
            << QRectF(0, 0, 300, 100) << 9 << 5 << 60.0 << 2 << QRectF(4 * 20, 0, wa, wb);
        // In a box 70 wide, places 0 to 2 start at x 0, 20 and 40, and the expected place 3 goes
        // back to x 0, a third of a pearl's height lower.
        QTest::newRow("wide two players, a narrow box wraps")
            << QRectF(0, 0, 70, 30) << 3 << 5 << 60.0 << 2 << QRectF(0, wb / 3, wa, wb);
    }
    void opponentPearlPlace()
    {
        QFETCH(QRectF, hand);
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(double, wide);
        QFETCH(int, players);
        QFETCH(QRectF, expected);
        TableMeasures m;
        m.opponentCardWidth = 100;
        m.wideHandCardWidth = wide;
        m.roomPlayerCount = players;
        // The final argument is the fallback area, which is empty here, so each row must be
        // answered from the hand box alone.
        const auto r = opponentPearlRect(hand, count, limit, m, std::nullopt);
        QVERIFY2(near(r, expected), qPrintable(text(r)));
    }

    void opponentPearlPlaceWithoutAHand()
    {
        TableMeasures m;
        m.opponentCardWidth = 50; // 0.34 x 50 is below 31
        // The pearl width floor these rows expect; 0.34 x 50 = 17 falls below it.
        const double a = 31;
        // With no hand box, the pearl is centred on the fallback area: its centre is (200, 150).
        QVERIFY(near(opponentPearlRect(std::nullopt, 2, 5, m, QRectF(100, 100, 200, 100)),
                     QRectF(200 - a / 2, 150 - a * 69 / 43 / 2, a, a * 69 / 43)));
        // A hand box only 4 wide is passed over, and the pearl is centred on the fallback area at
        // (5, 5).
        QVERIFY(near(opponentPearlRect(QRectF(0, 0, 4, 40), 2, 5, m, QRectF(0, 0, 10, 10)),
                     QRectF(5 - a / 2, 5 - a * 69 / 43 / 2, a, a * 69 / 43)));
        // With neither a hand box nor a fallback area there is no rect.
        QVERIFY(!opponentPearlRect(std::nullopt, 2, 5, m, std::nullopt));
        m.opponentCardWidth = 0;
        // A card width of 0 makes the pearl width use 130 in place of the card width.
        QCOMPARE(opponentPearlCardWidth(m), 0.34 * 130);
    }

    void diamondCard_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QRectF>("expected");
        // Three cards, each offset 10/31 of a card width from the one before, fill the 62 of the
        // stack: w3 = 62 x 31 / 51 ≈ 37.69.
        const double w3 = 62 / (1 + 2 * 10.0 / 31);
        // A lone card takes the whole width 62 and is 62 x 48 / 31 = 96 high, less than the box's
        // 100.
        QTest::newRow("a lone card is as wide as the stack") << 0 << 1 << QRectF(0, 0, 62, 96);
        QTest::newRow("count 0 too") << 0 << 0 << QRectF(0, 0, 62, 96);
        // The third card sits 2 x 10 / 31 x w3 ≈ 24.31 in.
        QTest::newRow("third of three") << 2 << 3 << QRectF(2 * 10 * w3 / 31, 3, w3, w3 * 48 / 31);
    }
    void diamondCard()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QRectF, expected);
        QVERIFY(near(diamondCardRect(QRectF(0, 0, 62, 100), index, count), expected));
    }

    // Where the portal board draws its cards: 16 apart in the middle of the mat, the mat
    // centred in the view; slot width 75 (the card's top 2 above the mat's).
    void portalSlot_data()
    {
        QTest::addColumn<QRectF>("board");
        QTest::addColumn<int>("slot");
        QTest::addColumn<double>("padding");
        QTest::addColumn<QRectF>("expected");
        // The slot height keeps a 193 x 300 shape: 75 x 300 / 193 ≈ 116.58.
        const double h = 75 * 300 / 193.0;
        // Two slots of 75 and the gap of 16 span 166, centred on x 200, so slot 0 starts at 117
        // and slot 1 at 117 + 91 = 208.
        QTest::newRow("wide view, slot 0") << QRectF(0, 0, 400, 200) << 0 << 0.0 << QRectF(117, -2, 75, h);
        QTest::newRow("wide view, slot 1") << QRectF(0, 0, 400, 200) << 1 << 0.0 << QRectF(208, -2, 75, h);
        // The padding moves the picture down by 14, from -2 to 12.
        QTest::newRow("the picture below the tiles' padding")
            << QRectF(0, 0, 400, 200) << 1 << 14.0 << QRectF(208, 12, 75, h);
        // In a view only 180 wide, the mat is 180 wide and ≈ 133.18 high, centred in the 160 of
        // height; the slots centre on x 100, so slot 0 starts at 17.
        const double matHeight = 180 * 1007 / 1361.0;
        QTest::newRow("narrow view: a smaller mat, centred")
            << QRectF(10, 0, 180, 160) << 0 << 0.0 << QRectF(17, (160 - matHeight) / 2 - 2, 75, h);
        // The view's offset (50, 30) and the padding 30 add to the wide-view rect: 208 + 50 = 258,
        // -2 + 30 + 30 = 58.
        QTest::newRow("moved with the view")
            << QRectF(50, 30, 400, 200) << 1 << 30.0 << QRectF(258, 58, 75, h);
    }
    void portalSlot()
    {
        QFETCH(QRectF, board);
        QFETCH(int, slot);
        QFETCH(double, padding);
        QFETCH(QRectF, expected);
        const auto r = portalSlotRect(board, slot, 75, padding);
        QVERIFY2(near(r, expected), qPrintable(text(r)));
        // Only slots 0 and 1 exist; slot 2, slot -1 and a missing board all give no rect.
        QVERIFY(!portalSlotRect(board, 2, 75, padding));
        QVERIFY(!portalSlotRect(board, -1, 75, padding));
        QVERIFY(!portalSlotRect(std::nullopt, 0, 75, padding));
    }

    void activatedCard_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("drawnWidth");
        QTest::addColumn<int>("card");
        QTest::addColumn<QRectF>("expected");
        // Cards: 1 plain, 2 blue, 3 plain, 4 wild pearl. Narrow order: 2, 4, 1, 3.
        const double w = 0.6 * 100;
        const double h = w * 14 / 9;
        // Card 2 has a lasting ability, so it comes first in the narrow order and takes place 0 at
        // the area's corner.
        QTest::newRow("narrow: a lasting ability first") << false << 0.0 << 2 << QRectF(10, 20, w, h);
        // Card 3 is fourth in the narrow order: x = 10 + 3 x 0.66 x 60 = 128.8.
        QTest::newRow("narrow: a plain card after the others")
            << false << 0.0 << 3 << QRectF(10 + 3 * 0.66 * w, 20, w, h);
        // A tall window draws the row 1.2 times larger than 0.6 of a portal card.
        QTest::newRow("narrow, tall window: the card as drawn")
            << false << 72.0 << 4 << QRectF(10 + 0.66 * 72, 20, 72, 72 * 14.0 / 9);
        // A card id that is not in the list gets the whole area passed in.
        QTest::newRow("narrow: not in the list, the whole area")
            << false << 0.0 << 9 << QRectF(10, 20, 300, 80);
        // In the wide board card 4 is fourth in list order, so it opens the second row of 3, 132
        // lower.
        QTest::newRow("wide: list order in rows of 3") << true << 0.0 << 4 << QRectF(10, 20 + 132, 80, 124);
        QTest::newRow("wide: second place") << true << 0.0 << 2 << QRectF(10 + 53, 20, 80, 124);
    }
    void activatedCard()
    {
        QFETCH(bool, wide);
        QFETCH(double, drawnWidth);
        QFETCH(int, card);
        QFETCH(QRectF, expected);
        TableMeasures m;
        m.portalCardWidth = 100;
        m.activatedCardWidth = drawnWidth;
        // A wide hand card width above 0 selects the wide board's layout.
        m.wideHandCardWidth = wide ? 60 : 0;
        const QList<CharacterPtr> activated{character(1, std::nullopt),
                                            character(2, QStringLiteral("onesAsEights")),
                                            character(3, std::nullopt),
                                            std::make_shared<const CharacterCard>(CharacterCard{
                                                .id = 4, .wildPearl = QJsonObject{{"type", "any"}}})};
        const auto r = activatedCardRect(QRectF(10, 20, 300, 80), card, activated, m);
        QVERIFY2(near(r, expected), qPrintable(text(r)));
    }

    void opponentPortalShape_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("solo");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("padding");
        QTest::newRow("strip, large, solo") << false << true << true << 88.0 << 30.0;
        QTest::newRow("strip, large") << false << true << false << 70.0 << 20.0;
        QTest::newRow("strip, solo") << false << false << true << 70.0 << 30.0;
        QTest::newRow("strip") << false << false << false << 60.0 << 14.0;
        QTest::newRow("wide board") << true << true << true << 100.0 << 30.0;
        QTest::newRow("wide board, small") << true << false << false << 100.0 << 30.0;
    }
    void opponentPortalShape()
    {
        QFETCH(bool, wide);
        QFETCH(bool, large);
        QFETCH(bool, solo);
        // The card width given is 100, so each row reads the width and tile padding chosen for the
        // strip or wide board, large or small, solo or not.
        const OpponentPortalSlot shape = opponentPortalSlot(100, wide, large, solo);
        QTEST(shape.cardWidth, "width");
        QTEST(shape.tileTopPadding, "padding");
    }

    void fallbacksOfTheDeckDraw()
    {
        // For a 1000 x 500 table, the source is an 84 x 56 rect centred on (120, 260) and the
        // target one centred on (780, 240).
        QCOMPARE(pearlDeckDrawFallbackSource(QSizeF(1000, 500)), QRectF(120 - 42, 260 - 28, 84, 56));
        QCOMPARE(pearlDeckDrawFallbackTarget(QSizeF(1000, 500)), QRectF(780 - 42, 240 - 28, 84, 56));
    }

    // The memory of rects: kept only for rects larger than 1 x 1; an opponent's hand is
    // never answered from it.
    void rectMemory()
    {
        FakeTableHost host;
        TableRects rects(host);
        const TableKey deck = TableKey::of(Kind::PearlDeck);
        QVERIFY(!rects.rectFor(deck));
        host.set(deck, QRectF(1, 2, 30, 40));
        QCOMPARE(*rects.rectFor(deck), QRectF(1, 2, 30, 40));
        // A rect only 1 high is answered while the host has it, but it does not replace the
        // remembered 30 x 40 one.
        host.set(deck, QRectF(5, 5, 30, 1));
        QCOMPARE(*rects.rectFor(deck), QRectF(5, 5, 30, 1)); // answered, not kept
        host.unset(deck);
        // The host no longer has the deck, so the remembered rect is answered.
        QCOMPARE(*rects.rectFor(deck), QRectF(1, 2, 30, 40));
        QCOMPARE(*rects.rectForPearlDeck(), QRectF(1, 2, 30, 40));

        host.set(TableKey::handOf(QStringLiteral("p2")), QRectF(0, 0, 50, 50));
        QVERIFY(rects.rectForOpponentHand(QStringLiteral("p2")));
        host.unset(TableKey::handOf(QStringLiteral("p2")));
        // An opponent's hand is asked for through rectForOpponentHand, which gives nothing once
        // the host drops it, while rectFor on the same key still answers from memory.
        QVERIFY(!rects.rectForOpponentHand(QStringLiteral("p2")));
        QVERIFY(rects.rectFor(TableKey::handOf(QStringLiteral("p2"))));

        // With the fake host, a rect at (50, 40) maps to (10, 10) in overlay coordinates.
        QCOMPARE(rects.toOverlay(QRectF(50, 40, 10, 10)), QRectF(10, 10, 10, 10));
    }
};

QTEST_MAIN(TestTableRects)
#include "tst_table_rects.moc"
