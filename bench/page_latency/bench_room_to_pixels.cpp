// From a "room:update" frame on the socket to the end of the paint that shows it: the
// scripted server notes when it handed the frame to the socket, and the real page's window
// notes the end of its first paint after the table was given that state. Another player's
// turns in a three-player game at 1600x900: two pearl takes and a character take (a full
// portal activates first), then the turn passes. Each state is sent once the table shows the
// one before at rest and the client's own pacing after it is over (a state that comes sooner
// waits in its queue on purpose; the frames of a motion are the table motion bench's). Prints
// figures and asserts nothing; the last line is the p99 in milliseconds.

#include "page_latency_rig.h"

using namespace page_latency;

namespace {

// Each state waits for the motion and the pacing of the one before (about a second at the
// fastest game speed): 60 states (20 turns) keep the run near a minute.
constexpr int kSamples = 60;

struct Watch {
    int mark = 0;       // the state whose paint is awaited
    bool armed = false; // the paint running now shows it
    qint64 appliedNs = 0;
    qint64 paintedNs = 0;
};

// The next step of the game: the seat in turn takes, and its third action passes the turn
// to the other player who is not me.
bool step(Game& game, int n)
{
    const int action = 3 - game.room.turn.actionsLeft;
    if (action < 2)
        game.takePearl(n % 4);
    else
        game.takeCharacter();
    game.spendAction();
    if (game.room.turn.actionsLeft > 0)
        return false;
    game.setTurn(game.current() == 1 ? 2 : 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    PaintWatchApplication app(argc, argv);
    Rig rig;
    if (!rig.start(QSize(1600, 900)))
        return 1;
    Watch watch;
    app.window = rig.page.get();
    app.before = [&] { watch.armed = watch.mark != 0 && rig.tableHas(watch.mark); };
    app.after = [&] {
        if (watch.armed) {
            watch.paintedNs = monotonicNs();
            watch.mark = 0;
            watch.armed = false;
        }
    };
    // After the page's own listener: the session's state and the page's refresh are done.
    QObject::connect(&rig.page->client(), &VendralClient::changed, &app, [&] {
        if (watch.mark != 0 && watch.appliedNs == 0 && rig.sessionHas(watch.mark))
            watch.appliedNs = monotonicNs();
    });

    Game game = Game::start(1);
    rig.push(game);
    if (!QTest::qWaitFor([&] { return rig.settled(); }, 10000)) {
        std::printf("the table never showed the game\n");
        return 1;
    }
    QTest::qWait(1000);

    std::vector<double> total, applied, takes, turns;
    RoomPtr shown = rig.page->client().room();
    for (int i = 0; i < kSamples; ++i) {
        const bool turnPassed = step(game, i);
        watch = Watch{rig.mark + 1};
        const qint64 sent = rig.push(game);
        if (sent == 0 || !QTest::qWaitFor([&] { return watch.paintedNs != 0; }, 5000)) {
            std::printf("state %d was not painted\n", i + 1);
            break;
        }
        const double ms = double(watch.paintedNs - sent) / 1e6;
        total.push_back(ms);
        (turnPassed ? turns : takes).push_back(ms);
        if (watch.appliedNs != 0)
            applied.push_back(double(watch.appliedNs - sent) / 1e6);
        // The client waits after each state before it takes the next (its settle and pacing
        // steps); the next one goes once that wait and the table's motion are over.
        const RoomPtr now = rig.page->client().room();
        const qint64 waitMs = GameSpeed::scaledMs(150) +
                              GameSpeed::scaledMs(VendralClientTestAccess::pacingDelayMs(shown, now, false)) +
                              20;
        shown = now;
        const qint64 due = watch.appliedNs / 1'000'000 + waitMs;
        if (!QTest::qWaitFor([&] { return rig.settled() && monotonicNs() / 1'000'000 >= due; }, 10000)) {
            std::printf("the table did not settle after state %d\n", i + 1);
            break;
        }
    }
    printFigures("frame on the socket to the session's state and the page's refresh", applied);
    printFigures("to the end of the paint, a take", takes);
    printFigures("to the end of the paint, a passed turn", turns);
    printFigures("frame on the socket to the end of the paint that shows it", total);
    std::printf("room_to_pixels (goal: p99 at most 16.7 ms)\n");
    std::printf("p99_ms: %.3f\n", percentile(total, 0.99));
    return total.size() == size_t(kSamples) ? 0 : 1;
}
