#include "app/vendral_app.h"

#include "app/first_window_place.h"
#include "app/startup_timing.h"
#include "app/vendral_page_texts.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/palette.h"

#include "l10n/app_localizations.h"
#include "platform/deep_link_source.h"
#include "services/session/vendral_client.h"
#include "services/settings/app_settings.h"
#include "services/settings/web_storage_impl.h"
#include "services/voice/voice_controller.h"
#include "widgets/kit/window_pause.h"
#include "widgets/practice/tutorial_play_screen.h"
#include "widgets/startup/lottie_splash_screen.h"
#include "widgets/startup/update_dialog.h"
#include "widgets/table/table_layout_rules.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace {

// The practice game against its local opponent, whose session is never connected: it opens
// no socket and sends nothing, and the voice controller over it stays idle.
QCoro::Task<> playPracticeGame(QWidget* context)
{
    auto client = std::make_unique<VendralClient>();
    auto voice = std::make_unique<VoiceController>(*client);
    return playTutorial(context, std::move(client), std::move(voice));
}

} // namespace

VendralApp::VendralApp(VendralAppOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("vendralApp"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kPageBackground));
    palette.setColor(QPalette::Button, QColor::fromRgba(Palette::navy));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(Palette::green));
    palette.setColor(QPalette::Base, QColor::fromRgba(Palette::fieldBase));
    setPalette(palette);
    setMinimumSize(kLeastWindowSize);
    resize(kFirstWindowSize);

    connect(&AppSettings::localeNotifier(), &LocaleNotifier::changed, this,
            [] { LocalizationScope::instance().follow(AppSettings::forcedLocaleLanguageCode()); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &VendralApp::retitle);
    retitle();

    m_splash = new LottieSplashScreen(
        [this] {
            StartupTiming::mark("splash-finished");
            onSplashFinished();
        },
        this);
    StartupTiming::markFirstPaint(m_splash, "splash-painted");
    m_splash->setGeometry(rect());
}

VendralApp::~VendralApp() = default;

QString VendralApp::applicationTitle()
{
    return tr4(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"), QStringLiteral("Vendralの門"),
               QStringLiteral("Vendral之门"));
}

void VendralApp::showFirstWindow()
{
    const QScreen* where = screen();
    const FirstWindowPlace place =
        firstWindowPlace(where ? where->availableGeometry() : QRect(), minimumSize());
    setGeometry(place.geometry);
    if (place.maximised)
        showMaximized();
    else
        show();
}

void VendralApp::retitle()
{
    setWindowTitle(applicationTitle());
}

QCoro::Task<> VendralApp::onSplashFinished()
{
    qDebug().noquote() << "Main: Splash screen finished, starting update check...";
    QPointer<VendralApp> self(this);
    const bool tutorialSeen = WebStorage::getBool(QStringLiteral("tutorial_seen")).value_or(false);
    bool startLink = false;
    try {
        startLink = DeepLinkSource::instance().initialLink().has_value();
    } catch (const std::exception&) {
        startLink = false;
    }
    std::optional<UpdateInfo> result;
    if (m_options.updateCheck)
        result = co_await m_options.updateCheck();
    else
        result = co_await UpdateService::check();
    if (!self)
        co_return;
    if (result && result->status != UpdateStatus::None && m_splash) {
        // The splash stays on screen below the dialog.
        const UpdateInfo info = *result;
        co_await showUpdateDialogIfNeeded(this, info, m_options.browser);
        if (!self)
            co_return;
    }
    showPage(!tutorialSeen && !startLink);
}

void VendralApp::showPage(bool onboarding)
{
    // An end asked for over the splash or the update dialog stays the end.
    if (!m_splashShown || m_closing)
        return;
    m_splashShown = false;
    m_onboarding = onboarding;
    VendralPageOptions pageOptions;
    pageOptions.showOnboarding = onboarding;
    if (m_options.adjustPage)
        m_options.adjustPage(pageOptions);
    m_page = new VendralPage(std::move(pageOptions), this);
    m_page->setPracticeGame(playPracticeGame);
    m_page->setCloseApplication([this] { endProgram(); });
    m_page->setGeometry(rect());
    StartupTiming::mark("page-shown");
    StartupTiming::markFirstPaint(window(), "page-painted");
    m_page->show();
    m_page->setFocus();
    if (m_splash) {
        m_splash->hide();
        m_splash->deleteLater();
    }
    emit pageShown(m_page);
}

void VendralApp::closeEvent(QCloseEvent* event)
{
    // The window's close button asks the exit question whatever the page shows; its
    // confirmation ends the program in order. Before the page there is nothing to ask.
    if (!m_closing) {
        event->ignore();
        if (m_page)
            askToExit();
        else
            endProgram();
        return;
    }
    event->accept();
}

QCoro::Task<> VendralApp::askToExit()
{
    // A second press while the question is open asks nothing more.
    if (m_exitQuestionOpen || !m_page)
        co_return;
    QPointer<VendralApp> self(this);
    QPointer<VendralPage> page(m_page);
    m_exitQuestionOpen = true;
    const bool confirmed =
        co_await page->showExitDialog(PageTexts::exitTitle, PageTexts::exitMessage, PageTexts::exitConfirm);
    if (!self)
        co_return;
    m_exitQuestionOpen = false;
    if (confirmed)
        endProgram();
}

void VendralApp::endProgram()
{
    if (m_closing)
        return;
    m_closing = true;
    // Not now: the caller may be a step of the page that is about to go.
    QTimer::singleShot(0, this, &VendralApp::finishProgram);
}

void VendralApp::finishProgram()
{
    if (m_page) {
        // The page's release closes the voice sessions and the socket.
        delete m_page.data();
    }
    if (m_splash)
        m_splash->hide();
    close();
    // Also when the window was hidden already and its closing ends nothing.
    QCoreApplication::quit();
}

void VendralApp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updatePaused();
}

void VendralApp::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updatePaused();
}

void VendralApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePaused();
}

void VendralApp::updatePaused()
{
    if (!m_page)
        return;
    const bool paused = windowCountsAsPaused(*this);
    if (paused)
        m_page->onApplicationPaused();
    else
        m_page->onApplicationResumed();
}

void VendralApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The art of the size on screen fits; what a larger size prepared leaves once it is gone.
    ArtCache::shared().setBudget(ArtCache::budgetForWindow(devicePixelsOf(size(), devicePixelRatioF())));
    if (m_splash)
        m_splash->setGeometry(rect());
    if (m_page)
        m_page->setGeometry(rect());
}
