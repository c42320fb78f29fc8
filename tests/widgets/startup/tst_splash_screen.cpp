/*
 * Checks the splash screen in isolation. Two data-driven tests pin the opacity and scale curves as
 * pure functions of the progress t. One test drives a LottieSplashScreen under a hand-moved
 * animation clock, checking that it starts only once shown and fires its finish callback once. The
 * last renders it per language to compare the subtitle and sample pixels, and saves each rendering
 * as a PNG in the output folder.
 */
#include "widgets/startup/lottie_splash_screen.h"
#include "widgets/startup/splash_curves.h"

#include "l10n/app_localizations.h"
#include "support/animation_test_support.h"
#include "support/widgets_test_support.h"

#include <QDir>
#include <QtTest>

class TestSplashScreen : public QObject {
    Q_OBJECT
private slots:
    void opacity_data();
    void opacity();
    void scale_data();
    void scale();
    void runsOnceAndFinishes();
    void looksRight_data();
    void looksRight();
};

// The rows read t as a fraction of a 2500 ms run, where 250 ms is 0.1. Opacity climbs linearly to
// 1 by 0.2, holds, falls back to 0 between 0.8 and 1, and stays 0 outside [0, 1].
void TestSplashScreen::opacity_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("expected");
    QTest::newRow("start") << 0.0 << 0.0;
    QTest::newRow("250 ms") << 0.1 << 0.5;
    QTest::newRow("500 ms") << 0.2 << 1.0;
    QTest::newRow("middle") << 0.5 << 1.0;
    QTest::newRow("2000 ms") << 0.8 << 1.0;
    QTest::newRow("2250 ms") << 0.9 << 0.5;
    QTest::newRow("end") << 1.0 << 0.0;
    QTest::newRow("before start") << -0.5 << 0.0;
    QTest::newRow("after end") << 1.5 << 0.0;
}

void TestSplashScreen::opacity()
{
    QFETCH(double, t);
    QFETCH(double, expected);
    QVERIFY2(qAbs(splashOpacity(t) - expected) < 1e-9, qPrintable(QString::number(splashOpacity(t))));
}

void TestSplashScreen::scale_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("expected");
    QTest::newRow("start") << 0.0 << 0.9;
    QTest::newRow("end") << 1.0 << 1.1;
    // Ease-out (0, 0, 0.58, 1): past the linear middle at half time.
    QTest::newRow("half") << 0.5 << 0.9 + 0.2 * 0.6847;
}

void TestSplashScreen::scale()
{
    QFETCH(double, t);
    QFETCH(double, expected);
    // The middle row is 0.9 + 0.2 × 0.6847, about 1.0369; with the factor given to four places it
    // is checked within 2e-3 rather than the opacity test's 1e-9.
    QVERIFY2(qAbs(splashScale(t) - expected) < 2e-3, qPrintable(QString::number(splashScale(t), 'f', 5)));
    // Always growing.
    double previous = splashScale(0);
    // Samples 101 points from 0 to 1 in steps of 0.01 and fails on the first one smaller than the
    // one before it.
    for (int i = 1; i <= 100; ++i) {
        const double now = splashScale(i / 100.0);
        QVERIFY(now >= previous);
        previous = now;
    }
}

void TestSplashScreen::runsOnceAndFinishes()
{
    widgets_test::ManualAnimationTime time;
    int finished = 0;
    LottieSplashScreen splash([&finished] { ++finished; });
    splash.resize(800, 600);
    // Nothing runs before the splash is on screen.
    time.advance(500);
    QCOMPARE(splash.progress(), 0.0);
    splash.show();
    time.advance(1250);
    QVERIFY2(qAbs(splash.progress() - 0.5) < 0.01, qPrintable(QString::number(splash.progress())));
    QCOMPARE(finished, 0);
    // 1250 + 1230 = 2480 ms is still short of the 2500 ms run, so no callback yet; 40 more reach
    // 2520, the run ends and progress is exactly 1.
    time.advance(1230);
    QCOMPARE(finished, 0);
    time.advance(40);
    QCOMPARE(finished, 1);
    QCOMPARE(splash.progress(), 1.0);
    // Hiding and showing again must not start a second run: another 3000 ms leave the callback
    // count at 1.
    splash.hide();
    splash.show();
    time.advance(3000);
    QCOMPARE(finished, 1);
    QVERIFY(splash.iconLoaded());
}

void TestSplashScreen::looksRight_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("en held") << "en" << 0.5 << "Orvanta";
    QTest::newRow("ja fading in") << "ja" << 0.1 << QStringLiteral("Vendralの門");
    QTest::newRow("zh held") << "zh" << 0.6 << QStringLiteral("Vendral之门");
}

void TestSplashScreen::looksRight()
{
    QFETCH(QString, language);
    QFETCH(double, t);
    QFETCH(QString, subtitle);
    LocalizationScope::instance().setCurrent(lookupAppLocalizations(language));
    LottieSplashScreen splash({});
    splash.resize(900, 600);
    splash.jumpTo(t);
    QCOMPARE(LottieSplashScreen::subtitleText(), subtitle);
    const QImage image = splash.grab().toImage();
    // The file name is the output folder plus the data tag with spaces turned into underscores, so
    // the first row gives splash_en_held.png.
    QDir().mkpath(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR));
    widgets_test::savePicture(image, QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/splash_%1.png")
                                         .arg(QTest::currentDataTag())
                                         .replace(' ', '_'));
    // The page colour at the corner; the gold title somewhere in the middle band.
    QCOMPARE(image.pixelColor(2, 2), QColor::fromRgba(LottieSplashScreen::kBackground));
    bool gold = false;
    // For a 900×600 image the scan covers rows 300 to 449 and columns 300 to 599, and stops at the
    // first pixel with red above 150, green above 110 and blue below 140.
    for (int y = image.height() / 2; y < image.height() * 3 / 4 && !gold; ++y)
        for (int x = image.width() / 3; x < image.width() * 2 / 3 && !gold; ++x) {
            const QColor c = image.pixelColor(x, y);
            gold = c.red() > 150 && c.green() > 110 && c.blue() < 140;
        }
    QVERIFY(gold);
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
