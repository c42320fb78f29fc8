/*
 * Tests the two motion overlays, the opponent activation replay and the score gain badge, in two
 * ways: as pure pose functions, and as items running in a MotionLayer. replaySetup builds one
 * fixed replay. activationReplayFrame gives its pose at a fraction of the 1700 ms run, and the
 * layout, timeline and veil tests read those frames directly. The timed tests set the room speed
 * through GameSpeed and drive a MotionLayer with ManualAnimationTime; init and cleanup reset the
 * speed so no factor carries over between test functions. initTestCase points AssetFiles at the
 * source asset folder once, before the picture test paints the board.
 */
#include "motion_fixtures.h"
#include "platform/asset_files.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/opponent_activation_replay.h"
#include "widgets/table/motion/score_gain_badge.h"

#include <QtTest>

using namespace motion_test;
using widgets_test::ManualAnimationTime;

namespace {

// Frame rects and opacities come from floating-point arithmetic, so an exact QCOMPARE could fail
// on rounding alone; 1e-6 is far below any visible difference.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// Pearl i gets id 40 + i and value 2 + i, and only the second pearl gets the third argument set.
// The card is always character 201, flying from a 60 x 93 rect to a 40 x 62 one, and the stage is
// the whole window.
ActivationReplaySetup replaySetup(int pearls, int diamonds, QSizeF window = QSizeF(1000, 700))
{
    ActivationReplaySetup setup;
    setup.card = character(201);
    for (int i = 0; i < pearls; ++i)
        setup.pearls.append(pearl(40 + i, 2 + i, i == 1));
    setup.diamondsSpent = diamonds;
    setup.from = QRectF(300, 40, 60, 93);
    setup.to = QRectF(320, 190, 40, 62);
    setup.window = window;
    setup.stage = window;
    return setup;
}

} // namespace

class TestMotionOverlays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AssetFiles::setRootFolder(sourceAssetRoot()); }
    void init() { GameSpeed::resetForTesting(); }
    void cleanup() { GameSpeed::resetForTesting(); }

    // The payment row above the card while it holds at the stage point.
    void replayPaymentRow_data()
    {
        QTest::addColumn<int>("pearls");
        QTest::addColumn<int>("diamonds");
        QTest::addColumn<double>("windowSide");
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<double>("pearlWidth");
        QTest::addColumn<double>("cardWidth");
        // The window is 1.4 times as wide as the side, so a side of 700 gives a 980 x 700 window.
        // The last row's side of 900 scales the pearl from 72 to 108 and the card from 130 to 195,
        // both by 1.5.
        QTest::newRow("one pearl, centred above the card") << 1 << 0 << 700.0 << 72.0 << 72.0 << 130.0;
        QTest::newRow("three pearls and two diamonds: 250 wide") << 3 << 2 << 700.0 << 250.0 << 72.0 << 130.0;
        QTest::newRow("diamonds only") << 0 << 2 << 700.0 << 82.0 << 72.0 << 130.0;
        QTest::newRow("a large window: one and a half times") << 3 << 2 << 900.0 << 370.0 << 108.0 << 195.0;
    }
    void replayPaymentRow()
    {
        QFETCH(int, pearls);
        QFETCH(int, diamonds);
        QFETCH(double, windowSide);
        QFETCH(double, rowWidth);
        QFETCH(double, pearlWidth);
        QFETCH(double, cardWidth);
        const ActivationReplaySetup setup =
            replaySetup(pearls, diamonds, QSizeF(windowSide * 1.4, windowSide));
        // 800 ms lies inside the hold, which runs from 350 to 1250 ms as replayTimeline shows, so
        // the card stands centred on the stage point at its full size.
        const ActivationReplayFrame f = activationReplayFrame(setup, 800.0 / 1700);
        const QPointF stage = activationReplayStagePoint(setup);
        QCOMPARE(f.card.center(), stage);
        QVERIFY(near(f.card.width(), cardWidth));
        // The card keeps a 9 : 14 shape, so a width of 130 gives a height of about 202.2.
        QVERIFY(near(f.card.height(), cardWidth * 14 / 9));
        QCOMPARE(f.pearls.size(), qsizetype(pearls));
        QCOMPARE(f.diamonds.size(), qsizetype(diamonds));
        // The row is the bounding box of every pearl and diamond rect, started from the first rect
        // found.
        QRectF row;
        for (const QRectF& r : f.pearls)
            row = row.isNull() ? r : row.united(r);
        for (const QRectF& r : f.diamonds)
            row = row.isNull() ? r : row.united(r);
        // Without pearls the diamonds keep their 6 of space in front.
        const double lead = pearls == 0 ? 6 : 0;
        QVERIFY2(near(row.width(), rowWidth - lead), qPrintable(QString::number(row.width())));
        // The row is centred on the stage x. In the diamonds-only row of 82 the diamonds start 41
        // - 6 = 35 left of the centre and span 76.
        QVERIFY(near(row.left(), stage.x() - rowWidth / 2 + lead));
        // A pearl is 69/43 as high as it is wide: 72 wide gives about 115.5 high, and the diamonds
        // are centred on that same band.
        const double ph = pearlWidth * 69 / 43;
        if (pearls > 0) {
            QVERIFY(near(f.pearls.first().width(), pearlWidth));
            // The pearls stand with their bottoms 8 above the card's top edge.
            QVERIFY(near(f.pearls.first().bottom(), f.card.top() - 8));
        }
        if (diamonds > 0)
            QVERIFY(near(f.diamonds.first().center().y(), f.card.top() - 8 - ph / 2));
        // The stage point sits below the window centre by half a pearl height plus 4. At a side of
        // 700 that is 350 + 57.8 + 4, about 411.8, which leaves room for the payment row above the
        // card.
        QVERIFY(near(stage.y(), windowSide / 2 + ph / 2 + 4));
    }

    void replayTimeline_data()
    {
        QTest::addColumn<double>("ms"); // of the 1700 ms run
        QTest::addColumn<double>("veil");
        QTest::addColumn<double>("payment");
        QTest::addColumn<double>("card");
        QTest::addColumn<QString>("where"); // from, stage or to
        // Across the rows the veil rises to 0.35 by the arrival at 350 ms, the payment is fully
        // shown by 550, and the card stays opaque until the end, where it fades to 0.
        QTest::newRow("start") << 0.0 << 0.0 << 0.0 << 1.0 << "from";
        QTest::newRow("arrived") << 350.0 << 0.35 << 0.0 << 1.0 << "stage";
        QTest::newRow("payment shown") << 550.0 << 0.35 << 1.0 << 1.0 << "stage";
        QTest::newRow("leaving") << 1250.0 << 0.35 << 1.0 << 1.0 << "stage";
        QTest::newRow("end") << 1700.0 << 0.0 << 0.0 << 0.0 << "to";
    }
    void replayTimeline()
    {
        QFETCH(double, ms);
        QFETCH(double, veil);
        QFETCH(double, payment);
        QFETCH(double, card);
        QFETCH(QString, where);
        const ActivationReplaySetup setup = replaySetup(2, 1);
        const ActivationReplayFrame f = activationReplayFrame(setup, ms / 1700);
        QVERIFY(near(f.veilOpacity, veil));
        QVERIFY(near(f.paymentOpacity, payment));
        QVERIFY(near(f.cardOpacity, card));
        // The row's label picks which centre the card must be on: the start rect, the stage point
        // or the target rect.
        const QPointF expected = where == "from"    ? setup.from.center()
                                 : where == "stage" ? activationReplayStagePoint(setup)
                                                    : setup.to.center();
        QVERIFY(std::abs(f.card.center().x() - expected.x()) < 1e-6 &&
                std::abs(f.card.center().y() - expected.y()) < 1e-6);
        if (where == "from")
            QVERIFY(near(f.card.width(), setup.from.width()));
        else
            QVERIFY(near(f.card.width(), 130)); // it keeps the large width to the end
    }

    // The veil fades in over the card's arrival and out over its leaving, and stands still
    // between: the table under it is held as a picture only while it fades.
    void veilFadesOnlyWhileItChanges_data()
    {
        QTest::addColumn<double>("ms"); // of the 1700 ms run
        QTest::addColumn<bool>("fades");
        QTest::newRow("start") << 0.0 << true;
        QTest::newRow("fading in") << 200.0 << true;
        QTest::newRow("arrived") << 350.0 << false;
        QTest::newRow("payment shown") << 550.0 << false;
        QTest::newRow("last still moment") << 1250.0 << false;
        QTest::newRow("fading out") << 1260.0 << true;
        QTest::newRow("end") << 1700.0 << true;
    }
    void veilFadesOnlyWhileItChanges()
    {
        QFETCH(double, ms);
        QFETCH(bool, fades);
        // This uses the same two-pearl, one-diamond setup as replayTimeline, so the fade
        // boundaries at 350 and 1250 ms line up with its rows.
        const ActivationReplaySetup setup = replaySetup(2, 1);
        const ActivationReplayFrame f = activationReplayFrame(setup, ms / 1700);
        QCOMPARE(f.veilFades, fades);
        // Standing still, it is at its full 0.35.
        if (!fades)
            QVERIFY(near(f.veilOpacity, 0.35));
    }

    // The replay and the badge follow the game speed; onDone comes when they end.
    void durationsFollowTheGameSpeed_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("replay");
        QTest::addColumn<int>("ms");
        QTest::newRow("replay at 0.4") << 0.4 << true << 680;
        QTest::newRow("replay at 1.0") << 1.0 << true << 1700;
        // The badge's duration scales and rounds the same way as the replay's: 0.4 × 1700 = 680.
        QTest::newRow("badge at 0.4") << 0.4 << false << qRound(0.4 * kScoreBadgeMs);
        QTest::newRow("badge at 1.0") << 1.0 << false << kScoreBadgeMs;
    }
    void durationsFollowTheGameSpeed()
    {
        QFETCH(double, factor);
        QFETCH(bool, replay);
        QFETCH(int, ms);
        // The factor is set and made active before the item is added, so the item's duration is
        // taken with the factor applied.
        GameSpeed::setRoom(factor);
        GameSpeed::setRoomSpeedActive(true);
        ManualAnimationTime time(10);
        MotionLayer layer;
        layer.resize(1000, 700);
        std::unique_ptr<MotionItem> item;
        // Both overlays go through the same MotionItem interface, so the onDone and removal checks
        // below are shared.
        if (replay)
            item = std::make_unique<OpponentActivationReplay>(replaySetup(2, 1));
        else
            item = std::make_unique<ScoreGainBadge>(3, QPointF(200, 200));
        int done = 0;
        // This counts the calls, so a repeated onDone would fail the comparison to 1.
        item->setOnDone([&done] { ++done; });
        layer.add(std::move(item));
        // The time first advances to 10 ms short of the scaled duration, where onDone must not
        // have fired. The last 10 ms must then fire it exactly once and take the item out of the
        // layer.
        time.advance(ms - 10);
        QCOMPARE(done, 0);
        time.advance(10);
        QCOMPARE(done, 1);
        QCOMPARE(layer.itemCount(), 0);
    }

    void badgePoses_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::newRow("pops in from 0.3, unseen") << 0.0 << 0.3 << 0.0;
        // A scale of -1 marks a row whose scale is not checked, since only the opacity matters at
        // that moment.
        QTest::newRow("fully seen at 15 %") << 0.15 << -1.0 << 1.0;
        QTest::newRow("peak at 25 %") << 0.25 << 1.5 << 1.0;
        QTest::newRow("settled at 45 %") << 0.45 << 1.0 << 1.0;
        // The scale falls linearly from 1 at 45 % to 0.8 at the end, over 0.55 of the run. At 65 %
        // it is 0.2/0.55 of the way down, about 0.927.
        QTest::newRow("fading from 65 %") << 0.65 << 1.0 - 0.2 * (0.2 / 0.55) << 1.0;
        QTest::newRow("end") << 1.0 << 0.8 << 0.0;
    }
    void badgePoses()
    {
        QFETCH(double, t);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        const ScoreBadgePose pose = scoreBadgePose(t);
        if (scale >= 0)
            QVERIFY2(near(pose.scale, scale), qPrintable(QString::number(pose.scale)));
        QVERIFY(near(pose.opacity, opacity));
        // The rise only goes upward, bounded by 0 and -80, and it reaches -80 exactly at the end.
        QVERIFY(pose.rise <= 0 && pose.rise >= -80);
        if (t == 1.0)
            QVERIFY(near(pose.rise, -80));
        // The expected box is fixed for this input: 88 wide and centred on x = 100.
        QCOMPARE(scoreBadgeBox(QPointF(100, 100), -10, 30), QRectF(56, 68, 88, 30));
    }

    // The replay while it holds, and a badge, over a plain board, for looking at.
    void pictures()
    {
        // At factor 1.0 the advances below are in the unscaled times of the replay's timeline.
        GameSpeed::setRoom(1.0);
        GameSpeed::setRoomSpeedActive(true);
        ManualAnimationTime time(10);
        widgets_test::HostWindow window(QSize(1000, 700));
        // The board and the layer are children of the host window, which owns and deletes them.
        auto* board = new TableBackground(nullptr, &window);
        board->setGeometry(window.rect());
        board->show();
        auto* layer = new MotionLayer(&window);
        layer->setGeometry(window.rect());
        layer->show();
        layer->add(std::make_unique<OpponentActivationReplay>(replaySetup(3, 2)));
        layer->add(std::make_unique<ScoreGainBadge>(4, QPointF(150, 560)));
        // The snapshots are taken at 200 ms, before the arrival at 350; at 800 ms, in the hold;
        // and at 1500 ms, after leaving starts at 1250. The last advance reaches 1800, past the
        // replay's 1700, and the empty layer shows the badge has ended by then too.
        time.advance(200);
        widgets_test::savePng(&window, QStringLiteral("motion"), QStringLiteral("replay_arriving"));
        time.advance(600);
        widgets_test::savePng(&window, QStringLiteral("motion"), QStringLiteral("replay_holding"));
        time.advance(700);
        widgets_test::savePng(&window, QStringLiteral("motion"), QStringLiteral("replay_leaving"));
        time.advance(300);
        QCOMPARE(layer->itemCount(), 0);
    }
};

QTEST_MAIN(TestMotionOverlays)
#include "tst_motion_overlays.moc"
