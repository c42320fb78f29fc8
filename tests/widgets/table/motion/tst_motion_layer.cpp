// The motion layer holding the table under the replay's veil: what the window shows is what the
// see-through layer shows, nothing under the layer paints while the veil fades, a card in flight
// never stays in the held picture, and what changes under the layer shows once the veil stands
// still or a card lands.
// At device pixel ratio 1, and again at 2 in a child process (the ratio is read once, when the
// application is made).

#include "motion_fixtures.h"
#include "platform/asset_files.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/child_process.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/opponent_activation_replay.h"
#include "widgets/table/motion/score_gain_badge.h"
#include "window_pixels.h"

#include <QApplication>
#include <QtTest>

#include <memory>

using namespace motion_test;
using widgets_test::ManualAnimationTime;
using window_pixels::largestDifference;
using window_pixels::paintPending;
using window_pixels::shown;

namespace {

const char* const kRatioVariable = "VENDRAL_MOTION_LAYER_RATIO";
constexpr QSize kWindow(900, 600);

// Counts paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    void watchTree(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A table to hold: the backdrop with a few coloured panels on it, and the motion layer over it.
struct Table {
    widgets_test::HostWindow window{kWindow};
    TableBackground* board = nullptr;
    QWidget* panel = nullptr; // the one a test changes
    MotionLayer* layer = nullptr;

    Table()
    {
        board = new TableBackground(nullptr, &window);
        board->setGeometry(window.rect());
        const QList<std::pair<QRect, QColor>> panels{{QRect(40, 40, 220, 140), QColor(0xc0, 0x60, 0x30)},
                                                     {QRect(600, 80, 250, 120), QColor(0x30, 0x70, 0xb0)},
                                                     {QRect(350, 420, 200, 130), QColor(0xe0, 0xd0, 0x40)}};
        for (const auto& [rect, colour] : panels) {
            auto* w = new QWidget(board);
            w->setGeometry(rect);
            w->setAutoFillBackground(true);
            QPalette p = w->palette();
            p.setColor(QPalette::Window, colour);
            w->setPalette(p);
            panel = panel ? panel : w;
        }
        board->show();
        layer = new MotionLayer(&window);
        layer->setGeometry(window.rect());
        layer->show();
    }

    void recolourPanel(QColor colour)
    {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, colour);
        panel->setPalette(p);
        panel->update();
    }
};

ActivationReplaySetup replaySetup()
{
    ActivationReplaySetup setup;
    setup.card = character(201);
    setup.pearls = {pearl(40, 3), pearl(41, 5)};
    setup.diamondsSpent = 1;
    setup.from = QRectF(640.5, 90.25, 60, 93);
    setup.to = QRectF(660.25, 300.5, 40, 62);
    setup.window = QSizeF(kWindow);
    setup.stage = QSizeF(kWindow);
    return setup;
}

// A pearl flying across the panels, over the replay's start and landing while its veil shows.
std::unique_ptr<FlyingCard> crossingPearl(int durationMs = 500)
{
    FlyingCardSetup pearl;
    pearl.frontAsset = QStringLiteral("assets/scans/pearls/pearl_5.webp");
    pearl.backAsset = QStringLiteral("assets/scans/backs/pearl_back.webp");
    pearl.aspect = 43.0 / 69.0;
    pearl.from = QRectF(90.25, 60.75, 86.3, 138.1);
    pearl.to = QRectF(400.5, 430.25, 43.3, 69.1);
    pearl.durationMs = durationMs;
    return std::make_unique<FlyingCard>(pearl);
}

} // namespace

class TestMotionLayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        const double ratio =
            qEnvironmentVariableIsSet(kRatioVariable) ? qEnvironmentVariable(kRatioVariable).toDouble() : 1.0;
        QCOMPARE(qApp->devicePixelRatio(), ratio);
    }
    void init()
    {
        GameSpeed::resetForTesting();
        GameSpeed::setRoom(1.0);
        GameSpeed::setRoomSpeedActive(true);
    }
    void cleanup() { GameSpeed::resetForTesting(); }

    // The replay with a pearl flying under its veil and a badge over it, on a held table and on
    // a live one side by side: the window shows the same at every frame (copying the table's
    // pixels is exact; the tolerance is for the engine's rounding), and the same once
    // everything has gone.
    void heldTableShowsWhatTheLiveOneShows()
    {
        ManualAnimationTime time(16);
        Table held;
        Table live;
        live.layer->setHoldsTable(false);
        QVERIFY(QTest::qWaitForWindowExposed(&held.window));
        QVERIFY(QTest::qWaitForWindowExposed(&live.window));
        // Both backdrops drawn at their size (one may first show a stretched picture).
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);

        for (Table* table : {&held, &live}) {
            table->layer->add(crossingPearl());
            table->layer->add(std::make_unique<OpponentActivationReplay>(replaySetup()));
            table->layer->add(std::make_unique<ScoreGainBadge>(3, QPointF(450.5, 300.25)));
        }
        paintPending();
        QVERIFY(held.layer->showsHeldTable());
        QVERIFY(!live.layer->showsHeldTable());

        // Fading in, the pearl in the air; holding, it has landed; fading out; gone.
        const QList<int> looks{48, 208, 336, 560, 900, 1360, 1600};
        int ms = 0;
        for (const int at : looks) {
            for (; ms < at; ms += 16) {
                time.advance(16);
                paintPending();
            }
            // Held only while the veil fades: live while it stands still (350-1250 ms).
            QCOMPARE(held.layer->showsHeldTable(), at < 350 || at > 1250);
            const int difference = largestDifference(shown(held.window), shown(live.window));
            if (difference > 1) {
                const QString dir = widgets_test::outputDir(QStringLiteral("motion"));
                widgets_test::savePicture(shown(held.window),
                                          dir + QStringLiteral("/held_at_%1.png").arg(at));
                widgets_test::savePicture(shown(live.window),
                                          dir + QStringLiteral("/live_at_%1.png").arg(at));
            }
            QVERIFY2(difference >= 0 && difference <= 1,
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(at).arg(difference)));
        }
        for (; ms < 1900; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QCOMPARE(held.layer->itemCount(), 0);
        QVERIFY(!held.layer->showsHeldTable());
        // One picture for the fade in, one for the fade out, and one more when the badge
        // leaves the layer during the fade out (what it leaves behind is taken again).
        QCOMPARE(held.layer->tablePicturesTaken(), 3);
        QCOMPARE(live.layer->tablePicturesTaken(), 0);
        // No trail of the pearl, the badge or the veil: the window shows the table as the live one.
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);
    }

    // While the veil fades in and out, no widget under a held layer paints; under a live layer
    // every one does on every frame.
    void fadeFramesPaintNothingUnderTheLayer_data()
    {
        QTest::addColumn<bool>("holds");
        QTest::newRow("held") << true;
        QTest::newRow("live") << false;
    }
    void fadeFramesPaintNothingUnderTheLayer()
    {
        QFETCH(bool, holds);
        ManualAnimationTime time(16);
        Table table;
        table.layer->setHoldsTable(holds);
        QVERIFY(QTest::qWaitForWindowExposed(&table.window));
        paintPending();
        PaintCounter under;
        under.watchTree(table.board);
        PaintCounter layer;
        table.layer->installEventFilter(&layer);

        table.layer->add(std::make_unique<OpponentActivationReplay>(replaySetup()));
        paintPending(); // the first frame: the layer repaints whole over the table as it is
        under.paints = 0;
        layer.paints = 0;
        // The fade in: 350 ms of the run; the fade out: the last 450 ms.
        for (int ms = 0; ms < 320; ms += 16) {
            time.advance(16);
            paintPending();
        }
        const int fadeInPaints = layer.paints;
        const int underDuringFadeIn = under.paints;
        for (int ms = 320; ms < 1280; ms += 16) {
            time.advance(16);
            paintPending();
        }
        under.paints = 0;
        layer.paints = 0;
        for (int ms = 1280; ms < 1680; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY2(fadeInPaints >= 15, qPrintable(QString::number(fadeInPaints)));
        QVERIFY2(layer.paints >= 15, qPrintable(QString::number(layer.paints)));
        if (holds) {
            QCOMPARE(underDuringFadeIn, 0);
            QCOMPARE(under.paints, 0);
        } else {
            // Four widgets under every fade frame.
            QVERIFY2(underDuringFadeIn >= 4 * fadeInPaints, qPrintable(QString::number(underDuringFadeIn)));
        }
        for (int ms = 1680; ms < 1800; ms += 16)
            time.advance(16);
        paintPending();
        QCOMPARE(table.layer->itemCount(), 0);
    }

    // A panel under the layer changes colour while the veil fades in: the held picture shows
    // the old colour until the veil stands still (not until the replay ends), then the window
    // shows the new one, and at the end it matches a window that was never held.
    void whatChangedUnderTheHoldShowsAfterIt()
    {
        ManualAnimationTime time(16);
        Table table;
        QVERIFY(QTest::qWaitForWindowExposed(&table.window));
        paintPending();
        table.layer->add(std::make_unique<OpponentActivationReplay>(replaySetup()));
        paintPending();
        QVERIFY(table.layer->showsHeldTable());
        for (int ms = 0; ms < 160; ms += 16) {
            time.advance(16);
            paintPending();
        }
        const QColor changed(0x20, 0xc0, 0x80);
        table.recolourPanel(changed);
        const double ratio = table.window.devicePixelRatioF();
        const QPoint inside = (QPointF(table.panel->geometry().center()) * ratio).toPoint();
        paintPending();
        QVERIFY(shown(table.window).pixelColor(inside) != changed);
        for (int ms = 160; ms < 400; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(!table.layer->showsHeldTable());
        // Under the standing veil: the new colour darkened by it.
        const QColor veiled = shown(table.window).pixelColor(inside);
        QVERIFY2(veiled.green() > veiled.red() + 60, qPrintable(veiled.name()));
        for (int ms = 400; ms < 1800; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QCOMPARE(table.layer->itemCount(), 0);
        QVERIFY(!table.layer->showsHeldTable());
        QCOMPARE(shown(table.window).pixelColor(inside), changed);

        Table fresh;
        fresh.recolourPanel(changed);
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
        paintPending();
        QCOMPARE(largestDifference(shown(table.window), shown(fresh.window)), 0);
    }

    // A card that lands while the veil fades uncovers what its slot shows (here its done step
    // recolours a panel): the picture is taken again on the next frame, so the window shows the
    // new colour while the veil still fades, as a live layer does.
    void aLandingUnderAFadingVeilShowsAtOnce()
    {
        ManualAnimationTime time(16);
        Table held;
        Table live;
        live.layer->setHoldsTable(false);
        QVERIFY(QTest::qWaitForWindowExposed(&held.window));
        QVERIFY(QTest::qWaitForWindowExposed(&live.window));
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);
        const QColor changed(0x20, 0xc0, 0x80);
        for (Table* table : {&held, &live}) {
            table->layer->add(std::make_unique<OpponentActivationReplay>(replaySetup()));
            std::unique_ptr<FlyingCard> pearl = crossingPearl(200);
            pearl->setOnDone([table, changed] { table->recolourPanel(changed); });
            table->layer->add(std::move(pearl));
        }
        paintPending();
        QVERIFY(held.layer->showsHeldTable());
        for (int ms = 0; ms < 336; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(held.layer->showsHeldTable());
        QCOMPARE(held.layer->tablePicturesTaken(), 2);
        QVERIFY(largestDifference(shown(held.window), shown(live.window)) <= 1);
    }

    // The table tells the layer it changed (it was laid out again for a new room) while the
    // veil fades: the picture is taken again on the next frame, so the window shows the new
    // table as a live layer does, the table is held again and the fade runs on.
    void aTableChangedUnderAFadingVeilShowsAtOnce()
    {
        ManualAnimationTime time(16);
        Table held;
        Table live;
        live.layer->setHoldsTable(false);
        QVERIFY(QTest::qWaitForWindowExposed(&held.window));
        QVERIFY(QTest::qWaitForWindowExposed(&live.window));
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);
        QList<OpponentActivationReplay*> replays;
        for (Table* table : {&held, &live})
            replays << static_cast<OpponentActivationReplay*>(
                table->layer->add(std::make_unique<OpponentActivationReplay>(replaySetup())));
        paintPending();
        // Fading out, where a banner due after the replay comes.
        for (int ms = 0; ms < 1300; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(held.layer->showsHeldTable());
        const int pictures = held.layer->tablePicturesTaken();
        const double veil = replays.first()->frame().veilOpacity;
        const QColor changed(0x20, 0xc0, 0x80);
        for (Table* table : {&held, &live})
            table->recolourPanel(changed);
        held.layer->tableChanged();
        time.advance(16);
        paintPending();
        QVERIFY(held.layer->showsHeldTable());
        QCOMPARE(held.layer->tablePicturesTaken(), pictures + 1);
        QVERIFY(replays.first()->frame().veilFades);
        QVERIFY(replays.first()->frame().veilOpacity < veil);
        QVERIFY(largestDifference(shown(held.window), shown(live.window)) <= 1);
        time.advance(16);
        paintPending();
        QVERIFY(largestDifference(shown(held.window), shown(live.window)) <= 1);
    }

    // While something of the table animates by itself (a banner growing in) the table stays
    // live under the fading veil, frame by frame; once it rests the table is held again.
    void aTableAnimatingUnderAFadingVeilStaysLive()
    {
        ManualAnimationTime time(16);
        Table held;
        Table live;
        live.layer->setHoldsTable(false);
        QVERIFY(QTest::qWaitForWindowExposed(&held.window));
        QVERIFY(QTest::qWaitForWindowExposed(&live.window));
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);
        for (Table* table : {&held, &live})
            table->layer->add(std::make_unique<OpponentActivationReplay>(replaySetup()));
        paintPending();
        for (int ms = 0; ms < 64; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(held.layer->showsHeldTable());
        held.layer->setTableAnimating(true);
        for (int step = 0; step < 8; ++step) {
            const QColor colour(0x20 + 20 * step, 0xc0, 0x80);
            for (Table* table : {&held, &live})
                table->recolourPanel(colour);
            time.advance(16);
            paintPending();
            QVERIFY(!held.layer->showsHeldTable());
            QVERIFY2(largestDifference(shown(held.window), shown(live.window)) <= 1,
                     qPrintable(QString::number(step)));
        }
        held.layer->setTableAnimating(false);
        time.advance(16);
        paintPending();
        QVERIFY(held.layer->showsHeldTable());
        QVERIFY(largestDifference(shown(held.window), shown(live.window)) <= 1);
    }

    // The window resized while the table is held: the picture of the old size goes, a new one
    // is taken on the next whole repaint, and once the hold ends the window shows what a live
    // layer shows.
    void resizedWhileHeld()
    {
        ManualAnimationTime time(16);
        Table held;
        Table live;
        live.layer->setHoldsTable(false);
        QVERIFY(QTest::qWaitForWindowExposed(&held.window));
        QVERIFY(QTest::qWaitForWindowExposed(&live.window));
        paintPending();
        for (Table* table : {&held, &live})
            table->layer->add(std::make_unique<OpponentActivationReplay>(replaySetup()));
        for (int ms = 0; ms < 160; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(held.layer->showsHeldTable());
        for (Table* table : {&held, &live}) {
            table->window.resize(kWindow - QSize(100, 60));
            table->board->setGeometry(table->window.rect());
            table->layer->setGeometry(table->window.rect());
        }
        QVERIFY(!held.layer->showsHeldTable());
        for (int ms = 160; ms < 320; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(held.layer->showsHeldTable());
        QCOMPARE(held.layer->tablePicturesTaken(), 2);
        // The backdrop of the new size may come from its worker while the table is held: it
        // shows once the replay has ended.
        for (int ms = 320; ms < 1900; ms += 16) {
            time.advance(16);
            paintPending();
        }
        QVERIFY(!held.layer->showsHeldTable());
        QCOMPARE(held.window.size(), kWindow - QSize(100, 60));
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);
    }

    // The same cases on a screen of device pixel ratio 2.
    void atRatioTwo()
    {
        if (qEnvironmentVariableIsSet(kRatioVariable))
            QSKIP("this is the run at ratio 2");
        const SelfChildRun run = runSelfAsChild(kRatioVariable, QStringLiteral("2"), 240000);
        QVERIFY2(run.ended && run.exitStatus == QProcess::NormalExit && run.exitCode == 0,
                 run.output.constData());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kRatioVariable))
        qputenv("QT_SCALE_FACTOR", qgetenv(kRatioVariable));
    QApplication app(argc, argv);
    TestMotionLayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_motion_layer.moc"
