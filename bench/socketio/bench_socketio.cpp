// Event round trips per second over Socket.IO on loopback: our EventSocket against the npm
// socket.io-client on Node, both talking to the same npm socket.io 4.8 echo server
// (echo_server.js) over WebSocket, one event in flight at a time. Then what one full
// five-player "room:update" costs from its frame to the room applied and notified by
// VendralClient, and the same room pushed over the real socket and read into records.
// The bench starts and stops the server and both clients itself, each client in a process
// of its own; everything stays on 127.0.0.1. Last line: "ratio: <ours/node>".
//
//   bench_socketio [measure-ms] [warmup-ms]
//   bench_socketio rooms [frames]   only the pushed-room figures (for a profiler)
//   bench_socketio client <port> <warmup-ms> <measure-ms>   one run of our client
// Needs node on PATH and `npm ci --prefix bench/socketio` once.

#include "bench_full_room.h"
#include "client_event_access.h"

#include "models/game_models.h"
#include "platform/clock.h"
#include "platform/socket/event_socket.h"
#include "services/session/vendral_client.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Runs the event loop until `done` or the timeout; false on timeout.
template <class Done> bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

struct EchoServer {
    QProcess process;
    int port = 0;

    bool start(const QString& dir)
    {
        process.setWorkingDirectory(dir);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("node"), {QStringLiteral("echo_server.js")});
        if (!process.waitForStarted(10000))
            return false;
        QByteArray out;
        const bool ok = waitFor(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains('\n') || process.state() == QProcess::NotRunning;
            },
            15000);
        if (!ok || !out.startsWith("port "))
            return false;
        port = out.mid(5).trimmed().toInt();
        return port > 0;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel(); // the server ends when its stdin closes
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// CPU time of this whole process, in microseconds.
double processCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

struct RoundTrips {
    long count = 0;
    double elapsedMs = 0;
    double cpuUsPerTrip = -1; // this process's CPU per round trip; ours only
    double perSecond() const { return elapsedMs > 0 ? count * 1000.0 / elapsedMs : 0; }
};

EventSocketOptions optionsFor(int port)
{
    EventSocketOptions o;
    o.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    o.transports = {QStringLiteral("websocket")};
    o.reconnection = false;
    return o;
}

// Serial round trips of our client: the next ping leaves from the pong handler, as the
// Node client does, after a warm-up of the same loop. The loop runs as the application's
// does (QEventLoop::exec, waiting in the system until something happens), not in steps of
// processEvents, which would add a turn of the loop to every trip.
std::optional<RoundTrips> ourRoundTrips(int port, int warmupMs, int measureMs)
{
    EventSocket socket(optionsFor(port));
    QEventLoop loop;
    bool failed = false;
    socket.on(QStringLiteral("connect_error"), [&](const QJsonArray& args) {
        std::fprintf(stderr, "bench_socketio: connect_error %s\n",
                     qPrintable(args.isEmpty() ? QString() : args.at(0).toString()));
        failed = true;
        loop.quit();
    });
    QJsonObject payload{{"seq", 0}, {"text", "ping"}};
    int seq = 0;
    bool measuring = false;
    bool done = false;
    SteadyClock::time_point warmupEnd;
    SteadyClock::time_point start;
    double startCpu = 0;
    RoundTrips result;
    socket.on(QStringLiteral("bench:pong"), [&](const QJsonArray&) {
        const auto now = SteadyClock::now();
        if (!measuring) {
            if (now >= warmupEnd) {
                measuring = true;
                start = now;
                startCpu = processCpuUs();
                result.count = 0;
            }
        } else {
            ++result.count;
            const double elapsed = std::chrono::duration<double, std::milli>(now - start).count();
            if (elapsed >= measureMs) {
                result.elapsedMs = elapsed;
                result.cpuUsPerTrip = (processCpuUs() - startCpu) / double(result.count);
                done = true;
                loop.quit();
                return;
            }
        }
        payload.insert(QStringLiteral("seq"), ++seq);
        socket.emitEvent(QStringLiteral("bench:ping"), QJsonArray{payload});
    });
    socket.on(QStringLiteral("connect"), [&](const QJsonArray&) {
        warmupEnd = SteadyClock::now() + std::chrono::milliseconds(warmupMs);
        socket.emitEvent(QStringLiteral("bench:ping"), QJsonArray{payload});
    });
    socket.connect();
    QTimer::singleShot(warmupMs + measureMs + 20000, &loop, &QEventLoop::quit);
    loop.exec();
    socket.disconnect();
    if (!done || failed)
        return std::nullopt;
    return result;
}

// One client run in a process of its own, which prints "roundtrips <count> <elapsed-ms>
// [<cpu-us-per-trip>]". Both clients are measured this way, so that neither shares its
// process with the bench's own bookkeeping.
std::optional<RoundTrips> clientProcessRoundTrips(const QString& program, const QStringList& args,
                                                  const QString& dir, int warmupMs, int measureMs,
                                                  const QProcessEnvironment& env)
{
    QProcess client;
    client.setWorkingDirectory(dir);
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, args);
    if (!client.waitForStarted(10000) || !client.waitForFinished(warmupMs + measureMs + 30000)) {
        client.kill();
        client.waitForFinished(5000);
        return std::nullopt;
    }
    const QList<QByteArray> words = client.readAllStandardOutput().trimmed().split(' ');
    if (client.exitCode() != 0 || words.size() < 3 || words.at(0) != "roundtrips")
        return std::nullopt;
    RoundTrips r{words.at(1).toLong(), words.at(2).toDouble()};
    if (words.size() > 3)
        r.cpuUsPerTrip = words.at(3).toDouble();
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// From the text of one Socket.IO EVENT frame ("42[...]") to the room applied by VendralClient
// and its change notified: the frame's JSON parse (the socket's step), then the client's
// event entry, which reads the room and, with its queue idle, applies and notifies it at once.
// A manual clock lets the pacing wait after each room run out without real sleeping.
std::vector<double> frameToAppliedUs(const QByteArray& roomJson, int samples)
{
    const QByteArray frame = "42[\"room:update\"," + roomJson + "]";
    ManualClock clock;
    VendralClient client(clock);
    SteadyClock::time_point notified;
    long notifications = 0;
    QObject::connect(&client, &VendralClient::changed, [&] {
        notified = SteadyClock::now();
        ++notifications;
    });
    std::vector<double> out;
    out.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        const long before = notifications;
        const RoomPtr previous = client.room();
        const auto start = SteadyClock::now();
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(frame.constData() + 2, frame.size() - 2));
        QJsonArray args = doc.array();
        const QString name = args.takeAt(0).toString();
        VendralClientTestAccess::handleEvent(client, name, args);
        if (notifications == before || client.room() == previous) {
            std::fprintf(stderr, "bench_socketio: the room was not applied at once (sample %d)\n", i);
            return {};
        }
        out.push_back(std::chrono::duration<double, std::micro>(notified - start).count());
        // Let the settle and pacing waits of this room run out before the next frame.
        for (int guard = 0; guard < 1000 && clock.advanceToNext(); ++guard)
            QCoreApplication::processEvents();
    }
    return out;
}

struct Pushed {
    double wallUs = 0; // per frame, from the first frame's arrival to the last one read
    double cpuUs = 0;  // this process's CPU time per frame over the same span
};

// The same room pushed by the server over the real socket: `count` frames in one burst,
// each read into records by the handler. The wall time per frame is bounded by how fast the
// server sends; the CPU time per frame is what this client spends on one frame.
std::optional<Pushed> pushedRoom(int port, const QByteArray& roomJson, int count)
{
    EventSocket socket(optionsFor(port));
    const QJsonObject room = QJsonDocument::fromJson(roomJson).object();
    const std::optional<QString> me = QString::fromLatin1(benchroom::kMySeatId);
    int received = 0;
    bool failed = false;
    SteadyClock::time_point first;
    SteadyClock::time_point last;
    double firstCpu = 0;
    double lastCpu = 0;
    socket.on(QStringLiteral("connect_error"), [&](const QJsonArray&) { failed = true; });
    socket.on(QStringLiteral("room:update"), [&](const QJsonArray& args) {
        const auto now = SteadyClock::now();
        if (received == 0) {
            first = now;
            firstCpu = processCpuUs();
        }
        try {
            const RoomPtr r = RoomState::fromMap(args.at(0).toObject(), me);
            if (r->players.size() != 5)
                failed = true;
        } catch (const FormatError&) {
            failed = true;
        }
        last = SteadyClock::now();
        lastCpu = processCpuUs();
        ++received;
    });
    bool connected = false;
    socket.on(QStringLiteral("connect"), [&](const QJsonArray&) { connected = true; });
    socket.connect();
    if (!waitFor([&] { return connected || failed; }, 20000) || failed)
        return std::nullopt;
    // A warm-up burst first, then the measured one.
    socket.emitEvent(QStringLiteral("bench:room"), QJsonArray{room, 20});
    if (!waitFor([&] { return received >= 20 || failed; }, 20000) || failed)
        return std::nullopt;
    received = 0;
    socket.emitEvent(QStringLiteral("bench:room"), QJsonArray{room, count});
    const bool ok = waitFor([&] { return received >= count || failed; }, 60000);
    socket.disconnect();
    if (!ok || failed || count < 2)
        return std::nullopt;
    // The first frame's arrival starts the clock, so count the gaps after it.
    return Pushed{std::chrono::duration<double, std::micro>(last - first).count() / double(count - 1),
                  (lastCpu - firstCpu) / double(count - 1)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the session client must not touch real settings
    const QStringList args = app.arguments();
    // One measured client run of ours, started by the bench below.
    if (args.size() == 5 && args.at(1) == QLatin1String("client")) {
        const auto r = ourRoundTrips(args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt());
        if (!r)
            return 1;
        std::printf("roundtrips %ld %.3f %.2f\n", r->count, r->elapsedMs, r->cpuUsPerTrip);
        return 0;
    }
    const bool roomsOnly = args.size() > 1 && args.at(1) == QLatin1String("rooms");
    const int roomFrames = roomsOnly && args.size() > 2 ? std::max(2, args.at(2).toInt()) : 200;
    const int measureMs = args.size() > 1 && !roomsOnly ? std::max(200, args.at(1).toInt()) : 2000;
    const int warmupMs = args.size() > 2 && !roomsOnly ? std::max(0, args.at(2).toInt()) : 500;

    const QString dir = QStringLiteral(VENDRAL_BENCH_SOCKETIO_DIR);
    if (!QFileInfo::exists(dir + QStringLiteral("/node_modules/socket.io-client/package.json"))) {
        std::fprintf(stderr, "bench_socketio: run `npm ci --prefix %s` first\n",
                     qPrintable(QDir::toNativeSeparators(dir)));
        return 1;
    }

    EchoServer server;
    if (!server.start(dir)) {
        std::fprintf(stderr, "bench_socketio: the echo server did not start (is node on PATH?)\n");
        server.stop();
        return 1;
    }
    const QByteArray roomJson = benchroom::fullRoomJson();
    if (roomsOnly) {
        const auto pushed = pushedRoom(server.port, roomJson, roomFrames);
        server.stop();
        if (!pushed)
            return 1;
        std::printf("room:update pushed over the socket (burst of %d): %.1f us per frame, %.1f us CPU\n",
                    roomFrames, pushed->wallUs, pushed->cpuUs);
        return 0;
    }
    std::printf("echo server on 127.0.0.1:%d; %d ms measured after %d ms warm-up, one event in flight\n",
                server.port, measureMs, warmupMs);

    // The clients take turns, Node first, for several passes, and each side's median pass
    // counts: a loaded machine moves single passes a lot, and turns spread that over both sides.
    // The third client is ours again under Qt's own event loop instead of GLib's
    // (QT_NO_GLIB=1), an experiment: with GLib every write arms and disarms the socket's write
    // notifier, and each of those wakes the loop once more (an eventfd write, read and poll).
    constexpr int kPasses = 5;
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList clientArgs = {QString::number(server.port), QString::number(warmupMs),
                                    QString::number(measureMs)};
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment noGlib = env;
    noGlib.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    std::vector<RoundTrips> ours, node, unixLoop;
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto n = clientProcessRoundTrips(QStringLiteral("node"),
                                               QStringList{QStringLiteral("node_client.js")} + clientArgs,
                                               dir, warmupMs, measureMs, env);
        const auto o = clientProcessRoundTrips(self, QStringList{QStringLiteral("client")} + clientArgs, dir,
                                               warmupMs, measureMs, env);
        const auto u = clientProcessRoundTrips(self, QStringList{QStringLiteral("client")} + clientArgs, dir,
                                               warmupMs, measureMs, noGlib);
        if (!n || !o || !u) {
            std::fprintf(stderr, "bench_socketio: a round-trip run failed (%s)\n",
                         !n ? "node client" : "our client");
            server.stop();
            return 1;
        }
        node.push_back(*n);
        ours.push_back(*o);
        unixLoop.push_back(*u);
    }
    auto middle = [](std::vector<RoundTrips> v) {
        std::sort(v.begin(), v.end(),
                  [](const RoundTrips& a, const RoundTrips& b) { return a.perSecond() < b.perSecond(); });
        return v[v.size() / 2];
    };
    const RoundTrips ourBest = middle(ours), nodeBest = middle(node), unixBest = middle(unixLoop);
    for (size_t i = 0; i < ours.size(); ++i)
        std::printf("pass %zu: ours %.0f/s (%.1f us CPU per trip), ours without GLib %.0f/s (%.1f us), "
                    "node %.0f/s\n",
                    i + 1, ours[i].perSecond(), ours[i].cpuUsPerTrip, unixLoop[i].perSecond(),
                    unixLoop[i].cpuUsPerTrip, node[i].perSecond());

    const std::vector<double> applied = frameToAppliedUs(roomJson, 200);
    const auto pushed = pushedRoom(server.port, roomJson, roomFrames);
    server.stop();

    std::printf("room:update frame (%lld bytes) to applied and notified by VendralClient: median %.1f us "
                "(%zu frames)\n",
                static_cast<long long>(roomJson.size()), median(applied), applied.size());
    if (pushed)
        std::printf("room:update pushed over the socket, read into records (burst of %d): %.1f us per frame, "
                    "of it %.1f us CPU in this client\n",
                    roomFrames, pushed->wallUs, pushed->cpuUs);
    else
        std::printf("room:update pushed over the socket: run failed\n");
    std::printf("round trips per second (median of %d passes): ours %.0f (%ld in %.0f ms), node "
                "socket.io-client %.0f (%ld in %.0f ms)\n",
                kPasses, ourBest.perSecond(), ourBest.count, ourBest.elapsedMs, nodeBest.perSecond(),
                nodeBest.count, nodeBest.elapsedMs);
    std::printf("experiment, ours under Qt's own event loop (QT_NO_GLIB=1): %.0f round trips per second "
                "(%.2f of node)\n",
                unixBest.perSecond(),
                nodeBest.perSecond() > 0 ? unixBest.perSecond() / nodeBest.perSecond() : 0.0);
    std::printf("ratio: %.2f\n", nodeBest.perSecond() > 0 ? ourBest.perSecond() / nodeBest.perSecond() : 0.0);
    return 0;
}
