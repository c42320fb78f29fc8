// The game table as its host uses it: one widget kept across configurations, the lobby
// automation, the countdown, the tap guards, the activations, the overlays and the keyed
// views that flights and coach steps measure.

#include "motion/window_pixels.h"
#include "platform/asset_files.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "table_gallery_rooms.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/deck_stacks.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/cards/portal_board.h"
#include "widgets/cards/tappable_card.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/end_of_turn_prompt_card.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/lobby/lobby_view.h"
#include "widgets/table/market_band.h"
#include "widgets/table/motion/game_coach_overlay.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/opponent_activation_replay.h"
#include "widgets/table/motion/table_motion.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/opponent/opponent_view.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/table/table_controls.h"
#include "widgets/table/table_lifecycle_rules.h"
#include "widgets/table/table_overlays.h"
#include "widgets/table/wide_board.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace table_test;

namespace {

// Everything the table sent to its host.
struct Sent {
    // Host calls by name in the order they arrived; count() counts exact matches only.
    QStringList calls;
    // One list for the slot indices of market takes and the portal indices of activations, in
    // arrival order, so a test mixing the two reads them interleaved.
    QList<int> indices;
    QList<ActivationRequest> activations;
    // Counts only the Tick effect; every other sound the table plays is ignored.
    int ticks = 0;

    int count(const QString& name) const { return int(calls.count(name)); }
};

// Wires every host callback to record into sent. The lambdas hold sent by reference, so sent must
// outlive the panel, which holds for the fixture's m_sent. A spectator is handed the host's seat.
// A player gets the seat of myPlayerId, or a null seat when the room has none.
GamePanelConfig configFor(const RoomPtr& room, Sent& sent, bool spectator = false)
{
    GamePanelConfig c;
    c.room = room;
    c.isSpectator = spectator;
    c.me = spectator ? seatOf(room, room->hostId)
                     : (room->myPlayerId ? seatOf(room, *room->myPlayerId) : PlayerPtr{});
    c.onToggleReady = [&sent](bool ready) { sent.calls.append(ready ? "ready" : "unready"); };
    c.onRollDice = [&sent] { sent.calls.append("roll"); };
    c.onTakePearl = [&sent](int slot) {
        sent.calls.append("takePearl");
        sent.indices.append(slot);
    };
    c.onTakeCharacter = [&sent](int slot) {
        sent.calls.append("takeCharacter");
        sent.indices.append(slot);
    };
    c.onTakePearlFromDeck = [&sent] { sent.calls.append("pearlDeck"); };
    c.onTakeCharacterFromDeck = [&sent] { sent.calls.append("characterDeck"); };
    c.onRefreshPearls = [&sent] { sent.calls.append("refresh"); };
    c.onPeekCharacter = [&sent] { sent.calls.append("peek"); };
    c.onActivateCharacter = [&sent](int index, const ActivationRequest& request) {
        sent.calls.append("activate");
        sent.indices.append(index);
        sent.activations.append(request);
    };
    c.onEndTurn = [&sent] { sent.calls.append("endTurn"); };
    c.onPassAction = [&sent] { sent.calls.append("pass"); };
    c.onLeaveRoom = [&sent] { sent.calls.append("leave"); };
    c.playSound = [&sent](SoundEffect effect) {
        if (effect == SoundEffect::Tick)
            ++sent.ticks;
    };
    c.onShowCharacterDetails = [&sent](const CharacterPtr&) { sent.calls.append("details"); };
    return c;
}

// The region a widget was asked to paint.
struct PaintRecorder : QObject {
    // Installs itself as the widget's event filter and collects the union of every paint region
    // the widget receives. Returning false lets the painting go on as usual.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

// QVERIFY inside this helper returns from the helper only: a null or hidden widget fails the test,
// but the caller's following lines still run. The click lands on the widget's centre.
void tap(QWidget* widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// init gives each test a fresh manual clock whose motion is instant and an empty record of sent
// calls. Tests that watch motion frame by frame switch instant off themselves. cleanup destroys
// the window, and with it the panel, before the clock.
class GamePanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;
    // Owns the panel through its parent. Calling makePanel again replaces the window and so
    // deletes the previous panel, so a test that makes two panels must finish with the first one
    // before making the second.
    std::unique_ptr<widgets_test::HostWindow> m_window;
    Sent m_sent;

    // The default size of 700x1000 is a portrait window, which gets the narrow board. qWait(0)
    // lets the events queued by show and the geometry change be handled before any check runs.
    GamePanel* makePanel(const GamePanelConfig& config, QSize size = QSize(700, 1000))
    {
        m_window = std::make_unique<widgets_test::HostWindow>(size);
        auto* panel = new GamePanel(config, m_window.get());
        panel->setGeometry(m_window->rect());
        panel->show();
        QTest::qWait(0);
        return panel;
    }

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void init()
    {
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        m_time->driver().setInstant(true);
        m_sent = {};
    }
    void cleanup()
    {
        // The window goes first, so the panel and everything it started are gone before the clock
        // they run on.
        m_window.reset();
        m_time.reset();
    }

    // A new room state updates the views in place: the same widgets before and after.
    void keepsItsViewsAcrossConfigurations()
    {
        // The band and the pearl tile must be the same objects after setConfig, while their
        // contents follow the new state: card 99 in slot 0 and 2 actions on the lamps.
        Room fixture = runningGame(3);
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        QVERIFY(panel->narrowBoardShown());
        MarketBand* band = panel->marketBand();
        MarketPearlTile* tile = band->pearlTile(0);
        fixture.pearls[0] = pearl(99, 7);
        fixture.actionsLeft = 2;
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(panel->marketBand(), band);
        QCOMPARE(band->pearlTile(0), tile);
        QCOMPARE(tile->props().card->id, 99);
        QCOMPARE(band->lamps()->actionsLeft(), 2);
    }

    // A state the queue jumped to sets every counter at rest; the next ordinary one pulses.
    void jumpedStateSetsCountersAtRest_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide board") << QSize(1920, 1080);
        QTest::newRow("narrow board") << QSize(500, 900);
    }
    // pulses() sums the pulses started by every counter in the panel. First every score and
    // diamond count rises by 2 in a jumped state, and no new pulse may start. Then a rise of 1 in
    // an ordinary state must start some. value_or(0) starts an unset diamond count from 0.
    void jumpedStateSetsCountersAtRest()
    {
        QFETCH(QSize, size);
        Room fixture = runningGame(3);
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), size);
        const auto pulses = [panel] {
            int started = 0;
            for (const StatIconText* stat : panel->findChildren<StatIconText*>())
                started += stat->pulsesStarted();
            return started;
        };
        const int before = pulses();
        const auto changeEveryCounter = [&fixture](int by) {
            for (Seat& seat : fixture.seats) {
                seat.score += by;
                seat.diamonds = seat.diamonds.value_or(0) + by;
            }
        };
        changeEveryCounter(2);
        GamePanelConfig jumped = configFor(fixture.build(), m_sent);
        jumped.jumpedTo = true;
        panel->setConfig(jumped);
        QCOMPARE(pulses(), before);
        changeEveryCounter(1);
        panel->setConfig(configFor(fixture.build(), m_sent));
        QVERIFY2(pulses() > before, "an ordinary state pulses its changed counters");
    }

    // The rows show the size classes: 1000x700 is already wide, portrait windows are narrow, and
    // the low 500x580 fits one opponent a page. A lone player gets the narrow board even on
    // 1920x1080.
    void boardBySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("seats");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("perPage");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 3 << true << 2;
        QTest::newRow("1000x700") << QSize(1000, 700) << 3 << true << 2;
        QTest::newRow("700x1000") << QSize(700, 1000) << 4 << false << 2;
        QTest::newRow("500x900") << QSize(500, 900) << 4 << false << 2;
        QTest::newRow("500x580") << QSize(500, 580) << 4 << false << 1;
        QTest::newRow("alone on a wide window") << QSize(1920, 1080) << 1 << false << 1;
    }
    void boardBySize()
    {
        QFETCH(QSize, size);
        QFETCH(int, seats);
        QFETCH(bool, wide);
        QFETCH(int, perPage);
        GamePanel* panel = makePanel(configFor(runningGame(seats).build(), m_sent), size);
        QCOMPARE(panel->wideBoardShown(), wide);
        QCOMPARE(panel->narrowBoardShown(), !wide);
        QCOMPARE(panel->opponentsPerPage(), perPage);
        // The wide hand card width is set above zero only on the wide board.
        QCOMPARE(panel->measures().wideHandCardWidth > 0, wide);
        if (!wide) {
            // The opponents' strip shows only when there is someone besides me.
            QCOMPARE(panel->narrowBoard()->strip()->isVisible(), seats > 1);
            // With compact spacing both market rows fit the band the strip and my area leave
            // (without it the card widths do not follow the height).
            const NarrowBoardMeasures& m = panel->narrowBoard()->measures();
            // Only compact spacing makes the market cards shrink to the height, so other sizes end
            // the check here.
            if (!isCompactSpacingSize(QSizeF(size)))
                return;
            // The band's height is the window's height minus the strip, when opponents exist, and
            // minus my area. The one pixel of slack allows for rounding.
            const double band = size.height() - (seats > 1 ? m.stripHeight : 0) - m.myAreaHeight;
            QVERIFY2(panel->marketBand()->contentSize().height() <= band + 1,
                     qPrintable(QString::number(panel->marketBand()->contentSize().height())));
        }
    }

    // Without a local seat every seat is in the strip and the narrow board is used.
    void noLocalSeatShowsEverySeat()
    {
        // Without a local seat all three seats are opponents in seat order p1, p2, p3, all on one
        // page, and my area is hidden. This holds on a 1920x1080 window too, where a local player
        // would get the wide board.
        Room fixture = runningGame(3);
        fixture.myId.reset();
        GamePanelConfig config = configFor(fixture.build(), m_sent);
        config.me = nullptr;
        GamePanel* panel = makePanel(config, QSize(1920, 1080));
        QVERIFY(panel->narrowBoardShown());
        QCOMPARE(panel->measures().opponentOrder, (QStringList{"p1", "p2", "p3"}));
        QCOMPARE(panel->opponentsPerPage(), 3);
        QVERIFY(!panel->narrowBoard()->myArea()->isVisible());
    }

    // The first state with no dice for me sends exactly one roll. diceValue is 0 and the overlay
    // shows while the roll is awaited, and a repeated state sends no second roll.
    void lobbyRollsOnceThenDeclaresReady()
    {
        Room fixture = lobbyRoom(2, true);
        fixture.seat("p1").dice.reset();
        fixture.seat("p1").ready = false;
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        QVERIFY(panel->lobbyShown());
        QCOMPARE(m_sent.count("roll"), 1);
        QCOMPARE(panel->diceValue(), std::optional<int>(0));
        QVERIFY(panel->diceOverlay()->isVisible());
        // Another state while the dice still rolls asks for nothing more.
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(m_sent.count("roll"), 1);
        // My roll arrives; until the server marks me ready, each state asks again.
        fixture.seat("p1").dice = 12;
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(m_sent.count("ready"), 1);
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(m_sent.count("ready"), 2);
        fixture.seat("p1").ready = true;
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(m_sent.count("ready"), 2);
        QCOMPARE(m_sent.count("unready"), 0);
    }

    // When no roll comes within kDiceGuardMs, the value is cleared and the overlay hidden, so the
    // next state counts as a fresh need and sends a second roll.
    void rollThatNeverComesLeavesNoDice()
    {
        Room fixture = lobbyRoom(2, true);
        fixture.seat("p1").dice.reset();
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        QVERIFY(panel->diceOverlay()->isVisible());
        m_time->advance(GamePanel::kDiceGuardMs);
        QVERIFY(!panel->diceValue());
        QVERIFY(!panel->diceOverlay()->isVisible());
        // The next state asks for a roll again.
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(m_sent.count("roll"), 2);
    }

    // Another player's join dice on the table does not hold my roll back: once my own guard
    // is over, the state that brings the newcomer asks for my roll at once.
    void joinDiceDoesNotHoldMyRollBack()
    {
        // Once my guard has run out, the three-seat state with the newcomer's dice sends my second
        // roll at once. Meanwhile the newcomer's positive value is shown, and my 42 replaces it
        // without a third roll.
        Room fixture = lobbyRoom(2, true);
        fixture.seat("p1").dice.reset();
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        QCOMPARE(m_sent.count("roll"), 1);
        m_time->advance(GamePanel::kDiceGuardMs);
        QVERIFY(!panel->diceValue());
        Room joined = lobbyRoom(3, true);
        joined.seat("p1").dice.reset();
        panel->setConfig(configFor(joined.build(), m_sent));
        QCOMPARE(m_sent.count("roll"), 2);
        // The newcomer's number stays on screen until my roll replaces it.
        QVERIFY(panel->diceValue().value_or(0) > 0);
        joined.seat("p1").dice = 42;
        panel->setConfig(configFor(joined.build(), m_sent));
        QCOMPARE(panel->diceValue(), std::optional<int>(42));
        QCOMPARE(m_sent.count("roll"), 2);
    }

    // A spectator is handed the host's seat: he must never roll or declare ready for it.
    void spectatorNeverRollsOrReadies()
    {
        // configFor with spectator set hands over p1, the host, as me. Even as that seat goes from
        // no dice to 9 and stays not ready, nothing at all is sent.
        Room fixture = lobbyRoom(3, true);
        fixture.seat("p1").dice.reset();
        fixture.spectator = true;
        fixture.myId.reset();
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent, true));
        fixture.seat("p1").dice = 9;
        fixture.seat("p1").ready = false;
        panel->setConfig(configFor(fixture.build(), m_sent, true));
        QCOMPARE(m_sent.count("roll"), 0);
        QCOMPARE(m_sent.count("ready"), 0);
        QVERIFY(m_sent.calls.isEmpty());
        Q_UNUSED(panel);
    }

    // The call sent when the countdown reaches 0: pass when actions remain, endTurn when none
    // remain, resolve for a hand over its limit when a resolver exists and endTurn without one.
    // Nothing is sent on another player's turn.
    void countdown_data()
    {
        QTest::addColumn<QString>("turnPlayer");
        QTest::addColumn<int>("actionsLeft");
        QTest::addColumn<int>("hand");
        QTest::addColumn<bool>("resolver");
        QTest::addColumn<QStringList>("sentAtZero");
        QTest::newRow("my turn, actions left") << "p1" << 2 << 3 << true << QStringList{"pass"};
        QTest::newRow("my turn, none left") << "p1" << 0 << 3 << true << QStringList{"endTurn"};
        QTest::newRow("hand over its limit") << "p1" << 0 << 7 << true << QStringList{"resolve"};
        QTest::newRow("hand over, no resolver") << "p1" << 0 << 7 << false << QStringList{"endTurn"};
        QTest::newRow("another player's turn") << "p2" << 2 << 3 << true << QStringList{};
    }
    // 40 s pass before startTurnTimer with no timer running, which proves that a freshly made
    // table does not count down. After the start, 24 s leave 6 seconds, so a turn lasts 30 s. The
    // number shows from 5 seconds left, and the seconds 5 to 1 give 5 ticks. At 0 the overlay
    // hides and one call goes out, and 5 s more add neither calls nor ticks.
    void countdown()
    {
        QFETCH(QString, turnPlayer);
        QFETCH(int, actionsLeft);
        QFETCH(int, hand);
        QFETCH(bool, resolver);
        QFETCH(QStringList, sentAtZero);
        Room fixture = runningGame(2);
        fixture.turnPlayer = turnPlayer;
        fixture.actionsLeft = actionsLeft;
        // The hand is cleared first so that it holds exactly `hand` cards, whatever runningGame
        // put there.
        fixture.seat("p1").hand.clear();
        for (int i = 0; i < hand; ++i)
            fixture.seat("p1").hand.append(pearl(i + 1, 3));
        GamePanelConfig config = configFor(fixture.build(), m_sent);
        // The resolver is only set for rows that ask for it; it records "resolve" through the
        // fixture's m_sent.
        if (resolver)
            config.onResolveEndOfTurnPrompt = [this] { m_sent.calls.append("resolve"); };
        GamePanel* panel = makePanel(config);
        // A table made in the middle of a turn shows no countdown until the turn moves.
        m_time->advance(40000);
        QVERIFY(!panel->turnTimerRunning());
        panel->startTurnTimer();
        m_time->advance(24000);
        QCOMPARE(panel->turnSecondsLeft(), 6);
        QVERIFY(!panel->countdownOverlay()->isVisible());
        QCOMPARE(m_sent.ticks, 0);
        m_time->advance(1000);
        QVERIFY(panel->countdownOverlay()->isVisible());
        QCOMPARE(panel->countdownOverlay()->seconds(), 5);
        m_time->advance(4000);
        QCOMPARE(panel->countdownOverlay()->seconds(), 1);
        QCOMPARE(m_sent.ticks, 5);
        QVERIFY(m_sent.calls.isEmpty());
        m_time->advance(1000);
        QVERIFY(!panel->countdownOverlay()->isVisible());
        QCOMPARE(m_sent.calls, sentAtZero);
        m_time->advance(5000); // the countdown stays stopped at 0
        QCOMPARE(m_sent.calls, sentAtZero);
        QCOMPARE(m_sent.ticks, 5);
    }

    // With noTurnTimer set, startTurnTimer starts nothing, and 31 s, longer than a 30 s turn, send
    // no call.
    void noTurnTimerShowsNoCountdown()
    {
        GamePanelConfig config = configFor(runningGame(2).build(), m_sent);
        config.noTurnTimer = true;
        GamePanel* panel = makePanel(config);
        panel->startTurnTimer();
        QVERIFY(!panel->turnTimerRunning());
        m_time->advance(31000);
        QVERIFY(m_sent.calls.isEmpty());
    }

    // Stopping the countdown (the turn passed to a bot with 3 s left) leaves no number.
    void stoppedCountdownLeavesNoNumber()
    {
        // After 27 s, 3 seconds are left and the number shows. Stopping hides it and resets the
        // seconds to the full kTurnSeconds.
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->startTurnTimer();
        m_time->advance(27000);
        QVERIFY(panel->countdownOverlay()->isVisible());
        panel->stopTurnTimer();
        QVERIFY(!panel->countdownOverlay()->isVisible());
        QCOMPARE(panel->turnSecondsLeft(), GamePanel::kTurnSeconds);
    }

    // secondsAfterHiding is what remains after 10 s in the background: 30 when the timer is frozen
    // and 20 when it keeps running.
    void pauseFreezesOnlyAgainstBots_data()
    {
        QTest::addColumn<bool>("othersAreBots");
        QTest::addColumn<bool>("byMinimising");
        QTest::addColumn<int>("secondsAfterHiding");
        QTest::newRow("solo against bots, application hidden: frozen") << true << false << 30;
        QTest::newRow("another human, application hidden: keeps running") << false << false << 20;
        // A desktop reports no hidden application state: the minimised window is the pause.
        QTest::newRow("solo against bots, window minimised: frozen") << true << true << 30;
        QTest::newRow("another human, window minimised: keeps running") << false << true << 20;
    }
    // Seats 1 and 2 are made bots or humans together, and seat 0 is me. The pause comes either
    // from a real minimise, where qWait and processEvents deliver the window-state change, or from
    // a direct application-state change. After resuming, one more second must count down again.
    void pauseFreezesOnlyAgainstBots()
    {
        QFETCH(bool, othersAreBots);
        QFETCH(bool, byMinimising);
        QFETCH(int, secondsAfterHiding);
        Room fixture = runningGame(3);
        fixture.seats[1].bot = othersAreBots;
        fixture.seats[2].bot = othersAreBots;
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        panel->startTurnTimer();
        if (byMinimising) {
            panel->window()->showMinimized();
            QTest::qWait(1);
            QCoreApplication::processEvents();
        } else {
            panel->applicationStateChanged(Qt::ApplicationHidden);
        }
        m_time->advance(10000);
        QCOMPARE(panel->turnSecondsLeft(), secondsAfterHiding);
        if (byMinimising) {
            panel->window()->showNormal();
            QTest::qWait(1);
            QCoreApplication::processEvents();
        } else {
            panel->applicationStateChanged(Qt::ApplicationActive);
        }
        m_time->advance(1000);
        QCOMPARE(panel->turnSecondsLeft(), secondsAfterHiding - 1);
    }

    // The first pearl take sends slot 1 and marks the display busy. While it is busy, the taps on
    // pearl 2 and on character 0 are dropped. After kDisplayBusyMs the character take goes out and
    // makes the display busy again, so the later pearl tap goes through only because of the
    // landing.
    void marketTapsAreGuarded()
    {
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        MarketBand* band = panel->marketBand();
        tap(band->pearlTile(1));
        QCOMPARE(m_sent.calls, QStringList{"takePearl"});
        QCOMPARE(m_sent.indices, QList<int>{1});
        QVERIFY(panel->displayBusy());
        // A second take before my flight lands (and within 3 s) sends nothing.
        tap(band->pearlTile(2));
        tap(band->characterTile(0));
        QCOMPARE(m_sent.calls.size(), 1);
        m_time->advance(TakeGuards::kDisplayBusyMs);
        QVERIFY(!panel->displayBusy());
        tap(band->characterTile(0));
        QCOMPARE(m_sent.calls, (QStringList{"takePearl", "takeCharacter"}));
        // The landing of my take opens the market earlier.
        panel->myMarketTakeLanded();
        tap(band->pearlTile(3));
        QCOMPARE(m_sent.count("takePearl"), 2);
    }

    // A second deck tap within kDeckBusyMs is dropped, and so is a market pearl tap, so the deck
    // take blocks both. After kDeckBusyMs the deck answers again.
    void deckTapsAreGuarded()
    {
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        MarketBand* band = panel->marketBand();
        tap(band->pearlDeck());
        tap(band->pearlDeck());
        QCOMPARE(m_sent.count("pearlDeck"), 1);
        // The market waits for the deck take too.
        tap(band->pearlTile(0));
        QCOMPARE(m_sent.count("takePearl"), 0);
        m_time->advance(TakeGuards::kDeckBusyMs);
        tap(band->pearlDeck());
        QCOMPARE(m_sent.count("pearlDeck"), 2);
    }

    // A market take goes out at once, and neither it nor the release of the market lays the
    // table out again: nothing on the table shows the busy market.
    void marketTakeSendsWithoutLayingOutTheTable()
    {
        // setConfig with the same room and only a new onTakePearl counts as the same table, so the
        // count taken before it must still hold when the take is sent. The replacement callback
        // records the count instead of writing to m_sent. The count must not move when the busy
        // time runs out either.
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        const int before = panel->rebuildCount();
        int atSend = -1;
        GamePanelConfig config = configFor(panel->config().room, m_sent);
        config.onTakePearl = [&atSend, panel](int) { atSend = panel->rebuildCount(); };
        panel->setConfig(config);
        tap(panel->marketBand()->pearlTile(1));
        QCOMPARE(atSend, before);
        QCOMPARE(panel->rebuildCount(), before);
        m_time->advance(TakeGuards::kDisplayBusyMs);
        QVERIFY(!panel->displayBusy());
        QCOMPARE(panel->rebuildCount(), before);
    }

    // The deck take is sent before the table shows the deck busy.
    void deckTakeSendsBeforeTheViewChanges()
    {
        // The callback reads the tile while the take is being sent. True there, false right after
        // and true again after kDeckBusyMs shows that the send comes before the tile is closed and
        // that the deck's busy time reopens it.
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        MarketBand* band = panel->marketBand();
        QVERIFY(band->pearlTile(0)->hasTapAction());
        std::optional<bool> tileOpenAtSend;
        GamePanelConfig config = configFor(panel->config().room, m_sent);
        config.onTakePearlFromDeck = [&tileOpenAtSend, band] {
            tileOpenAtSend = band->pearlTile(0)->hasTapAction();
        };
        panel->setConfig(config);
        tap(band->pearlDeck());
        QCOMPARE(tileOpenAtSend, std::optional<bool>(true));
        QVERIFY(!band->pearlTile(0)->hasTapAction());
        m_time->advance(TakeGuards::kDeckBusyMs);
        QVERIFY(band->pearlTile(0)->hasTapAction());
    }

    // One room state, one layout: the marks, the banner and the new turn timer it brings are
    // folded into it; the same state again lays nothing out.
    void oneLayoutPerRoomState()
    {
        // The dice guard is run out first so that no lobby timing is left pending. The first
        // running state then brings the banner, the timer and the board in exactly one rebuild.
        GamePanel* panel = makePanel(configFor(lobbyRoom(3, true).build(), m_sent));
        m_time->advance(GamePanel::kDiceGuardMs);
        int before = panel->rebuildCount();

        // The game starts: the first player's banner, the turn timer and the new board.
        Room fixture = runningGame(3);
        panel->setConfig(configFor(fixture.build(), m_sent));
        QVERIFY(panel->banner().has_value());
        QVERIFY(panel->turnTimerRunning());
        QVERIFY(panel->wideBoardShown() || panel->narrowBoardShown());
        QCOMPARE(panel->rebuildCount(), before + 1);

        // The same state again lays nothing out.
        before = panel->rebuildCount();
        // The same room pointer with fresh callbacks counts as the same table, so the count stays
        // put.
        panel->setConfig(configFor(panel->config().room, m_sent));
        QCOMPARE(panel->rebuildCount(), before);

        // A pearl taken by me: the held slot and the timer's restart with one layout.
        fixture.actionsLeft -= 1;
        fixture.pearls[0] = pearl(77, 4);
        fixture.seat("p1").hand.append(pearl(78, 2));
        panel->setConfig(configFor(fixture.build(), m_sent));
        QCOMPARE(panel->rebuildCount(), before + 1);

        // A changed flag alone is a new layout.
        before = panel->rebuildCount();
        // Only peekPending differs from the state already shown, yet it costs a rebuild.
        GamePanelConfig peeking = configFor(panel->config().room, m_sent);
        peeking.peekPending = true;
        panel->setConfig(peeking);
        QCOMPARE(panel->rebuildCount(), before + 1);
    }

    // The countdown's seconds repaint the number alone and never lay the table out.
    void countdownTicksRepaintOnlyTheNumber()
    {
        // After 25 s the number reads 5. The recorder is installed only then, so it sees only the
        // two following ticks, which bring the number to 3. Every painted pixel must lie inside
        // numberRect. The last two checks make sure numberRect is smaller than the overlay, so the
        // containment proves something.
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->startTurnTimer();
        m_time->advance(25000);
        QTest::qWait(0);
        const int before = panel->rebuildCount();
        CountdownOverlay* countdown = panel->countdownOverlay();
        QVERIFY(countdown->isVisible());
        PaintRecorder painted(countdown);
        for (int i = 0; i < 2; ++i) {
            m_time->advance(1000);
            QTest::qWait(0);
        }
        QCOMPARE(countdown->seconds(), 3);
        QCOMPARE(panel->rebuildCount(), before);
        QVERIFY(!painted.region.isEmpty());
        QVERIFY2(countdown->numberRect().contains(painted.region.boundingRect()),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                .arg(painted.region.boundingRect().x())
                                .arg(painted.region.boundingRect().y())
                                .arg(painted.region.boundingRect().width())
                                .arg(painted.region.boundingRect().height())));
        QVERIFY(countdown->numberRect().width() < countdown->width());
        QVERIFY(countdown->numberRect().height() < countdown->height());
    }

    // A room state that changes two numbers (two opponents' scores) keeps every view and
    // repaints only around those two counters, in their players' sections: no market card,
    // band or felt elsewhere.
    void twoNumbersRepaintOnlyTheirCounters()
    {
        // A 1600x900 window gives the wide board. The clock is run on and pending events handled
        // before the recorders are installed, so earlier painting is not recorded. The first
        // counter of each opponent is taken as the one the score change repaints.
        Room fixture = runningGame(3);
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(1600, 900));
        QVERIFY(panel->wideBoardShown());
        m_time->advance(10000);
        QTest::qWait(0);
        WideBoard* board = panel->wideBoard();
        StatIconText* boScore = board->opponent("p2")->counters().first();
        StatIconText* cyScore = board->opponent("p3")->counters().first();
        PortalBoard* portal = board->opponent("p2")->portal();
        MarketPearlTile* pearlTile = panel->marketBand()->pearlTile(0);
        CharacterTile* characterTile = panel->marketBand()->characterTile(0);
        QWidget* felt = panel->findChild<TableBackground*>();
        QVERIFY(felt);
        PaintRecorder feltPainted(felt);
        PaintRecorder cardsPainted(pearlTile);
        PaintRecorder characterPainted(characterTile);

        fixture.seat("p2").score += 2;
        fixture.seat("p3").score += 1;
        panel->setConfig(configFor(fixture.build(), m_sent));
        QTest::qWait(0);

        // Every view found before the change must be the same object after it, and neither market
        // tile may repaint at all.
        QCOMPARE(panel->wideBoard(), board);
        QCOMPARE(board->opponent("p2")->counters().first(), boScore);
        QCOMPARE(board->opponent("p3")->counters().first(), cyScore);
        QCOMPARE(board->opponent("p2")->portal(), portal);
        QCOMPARE(panel->marketBand()->pearlTile(0), pearlTile);
        QVERIFY(cardsPainted.region.isEmpty());
        QVERIFY(characterPainted.region.isEmpty());
        // Maps a widget's own rectangle into felt coordinates, which are the coordinates of the
        // paint regions the felt records.
        const auto placeOf = [felt](QWidget* w) { return QRect(w->mapTo(felt, QPoint(0, 0)), w->size()); };
        // Each counter stands in its player's portal section.
        const QRegion counters =
            QRegion(placeOf(boScore->parentWidget())) + QRegion(placeOf(cyScore->parentWidget()));
        // The felt's painted region minus the two counters' sections must be empty: it repainted
        // something, and only there.
        const QRect painted = feltPainted.region.boundingRect();
        QVERIFY2(!feltPainted.region.isEmpty() && (feltPainted.region - counters).isEmpty(),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                .arg(painted.x())
                                .arg(painted.y())
                                .arg(painted.width())
                                .arg(painted.height())));
    }

    void tableShowsSame_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("a new room state") << "room" << false;
        QTest::newRow("another seat") << "me" << false;
        QTest::newRow("spectating") << "spectator" << false;
        QTest::newRow("prompt suppressed") << "suppress" << false;
        QTest::newRow("a resolver now") << "resolver" << false;
        QTest::newRow("peek pending") << "peek" << false;
        QTest::newRow("a coach step") << "coach" << false;
        QTest::newRow("a lobby") << "lobby" << false;
        QTest::newRow("no room") << "noRoom" << false;
        QTest::newRow("callbacks only") << "callbacks" << true;
    }
    // Compares in both directions, so the answer must not depend on the order. For the lobby and
    // no-room rows, both sides are the same configuration, and they still count as different: a
    // lobby or an empty configuration never counts as the same table. A second build of the
    // unchanged fixture counts as a new room too.
    void tableShowsSame()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        Room fixture = runningGame(3);
        const RoomPtr room = fixture.build();
        const GamePanelConfig a = configFor(room, m_sent);
        GamePanelConfig b = configFor(room, m_sent);
        GamePanelConfig first = a;
        if (change == "room")
            b.room = fixture.build();
        else if (change == "me")
            b.me = seatOf(room, QStringLiteral("p2"));
        else if (change == "spectator")
            b.isSpectator = true;
        else if (change == "suppress")
            b.suppressEndOfTurnPrompt = true;
        else if (change == "resolver")
            b.onResolveEndOfTurnPrompt = [] {};
        else if (change == "peek")
            b.peekPending = true;
        else if (change == "coach")
            b.coachStep = GameCoachStep{QStringLiteral("hand"), QStringLiteral("t"), QStringLiteral("b")};
        else if (change == "lobby")
            first = b = configFor(lobbyRoom(2, true).build(), m_sent);
        else if (change == "noRoom")
            first = b = GamePanelConfig{};
        else if (change == "callbacks")
            b.onTakePearl = [](int) {};
        // The global-scope qualifier is needed because the test slot of the same name would
        // otherwise hide the free function.
        QCOMPARE(::tableShowsSame(first, b), same);
        QCOMPARE(::tableShowsSame(b, first), same);
    }

    // With no actions left, the market pearl and Refresh send nothing, and Refresh is disabled.
    // Both decks and the first portal card still send, in tap order.
    void noActionLeftKeepsDecksAndPortal()
    {
        Room fixture = runningGame(2);
        fixture.actionsLeft = 0;
        fixture.seat("p1").portal = {character(31)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        MarketBand* band = panel->marketBand();
        tap(band->pearlTile(0));
        tap(band->refreshButton());
        QVERIFY(!band->refreshButton()->isEnabled());
        tap(band->characterDeck());
        tap(band->pearlDeck());
        tap(panel->viewFor(TableKey::of(TableKey::Kind::FirstPortalCard)));
        QCOMPARE(m_sent.calls, (QStringList{"characterDeck", "pearlDeck", "activate"}));
        // A live host gets the portal index alone.
        QCOMPARE(m_sent.indices, QList<int>{0});
        QVERIFY(!m_sent.activations.first().targetPlayerId);
        QVERIFY(m_sent.activations.first().cardIds.isEmpty());
    }

    // While a peek is pending, the deck and market taps send nothing and Refresh is disabled. The
    // Peek button, shown by the peekCharacterDeck card, still sends its call.
    void peekPendingStopsTakesButNotThePeek()
    {
        Room fixture = runningGame(2);
        fixture.seat("p1").activated = {character(40, QStringLiteral("peekCharacterDeck"))};
        GamePanelConfig config = configFor(fixture.build(), m_sent);
        config.peekPending = true;
        GamePanel* panel = makePanel(config);
        MarketBand* band = panel->marketBand();
        tap(band->characterDeck());
        tap(band->pearlTile(0));
        QVERIFY(!band->refreshButton()->isEnabled());
        QVERIFY(band->peekButton()->isVisible());
        tap(band->peekButton());
        QCOMPARE(m_sent.calls, QStringList{"peek"});
    }

    // A pearl slot hidden by a flight is invisible but still takes a tap; a hidden character
    // slot takes neither a tap nor a long press.
    void hiddenPearlSlotStillTakesATap()
    {
        // Holding marks does nothing until marksChanged is called. The held pearl slot 2 is drawn
        // at opacity 0 yet sends its take with index 2. The held character slot 1 loses both tap
        // and long press, while character slot 0 keeps its tap.
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->marks().holdMarketPearlSlot(2);
        panel->marks().holdMarketCharacterSlot(1);
        panel->marksChanged();
        MarketBand* band = panel->marketBand();
        QCOMPARE(band->pearlTile(2)->props().opacity, 0.0);
        QVERIFY(band->pearlTile(2)->hasTapAction());
        QTest::mouseClick(band->pearlTile(2), Qt::LeftButton, {}, band->pearlTile(2)->rect().center());
        QCOMPARE(m_sent.calls, QStringList{"takePearl"});
        QCOMPARE(m_sent.indices, QList<int>{2});
        CharacterTile* hiddenCharacter = band->characterTile(1);
        QVERIFY(!hiddenCharacter->hasTapAction());
        QVERIFY(!hiddenCharacter->hasLongPressAction());
        QVERIFY(band->characterTile(0)->hasTapAction());
    }

    // A character slot that a dry deck leaves empty takes no tap; it keeps the last picture
    // only while a flight holds it hidden, then shows empty without opening that card's details.
    void emptiedCharacterSlotIsNotTakeable()
    {
        // The slot is held first and the card then removed from the room. While held, the slot
        // keeps showing the old card but cannot be taken. After the release and marksChanged, it
        // shows no card, takes neither a tap nor a long press, and a tap sends no take.
        Room fixture = runningGame(2);
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent));
        CharacterTile* slot = panel->marketBand()->characterTile(0);
        QVERIFY(slot->hasTapAction());
        panel->marks().holdMarketCharacterSlot(0);
        fixture.characters[0] = nullptr;
        panel->setConfig(configFor(fixture.build(), m_sent));
        QVERIFY(slot->shownCard());
        QVERIFY(!slot->hasTapAction());
        panel->marks().releaseMarketCharacterSlot(0);
        panel->marksChanged();
        QVERIFY(!slot->shownCard());
        QVERIFY(!slot->hasTapAction());
        QVERIFY(!slot->hasLongPressAction());
        tap(slot);
        QCOMPARE(m_sent.count("takeCharacter"), 0);
    }

    // A score badge rises from a player's activated cards; from the opponents along the top
    // of the window and my cards along its bottom it stays whole inside the window all its run.
    void scoreBadgesStayInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("700x1000") << QSize(700, 1000);
    }
    // busyGame(5) fills five seats. Instant motion is turned off so the badges actually move, and
    // each of the five scores rises by 1, so five badges must be seen at once. Badges are checked
    // every 16 ms for 3 s against the window widened by half a pixel for fractional edges. The
    // picture at 496 ms falls on a frame, since 496 is 31 times 16.
    void scoreBadgesStayInsideTheWindow()
    {
        QFETCH(QSize, size);
        Room fixture = busyGame(5);
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), size);
        m_time->driver().setInstant(false);
        for (Seat& seat : fixture.seats)
            seat.score += 1;
        panel->setConfig(configFor(fixture.build(), m_sent));
        MotionLayer* layer = panel->motionLayer();
        const QRectF window = QRectF(layer->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        int seen = 0;
        for (int ms = 0; ms < 3000; ms += 16) {
            m_time->advance(16);
            for (int i = 0; i < layer->itemCount(); ++i) {
                const QRectF badge = layer->itemAt(i)->bounds();
                QVERIFY2(window.contains(badge), qPrintable(QStringLiteral("%1 ms: %2,%3 %4x%5")
                                                                .arg(ms)
                                                                .arg(badge.x())
                                                                .arg(badge.y())
                                                                .arg(badge.width())
                                                                .arg(badge.height())));
            }
            seen = std::max(seen, layer->itemCount());
            if (ms == 496)
                widgets_test::savePng(
                    m_window.get(), QStringLiteral("table"),
                    QStringLiteral("score_badges_%1x%2").arg(size.width()).arg(size.height()));
        }
        QCOMPARE(seen, 5);
    }

    // A spectator gets no Peek button, and no tap on the market, the decks or the portal card
    // sends an action. At most the portal card opens its details. Unlike a player's portrait
    // window, the back button shows.
    void spectatorCannotAct()
    {
        Room fixture = runningGame(3);
        fixture.seat("p1").activated = {character(40, QStringLiteral("peekCharacterDeck"))};
        fixture.seat("p1").portal = {character(41)};
        fixture.spectator = true;
        fixture.myId.reset();
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent, true), QSize(700, 1000));
        MarketBand* band = panel->marketBand();
        QVERIFY(!band->peekButton()->isVisible());
        tap(band->pearlTile(0));
        tap(band->pearlDeck());
        tap(band->characterDeck());
        tap(panel->viewFor(TableKey::of(TableKey::Kind::FirstPortalCard)));
        QVERIFY(m_sent.calls.isEmpty() || m_sent.calls == QStringList{"details"});
        // The back button shows for a spectator even on a portrait window.
        QVERIFY(panel->backButton()->isVisible());
    }

    // The willOWisp card in the opponent's portal can be tapped only when it lies face down and it
    // is my turn.
    void opponentWillOWispActivatesAgainstHim_data()
    {
        QTest::addColumn<bool>("upsideDown");
        QTest::addColumn<bool>("myTurn");
        QTest::addColumn<bool>("sends");
        QTest::newRow("face down on my turn") << true << true << true;
        QTest::newRow("face up") << false << true << false;
        QTest::newRow("not my turn") << true << false << false;
    }
    // The wisp is p2's second portal card, so the activation carries index 1 and names p2 as its
    // target. The plain first card takes no tap in any row.
    void opponentWillOWispActivatesAgainstHim()
    {
        QFETCH(bool, upsideDown);
        QFETCH(bool, myTurn);
        QFETCH(bool, sends);
        Room fixture = runningGame(2);
        fixture.seat("p2").portal = {character(50),
                                     character(51, std::nullopt, QStringLiteral("willOWisp"), upsideDown)};
        if (!myTurn)
            fixture.turnPlayer = QStringLiteral("p2");
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(1920, 1080));
        QVERIFY(panel->wideBoardShown());
        auto* portal = qobject_cast<PortalBoard*>(panel->viewFor(TableKey::portalOf("p2")));
        QVERIFY(portal);
        CharacterTile* wisp = portal->cardTile(1);
        QCOMPARE(wisp->hasTapAction(), sends);
        QVERIFY(!portal->cardTile(0)->hasTapAction());
        if (sends) {
            tap(wisp);
            QCOMPARE(m_sent.calls, QStringList{"activate"});
            QCOMPARE(m_sent.indices, QList<int>{1});
            QCOMPARE(m_sent.activations.first().targetPlayerId, std::optional<QString>("p2"));
        }
    }

    // The coach of the practice game needs these elements on a desktop-sized window too.
    void wideBoardCarriesTheCoachKeys()
    {
        // Each key must resolve to a rectangle wider than 1 pixel on the 1920x1080 wide board, as
        // must the four market pearl slots and p2's portal.
        Room fixture = runningGame(2);
        fixture.seat("p1").portal = {character(60)};
        fixture.seat("p1").activated = {character(61)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(1920, 1080));
        QVERIFY(panel->wideBoardShown());
        for (TableKey::Kind kind :
             {TableKey::Kind::FirstPortalCard, TableKey::Kind::HandArea, TableKey::Kind::ActivatedArea,
              TableKey::Kind::Portal, TableKey::Kind::Hand, TableKey::Kind::PearlDeck,
              TableKey::Kind::CharacterDeck, TableKey::Kind::Actions}) {
            const auto rect = panel->elementRect(TableKey::of(kind));
            QVERIFY2(rect && rect->width() > 1, qPrintable(QString::number(int(kind))));
        }
        for (int i = 0; i < 4; ++i)
            QVERIFY(panel->elementRect(TableKey::marketPearlSlot(i)));
        QVERIFY(panel->elementRect(TableKey::portalOf("p2")));
    }

    // On the narrow board the keys include the opponents' strip and the diamond stack, and each
    // key must have a view.
    void narrowBoardCarriesItsKeys()
    {
        Room fixture = runningGame(3);
        fixture.seat("p1").portal = {character(60)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(500, 900));
        for (TableKey::Kind kind :
             {TableKey::Kind::FirstPortalCard, TableKey::Kind::HandArea, TableKey::Kind::ActivatedArea,
              TableKey::Kind::Portal, TableKey::Kind::Hand, TableKey::Kind::OpponentsStrip,
              TableKey::Kind::DiamondStack})
            QVERIFY2(panel->viewFor(TableKey::of(kind)), qPrintable(QString::number(int(kind))));
        QVERIFY(panel->elementRect(TableKey::portalOf("p2")));
    }

    // The coach step for the pearl deck shows and finds its target on the board. The same step
    // with the room back in the lobby is hidden.
    void coachShowsOnlyOnTheBoard()
    {
        Room fixture = runningGame(2);
        GamePanelConfig config = configFor(fixture.build(), m_sent);
        config.coachStep = GameCoachStep{QStringLiteral("pearlDeck"), QStringLiteral("Take a pearl"),
                                         QStringLiteral("Tap the deck.")};
        GamePanel* panel = makePanel(config);
        QVERIFY(panel->coachOverlay() && panel->coachOverlay()->isVisible());
        QVERIFY(panel->coachOverlay()->targetFound());
        fixture.phase = QStringLiteral("lobby");
        config.room = fixture.build();
        panel->setConfig(config);
        QVERIFY(!panel->coachOverlay()->isVisible());
    }

    // With no actions left and six more cards in the hand, the prompt is the hand limit clean-up.
    // A tap on the card body, 20 by 10 pixels inside its top-left corner, and a tap on its button
    // each call the resolver, so "resolve" is recorded twice.
    void promptFollowsTheObligation()
    {
        Room fixture = runningGame(2);
        fixture.actionsLeft = 0;
        for (int i = 0; i < 6; ++i)
            fixture.seat("p1").hand.append(pearl(70 + i, 2));
        GamePanelConfig config = configFor(fixture.build(), m_sent);
        config.onResolveEndOfTurnPrompt = [this] { m_sent.calls.append("resolve"); };
        GamePanel* panel = makePanel(config);
        EndOfTurnPromptCard* card = panel->promptCard();
        QVERIFY(card->isVisible());
        QCOMPARE(card->copy().title, QStringLiteral("Hand Limit Clean-up"));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->cardRect().topLeft().toPoint() + QPoint(20, 10));
        tap(reinterpret_cast<QWidget*>(card->button()));
        QCOMPARE(m_sent.calls, (QStringList{"resolve", "resolve"}));
        // Suppressed while the host has its own dialog open, back when it closes.
        config.suppressEndOfTurnPrompt = true;
        panel->setConfig(config);
        QVERIFY(!card->isVisible());
        config.suppressEndOfTurnPrompt = false;
        panel->setConfig(config);
        QVERIFY(card->isVisible());
        // No resolver (the practice game): no card.
        config.onResolveEndOfTurnPrompt = {};
        panel->setConfig(config);
        QVERIFY(!card->isVisible());
    }

    // A prompt card kept across a change of language draws what a card made in that language
    // draws: its Japanese label in the Japanese glyph forms, not in the Korean ones of the
    // language the table was made in.
    void promptFollowsTheLanguage()
    {
        // Puts English back when the test ends, even if a check fails early.
        const auto restore = qScopeGuard([] { widgets_test::setLanguage(QStringLiteral("en")); });
        Room fixture = runningGame(2);
        fixture.actionsLeft = 0;
        for (int i = 0; i < 6; ++i)
            fixture.seat("p1").hand.append(pearl(70 + i, 2));
        GamePanelConfig config = configFor(fixture.build(), m_sent);
        config.onResolveEndOfTurnPrompt = [] {};
        const QString dir = widgets_test::outputDir(QStringLiteral("table"));

        widgets_test::setLanguage(QStringLiteral("ko"));
        // The card is made under Korean and the language then switched to Japanese. Its picture
        // must equal a card made under Japanese pixel for pixel. The second makePanel deletes the
        // first panel, so the kept card's picture is taken before it.
        EndOfTurnPromptCard* kept = makePanel(config)->promptCard();
        widgets_test::setLanguage(QStringLiteral("ja"));
        QTest::qWait(0); // the toolkit's language event reaches the table
        QVERIFY(kept->isVisible());
        QCOMPARE(kept->copy().confirmLabel, QStringLiteral("選択カードを捨ててターン終了"));
        const QImage changed = kept->grab().toImage();
        widgets_test::savePicture(changed, dir + QStringLiteral("/prompt_after_ko_to_ja.png"));

        const QImage fresh = makePanel(config)->promptCard()->grab().toImage();
        widgets_test::savePicture(fresh, dir + QStringLiteral("/prompt_made_in_ja.png"));
        QCOMPARE(changed, fresh);
    }

    void bannerTapOnlyClearsTheBanner()
    {
        // Instant motion is off so the banner's switch takes kSwitchMs. The third field of
        // TurnBanner makes the text read "My Turn".
        m_time->driver().setInstant(false);
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->setBanner(TurnBanner{QStringLiteral("Ana"), std::nullopt, true});
        m_time->advance(TurnBannerOverlay::kSwitchMs);
        TurnBannerOverlay* banner = panel->bannerOverlay();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("My Turn"));
        // The first tap anywhere, even over a market pearl, only clears the banner.
        MarketPearlTile* tile = panel->marketBand()->pearlTile(0);
        // The point is the pearl tile's centre in window coordinates. childAt returns the banner
        // there, which proves the banner covers the tile when the tap comes.
        const QPoint at = tile->mapTo(panel->window(), tile->rect().center());
        QWidget* hit = panel->window()->childAt(at);
        QCOMPARE(hit, static_cast<QWidget*>(banner));
        QTest::mouseClick(banner, Qt::LeftButton, {}, banner->mapFrom(panel->window(), at));
        QVERIFY(!panel->banner());
        QVERIFY(m_sent.calls.isEmpty());
        // It leaves by the switch played backwards; the board takes taps again meanwhile.
        QVERIFY(banner->isVisible());
        // While leaving, the banner no longer takes the mouse, so childAt finds the tile again at
        // the same point. The exit lasts one kSwitchMs: visible at the half and gone at the end.
        QVERIFY(banner->leaving());
        QCOMPARE(panel->window()->childAt(at), static_cast<QWidget*>(tile));
        m_time->advance(TurnBannerOverlay::kSwitchMs / 2);
        QVERIFY(banner->isVisible());
        m_time->advance(TurnBannerOverlay::kSwitchMs / 2);
        QVERIFY(!banner->isVisible());
    }

    // Another player's activation is replayed, and as its veil fades the table changes
    // under it: the window shows the change at once, as on a table whose layer never holds
    // it, and the fade runs on.
    void aChangeUnderAFadingVeilShowsAtOnce_data()
    {
        QTest::addColumn<bool>("banner");
        QTest::newRow("a room jumped to, with a new market pearl") << false;
        QTest::newRow("the turn banner") << true;
    }
    // Two identical tables, one whose motion layer holds the table picture and one whose layer
    // does not, must look the same. The QTRY check waits until both first show alike. The same
    // replay runs on both, and 1300 ms at game speed bring its veil into the fade.
    void aChangeUnderAFadingVeilShowsAtOnce()
    {
        QFETCH(bool, banner);
        using namespace window_pixels;
        m_time->driver().setInstant(false);
        Room fixture = runningGame(3);
        struct Table {
            widgets_test::HostWindow window{QSize(1000, 700)};
            GamePanel* panel = nullptr;
        };
        Table held;
        Table live;
        for (Table* t : {&held, &live}) {
            t->panel = new GamePanel(configFor(fixture.build(), m_sent), &t->window);
            t->panel->setGeometry(t->window.rect());
            t->panel->show();
            QVERIFY(QTest::qWaitForWindowExposed(&t->window));
        }
        live.panel->motionLayer()->setHoldsTable(false);
        QTRY_COMPARE(largestDifference(shown(held.window), shown(live.window)), 0);
        QList<OpponentActivationReplay*> replays;
        for (Table* t : {&held, &live}) {
            ActivationReplaySetup setup;
            setup.card = character(201);
            setup.pearls = {pearl(40, 3)};
            setup.from = QRectF(640.5, 90.25, 60, 93);
            setup.to = QRectF(660.25, 300.5, 40, 62);
            setup.window = QSizeF(t->window.size());
            setup.stage = setup.window;
            replays << static_cast<OpponentActivationReplay*>(
                t->panel->motionLayer()->add(std::make_unique<OpponentActivationReplay>(setup)));
        }
        const auto frames = [this](int ms) {
            for (int done = 0; done < ms; done += 16) {
                m_time->advance(16);
                paintPending();
            }
        };
        paintPending();
        frames(GameSpeed::scaledMs(1300)); // the veil fades out
        QVERIFY(held.panel->motionLayer()->showsHeldTable());
        const double veil = replays.first()->frame().veilOpacity;
        // During the fade, the change comes to both tables: a jumped state with pearl 99 in slot
        // 0, or a new banner. For 12 frames the two windows may differ by at most 1 in any pixel,
        // and pictures of both are saved when they differ more.
        fixture.pearls[0] = pearl(99, 8);
        for (Table* t : {&held, &live}) {
            if (banner) {
                t->panel->setBanner(TurnBanner{QStringLiteral("Bo"), std::nullopt, false});
            } else {
                GamePanelConfig config = configFor(fixture.build(), m_sent);
                config.jumpedTo = true;
                t->panel->setConfig(config);
            }
        }
        for (int frame = 0; frame < 12; ++frame) {
            frames(16);
            const int difference = largestDifference(shown(held.window), shown(live.window));
            if (difference > 1) {
                const QString dir = widgets_test::outputDir(QStringLiteral("table"));
                widgets_test::savePicture(shown(held.window), dir + QStringLiteral("/veil_held.png"));
                widgets_test::savePicture(shown(live.window), dir + QStringLiteral("/veil_live.png"));
            }
            QVERIFY2(difference >= 0 && difference <= 1,
                     qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(difference)));
        }
        widgets_test::savePicture(shown(held.window),
                                  widgets_test::outputDir(QStringLiteral("table")) +
                                      (banner ? QStringLiteral("/veil_fading_banner.png")
                                              : QStringLiteral("/veil_fading_jumped_room.png")));
        // The veil must still be fading, and more faintly than at the change, so the change showed
        // during the fade rather than after it. 400 ms more at game speed remove the replay.
        QVERIFY(replays.first()->frame().veilFades);
        QVERIFY(replays.first()->frame().veilOpacity < veil);
        if (!banner)
            QCOMPARE(held.panel->marketBand()->pearlTile(0)->props().card->id, 99);
        frames(GameSpeed::scaledMs(400));
        QCOMPARE(held.panel->motionLayer()->itemCount(), 0);
    }

    // Clearing the banner starts its exit, and after kSwitchMs it is hidden. Bo, then a clear,
    // then Cy in a row leave Cy entering afresh, not leaving, and shown once the switch has run.
    void bannerLeavesWhenTheTurnClearsIt()
    {
        m_time->driver().setInstant(false);
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->setBanner(TurnBanner{QStringLiteral("Ana"), std::nullopt, true});
        m_time->advance(TurnBannerOverlay::kSwitchMs);
        TurnBannerOverlay* banner = panel->bannerOverlay();
        panel->setBanner(std::nullopt);
        QVERIFY(banner->isVisible());
        QVERIFY(banner->leaving());
        m_time->advance(TurnBannerOverlay::kSwitchMs);
        QVERIFY(!banner->isVisible());
        // A new banner during the exit enters afresh.
        panel->setBanner(TurnBanner{QStringLiteral("Bo"), std::nullopt, false});
        panel->setBanner(std::nullopt);
        panel->setBanner(TurnBanner{QStringLiteral("Cy"), std::nullopt, false});
        QVERIFY(!banner->leaving());
        m_time->advance(TurnBannerOverlay::kSwitchMs);
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->name(), QStringLiteral("Cy"));
    }

    void bannerShowsThePhotoWhenThereIsOne()
    {
        // The provider ignores the address and returns an 8x8 red image, so a banner with a photo
        // address shows red. The next banner without an address shows no photo, and the provider
        // is reset so later tests get none.
        AvatarView::setPhotoProvider([](const QString&, QObject*, std::function<void()>) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            return image;
        });
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->setBanner(
            TurnBanner{QStringLiteral("Bo"), QStringLiteral("https://example.com/bo.png"), false});
        QCOMPARE(panel->bannerOverlay()->photo().pixelColor(0, 0), QColor(Qt::red));
        panel->setBanner(TurnBanner{QStringLiteral("Cy"), std::nullopt, false});
        QVERIFY(panel->bannerOverlay()->photo().isNull());
        AvatarView::setPhotoProvider({});
    }

    // Even with the flag that gives "My Turn" to a player, a spectator's banner names the player.
    void spectatorBannerNeverSaysMyTurn()
    {
        Room fixture = runningGame(2);
        fixture.spectator = true;
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent, true));
        panel->setBanner(TurnBanner{QStringLiteral("Ana"), std::nullopt, true});
        QCOMPARE(panel->bannerOverlay()->text(), QStringLiteral("Ana's\nTurn"));
    }

    // Only a landscape window shows the back button to a player; a tap on it sends "leave".
    void backButtonByWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shown");
        QTest::newRow("landscape") << QSize(1000, 700) << true;
        QTest::newRow("portrait") << QSize(700, 1000) << false;
    }
    void backButtonByWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, shown);
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent), size);
        QCOMPARE(panel->backButton()->isVisible(), shown);
        if (shown) {
            tap(panel->backButton());
            QCOMPARE(m_sent.calls, QStringList{"leave"});
        }
    }

    // The back button keeps its corner; the lobby's side column starts below it, the
    // catalogue columns keep the top.
    void lobbyKeepsClearOfTheBackButton_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("spectator");
        QTest::newRow("1280x720") << QSize(1280, 720) << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
        QTest::newRow("spectating a portrait window") << QSize(700, 1000) << true;
        QTest::newRow("portrait: no back button") << QSize(700, 1000) << false;
    }
    // When the back button shows, it sits at backButtonRect and the side column starts 12 pixels
    // below it. QRect's bottom() is its last row, hence the + 1. Without the button the column
    // starts 12 pixels from the top.
    void lobbyKeepsClearOfTheBackButton()
    {
        QFETCH(QSize, size);
        QFETCH(bool, spectator);
        Room fixture = lobbyRoom(2, true);
        fixture.spectator = spectator;
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent, spectator), size);
        QVERIFY(panel->lobbyShown());
        QWidget* side = panel->lobbyView()->sideColumn();
        const QRect column(side->mapTo(panel, QPoint(0, 0)), side->size());
        const QRect back = panel->backButton()->geometry();
        if (panel->backButton()->isVisible()) {
            QCOMPARE(back, backButtonRect(QSizeF(size)));
            QVERIFY2(
                !column.intersects(back),
                qPrintable(
                    QStringLiteral("column top %1, button bottom %2").arg(column.top()).arg(back.bottom())));
            QCOMPARE(column.top(), back.bottom() + 1 + 12);
        } else {
            QCOMPARE(column.top(), 12);
        }
    }

    // A dice value set during a running game never brings up the overlay.
    void diceNeverOutsideTheLobby()
    {
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->setDiceValue(4);
        QVERIFY(!panel->diceOverlay()->isVisible());
    }

    // A new room state with my take flies the pearl from its market slot into my hand: both
    // stay hidden until the flight lands, and the market reacts again after the landing.
    void myTakeFliesIntoMyHand()
    {
        // After my tap on slot 1, the state with pearl 12 in my hand and pearl 15 in that slot
        // hides both: the hand card by id and the slot by index. The slot keeps a card at opacity
        // 0.
        m_time->driver().setInstant(false);
        Room before = runningGame(2);
        GamePanel* panel = makePanel(configFor(before.build(), m_sent));
        tap(panel->marketBand()->pearlTile(1));
        QVERIFY(panel->displayBusy());
        Room after = before;
        after.pearls[1] = pearl(15, 7);
        after.seat("p1").hand.append(pearl(12, 4));
        after.actionsLeft = 2;
        panel->setConfig(configFor(after.build(), m_sent));
        QVERIFY(panel->tableMarks().hiddenHandPearlIds.contains(12));
        QVERIFY(panel->tableMarks().hiddenMarketPearlSlots.contains(1));
        QCOMPARE(panel->marketBand()->pearlTile(1)->props().opacity, 0.0);
        QVERIFY(panel->marketBand()->pearlTile(1)->props().card);
        // One millisecond after the pending events are handled, a flight must be on the motion
        // layer. Up to 200 frames of 16 ms, 3.2 s, are allowed for it to land. After the landing
        // the market is no longer busy and slot 1 shows pearl 15 fully opaque.
        QTest::qWait(0);
        m_time->advance(1);
        QVERIFY(panel->motionLayer()->itemCount() >= 1);
        for (int i = 0; i < 200 && !panel->tableMarks().settled(); ++i) {
            m_time->advance(16);
            QCoreApplication::processEvents();
        }
        QVERIFY(panel->tableMarks().settled());
        QVERIFY(!panel->displayBusy());
        QCOMPARE(panel->marketBand()->pearlTile(1)->props().opacity, 1.0);
        QCOMPARE(panel->marketBand()->pearlTile(1)->props().card->id, 15);
    }

    // Three opponents, two a page: two pages; the last one shows its lone opponent at the
    // width of a full page's opponent. The chip of a starting player on the other page pages
    // the strip to him and goes once he is shown.
    void pagerAndStartingChip()
    {
        // Four seats at 700x1000 leave three opponents at two a page, so there are two pages, each
        // view half the strip wide, and the third view hidden on page 0. Starting index 3 puts the
        // chip on that hidden player.
        Room fixture = runningGame(4);
        fixture.startingIndex = 3; // p4, the third opponent
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(700, 1000));
        OpponentsStrip* strip = panel->narrowBoard()->strip();
        QCOMPARE(strip->pageCount(), 2);
        QCOMPARE(strip->views().size(), 3);
        const int half = strip->width() / 2;
        QCOMPARE(strip->views().at(0)->width(), half);
        QVERIFY(!strip->views().at(2)->isVisible()); // on the second page
        QVERIFY(strip->chip()->isVisible());
        QCOMPARE(strip->chip()->name(), QStringLiteral("Dee"));
        QVERIFY(strip->chip()->tappable());
        // The tap on the chip pages to page 1. There the lone opponent keeps the half width and
        // starts at x 0, and the chip hides because its player is shown.
        tap(strip->chip());
        m_time->runOut(2000);
        QCOMPARE(panel->opponentsPageIndex(), 1);
        QVERIFY(strip->views().at(2)->isVisible());
        QCOMPARE(strip->views().at(2)->width(), half);
        QCOMPARE(strip->views().at(2)->x(), 0);
        QVERIFY(!strip->chip()->isVisible());
        // The motion pages the strip back; the chip returns.
        bool done = false;
        // Paging back over 300 ms runs its callback when done and brings the chip back.
        panel->animateOpponentsToPage(0, 300, QEasingCurve(QEasingCurve::OutCubic), [&done] { done = true; });
        m_time->runOut(2000);
        QVERIFY(done);
        QCOMPARE(panel->opponentsPageIndex(), 0);
        QVERIFY(strip->chip()->isVisible());
    }

    // A swipe pages the strip wherever it starts, on a card of an opponent's portal too; the
    // card under the finger is neither tapped nor long-pressed.
    void pagerSwipesFromACard()
    {
        // The card is the last visible card with a long press in the first opponent's view. Ten
        // moves of 25 pixels drag it 250 pixels left. The strip turns to page 1 with no call sent,
        // and no route is pushed on the modal stack, so the long press opened no details.
        Room fixture = runningGame(4);
        fixture.seats[1].portal = {character(201), character(202)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(700, 1000));
        OpponentsStrip* strip = panel->narrowBoard()->strip();
        QCOMPARE(strip->pageCount(), 2);
        const QList<TappableCard*> cards = strip->views().at(0)->findChildren<TappableCard*>();
        TappableCard* card = nullptr;
        for (TappableCard* c : cards)
            if (c->isVisible() && c->hasLongPressAction())
                card = c;
        QVERIFY(card != nullptr);
        const QPoint from = card->rect().center();
        QTest::mousePress(card, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(card, from - QPoint(step * 25, 0));
        QTest::mouseRelease(card, Qt::LeftButton, {}, from - QPoint(250, 0));
        m_time->runOut(2000);
        QCOMPARE(panel->opponentsPageIndex(), 1);
        QVERIFY(m_sent.calls.isEmpty());
        QCOMPARE(ModalRouteStack::of(panel)->depth(), 0);
    }

    // The payments stream is taken once, from the first configuration; a bad payload is
    // dropped.
    void activationPaymentsFromTheFirstStreamOnly()
    {
        // Both streams belong to owner, which outlives the panel. The first payload records a
        // payment for card 77 with 1 diamond. The second has a non-numeric id and adds nothing, so
        // one payment remains. processEvents delivers what the streams emit.
        QObject owner;
        BroadcastStream<QJsonObject> first(&owner);
        BroadcastStream<QJsonObject> second(&owner);
        GamePanelConfig config = configFor(runningGame(2).build(), m_sent);
        config.activationPearlsStream = &first;
        GamePanel* panel = makePanel(config);
        const QJsonObject pearlMap{{"id", 5}, {"value", 3}};
        first.add(
            QJsonObject{{"characterCardId", 77}, {"usedPearls", QJsonArray{pearlMap}}, {"diamondsSpent", 1}});
        first.add(QJsonObject{{"characterCardId", "x"}});
        QCoreApplication::processEvents();
        QCOMPARE(panel->motion()->payments().size(), 1);
        QCOMPARE(panel->motion()->payments().value(77).diamonds, 1);
        // After the configuration switches to the second stream, its payload for card 78 is not
        // recorded.
        config.activationPearlsStream = &second;
        panel->setConfig(config);
        second.add(QJsonObject{{"characterCardId", 78}, {"usedPearls", QJsonArray{pearlMap}}});
        QCoreApplication::processEvents();
        QVERIFY(!panel->motion()->payments().contains(78));
    }

    // A tall window draws my activated row larger than 0.6 of a portal card; a flight into
    // it lands where each card is drawn.
    void activationFlightLandsOnTheDrawnCard_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("tall 420x1000") << QSize(420, 1000);
        QTest::newRow("700x1000") << QSize(700, 1000);
    }
    // For each of my three activated cards, the flight's target rectangle must match the drawn
    // card rectangle within half a pixel in left edge and width. The drawn rectangle is moved by
    // the stack's offset in its window, so the target is compared in window coordinates.
    void activationFlightLandsOnTheDrawnCard()
    {
        QFETCH(QSize, window);
        Room fixture = runningGame(2);
        fixture.seat("p1").activated = {character(61), character(62), character(63)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), window);
        QVERIFY(!panel->wideBoardShown());
        ActivatedCharacterStack* stack = panel->narrowBoard()->myArea()->activated();
        const QPointF origin(stack->mapTo(stack->window(), QPoint(0, 0)));
        const QList<CharacterPtr> activated = fixture.seat("p1").activated;
        for (const CharacterPtr& card : activated) {
            const auto target = panel->motion()->rects().activatedTargetRect(card->id, activated);
            QVERIFY(target);
            const QRectF drawn = stack->cardRect(card->id).translated(origin);
            QVERIFY2(std::abs(target->left() - drawn.left()) < 0.5 &&
                         std::abs(target->width() - drawn.width()) < 0.5,
                     qPrintable(QStringLiteral("card %1: lands at x %2 width %3, drawn at x %4 width %5")
                                    .arg(card->id)
                                    .arg(target->left())
                                    .arg(target->width())
                                    .arg(drawn.left())
                                    .arg(drawn.width())));
        }
    }

    // On the wide board the "Activated Characters" labels are drawn, also over the market
    // band and with no card yet, and a lone opponent's cards are as large as mine.
    void wideActivatedLabelsAndCardSizes()
    {
        // For my parts and p2's, the label must read "Activated Characters", show whole, and
        // change the board's picture where it stands: the grabs with and without it differ. It
        // must also let the mouse through.
        widgets_test::setLanguage(QStringLiteral("en"));
        Room fixture = runningGame(2);
        fixture.seat("p1").activated = {character(61)};
        fixture.seat("p2").activated = {character(71), character(72)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(1280, 720));
        QVERIFY(panel->wideBoardShown());
        WideBoard* board = panel->wideBoard();
        for (WidePlayerParts* parts : {board->mine(), board->opponent(QStringLiteral("p2"))}) {
            QVERIFY(parts);
            ElidedLabel* label = parts->activatedLabel();
            QCOMPARE(label->text(), QStringLiteral("Activated Characters"));
            QVERIFY(label->isVisibleTo(board));
            QVERIFY(!label->isElided());
            // The label is painted: the board's picture differs where it stands.
            const QRect where = label->geometry();
            QVERIFY(board->rect().contains(where));
            const QImage with = board->grab(where).toImage();
            label->hide();
            const QImage without = board->grab(where).toImage();
            label->show();
            QVERIFY2(with != without,
                     qPrintable(parts->mine() ? QStringLiteral("mine") : QStringLiteral("opponent")));
            // It never takes a tap meant for the market band beneath.
            QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
        // A lone opponent's cards are half the size of mine.
        const double mine = board->mine()->activatedTiles().first()->width();
        const double theirs = board->opponent(QStringLiteral("p2"))->activatedTiles().first()->width();
        QVERIFY2(qAbs(theirs - std::ceil(mine / 2)) <= 1,
                 qPrintable(QStringLiteral("mine %1, theirs %2").arg(mine).arg(theirs)));
        widgets_test::savePng(m_window.get(), QStringLiteral("table"),
                              QStringLiteral("wide_activated_labels_1280x720"));
    }

    // The deck buttons' labels are drawn whole in their boxes on small windows, in every
    // language: a label wider than its button shrinks instead of being cut.
    void deckButtonLabelsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("window");
        for (const char* language : {"en", "ko", "ja", "zh"}) {
            for (const QSize window : {QSize(1024, 600), QSize(1366, 768), QSize(700, 1000), QSize(360, 480)})
                QTest::addRow("%s %dx%d", language, window.width(), window.height())
                    << QString::fromLatin1(language) << window;
        }
    }
    // The room for the label is the button less its horizontal padding on both sides. The label's
    // box must fit in it, the text's advance at the label's scale must fit the box to within 0.01,
    // and the scale must stay at two thirds or more. The peekCharacterDeck card makes the Peek
    // button part of the check.
    void deckButtonLabelsFit()
    {
        QFETCH(QString, language);
        QFETCH(QSize, window);
        widgets_test::setLanguage(language);
        Room fixture = runningGame(2);
        fixture.seat("p1").activated = {character(40, QStringLiteral("peekCharacterDeck"))};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), window);
        MarketBand* band = panel->marketBand();
        for (TableFilledButton* button : {band->refreshButton(), band->peekButton()}) {
            QVERIFY(button->isVisible());
            const TableFilledButton::Look& look = button->look();
            const TableButtonLabel label = tableButtonLabel(look, button->text(), button->size());
            const QRectF room =
                QRectF(button->rect()).adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
            const QString what = button->text() + QStringLiteral(" in %1 wide").arg(button->width());
            QVERIFY2(room.contains(label.textRect), qPrintable(what));
            // The whole text at the label's scale takes no more than the box it is given.
            const double drawn = QFontMetricsF(look.font).horizontalAdvance(button->text()) * label.scale;
            QVERIFY2(drawn <= label.textRect.width() + 0.01, qPrintable(what));
            // Still readable: never shrunk below two thirds of its size.
            QVERIFY2(label.scale >= 2.0 / 3, qPrintable(what + QStringLiteral(" at %1").arg(label.scale)));
        }
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    // A screen larger than 1920 x 1080 keeps the board's capped card sizes: the market, the
    // portals and the hands look as they do at 1920, and the side columns take the width.
    void largeScreenKeepsTheCappedSizes()
    {
        // Each call makes a fresh panel at the given size. At 2560x1440 the market, portal and
        // hand sizes match 1920x1080, and 320 of the 640 extra pixels of width go to my activated
        // panel.
        struct Shown {
            int pearl, character, portalCard, hand, side;
        };
        const auto shownAt = [this](QSize window) {
            Room fixture = runningGame(2);
            fixture.seat("p1").portal = {character(31)};
            GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), window);
            WideBoard* board = panel->wideBoard();
            return Shown{board->market()->pearlTile(0)->width(), board->market()->characterTile(0)->width(),
                         panel->viewFor(TableKey::of(TableKey::Kind::FirstPortalCard))->width(),
                         board->mine()->hand()->height(), board->mine()->activatedPanel()->width()};
        };
        const Shown desktop = shownAt(QSize(1920, 1080));
        const Shown large = shownAt(QSize(2560, 1440));
        QCOMPARE(large.pearl, desktop.pearl);
        QCOMPARE(large.character, desktop.character);
        QCOMPARE(large.portalCard, desktop.portalCard);
        QCOMPARE(large.hand, desktop.hand);
        QCOMPARE(large.side, desktop.side + 320);
    }

    // What the wide board cannot show at once scrolls: an opponent's hand grid and every
    // activated panel sit in vertical scroll areas inside their columns, and the last card
    // can be scrolled into view.
    void wideBoardScrollsWhatItCannotShow()
    {
        // Five seats on a 1024x600 window, 20 activated cards of mine and 12 hand cards and 7
        // activated cards for p2, give more than the columns can show. Each scroll area must hold
        // its content, lie inside its column, and have a visible thin bar with room to move.
        Room fixture = runningGame(5);
        for (int k = 0; k < 20; ++k)
            fixture.seat("p1").activated.append(character(300 + k));
        fixture.seat("p2").handCount = 12;
        fixture.seat("p2").diamonds = 2;
        for (int k = 0; k < 7; ++k)
            fixture.seat("p2").activated.append(character(400 + k));
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), QSize(1024, 600));
        QVERIFY(panel->wideBoardShown());
        WideBoard* board = panel->wideBoard();
        WidePlayerParts* theirs = board->opponent(QStringLiteral("p2"));
        QVERIFY(theirs);
        struct Case {
            const char* what;
            QScrollArea* scroll;
            QWidget* column;
            QWidget* content;
        };
        const QList<Case> cases = {
            {"opponent's hand", theirs->handScroll(), theirs->handArea(), theirs->hand()},
            {"opponent's activated", theirs->activatedScroll(), theirs->activatedPanel(),
             theirs->activatedCards()},
            {"my activated", board->mine()->activatedScroll(), board->mine()->activatedPanel(),
             board->mine()->activatedCards()},
        };
        for (const Case& c : cases) {
            QVERIFY2(c.scroll && c.scroll->isVisibleTo(board), c.what);
            QCOMPARE(c.scroll->widget(), c.content);
            // The area lies inside its column, below the column's top padding.
            QVERIFY2(c.column->rect().contains(c.scroll->geometry()), c.what);
            QVERIFY2(c.content->height() > c.scroll->viewport()->height(), c.what);
            QScrollBar* bar = c.scroll->verticalScrollBar();
            QVERIFY2(bar->maximum() > 0 && bar->isVisibleTo(board), c.what);
            QCOMPARE(bar->width(), kThinScrollBarWidth);
            // The wheel scrolls it down.
            const QPoint inside = c.scroll->viewport()->rect().center();
            // One wheel notch down, a delta of -120, must move the bar. At its maximum the
            // content's bottom edge lies within 1 pixel of the viewport's bottom.
            QWheelEvent wheel(inside, c.scroll->viewport()->mapToGlobal(inside), {}, QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(c.scroll->viewport(), &wheel);
            QVERIFY2(bar->value() > 0, c.what);
            bar->setValue(bar->maximum());
            // Scrolled to its end, the content's bottom edge shows at the viewport's bottom.
            const QPoint bottom = c.content->mapTo(c.scroll->viewport(), QPoint(0, c.content->height()));
            QVERIFY2(qAbs(bottom.y() - c.scroll->viewport()->height()) <= 1, c.what);
        }
        // My activated panel still lets a tap beside its cards through to the market band.
        QVERIFY(board->mine()->activatedPanel()->mask().boundingRect() ==
                board->mine()->activatedScroll()->geometry());
        widgets_test::savePng(m_window.get(), QStringLiteral("table"),
                              QStringLiteral("wide_scrolls_1024x600"));
    }

    // A card flying in is invisible at its place but keeps its tap and long press.
    void flyingInCardsKeepTheirTaps_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide 1920x1080") << QSize(1920, 1080);
        QTest::newRow("narrow 700x1000") << QSize(700, 1000);
    }
    // The portal and activated card ids are hidden through marks, as a flight would hide them. The
    // portal card is drawn at opacity 0 yet still sends an activation and keeps its long press. On
    // the wide board my activated tile is checked the same way.
    void flyingInCardsKeepTheirTaps()
    {
        QFETCH(QSize, window);
        Room fixture = runningGame(2);
        fixture.seat("p1").portal = {character(31)};
        fixture.seat("p1").activated = {character(32)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), window);
        panel->marks().hiddenPortalCardIds.insert(31);
        panel->marks().hiddenActivatedCardIds.insert(32);
        panel->marksChanged();
        auto* card =
            qobject_cast<CharacterTile*>(panel->viewFor(TableKey::of(TableKey::Kind::FirstPortalCard)));
        QVERIFY(card);
        QCOMPARE(card->props().opacity, 0.0);
        QVERIFY(card->hasTapAction());
        QVERIFY(card->hasLongPressAction());
        tap(card);
        QCOMPARE(m_sent.calls, QStringList{"activate"});
        if (panel->wideBoardShown()) {
            CharacterTile* activated = panel->wideBoard()->mine()->activatedTiles().first();
            QCOMPARE(activated->props().opacity, 0.0);
            QVERIFY(activated->hasLongPressAction());
        }
    }

    // My counters leave room for the pulse's peak inside their box and their parent.
    void myCountersLeaveRoomForThePulse_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("narrow 420x1000") << QSize(420, 1000);
        QTest::newRow("wide 1280x720") << QSize(1280, 720);
    }
    // The peak is the content grown by kPulsePeak. It keeps its left edge and rises by half the
    // added height, so it grows up, down and to the right only. The part of it the parent shows
    // must fit the counter's box with 1 pixel of slack. The whole peak must fit the parent widened
    // by 2 pixels up and down.
    void myCountersLeaveRoomForThePulse()
    {
        QFETCH(QSize, window);
        Room fixture = runningGame(2);
        fixture.seat("p1").score = 12;
        fixture.seat("p1").hand = {pearl(1, 2), pearl(2, 3), pearl(3, 4), pearl(4, 5)};
        GamePanel* panel = makePanel(configFor(fixture.build(), m_sent), window);
        // On the wide board both my counters and p2's are checked; on the narrow one only mine.
        QList<StatIconText*> counters =
            panel->wideBoardShown() ? panel->wideBoard()->mine()->counters() +
                                          panel->wideBoard()->opponent(QStringLiteral("p2"))->counters()
                                    : panel->narrowBoard()->myArea()->counters();
        for (StatIconText* counter : counters) {
            const QSize content = counter->contentSize();
            const QRect box = counter->geometry();
            const QRect peak(counter->contentGeometry().topLeft() -
                                 QPoint(0, int(content.height() * (StatIconText::kPulsePeak - 1) / 2)),
                             QSize(int(content.width() * StatIconText::kPulsePeak),
                                   int(content.height() * StatIconText::kPulsePeak)));
            // The box holds the peak as far as the parent shows it (an opponent's bar stands at
            // the window's top edge, which cuts the peak there anyway).
            const QRect shown = peak.intersected(counter->parentWidget()->rect());
            QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(shown), qPrintable(counter->props().text));
            // Its parent never cuts the value's right end (the box's top and bottom rows hold
            // no glyph, a pixel or two there may fall outside).
            const QRect parent = counter->parentWidget()->rect().adjusted(0, -2, 0, 2);
            QVERIFY2(parent.contains(peak),
                     qPrintable(counter->props().text + QStringLiteral(" clipped by its parent")));
        }
    }

    // The motion's flights land on views that must not be torn down and made again.
    void panelGoesWithoutLeftovers()
    {
        // The timer is started before the panel is deleted by hand. The QPointer proves it is
        // gone, and 60 s on the clock bring neither calls nor ticks, so nothing the panel started
        // outlives it. cleanup then resets a window that no longer has a panel.
        GamePanel* panel = makePanel(configFor(runningGame(2).build(), m_sent));
        panel->startTurnTimer();
        QPointer<GamePanel> guard(panel);
        delete panel;
        QVERIFY(!guard);
        m_time->advance(60000);
        QVERIFY(m_sent.calls.isEmpty());
        QCOMPARE(m_sent.ticks, 0);
    }
};

QTEST_MAIN(GamePanelTest)
#include "tst_game_panel.moc"
