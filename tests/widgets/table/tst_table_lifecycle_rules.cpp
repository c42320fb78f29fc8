// The lobby automation, the countdown's end, the overlays and the live host's values.

#include "table_fixtures.h"
#include "widgets/table/table_lifecycle_rules.h"

#include <QtTest>

using namespace table_test;

// Registering both enums as metatypes lets them serve as QTest columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(LobbyAutomationStep)
Q_DECLARE_METATYPE(CountdownExpiry)

class TableLifecycleRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row sets the local seat's dice, ready and bot flags, the room phase, whether the viewer
    // is a spectator, and whether a roll request is already out. It then names the single step the
    // lobby should take on that seat's behalf.
    void lobbyAutomation_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("dice"); // -1: not rolled
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("bot");
        QTest::addColumn<bool>("spectator");
        // While a roll is still in flight a second RollDice must not be issued, so that row
        // expects Nothing even though no dice are set.
        QTest::addColumn<bool>("rollInFlight");
        QTest::addColumn<LobbyAutomationStep>("step");
        using S = LobbyAutomationStep;
        QTest::newRow("no roll yet") << "lobby" << -1 << false << false << false << false << S::RollDice;
        QTest::newRow("dice already rolling")
            << "lobby" << -1 << false << false << false << true << S::Nothing;
        QTest::newRow("rolled, not ready")
            << "lobby" << 4 << false << false << false << false << S::DeclareReady;
        QTest::newRow("rolled and ready") << "lobby" << 4 << true << false << false << false << S::Nothing;
        // A bot seat gets Nothing even with no roll, so bots are never driven from this path.
        QTest::newRow("a bot seat") << "lobby" << -1 << false << true << false << false << S::Nothing;
        // Outside the "lobby" phase nothing is automated, whatever the dice and ready flags say.
        QTest::newRow("running game") << "playing" << -1 << false << false << false << false << S::Nothing;
        // A spectator is handed the host's seat: he must not roll or ready for the host.
        QTest::newRow("spectator, host not rolled")
            << "lobby" << -1 << false << false << true << false << S::Nothing;
        QTest::newRow("spectator, host not ready")
            << "lobby" << 3 << false << false << true << false << S::Nothing;
    }
    // Builds a two-seat running game, rewrites phase and p1's flags from the row, and compares the
    // chosen step. The second comparison checks that a null player always yields Nothing.
    void lobbyAutomation()
    {
        QFETCH(QString, phase);
        QFETCH(int, dice);
        QFETCH(bool, ready);
        QFETCH(bool, bot);
        QFETCH(bool, spectator);
        QFETCH(bool, rollInFlight);
        QFETCH(LobbyAutomationStep, step);
        Room fixture = runningGame(2);
        fixture.phase = phase;
        Seat& me = fixture.seat("p1");
        // With dice at -1 the seat's dice are left as the fixture built them.
        if (dice >= 0)
            me.dice = dice;
        me.ready = ready;
        me.bot = bot;
        fixture.spectator = spectator;
        const RoomPtr room = fixture.build();
        QCOMPARE(lobbyAutomationStep(*room, seatOf(room, "p1"), spectator, rollInFlight), step);
        QCOMPARE(lobbyAutomationStep(*room, PlayerPtr{}, false, false), LobbyAutomationStep::Nothing);
    }

    // The rows choose what happens when the turn countdown runs out for p1. With 3 cards and no
    // actions left the turn ends, but with 7 cards the hand is resolved, so the hand limit lies
    // between 3 and 7. Without a resolver the turn still just ends.
    void countdownExpiry_data()
    {
        QTest::addColumn<QString>("turnPlayer");
        QTest::addColumn<int>("actionsLeft");
        QTest::addColumn<int>("hand");
        QTest::addColumn<bool>("resolver");
        QTest::addColumn<CountdownExpiry>("expected");
        using E = CountdownExpiry;
        QTest::newRow("my turn, actions left") << "p1" << 2 << 3 << true << E::PassAction;
        QTest::newRow("my turn, none left") << "p1" << 0 << 3 << true << E::EndTurn;
        QTest::newRow("none left, hand over the limit") << "p1" << 0 << 7 << true << E::Resolve;
        QTest::newRow("hand over, no resolver") << "p1" << 0 << 7 << false << E::EndTurn;
        QTest::newRow("another player's turn") << "p2" << 0 << 7 << true << E::Nothing;
        QTest::newRow("nobody's turn") << QString() << 0 << 3 << true << E::Nothing;
    }
    void countdownExpiry()
    {
        QFETCH(QString, turnPlayer);
        QFETCH(int, actionsLeft);
        QFETCH(int, hand);
        QFETCH(bool, resolver);
        QFETCH(CountdownExpiry, expected);
        Room fixture = runningGame(2);
        // An empty name maps to no turn player, so that row's room has nobody on turn.
        fixture.turnPlayer = turnPlayer.isEmpty() ? std::nullopt : std::optional<QString>(turnPlayer);
        fixture.actionsLeft = actionsLeft;
        Seat& me = fixture.seat("p1");
        me.hand.clear();
        // Each card gets a distinct first argument (1, 2, 3, …), so the hand holds `hand` separate
        // pearls.
        for (int i = 0; i < hand; ++i)
            me.hand.append(pearl(i + 1, 3));
        const RoomPtr room = fixture.build();
        QCOMPARE(::countdownExpiry(*room, seatOf(room, "p1"), resolver), expected);
        QCOMPARE(::countdownExpiry(*room, PlayerPtr{}, resolver), CountdownExpiry::Nothing);
    }

    // The countdown shows only in "playing" and only for 1 to 5 seconds. Row 6 and row 0 bound
    // that range from both sides.
    void countdownShows_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("shown");
        QTest::newRow("30") << "playing" << 30 << false;
        QTest::newRow("6") << "playing" << 6 << false;
        QTest::newRow("5") << "playing" << 5 << true;
        QTest::newRow("1") << "playing" << 1 << true;
        QTest::newRow("0") << "playing" << 0 << false;
        QTest::newRow("finished") << "finished" << 3 << false;
        QTest::newRow("lobby") << "lobby" << 3 << false;
    }
    void countdownShows()
    {
        QFETCH(QString, phase);
        QFETCH(int, seconds);
        QFETCH(bool, shown);
        Room fixture = runningGame(2);
        fixture.phase = phase;
        QCOMPARE(::countdownShows(*fixture.build(), seconds), shown);
    }

    // A solo game against bots needs the "playing" phase, more than one seat, and every other seat
    // a bot. A lone seat does not count.
    void soloVsBot_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("seats");
        QTest::addColumn<bool>("othersBots");
        QTest::addColumn<bool>("solo");
        QTest::newRow("two bots") << "playing" << 3 << true << true;
        QTest::newRow("a human among them") << "playing" << 3 << false << false;
        QTest::newRow("alone") << "playing" << 1 << true << false;
        QTest::newRow("lobby") << "lobby" << 3 << true << false;
    }
    void soloVsBot()
    {
        QFETCH(QString, phase);
        QFETCH(int, seats);
        QFETCH(bool, othersBots);
        QFETCH(bool, solo);
        Room fixture = runningGame(seats);
        fixture.phase = phase;
        // The loop starts at 1, so seat 0 keeps its flag and every later seat takes othersBots.
        for (int i = 1; i < seats; ++i)
            fixture.seats[i].bot = othersBots;
        const RoomPtr room = fixture.build();
        QCOMPARE(isSoloVsBot(*room, seatOf(room, "p1")), solo);
        QVERIFY(!isSoloVsBot(*room, PlayerPtr{}));
    }

    // Covers three overlays. The dice overlay shows in the lobby for any set value, 0 included,
    // but not for nullopt or during play. The coach shows only in play with its flag on. The back
    // button shows on a wider-than-tall size or when forced.
    void overlays()
    {
        Room fixture = runningGame(2);
        // One fixture is built twice with a different phase to get a lobby room and a playing room
        // that are otherwise alike.
        fixture.phase = QStringLiteral("lobby");
        const RoomPtr lobby = fixture.build();
        fixture.phase = QStringLiteral("playing");
        const RoomPtr playing = fixture.build();
        QVERIFY(diceOverlayShown(*lobby, 0));
        QVERIFY(!diceOverlayShown(*lobby, std::nullopt));
        QVERIFY(!diceOverlayShown(*playing, 4));
        QVERIFY(coachOverlayShown(*playing, true));
        QVERIFY(!coachOverlayShown(*lobby, true));
        QVERIFY(!coachOverlayShown(*playing, false));
        // 1000×700 is landscape, so the button shows; 700×1000 needs the true flag.
        QVERIFY(backButtonShown(QSizeF(1000, 700), false));
        QVERIFY(!backButtonShown(QSizeF(700, 1000), false));
        QVERIFY(backButtonShown(QSizeF(700, 1000), true));
    }

    // The end-of-turn prompt needs my turn, a resolver, no suppression, and a hand over the limit.
    // Six cards trigger it and five do not.
    void prompt_data()
    {
        QTest::addColumn<bool>("myTurn");
        QTest::addColumn<bool>("resolver");
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<int>("hand");
        QTest::addColumn<bool>("shown");
        QTest::newRow("hand over the limit") << true << true << false << 6 << true;
        QTest::newRow("suppressed by the host") << true << true << true << 6 << false;
        QTest::newRow("practice game: no resolver") << true << false << false << 6 << false;
        QTest::newRow("not my turn") << false << true << false << 6 << false;
        QTest::newRow("nothing to settle") << true << true << false << 5 << false;
    }
    void prompt()
    {
        QFETCH(bool, myTurn);
        QFETCH(bool, resolver);
        QFETCH(bool, suppressed);
        QFETCH(int, hand);
        QFETCH(bool, shown);
        Room fixture = runningGame(2);
        // No actions are left in any row, so only the flags and the hand size decide.
        fixture.actionsLeft = 0;
        fixture.seat("p1").hand.clear();
        for (int i = 0; i < hand; ++i)
            fixture.seat("p1").hand.append(pearl(i + 1, 2));
        const RoomPtr room = fixture.build();
        // The brace list fills the options in the order myTurn, resolver, suppressed.
        QCOMPARE(endOfTurnPromptShown(*room, seatOf(room, "p1"), {myTurn, resolver, suppressed}), shown);
        QVERIFY(!endOfTurnPromptShown(*room, PlayerPtr{}, {true, true, false}));
    }

    // The live seat is the seat with my own id. Without an id it is null. A spectator gets the
    // host's seat, or the first seat (p1) when the host id matches no seat, and with no seats at
    // all it is null.
    void liveSeat()
    {
        Room fixture = runningGame(3);
        fixture.myId = QStringLiteral("p2");
        QCOMPARE(liveTableSeat(*fixture.build())->id, QStringLiteral("p2"));
        // Dropping myId while still not a spectator gives no seat at all.
        fixture.myId.reset();
        QVERIFY(!liveTableSeat(*fixture.build()));
        fixture.spectator = true;
        fixture.hostId = QStringLiteral("p3");
        QCOMPARE(liveTableSeat(*fixture.build())->id, QStringLiteral("p3"));
        fixture.hostId = QStringLiteral("gone");
        QCOMPARE(liveTableSeat(*fixture.build())->id, QStringLiteral("p1"));
        fixture.seats.clear();
        QVERIFY(!liveTableSeat(*fixture.build()));
    }

    // The turn timer is off when at most one human plays, when spectating, or when a bot holds the
    // turn.
    void liveNoTurnTimer_data()
    {
        QTest::addColumn<int>("humans");
        QTest::addColumn<int>("bots");
        QTest::addColumn<bool>("spectator");
        QTest::addColumn<bool>("botsTurn");
        QTest::addColumn<bool>("noTimer");
        QTest::newRow("two humans") << 2 << 0 << false << false << false;
        QTest::newRow("one human and bots") << 1 << 2 << false << false << true;
        QTest::newRow("spectating") << 2 << 0 << true << false << true;
        QTest::newRow("a bot's turn") << 2 << 1 << false << true << true;
    }
    void liveNoTurnTimer()
    {
        QFETCH(int, humans);
        QFETCH(int, bots);
        QFETCH(bool, spectator);
        QFETCH(bool, botsTurn);
        QFETCH(bool, noTimer);
        Room fixture = runningGame(humans + bots);
        // Bots fill the last `bots` seats, after the humans.
        for (int i = humans; i < humans + bots; ++i)
            fixture.seats[i].bot = true;
        fixture.spectator = spectator;
        if (botsTurn)
            fixture.turnPlayer = fixture.seats.last().id;
        QCOMPARE(::liveNoTurnTimer(*fixture.build()), noTimer);
    }
};

// The tests use no widgets, so a GUI-less test main is enough.
QTEST_GUILESS_MAIN(TableLifecycleRulesTest)
#include "tst_table_lifecycle_rules.moc"
