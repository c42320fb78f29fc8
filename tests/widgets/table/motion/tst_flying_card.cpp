/*
 * Tests the card-flight motion in two layers. First the pose functions on their own: the showcase
 * pose that grows and lifts a card in place, the flight pose that arcs, pulses, fades and
 * optionally turns it from its back, the aspect fit inside a pose box, and the perspective flip
 * transform. Then real FlyingCard items on a MotionLayer under manual animation time: the order of
 * showcase, hold and flight and the single done callback, prepared sprite sizes against per-frame
 * resampling, drawing kept inside the reported bounds, and sprite memory that lives only as long
 * as the flight. Some cases also save PNGs to the motion output folder.
 */
#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/score_gain_badge.h"
#include "widgets/table/motion/sprite_steps.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using widgets_test::ManualAnimationTime;

namespace {

// Compares each of x, y, width and height within 1e-6, so poses computed with doubles can be
// checked against hand-written rectangles.
bool near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

// A pearl flying from a rectangle twice the target size (86 x 138) to 43 x 69, with an aspect of
// 43/69 that matches both. The expected poses below are traced from these numbers.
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

// An image of `logical` size at `dpr`, a plain board colour under the motion.
QImage canvas(QSize logical, double dpr)
{
    // The buffer is allocated in device pixels: for example, 900 x 700 logical at dpr 2 gives 1800
    // x 1400. Setting the ratio afterwards lets painters keep working in logical coordinates.
    QImage image((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0x2d, 0x4a, 0x3a));
    return image;
}

// Paints `item` as the layer does. With `resampled`, through a painter that scales by a hair,
// so every frame resamples the large drawing into the exact place: the per-frame drawing the
// prepared sizes stand in for.
QImage painted(MotionItem& item, QSize logical, double dpr, bool resampled)
{
    // Each call starts from a fresh board-coloured canvas, so the pictures below differ only by
    // what the item painted.
    QImage image = canvas(logical, dpr);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (resampled)
        painter.scale(1 + 1e-9, 1 + 1e-9);
    item.paint(painter);
    return image;
}

// How far two pictures of one size lie apart: the mean of every pixel's largest channel
// difference, and the share of pixels more than 24 apart.
struct Difference {
    // The mean of the per-pixel channel maxima, from 0 to 255.
    double mean = 0;
    // The fraction, from 0 to 1, of pixels whose largest channel difference exceeds 24.
    double farShare = 0;
};

Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference d;
    // Pictures of different sizes count as entirely apart: a mean of 255 and every pixel far.
    if (a.size() != b.size())
        return Difference{255, 1};
    qint64 sum = 0;
    qint64 far = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Scanlines are read as QRgb, which fits the 32-bit premultiplied images made by canvas().
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The largest of the four channel differences stands for the pixel, so a change in
            // alpha alone also counts.
            const int diff =
                std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            sum += diff;
            far += diff > 24 ? 1 : 0;
        }
    }
    const double count = double(a.width()) * a.height();
    d.mean = double(sum) / count;
    d.farShare = double(far) / count;
    return d;
}

} // namespace

class TestFlyingCard : public QObject {
    Q_OBJECT

private slots:
    // Points asset lookup at the source tree, so the pearl and character scans used below can
    // load.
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
        // The showcase pose is always face up, flat (angle 0) and marked as showcase. At k = 1 it
        // must equal showcaseEndRect, the rectangle the flight later starts from.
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
        // Box, scale, opacity, angle and face at time t of the flight, with and without turning
        // from the back.
        QTest::newRow("start") << false << 0.0 << QRectF(100, 300, 86, 138) << 1.0 << 1.0 << 0.0 << true;
        // At t = 0.5 the box is the linear midpoint of from and to: (350, 200, 64.5 × 103.5). It
        // is raised by 34·sin(πt) = 34, with a scale pulse of 1 + 0.08·sin(πt) = 1.08 and an
        // opacity of 1 − 0.08t = 0.96.
        QTest::newRow("middle: 34 above the line, 1.08, 0.96")
            << false << 0.5 << QRectF(350, 200 - 34, 64.5, 103.5) << 1.08 << 0.96 << 0.0 << true;
        QTest::newRow("landing: on the target, 0.92")
            << false << 1.0 << QRectF(600, 100, 43, 69) << 1.0 << 0.92 << 0.0 << true;
        // When turning, the angle runs from π down to 0 as π(1 − t). The back shows until the
        // angle falls below π/2, so at exactly π/2 it is still the back.
        QTest::newRow("turning, start: the back, half a turn")
            << true << 0.0 << QRectF(100, 300, 86, 138) << 1.0 << 1.0 << pi << false;
        QTest::newRow("turning, edge on: still the back")
            << true << 0.5 << QRectF(350, 166, 64.5, 103.5) << 1.08 << 0.96 << pi / 2 << false;
        // At t = 0.75: x = 100 + 500·0.75 = 475, y = 300 − 200·0.75 = 150 before the lift, the
        // size is 53.75 × 86.25, the angle is π/4 and the face now shows.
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
        // The flight is started from setup.from here. The course test shows that after a showcase
        // it starts from the enlarged rectangle instead.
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
        // The card is fitted to the box at the given aspect, centred: in a 100 × 100 box, 43/69
        // gives a full-height card about 62.3 wide, starting at about x = 18.8.
        QVERIFY(near(pose.cardRect(43.0 / 69.0), QRectF(50 - 100 * 43.0 / 69 / 2, 0, 100 * 43.0 / 69, 100)));
        pose.scale = 2;
        // The scale applies about the box centre after the fit. Aspect 2 fits 100 × 50, scale 2
        // makes it 200 × 100 centred at (50, 50), so it starts at (−50, 0).
        QVERIFY(near(pose.cardRect(2.0), QRectF(-50, 0, 200, 100)));
    }

    // A turn about the vertical centre line in perspective: edge on at a quarter turn,
    // mirrored at half a turn, and the side that comes forward is drawn larger.
    void perspectiveTurn()
    {
        const QPointF c(100, 100);
        QVERIFY(flipTransform(c, 0).isIdentity());
        const QRectF card(60, 40, 80, 120);
        // At a quarter turn the card collapses to zero width.
        QVERIFY(flipTransform(c, std::numbers::pi / 2).mapRect(card).width() < 1e-6);
        const QPointF right = flipTransform(c, std::numbers::pi).map(QPointF(140, 100));
        // At half a turn a point 40 right of the centre line lands 40 left of it: 140 maps to 60.
        QVERIFY(std::abs(right.x() - 60) < 1e-6);
        const QTransform quarter = flipTransform(c, std::numbers::pi / 4);
        // At an eighth of a turn the transform is projective. The right edge, which comes forward,
        // comes out taller than the 120 it started with, the left edge shorter, and the centre
        // stays put.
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
        // Animation time moves only through time.advance, so each phase boundary can be hit to the
        // millisecond.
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
        // Records how many items the layer still holds when the callback runs; expected 0, so the
        // card is removed before it reports done.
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
            // With showcaseMs 180: at 170 ms it is still showcasing, and at 180 ms it has moved on
            // to holding or flying.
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
            // Without a showcase, 10 ms in, the card has already moved right of its start. Those
            // 10 ms count towards the flight's duration.
            time.advance(10);
            QVERIFY(raw->pose().box.x() > setup.from.x());
            flown = 10;
        }
        // Brings the flight to 10 ms short of durationMs, for example 640 − 10 − 10 = 620 more in
        // the no-showcase case. The next 10 ms must fire the callback exactly once.
        time.advance(setup.durationMs - 10 - flown);
        QCOMPARE(done, 0);
        time.advance(10);
        QCOMPARE(done, 1);
        QCOMPARE(onLayerWhenDone, 0);
        // A further second proves the callback does not repeat.
        time.advance(1000);
        QCOMPARE(done, 1);
    }

    // A frame that draws a prepared size shows what the frame that resampled the large drawing
    // showed, at both ratios, for flat frames of every phase and for sizes no flight had.
    void preparedSizesDrawLikeResampling_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<int>("at");
        QTest::addColumn<QRectF>("from");
        QTest::addColumn<QRectF>("to");
        QTest::addColumn<int>("showcaseMs");
        for (const double dpr : {1.0, 2.0}) {
            const QByteArray r = "dpr " + QByteArray::number(dpr) + ": ";
            QTest::newRow(r + "shrinking, early")
                << dpr << 90 << QRectF(100, 300, 86, 138) << QRectF(600, 100, 43, 69) << 0;
            QTest::newRow(r + "shrinking, middle")
                << dpr << 320 << QRectF(100, 300, 86, 138) << QRectF(600, 100, 43, 69) << 0;
            // Odd fractional rectangles, growing from small to large, give sizes that the fixed
            // flights above never produce.
            QTest::newRow(r + "growing to a size never seen")
                << dpr << 410 << QRectF(80.3, 420.7, 37.1, 59.5) << QRectF(512.9, 60.2, 211.7, 339.4) << 0;
            // The showcase rows run for 300 ms plus a 300 ms hold, so 90 ms is mid-growth and 400
            // ms is inside the hold.
            QTest::newRow(r + "showcase growing")
                << dpr << 90 << QRectF(300, 400, 90, 140) << QRectF(100, 60, 90, 140) << 300;
            QTest::newRow(r + "showcase held")
                << dpr << 400 << QRectF(300, 400, 90, 140) << QRectF(100, 60, 90, 140) << 300;
        }
    }
    void preparedSizesDrawLikeResampling()
    {
        QFETCH(double, dpr);
        QFETCH(int, at);
        QFETCH(QRectF, from);
        QFETCH(QRectF, to);
        QFETCH(int, showcaseMs);
        ManualAnimationTime time(10);
        MotionLayer layer;
        layer.resize(900, 700);
        FlyingCardSetup setup = pearlSetup();
        setup.from = from;
        setup.to = to;
        setup.showcaseMs = showcaseMs;
        setup.showcaseHoldMs = showcaseMs > 0 ? 300 : 0;
        setup.showcaseScale = 2.2;
        setup.showcaseLift = 70;
        auto* card = static_cast<FlyingCard*>(layer.add(std::make_unique<FlyingCard>(setup)));
        time.advance(at);
        // Compared where the card is, in device pixels.
        const QRectF b = card->bounds();
        // The card's bounds in device pixels, widened to whole pixels, so only the card's region
        // is compared and both ratios are measured on the same pixel grid.
        const QRect area = QRectF(b.topLeft() * dpr, b.size() * dpr).toAlignedRect();
        const QImage resampled = painted(*card, layer.size(), dpr, true).copy(area);
        const QImage once = painted(*card, layer.size(), dpr, false).copy(area);
        // Same-size paintings are counted. This loop brings the count to the point where the
        // asserts below expect the next painting to be the first one that prepares a size.
        for (int ask = 2; ask < SpriteSteps::kAsksBeforePreparing; ++ask)
            painted(*card, layer.size(), dpr, false);
        QCOMPARE(card->preparedSizes(), 0); // not asked often enough yet: resampled on the grid
        const QImage copied = painted(*card, layer.size(), dpr, false).copy(area);
        QCOMPARE(card->preparedSizes(), 1); // asked again: prepared, then copied
        // The copy is the resampling on the grid, to the shade.
        const Difference same = differenceOf(once, copied);
        // "once" and "copied" sit on the same grid, so they must match almost exactly: a mean
        // under 0.05 and no pixel more than 24 apart.
        QVERIFY2(same.mean < 0.05 && same.farShare == 0, qPrintable(QString::number(same.mean)));
        // Half a step of the ladder and half a device pixel away from the exact place at most:
        // only the sharp edges of the art differ (measured: a mean of 0.7 to 2.6 and 1 to 3 % of
        // the pixels more than 24 apart).
        const Difference d = differenceOf(resampled, copied);
        QVERIFY2(d.mean < 4.0 && d.farShare < 0.05,
                 qPrintable(QStringLiteral("mean %1, far %2").arg(d.mean).arg(d.farShare)));
        // The file name is taken from the data tag after the colon, with spaces replaced by
        // underscores, plus the time and the ratio. For example:
        // prepared_showcase_held_400_dpr2.png.
        widgets_test::savePicture(QPixmap::fromImage(copied),
                                  widgets_test::outputDir(QStringLiteral("motion")) +
                                      QStringLiteral("/prepared_%1_%2_dpr%3.png")
                                          .arg(QString::fromLatin1(QTest::currentDataTag())
                                                   .section(u':', 1)
                                                   .trimmed()
                                                   .replace(u' ', u'_'))
                                          .arg(at)
                                          .arg(dpr));
    }

    // Every frame's drawing lies inside what the card says it covers, so the layer's repaint
    // of the old and new places leaves nothing behind.
    void framesStayInsideTheirBounds_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<bool>("flip");
        QTest::newRow("dpr 1") << 1.0 << false;
        QTest::newRow("dpr 2") << 2.0 << false;
        QTest::newRow("dpr 2, turning") << 2.0 << true;
    }
    void framesStayInsideTheirBounds()
    {
        QFETCH(double, dpr);
        QFETCH(bool, flip);
        ManualAnimationTime time(10);
        MotionLayer layer;
        layer.resize(900, 700);
        FlyingCardSetup setup = pearlSetup();
        setup.flipFromBack = flip;
        setup.showcaseMs = 180;
        setup.showcaseScale = 2.2;
        setup.showcaseLift = 70;
        auto* card = static_cast<FlyingCard*>(layer.add(std::make_unique<FlyingCard>(setup)));
        const QImage empty = canvas(layer.size(), dpr);
        // (180 + 640)/20 − 1 = 40 frames of 20 ms, ending at 800 ms, short of the 820 ms the
        // showcase and flight take together, so the card is still on the layer at every checked
        // frame.
        for (int frame = 0; frame < (180 + setup.durationMs) / 20 - 1; ++frame) {
            time.advance(20);
            QImage image = painted(*card, layer.size(), dpr, false);
            // Blank out what the card may cover: nothing else may have changed.
            const QRect covered = card->bounds().toAlignedRect();
            {
                QPainter p(&image);
                // Source mode overwrites colour and alpha alike, so the covered area returns
                // exactly to the board colour. Any stray pixel outside the bounds makes the image
                // differ from the empty canvas.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(covered, QColor(0x2d, 0x4a, 0x3a));
            }
            QVERIFY2(image == empty, qPrintable(QStringLiteral("frame %1").arg(frame)));
        }
    }

    // A flight prepares a few sizes and holds them, and its large drawing, only while it flies.
    void spritesLiveAsLongAsTheFlight()
    {
        // Both counters are process-wide and must start at zero, so no earlier test may leave a
        // sprite alive.
        QCOMPARE(SpriteSteps::liveBytes(), qsizetype(0));
        QCOMPARE(FlyingCard::liveSpriteDrawings(), 0);
        ManualAnimationTime time(10);
        MotionLayer layer;
        layer.resize(900, 700);
        FlyingCardSetup setup = pearlSetup();
        setup.from = QRectF(100, 300, 86, 138);
        setup.to = QRectF(600, 100, 86, 138); // one size: only the pulse changes it
        auto* card = static_cast<FlyingCard*>(layer.add(std::make_unique<FlyingCard>(setup)));
        auto* badge =
            static_cast<ScoreGainBadge*>(layer.add(std::make_unique<ScoreGainBadge>(3, QPointF(300, 400))));
        int mostPrepared = 0;
        int copiedFrames = 0;
        // Stops 10 ms before durationMs so the card is still flying when the counters are read
        // after the loop.
        for (int ms = 0; ms < setup.durationMs - 10; ms += 10) {
            time.advance(10);
            // Painted at dpr 2 every 10 ms. Since from and to have one size, only the pulse
            // changes the drawn size, and at most SpriteSteps::kKept sizes may be prepared at
            // once.
            painted(*card, layer.size(), 2.0, false);
            // The badge is painted alongside so that a second kind of item also takes part in the
            // shared sprite byte count.
            painted(*badge, layer.size(), 2.0, false);
            mostPrepared = std::max(mostPrepared, card->preparedSizes());
            copiedFrames += card->preparedSizes() > 0 ? 1 : 0;
        }
        QVERIFY(SpriteSteps::liveBytes() > 0);
        QCOMPARE(FlyingCard::liveSpriteDrawings(), 1);
        QVERIFY(mostPrepared >= 1 && mostPrepared <= SpriteSteps::kKept);
        QVERIFY(badge->preparedSizes() >= 1);
        // Both items finish within 3000 ms and leave the layer. The byte count and the drawing
        // count are then expected to drop back to zero once the retired items are gone.
        time.advance(3000); // both done
        QCOMPARE(layer.itemCount(), 0);
        QCoreApplication::processEvents(); // the retired items go
        time.advance(10);
        QCOMPARE(SpriteSteps::liveBytes(), qsizetype(0));
        QCOMPARE(FlyingCard::liveSpriteDrawings(), 0);
    }

    // Key frames of flights over a plain board, for looking at.
    void keyFrames()
    {
        ManualAnimationTime time(10);
        widgets_test::HostWindow window(QSize(900, 600));
        // The board sits under the layer, so the saved PNGs show the motion over the real table
        // background.
        auto* board = new TableBackground(nullptr, &window);
        board->setGeometry(window.rect());
        board->show();
        auto* layer = new MotionLayer(&window);
        layer->setGeometry(window.rect());
        layer->show();

        FlyingCardSetup pearl = pearlSetup();
        pearl.from = QRectF(90, 380, 86, 138);
        pearl.to = QRectF(640, 90, 86, 138);
        // The pearl turns from its back with no showcase, for the default 640 ms.
        pearl.flipFromBack = true;
        layer->add(std::make_unique<FlyingCard>(pearl));

        FlyingCardSetup character;
        character.frontAsset = QStringLiteral("assets/scans/characters/alchemist_01.webp");
        character.backAsset = QStringLiteral("assets/scans/backs/character_back.webp");
        character.aspect = 9.0 / 14.0;
        character.from = QRectF(420, 420, 90, 140);
        character.to = QRectF(120, 60, 90, 140);
        character.durationMs = 580;
        // The character takes 300 ms of showcase, a 200 ms hold and a 580 ms flight: 1080 ms in
        // all.
        character.showcaseMs = 300;
        character.showcaseHoldMs = 200;
        character.showcaseScale = 2.2;
        character.showcaseLift = 90;
        layer->add(std::make_unique<FlyingCard>(character));

        // Each time is absolute. The loop advances by the gap from the previous frame, so the time
        // of a saved frame is the time written next to its name.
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
        // At 1000 ms the pearl (640 ms) has landed, while the character (1080 ms) is still flying.
        // The extra second finishes it as well.
        QCOMPARE(layer->itemCount(), 1); // the character, still flying
        time.advance(1000);
        QCOMPARE(layer->itemCount(), 0);
    }
};

QTEST_MAIN(TestFlyingCard)
#include "tst_flying_card.moc"
