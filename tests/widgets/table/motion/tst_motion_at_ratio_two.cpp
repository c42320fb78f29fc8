// The motion layer on a screen of device pixel ratio 2 (a high-density laptop's): flights and
// badges repaint only what they covered and cover, and leave the board as it was.

#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/score_gain_badge.h"
#include "widgets/table/motion/sprite_steps.h"
#include "window_pixels.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using widgets_test::ManualAnimationTime;
using window_pixels::paintPending;
using window_pixels::shown;

namespace {

// Counts the layer's paints, so a test knows its frames were painted one by one.
class PaintCounter : public QObject {
public:
    // Counts paint events of the widget it is installed on.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false only observes: the paint still reaches the layer.
        return false;
    }
};

} // namespace

class TestMotionAtRatioTwo : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the test: points assets at the source tree and confirms that main's scale
    // factor took effect.
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    // Cards that shrink, grow and turn, with a showcase, and a badge, all on odd logical
    // places; the window's pixels afterwards are those from before.
    void flightsLeaveNoTrail()
    {
        // The animation clock advances only when the test calls advance(), so every frame is
        // deterministic.
        ManualAnimationTime time(16);
        widgets_test::HostWindow window(QSize(900, 600));
        auto* board = new TableBackground(nullptr, &window);
        board->setGeometry(window.rect());
        board->show();
        auto* layer = new MotionLayer(&window);
        layer->setGeometry(window.rect());
        PaintCounter counter;
        layer->installEventFilter(&counter);
        layer->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Flushes queued paints so the reference image shows the settled table.
        paintPending();
        const QImage before = shown(window);
        // At ratio 2 the 900 x 600 logical window is 1800 x 1200 device pixels.
        QCOMPARE(before.size(), QSize(1800, 1200));

        FlyingCardSetup pearl;
        pearl.frontAsset = QStringLiteral("assets/scans/pearls/pearl_5.webp");
        pearl.backAsset = QStringLiteral("assets/scans/backs/pearl_back.webp");
        pearl.aspect = 43.0 / 69.0;
        // The quarter- and half-pixel coordinates fall between device pixels at ratio 2,
        // exercising rounding of the repainted areas.
        pearl.from = QRectF(90.25, 380.75, 86.3, 138.1);
        pearl.to = QRectF(640.5, 90.25, 43.3, 69.1);
        pearl.durationMs = 640;
        layer->add(std::make_unique<FlyingCard>(pearl));
        FlyingCardSetup turning = pearl;
        turning.from = QRectF(700.75, 400.5, 43.3, 69.1);
        turning.to = QRectF(200.25, 60.75, 86.3, 138.1);
        // A copy of the pearl flight reversed in direction, turning from its back to its front on
        // the way.
        turning.flipFromBack = true;
        layer->add(std::make_unique<FlyingCard>(turning));
        FlyingCardSetup character;
        character.frontAsset = QStringLiteral("assets/scans/characters/alchemist_01.webp");
        character.backAsset = QStringLiteral("assets/scans/backs/character_back.webp");
        character.aspect = 9.0 / 14.0;
        character.from = QRectF(420.5, 420.25, 90.5, 140.5);
        character.to = QRectF(120.25, 60.5, 60.5, 94.5);
        character.durationMs = 580;
        // The character card adds a showcase phase, scaled up and lifted, before it lands.
        character.showcaseMs = 300;
        character.showcaseHoldMs = 200;
        character.showcaseScale = 2.2;
        character.showcaseLift = 90;
        layer->add(std::make_unique<FlyingCard>(character));
        layer->add(std::make_unique<ScoreGainBadge>(4, QPointF(450.5, 300.25)));

        bool savedMidFlight = false;
        // 1800 ms in 16 ms frames outlasts every flight plus its showcase; each frame is painted
        // before the next advance.
        for (int ms = 0; ms < 1800; ms += 16) {
            time.advance(16);
            paintPending();
            // One picture from mid-flight is saved for inspection; it takes no part in the checks.
            if (!savedMidFlight && ms >= 320) {
                widgets_test::savePicture(shown(window), widgets_test::outputDir(QStringLiteral("motion")) +
                                                             QStringLiteral("/flight_mid_dpr2.png"));
                savedMidFlight = true;
            }
        }
        // Every flight and the badge must have finished and left the layer.
        QCOMPARE(layer->itemCount(), 0);
        // More than 50 paints shows that frames were painted one by one instead of merged.
        QVERIFY2(counter.paints > 50, qPrintable(QString::number(counter.paints)));
        // One more frame lets the layer repaint the area the last items left.
        time.advance(16);
        paintPending();
        const QImage after = shown(window);
        // Saves the differing image before the check fails, so the trail can be seen.
        if (after != before) {
            widgets_test::savePicture(after, widgets_test::outputDir(QStringLiteral("motion")) +
                                                 QStringLiteral("/flight_trail_dpr2.png"));
        }
        QVERIFY(after == before);
        // Sprite memory and drawings must all be released once the items are gone.
        QCOMPARE(SpriteSteps::liveBytes(), qsizetype(0));
        QCOMPARE(FlyingCard::liveSpriteDrawings(), 0);
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is made, because Qt reads the scale factor only at that point.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestMotionAtRatioTwo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_motion_at_ratio_two.moc"
