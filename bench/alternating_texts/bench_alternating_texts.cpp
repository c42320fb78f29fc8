// A game whose every text turns over every 50 ms: the scripted game server sends the fullest
// room the client's caps allow (five seats, 2,000 log entries, 1,000 chat lines, 100
// spectators) with all its names, its chat lines and a game error made, state by state, of
// runs of emoji joined by zero-width joiners or of letters each carrying 63 to 199 combining
// marks (alternating_texts_stream.js), to the real main page. The reading cuts both; this
// shows what the rest still costs. The stream runs three times: with the end drawer closed,
// with the chat open in it and with the game log open. For each the bench prints the longest
// wait of the event loop (a 2 ms heartbeat that comes late), the count of waits over 100 ms,
// the CPU time and the peak memory (VmHWM) during the stream and in the 3 s after the page
// shows its last state. Prints figures and asserts nothing; the last line is the longest wait
// of the event loop in milliseconds over all three streams.
//
//   bench_alternating_texts [--states N]    states per stream (120: 6 s)
//                           [--size WxH]    the window (1600x900)
//                           [--only closed|chat|log]   one of the three streams
//                           [--grab DIR]    the window at each stream's end, as DIR/<stream>.png

#include "page_latency_rig.h"

#include "platform/socket/event_socket.h"

#include <QFile>
#include <QMetaEnum>

#include <sys/resource.h>

#include <cstdlib>

using namespace page_latency;

namespace {

constexpr int kHeartbeatMs = 2;
constexpr int kAfterMs = 3000;
constexpr int kStateGapMs = 50;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in kB, -1 when it cannot be read.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// The main thread's time on a CPU and its time runnable but waiting for one, in seconds
// (/proc/thread-self/schedstat): on a loaded machine a wait of the event loop may be the
// scheduler's rather than the program's.
struct ThreadTimes {
    double onCpu = 0;
    double waitingForCpu = 0;
};

ThreadTimes threadTimes()
{
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = schedstat.readAll().trimmed().split(' ');
    if (fields.size() < 2)
        return {};
    return {fields[0].toDouble() / 1e9, fields[1].toDouble() / 1e9};
}

// The calling thread's time on a CPU, in ms.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double mb(long kb)
{
    return double(kb) / 1024.0;
}

// The mark the server put into a state of the stream (its round), 0 without a room.
int markOf(const RoomPtr& room)
{
    return room && room->turn ? room->turn->round : 0;
}

// How long the event loop could not turn, from a heartbeat that should come every 2 ms.
class LoopWatch {
public:
    LoopWatch()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(kHeartbeatMs);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = monotonicNs();
            if (m_last != 0) {
                const double gap = double(now - m_last) / 1e6 - kHeartbeatMs;
                longest = std::max(longest, gap);
                over100 += gap > 100 ? 1 : 0;
            }
            m_last = now;
        });
    }
    // Starts a span; the peak memory (VmHWM) counts from here on.
    void start()
    {
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5");
        longest = 0;
        over100 = 0;
        m_last = 0;
        m_cpuStart = cpuSeconds();
        m_threadStart = threadTimes();
        m_wallStart = monotonicNs();
        m_beat.start();
    }
    // The share of a core this process used since start().
    double cpuPercent() const
    {
        const double wall = double(monotonicNs() - m_wallStart) / 1e9;
        return wall > 0 ? 100.0 * (cpuSeconds() - m_cpuStart) / wall : 0;
    }
    const QObject* heartbeat() const { return &m_beat; }
    double seconds() const { return double(monotonicNs() - m_wallStart) / 1e9; }
    // The main thread's times since start().
    ThreadTimes thread() const
    {
        const ThreadTimes now = threadTimes();
        return {now.onCpu - m_threadStart.onCpu, now.waitingForCpu - m_threadStart.waitingForCpu};
    }

    double longest = 0;
    int over100 = 0;

private:
    QTimer m_beat;
    qint64 m_last = 0;
    double m_cpuStart = 0;
    ThreadTimes m_threadStart;
    qint64 m_wallStart = 0;
};

struct Span {
    double seconds = 0;
    double longestWaitMs = 0;
    int waitsOver100 = 0;
    double cpuPercent = 0;
    ThreadTimes thread;
    long hwmKb = 0;
    long rssKb = 0;
};

Span spanOf(const LoopWatch& watch)
{
    return {.seconds = watch.seconds(),
            .longestWaitMs = watch.longest,
            .waitsOver100 = watch.over100,
            .cpuPercent = watch.cpuPercent(),
            .thread = watch.thread(),
            .hwmKb = statusKb("VmHWM"),
            .rssKb = statusKb("VmRSS")};
}

void printSpan(const char* stream, const char* when, const Span& s)
{
    std::printf("%s, %s (%.1f s): longest wait %.1f ms, %d waits over 100 ms, CPU %.0f %% of a core (the "
                "main thread %.1f s on a CPU, %.1f s waiting for one), VmHWM %.1f MB, VmRSS %.1f MB\n",
                stream, when, s.seconds, s.longestWaitMs, s.waitsOver100, s.cpuPercent, s.thread.onCpu,
                s.thread.waitingForCpu, mb(s.hwmKb), mb(s.rssKb));
}

// Times every event the loop hands out (outermost only) and groups them by the heartbeat: a
// long wait of the heartbeat is the sum of what was handled between two of its beats, and
// the longest of those events name what held the loop.
class TurnTimingApplication : public PaintWatchApplication {
public:
    using PaintWatchApplication::PaintWatchApplication;

    struct Handled {
        QByteArray what; // receiver class, object name and event type
        double ms = 0;
    };
    struct Turn {
        double atS = 0; // its start, from the watch's start
        double ms = 0;
        double cpuMs = 0; // the main thread's time on a CPU in the span
        int events = 0;
        double eventsMs = 0;
        std::vector<Handled> longest; // its longest events, longest first
    };

    // The timer whose beats cut the loop's time into spans; none stops the timing.
    void watchBeatsOf(const QObject* heartbeat)
    {
        m_heartbeat = heartbeat;
        m_longTurns.clear();
        m_turn = {};
        m_turnStart = monotonicNs();
        m_watchStart = m_turnStart;
        m_turnCpuStart = threadCpuMs();
        m_longestCpuMs = 0;
    }
    // The longest span between two heartbeats in the main thread's CPU time: the wait the
    // program's own work makes, whatever the machine's load adds while it waits for a CPU.
    double longestCpuMs() const { return m_longestCpuMs; }

    void printLongTurns(const char* stream, int most) const
    {
        std::vector<Turn> turns = m_longTurns;
        std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.ms > b.ms; });
        std::printf("%s: %zu spans between two heartbeats over 100 ms; the longest and what they handled:\n",
                    stream, turns.size());
        for (size_t i = 0; i < turns.size() && int(i) < most; ++i) {
            std::printf("  %.1f ms (%.1f ms on a CPU) at %.2f s, %d events taking %.1f ms:", turns[i].ms,
                        turns[i].cpuMs, turns[i].atS, turns[i].events, turns[i].eventsMs);
            for (const Handled& h : turns[i].longest)
                std::printf(" [%s %.1f ms]", h.what.constData(), h.ms);
            std::printf("\n");
        }
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || m_heartbeat == nullptr)
            return PaintWatchApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        if (receiver == m_heartbeat && type == QEvent::Timer)
            endTurn();
        ++m_depth;
        // The receiver may be gone after its event (a deferred delete): its names are read before.
        const char* className = receiver ? receiver->metaObject()->className() : "null";
        const QString objectName = receiver ? receiver->objectName() : QString();
        const qint64 start = monotonicNs();
        const bool handled = PaintWatchApplication::notify(receiver, event);
        const double ms = double(monotonicNs() - start) / 1e6;
        --m_depth;
        ++m_turn.events;
        m_turn.eventsMs += ms;
        if (ms >= 2)
            remember(className, objectName, type, ms);
        return handled;
    }

private:
    void endTurn()
    {
        const qint64 now = monotonicNs();
        const double cpuNow = threadCpuMs();
        m_turn.ms = double(now - m_turnStart) / 1e6;
        m_turn.atS = double(m_turnStart - m_watchStart) / 1e9;
        m_turn.cpuMs = cpuNow - m_turnCpuStart;
        m_longestCpuMs = std::max(m_longestCpuMs, m_turn.cpuMs);
        if (m_turn.ms > 100)
            m_longTurns.push_back(m_turn);
        m_turn = {};
        m_turnStart = now;
        m_turnCpuStart = cpuNow;
    }
    void remember(const char* className, const QString& objectName, QEvent::Type type, double ms)
    {
        QByteArray what(className);
        if (!objectName.isEmpty())
            what += '(' + objectName.toUtf8() + ')';
        const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        what += ' ' + (typeName ? QByteArray(typeName) : QByteArray::number(int(type)));
        m_turn.longest.push_back({what, ms});
        std::sort(m_turn.longest.begin(), m_turn.longest.end(),
                  [](const Handled& a, const Handled& b) { return a.ms > b.ms; });
        if (m_turn.longest.size() > 4)
            m_turn.longest.pop_back();
    }

    const QObject* m_heartbeat = nullptr;
    int m_depth = 0;
    Turn m_turn;
    qint64 m_turnStart = 0;
    qint64 m_watchStart = 0;
    double m_turnCpuStart = 0;
    double m_longestCpuMs = 0;
    std::vector<Turn> m_longTurns;
};

struct Stream {
    const char* key; // for --only
    const char* name;
    bool drawerOpen;
    int tab; // 0 chat, 1 game log
};

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    // The server is the tests' own, with the alternating stream added to its commands.
    const QByteArray stream = QByteArrayLiteral(VENDRAL_SOURCE_DIR "/bench/alternating_texts/"
                                                                   "alternating_texts_stream.js");
    qputenv("NODE_OPTIONS", "--require " + stream);
    TurnTimingApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char* name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at > 0 ? args.value(at + 1) : QString();
    };
    const int states = option("--states").isEmpty() ? 120 : std::max(2, option("--states").toInt());
    const QStringList sides = option("--size").split(QLatin1Char('x'));
    const QSize size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize(1600, 900);
    const QString only = option("--only");
    const QString grabDir = option("--grab");
    Rig rig;
    // The page as it stands, as DIR/<name>.png, when --grab asks for it.
    const auto saveWindow = [&](const QString& name) {
        if (!grabDir.isEmpty())
            rig.page->window()->grab().save(grabDir + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    if (!rig.start(size))
        return 1;
    VendralClient& client = rig.page->client();
    std::printf("window %dx%d, %d states per stream, one every %d ms\n", size.width(), size.height(), states,
                kStateGapMs);
    std::printf("before the first stream: VmHWM %.1f MB, VmRSS %.1f MB\n", mb(statusKb("VmHWM")),
                mb(statusKb("VmRSS")));

    // The paint that shows the stream's last state.
    int wantedMark = -1;
    qint64 lastMarkPaintedNs = 0;
    app.window = rig.page.get();
    app.after = [&] {
        if (lastMarkPaintedNs == 0 && markOf(client.room()) == wantedMark && client.queuedRoomCount() == 0)
            lastMarkPaintedNs = monotonicNs();
    };

    const QList<Stream> streams{
        {"closed", "drawer closed", false, 0}, {"chat", "chat open", true, 0}, {"log", "log open", true, 1}};
    double longestOfAll = 0;
    double longestCpuOfAll = 0;
    int over100OfAll = 0;
    bool allShown = true;
    int firstMark = 1;
    for (const Stream& s : streams) {
        if (!only.isEmpty() && only != QLatin1String(s.key))
            continue;
        if (s.drawerOpen) {
            rig.page->openEndDrawer();
            rig.page->onGameDrawerTabChanged(s.tab);
        } else {
            rig.page->closeEndDrawer();
        }
        // The drawer's slide and the previous stream's last notices settle first.
        waitUntil([] { return false; }, 1000);

        const quint64 unreadBefore = client.socket() ? client.socket()->supersededCount() : 0;
        LoopWatch watch;
        rig.peer.clearReports();
        watch.start();
        app.watchBeatsOf(watch.heartbeat());
        lastMarkPaintedNs = 0;
        wantedMark = firstMark + states - 1;
        rig.peer.send(QJsonObject{{"cmd", "streamAlternating"},
                                  {"count", states},
                                  {"gapMs", kStateGapMs},
                                  {"firstMark", firstMark}});
        // Run alone, a stream starts before the client is in a room, and the drawer opens
        // only in one. Its opening is timed on its own; the stream's figures start after it.
        if (s.drawerOpen && !rig.page->isEndDrawerOpen()) {
            waitUntil([&] { return client.room() != nullptr; }, 20000);
            const qint64 openStart = monotonicNs();
            rig.page->openEndDrawer();
            rig.page->onGameDrawerTabChanged(s.tab);
            std::printf("%s: opening the drawer on the stream's room took %.1f ms\n", s.name,
                        double(monotonicNs() - openStart) / 1e6);
            watch.start();
            app.watchBeatsOf(watch.heartbeat());
        }
        if (!waitUntil([&] { return rig.peer.has(QStringLiteral("streamEnded")); }, states * 400 + 20000)) {
            std::printf("the stream did not end\n");
            return 1;
        }
        if (firstMark == 1)
            if (const auto sizes = rig.peer.waitFor(QStringLiteral("alternatingSizes"), 0))
                std::printf("a room as sent: %.0f kB of emoji, %.0f kB of marked letters\n",
                            sizes->value("emojiBytes").toDouble() / 1024,
                            sizes->value("marksBytes").toDouble() / 1024);
        firstMark += states;
        const auto ended = rig.peer.waitFor(QStringLiteral("streamEnded"), 0);
        const double widestGapMs = ended ? ended->value("widestGapMs").toDouble() : -1;
        const qint64 endNs = monotonicNs();
        const int queuedAtEnd = client.queuedRoomCount();
        const quint64 unread = (client.socket() ? client.socket()->supersededCount() : 0) - unreadBefore;
        // The stream lasts, for the window, until it shows the last state.
        const bool shown = waitUntil([&] { return lastMarkPaintedNs != 0; }, 120000);
        const Span during = spanOf(watch);
        saveWindow(QLatin1String(s.key));
        std::printf("%s: the end drawer is %s at the stream's end\n", s.name,
                    rig.page->isEndDrawerOpen() ? "open" : "closed");
        const double toLastPaintMs = shown ? double(lastMarkPaintedNs - endNs) / 1e6 : -1;
        LoopWatch after;
        after.start();
        waitUntil([] { return false; }, kAfterMs);
        const Span settled = spanOf(after);
        saveWindow(QLatin1String(s.key) + QStringLiteral("-settled"));

        printSpan(s.name, "from the stream's start to the paint of its last state", during);
        std::printf("%s: the server's widest gap between two states: %.0f ms\n", s.name, widestGapMs);
        std::printf("%s: states queued at the stream's end: %d; from its end to the paint of its last state: "
                    "%.0f ms%s\n",
                    s.name, queuedAtEnd, toLastPaintMs, shown ? "" : " (never shown)");
        std::printf("%s: states left unread (a newer one came before they were read): %llu of %d\n", s.name,
                    static_cast<unsigned long long>(unread), states);
        printSpan(s.name, "the 3 s after", settled);
        app.printLongTurns(s.name, 8);
        std::printf("%s: the longest span between two heartbeats in the main thread's CPU time: %.1f ms\n",
                    s.name, app.longestCpuMs());
        longestCpuOfAll = std::max(longestCpuOfAll, app.longestCpuMs());
        app.watchBeatsOf(nullptr);
        longestOfAll = std::max({longestOfAll, during.longestWaitMs, settled.longestWaitMs});
        over100OfAll += during.waitsOver100 + settled.waitsOver100;
        allShown = allShown && shown;
    }
    std::printf("event-loop waits over 100 ms in all: %d\n", over100OfAll);
    std::printf("peak memory of the whole run (VmHWM): %.1f MB\n", mb(statusKb("VmHWM")));
    std::printf("the longest span between two heartbeats in the main thread's CPU time, in all: %.1f ms\n",
                longestCpuOfAll);
    std::printf("longest_wait_ms: %.1f\n", longestOfAll);
    return allShown ? 0 : 1;
}
