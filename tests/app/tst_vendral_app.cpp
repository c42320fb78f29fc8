/*
 * Drives the app window through its start: the splash, the optional update dialog, the onboarding
 * guide, the home page, the exit question, the pause state, the title's language, its least size,
 * its art budget and where its first window is placed. Each case builds its own VendralApp with a
 * version check that answers at once, moves the splash to its end with jumpTo(1.0), then polls
 * with QTRY until the page or a route appears. The routes over the window live in its
 * ModalRouteStack, and the cases read what is on top through topRouteContent. init gives each case
 * a fresh settings store and resets the deep link, the app settings and the language to English;
 * cleanup lets the window's routes finish closing before that store goes.
 */
#include "app/first_window_place.h"
#include "app/vendral_app.h"
#include "l10n/app_localizations.h"
#include "platform/deep_link_source.h"
#include "services/settings/app_settings.h"
#include "services/sound/sound_controller.h"
#include "support/settings_test_store.h"
#include "support/widgets_test_support.h"
#include "widgets/guide/tutorial_footer.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/home/home_button.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/startup/update_dialog.h"
#include "widgets/table/table_layout_rules.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// A version check that answers at once.
std::function<QCoro::Task<std::optional<UpdateInfo>>()> answering(std::optional<UpdateInfo> info)
{
    // The answer is captured by copy, so each call makes a new task that yields the same value,
    // however often the app asks.
    return [info]() -> QCoro::Task<std::optional<UpdateInfo>> { co_return info; };
}

// Every picture from these cases is saved under the same group name, "app", with only the file
// name telling them apart.
void savePng(QWidget& widget, const QString& name)
{
    widgets_test::savePng(&widget, QStringLiteral("app"), name);
}

// Yields nullptr when the window has no stack, the stack is empty, or the top route holds some
// other type; inside a QTRY loop a null simply means "not there yet".
template <class T> T* topRouteContent(QWidget* window)
{
    ModalRouteStack* stack = ModalRouteStack::of(window);
    return stack && stack->top() ? qobject_cast<T*>(stack->top()->content()) : nullptr;
}
} // namespace

// Each private slot is one Qt Test case; init and cleanup run around every one of them, data rows
// included.
class TestVendralApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void onboardingOnlyOnAFirstPlainStart_data();
    void onboardingOnlyOnAFirstPlainStart();
    void skippingTheGuideRemembersIt();
    void updateDialogOpensOverTheSplash();
    void closeButtonOnHomeAsksToExit();
    void closeButtonAsksOnceAndTheConfirmationEndsInOrder();
    void closeButtonOverTheSplashEnds();
    void pausedMeansMinimisedOrHidden();
    void titleFollowsTheForcedLanguage();
    void windowKeepsTheTablesLeastSize();
    void artBudgetFollowsTheWindowsPixels();
    void firstWindowFitsTheScreen_data();
    void firstWindowFitsTheScreen();
    void firstShownWindowLiesInsideTheFreeArea();

private:
    // Made anew in init and dropped in cleanup, so every case starts from its own settings, with
    // no tutorial_seen flag carried over.
    std::unique_ptr<SettingsTestStore> m_store;
};

// Singletons outlive a case: the initial link, the forced language and the current localization
// are reset, so that texts such as "Exit" and "Orvanta" compare in English.
void TestVendralApp::init()
{
    m_store = std::make_unique<SettingsTestStore>();
    DeepLinkSource::instance().resetForTesting();
    AppSettings::resetForTesting();
    LocalizationScope::instance().setCurrent(lookupAppLocalizations(QStringLiteral("en")));
}

void TestVendralApp::cleanup()
{
    // Routes of the window just gone close on the next turns of the loop; what they
    // resume belongs to this case's settings.
    QTest::qWait(50);
    m_store.reset();
}

// Onboarding is expected only in the first row: the tutorial is not yet seen and the start is not
// through a link. Any link, or a seen tutorial, turns it off.
void TestVendralApp::onboardingOnlyOnAFirstPlainStart_data()
{
    QTest::addColumn<bool>("tutorialSeen");
    QTest::addColumn<bool>("startLink");
    QTest::addColumn<bool>("onboarding");
    QTest::newRow("first start") << false << false << true;
    QTest::newRow("first start through a link") << false << true << false;
    QTest::newRow("second start") << true << false << false;
    QTest::newRow("second start through a link") << true << true << false;
}

void TestVendralApp::onboardingOnlyOnAFirstPlainStart()
{
    QFETCH(bool, tutorialSeen);
    QFETCH(bool, startLink);
    QFETCH(bool, onboarding);
    if (tutorialSeen)
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    if (startLink)
        DeepLinkSource::instance().setInitialLink(QUrl(QStringLiteral("vendral://invite/ABCD")));

    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    QVERIFY(app.splashShown());
    QVERIFY(!app.page());
    // Reaching the splash's end logs this debug line; marking it as expected keeps it out of the
    // test's output.
    QTest::ignoreMessage(QtDebugMsg, "Main: Splash screen finished, starting update check...");
    app.splash()->jumpTo(1.0);
    QTRY_VERIFY(app.page());
    QVERIFY(!app.splashShown());
    QCOMPARE(app.page()->showOnboarding(), onboarding);
    // The guide starts on a later turn of the loop, after the page has asked for it.
    QTest::qWait(50);
    QCOMPARE(app.page()->onboarding().started(), onboarding);
    // A start through a link leaves the flag unset, so the next plain start still onboards.
    QCOMPARE(WebStorage::getBool(QStringLiteral("tutorial_seen")).value_or(false), tutorialSeen);
}

void TestVendralApp::skippingTheGuideRemembersIt()
{
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    app.splash()->jumpTo(1.0);
    QTRY_VERIFY(app.page());
    // Depth 1 is the guide's own route, opened over the page on a first plain start.
    QTRY_VERIFY(ModalRouteStack::of(&app)->depth() == 1);
    savePng(app, QStringLiteral("onboarding_guide"));
    auto* guide = topRouteContent<TutorialScreen>(&app);
    QVERIFY(guide);
    QCOMPARE(guide->size(), app.size()); // a full page
    QVERIFY(guide->footer()->skipButton()->isVisible());
    // Skipping must both store the flag and close the guide's route; both are polled, since
    // neither happens within the click.
    guide->footer()->skipButton()->click();
    QTRY_COMPARE(WebStorage::getBool(QStringLiteral("tutorial_seen")).value_or(false), true);
    QTRY_COMPARE(ModalRouteStack::of(&app)->depth(), 0);
}

void TestVendralApp::updateDialogOpensOverTheSplash()
{
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    UpdateInfo info;
    info.status = UpdateStatus::Optional;
    info.latestVersion = QStringLiteral("9.9.9");
    info.storeUrl = QStringLiteral("https://example.org/store");
    VendralApp app({.updateCheck = answering(info)});
    app.resize(1000, 700);
    app.show();
    // Halfway through the splash, for a picture of it; the update check starts only once
    // jumpTo(1.0) ends it.
    app.splash()->jumpTo(0.5);
    savePng(app, QStringLiteral("splash"));
    app.splash()->jumpTo(1.0);
    UpdateDialog* dialog = nullptr;
    // The double brackets keep the assignment as the condition, so that dialog holds the route's
    // content once it appears.
    QTRY_VERIFY((dialog = topRouteContent<UpdateDialog>(&app)));
    // The splash stays below the dialog; the page waits for it.
    QVERIFY(app.splashShown());
    QVERIFY(!app.page());
    savePng(app, QStringLiteral("update_dialog_over_splash"));
    dialog->laterButton()->click();
    QTRY_VERIFY(app.page());
    QTest::qWait(50);
    savePng(app, QStringLiteral("home"));
}

void TestVendralApp::closeButtonOnHomeAsksToExit()
{
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    app.splash()->jumpTo(1.0);
    QTRY_VERIFY(app.page());
    // close() returns false because the window refuses the close event and opens the question in
    // its place.
    QVERIFY(!app.close()); // the close button asks first
    QVERIFY(app.isVisible());
    ConfirmDialog* exit = nullptr;
    QTRY_VERIFY((exit = topRouteContent<ConfirmDialog>(&app)));
    savePng(app, QStringLiteral("exit_dialog"));
    exit->cancelButton()->click();
    QTRY_COMPARE(ModalRouteStack::of(&app)->depth(), 0);
    QVERIFY(app.isVisible());

    // Escape is the same back request.
    QTest::keyClick(app.page(), Qt::Key_Escape);
    QTRY_VERIFY((exit = topRouteContent<ConfirmDialog>(&app)));
    exit->confirmButton()->click();
    QTRY_VERIFY(!app.isVisible());
}

void TestVendralApp::closeButtonAsksOnceAndTheConfirmationEndsInOrder()
{
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    app.splash()->jumpTo(1.0);
    QTRY_VERIFY(app.page());
    // A QPointer turns null when the page is deleted, which is how the end of this case proves the
    // page was destroyed.
    QPointer<VendralPage> page = app.page();
    QVERIFY(!app.close());
    QVERIFY(!app.close()); // pressed again while the question is open
    ConfirmDialog* exit = nullptr;
    QTRY_VERIFY((exit = topRouteContent<ConfirmDialog>(&app)));
    // A short wait gives a second, wrongly opened dialog time to show; the depth must still be 1.
    QTest::qWait(20);
    QCOMPARE(ModalRouteStack::of(&app)->depth(), 1);
    QCOMPARE(exit->confirmButton()->text(), QStringLiteral("Exit"));
    exit->confirmButton()->click();
    QTRY_VERIFY(app.ending());
    QTRY_VERIFY(!app.isVisible());
    // The page went before the window closed: its voice sessions and socket with it.
    QVERIFY(!page);
    QVERIFY(!app.page());
}

void TestVendralApp::closeButtonOverTheSplashEnds()
{
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    QVERIFY(app.splashShown());
    // Over the splash there is no question: the close goes through and the app is ending at once.
    app.close();
    QTRY_VERIFY(!app.isVisible());
    QVERIFY(app.ending());
    // The splash reaching its end afterwards opens no page.
    if (app.splash())
        app.splash()->jumpTo(1.0);
    QTest::qWait(50);
    QVERIFY(!app.page());
}

void TestVendralApp::pausedMeansMinimisedOrHidden()
{
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    app.splash()->jumpTo(1.0);
    QTRY_VERIFY(app.page());
    QVERIFY(!app.page()->paused());

    // Another window taking the focus deactivates the app without minimising or hiding it.
    QWidget other;
    other.show();
    other.activateWindow();
    QTest::qWait(20);
    QVERIFY(!app.page()->paused()); // losing the focus is not a pause

    // The sound must be ready before minimising, or the later check that it is still ready would
    // prove nothing.
    QTRY_VERIFY(VendralSoundController::instance().isReady());
    app.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(app.page()->paused());
    // Minimised, the sound goes on: the turn's sound reaches a player who looked away.
    QTest::qWait(20);
    QVERIFY(VendralSoundController::instance().isReady());
    app.setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!app.page()->paused());
    // hide and show change the paused state within the call, with no polling.
    app.hide();
    QVERIFY(app.page()->paused());
    app.show();
    QVERIFY(!app.page()->paused());
}

void TestVendralApp::titleFollowsTheForcedLanguage()
{
    VendralApp app({.updateCheck = answering(std::nullopt)});
    QCOMPARE(app.windowTitle(), QStringLiteral("Orvanta"));
    // Each change of the forced language retitles the window on a later turn, hence QTRY.
    AppSettings::setForcedLocaleLanguageCode(QStringLiteral("ja"));
    QTRY_COMPARE(app.windowTitle(), QStringLiteral("Vendralの門"));
    AppSettings::setForcedLocaleLanguageCode(QStringLiteral("zh"));
    QTRY_COMPARE(app.windowTitle(), QStringLiteral("Vendral之门"));
    AppSettings::setForcedLocaleLanguageCode(std::nullopt);
}

// Below its least size the table's market band could not hold its controls: the window never
// gets that small.
void TestVendralApp::windowKeepsTheTablesLeastSize()
{
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    // Asking for 200x150 comes back as exactly kLeastWindowSize; anything above it, here 40 and 20
    // px more, is kept as asked.
    app.resize(200, 150);
    QCOMPARE(app.size(), kLeastWindowSize);
    app.resize(kLeastWindowSize.width() + 40, kLeastWindowSize.height() + 20);
    QCOMPARE(app.size(), kLeastWindowSize + QSize(40, 20));
}

// The painters' art takes room in proportion to the window's pixels: a large window gets the
// room of its size, and shrunk back what the large size prepared leaves.
void TestVendralApp::artBudgetFollowsTheWindowsPixels()
{
    // The cache is shared by the whole process, so it is emptied first, and at the end both its
    // contents and its default budget are restored.
    ArtCache& art = ArtCache::shared();
    art.clear();
    VendralApp app({.updateCheck = answering(std::nullopt)});
    app.show();
    // The budget is reckoned in device pixels, so the logical size is scaled by the screen's ratio
    // before it is compared.
    const qreal ratio = app.devicePixelRatioF();
    const QSize large(3840, 2160);
    app.resize(large);
    QCOMPARE(app.size(), large);
    const qsizetype largeBudget = ArtCache::budgetForWindow(devicePixelsOf(large, ratio));
    QVERIFY(largeBudget > ArtCache::kDefaultBudget);
    QCOMPARE(art.budget(), largeBudget);
    // Art prepared at the large size, more than the default budget holds.
    for (int i = 0; i < 5; ++i) {
        QPixmap piece(2000, 1000);
        piece.fill(Qt::transparent);
        art.insert(ArtKey{QStringLiteral("piece %1").arg(i), piece.size(), 1.0, QString(), 0}, piece);
    }
    QVERIFY2(art.bytes() > ArtCache::kDefaultBudget, qPrintable(QString::number(art.bytes())));
    QVERIFY(art.bytes() <= largeBudget);
    // Shrinking sets the budget for the smaller window, and the art prepared at 3840x2160 must be
    // cut down to within the default budget.
    app.resize(1280, 720);
    QCOMPARE(art.budget(), ArtCache::budgetForWindow(devicePixelsOf(QSize(1280, 720), ratio)));
    QVERIFY2(art.bytes() <= ArtCache::kDefaultBudget, qPrintable(QString::number(art.bytes())));
    art.clear();
    art.setBudget(ArtCache::kDefaultBudget);
}

// A 1280x800 window is centred when the area holds it: on 1920x1080, x = (1920-1280)/2 = 320 and y
// = (1080-800)/2 = 140. When the area is too low or too narrow it is maximised: 1366x768 keeps its
// width, at x = 43, and takes the full height.
void TestVendralApp::firstWindowFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("1920x1080 keeps its size, centred")
        << QRect(0, 0, 1920, 1080) << QRect(320, 140, 1280, 800) << false;
    QTest::newRow("1280x800 exactly") << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800) << false;
    QTest::newRow("1024x600 takes the whole area")
        << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600) << true;
    QTest::newRow("1366x768 laptop: full height")
        << QRect(0, 0, 1366, 768) << QRect(43, 0, 1280, 768) << true;
    QTest::newRow("panel at the top") << QRect(0, 32, 1366, 736) << QRect(43, 32, 1280, 736) << true;
    QTest::newRow("dock at the left") << QRect(64, 0, 1216, 720) << QRect(64, 0, 1216, 720) << true;
    // An area offset onto a second screen shifts the centring by its origin: x = 1920 +
    // (2560-1280)/2 and y = (1440-800)/2 = 320.
    QTest::newRow("second screen to the right")
        << QRect(1920, 0, 2560, 1440) << QRect(1920 + 640, 320, 1280, 800) << false;
    QTest::newRow("below the least size: least size at the top left")
        << QRect(0, 0, 320, 400) << QRect(QPoint(0, 0), kLeastWindowSize) << true;
    QTest::newRow("no screen known") << QRect() << QRect(QPoint(0, 0), kFirstWindowSize) << false;
}

void TestVendralApp::firstWindowFitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximised);
    // firstWindowPlace is a pure function of the free area and the least size, so the cases run
    // with no window shown.
    const FirstWindowPlace place = firstWindowPlace(available, kLeastWindowSize);
    QCOMPARE(place.geometry, geometry);
    QCOMPARE(place.maximised, maximised);
    // Containment is only required when the area can hold the least size; at 320x400 the least
    // size must stick out.
    if (available.width() >= kLeastWindowSize.width() && available.height() >= kLeastWindowSize.height())
        QVERIFY(available.contains(place.geometry));
}

// The test platform's screen is smaller than the window's own size: the first window shown
// lies within its free area.
void TestVendralApp::firstShownWindowLiesInsideTheFreeArea()
{
    VendralApp app({.updateCheck = answering(std::nullopt)});
    const QRect available = app.screen()->availableGeometry();
    // showFirstWindow applies the same placement to the window's own screen, and the checks wait
    // until the window is exposed.
    app.showFirstWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QVERIFY2(available.contains(app.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                                .arg(app.x())
                                                                .arg(app.y())
                                                                .arg(app.width())
                                                                .arg(app.height())
                                                                .arg(available.width())
                                                                .arg(available.height())));
    // A free area smaller than kFirstWindowSize in either direction must give a maximised window.
    if (available.width() < kFirstWindowSize.width() || available.height() < kFirstWindowSize.height())
        QVERIFY(app.isMaximized());
}

// QTEST_MAIN builds a full QApplication, which the widgets under test need.
QTEST_MAIN(TestVendralApp)
#include "tst_vendral_app.moc"
