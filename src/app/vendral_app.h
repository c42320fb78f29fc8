#pragma once

#include "app/vendral_page.h"
#include "services/session/update_service.h"
#include "widgets/kit/palette.h"

#include "widgets/startup/lottie_splash_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Browser;
class LottieSplashScreen;

// What the root view is given; everything has a default (tests replace the version check
// and adjust the page).
struct VendralAppOptions {
    // The version check; UpdateService::check() when none.
    std::function<QCoro::Task<std::optional<UpdateInfo>>()> updateCheck;
    // Adjusts the page's options before the page is made.
    std::function<void(VendralPageOptions&)> adjustPage;
    // The update dialog's browser (Browser::instance() when none).
    Browser* browser = nullptr;
};

// The root view, the application's one window: the splash, the version check with its
// dialog over the splash, then the main page. Follows the forced language; a window that
// is minimised or hidden counts as paused, losing the focus does not.
class VendralApp : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kPageBackground = Palette::pageBackground;

    explicit VendralApp(VendralAppOptions options = {}, QWidget* parent = nullptr);
    ~VendralApp() override;

    bool splashShown() const { return m_splashShown; }
    LottieSplashScreen* splash() const { return m_splash; }
    VendralPage* page() const { return m_page; }
    // The window title in the active language.
    static QString applicationTitle();
    // Ends the program in order, on the next turn of the event loop: the page goes (its
    // voice sessions and its socket are closed), then the window closes, which ends the
    // event loop. Harmless when it runs already.
    void endProgram();
    bool ending() const { return m_closing; }
    // Shows the window for the first time, fitted into the free area of its screen.
    void showFirstWindow();

signals:
    void pageShown(VendralPage* page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> onSplashFinished();
    QCoro::Task<> askToExit();
    void finishProgram();
    void showPage(bool onboarding);
    void retitle();
    void updatePaused();

    VendralAppOptions m_options;
    bool m_splashShown = true;
    bool m_onboarding = false;
    bool m_closing = false;
    bool m_exitQuestionOpen = false;
    QPointer<LottieSplashScreen> m_splash;
    QPointer<VendralPage> m_page;
};
