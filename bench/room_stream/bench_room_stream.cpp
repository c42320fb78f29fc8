// The fullest room the client's caps allow, streamed: the scripted server sends two variants
// of a five-seat room with 2,000 log entries, 1,000 chat lines of 200 characters and 100
// spectators in turn, one every 50-100 ms, to the real main page at 1600x900. While the
// stream runs the bench notes how long the event loop could not turn (a 2 ms heartbeat that
// comes late), this process's CPU time, and where the time went: the socket's reads (the
// frames' bytes), the posted calls (the socket's inbox handing the messages on: the frames'
// decoding and the rooms' reading, with whatever the session starts from there), the timers
// (the room-update queue's turns: a state the socket held back unread while the queue was
// behind is read there), the page's refreshes, and the paints. After the stream's end it
// notes how long the window took to show the last state, and how the longest paint split among
// the widget classes it painted. Prints figures and asserts nothing;
// the last line is the longest wait of the event loop in milliseconds.
//
//   bench_room_stream [states (default 120)]

#include "page_latency_rig.h"

#include "platform/socket/event_socket.h"
#include "widgets/table/motion/motion_layer.h"

#include <QSocketNotifier>

#include <sys/resource.h>

#include <map>

using namespace page_latency;

namespace {

constexpr int kHeartbeatMs = 2;
// A wait longer than a frame at 60 Hz is one the window shows as a stall.
constexpr double kStallMs = 16.7;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's time on a CPU, in ms: a wait of the event loop in it is the program's
// own work, whatever the machine's load adds while the thread waits for a CPU.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The mark the server put into a state of the stream (its round), 0 without a room.
int markOf(const RoomPtr& room)
{
    return room && room->turn ? room->turn->round : 0;
}

// Times the events the application hands out, by what they are: socket reads, paints, the rest.
class TimingApplication : public PaintWatchApplication {
public:
    using PaintWatchApplication::PaintWatchApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 && measuring && m_inPaint && event->type() == QEvent::Paint)
            return timePaintOf(receiver, event);
        if (m_depth > 0 || !measuring)
            return PaintWatchApplication::notify(receiver, event);
        // Told before the event is handled: it may delete its receiver.
        const char* kind = qobject_cast<QSocketNotifier*>(receiver) ? "socket reads"
                           : event->type() == QEvent::UpdateRequest ? "paints"
                           : event->type() == QEvent::Timer         ? "timers"
                           : event->type() == QEvent::MetaCall      ? "posted calls"
                                                                    : "other events";
        ++m_depth;
        m_inPaint = event->type() == QEvent::UpdateRequest;
        m_paintSplit.clear();
        const qint64 start = monotonicNs();
        const bool handled = PaintWatchApplication::notify(receiver, event);
        const double ms = double(monotonicNs() - start) / 1e6;
        m_inPaint = false;
        --m_depth;
        if (event->type() == QEvent::UpdateRequest && ms > longestPaintMs) {
            longestPaintMs = ms;
            longestPaintAt = double(start - streamStartNs) / 1e9;
            longestPaintSplit = m_paintSplit;
        }
        if (event->type() == QEvent::UpdateRequest && firstTablePaintMs < 0 && showsTable && showsTable()) {
            firstTablePaintMs = ms;
            firstTablePaintAt = double(start - streamStartNs) / 1e9;
            firstTablePaintSplit = m_paintSplit;
        }
        totals[kind] += ms;
        ++counts[kind];
        if (event->type() == QEvent::UpdateRequest)
            ++paintsPerSecond[(start - streamStartNs) / 1'000'000'000];
        longest[kind] = std::max(longest[kind], ms);
        return handled;
    }

    bool measuring = false;
    std::map<std::string, double> totals;
    std::map<std::string, int> counts;
    std::map<std::string, double> longest;
    qint64 streamStartNs = 0;
    std::map<qint64, int> paintsPerSecond;
    // The longest paint, when it began and its time by the class of the widget painted (a
    // widget's own paint, without its children's).
    double longestPaintMs = 0;
    double longestPaintAt = 0;
    std::map<std::string, double> longestPaintSplit;
    // The same of the first paint that shows the table (once `showsTable` holds after it).
    std::function<bool()> showsTable;
    double firstTablePaintMs = -1;
    double firstTablePaintAt = 0;
    std::map<std::string, double> firstTablePaintSplit;

private:
    bool timePaintOf(QObject* receiver, QEvent* event)
    {
        const qint64 start = monotonicNs();
        const bool handled = PaintWatchApplication::notify(receiver, event);
        m_paintSplit[receiver->metaObject()->className()] += double(monotonicNs() - start) / 1e6;
        return handled;
    }

    int m_depth = 0;
    bool m_inPaint = false;
    std::map<std::string, double> m_paintSplit;
};

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    TimingApplication app(argc, argv);
    const int states = argc > 1 ? std::max(2, std::atoi(argv[1])) : 120;
    Rig rig;
    if (!rig.start(QSize(1600, 900)))
        return 1;
    VendralClient& client = rig.page->client();

    // The page's refreshes, timed and counted by the state they show.
    double refreshMs = 0;
    int refreshes = 0;
    int lastRefreshedMark = 0;
    qint64 lastMarkRefreshedNs = 0;
    int wantedMark = -1;
    qint64 refreshStart = 0;
    QObject::disconnect(&client, &VendralClient::changed, rig.page.get(), &VendralPage::refresh);
    QObject::connect(&client, &VendralClient::changed, &app, [&] { refreshStart = monotonicNs(); });
    QObject::connect(&client, &VendralClient::changed, rig.page.get(), &VendralPage::refresh);
    QObject::connect(&client, &VendralClient::changed, &app, [&] {
        const int mark = markOf(client.room());
        if (app.measuring && mark != lastRefreshedMark) {
            refreshMs += double(monotonicNs() - refreshStart) / 1e6;
            ++refreshes;
        }
        lastRefreshedMark = mark;
        if (mark == wantedMark && lastMarkRefreshedNs == 0)
            lastMarkRefreshedNs = monotonicNs();
    });
    // The paint that shows the last state.
    qint64 lastMarkPaintedNs = 0;
    bool firstStatePainted = false;
    app.window = rig.page.get();
    app.showsTable = [&] { return markOf(client.room()) >= 1; };
    app.after = [&] {
        if (markOf(client.room()) >= 1)
            firstStatePainted = true;
        if (lastMarkPaintedNs == 0 && lastMarkRefreshedNs != 0)
            lastMarkPaintedNs = monotonicNs();
    };

    // The heartbeat: every gap beyond its interval is time the loop could not turn.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(kHeartbeatMs);
    qint64 lastBeat = 0;
    double lastBeatCpu = 0;
    double longestCpuWait = 0;
    // Once the first state is on screen: the table is built, what follows is the stream's own.
    double longestStreamCpuWait = 0;
    qint64 streamStart = 0;
    double longestWait = 0;
    double longestWaitAt = 0;
    double longestStreamWait = 0;
    int waitsOver100 = 0;
    // What the loop did during the longest wait, by kind of event.
    std::map<std::string, double> totalsAtLastBeat;
    std::map<std::string, double> longestWaitSplit;
    int mostInFlight = 0;
    std::map<qint64, double> stallPerSecond;
    QObject::connect(&heartbeat, &QTimer::timeout, &app, [&] {
        const qint64 now = monotonicNs();
        const double cpuNow = threadCpuMs();
        if (lastBeat != 0 && app.measuring) {
            longestCpuWait = std::max(longestCpuWait, cpuNow - lastBeatCpu);
            if (firstStatePainted)
                longestStreamCpuWait = std::max(longestStreamCpuWait, cpuNow - lastBeatCpu);
        }
        lastBeatCpu = cpuNow;
        if (lastBeat != 0 && app.measuring) {
            const double gap = double(now - lastBeat) / 1e6 - kHeartbeatMs;
            if (gap > longestWait) {
                longestWaitAt = double(now - streamStart) / 1e9;
                longestWaitSplit.clear();
                for (const auto& [kind, ms] : app.totals)
                    longestWaitSplit[kind] = ms - totalsAtLastBeat[kind];
            }
            longestWait = std::max(longestWait, gap);
            // The first state builds the whole table once; what follows is the stream's own.
            if (now - streamStart > 1'000'000'000)
                longestStreamWait = std::max(longestStreamWait, gap);
            waitsOver100 += gap > 100 ? 1 : 0;
            if (GamePanel* table = rig.table(); table && table->motionLayer())
                mostInFlight = std::max(mostInFlight, table->motionLayer()->itemCount());
            if (gap > kStallMs)
                stallPerSecond[(now - streamStart) / 1'000'000'000] += gap;
        }
        lastBeat = now;
        totalsAtLastBeat = app.totals;
    });
    heartbeat.start();

    const double cpuBefore = cpuSeconds();
    streamStart = monotonicNs();
    app.streamStartNs = streamStart;
    app.measuring = true;
    rig.peer.send(QJsonObject{{"cmd", "streamRooms"}, {"count", states}});
    wantedMark = states;
    if (!waitUntil([&] { return rig.peer.has(QStringLiteral("streamEnded")); }, states * 200 + 20000)) {
        std::printf("the stream did not end\n");
        return 1;
    }
    const auto ended = rig.peer.waitFor(QStringLiteral("streamEnded"), 0);
    const qint64 endNs = ended ? ended->value("endNs").toString().toLongLong() : monotonicNs();
    const double streamCpu = cpuSeconds() - cpuBefore;
    const double streamWall = double(endNs - streamStart) / 1e9;
    const int queuedAtEnd = client.queuedRoomCount();
    const quint64 unread = client.socket() ? client.socket()->supersededCount() : 0;
    const std::map<std::string, double> totals = app.totals;
    const std::map<std::string, int> counts = app.counts;
    const std::map<std::string, double> longest = app.longest;
    const double streamRefreshMs = refreshMs;
    const int streamRefreshes = refreshes;

    const bool shown =
        waitUntil([&] { return lastMarkPaintedNs != 0 && client.queuedRoomCount() == 0; }, 60000);
    app.measuring = false;
    const double backlogMs = shown ? double(lastMarkPaintedNs - endNs) / 1e6 : -1;

    std::printf("states sent: %d in %.1f s\n", states, streamWall);
    std::printf("states the page refreshed with during the stream: %d\n", streamRefreshes);
    std::printf("states left unread (read in one go with a newer one while behind): %llu\n",
                static_cast<unsigned long long>(unread));
    for (const auto& [kind, ms] : totals)
        std::printf("time in %s: %.0f ms (%d events, %.2f ms each, longest %.1f ms)\n", kind.c_str(), ms,
                    counts.at(kind), ms / std::max(1, counts.at(kind)), longest.at(kind));
    std::printf("paints in each second of the stream:");
    for (const auto& [second, n] : app.paintsPerSecond)
        if (double(second) < streamWall)
            std::printf(" %d", n);
    std::printf("\n");
    std::printf("time in the page's refreshes: %.0f ms (%.2f ms each)\n", streamRefreshMs,
                streamRefreshMs / std::max(1, streamRefreshes));
    std::printf("CPU of the client during the stream: %.0f %% of a core\n", 100.0 * streamCpu / streamWall);
    double worstSecond = 0;
    for (const auto& [second, ms] : stallPerSecond)
        worstSecond = std::max(worstSecond, ms);
    std::printf("stalls over %.1f ms: in %zu of %.0f seconds, at most %.0f ms in one second\n", kStallMs,
                stallPerSecond.size(), std::ceil(streamWall), worstSecond);
    std::printf("event-loop waits over 100 ms: %d\n", waitsOver100);
    std::printf("most things in motion on the table at once: %d\n", mostInFlight);
    std::printf("states queued at the stream's end: %d\n", queuedAtEnd);
    std::printf("the stream's end to the paint of its last state: %.0f ms%s\n", backlogMs,
                shown ? "" : " (never shown)");
    std::printf("the longest paint: %.1f ms, %.2f s into the stream; by widget class (over 1 ms):",
                app.longestPaintMs, app.longestPaintAt);
    for (const auto& [name, ms] : app.longestPaintSplit)
        if (ms > 1)
            std::printf(" %s=%.1f", name.c_str(), ms);
    std::printf("\n");
    std::printf("the first paint of the table: %.1f ms, %.2f s into the stream; by widget class (over 1 ms):",
                app.firstTablePaintMs, app.firstTablePaintAt);
    for (const auto& [name, ms] : app.firstTablePaintSplit)
        if (ms > 1)
            std::printf(" %s=%.1f", name.c_str(), ms);
    std::printf("\n");
    std::printf("the longest wait by what the loop did (over 1 ms):");
    for (const auto& [kind, ms] : longestWaitSplit)
        if (ms > 1)
            std::printf(" %s=%.1f", kind.c_str(), ms);
    std::printf("\n");
    std::printf("the longest wait ended %.2f s into the stream (the first state shown: %s)\n", longestWaitAt,
                longestWaitAt < 0.5 ? "yes" : "no");
    std::printf(
        "longest wait of all in the main thread's CPU time: %.1f ms, once the first state was painted: "
        "%.1f ms\n",
        longestCpuWait, longestStreamCpuWait);
    std::printf("longest wait of all: %.1f ms\n", longestWait);
    std::printf("longest_wait_ms (after the first second): %.1f\n", longestStreamWait);
    return shown ? 0 : 1;
}
