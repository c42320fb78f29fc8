#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/motion_layer.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using widgets_test::ManualAnimationTime;

namespace {

bool near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

FlyingCardSetup pearlSetup()
{
    FlyingCardSetup setup;
    setup.frontAsset = QStringLiteral("assets/scans/pearls/pearl_5.webp");
    setup.backAsset = QStringLiteral("assets/scans/backs/pearl_back.webp");
    setup.aspect = 43.0 / 69.0;
    setup.from = QRectF(100, 300, 86, 138);
    setup.to = QRectF(600, 100, 43, 69);
    setup.durationMs = 640;
    return setup;
}

} // namespace

class TestFlyingCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AssetFiles::setRootFolder(sourceAssetRoot()); }

    void showcasePoses_data()
    {
        QTest::addColumn<double>("k");
        QTest::addColumn<QRectF>("box");
        // from (100, 300, 86 x 138), scale 2.2, lift 70: centre (143, 369).
        QTest::newRow("start: the card where it lies") << 0.0 << QRectF(100, 300, 86, 138);
        QTest::newRow("halfway: 1.6 times, 35 up")
            << 0.5 << QRectF(143 - 86 * 1.6 / 2, 369 - 138 * 1.6 / 2 - 35, 86 * 1.6, 138 * 1.6);
        QTest::newRow("grown: 2.2 times, 70 up")
            << 1.0 << QRectF(143 - 86 * 2.2 / 2, 369 - 138 * 2.2 / 2 - 70, 86 * 2.2, 138 * 2.2);
    }
    void showcasePoses()
    {
        QFETCH(double, k);
        QFETCH(QRectF, box);
        FlyingCardSetup setup = pearlSetup();
        setup.showcaseScale = 2.2;
        setup.showcaseLift = 70;
        const FlyingCardPose pose = showcasePose(setup, k);
        QVERIFY2(near(pose.box, box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(pose.box.x())
                                                     .arg(pose.box.y())
                                                     .arg(pose.box.width())
                                                     .arg(pose.box.height())));
        QVERIFY(pose.face);
        QVERIFY(pose.showcase);
        QCOMPARE(pose.angle, 0.0);
        if (k == 1.0)
            QVERIFY(near(showcaseEndRect(setup), box));
    }

    void flightPoses_data()
    {
        QTest::addColumn<bool>("flip");
        QTest::addColumn<double>("t");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("face");
        const double pi = std::numbers::pi;
        QTest::newRow("start") << false << 0.0 << QRectF(100, 300, 86, 138) << 1.0 << 1.0 << 0.0 << true;
        QTest::newRow("middle: 34 above the line, 1.08, 0.96")
            << false << 0.5 << QRectF(350, 200 - 34, 64.5, 103.5) << 1.08 << 0.96 << 0.0 << true;
        QTest::newRow("landing: on the target, 0.92")
            << false << 1.0 << QRectF(600, 100, 43, 69) << 1.0 << 0.92 << 0.0 << true;
        QTest::newRow("turning, start: the back, half a turn")
            << true << 0.0 << QRectF(100, 300, 86, 138) << 1.0 << 1.0 << pi << false;
        QTest::newRow("turning, edge on: still the back")
            << true << 0.5 << QRectF(350, 166, 64.5, 103.5) << 1.08 << 0.96 << pi / 2 << false;
        QTest::newRow("turning, past half: the face")
            << true << 0.75 << QRectF(475, 150 - 34 * std::sin(pi * 0.75), 53.75, 86.25)
            << 1 + 0.08 * std::sin(pi * 0.75) << 0.94 << pi / 4 << true;
        QTest::newRow("turning, landed flat face up")
            << true << 1.0 << QRectF(600, 100, 43, 69) << 1.0 << 0.92 << 0.0 << true;
    }
    void flightPoses()
    {
        QFETCH(bool, flip);
        QFETCH(double, t);
        QFETCH(QRectF, box);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QFETCH(double, angle);
        QFETCH(bool, face);
        FlyingCardSetup setup = pearlSetup();
        setup.flipFromBack = flip;
        const FlyingCardPose pose = flightPose(setup, setup.from, t);
        QVERIFY(near(pose.box, box));
        QVERIFY(std::abs(pose.scale - scale) < 1e-9);
        QVERIFY(std::abs(pose.opacity - opacity) < 1e-9);
        QVERIFY(std::abs(pose.angle - angle) < 1e-9);
        QCOMPARE(pose.face, face);
        QVERIFY(!pose.showcase);
    }

    void cardKeepsItsAspectInsideItsBox()
    {
        FlyingCardPose pose;
        pose.box = QRectF(0, 0, 100, 100);
        QVERIFY(near(pose.cardRect(43.0 / 69.0), QRectF(50 - 100 * 43.0 / 69 / 2, 0, 100 * 43.0 / 69, 100)));
        pose.scale = 2;
        QVERIFY(near(pose.cardRect(2.0), QRectF(-50, 0, 200, 100)));
    }

    // A turn about the vertical centre line in perspective: edge on at a quarter turn,
    // mirrored at half a turn, and the side that comes forward is drawn larger.
    void perspectiveTurn()
    {
        const QPointF c(100, 100);
        QVERIFY(flipTransform(c, 0).isIdentity());
        const QRectF card(60, 40, 80, 120);
        QVERIFY(flipTransform(c, std::numbers::pi / 2).mapRect(card).width() < 1e-6);
        const QPointF right = flipTransform(c, std::numbers::pi).map(QPointF(140, 100));
        QVERIFY(std::abs(right.x() - 60) < 1e-6);
        const QTransform quarter = flipTransform(c, std::numbers::pi / 4);
        QVERIFY(quarter.type() == QTransform::TxProject);
        const double rightEdge = quarter.map(QPointF(140, 160)).y() - quarter.map(QPointF(140, 40)).y();
        const double leftEdge = quarter.map(QPointF(60, 160)).y() - quarter.map(QPointF(60, 40)).y();
        QVERIFY(rightEdge > 120 && leftEdge < 120);
        QCOMPARE(quarter.map(c), c);
    }

    // The course of a flight on the layer: showcase, hold and flight, in that order; the
    // callback comes once, after the card is off the layer.
    void course_data()
    {
        QTest::addColumn<int>("showcaseMs");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("no showcase: flies from its first frame") << 0 << 0;
        QTest::newRow("showcase without hold") << 180 << 0;
        QTest::newRow("showcase and hold") << 180 << 500;
    }
    void course()
    {
        QFETCH(int, showcaseMs);
        QFETCH(int, holdMs);
        ManualAnimationTime time(10);
        MotionLayer layer;
        layer.resize(800, 600);
        FlyingCardSetup setup = pearlSetup();
        setup.showcaseMs = showcaseMs;
        setup.showcaseHoldMs = holdMs;
        setup.showcaseScale = 2.2;
        setup.showcaseLift = 70;
        auto card = std::make_unique<FlyingCard>(setup);
        FlyingCard* raw = card.get();
        int done = 0;
        int onLayerWhenDone = -1;
        card->setOnDone([&] {
            ++done;
            onLayerWhenDone = layer.itemCount();
        });
        layer.add(std::move(card));
        const FlyingCard::Phase first =
            showcaseMs > 0 ? FlyingCard::Phase::Showcase : FlyingCard::Phase::Flying;
        QCOMPARE(raw->phase(), first);
        int flown = 0;
        if (showcaseMs > 0) {
            time.advance(showcaseMs - 10);
            QCOMPARE(raw->phase(), FlyingCard::Phase::Showcase);
            time.advance(10);
            QCOMPARE(raw->phase(), holdMs > 0 ? FlyingCard::Phase::Holding : FlyingCard::Phase::Flying);
            if (holdMs > 0) {
                QVERIFY(near(raw->pose().box, showcaseEndRect(setup)));
                time.advance(holdMs);
                QCOMPARE(raw->phase(), FlyingCard::Phase::Flying);
            }
            // The flight leaves from the enlarged, raised card.
            QVERIFY(near(raw->pose().box, showcaseEndRect(setup)));
        } else {
            time.advance(10);
            QVERIFY(raw->pose().box.x() > setup.from.x());
            flown = 10;
        }
        time.advance(setup.durationMs - 10 - flown);
        QCOMPARE(done, 0);
        time.advance(10);
        QCOMPARE(done, 1);
        QCOMPARE(onLayerWhenDone, 0);
        time.advance(1000);
        QCOMPARE(done, 1);
    }

    // Key frames of flights over a plain board, for looking at.
    void keyFrames()
    {
        ManualAnimationTime time(10);
        widgets_test::HostWindow window(QSize(900, 600));
        auto* board = new TableBackground(nullptr, &window);
        board->setGeometry(window.rect());
        board->show();
        auto* layer = new MotionLayer(&window);
        layer->setGeometry(window.rect());
        layer->show();

        FlyingCardSetup pearl = pearlSetup();
        pearl.from = QRectF(90, 380, 86, 138);
        pearl.to = QRectF(640, 90, 86, 138);
        pearl.flipFromBack = true;
        layer->add(std::make_unique<FlyingCard>(pearl));

        FlyingCardSetup character;
        character.frontAsset = QStringLiteral("assets/scans/characters/alchemist_01.webp");
        character.backAsset = QStringLiteral("assets/scans/backs/character_back.webp");
        character.aspect = 9.0 / 14.0;
        character.from = QRectF(420, 420, 90, 140);
        character.to = QRectF(120, 60, 90, 140);
        character.durationMs = 580;
        character.showcaseMs = 300;
        character.showcaseHoldMs = 200;
        character.showcaseScale = 2.2;
        character.showcaseLift = 90;
        layer->add(std::make_unique<FlyingCard>(character));

        const QList<QPair<int, QString>> frames{
            {0, "start"},          {250, "back_turning"}, {320, "middle_and_showcase"},
            {330, "flip_edge_on"}, {380, "face_turning"}, {500, "after_flip"},
            {1000, "landing"}};
        int now = 0;
        for (const auto& [at, name] : frames) {
            time.advance(at - now);
            now = at;
            widgets_test::savePng(&window, QStringLiteral("motion"), QStringLiteral("flight_") + name);
        }
        QCOMPARE(layer->itemCount(), 1); // the character, still flying
        time.advance(1000);
        QCOMPARE(layer->itemCount(), 0);
    }
};

QTEST_MAIN(TestFlyingCard)
#include "tst_flying_card.moc"
