// The measures and visibility rules of the card tiles, stacks and portal mat.

#include "support/card_fixtures.h"
#include "widgets/cards/card_geometry.h"

#include <QtTest>

using namespace card_fixtures;

// Registers std::optional<int> as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<int>)

class TestCardGeometry : public QObject {
    Q_OBJECT

private slots:
    void bonusPearlLabels_data();
    void bonusPearlLabels();
    void diamondStacks_data();
    void diamondStacks();
    void pearlBackStacks_data();
    void pearlBackStacks();
    void handStacks_data();
    void handStacks();
    void activatedOrderPutsLastingCardsFirst();
    void activatedRowSize();
    void handTileKeepsItsHeightWhenSelected();
    void portalSurface_data();
    void portalSurface();
    void portalMat_data();
    void portalMat();
    void bubbleShifts_data();
    void bubbleShifts();
    void characterTileTaps_data();
    void characterTileTaps();
    void portalArt_data();
    void portalArt();
};

// A choice list joins its values with '/', any gives "?", and fixed gives its value. A choice
// without a list, or an unknown type, falls back to value, and 6.0 prints as "6".
void TestCardGeometry::bonusPearlLabels_data()
{
    QTest::addColumn<QJsonObject>("wild");
    QTest::addColumn<QString>("label");
    QTest::newRow("choice 2 and 5") << wildChoice({2, 5}) << "2/5";
    QTest::newRow("choice 1 and 8") << wildChoice({1, 8}) << "1/8";
    QTest::newRow("any") << wildAny() << "?";
    QTest::newRow("fixed 3") << wildFixed(3) << "3";
    QTest::newRow("choice without a list reads its value")
        << QJsonObject{{"type", "choice"}, {"value", 4}} << "4";
    QTest::newRow("unknown type reads its value") << QJsonObject{{"type", "odd"}, {"value", 7}} << "7";
    QTest::newRow("whole number sent as real") << QJsonObject{{"type", "fixed"}, {"value", 6.0}} << "6";
}

void TestCardGeometry::bonusPearlLabels()
{
    QFETCH(QJsonObject, wild);
    QFETCH(QString, label);
    QCOMPARE(bonusPearlLabel(wild), label);
}

// The sizes follow width 31 + 10·(n − 1) and height 48 + 1.5·n, where n is the number of cards
// sized for. Twelve diamonds size eight, giving 101 by 60, and zero diamonds size as one card. A
// visible count of 0 or −1 draws nothing but keeps the size of the full count, while 2 of 5 sizes
// for two.
void TestCardGeometry::diamondStacks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::optional<int>>("visible");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<QSizeF>("size");
    const double h = 48.0;
    const double step = 10.0;
    QTest::newRow("twelve draws eight") << 12 << std::optional<int>() << 8 << QSizeF(31 + 7 * step, h + 12);
    QTest::newRow("three") << 3 << std::optional<int>() << 3 << QSizeF(31 + 2 * step, h + 4.5);
    QTest::newRow("none visible keeps the reserve")
        << 3 << std::optional<int>(0) << 0 << QSizeF(31 + 2 * step, h + 4.5);
    QTest::newRow("none at all is one card's place") << 0 << std::optional<int>() << 0 << QSizeF(31, h + 1.5);
    QTest::newRow("two of five visible") << 5 << std::optional<int>(2) << 2 << QSizeF(31 + step, h + 3);
    QTest::newRow("negative visible draws none")
        << 2 << std::optional<int>(-1) << 0 << QSizeF(31 + step, h + 3);
}

void TestCardGeometry::diamondStacks()
{
    QFETCH(int, count);
    QFETCH(std::optional<int>, visible);
    QFETCH(int, drawn);
    QFETCH(QSizeF, size);
    const StackLayout layout = diamondStackLayout(count, visible, 31);
    QCOMPARE(layout.cards.size(), drawn);
    QCOMPARE(layout.size, size);
    // Each card after the first is offset 10 right and 1.5 down from the one before it.
    if (drawn > 1) {
        QCOMPARE(layout.cards[1].topLeft(), QPointF(10, 1.5));
    }
}

// Cards overlap by 0.33 of the card's length along the stack, and at most ten are drawn. Fourteen
// vertical cards give 48 + 9 × 15.84 = 190.56. drawnCount cards are drawn; when some pearls are
// still incoming and none have landed, one card's place is kept and keyed stays true, while no
// pearls at all gives keyed false.
void TestCardGeometry::pearlBackStacks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawnCount");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("keyed");
    const double w = 31;
    const double h = 48;
    QTest::newRow("fourteen draws ten, vertical")
        << 14 << 14 << false << 10 << QSizeF(w, h + 9 * 0.33 * h) << true;
    QTest::newRow("three horizontal") << 3 << 3 << true << 3 << QSizeF(w + 2 * 0.33 * w, h) << true;
    QTest::newRow("two of two incoming: one card's landing place")
        << 2 << 0 << false << 0 << QSizeF(w, h) << true;
    QTest::newRow("no pearls: no landing place") << 0 << 0 << false << 0 << QSizeF(w, h) << false;
    QTest::newRow("one of three still incoming") << 3 << 2 << false << 2 << QSizeF(w, h + 0.33 * h) << true;
}

void TestCardGeometry::pearlBackStacks()
{
    QFETCH(int, count);
    QFETCH(int, drawnCount);
    QFETCH(bool, horizontal);
    QFETCH(int, drawn);
    QFETCH(QSizeF, size);
    QFETCH(bool, keyed);
    const StackLayout layout = pearlBackStackLayout(count, drawnCount, 31, horizontal);
    QCOMPARE(layout.cards.size(), drawn);
    // Products of 0.33 are not exact in binary, so sizes are compared within a tolerance.
    QVERIFY(qAbs(layout.size.width() - size.width()) < 1e-9);
    QVERIFY(qAbs(layout.size.height() - size.height()) < 1e-9);
    QCOMPARE(layout.keyed, keyed);
}

// Hand cards are 43 by 69, and each card after the first adds 0.33 × 69 = 22.77, so three cards
// stand 114.54 high. A nonzero count of backs is drawn instead of the faces, so one face with four
// backs draws four.
void TestCardGeometry::handStacks_data()
{
    QTest::addColumn<int>("hand");
    QTest::addColumn<int>("backs");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<double>("height");
    const double h = 69;
    QTest::newRow("empty") << 0 << 0 << 0 << 0.0;
    QTest::newRow("one shows whole") << 1 << 0 << 1 << h;
    QTest::newRow("three overlap by thirds") << 3 << 0 << 3 << h + 2 * 0.33 * h;
    QTest::newRow("backs replace the faces") << 1 << 4 << 4 << h + 3 * 0.33 * h;
}

void TestCardGeometry::handStacks()
{
    QFETCH(int, hand);
    QFETCH(int, backs);
    QFETCH(int, drawn);
    QFETCH(double, height);
    const StackLayout layout = handPearlLayout(43, hand, backs);
    QCOMPARE(layout.cards.size(), drawn);
    QVERIFY(qAbs(layout.size.height() - height) < 1e-9);
    if (drawn > 1) {
        QVERIFY(qAbs(layout.cards[1].top() - 0.33 * 69) < 1e-9);
    }
}

// Cards with a blue or wild field come first, in their given order, followed by the plain cards in
// theirs, which gives ids 2, 4, 1, 3.
void TestCardGeometry::activatedOrderPutsLastingCardsFirst()
{
    CharacterSpec plain1{.id = 1, .name = "plain1"};
    CharacterSpec blue{.id = 2, .name = "blue", .blue = QStringLiteral("onesAsEights")};
    CharacterSpec plain2{.id = 3, .name = "plain2"};
    CharacterSpec wild{.id = 4, .name = "wild", .wild = wildFixed(3)};
    const QList<CharacterPtr> order =
        activatedDisplayOrder({character(plain1), character(blue), character(plain2), character(wild)});
    QList<int> ids;
    for (const CharacterPtr& card : order) {
        ids << card->id;
    }
    QCOMPARE(ids, (QList<int>{2, 4, 1, 3}));
}

// Cards step right by 0.66 of their width. Three cards 60 wide span 60 + 2 × 39.6 = 139.2, and the
// row is 60 × 1120/720 high.
void TestCardGeometry::activatedRowSize()
{
    QCOMPARE(activatedStackLayout(0, 60).cards.size(), 0);
    const StackLayout layout = activatedStackLayout(3, 60);
    QCOMPARE(layout.cards.size(), 3);
    QVERIFY(qAbs(layout.size.width() - (2 * 0.66 * 60 + 60)) < 1e-9);
    QVERIFY(qAbs(layout.size.height() - 60 * 1120.0 / 720.0) < 1e-9);
    QVERIFY(qAbs(layout.cards[2].left() - 2 * 0.66 * 60) < 1e-9);
}

// An 84 tile insets its card by 4 on each side, giving 76 wide. Selecting the tile shrinks only
// the picture, which stays inside the card at least 10 narrower and keeps the 43:69 ratio, so the
// tile's size never changes.
void TestCardGeometry::handTileKeepsItsHeightWhenSelected()
{
    const HandPearlTileGeometry plain = handPearlTileGeometry(84, false);
    const HandPearlTileGeometry selected = handPearlTileGeometry(84, true);
    QCOMPARE(plain.size, selected.size);
    QCOMPARE(plain.card, QRectF(4, 4, 76, 76 * 69.0 / 43.0));
    QCOMPARE(plain.picture, plain.card);
    QVERIFY(plain.card.contains(selected.picture));
    QVERIFY(selected.picture.width() <= 76 - 10 + 1e-9);
    QVERIFY(qAbs(selected.picture.width() / selected.picture.height() - 43.0 / 69.0) < 1e-9);
}

// The rows fit height = width × 32/15 + extra and radius = width × 0.16; for example 121.5 gives
// 259.2 and 19.44. The marker is 25.6 at a width of 120 but 32 just above it.
void TestCardGeometry::portalSurface_data()
{
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<double>("extra");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("marker");
    QTest::newRow("150") << 150.0 << 0.0 << 320.0 << 24.0 << 0.0 << 32.0;
    QTest::newRow("120 is the small marker") << 120.0 << 0.0 << 256.0 << 19.2 << -0.8 << 25.6;
    QTest::newRow("just above 120") << 121.5 << 0.0 << 259.2 << 19.44 << -0.76 << 32.0;
    QTest::newRow("lifted portal") << 150.0 << -32.0 << 288.0 << 24.0 << 0.0 << 32.0;
}

void TestCardGeometry::portalSurface()
{
    QFETCH(double, cardWidth);
    QFETCH(double, extra);
    QFETCH(double, height);
    QFETCH(double, radius);
    QFETCH(double, top);
    QFETCH(double, marker);
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(cardWidth, extra);
    QVERIFY(qAbs(metrics.height - height) < 1e-9);
    QVERIFY(qAbs(metrics.cornerRadius - radius) < 1e-9);
    QVERIFY(qAbs(metrics.cardTop - top) < 1e-9);
    QVERIFY(qAbs(metrics.markerSide - marker) < 1e-9);
}

// The mat keeps the 1361:1007 ratio inside the box. A 300 × 320 box gives a mat 300 wide and about
// 221.97 high, with its top at about 49.01.
void TestCardGeometry::portalMat_data()
{
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QRectF>("mat");
    const double r = 1361.0 / 1007.0;
    QTest::newRow("narrow box: full width, centred vertically")
        << QSizeF(300, 320) << QRectF(0, (320 - 300 / r) / 2, 300, 300 / r);
    QTest::newRow("wide box: height decides, centred horizontally")
        << QSizeF(800, 320) << QRectF((800 - 320 * r) / 2, 0, 320 * r, 320);
}

void TestCardGeometry::portalMat()
{
    QFETCH(QSizeF, box);
    QFETCH(QRectF, mat);
    const PortalMatLayout layout = portalMatLayout(box, 100, 0, 32);
    QVERIFY(qAbs(layout.mat.left() - mat.left()) < 1e-6);
    QVERIFY(qAbs(layout.mat.top() - mat.top()) < 1e-6);
    QVERIFY(qAbs(layout.mat.width() - mat.width()) < 1e-6);
    QVERIFY(qAbs(layout.mat.height() - mat.height()) < 1e-6);
    QVERIFY(qAbs(layout.mat.width() / layout.mat.height() - 1361.0 / 1007.0) < 1e-9);
    // Two slots of the card width, 16 apart, centred on the mat.
    const double m = (mat.width() - 216) / 2;
    QVERIFY(qAbs(layout.cardSlots[0].left() - m) < 1e-6);
    QVERIFY(qAbs(layout.cardSlots[1].left() - (m + 116)) < 1e-6);
    QCOMPARE(layout.marker, QRectF(6, 6, 32, 32));
}

// The bubble is centred over the card, at x = cardLeft + 38 − 120, and shifted to stay 10 inside
// each window edge. A card at 0 gives x = −82 and so a shift of 92, while a card at 92 lands
// exactly at 10 and needs no shift.
void TestCardGeometry::bubbleShifts_data()
{
    QTest::addColumn<double>("cardLeft");
    QTest::addColumn<double>("shift");
    // A 76-wide card under a 240-wide bubble in an 800-wide window.
    QTest::newRow("near the left edge") << 0.0 << 10 - (38 - 120.0);
    QTest::newRow("in the middle") << 400.0 << 0.0;
    QTest::newRow("near the right edge") << 724.0 << (790 - (724 + 38 + 120.0));
    QTest::newRow("exactly 10 from the left") << 92.0 << 0.0;
}

void TestCardGeometry::bubbleShifts()
{
    QFETCH(double, cardLeft);
    QFETCH(double, shift);
    QCOMPARE(bubbleShift(cardLeft, 76, 240, 800), shift);
    const double x = cardLeft + 38 - 120 + shift;
    QVERIFY(x >= 10 - 1e-9);
    QVERIFY(x + 240 <= 790 + 1e-9);
}

// A tap takes the character only when the slot has a card and the player has an action.
void TestCardGeometry::characterTileTaps_data()
{
    QTest::addColumn<bool>("hasCard");
    QTest::addColumn<bool>("hasAction");
    QTest::addColumn<bool>("takes");
    QTest::newRow("card and action") << true << true << true;
    QTest::newRow("emptied slot keeps its picture but is not takeable") << false << true << false;
    QTest::newRow("card without action") << true << false << false;
}

void TestCardGeometry::characterTileTaps()
{
    QFETCH(bool, hasCard);
    QFETCH(bool, hasAction);
    QFETCH(bool, takes);
    QCOMPARE(characterTileTakesTap(hasCard, hasAction), takes);
}

// Any name that is not a plain path under assets/ falls back to portal_1. That covers a ".." or
// "." part, a path outside assets, an absolute path and an empty name.
void TestCardGeometry::portalArt_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("drawn");
    const QString fallback = QStringLiteral("assets/scans/portals/portal_1.webp");
    QTest::newRow("shipped art") << "assets/scans/portals/portal_3.webp"
                                 << "assets/scans/portals/portal_3.webp";
    QTest::newRow("parent part") << "assets/../secret.webp" << fallback;
    QTest::newRow("dot part") << "assets/./scans/portals/portal_2.webp" << fallback;
    QTest::newRow("outside assets") << "scans/portals/portal_2.webp" << fallback;
    QTest::newRow("absolute") << "/etc/passwd" << fallback;
    QTest::newRow("empty") << "" << fallback;
}

void TestCardGeometry::portalArt()
{
    QFETCH(QString, named);
    QFETCH(QString, drawn);
    QCOMPARE(safePortalAsset(named), drawn);
}

// QTEST_APPLESS_MAIN creates no application object, because these functions only compute geometry.
QTEST_APPLESS_MAIN(TestCardGeometry)
#include "tst_card_geometry.moc"
