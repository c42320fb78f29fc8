// A room state reached three ways: step by step through the states between, by a jump from
// the state shown (the session's queue skipped the ones between), and by a fresh table given
// that state alone. What the table shows and will do afterwards must agree, except where the
// route itself is the difference:
// - a jump plays no flight, so right after a step its marks still hold cards in the air;
// - a fresh table has seen no change: it starts no countdown (the turn's start is unknown to
//   it), announces no turn and shows no roll arriving.

#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "table_fixtures.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/table_lifecycle_rules.h"
#include "widgets/table/table_overlays.h"

#include <QtTest>

#include <memory>

using namespace table_test;

namespace {

// What the table does and shows after the target state arrived; each field names itself in
// the differences.
struct Outcome {
    QString view;                  // "lobby", "narrow" or "wide"
    bool settledAtArrival = false; // no card hidden or held the moment the state arrived
    bool countdownRunning = false;
    int secondsLeft = 0;
    QStringList countdownSent = {}; // "pass at 30 s"
    int ticks = 0;
    QString lastBanner = {}; // the last banner put up since the routes parted ("me": "My Turn")
    QStringList dice = {};   // the dice overlay's values in turn since the routes parted ("-": none)
    QStringList lobbySent = {};
    bool settledAtEnd = false;
};

enum class Field { View, SettledAtArrival, Countdown, Banner, Dice, LobbySent, SettledAtEnd };

QStringList differences(const Outcome& a, const Outcome& b, const QList<Field>& skipped)
{
    QStringList out;
    const auto check = [&](Field field, const char* name, const QString& x, const QString& y) {
        if (!skipped.contains(field) && x != y)
            out << QStringLiteral("%1: %2 vs %3").arg(QLatin1String(name), x, y);
    };
    const auto yes = [](bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); };
    check(Field::View, "view", a.view, b.view);
    check(Field::SettledAtArrival, "settled at arrival", yes(a.settledAtArrival), yes(b.settledAtArrival));
    check(Field::Countdown, "countdown running", yes(a.countdownRunning), yes(b.countdownRunning));
    check(Field::Countdown, "seconds left", QString::number(a.secondsLeft), QString::number(b.secondsLeft));
    check(Field::Countdown, "countdown sent", a.countdownSent.join(','), b.countdownSent.join(','));
    check(Field::Countdown, "ticks", QString::number(a.ticks), QString::number(b.ticks));
    check(Field::Banner, "last banner", a.lastBanner, b.lastBanner);
    check(Field::Dice, "dice", a.dice.join(','), b.dice.join(','));
    check(Field::LobbySent, "lobby sent", a.lobbySent.join(','), b.lobbySent.join(','));
    check(Field::SettledAtEnd, "settled at end", yes(a.settledAtEnd), yes(b.settledAtEnd));
    return out;
}

// One table and what it sent, sampled every 50 ms of the clock.
class Route {
public:
    static constexpr int kSampleMs = 50;

    Route(widgets_test::ManualAnimationTime& time, const RoomPtr& first) : m_time(time)
    {
        m_window = std::make_unique<widgets_test::HostWindow>(QSize(700, 1000));
        m_panel = new GamePanel(config(first, false), m_window.get());
        m_panel->setGeometry(m_window->rect());
        m_panel->show();
        QTest::qWait(0);
    }

    void apply(const RoomPtr& room, bool jumped)
    {
        m_panel->setConfig(config(room, jumped));
        sample();
    }

    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += kSampleMs) {
            m_time.advance(std::min<qint64>(kSampleMs, ms - done));
            sample();
        }
    }

    // From here on the banners and dice are those of this route alone.
    void part()
    {
        m_lastBanner.clear();
        m_dice.clear();
        m_lastDice = std::nullopt;
        sample();
    }

    // Takes in the target state and watches the table for 31 s, long enough for any countdown
    // it runs to reach 0 and for every flight to land.
    Outcome finish(const RoomPtr& target, bool jumped)
    {
        m_calls.clear();
        m_ticks = 0;
        const qint64 arrival = m_time.clock.nowMs();
        m_arrival = arrival;
        apply(target, jumped);
        Outcome out;
        out.settledAtArrival = m_panel->tableMarks().settled();
        return observe(out);
    }

    GamePanel& panel() { return *m_panel; }

    // The same watch for a table that was made with the target state.
    Outcome observeFresh()
    {
        m_arrival = m_time.clock.nowMs();
        Outcome out;
        out.settledAtArrival = m_panel->tableMarks().settled();
        return observe(out);
    }

private:
    Outcome observe(Outcome out)
    {
        out.view = m_panel->lobbyShown()       ? QStringLiteral("lobby")
                   : m_panel->wideBoardShown() ? QStringLiteral("wide")
                                               : QStringLiteral("narrow");
        out.countdownRunning = m_panel->turnTimerRunning();
        out.secondsLeft = m_panel->turnSecondsLeft();
        advance(31000);
        for (const QString& call : std::as_const(m_calls)) {
            if (call.startsWith(QLatin1String("roll")) || call.startsWith(QLatin1String("ready")))
                out.lobbySent << call.section(QLatin1Char(' '), 0, 0);
            else
                out.countdownSent << call;
        }
        out.ticks = m_ticks;
        out.lastBanner = m_lastBanner;
        out.dice = m_dice;
        out.settledAtEnd = m_panel->tableMarks().settled();
        return out;
    }

    void sample()
    {
        if (const std::optional<TurnBanner>& banner = m_panel->banner()) {
            m_lastBanner = banner->announcesMe ? QStringLiteral("me") : banner->name;
        }
        const std::optional<int> dice = m_panel->diceValue();
        if (!m_lastDice || *m_lastDice != dice) {
            m_dice << (dice ? QString::number(*dice) : QStringLiteral("-"));
            m_lastDice = dice;
        }
    }

    void sent(const char* call)
    {
        const qint64 seconds = (m_time.clock.nowMs() - m_arrival) / 1000;
        m_calls << QStringLiteral("%1 at %2 s").arg(QLatin1String(call)).arg(seconds);
    }

    GamePanelConfig config(const RoomPtr& room, bool jumped)
    {
        GamePanelConfig c;
        c.room = room;
        c.jumpedTo = jumped;
        c.me = seatOf(room, QStringLiteral("p1"));
        // As the live host decides it: no countdown on a bot's turn.
        c.noTurnTimer = liveNoTurnTimer(*room);
        c.onRollDice = [this] { sent("roll"); };
        c.onToggleReady = [this](bool ready) { sent(ready ? "ready" : "unready"); };
        c.onPassAction = [this] { sent("pass"); };
        c.onEndTurn = [this] { sent("endTurn"); };
        c.onResolveEndOfTurnPrompt = [this] { sent("resolve"); };
        c.playSound = [this](SoundEffect effect) {
            if (effect == SoundEffect::Tick)
                ++m_ticks;
        };
        return c;
    }

    widgets_test::ManualAnimationTime& m_time;
    std::unique_ptr<widgets_test::HostWindow> m_window;
    GamePanel* m_panel = nullptr;
    QStringList m_calls;
    int m_ticks = 0;
    qint64 m_arrival = 0;
    QString m_lastBanner;
    QStringList m_dice;
    std::optional<std::optional<int>> m_lastDice;
};

// Three seats: me ("p1", Ana), Bo ("p2") and the bot Cy ("p3"), in a running game.
Room game()
{
    Room room = runningGame(3);
    room.seat(QStringLiteral("p3")).bot = true;
    for (Seat& s : room.seats) {
        s.dice = 10 + int(s.id.back().digitValue());
        s.ready = true;
    }
    return room;
}

Room turnOf(const QString& player, int actionsLeft = 3, int round = 1)
{
    Room room = game();
    room.turnPlayer = player;
    room.actionsLeft = actionsLeft;
    room.round = round;
    return room;
}

// I took the first market pearl; the deck refilled the slot.
Room afterMyTake()
{
    Room room = turnOf(QStringLiteral("p1"), 2);
    room.seat(QStringLiteral("p1")).hand.append(room.pearls[0]);
    room.pearls[0] = pearl(21, 3);
    return room;
}

Room lobby(std::optional<int> myDice, bool meReady)
{
    Room room = game();
    room.phase = QStringLiteral("lobby");
    room.turnPlayer.reset();
    for (Seat& s : room.seats) {
        s.hand.clear();
        s.handCount = 0;
    }
    room.pearls.clear();
    room.characters.clear();
    room.seat(QStringLiteral("p1")).dice = myDice;
    room.seat(QStringLiteral("p1")).ready = meReady;
    return room;
}

using Rooms = QList<Room>;

} // namespace

Q_DECLARE_METATYPE(Room)
Q_DECLARE_METATYPE(Rooms)

class JumpedRoomsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    // `lead`: the states every route goes through first, `waitMs` after the last of them;
    // `path`: the states between and the target, `gapMs` apart on the step-by-step route (the
    // jump waits as long and takes the target alone). The expectations are those of the
    // step-by-step route; the jump must match it, the fresh table too except where its route
    // is the difference.
    void sameStateByEveryRoute_data()
    {
        QTest::addColumn<Rooms>("lead");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<Rooms>("path");
        QTest::addColumn<bool>("countdownRunning");
        QTest::addColumn<QStringList>("countdownSent");
        QTest::addColumn<QString>("lastBanner");
        QTest::addColumn<QStringList>("dice");

        const QString me = QStringLiteral("p1");
        const QString bo = QStringLiteral("p2");
        const QString cy = QStringLiteral("p3");
        // My countdown started when the turn came to me and has run 20 s since.
        const Rooms myTurnRunning{turnOf(bo), turnOf(me)};

        QTest::newRow("a new turn of mine")
            << myTurnRunning << 20000 << Rooms{turnOf(bo), turnOf(cy), turnOf(me, 3, 2)} << true
            << QStringList{"pass at 30 s"} << "me" << QStringList{"-"};
        QTest::newRow("a bot's turn while my countdown ran")
            << myTurnRunning << 20000 << Rooms{afterMyTake(), turnOf(cy)} << false << QStringList{} << "Cy"
            << QStringList{"-"};
        Room finished = afterMyTake();
        finished.phase = QStringLiteral("finished");
        QTest::newRow("the game ends on my turn") << myTurnRunning << 20000 << Rooms{afterMyTake(), finished}
                                                  << false << QStringList{} << "" << QStringList{"-"};
        QTest::newRow("my own take") << myTurnRunning << 20000 << Rooms{afterMyTake()} << true
                                     << QStringList{"pass at 30 s"} << "" << QStringList{"-"};
        // The roll I asked for came in one state, my readiness in the next.
        QTest::newRow("a lobby state holding my roll")
            << Rooms{lobby(std::nullopt, false)} << 1000 << Rooms{lobby(42, false), lobby(42, true)} << false
            << QStringList{} << "" << QStringList{"0", "42", "-"};
        Room boTook = turnOf(bo, 2);
        boTook.seat(bo).handCount = 4;
        boTook.pearls[1] = pearl(22, 5);
        QTest::newRow("across the game's start")
            << Rooms{lobby(11, true)} << 1000 << Rooms{turnOf(bo), boTook} << true << QStringList{} << "Bo"
            << QStringList{"-"};
    }
    void sameStateByEveryRoute()
    {
        QFETCH(Rooms, lead);
        QFETCH(int, waitMs);
        QFETCH(Rooms, path);
        QFETCH(bool, countdownRunning);
        QFETCH(QStringList, countdownSent);
        QFETCH(QString, lastBanner);
        QFETCH(QStringList, dice);
        constexpr int gapMs = 2000;
        const RoomPtr target = path.last().build();

        widgets_test::ManualAnimationTime time;
        const auto leadIn = [&](Route& route) {
            for (qsizetype i = 1; i < lead.size(); ++i)
                route.apply(lead.at(i).build(), false);
            route.advance(waitMs);
            route.part();
        };

        Route stepped(time, lead.first().build());
        leadIn(stepped);
        for (qsizetype i = 0; i + 1 < path.size(); ++i) {
            stepped.apply(path.at(i).build(), false);
            stepped.advance(gapMs);
        }
        const Outcome step = stepped.finish(target, false);

        Route jumping(time, lead.first().build());
        leadIn(jumping);
        jumping.advance(gapMs * (path.size() - 1));
        const Outcome jump = jumping.finish(target, true);

        Route fresh(time, target);
        fresh.part();
        const Outcome alone = fresh.observeFresh();

        QCOMPARE(step.countdownRunning, countdownRunning);
        if (countdownRunning)
            QCOMPARE(step.secondsLeft, GamePanel::kTurnSeconds);
        QCOMPARE(step.countdownSent, countdownSent);
        QCOMPARE(step.lastBanner, lastBanner);
        QCOMPARE(step.dice, dice);
        QVERIFY(step.settledAtEnd);

        const QStringList jumpVsStep = differences(jump, step, {Field::SettledAtArrival});
        QVERIFY2(jumpVsStep.isEmpty(),
                 qPrintable(QStringLiteral("jumped vs step by step: ") + jumpVsStep.join("; ")));
        const QStringList freshVsJump =
            differences(alone, jump, {Field::Countdown, Field::Banner, Field::Dice});
        QVERIFY2(freshVsJump.isEmpty(),
                 qPrintable(QStringLiteral("fresh vs jumped: ") + freshVsJump.join("; ")));
        QVERIFY(jump.settledAtArrival);
    }

    // A newcomer's number that is still up when the room leaves its lobby (the game's first
    // state came before the die had shown it, or the session jumped past the lobby) goes with
    // the lobby, as on a table made in the game: the board carries no dice, and the next lobby
    // rolls my die and shows its newcomers' numbers again.
    void aJoinNumberLeavesWithTheLobby_data()
    {
        QTest::addColumn<bool>("jumped");
        QTest::newRow("the game starts as a step") << false;
        QTest::newRow("the session jumps into the game") << true;
    }
    void aJoinNumberLeavesWithTheLobby()
    {
        QFETCH(bool, jumped);
        const auto withoutCy = [](Room room) {
            room.seats.removeLast();
            return room.build();
        };
        widgets_test::ManualAnimationTime time;
        Route route(time, withoutCy(lobby(11, true)));
        route.apply(lobby(11, true).build(), false);
        QVERIFY(route.panel().diceValue().value_or(0) > 0);
        route.advance(100);

        Room boTook = turnOf(QStringLiteral("p2"), 2);
        boTook.seat(QStringLiteral("p2")).handCount = 4;
        route.apply(jumped ? boTook.build() : turnOf(QStringLiteral("p2")).build(), jumped);
        route.advance(6000);
        QVERIFY(!route.panel().diceValue());
        QVERIFY(!route.panel().diceOverlay()->isVisible());

        Room finished = boTook;
        finished.phase = QStringLiteral("finished");
        route.apply(finished.build(), false);
        route.apply(withoutCy(lobby(std::nullopt, false)), false);
        QCOMPARE(route.panel().diceValue(), std::optional<int>(0));
        route.apply(withoutCy(lobby(12, false)), false);
        QCOMPARE(route.panel().diceValue(), std::optional<int>(12));
        route.advance(6000);
        QVERIFY(!route.panel().diceValue());
        route.apply(lobby(12, false).build(), false);
        QVERIFY(route.panel().diceValue().value_or(0) > 0);
    }
};

QTEST_MAIN(JumpedRoomsTest)
#include "tst_jumped_rooms.moc"
