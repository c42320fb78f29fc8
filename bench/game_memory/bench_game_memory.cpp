// The peak memory (VmHWM) of the real program in a three-player game: the vendral binary,
// with no sound device, started signed in against the scripted game server, which seats it
// as host with two bots and plays every seat until the points goal ends the game; the
// program shows the turns, ends its own, and shows the result. One game offscreen, then one
// in a real X window (its own Xvfb, 1920x1080x24, and its own session bus, as a desktop has),
// each with the split of its memory where it was largest. Then a long session of the real
// window, walked twice (session_walk.h): the peak after each pass with the split of the
// memory and what the picture caches hold. Prints figures and asserts nothing; the last line
// is the session's peak RSS in MB (MiB), or the one game's when only it runs.
//
//   bench_game_memory                     both games and the session, each program's peak RSS
//   bench_game_memory --only offscreen    one of them (offscreen, window or session)
//   bench_game_memory --passes 3          the session walked three times (twice by default),
//                                         to tell a heap that grows from one that settled
//   bench_game_memory --heaptrack FILE    the game in the real window with the program under
//                                         heaptrack, its record written to FILE (.zst added)

#include "bench_children.h"
#include "memory_split.h"
#include "program_memory.h"
#include "session_walk.h"
#include "support/socketio_peer_process.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kConnectLimitMs = 20000;
constexpr int kGameLimitMs = 45000;
constexpr int kResultShownMs = 3000;
// heaptrack slows every allocation: the limits stretch by this.
constexpr int kHeaptrackSlowdown = 4;
// How often the program's resident size is looked at; its split is read at each new high.
constexpr int kSampleMs = 200;
constexpr QSize kScreen(1920, 1080);

enum class Screen { Offscreen, Window };

struct GameRun {
    bool finished = false;
    QString failure; // why the game could not be played
    double seconds = 0;
    long peakKb = -1; // VmHWM
    long endKb = -1;
    MemorySplit atPeak; // read when the sampled resident size was largest
    QString summary;
};

// Waits `ms` while looking at the program's memory, or until `done` holds.
template <typename Done> bool watch(qint64 pid, GameRun& run, int ms, Done done)
{
    long highKb = 0;
    QElapsedTimer sampled;
    const bool held = QTest::qWaitFor(
        [&] {
            if (done())
                return true;
            if (!sampled.isValid() || sampled.elapsed() >= kSampleMs) {
                sampled.start();
                const long rssKb = statusKb(pid, "VmRSS");
                if (rssKb > highKb && rssKb > run.atPeak.rssKb) {
                    highKb = rssKb;
                    run.atPeak = readMemorySplit(pid);
                }
            }
            return false;
        },
        ms);
    return held;
}

GameRun playGame(Screen display, const QString& heaptrackFile)
{
    GameRun run;
    QTemporaryDir home;
    const QString dataHome = home.path() + QStringLiteral("/data");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writeSignedInSettings(dataHome)) {
        run.failure = QStringLiteral("the settings could not be written under ") + dataHome;
        return run;
    }

    XvfbServer xserver;
    SessionBus bus;
    if (display == Screen::Window) {
        if (!xserver.start(kScreen, 24)) {
            run.failure = xserver.errorText();
            return run;
        }
        if (!bus.start()) {
            run.failure = QStringLiteral("no session bus (dbus-daemon) could be started");
            return run;
        }
    }

    SocketIoPeerProcess server(QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js"));
    if (!server.start(QJsonObject{{"autoGame", QJsonObject{{"bots", 2}}},
                                  {"goal", 8},
                                  {"botDelayMs", 300},
                                  {"speedFactor", 0.6}})) {
        run.failure = QStringLiteral("the game server did not start");
        return run;
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display == Screen::Window) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), xserver.display());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.remove(QStringLiteral("XAUTHORITY"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    leadOwnGroup(program);
    const QStringList programArgs{QStringLiteral("--server"), server.url()};
    if (heaptrackFile.isEmpty())
        program.start(QStringLiteral(VENDRAL_APP_BINARY), programArgs);
    else
        program.start(QStringLiteral("heaptrack"),
                      QStringList{QStringLiteral("-o"), heaptrackFile, QStringLiteral(VENDRAL_APP_BINARY)} +
                          programArgs);
    if (!program.waitForStarted(5000)) {
        run.failure = QStringLiteral("the program did not start: ") + program.errorString();
        return run;
    }

    // Under heaptrack the program is a child of its script, beside heaptrack's interpreter.
    const auto programPid = [&]() -> qint64 {
        if (heaptrackFile.isEmpty())
            return program.processId();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(program.processId()));
        if (!children.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& child : children.readAll().trimmed().split(' '))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(child)))
                    .canonicalFilePath() == QFileInfo(QStringLiteral(VENDRAL_APP_BINARY)).canonicalFilePath())
                return child.toLongLong();
        return 0;
    };
    QElapsedTimer clock;
    clock.start();
    const int slowdown = heaptrackFile.isEmpty() ? 1 : kHeaptrackSlowdown;
    const bool connected =
        server.waitFor(QStringLiteral("connection"), kConnectLimitMs * slowdown).has_value();
    const qint64 pid = programPid();
    run.finished =
        connected && watch(pid, run, kGameLimitMs * slowdown, [&] {
            const QList<QJsonObject> states = server.reports(QStringLiteral("state"));
            return (!states.isEmpty() && states.last().value("phase") == QLatin1String("finished")) ||
                   program.state() == QProcess::NotRunning;
        });
    run.seconds = double(clock.elapsed()) / 1000.0;
    watch(pid, run, kResultShownMs, [] { return false; });
    run.peakKb = statusKb(pid, "VmHWM");
    run.endKb = statusKb(pid, "VmRSS");

    int turnsEnded = 0, requests = 0;
    for (const QJsonObject& r : server.reports(QStringLiteral("event"))) {
        ++requests;
        if (r.value("name").toString() == QLatin1String("turn:end"))
            ++turnsEnded;
    }
    const QList<QJsonObject> states = server.reports(QStringLiteral("state"));
    const QJsonObject last = states.isEmpty() ? QJsonObject() : states.last();
    run.summary = QStringLiteral("%1 after %2 s, %3 room states, round %4, scores %5; the program sent %6 "
                                 "requests and ended %7 of its turns")
                      .arg(run.finished ? QStringLiteral("finished") : QStringLiteral("not finished"))
                      .arg(run.seconds, 0, 'f', 1)
                      .arg(states.size())
                      .arg(last.value("round").toInt())
                      .arg(QString::fromUtf8(
                          QJsonDocument(last.value("scores").toArray()).toJson(QJsonDocument::Compact)))
                      .arg(requests)
                      .arg(turnsEnded);

    // Asked the way a desktop asks; heaptrack's script then writes its record and ends.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    program.waitForFinished(heaptrackFile.isEmpty() ? 5000 : 60000);
    endGroup(program);
    server.stop();
    return run;
}

void printRun(const char* name, const GameRun& run)
{
    if (!run.failure.isEmpty()) {
        std::printf("%s: %s\n", name, qPrintable(run.failure));
        return;
    }
    std::printf("%s game: %s\n", name, qPrintable(run.summary));
    printMemorySplit(qPrintable(QStringLiteral("%1 split at the largest sample").arg(QLatin1String(name))),
                     run.atPeak);
    std::printf("%s: peak %.1f MB, at the end %.1f MB\n", name, double(run.peakKb) / 1024.0,
                double(run.endKb) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    installInterruptHandler();
    const QStringList args = app.arguments();
    const qsizetype heaptrackAt = args.indexOf(QStringLiteral("--heaptrack"));
    const QString heaptrackFile = heaptrackAt > 0 ? args.value(heaptrackAt + 1) : QString();
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 ? args.value(onlyAt + 1) : QString();
    const qsizetype passesAt = args.indexOf(QStringLiteral("--passes"));
    const int passes = passesAt > 0 ? std::max(2, args.value(passesAt + 1).toInt()) : 2;

    if (!heaptrackFile.isEmpty()) {
        const GameRun run = playGame(Screen::Window, heaptrackFile);
        printRun("window (heaptrack)", run);
        std::printf("heaptrack record: %s (heaptrack_print or heaptrack_gui reads it)\n",
                    qPrintable(heaptrackFile));
        return run.finished ? 0 : 1;
    }
    GameRun offscreen, window;
    SessionRun session, sessionAt2;
    const auto wanted = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    if (wanted("offscreen")) {
        offscreen = playGame(Screen::Offscreen, {});
        printRun("offscreen", offscreen);
    }
    if (wanted("window")) {
        window = playGame(Screen::Window, {});
        printRun("window", window);
    }
    if (wanted("session")) {
        session = walkSession(
            SessionScreen{QSize(2560, 1440), 1, {{1024, 600}, {1366, 768}, {1920, 1080}, {2560, 1440}}},
            passes);
        printSession("session", session);
        sessionAt2 = walkSession(SessionScreen{QSize(3840, 2160), 2, {{1920, 1080}}}, passes);
        printSession("session at ratio 2", sessionAt2);
    }
    if (wanted("offscreen"))
        std::printf("offscreen_peak_rss_mb: %.1f\n", double(offscreen.peakKb) / 1024.0);
    if (wanted("window"))
        std::printf("window_game_peak_rss_mb: %.1f (goal: at most 150 MB)\n", double(window.peakKb) / 1024.0);
    bool played = (!wanted("offscreen") || (offscreen.finished && offscreen.peakKb > 0)) &&
                  (!wanted("window") || (window.finished && window.peakKb > 0));
    if (wanted("session")) {
        const auto added = [](const SessionRun& run) {
            return run.passes.size() < 2 ? -1.0
                                         : double(run.passes[1].peakKb - run.passes[0].peakKb) / 1024.0;
        };
        const auto peak = [](const SessionRun& run) {
            return run.passes.isEmpty() ? -1.0 : double(run.passes.last().peakKb) / 1024.0;
        };
        std::printf("session: the second pass added %.1f MB at ratio 1, %.1f MB at ratio 2 (goal: nothing)\n",
                    added(session), added(sessionAt2));
        std::printf("session_at_ratio_2_peak_rss_mb: %.1f\n", peak(sessionAt2));
        std::printf("goal for the session's peak: at most 160 MB\n");
        std::printf("session_peak_rss_mb: %.1f\n", peak(session));
        played = played && session.failure.isEmpty() && session.passes.size() == passes &&
                 sessionAt2.failure.isEmpty() && sessionAt2.passes.size() == passes;
    } else {
        const GameRun& headline = only == QLatin1String("offscreen") ? offscreen : window;
        std::printf("peak_rss_mb: %.1f\n", double(headline.peakKb) / 1024.0);
    }
    return played ? 0 : 1;
}
