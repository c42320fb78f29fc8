/*
 * Hosts the game table: it keeps the configuration the host hands in, shows the lobby or one of
 * two boards under a stack of overlays, runs the turn countdown and the lobby dice, and serves
 * TableMotion as its host. Control comes in through setConfig, resize, show and language events,
 * and the handlers the boards get through BoardInputs. Most of these paths end in rebuild, which
 * lays out the layers, refills the key registry, picks the lobby, the wide or the narrow board,
 * and then builds the overlays. m_building and m_deferRebuilds keep rebuild from running inside
 * itself or more than once for one configuration. Clock timers are kept by id in m_turnTick and
 * m_diceGuard, with 0 meaning none is pending.
 */
#include "widgets/table/game_panel.h"
#include "widgets/kit/window_pause.h"

#include "platform/clock.h"
#include "platform/release_on_worker.h"
#include "services/sound/sound_controller.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/placed_cards.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/dialogs/character_details.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/scale.h"
#include "widgets/kit/stacking.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/end_of_turn_prompt_card.h"
#include "widgets/table/lobby/lobby_view.h"
#include "widgets/table/market_band.h"
#include "widgets/table/motion/game_coach_overlay.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/table_motion.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/table_icons.h"
#include "widgets/table/table_lifecycle_rules.h"
#include "widgets/table/table_overlays.h"
#include "widgets/table/wide_board.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The round back button: a back arrow, white at 85 % on black at 30 %.
class TableBackButton : public QAbstractButton {
public:
    explicit TableBackButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("TableBackButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // Only a hint; layoutLayers sets the real geometry from backButtonRect.
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // The disc as one picture per size and state: its antialiased edge is tall enough on a
        // dense screen that the raster engine would hand it to its threads and wait, every
        // paint. The arrow's glyph is drawn on it as text is everywhere.
        const bool down = isDown();
        // The width, height and pressed state make up the key's last part, so each combination is
        // its own picture.
        const ArtKey key{QStringLiteral("table-back-button"),
                         {},
                         1.0,
                         QStringLiteral("%1x%2/%3").arg(width()).arg(height()).arg(int(down))};
        paintComposedArt(p, box, key, [&](QPainter& q) {
            q.setPen(Qt::NoPen);
            // The pressed disc is darker, 45 % black instead of 30 %.
            q.setBrush(withOpacity(Qt::black, down ? 0.45 : 0.3));
            q.drawEllipse(box);
        });
        paintMaterialIcon(p, box, table_icons::arrowBack(), withOpacity(Qt::white, 0.85), 18);
    }
};

// The payment dialog of the practice game, then the activation with what it paid. A plain
// coroutine with its inputs as parameters: nothing of the panel is touched after the wait
// unless the panel is still there.
QCoro::Task<> activateWithOwnDialog(QPointer<GamePanel> panel, int portalIndex, CharacterPtr card,
                                    PlayerPtr me, RoomPtr room, std::optional<QString> hint)
{
    // The panel may be destroyed while the dialog is open, so the QPointer is checked after the
    // wait; an empty optional or a null payment both end the coroutine with no activation.
    std::optional<ActivationPaymentPtr> result = co_await showActivationDialog(panel, card, me, room, hint);
    if (!panel || !result || !*result)
        co_return;
    const ActivationPayment& payment = **result;
    ActivationRequest request;
    request.cardIds = payment.cardIds;
    request.adjustments = payment.adjustments;
    request.redTarget = payment.redTarget;
    // The handler is read from the configuration current after the wait, not the one at the time
    // of the tap.
    if (auto activate = panel->config().onActivateCharacter)
        activate(portalIndex, request);
}

} // namespace

GamePanel::GamePanel(GamePanelConfig config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("GamePanel"));
    m_table = new QWidget;
    m_table->setObjectName(QStringLiteral("TableStack"));
    m_background = new TableBackground(m_table, this);
    m_bannerView = new TurnBannerOverlay(m_table);
    // Once the banner view has cleared, the banner is dropped and updated again, so the view
    // matches having no banner.
    m_bannerView->setOnCleared([this] {
        m_banner.reset();
        updateBanner();
    });
    m_countdown = new CountdownOverlay(m_table);
    // The panel filters these two views to catch their Show and Hide events, which drive
    // followOverlayMotion.
    m_bannerView->installEventFilter(this);
    m_countdown->installEventFilter(this);
    m_dice = new DiceAnimationOverlay(m_table);
    m_prompt = new EndOfTurnPromptCard(m_table);
    m_motionLayer = new MotionLayer(this);
    m_back = new TableBackButton(this);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (auto leave = m_config.onLeaveRoom)
            leave();
    });
    // The motion gets the panel as its host and calls back into the TableMotionHost methods below.
    m_motion = new TableMotion(*this, this);
    // The cast fails, and no state changes are heard, when the application is not a GUI
    // application.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &GamePanel::applicationStateChanged);

    m_shownRoom = m_config.room;
    // Lobby automation runs before the first build, so a dice roll it starts is shown at once.
    handleAutoReady();
    // The payments stream is taken once, from the first configuration.
    if (m_config.activationPearlsStream) {
        m_subscribed = true;
        // Each payload goes straight to the motion, which plays the payment.
        m_paymentsSubscription = m_config.activationPearlsStream->listen(
            this, [this](const QJsonObject& payload) { m_motion->activationPearlsUsed(payload); });
    }
    rebuild();
}

GamePanel::~GamePanel()
{
    // The subscription and pending clock callbacks are cancelled by id, so none of them reaches
    // the panel after it is gone.
    m_paymentsSubscription.cancel();
    Clock& clock = Clock::instance();
    if (m_turnTick)
        clock.cancel(m_turnTick);
    if (m_diceGuard)
        clock.cancel(m_diceGuard);
}

void GamePanel::setConfig(GamePanelConfig config)
{
    // The state this one replaces is let go off the UI thread (a full room is thousands of texts).
    const ReleasedOnWorker replaced(m_shownRoom, m_config.room, m_config.logDifference);
    // The old room is kept to tell whether the room changed and to fill the difference's old side.
    const RoomPtr previous = m_shownRoom;
    // Compared before the configuration is replaced, since it needs both the old and the new one.
    const bool same = tableShowsSame(m_config, config);
    m_config = std::move(config);
    m_shownRoom = m_config.room;
    // The motion's marks, its banner and the turn timer each ask for a rebuild; one layout
    // after all of them shows the new room.
    ++m_deferRebuilds;
    // A state the session jumped to plays no motion, but still restarts or stops the countdown,
    // shows my roll and announces the turn, as the states it skipped would have.
    if (m_config.room && m_config.room != previous) {
        RoomDifference difference;
        difference.oldRoom = previous;
        difference.newRoom = m_config.room;
        if (m_config.me)
            difference.myId = m_config.me->id;
        difference.spectating = m_config.isSpectator;
        difference.diceShown = m_diceValue.has_value();
        difference.logDifference = m_config.logDifference.get();
        difference.jumped = m_config.jumpedTo;
        m_motion->roomChanged(std::move(difference));
    }
    handleAutoReady();
    --m_deferRebuilds;
    // A setConfig called from inside another one only records whether its table changed; the outer
    // call, when its counter drops to 0, does the one rebuild.
    if (m_deferRebuilds > 0) {
        m_rebuildPending = m_rebuildPending || !same;
        return;
    }
    // The flag is cleared as it is read, so a later setConfig starts from no pending rebuild.
    const bool pending = std::exchange(m_rebuildPending, false);
    if (pending || !same)
        rebuild();
}

// ---- Lifecycle -----------------------------------------------------------------------------

void GamePanel::handleAutoReady()
{
    if (!m_config.room)
        return;
    // My rolling dice is in flight while its guard runs; another player's join number on screen
    // stays until my own roll replaces it.
    const bool rollInFlight = m_diceGuard != 0 || m_diceValue == 0;
    switch (lobbyAutomationStep(*m_config.room, m_config.me, m_config.isSpectator, rollInFlight)) {
    case LobbyAutomationStep::RollDice: {
        // The 0 mark is set only when nothing is shown, so another player's join number stays
        // until my own roll replaces it.
        if (!m_diceValue)
            m_diceValue = 0;
        Clock& clock = Clock::instance();
        if (m_diceGuard)
            clock.cancel(m_diceGuard);
        // If no number has come within kDiceGuardMs, the 0 mark is dropped and the table rebuilt,
        // so the dice do not wait for ever; a number that did come is left alone.
        m_diceGuard = clock.callAfter(kDiceGuardMs, this, [this] {
            m_diceGuard = 0;
            if (m_diceValue == 0) {
                m_diceValue.reset();
                rebuild();
            }
        });
        // The roll is asked for after the guard is armed, so an answer that comes back at once
        // still finds the guard running.
        if (auto roll = m_config.onRollDice)
            roll();
        break;
    }
    case LobbyAutomationStep::DeclareReady:
        // The auto-ready step always declares ready, never unready.
        if (auto ready = m_config.onToggleReady)
            ready(true);
        break;
    case LobbyAutomationStep::Nothing:
        break;
    }
}

bool GamePanel::soloVsBot() const
{
    return m_config.room && isSoloVsBot(*m_config.room, m_config.me);
}

void GamePanel::applicationStateChanged(Qt::ApplicationState state)
{
    // Suspended and hidden pause, active resumes; any other state, such as inactive, leaves the
    // flag as it was.
    if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
        m_applicationHidden = true;
    else if (state == Qt::ApplicationActive)
        m_applicationHidden = false;
    updateTimerPause();
}

void GamePanel::updateTimerPause()
{
    // Pausing applies only to a game against the bot; otherwise m_timerPaused is left as it is.
    if (!soloVsBot())
        return;
    const bool paused = m_applicationHidden || m_windowPaused;
    // The table is rebuilt only when the paused state actually flips.
    if (paused != m_timerPaused) {
        m_timerPaused = paused;
        rebuild();
    }
}

// The window the panel sits in tells when it is minimised; it is watched from the panel's
// first show on, and again whenever the panel moves to another window.
void GamePanel::watchWindow()
{
    QWidget* top = window();
    // When the panel is itself the top-level window there is no other window to watch.
    if (top == m_watchedWindow || top == this)
        return;
    // The old window's filter is removed so a panel moved between windows reacts only to its
    // current one.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool GamePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Showing or hiding the banner or the countdown changes whether the table must stay live under
    // the flights' layer.
    if ((watched == m_bannerView || watched == m_countdown) &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        followOverlayMotion();
    if (watched == m_watchedWindow) {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowStateChange || type == QEvent::Hide || type == QEvent::Show) {
            // Read after the event has been handled: the window's state is set by then.
            QTimer::singleShot(0, this, [this] {
                if (!m_watchedWindow)
                    return;
                m_windowPaused = windowCountsAsPaused(*m_watchedWindow);
                updateTimerPause();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GamePanel::startTurnTimer()
{
    Clock& clock = Clock::instance();
    // A running tick is cancelled first, so a restart never leaves two ticks counting down
    // together.
    if (m_turnTick) {
        clock.cancel(m_turnTick);
        m_turnTick = 0;
    }
    m_turnSecondsLeft = kTurnSeconds;
    // With no room, a room not in a game, or noTurnTimer set, the seconds are reset but no tick is
    // scheduled.
    if (m_config.room && m_config.room->inGame() && !m_config.noTurnTimer)
        m_turnTick = clock.callAfter(1000, this, [this] { tick(); });
    // The countdown shows or hides itself for the new seconds whether or not a tick was scheduled.
    updateCountdown();
}

void GamePanel::stopTurnTimer()
{
    if (m_turnTick) {
        Clock::instance().cancel(m_turnTick);
        m_turnTick = 0;
    }
    m_turnSecondsLeft = kTurnSeconds;
    updateCountdown();
}

void GamePanel::tick()
{
    // The id is cleared first: this callback has already fired and must not be cancelled later.
    m_turnTick = 0;
    // While paused, the next tick is scheduled without counting down, so the seconds stay frozen.
    if (m_timerPaused) {
        m_turnTick = Clock::instance().callAfter(1000, this, [this] { tick(); });
        return;
    }
    --m_turnSecondsLeft;
    // A next tick is scheduled only while a second is left; the tick sound plays on 5, 4, 3, 2 and
    // 1.
    if (m_turnSecondsLeft >= 1) {
        m_turnTick = Clock::instance().callAfter(1000, this, [this] { tick(); });
        if (m_turnSecondsLeft <= 5)
            playSound(SoundEffect::Tick);
    }
    // Only the number changes; the table stays as it is.
    updateCountdown();
    // Only when the count reaches 0 with a room does the expiry step below run, once per
    // countdown.
    if (m_turnSecondsLeft >= 1 || !m_config.room)
        return;
    // countdownExpiry is told whether a resolve handler is set.
    switch (countdownExpiry(*m_config.room, m_config.me, bool(m_config.onResolveEndOfTurnPrompt))) {
    case CountdownExpiry::Resolve:
        m_config.onResolveEndOfTurnPrompt();
        break;
    case CountdownExpiry::EndTurn:
        if (auto end = m_config.onEndTurn)
            end();
        break;
    case CountdownExpiry::PassAction:
        if (auto pass = m_config.onPassAction)
            pass();
        break;
    case CountdownExpiry::Nothing:
        break;
    }
}

// ---- Handlers ------------------------------------------------------------------------------

// The market's busy mark only holds further takes back: nothing on the table shows it, so
// neither the take nor its release lays the table out again.
void GamePanel::takeDisplayPearl(int slot)
{
    // The market guard refuses a second take while one is still busy.
    if (!m_guards.tryTakeFromMarket())
        return;
    if (auto take = m_config.onTakePearl)
        take(slot);
    // The busy mark is released after kDisplayBusyMs at the latest; myMarketTakeLanded can release
    // it sooner.
    Clock::instance().callAfter(TakeGuards::kDisplayBusyMs, this, [this] { m_guards.clearDisplayBusy(); });
}

void GamePanel::takeDisplayCharacter(int slot)
{
    if (!m_guards.tryTakeFromMarket())
        return;
    if (auto take = m_config.onTakeCharacter)
        take(slot);
    Clock::instance().callAfter(TakeGuards::kDisplayBusyMs, this, [this] { m_guards.clearDisplayBusy(); });
}

// The request goes out before the table shows the deck busy.
void GamePanel::takePearlDeck()
{
    // The deck has its own guard, apart from the market's.
    if (!m_guards.tryTakeFromDeck())
        return;
    if (auto take = m_config.onTakePearlFromDeck)
        take();
    // This rebuild shows the deck busy, and the one in the timer shows it free again.
    rebuild();
    Clock::instance().callAfter(TakeGuards::kDeckBusyMs, this, [this] {
        m_guards.clearDeckBusy();
        rebuild();
    });
}

void GamePanel::refreshPearls()
{
    if (auto refresh = m_config.onRefreshPearls)
        refresh();
}

void GamePanel::activateCharacter(int portalIndex)
{
    // When the host owns the activation dialog, it gets an empty request and asks for the payment
    // itself.
    if (!m_config.panelOwnsActivationDialog) {
        if (auto activate = m_config.onActivateCharacter)
            activate(portalIndex, ActivationRequest{});
        return;
    }
    const PlayerPtr me = m_config.me;
    // A missing local player, an index out of range or an empty slot does nothing.
    if (!me || portalIndex < 0 || portalIndex >= me->portal.size() || !me->portal[portalIndex])
        return;
    const CharacterPtr card = me->portal[portalIndex];
    const RoomPtr room = m_config.room;
    const std::optional<QString> hint = m_config.activationHint;
    // The coroutine is started and not awaited; it gets copies of what it needs, so later
    // configurations do not change this activation.
    activateWithOwnDialog(QPointer<GamePanel>(this), portalIndex, card, me, room, hint);
}

void GamePanel::activateAgainst(int portalIndex, const QString& targetPlayerId)
{
    // Activating against an opponent skips the payment dialog and sends only the target's id.
    if (auto activate = m_config.onActivateCharacter) {
        ActivationRequest request;
        request.targetPlayerId = targetPlayerId;
        activate(portalIndex, request);
    }
}

void GamePanel::showDetails(const CharacterPtr& card)
{
    // A null card opens nothing.
    if (!card)
        return;
    // The host's details view wins; the panel's own is used only when the host gives none.
    if (auto show = m_config.onShowCharacterDetails)
        show(card);
    else
        showCharacterDetails(this, card);
}

// ---- TableMotionHost -----------------------------------------------------------------------

void GamePanel::marksChanged()
{
    rebuild();
}

std::optional<QRectF> GamePanel::elementRect(const TableKey& key) const
{
    // The table key maps to the table stack itself; every other key is looked up in the registry
    // the boards fill during rebuild.
    QWidget* view = key.kind == TableKey::Kind::Table ? m_table : m_keys.view(key);
    // A view that is not visible in the panel's window, or has no window, has no rect.
    if (!view || !view->isVisibleTo(window()) || !view->window())
        return std::nullopt;
    // The rect is in the coordinates of the view's window.
    return QRectF(QPointF(view->mapTo(view->window(), QPoint(0, 0))), QSizeF(view->size()));
}

std::optional<QRectF> GamePanel::elementCardRect(const TableKey& key, int index) const
{
    const std::optional<QRectF> box = elementRect(key);
    // Only views that implement PlacedCards can give the rect of a single card.
    const auto* places = dynamic_cast<const PlacedCards*>(m_keys.view(key));
    if (!box || places == nullptr)
        return std::nullopt;
    const std::optional<QRectF> card = places->placedCard(index);
    if (!card)
        return std::nullopt;
    // The card's rect is local to its view, so it is moved by the view's position in the window.
    return card->translated(box->topLeft());
}

std::optional<QPointF> GamePanel::overlayOrigin() const
{
    // Flights have no origin while the motion layer is not visible.
    if (!m_motionLayer->isVisibleTo(window()))
        return std::nullopt;
    return QPointF(m_motionLayer->mapTo(window(), QPoint(0, 0)));
}

QSizeF GamePanel::windowSize() const
{
    return QSizeF(window()->size());
}

TableMeasures GamePanel::measures() const
{
    return m_measures;
}

bool GamePanel::opponentsPagerAttached() const
{
    // The pager counts as attached only while the narrow board and its strip are both visible.
    return narrowBoardShown() && m_narrow->strip()->isVisible();
}

double GamePanel::opponentsPage() const
{
    // The strip's position can fall between pages while it moves; otherwise the stored whole page
    // is returned.
    return opponentsPagerAttached() ? m_narrow->strip()->pagePosition() : m_opponentsPage;
}

void GamePanel::animateOpponentsToPage(int page, int durationMs, const QEasingCurve& curve,
                                       std::function<void()> done)
{
    // With no pager, `done` is still called, so whatever waits on the paging goes on.
    if (!opponentsPagerAttached()) {
        if (done)
            done();
        return;
    }
    m_narrow->strip()->animateToPage(page, durationMs, curve, std::move(done));
}

void GamePanel::afterNextFrame(std::function<void()> fn)
{
    // A zero-delay single shot runs after the events already waiting have been handled.
    QTimer::singleShot(0, this, std::move(fn));
}

void GamePanel::setBanner(const std::optional<TurnBanner>& banner)
{
    m_banner = banner;
    updateBanner();
}

void GamePanel::setDiceValue(int value)
{
    // A value of 0 marks a roll still in flight, as handleAutoReady sets it.
    m_diceValue = value;
    rebuild();
}

void GamePanel::cancelDiceTimer()
{
    if (m_diceGuard) {
        Clock::instance().cancel(m_diceGuard);
        m_diceGuard = 0;
    }
}

void GamePanel::clearDice()
{
    cancelDiceTimer();
    // The table is rebuilt only when a value was shown.
    if (m_diceValue) {
        m_diceValue.reset();
        rebuild();
    }
}

void GamePanel::myMarketTakeLanded()
{
    // My take has landed, so further market takes may go ahead before the busy timer ends.
    m_guards.clearDisplayBusy();
}

void GamePanel::playSound(SoundEffect sound)
{
    // The host's sound handler wins; the shared sound controller is used only when none is set.
    if (auto play = m_config.playSound)
        play(sound);
    else
        VendralSoundController::instance().play(sound);
}

// ---- Building ------------------------------------------------------------------------------

bool GamePanel::lobbyShown() const
{
    return m_lobby && m_lobby->isVisible();
}

bool GamePanel::wideBoardShown() const
{
    return m_wide && m_wide->isVisible();
}

bool GamePanel::narrowBoardShown() const
{
    return m_narrow && m_narrow->isVisible();
}

MarketBand* GamePanel::marketBand() const
{
    // Returns the market of whichever board is visible; in the lobby or with no room, none.
    if (wideBoardShown())
        return m_wide->market();
    if (narrowBoardShown())
        return m_narrow->market();
    return nullptr;
}

void GamePanel::resizeEvent(QResizeEvent*)
{
    rebuild();
}

bool GamePanel::event(QEvent* event)
{
    // The window is watched before the rebuild, so the build sees the current window.
    if (event->type() == QEvent::Show)
        watchWindow();
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::Show)
        rebuild();
    return QWidget::event(event);
}

BoardInputs GamePanel::boardInputs()
{
    BoardInputs in;
    in.room = m_config.room;
    in.me = m_config.me;
    in.isSpectator = m_config.isSpectator;
    in.jumpedTo = m_config.jumpedTo;
    // This dereferences the room: boardInputs is only called from rebuild's in-game branch, where
    // a room exists.
    in.turn = turnValues(*m_config.room, m_config.me,
                         TurnInputs{m_config.isSpectator, m_config.peekPending, m_guards.deckBusy()});
    // The boards get pointers to the panel's own marks and key registry, not copies.
    in.marks = &m_marks;
    in.opponents = orderedOpponents(m_config.room->players, m_config.me);
    in.voiceController = m_config.voiceController;
    in.coachActive = m_config.coachStep.has_value();
    in.peekPending = m_config.peekPending;
    // These are the stored values; rebuild overwrites them after working out the page size.
    in.opponentsPage = m_opponentsPage;
    in.opponentsPerPage = m_opponentsPerPage;
    in.keys = &m_keys;
    BoardActions& a = in.actions;
    a.takeMarketPearl = [this](int slot) { takeDisplayPearl(slot); };
    a.takeMarketCharacter = [this](int slot) { takeDisplayCharacter(slot); };
    a.takePearlDeck = [this] { takePearlDeck(); };
    a.refreshPearls = [this] { refreshPearls(); };
    a.takeCharacterDeck = [this] {
        if (auto take = m_config.onTakeCharacterFromDeck)
            take();
    };
    a.peekCharacter = [this] {
        if (auto peek = m_config.onPeekCharacter)
            peek();
    };
    a.activateMine = [this](int index) { activateCharacter(index); };
    a.activateOpponent = [this](int index, const QString& target) { activateAgainst(index, target); };
    // A page change from the strip is stored and the table rebuilt, so the next build's inputs
    // carry it.
    a.opponentsPageChanged = [this](int page) {
        m_opponentsPage = page;
        rebuild();
    };
    a.showDetails = [this](const CharacterPtr& card) { showDetails(card); };
    return in;
}

void GamePanel::buildLobby()
{
    // The lobby and its two catalogue columns are made only once and reused after.
    if (!m_lobby) {
        m_lobby = new LobbyView({}, m_table);
        // Lowered under its siblings, so the overlays stay above it.
        m_lobby->lower();
        // One pair of catalogue columns for the table's lifetime (they keep their scroll).
        m_abilityColumn = new CharacterAbilityColumn(m_lobby);
        m_scoreColumn = new CharacterScoreColumn(m_lobby);
    }
    LobbyViewProps p;
    p.room = m_config.room;
    p.me = m_config.me;
    p.isSpectator = m_config.isSpectator;
    p.voiceController = m_config.voiceController.data();
    p.myUserId = m_config.myUserId;
    p.friendRelationFor = m_config.friendRelationFor;
    p.myPoints = m_config.myPoints;
    p.errorMessage = m_config.errorMessage;
    p.infoMessage = m_config.infoMessage;
    // The same size factor rebuild uses for largeTable, taken from the panel's size.
    p.scale = tableSizeFactor(QSizeF(size()));
    // The back button stands over the side column's corner: the column starts below it.
    if (backButtonShown(windowSize(), m_config.isSpectator))
        p.topClearance = backButtonRect(windowSize()).bottom() + 1;
    p.publicRoomsSection = m_config.publicRoomsSection.data();
    p.abilityColumn = m_abilityColumn;
    p.scoreColumn = m_scoreColumn;
    p.onShowRankings = m_config.onShowRankings;
    p.onShowSettings = m_config.onShowSettings;
    p.onAddBot = m_config.onAddBot;
    p.onStartGame = m_config.onStartGame;
    p.onLeaveRoom = m_config.onLeaveRoom;
    p.onKickPlayer = m_config.onKickPlayer;
    p.onFriendAction = m_config.onFriendAction;
    p.onComposeNote = m_config.onComposeNote;
    m_lobby->setProps(std::move(p));
    // The lobby fills the table stack.
    m_lobby->setGeometry(m_table->rect());
    m_lobby->show();
}

void GamePanel::rebuild()
{
    // A rebuild asked for during a build, such as from a board's setInputs, is dropped, not
    // queued.
    if (m_building)
        return;
    if (m_deferRebuilds > 0) {
        // A rebuild during setConfig is only recorded; setConfig does it once at the end.
        m_rebuildPending = true;
        return;
    }
    m_building = true;
    ++m_rebuilds;
    layoutLayers();
    // The registry is emptied, the table itself put back, and the shown board attaches its own
    // views during setInputs.
    m_keys.clear();
    m_keys.attach(TableKey::of(TableKey::Kind::Table), m_table);

    const RoomPtr room = m_config.room;
    TurnValues turn;
    // With no room, whichever views exist are hidden and only the overlays are built.
    if (!room) {
        for (QWidget* w :
             {static_cast<QWidget*>(m_lobby), static_cast<QWidget*>(m_narrow), static_cast<QWidget*>(m_wide)})
            if (w)
                w->hide();
    } else if (room->inLobby()) {
        if (m_narrow)
            m_narrow->hide();
        if (m_wide)
            m_wide->hide();
        buildLobby();
    } else {
        if (m_lobby)
            m_lobby->hide();
        const QSizeF area(m_table->size());
        BoardInputs in = boardInputs();
        const int opponents = int(in.opponents.size());
        // The page is clamped to the new page count: if opponentPageCount gives 2, a stored page 4
        // becomes 1; with 0 pages the upper bound stays 0.
        m_opponentsPerPage = ::opponentsPerPage(area, opponents);
        m_opponentsPage =
            std::clamp(m_opponentsPage, 0, std::max(0, opponentPageCount(opponents, m_opponentsPerPage) - 1));
        // The inputs were built with the old page values, so they are set again here.
        in.opponentsPerPage = m_opponentsPerPage;
        in.opponentsPage = m_opponentsPage;
        turn = in.turn;
        m_opponentOrder.clear();
        // The opponents' ids in strip order are kept for the measures the motion reads.
        for (const PlayerPtr& p : in.opponents)
            m_opponentOrder.append(p->id);

        TableMeasures measures;
        const bool wide = usesWideBoard(area, bool(m_config.me), opponents);
        if (wide) {
            if (!m_wide) {
                m_wide = new WideBoard(m_table);
                m_wide->lower();
            }
            if (m_narrow)
                m_narrow->hide();
            m_wide->setGeometry(m_table->rect());
            m_wide->show();
            // Inputs are set before the measures are read, since the board lays itself out from
            // them.
            m_wide->setInputs(in);
            const WideBoardMeasures& w = m_wide->measures();
            measures.wideHandCardWidth = w.handPearlWidth;
            measures.opponentCardWidth = w.portalCardWidth;
            measures.portalCardWidth = w.portalCardWidth;
            measures.wideActivatedCardWidth = w.activatedCardWidth;
            measures.wideActivatedCardStep = w.activatedCardStep;
            measures.wideActivatedCardHeight = w.activatedCardHeight;
            measures.wideActivatedPerRow = w.myActivatedPerRow;
        } else {
            if (!m_narrow) {
                m_narrow = new NarrowBoard(m_table);
                m_narrow->lower();
            }
            if (m_wide)
                m_wide->hide();
            m_narrow->setGeometry(m_table->rect());
            m_narrow->show();
            m_narrow->setInputs(in);
            const NarrowBoardMeasures& n = m_narrow->measures();
            // Set to 0 explicitly on the narrow board.
            measures.wideHandCardWidth = 0;
            measures.opponentCardWidth = n.opponentCardWidth;
            measures.portalCardWidth = n.portalCardWidth;
            measures.portalTileTopPadding = n.portalTileTopPadding;
            measures.activatedCardWidth = n.activatedCardWidth;
        }
        measures.opponentsPerPage = m_opponentsPerPage;
        measures.opponentOrder = m_opponentOrder;
        measures.roomPlayerCount = int(room->players.size());
        // A size factor above 1 counts as a large table.
        measures.largeTable = tableSizeFactor(area) > 1;
        const QSizeF win = windowSize();
        measures.foldOrTabletPortrait = isFoldLayoutSize(win) || isTabletPortraitLayoutSize(win);
        m_measures = measures;
    }
    // In the lobby and with no room, the overlays get default turn values.
    buildOverlays(turn);
    // Under the replay's veil the layer may hold a picture of the table: it is taken again, so
    // the table shows as laid out now while the veil still fades.
    m_motionLayer->tableChanged();
    m_building = false;
}

// The banner and the countdown move by themselves over the table: while either shows, the
// flights' layer keeps the table live under the replay's veil, so they grow and pulse there.
void GamePanel::followOverlayMotion()
{
    // The layer is told whether either overlay is visible now.
    m_motionLayer->setTableAnimating(m_bannerView->isVisible() || m_countdown->isVisible());
}

void GamePanel::layoutLayers()
{
    // The background fills the panel, the table fills the background, and the motion layer covers
    // the whole panel.
    m_background->setGeometry(rect());
    m_table->setGeometry(m_background->rect());
    m_motionLayer->setGeometry(rect());
    m_back->setGeometry(backButtonRect(windowSize()));
    // The flights' layer over the table, the back button over the flights.
    raiseInOrder({m_motionLayer, m_back});
}

// The banner over its catcher.
void GamePanel::updateBanner()
{
    const RoomPtr room = m_config.room;
    // With a banner and a room the banner is shown; with a room alone it is dismissed; with no
    // room the view is simply hidden.
    if (m_banner && room) {
        const QString text = turnBannerText(m_banner->name, m_banner->announcesMe, m_config.isSpectator,
                                            AppLocalizations::of());
        m_bannerView->setGeometry(m_table->rect());
        m_bannerView->showBanner(m_banner->name, text, m_banner->photoUrl, bannerInitial(m_banner->name));
    } else if (room) {
        m_bannerView->dismissBanner();
    } else {
        m_bannerView->hide();
    }
    // After showing the banner, the overlays that belong above it are raised back over it.
    if (m_bannerView->isVisible())
        restackAbove(m_bannerView);
}

// Puts the overlays that stand above `below` back over it, in their order: the banner, the
// countdown, the coach, the dice, the prompt card.
void GamePanel::restackAbove(QWidget* below)
{
    // Overlays up to and including `below` are left where they are; only visible ones after it are
    // raised. With the countdown as `below`, the coach, its input layer, the dice and the prompt
    // are raised, if shown.
    const QList<QWidget*> order{m_bannerView, m_countdown, m_coach, m_dice, m_prompt};
    QList<QWidget*> raised;
    bool above = false;
    for (QWidget* w : order) {
        if (above && w && w->isVisible()) {
            raised.append(w);
            if (w == m_coach) {
                // The coach's input layer goes straight after the coach, so it stays just above
                // it.
                if (QWidget* input = m_coach->inputLayer())
                    raised.append(input);
            }
        }
        above = above || w == below;
    }
    raiseInOrder(raised);
}

void GamePanel::updateCountdown()
{
    const RoomPtr room = m_config.room;
    if (room && countdownShows(*room, m_turnSecondsLeft)) {
        // Raising happens only when the countdown first appears, so the per-second updates do not
        // restack the overlays.
        const bool appearing = m_countdown->isHidden();
        m_countdown->setGeometry(m_table->rect());
        m_countdown->setSeconds(m_turnSecondsLeft);
        m_countdown->show();
        if (appearing) {
            raiseOverSiblings(m_countdown);
            restackAbove(m_countdown);
        }
    } else {
        m_countdown->hide();
        // The seconds are reset while hidden, so the view never shows a stale count when it comes
        // back.
        m_countdown->setSeconds(0);
    }
}

void GamePanel::buildOverlays(const TurnValues& turn)
{
    const RoomPtr room = m_config.room;
    const QRect area = m_table->rect();

    // The banner is handled first; the overlays in onTop are then raised above it.
    updateBanner();
    // What shows goes over the boards in this order, raised once at the end.
    QList<QWidget*> onTop;

    // The countdown.
    if (room && countdownShows(*room, m_turnSecondsLeft)) {
        m_countdown->setGeometry(area);
        m_countdown->setSeconds(m_turnSecondsLeft);
        m_countdown->show();
        onTop.append(m_countdown);
    } else {
        m_countdown->hide();
        m_countdown->setSeconds(0);
    }

    // The coach.
    if (room && coachOverlayShown(*room, m_config.coachStep.has_value())) {
        // The coach overlay is made on first use and kept.
        if (!m_coach)
            m_coach = new GameCoachOverlay(m_table);
        const TableKey key = coachTargetKey(m_config.coachStep->target);
        m_coach->setGeometry(area);
        m_coach->show();
        onTop.append(m_coach);
        if (QWidget* input = m_coach->inputLayer())
            onTop.append(input);
        // The rect getter may be kept by the coach; through the QPointer it returns nothing once
        // the panel is gone.
        QPointer<GamePanel> self(this);
        m_coach->setStep(*m_config.coachStep, key, [self, key]() -> std::optional<QRectF> {
            if (!self)
                return std::nullopt;
            return self->elementRect(key);
        });
        m_coach->refresh();
    } else if (m_coach) {
        m_coach->hide();
        if (QWidget* input = m_coach->inputLayer())
            input->hide();
    }

    // The dice of the lobby.
    if (room && diceOverlayShown(*room, m_diceValue)) {
        m_dice->setGeometry(area);
        // The animation starts only when it is not already showing; a rebuild during a roll only
        // updates the value, so the roll is not restarted.
        if (!m_dice->isVisible()) {
            m_dice->start(
                *m_diceValue,
                [this] {
                    // When the animation ends, the value is dropped and the table rebuilt, which
                    // hides the dice.
                    m_diceValue.reset();
                    rebuild();
                },
                [this] { playSound(SoundEffect::Dice); });
        } else {
            m_dice->setValue(*m_diceValue);
        }
        onTop.append(m_dice);
    } else if (m_dice->isVisible()) {
        // Dice still visible when they no longer apply are stopped.
        m_dice->stop();
    }

    // The end-of-turn prompt card, topmost of the table.
    const bool prompt =
        room && endOfTurnPromptShown(*room, m_config.me,
                                     PromptInputs{turn.myTurn, bool(m_config.onResolveEndOfTurnPrompt),
                                                  m_config.suppressEndOfTurnPrompt});
    if (prompt) {
        // setCopy runs before heightForWidth below, since the height depends on the new words.
        m_prompt->setCopy(endOfTurnPromptCopy(*m_config.me, *room, AppLocalizations::of()));
        // Read when pressed, so that a configuration that lays nothing out still counts.
        m_prompt->setOnResolve([this] {
            if (auto resolve = m_config.onResolveEndOfTurnPrompt)
                resolve();
        });
        // 16 from each side, 24 above the bottom, at most 360 wide; the view carries the
        // shadow's room around the card.
        const int margin = EndOfTurnPromptCard::kShadowMargin;
        // For an area 400 wide: min(360, 368) = 360, plus 24 for the margins, gives 384; for an
        // area 300 wide: 268 + 24 = 292.
        const int w = int(std::min(EndOfTurnPromptCard::kMaxWidth, double(area.width() - 32))) + 2 * margin;
        const int h = m_prompt->heightForWidth(w);
        // The margin is added back because the shadow's room hangs below the card: the card's
        // bottom sits 24 above the area's bottom, centred across.
        m_prompt->setGeometry((area.width() - w) / 2, area.height() - 24 - h + margin, w, h);
        m_prompt->show();
        onTop.append(m_prompt);
    } else {
        m_prompt->hide();
    }
    // One raise at the end stacks the shown overlays in the order they were added.
    raiseInOrder(onTop);

    // With no room the back button is hidden, whatever backButtonShown says.
    m_back->setVisible(room && backButtonShown(windowSize(), m_config.isSpectator));
}
