/*
 * Drives the real window through home, lobby, running table and open end drawer, polling every 50
 * ms and saving a whole-screen picture at each before quitting. Each Step pairs a reached check,
 * which may also press the next control once (guarded by one flag per press), with a shoot action.
 * poll runs the steps strictly in order: a step must be reached, the window then settles for 500
 * ms, the picture is taken and the step clock restarts for the next one. A step not reached within
 * 30 s, or a picture that cannot be saved, stops the polling and exits with 3.
 */
#include "app/picture_tour.h"

#include "app/page/page_session.h"
#include "app/vendral_app.h"
#include "app/vendral_page.h"
#include "services/session/vendral_client.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/startup/lottie_splash_screen.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/lobby/lobby_button.h"
#include "widgets/table/lobby/lobby_controls.h"
#include "widgets/table/lobby/lobby_panel.h"
#include "widgets/table/lobby/lobby_view.h"
#include "widgets/table/table_overlays.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

// The settle wait is checked only at polls, so it can last up to one interval longer than
// kSettleMs.
constexpr int kPollMs = 50;
// Time a step may take on a machine busy with other work.
constexpr int kStepTimeoutMs = 30000;
// What the window needs to finish its entry animations once a step's state is reached.
constexpr int kSettleMs = 500;

class PictureTour : public QObject {
public:
    // The tour is a child of the window and goes with it; m_window is a QPointer, so page()
    // returns null once the window is gone.
    PictureTour(VendralApp& window, QString folder) : QObject(&window), m_window(&window), m_folder(folder)
    {
        // Creates the folder with any missing parents; a failure here only shows later as a failed
        // save.
        QDir().mkpath(m_folder);
        m_steps = {
            {"home", [this] { return homeReady(); }, [this] { shoot("1_home"); }},
            {"lobby",
             [this] {
                 if (HomeScreen* home = page() ? page()->findChild<HomeScreen*>() : nullptr) {
                     // The room is created once in the whole tour and only once the home screen is
                     // visible, though this check runs on every poll.
                     if (home->isVisible() && !m_created) {
                         m_created = true;
                         home->controls()->createButton()->click();
                     }
                 }
                 return lobbyReady();
             },
             [this] { shoot("2_lobby"); }},
            {"table",
             [this] {
                 if (!m_started) {
                     m_started = true;
                     // Reached only after lobbyReady saw the start button enabled; the click is
                     // sent once.
                     table()->lobbyView()->panel()->startButton()->click();
                 }
                 return tableReady();
             },
             [this] { shoot("3_table"); }},
            {"drawer",
             [this] {
                 if (!m_drawerAsked) {
                     m_drawerAsked = true;
                     // Asked once; later polls only wait for the drawer to report itself open.
                     page()->openEndDrawer();
                 }
                 EndDrawer* drawer = page()->findChild<EndDrawer*>();
                 return drawer && drawer->isOpen();
             },
             [this] { shoot("4_drawer"); }},
        };
        connect(&m_poll, &QTimer::timeout, this, &PictureTour::poll);
        m_poll.start(kPollMs);
        m_stepClock.start();
    }

private:
    struct Step {
        const char* name;
        std::function<bool()> reached;
        std::function<void()> shoot;
    };

    VendralPage* page() const { return m_window ? m_window->page() : nullptr; }
    GamePanel* table() const { return page() ? page()->findChild<GamePanel*>() : nullptr; }

    bool homeReady() const
    {
        VendralPage* p = page();
        // Home is not ready while the saved login is still being checked or the client has no
        // player id yet.
        if (!p || p->session().checkingSavedLogin() || !p->client().myPlayerId())
            return false;
        HomeScreen* home = p->findChild<HomeScreen*>();
        return home && home->isVisible() && home->controls()->createButton()->isEnabled();
    }

    bool lobbyReady()
    {
        GamePanel* panel = table();
        if (!panel || !panel->lobbyShown())
            return false;
        LobbyPanel* lobby = panel->lobbyView()->panel();
        const RoomPtr room = page()->client().room();
        // The bot is asked for once, as soon as its button is visible and enabled; the step is
        // reached only with two players seated, start enabled and no dice value showing.
        if (!m_botAsked && lobby->botNormalButton()->isVisible() && lobby->botNormalButton()->isEnabled()) {
            m_botAsked = true;
            lobby->botNormalButton()->click();
        }
        return room && room->players.size() == 2 && lobby->startButton()->isEnabled() && !panel->diceValue();
    }

    bool tableReady() const
    {
        GamePanel* panel = table();
        const RoomPtr room = page() ? page()->client().room() : RoomPtr();
        // The table step needs a running game with one of the two board layouts shown.
        if (!panel || !room || !room->inGame() || !(panel->wideBoardShown() || panel->narrowBoardShown()))
            return false;
        ModalRouteStack* routes = ModalRouteStack::of(m_window);
        // The turn banner's exit outlasts the settle time: wait until it has gone.
        const bool bannerGone = !panel->bannerOverlay() || panel->bannerOverlay()->isHidden();
        // Also no banner, no display or deck animation running, and no modal route open on the
        // window.
        return !panel->banner() && bannerGone && !panel->displayBusy() && !panel->deckBusy() &&
               (!routes || routes->depth() == 0);
    }

    void shoot(const QString& name)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QString file = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        // grabWindow(0) takes the whole screen; a missing screen or a failed save ends the tour
        // through fail.
        if (!screen || !screen->grabWindow(0).save(file)) {
            fail(QStringLiteral("the picture %1 could not be saved").arg(file));
            return;
        }
    }

    void poll()
    {
        if (m_index >= m_steps.size())
            return;
        // The splash plays to its end at once: the pictures are of what comes after it.
        if (!m_splashSkipped && m_window && m_window->splash()) {
            m_splashSkipped = true;
            // Done once per tour, on the first poll that finds a splash.
            m_window->splash()->jumpTo(1.0);
        }
        Step& step = m_steps[m_index];
        // A negative m_settleFrom means the current step has not been reached yet.
        if (m_settleFrom < 0) {
            if (step.reached()) {
                m_settleFrom = m_stepClock.elapsed();
            } else if (m_stepClock.elapsed() > kStepTimeoutMs) {
                fail(QStringLiteral("the %1 never came").arg(QString::fromLatin1(step.name)));
                return;
            }
            return;
        }
        // Example: reached at 1200 ms on the step clock, the picture is taken on the first poll at
        // or after 1700 ms.
        if (m_stepClock.elapsed() - m_settleFrom < kSettleMs)
            return;
        step.shoot();
        ++m_index;
        m_settleFrom = -1;
        // Restarts the timeout for the next step.
        m_stepClock.restart();
        if (m_index == m_steps.size()) {
            m_poll.stop();
            // Exit code 0 only after the last step's picture is saved.
            QApplication::exit(0);
        }
    }

    void fail(const QString& why)
    {
        m_poll.stop();
        qWarning().noquote() << "PictureTour:" << why;
        QApplication::exit(3);
    }

    QPointer<VendralApp> m_window;
    QString m_folder;
    QList<Step> m_steps;
    qsizetype m_index = 0;
    QTimer m_poll;
    QElapsedTimer m_stepClock;
    qint64 m_settleFrom = -1;
    bool m_created = false;
    bool m_botAsked = false;
    bool m_started = false;
    bool m_drawerAsked = false;
    bool m_splashSkipped = false;
};

} // namespace

QString pictureTourFolder()
{
    return qEnvironmentVariable("VENDRAL_PICTURE_TOUR");
}

void startPictureTour(VendralApp& window, const QString& folder)
{
    // The window fills the screen, as a maximised window does: a screen without a window
    // manager gives it no frame and places it at the origin.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->geometry());
    // Owned by the window through its QObject parent, so the pointer need not be kept.
    new PictureTour(window, folder);
}
