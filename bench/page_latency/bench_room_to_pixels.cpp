// From a "room:update" frame on the socket to the end of the paint that shows it: the
// scripted server notes when it handed the frame to the socket, and the real page's window
// notes the end of its first paint after the table was given that state. Another player's
// turns in a three-player game at 1600x900: two pearl takes and a character take (a full
// portal activates first), then the turn passes. Each state is sent once the table shows the
// one before at rest and the client's own pacing after it is over (a state that comes sooner
// waits in its queue on purpose; the frames of a motion are the table motion bench's).
// The way is split in three: the frame to the session's new state (the socket read and the
// room read), that state to the end of the page's refresh (the refresh's own time), and the
// refresh to the end of the paint. Prints figures and asserts nothing; the last line is the
// p99 in milliseconds.

#include "page_latency_rig.h"

using namespace page_latency;

namespace {

// Each state waits for the motion and the pacing of the one before (about a second at the
// fastest game speed): 60 states (20 turns) keep the run near a minute.
constexpr int kSamples = 60;

struct Watch {
    int mark = 0;            // the state whose paint is awaited
    bool armed = false;      // the paint running now shows it
    qint64 sessionNs = 0;    // the session has the state and tells its listeners
    qint64 refreshedNs = 0;  // the page's refresh of it is over
    qint64 paintStartNs = 0; // the paint that shows it starts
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
    app.before = [&] {
        watch.armed = watch.mark != 0 && rig.tableHas(watch.mark);
        if (watch.armed)
            watch.paintStartNs = monotonicNs();
    };
    app.after = [&] {
        if (watch.armed) {
            watch.paintedNs = monotonicNs();
            watch.mark = 0;
            watch.armed = false;
        }
    };
    // The page's one listener on the session, between two stamps: the first runs as the
    // session tells of its new state, the second once the page's refresh of it is over.
    VendralClient& client = rig.page->client();
    QObject::disconnect(&client, &VendralClient::changed, rig.page.get(), &VendralPage::refresh);
    QObject::connect(&client, &VendralClient::changed, &app, [&] {
        if (watch.mark != 0 && watch.sessionNs == 0 && rig.sessionHas(watch.mark))
            watch.sessionNs = monotonicNs();
    });
    QObject::connect(&client, &VendralClient::changed, rig.page.get(), &VendralPage::refresh);
    QObject::connect(&client, &VendralClient::changed, &app, [&] {
        if (watch.sessionNs != 0 && watch.refreshedNs == 0)
            watch.refreshedNs = monotonicNs();
    });

    Game game = Game::start(1);
    rig.push(game);
    if (!waitUntil([&] { return rig.settled(); }, 10000)) {
        std::printf("the table never showed the game\n");
        return 1;
    }
    QTest::qWait(1000);

    std::vector<double> total, session, refresh, paint, painting, takes, turns;
    for (int i = 0; i < kSamples; ++i) {
        const bool turnPassed = step(game, i);
        watch = Watch{rig.mark + 1};
        const qint64 sent = rig.push(game);
        if (sent == 0 || !waitUntil([&] { return watch.paintedNs != 0; }, 5000)) {
            std::printf("state %d was not painted\n", i + 1);
            break;
        }
        const double ms = double(watch.paintedNs - sent) / 1e6;
        total.push_back(ms);
        (turnPassed ? turns : takes).push_back(ms);
        if (watch.sessionNs != 0 && watch.refreshedNs != 0) {
            session.push_back(double(watch.sessionNs - sent) / 1e6);
            refresh.push_back(double(watch.refreshedNs - watch.sessionNs) / 1e6);
            paint.push_back(double(watch.paintedNs - watch.refreshedNs) / 1e6);
            painting.push_back(double(watch.paintedNs - watch.paintStartNs) / 1e6);
        }
        // The client waits after each state before it takes the next (its settle and pacing
        // steps); the next one goes once that wait and the table's motion are over.
        if (!waitUntil([&] { return rig.settled() && !client.processingQueue(); }, 10000)) {
            std::printf("the table did not settle after state %d\n", i + 1);
            break;
        }
    }
    printFigures("frame on the socket to the session's state", session);
    printFigures("the session's state to the end of the page's refresh", refresh);
    printFigures("the end of the refresh to the end of the paint", paint);
    printFigures("of it the paint itself", painting);
    printFigures("to the end of the paint, a take", takes);
    printFigures("to the end of the paint, a passed turn", turns);
    printFigures("frame on the socket to the end of the paint that shows it", total);
    std::printf("refresh_p99_ms: %.3f\n", percentile(refresh, 0.99));
    std::printf("room_to_pixels (goal: p99 at most 8 ms)\n");
    std::printf("p99_ms: %.3f\n", percentile(total, 0.99));
    return total.size() == size_t(kSamples) ? 0 : 1;
}
