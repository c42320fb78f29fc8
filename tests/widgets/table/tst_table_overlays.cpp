// The table's animated views and small controls: the dice roll and its reveal, the
// countdown's pulses, the turn banner's exit, the counters' pulse, the lamps and the deck
// buttons.

#include "platform/asset_files.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/shaped_line.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/table/table_art.h"
#include "widgets/table/table_controls.h"
#include "widgets/table/table_overlays.h"

#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

class TableOverlaysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;

    // Steps the clock frame by frame for `ms`.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 16)
            m_time->advance(16);
    }

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void init()
    {
        GameSpeed::resetForTesting();
        GameSpeed::setPersonal(1.0);
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
    }
    void cleanup()
    {
        m_time.reset();
        GameSpeed::resetForTesting();
    }

    void diceWithAKnownResult()
    {
        DiceAnimationOverlay dice;
        int finished = 0;
        int sounds = 0;
        dice.start(
            4, [&] { ++finished; }, [&] { ++sounds; });
        QCOMPARE(sounds, 1);
        run(1500); // 75 % of the run: random numbers still
        QVERIFY(dice.progress() < DiceAnimationOverlay::kRevealAt);
        run(200);
        QCOMPARE(dice.shownValue(), 4);
        QCOMPARE(finished, 0);
        run(400);
        QCOMPARE(finished, 1);
        QVERIFY(!dice.looping());
        QVERIFY(!dice.isVisible());
    }

    void diceResultDuringTheLoop()
    {
        DiceAnimationOverlay dice;
        int finished = 0;
        dice.start(0, [&] { ++finished; }, {});
        run(2100);
        QVERIFY(dice.looping()); // no result: turning on between 0.5 and 0.8
        run(3000);
        QVERIFY(dice.looping());
        QCOMPARE(finished, 0);
        dice.setValue(6);
        QVERIFY(!dice.looping());
        run(1000);
        QCOMPARE(dice.shownValue(), 6);
        QCOMPARE(finished, 1);
    }

    void diceStoppedByTheGuardNeverFinishes()
    {
        DiceAnimationOverlay dice;
        int finished = 0;
        dice.start(0, [&] { ++finished; }, {});
        run(1000);
        dice.stop();
        run(5000);
        QCOMPARE(finished, 0);
        QVERIFY(!dice.isVisible());
    }

    // The dice follows the game speed: 800 ms at the fastest.
    void diceFollowsTheGameSpeed()
    {
        GameSpeed::setPersonal(0.4);
        DiceAnimationOverlay dice;
        int finished = 0;
        dice.start(3, [&] { ++finished; }, {});
        run(700);
        QCOMPARE(finished, 0);
        run(200);
        QCOMPARE(finished, 1);
    }

    void countdownPulsesOncePerNumber()
    {
        CountdownOverlay countdown;
        for (int s = 5; s >= 1; --s) {
            countdown.setSeconds(s);
            countdown.setSeconds(s); // a rebuild with the same number keeps the pulse
        }
        QCOMPARE(countdown.pulsesStarted(), 5);
        QCOMPARE(countdown.seconds(), 1);
    }

    // Alignment shares out the room the child leaves, so the child's own size moves its
    // centre: at (0, -0.3) a tall number sits lower than a point would.
    void alignmentPlacesTheChild_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("child");
        QTest::addColumn<QPointF>("alignment");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("middle") << QSizeF(800, 600) << QSizeF(100, 130) << QPointF(0, 0) << QPointF(400, 300);
        QTest::newRow("countdown, point")
            << QSizeF(800, 600) << QSizeF(0, 0) << QPointF(0, -0.3) << QPointF(400, 210);
        QTest::newRow("countdown, 130 tall")
            << QSizeF(800, 600) << QSizeF(60, 130) << QPointF(0, -0.3) << QPointF(400, 229.5);
        QTest::newRow("countdown, narrow table")
            << QSizeF(600, 1000) << QSizeF(60, 130) << QPointF(0, -0.3) << QPointF(300, 369.5);
        QTest::newRow("top left corner")
            << QSizeF(800, 600) << QSizeF(100, 50) << QPointF(-1, -1) << QPointF(50, 25);
        QTest::newRow("bottom right corner")
            << QSizeF(800, 600) << QSizeF(100, 50) << QPointF(1, 1) << QPointF(750, 575);
    }
    void alignmentPlacesTheChild()
    {
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, child);
        QFETCH(QPointF, alignment);
        QFETCH(QPointF, centre);
        const QPointF got = alignedCentre(area, child, alignment);
        QVERIFY2(std::abs(got.x() - centre.x()) < 1e-9 && std::abs(got.y() - centre.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(got.x()).arg(got.y())));
        if (alignment == QPointF(0, -0.3))
            QCOMPARE(countdownNumberCentre(area, child), got);
    }

    // The countdown paints its number about that centre: its repaint box is centred there.
    void countdownSitsAtItsAlignment()
    {
        CountdownOverlay countdown;
        countdown.resize(800, 600);
        countdown.setSeconds(3);
        const QFontMetricsF fm(appFont(96, 900));
        const QPointF expected = countdownNumberCentre(QSizeF(800, 600), QSizeF(0, fm.height()));
        const QPointF drawn = QRectF(countdown.numberRect()).center();
        QVERIFY2(std::abs(drawn.y() - expected.y()) <= 1.0 && std::abs(drawn.x() - expected.x()) <= 1.0,
                 qPrintable(QStringLiteral("drawn about (%1, %2)").arg(drawn.x()).arg(drawn.y())));
        QVERIFY(expected.y() > 0.35 * 600 + 1); // below where the middle of a point would be
    }

    // The banner's exit from a standing banner and from one cut short while it grew:
    // the fade follows the switch back to 0, the scale shrinks on ease-in (or stays on the
    // elastic curve of a cut-short entry), and both are 0 from the end on.
    void bannerExitLook_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("elapsedMs");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::newRow("standing, start") << 1.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("standing, a quarter") << 1.0 << 150.0 << 0.6219 << 0.75;
        QTest::newRow("standing, half") << 1.0 << 300.0 << 0.3154 << 0.5;
        QTest::newRow("standing, three quarters") << 1.0 << 450.0 << 0.0935 << 0.25;
        QTest::newRow("standing, last sixth") << 1.0 << 500.0 << 0.0445 << 1.0 / 6;
        QTest::newRow("standing, end") << 1.0 << 600.0 << 0.0 << 0.0;
        QTest::newRow("standing, past the end") << 1.0 << 900.0 << 0.0 << 0.0;
        QTest::newRow("before the start") << 1.0 << -40.0 << 1.0 << 1.0;
        QTest::newRow("cut short at half, its end") << 0.5 << 300.0 << 0.0 << 0.0;
        QTest::newRow("never grown") << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void bannerExitLook()
    {
        QFETCH(double, from);
        QFETCH(double, elapsedMs);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        const TurnBannerLook look = turnBannerExitLook(elapsedMs, from);
        QVERIFY2(std::abs(look.scale - scale) < 0.002, qPrintable(QString::number(look.scale)));
        QVERIFY2(std::abs(look.opacity - opacity) < 0.002, qPrintable(QString::number(look.opacity)));
        QCOMPARE(look.visible(), scale > 0 && opacity > 0);
    }

    // The exit of a banner cut short while it grew starts where the entry stood, and
    // takes only its share of the switch.
    void bannerExitContinuesTheEntry_data()
    {
        QTest::addColumn<int>("enteredMs");
        QTest::addColumn<int>("exitMs");
        QTest::newRow("just shown") << 30 << 30;
        QTest::newRow("overshooting") << 120 << 120;
        QTest::newRow("settling") << 300 << 300;
        QTest::newRow("standing") << 600 << 600;
        QTest::newRow("long standing") << 2000 << 600;
    }
    void bannerExitContinuesTheEntry()
    {
        QFETCH(int, enteredMs);
        QFETCH(int, exitMs);
        const double from = std::min(1.0, enteredMs / double(kTurnBannerSwitchMs));
        QCOMPARE(turnBannerExitMs(from), exitMs);
        const TurnBannerLook entered = turnBannerEntryLook(enteredMs);
        const TurnBannerLook leaving = turnBannerExitLook(0, from);
        QVERIFY2(std::abs(leaving.scale - entered.scale) < 1e-9,
                 qPrintable(QStringLiteral("%1 -> %2").arg(entered.scale).arg(leaving.scale)));
        QCOMPARE(leaving.opacity, entered.opacity);
        QVERIFY(!turnBannerExitLook(exitMs, from).visible());

        // The view does the same: no jump when it is cleared, gone at the exit's end. Frames
        // a millisecond apart, so the entry stands exactly where the row says.
        m_time.reset();
        m_time = std::make_unique<widgets_test::ManualAnimationTime>(1.0);
        widgets_test::HostWindow table(QSize(800, 600));
        TurnBannerOverlay banner(&table);
        banner.setGeometry(table.rect());
        banner.showBanner(QStringLiteral("Ana"), QStringLiteral("My Turn"), std::nullopt,
                          QStringLiteral("A"));
        m_time->advance(enteredMs);
        const double before = banner.look().scale;
        banner.dismissBanner();
        QVERIFY(banner.leaving());
        QVERIFY2(std::abs(banner.look().scale - before) < 1e-9,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(banner.look().scale)));
        m_time->advance(exitMs - 1);
        QVERIFY(banner.isVisible());
        m_time->advance(1);
        QVERIFY(!banner.isVisible());
        QVERIFY(!banner.leaving());
    }

    // Once the exit has ended nothing of the banner paints: the table looks as it did
    // before the banner came, and the view itself, even painted again, is empty.
    void bannerLeavesNothingBehind()
    {
        widgets_test::HostWindow table(QSize(800, 600));
        auto* banner = new TurnBannerOverlay(&table);
        banner->setGeometry(table.rect());
        const QImage bare = table.grab().toImage();
        banner->showBanner(QStringLiteral("Bo"), QStringLiteral("Bo's\nTurn"), std::nullopt,
                           QStringLiteral("B"));
        run(kTurnBannerSwitchMs + 100);
        QVERIFY(table.grab().toImage() != bare);
        banner->dismissBanner();
        // Frame by frame: shown exactly while something of it is left to see.
        for (int ms = 0; ms < kTurnBannerSwitchMs; ms += 16) {
            QVERIFY(banner->isVisible());
            QVERIFY(banner->look().visible());
            run(16);
        }
        QVERIFY(!banner->isVisible());
        QVERIFY(!banner->look().visible());
        QCOMPARE(table.grab().toImage(), bare);
        QImage own(banner->size(), QImage::Format_ARGB32);
        own.fill(Qt::transparent);
        banner->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
        bool empty = true;
        for (int y = 0; y < own.height() && empty; ++y)
            for (int x = 0; x < own.width() && empty; ++x)
                empty = qAlpha(own.pixel(x, y)) == 0;
        QVERIFY2(empty, "the banner still paints after its exit");
    }

    // The banner's words are measured and shaped once, and the banner painted once: the
    // frames of its switch (each at its own scale and opacity) and later repaints shape and
    // paint nothing again; new words, or a new width, once more.
    void bannerShapesItsWordsOnce()
    {
        widgets_test::HostWindow table(QSize(800, 600));
        auto* banner = new TurnBannerOverlay(&table);
        banner->setGeometry(table.rect());
        const QString words = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 Bo's\nTurn");
        banner->showBanner(QStringLiteral("Bo"), words, std::nullopt, QStringLiteral("B"));
        // Nothing of it paints at the switch's very start.
        while (!banner->look().visible())
            run(16);
        table.grab();
        const int shaped = ShapedLine::shapedCount();
        const int prepared = TurnBannerOverlay::preparedCount();
        QList<double> scales;
        for (int ms = 0; ms < kTurnBannerSwitchMs + 100; ms += 16) {
            run(16);
            table.grab();
            if (scales.isEmpty() || scales.last() != banner->look().scale)
                scales << banner->look().scale;
        }
        QVERIFY(scales.size() > 3);
        QCOMPARE(TurnBannerOverlay::preparedCount(), prepared);
        banner->showBanner(QStringLiteral("Bo"), words, std::nullopt, QStringLiteral("B"));
        table.grab();
        QCOMPARE(ShapedLine::shapedCount(), shaped);
        banner->showBanner(QStringLiteral("Bo"), QStringLiteral("Bo's Turn"), std::nullopt,
                           QStringLiteral("B"));
        table.grab();
        table.grab();
        QCOMPARE(ShapedLine::shapedCount(), shaped + 1);
        // Narrower than the words: the width changes and the line is cut anew.
        table.resize(200, 600);
        banner->setGeometry(table.rect());
        table.grab();
        table.grab();
        QCOMPARE(ShapedLine::shapedCount(), shaped + 2);
        widgets_test::savePng(&table, QStringLiteral("table_overlays"), QStringLiteral("banner_narrow"));
    }

    // The photo is part of the banner's one picture: it grows in, stands and fades with the
    // banner. Until it has come the avatar is a plain disc; its arrival makes the picture
    // again.
    void bannerCarriesThePhotoThroughItsSwitch()
    {
        std::function<void()> arrive;
        bool arrived = false;
        AvatarView::setPhotoProvider([&](const QString&, QObject*, std::function<void()> ready) {
            if (!arrived) {
                arrive = std::move(ready);
                return QImage();
            }
            QImage photo(16, 16, QImage::Format_ARGB32);
            photo.fill(QColor(0xe0, 0x10, 0x10));
            return photo;
        });
        widgets_test::HostWindow table(QSize(800, 600));
        auto* banner = new TurnBannerOverlay(&table);
        banner->setGeometry(table.rect());
        banner->showBanner(QStringLiteral("Bo"), QStringLiteral("Bo's\nTurn"),
                           QStringLiteral("https://example.com/bo.png"), QStringLiteral("B"));
        // The disc's middle where the banner, scaled about its box's middle, shows it now.
        const auto disc = [banner, &table] {
            const QRectF box = banner->bannerRect();
            const QPointF middle(box.center().x(), box.top() + 24 + 36);
            const QPointF shown = box.center() + (middle - box.center()) * banner->look().scale;
            return table.grab().toImage().pixelColor(shown.toPoint());
        };
        const auto photoShows = [](const QColor& c) { return c.red() > c.green() + 60; };
        run(300);
        QVERIFY(!photoShows(disc()));
        const QString dir = widgets_test::outputDir(QStringLiteral("table_overlays"));
        widgets_test::savePicture(table.grab(), dir + QStringLiteral("/banner_photo_pending.png"));
        const int prepared = TurnBannerOverlay::preparedCount();
        arrived = true;
        QVERIFY(arrive);
        arrive();
        QVERIFY(photoShows(disc()));
        QCOMPARE(TurnBannerOverlay::preparedCount(), prepared + 1);
        widgets_test::savePicture(table.grab(), dir + QStringLiteral("/banner_photo_growing.png"));
        run(kTurnBannerSwitchMs);
        QVERIFY(photoShows(disc()));
        banner->dismissBanner();
        run(kTurnBannerSwitchMs / 2);
        QVERIFY(banner->look().visible());
        QVERIFY(banner->look().scale < 0.9);
        QVERIFY(photoShows(disc()));
        widgets_test::savePicture(table.grab(), dir + QStringLiteral("/banner_photo_leaving.png"));
        QCOMPARE(TurnBannerOverlay::preparedCount(), prepared + 1);
        AvatarView::setPhotoProvider({});
    }

    // A banner cleared while its window is not on screen still leaves, and does not stand
    // there when the window shows again.
    void bannerClearedWhileTheWindowIsHidden()
    {
        QWidget table;
        table.resize(800, 600);
        TurnBannerOverlay banner(&table);
        banner.setGeometry(table.rect());
        banner.showBanner(QStringLiteral("Ana"), QStringLiteral("My Turn"), std::nullopt,
                          QStringLiteral("A"));
        run(kTurnBannerSwitchMs);
        banner.dismissBanner();
        run(kTurnBannerSwitchMs);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(!banner.isVisible());
    }

    void counterPulsesOnChangeOnly()
    {
        StatIconText stat;
        stat.setProps({0xe885, QStringLiteral("3"), Qt::white, 1, false});
        QCOMPARE(stat.pulsesStarted(), 0); // the first value does not pulse
        stat.setProps({0xe885, QStringLiteral("3"), Qt::white, 1, false});
        QCOMPARE(stat.pulsesStarted(), 0);
        stat.setProps({0xe885, QStringLiteral("4"), Qt::white, 1, false});
        m_time->advance(100);
        QVERIFY(stat.pulseScale() > 1.0);
        // A second change restarts the pulse from its beginning.
        stat.setProps({0xe885, QStringLiteral("5"), Qt::white, 1, false});
        QCOMPARE(stat.pulsesStarted(), 2);
        QCOMPARE(stat.pulseScale(), 1.0);
        run(400);
        QCOMPARE(stat.pulseScale(), 1.0);
    }

    // A value set without its pulse (a state the table jumped to) starts no animation and
    // ends a running pulse at rest; the next ordinary change pulses again.
    void counterOfAJumpedStateRests()
    {
        StatIconText stat;
        stat.setProps({0xe885, QStringLiteral("3"), Qt::white, 1, false});
        stat.setProps({0xe885, QStringLiteral("4"), Qt::white, 1, false}, false);
        QCOMPARE(stat.pulsesStarted(), 0);
        QCOMPARE(m_time->driver().runningCount(), 0);
        stat.setProps({0xe885, QStringLiteral("5"), Qt::white, 1, false});
        m_time->advance(100);
        QVERIFY(stat.pulseScale() > 1.0);
        stat.setProps({0xe885, QStringLiteral("6"), Qt::white, 1, false}, false);
        QCOMPARE(stat.pulseScale(), 1.0);
        QCOMPARE(m_time->driver().runningCount(), 0);
        QCOMPARE(stat.pulsesStarted(), 1);
        stat.setProps({0xe885, QStringLiteral("7"), Qt::white, 1, false});
        QCOMPARE(stat.pulsesStarted(), 2);
        QCOMPARE(m_time->driver().runningCount(), 1);
    }

    // At the pulse's peak the whole value still lies inside the counter's box.
    void counterPeakIsNotClipped_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("hand 1.3") << 1.3 << QStringLiteral("3/5") << QStringLiteral("4/5");
        QTest::newRow("score 1.2") << 1.2 << QStringLiteral("9") << QStringLiteral("12");
        QTest::newRow("opponent bar 0.9") << 0.9 << QStringLiteral("5/6") << QStringLiteral("6/6");
    }
    void counterPeakIsNotClipped()
    {
        QFETCH(double, scale);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QWidget parent;
        parent.resize(300, 120);
        auto* stat = new StatIconText(&parent);
        stat->setProps({0xe885, before, Qt::white, scale, true});
        stat->placeContent(QPoint(10, 40));
        stat->setProps({0xe885, after, Qt::white, scale, true});
        stat->placeContent(QPoint(10, 40));
        QCOMPARE(stat->contentGeometry().topLeft(), QPoint(10, 40));
        m_time->advance(StatIconText::kPulseMs * 40 / 100);
        QVERIFY(stat->pulseScale() > 1.55);
        // Painted alone, without the window's background.
        QImage picture(stat->size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        stat->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        int right = -1;
        int top = picture.height();
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) > 0) {
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QVERIFY(right > 0);
        // Nothing painted touches the box's edges: the value is whole.
        QVERIFY2(right < picture.width() - 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(right).arg(picture.width())));
        QVERIFY(top > 0 && bottom < picture.height() - 1);
        run(400);
        QCOMPARE(stat->pulseScale(), 1.0);
    }

    void lamps_data()
    {
        QTest::addColumn<int>("actionsLeft");
        QTest::addColumn<int>("total");
        QTest::newRow("three dark") << 0 << 3;
        QTest::newRow("four lit") << 4 << 4;
    }
    void lamps()
    {
        QFETCH(int, actionsLeft);
        QFETCH(int, total);
        TurnLedIndicator lamps;
        lamps.setLamps(actionsLeft, total);
        const double cell = TurnLedIndicator::kLampSize + 2 * TurnLedIndicator::kLampMargin;
        QCOMPARE(lamps.sizeHint(), QSize(int(cell * total), int(cell)));
    }

    // The lamps are prepared once per count and size and then copied: a repaint of the same
    // count makes no picture, another count shows another one, and going back shows the first.
    void lampsPreparedOncePerCount_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << qreal(1);
        QTest::newRow("ratio 2") << qreal(2);
    }
    void lampsPreparedOncePerCount()
    {
        QFETCH(qreal, ratio);
        clearArtCache();
        TurnLedIndicator lamps;
        lamps.setLamps(2, 3);
        lamps.resize(lamps.sizeHint());
        const auto picture = [&] {
            QImage image(lamps.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            lamps.render(&image);
            return image;
        };
        const QImage twoLit = picture();
        // The lamps' picture, and the glow it was drawn with.
        const qint64 made = ArtCache::shared().misses();
        QVERIFY(made >= 1);
        QCOMPARE(picture(), twoLit);
        QCOMPARE(ArtCache::shared().misses(), made);
        lamps.setLamps(1, 3);
        const QImage oneLit = picture();
        QVERIFY(oneLit != twoLit);
        QCOMPARE(ArtCache::shared().misses(), made + 1);
        lamps.setLamps(2, 3);
        QCOMPARE(picture(), twoLit);
        QCOMPARE(ArtCache::shared().misses(), made + 1);
    }

    void deckButtonsWithoutActionAreDisabled()
    {
        widgets_test::HostWindow window(QSize(200, 200));
        TableFilledButton button(&window);
        button.setLook(refreshButtonLook(60, 1));
        button.setText(refreshButtonText());
        QCOMPARE(button.text(), QStringLiteral("Refresh 4"));
        button.show();
        int pressed = 0;
        QVERIFY(!button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton);
        button.setAction([&] { ++pressed; });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        button.setAction({});
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QCOMPARE(button.sizeHint().width(), 60);
    }

    // The raised look of an enabled deck button is its shadow beside its box; the disabled
    // one lies flat. The shadow takes no tap from the deck it falls on.
    void enabledDeckButtonCastsItsShadow()
    {
        widgets_test::HostWindow window(QSize(200, 200));
        int deckTaps = 0;
        // A light deck, on which a shadow shows well.
        auto* deck = new QPushButton(&window);
        deck->setStyleSheet(QStringLiteral("background: white; border: none;"));
        deck->setGeometry(40, 40, 120, 120);
        deck->show();
        connect(deck, &QPushButton::clicked, this, [&] { ++deckTaps; });
        auto* button = new TableFilledButton(&window);
        button->setLook(refreshButtonLook(60, 1));
        button->setText(refreshButtonText());
        button->setGeometry(70, 60, 60, 48);
        button->show();
        button->raise();
        // Beside the box, where the button cannot paint: just under its bottom edge, on the
        // deck.
        const QPoint below(100, 60 + 48 + 2);
        const auto at = [&](QPoint point) {
            QTest::qWait(0);
            return window.grab().toImage().pixelColor(point);
        };
        const QColor flat = at(below);
        QCOMPARE(flat, QColor(Qt::white));

        button->setAction([] {});
        const QColor raised = at(below);
        QVERIFY2(raised.lightness() < flat.lightness() - 8,
                 qPrintable(QStringLiteral("%1 vs %2").arg(raised.name(), flat.name())));
        QVERIFY(button->shadow() && button->shadow()->isVisible());
        QVERIFY(button->shadow()->geometry().contains(button->geometry()));
        QPoint local;
        QWidget* target = widgets_test::widgetAt(&window, below, &local);
        QCOMPARE(target, deck);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
        QCOMPARE(deckTaps, 1);

        // Hidden or disabled again: the shadow goes with it.
        button->hide();
        QVERIFY(!button->shadow()->isVisible());
        button->show();
        QVERIFY(button->shadow()->isVisible());
        button->setAction({});
        QCOMPARE(at(below), flat);
        // A moved button takes its shadow along, still right under it.
        button->setAction([] {});
        button->move(30, 10);
        QCOMPARE(button->shadow()->geometry().center(), button->geometry().center());
        delete button;
        QVERIFY(window.findChildren<QWidget*>(QStringLiteral("TableButtonShadow")).isEmpty());
        // A button made first and placed later casts its shadow in its new parent.
        auto* later = new TableFilledButton;
        later->setLook(refreshButtonLook(60, 1));
        later->setAction([] {});
        later->setParent(&window);
        later->setGeometry(70, 60, 60, 48);
        later->show();
        QVERIFY(later->shadow() && later->shadow()->parentWidget() == &window &&
                later->shadow()->isVisible());
        QVERIFY(at(below).lightness() < flat.lightness() - 8);
    }

    // The server names a player's portal art; only a plain path under "assets/" is drawn,
    // anything else draws the default art.
    void portalArtOnlyFromSafePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asDefault");
        QTest::newRow("another portal") << "assets/scans/portals/portal_3.webp" << false;
        QTest::newRow("parent folder") << "assets/../CMakeLists.txt" << true;
        QTest::newRow("outside assets") << "/etc/hostname" << true;
        QTest::newRow("dot segment") << "assets/scans/./portals/portal_3.webp" << true;
        QTest::newRow("web address") << "https://example.com/p.webp" << true;
    }
    void portalArtOnlyFromSafePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, asDefault);
        const auto paint = [](const QString& art) {
            QImage image(QSize(120, 60), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            paintBlurredPortalArt(p, QRectF(0, 0, 120, 60), art, 1.0, 6, 1.0);
            return image;
        };
        const QImage fallback = paint(QStringLiteral("assets/scans/portals/portal_1.webp"));
        QCOMPARE(paint(path) == fallback, asDefault);
    }
};

QTEST_MAIN(TableOverlaysTest)
#include "tst_table_overlays.moc"
