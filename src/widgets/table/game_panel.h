#pragma once
// The in-room view of one room: the lobby while the room is in its lobby, the running board
// otherwise (wide or narrow by the window), and the overlays on top: the turn banner with
// its tap catcher, the countdown, the coach, the dice, the end-of-turn prompt card, the
// layer of cards in flight and the back button.
//
// One persistent widget for as long as the user stays in the room: the host hands it a new
// configuration on every rebuild (setConfig), and the table keeps its own state across them
// (keys, hidden cards, busy flags, banner, dice, countdown, pager, measured widths). A new
// room state updates the views in place; the widget tree is never rebuilt. Every action
// leaves through the configuration's callbacks.

#include "widgets/table/board_inputs.h"
#include "widgets/table/game_panel_config.h"
#include "widgets/table/motion/table_motion_host.h"
#include "widgets/table/table_layout_rules.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DiceAnimationOverlay;
class CountdownOverlay;
class EndOfTurnPromptCard;
class GameCoachOverlay;
class LobbyView;
class MarketBand;
class MotionLayer;
class NarrowBoard;
class QAbstractButton;
class TableBackground;
class TableMotion;
class TurnBannerOverlay;
class WideBoard;

class GamePanel : public QWidget, public TableMotionHost {
    Q_OBJECT
public:
    static constexpr int kTurnSeconds = 30;
    static constexpr int kDiceGuardMs = 5000;

    explicit GamePanel(GamePanelConfig config, QWidget* parent = nullptr);
    ~GamePanel() override;

    // A new configuration: plays the difference between the previous room and the new one,
    // runs the lobby automation, then shows the new room.
    void setConfig(GamePanelConfig config);
    const GamePanelConfig& config() const { return m_config; }

    // The application went to the background or came back; the countdown freezes only in a
    // game of mine against bots. The panel's window being minimised or hidden counts the same.
    void applicationStateChanged(Qt::ApplicationState state);

    // State, for the host and tests.
    std::optional<int> diceValue() const { return m_diceValue; }
    int turnSecondsLeft() const { return m_turnSecondsLeft; }
    bool turnTimerRunning() const { return m_turnTick != 0; }
    bool timerPaused() const { return m_timerPaused; }
    bool displayBusy() const { return m_guards.displayBusy(); }
    bool deckBusy() const { return m_guards.deckBusy(); }
    int opponentsPageIndex() const { return m_opponentsPage; }
    int opponentsPerPage() const { return m_opponentsPerPage; }
    const std::optional<TurnBanner>& banner() const { return m_banner; }
    const TableMarks& tableMarks() const { return m_marks; }
    bool lobbyShown() const;
    bool wideBoardShown() const;
    bool narrowBoardShown() const;
    // How many times the table has laid out its views (for tests of targeted updates).
    int rebuildCount() const { return m_rebuilds; }

    // Views, for the host and tests.
    QWidget* viewFor(const TableKey& key) const { return m_keys.view(key); }
    MarketBand* marketBand() const; // of the board shown
    NarrowBoard* narrowBoard() const { return m_narrow; }
    WideBoard* wideBoard() const { return m_wide; }
    LobbyView* lobbyView() const { return m_lobby; }
    TurnBannerOverlay* bannerOverlay() const { return m_bannerView; }
    CountdownOverlay* countdownOverlay() const { return m_countdown; }
    DiceAnimationOverlay* diceOverlay() const { return m_dice; }
    GameCoachOverlay* coachOverlay() const { return m_coach; }
    EndOfTurnPromptCard* promptCard() const { return m_prompt; }
    QAbstractButton* backButton() const { return m_back; }
    TableMotion* motion() const { return m_motion; }
    QWidget* tableStack() const { return m_table; }

    // TableMotionHost
    TableMarks& marks() override { return m_marks; }
    void marksChanged() override;
    std::optional<QRectF> elementRect(const TableKey& key) const override;
    std::optional<QRectF> elementCardRect(const TableKey& key, int index) const override;
    std::optional<QPointF> overlayOrigin() const override;
    QSizeF windowSize() const override;
    TableMeasures measures() const override;
    MotionLayer* motionLayer() override { return m_motionLayer; }
    bool opponentsPagerAttached() const override;
    double opponentsPage() const override;
    void animateOpponentsToPage(int page, int durationMs, const QEasingCurve& curve,
                                std::function<void()> done) override;
    void afterNextFrame(std::function<void()> fn) override;
    void setBanner(const std::optional<TurnBanner>& banner) override;
    void startTurnTimer() override;
    void stopTurnTimer() override;
    void setDiceValue(int value) override;
    void cancelDiceTimer() override;
    void clearDice() override;
    void myMarketTakeLanded() override;
    void playSound(SoundEffect sound) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void watchWindow();
    void updateTimerPause();

private:
    // Lifecycle.
    void handleAutoReady();
    void tick();
    bool soloVsBot() const;

    // Handlers of the board.
    void takeDisplayPearl(int slot);
    void takeDisplayCharacter(int slot);
    void takePearlDeck();
    void refreshPearls();
    void activateCharacter(int portalIndex);
    void activateAgainst(int portalIndex, const QString& targetPlayerId);
    void showDetails(const CharacterPtr& card);

    // Building.
    void rebuild();
    void layoutLayers();
    BoardInputs boardInputs();
    void buildLobby();
    void buildOverlays(const TurnValues& turn);
    void updateBanner();
    void updateCountdown();
    void restackAbove(QWidget* below);
    void followOverlayMotion();
    void ensureMotionLayer();

    GamePanelConfig m_config;
    RoomPtr m_shownRoom;

    TableMarks m_marks;
    TakeGuards m_guards;
    TableKeyViews m_keys;
    TableMotion* m_motion = nullptr;
    QHash<TableKey, QRectF> m_rectCache;

    std::optional<TurnBanner> m_banner;
    std::optional<int> m_diceValue;
    quint64 m_diceGuard = 0;
    int m_turnSecondsLeft = kTurnSeconds;
    quint64 m_turnTick = 0;
    bool m_timerPaused = false;
    bool m_applicationHidden = false; // the application reported itself suspended or hidden
    bool m_windowPaused = false;      // the panel's window is minimised or not shown
    QPointer<QWidget> m_watchedWindow;
    int m_opponentsPage = 0;
    int m_opponentsPerPage = 1;
    QStringList m_opponentOrder;
    TableMeasures m_measures;
    StreamSubscription m_paymentsSubscription;
    bool m_subscribed = false;

    TableBackground* m_background = nullptr;
    QWidget* m_table = nullptr;
    LobbyView* m_lobby = nullptr;
    QPointer<QWidget> m_abilityColumn;
    QPointer<QWidget> m_scoreColumn;
    NarrowBoard* m_narrow = nullptr;
    WideBoard* m_wide = nullptr;
    TurnBannerOverlay* m_bannerView = nullptr;
    CountdownOverlay* m_countdown = nullptr;
    GameCoachOverlay* m_coach = nullptr;
    DiceAnimationOverlay* m_dice = nullptr;
    EndOfTurnPromptCard* m_prompt = nullptr;
    MotionLayer* m_motionLayer = nullptr;
    QAbstractButton* m_back = nullptr;
    bool m_building = false;
    // While a configuration is taken in, the rebuilds asked for are folded into one.
    int m_deferRebuilds = 0;
    bool m_rebuildPending = false;
    int m_rebuilds = 0;
};
