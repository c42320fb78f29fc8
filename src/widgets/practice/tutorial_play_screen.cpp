/*
 * Runs the practice game on the real table: buildConfig turns the PracticeGame state and the
 * current script step into a GamePanelConfig, routing the lesson's taps and buttons back to the
 * game and giving every other control a no-op. An accepted action schedules one queued rebuild
 * that hands the table a fresh configuration; a rejected one changes nothing. Callbacks reach the
 * screen through a QPointer, so none runs once it is gone. openTutorialPlayScreen pushes the
 * screen as a modal route, playTutorial awaits that route's closing, and close emits
 * closeRequested once and dismisses the route.
 */
#include "widgets/practice/tutorial_play_screen.h"

#include "l10n/app_localizations.h"
#include "services/session/vendral_client.h"
#include "services/voice/voice_controller.h"
#include "widgets/kit/modal_route.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/table/game_panel.h"

#include <QCoroSignal>
#include <QEvent>
#include <QPointer>

namespace {

// Copies a script step into the table's coach step field by field, adding the button callback only
// where the step has a label.
GameCoachStep coachStepOf(const TutorialScriptStep& step, std::function<void()> onButton)
{
    GameCoachStep coach;
    coach.target = step.target;
    coach.title = step.title;
    coach.body = step.body;
    coach.actionLabel = step.actionLabel;
    // Only a step with a button has an action: without one, only the highlighted element
    // can be touched.
    if (step.actionLabel)
        coach.onAction = std::move(onButton);
    // Zoom fields are copied whether set or not; only script steps 2, 10 and 15 set them.
    coach.zoomAsset = step.zoomAsset;
    coach.zoomAlignment = step.zoomAlignment;
    coach.zoomVisibleFraction = step.zoomVisibleFraction;
    return coach;
}

// A session and voice controller no screen took: the voice controller goes before the
// session it speaks over.
void disposeOf(std::unique_ptr<VoiceController> voice, std::unique_ptr<VendralClient> client)
{
    if (voice)
        voice->dispose();
    // Reset here so the voice controller is destroyed before the session is disposed, not at the
    // end of the function.
    voice.reset();
    if (client)
        client->dispose();
}

} // namespace

TutorialPlayScreen::TutorialPlayScreen(std::unique_ptr<VendralClient> client,
                                       std::unique_ptr<VoiceController> voice, QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_voice(std::move(voice)), m_activationPearls(this)
{
    setObjectName(QStringLiteral("TutorialPlayScreen"));
    // Built from the game's initial state, so the table opens on step 0.
    m_table = new GamePanel(buildConfig(), this);
    // A language change rebuilds at once, not queued, so titles, labels and seat names switch
    // without waiting for an action.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &TutorialPlayScreen::rebuild);
    // Without a parent no filter is installed here; openTutorialPlayScreen installs one on the
    // route instead.
    if (parent)
        parent->installEventFilter(this);
}

TutorialPlayScreen::~TutorialPlayScreen()
{
    // The table goes first: it holds the voice controller and the stream.
    delete m_table;
    m_table = nullptr;
    // The voice controller is disposed after the table is gone and before the stream is closed and
    // the session disposed.
    if (m_voice)
        m_voice->dispose();
    m_activationPearls.close();
    if (m_client)
        m_client->dispose();
}

void TutorialPlayScreen::rebuild()
{
    // Cleared first, so an action accepted while the table applies the new config can schedule the
    // next rebuild.
    m_rebuildScheduled = false;
    // The table is null only after the destructor has deleted it.
    if (m_table)
        m_table->setConfig(buildConfig());
}

GamePanelConfig TutorialPlayScreen::buildConfig()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    const RoomPtr room = m_game.room(l10n);
    // The whole script is rebuilt in the current language just to take the current step from it.
    const QList<TutorialScriptStep> script = buildTutorialScript(l10n);
    QPointer<TutorialPlayScreen> self(this);
    // Turns a member pointer into a callback that forwards its arguments only while the screen
    // exists; the QPointer goes null when the screen is destroyed, so a late table callback does
    // nothing.
    const auto guarded = [self](auto action) {
        return [self, action](auto&&... args) {
            if (self)
                (self.data()->*action)(std::forward<decltype(args)>(args)...);
        };
    };

    GamePanelConfig config;
    config.room = room;
    config.me = room->currentPlayer();
    config.isSpectator = false;
    // Controls outside the lesson get no-op handlers, so pressing them neither changes the game
    // nor rebuilds.
    config.onToggleReady = [](bool) {};
    config.onRollDice = [] {};
    config.onAddBot = [](const QString&) {};
    config.onStartGame = [] {};
    config.onTakePearl = guarded(&TutorialPlayScreen::takeDisplayPearl);
    config.onTakePearlFromDeck = [] {};
    config.onRefreshPearls = [] {};
    config.onTakeCharacter = guarded(&TutorialPlayScreen::takeDisplayCharacter);
    config.onTakeCharacterFromDeck = [] {};
    config.onActivateCharacter = [self](int portalIndex, const ActivationRequest& request) {
        // The diamond adjustments and the red target are not part of the lesson.
        if (self)
            self->activateCharacter(portalIndex, request.cardIds);
    };
    config.onPeekCharacter = [] {};
    config.suppressEndOfTurnPrompt = false;
    // End-turn and pass take the same path as the coach button, so PracticeGame decides whether
    // the current step accepts them.
    config.onEndTurn = guarded(&TutorialPlayScreen::buttonAdvance);
    config.onPassAction = guarded(&TutorialPlayScreen::buttonAdvance);
    config.onShowRankings = [] {};
    config.onKickPlayer = [](const QString&) {};
    config.voiceController = m_voice.get();
    config.activationPearlsStream = &m_activationPearls;
    // The coach button uses the same guarded buttonAdvance; coachStepOf drops it on steps without
    // a label.
    config.coachStep = coachStepOf(script[m_game.step()], guarded(&TutorialPlayScreen::buttonAdvance));
    config.noTurnTimer = true;
    config.peekPending = false;
    config.panelOwnsActivationDialog = true;
    config.activationHint = practiceActivationHint(l10n);
    // Leaving goes through close, which ignores every call after the first.
    config.onLeaveRoom = guarded(&TutorialPlayScreen::close);
    return config;
}

// The table calls back from inside its own handlers; the new room follows once they are
// done, as a room from the server would.
void TutorialPlayScreen::scheduleRebuild()
{
    // Several accepted actions before the event loop runs collapse into one rebuild: the second
    // finds the flag set and returns.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // Queued, so the rebuild runs after the table's handler that made the call has returned.
    QMetaObject::invokeMethod(this, &TutorialPlayScreen::rebuild, Qt::QueuedConnection);
}

void TutorialPlayScreen::takeDisplayPearl(int slot)
{
    // A rejected tap returns false and leaves the table as it is.
    if (m_game.takeDisplayPearl(slot, AppLocalizations::of()))
        scheduleRebuild();
}

void TutorialPlayScreen::takeDisplayCharacter(int slot)
{
    if (m_game.takeDisplayCharacter(slot, AppLocalizations::of()))
        scheduleRebuild();
}

void TutorialPlayScreen::activateCharacter(int portalIndex, const QList<int>& cardIds)
{
    if (m_game.activateCharacter(portalIndex, cardIds, AppLocalizations::of()))
        scheduleRebuild();
}

void TutorialPlayScreen::buttonAdvance()
{
    // Advanced rebuilds, Close closes without a rebuild, and Ignored does nothing.
    switch (m_game.buttonAdvance(AppLocalizations::of())) {
    case PracticeGame::ButtonOutcome::Advanced:
        scheduleRebuild();
        break;
    case PracticeGame::ButtonOutcome::Close:
        close();
        break;
    case PracticeGame::ButtonOutcome::Ignored:
        break;
    }
}

void TutorialPlayScreen::close()
{
    // Keeps closeRequested to one emission when both the last step's button and the leave control
    // fire.
    if (m_closing)
        return;
    m_closing = true;
    emit closeRequested();
    // Shown outside a route, closing only emits the signal.
    if (ModalRoute* route = ModalRoute::of(this))
        route->dismiss();
}

// Watches whichever widget it was installed on; only a resize of its parent moves it, and every
// event is passed on rather than consumed.
bool TutorialPlayScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A full-window page: it follows its parent's size.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TutorialPlayScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The table always fills the screen.
    if (m_table)
        m_table->setGeometry(rect());
}

TutorialPlayScreen* openTutorialPlayScreen(QWidget* context, std::unique_ptr<VendralClient> client,
                                           std::unique_ptr<VoiceController> voice)
{
    ModalRouteStack* stack = ModalRouteStack::of(context);
    // Without a route stack the two objects are disposed of at once, since no screen will own
    // them.
    if (!stack) {
        disposeOf(std::move(voice), std::move(client));
        return nullptr;
    }
    // Created without a parent, so the constructor installs no filter; the one on the route
    // follows once it is pushed.
    auto* screen = new TutorialPlayScreen(std::move(client), std::move(voice));
    ModalRouteOptions options;
    options.placement = ModalRouteOptions::Placement::Free;
    options.barrierColor = Qt::black;
    // Neither the barrier nor Escape dismisses, so the lesson ends only through close.
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    ModalRoute* route = stack->push(screen, options);
    // The first geometry is set by hand; later resizes reach the screen through the route's event
    // filter.
    screen->setGeometry(route->rect());
    route->installEventFilter(screen);
    screen->show();
    return screen;
}

QCoro::Task<> playTutorial(QWidget* context, std::unique_ptr<VendralClient> client,
                           std::unique_ptr<VoiceController> voice)
{
    TutorialPlayScreen* screen = openTutorialPlayScreen(context, std::move(client), std::move(voice));
    if (!screen)
        co_return;
    // A QPointer, so a route destroyed before this point reads as null.
    QPointer<ModalRoute> route(ModalRoute::of(screen));
    // Returns at once for a route that is already closing instead of awaiting it.
    if (!route || route->isClosing())
        co_return;
    // Resumes when the route emits closed.
    co_await qCoro(route.data(), &ModalRoute::closed);
}
