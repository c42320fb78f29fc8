/*
 * Runs the program under a private X server, session bus and game server, drives it through stdin
 * commands and records its memory over one or more passes. walkSession builds a temporary home and
 * environment and starts everything. In each pass a Walker plays the practice game, opens the
 * guide and plays a served game at several window sizes. Every wait goes through waitUntil, which
 * reads the program's output and samples its RSS at most once per kSampleMs, keeping the smaps
 * split, the phase and the program's cache report at the highest sample. printSession reports each
 * pass.
 */
#include "session_walk.h"

#include "bench_children.h"
#include "program_memory.h"
#include "support/socketio_peer_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Least gap between two RSS samples, so polling does not reread /proc on every turn.
constexpr int kSampleMs = 200;
constexpr int kConnectLimitMs = 20000;
// Time the served game gets to reach "finished" after the sizes have been shown.
constexpr int kGameLimitMs = 60000;
// A practice step not taken in this time is given up (the walk goes on without it).
constexpr int kPracticeStepLimitMs = 12000;
// The practice counts as played to its end once this many steps have moved on.
constexpr int kPracticeSteps = 18;
// How long each size is shown; the backdrop is blurred off the window's thread meanwhile.
constexpr int kSizeShownMs = 3000;

struct Place {
    int monitor;
    QSize size;
};
const Place kHome{0, {1920, 1080}};

// A token "name=value" of a line the program wrote, empty when absent.
QByteArray field(const QByteArray& line, const QByteArray& name)
{
    // Splits on single spaces; field("state practice=3 size=800x600", "practice") gives "3", and
    // the "name=" prefix keeps "practices=" from matching.
    for (const QByteArray& word : line.split(' '))
        if (word.startsWith(name + '='))
            return word.mid(name.size() + 1);
    return {};
}

// Holds references to the program and server, which must outlive it, and fills one SessionPass at
// a time with the highest RSS seen in it.
class Walker {
public:
    Walker(QProcess& program, SocketIoPeerProcess& server, QList<QSize> sizes)
        : m_program(program), m_server(server), m_sizes(std::move(sizes))
    {
    }

    void setPid(qint64 pid) { m_pid = pid; }
    bool running() const { return m_program.state() == QProcess::Running; }

    // Each command is one newline-ended line on the program's stdin.
    void send(const QByteArray& command) { m_program.write(command + '\n'); }

    // Waits `ms` or until `done`, sampling the program's memory on the way.
    bool waitUntil(int ms, const std::function<bool()>& done = {})
    {
        // qWaitFor runs the event loop between polls so QProcess can take in output. The result is
        // true when `done` holds or the program has stopped, false on timeout; without `done` it
        // waits all of `ms`.
        return QTest::qWaitFor(
            [&] {
                readLines();
                if (!running())
                    return true;
                sample();
                return done && done();
            },
            ms);
    }

    // The program's "state ..." line now (empty when it did not answer).
    QByteArray state()
    {
        // Cleared first so an earlier line is not taken as the answer; stays empty if none comes
        // within 3 s.
        m_state.clear();
        send("report");
        waitUntil(3000, [&] { return !m_state.isEmpty(); });
        return m_state;
    }

    void place(const Place& where)
    {
        send(QByteArray("place ") + QByteArray::number(where.monitor) + ' ' +
             QByteArray::number(where.size.width()) + ' ' + QByteArray::number(where.size.height()));
    }

    void startPass()
    {
        // Resets the high mark so each pass finds its own largest sample.
        m_pass = SessionPass();
        m_highKb = 0;
    }
    SessionPass& pass() { return m_pass; }

    QByteArray caches()
    {
        m_memory.clear();
        send("memory");
        waitUntil(3000, [&] { return !m_memory.isEmpty(); });
        return m_memory;
    }

    // Each round reads the step, sends "practice-step" and waits until the reported step differs,
    // resending every 1.5 s. The loop ends on "none", no answer, a timeout or the program
    // stopping.
    void playPractice()
    {
        m_phase = QStringLiteral("the practice game");
        send("practice");
        // Each state() call itself waits up to 3 s for a report, so this condition is a chain of
        // report requests.
        waitUntil(5000, [&] { return field(state(), "practice") != "none"; });
        int step = field(state(), "practice").toInt();
        while (running()) {
            const QByteArray now = field(state(), "practice");
            if (now == "none" || now.isEmpty())
                break;
            step = now.toInt();
            send("practice-step");
            QElapsedTimer tried;
            tried.start();
            // The market lets a tap in only once the last flight landed: tried again until the
            // step moves on.
            const bool moved = waitUntil(kPracticeStepLimitMs, [&] {
                const QByteArray after = field(state(), "practice");
                if (after != QByteArray::number(step))
                    return true;
                if (tried.elapsed() > 1500) {
                    send("practice-step");
                    tried.restart();
                }
                return false;
            });
            if (!moved)
                break;
            ++m_pass.practiceSteps;
        }
        m_pass.practiceDone = m_pass.practiceSteps >= kPracticeSteps;
        // Leaves the practice with "back" if it was given up midway.
        if (field(state(), "practice") != "none") {
            send("back");
            waitUntil(3000, [&] { return field(state(), "practice") == "none"; });
        }
        waitUntil(1000);
    }

    void readGuide()
    {
        m_phase = QStringLiteral("the guide");
        send("guide");
        // The guide counts as open while "routes" is positive and as closed once it is 0 again.
        waitUntil(5000, [&] { return field(state(), "routes").toInt() > 0; });
        waitUntil(2500);
        send("back");
        waitUntil(3000, [&] { return field(state(), "routes").toInt() == 0; });
    }

    void playGame()
    {
        // Reports already received are counted first, so phase() looks only at newer ones and not
        // at an earlier pass's "finished".
        const qsizetype before = m_server.reports(QStringLiteral("state")).size();
        m_phase = QStringLiteral("the game at 1920x1080");
        m_server.send(QJsonObject{{"cmd", "newGame"}});
        const auto phase = [&]() -> QString {
            const QList<QJsonObject> states = m_server.reports(QStringLiteral("state"));
            return states.size() > before ? states.last().value("phase").toString() : QString();
        };
        waitUntil(10000, [&] { return phase() == QLatin1String("playing"); });
        waitUntil(6000);
        // Each size is shown for kSizeShownMs; the size the program reports is recorded, which may
        // differ from the one asked for.
        for (const QSize& size : m_sizes) {
            place(Place{0, size});
            m_phase = QStringLiteral("the game at %1x%2").arg(size.width()).arg(size.height());
            waitUntil(kSizeShownMs);
            m_pass.sizesShown << QString::fromLatin1(field(state(), "size"));
        }
        place(kHome);
        m_phase = QStringLiteral("the game back at 1920x1080");
        // running() is checked too because waitUntil also returns true when the program stops.
        m_pass.gameFinished =
            waitUntil(kGameLimitMs, [&] { return phase() == QLatin1String("finished"); }) && running();
        waitUntil(3000);
    }

private:
    // Only the latest state and memory lines are kept; the first memory line after a new peak is
    // also stored as the caches at that peak.
    void readLines()
    {
        while (m_program.canReadLine()) {
            const QByteArray line = m_program.readLine().trimmed();
            if (line.startsWith("state "))
                m_state = line;
            else if (line.startsWith("memory ")) {
                m_memory = line;
                if (m_peakMemoryAsked) {
                    m_pass.cachesAtPeak = line;
                    m_peakMemoryAsked = false;
                }
            }
        }
    }

    void sample()
    {
        // m_sampled starts invalid, so the first call always samples.
        if (m_sampled.isValid() && m_sampled.elapsed() < kSampleMs)
            return;
        m_sampled.start();
        const long rssKb = statusKb(m_pid, "VmRSS");
        // statusKb gives -1 on failure, which never beats the high mark. A new high replaces the
        // stored split and phase and asks the program for its caches.
        if (rssKb > m_highKb) {
            m_highKb = rssKb;
            m_pass.atPeak = readMemorySplit(m_pid);
            m_pass.phaseAtPeak = m_phase;
            m_peakMemoryAsked = true;
            send("memory");
        }
    }

    QProcess& m_program;
    SocketIoPeerProcess& m_server;
    QList<QSize> m_sizes;
    qint64 m_pid = 0;
    SessionPass m_pass;
    long m_highKb = 0;
    QElapsedTimer m_sampled;
    QByteArray m_state;
    QByteArray m_memory;
    bool m_peakMemoryAsked = false;
    QString m_phase;
};

} // namespace

SessionRun walkSession(const SessionScreen& screen, int passes)
{
    SessionRun run;
    QTemporaryDir home;
    const QString dataHome = home.path() + QStringLiteral("/data");
    // The runtime directory is made owner-only, as XDG_RUNTIME_DIR is expected to be.
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Each setup failure returns early with its text and no passes.
    if (!writeSignedInSettings(dataHome)) {
        run.failure = QStringLiteral("the settings could not be written under ") + dataHome;
        return run;
    }
    XvfbServer xserver;
    SessionBus bus;
    if (!xserver.start(screen.screenPixels, 24)) {
        run.failure = xserver.errorText();
        return run;
    }
    if (!bus.start()) {
        run.failure = QStringLiteral("no session bus (dbus-daemon) could be started");
        return run;
    }
    SocketIoPeerProcess server(QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js"));
    if (!server.start(QJsonObject{{"autoGame", QJsonObject{{"bots", 2}, {"held", true}}},
                                  {"goal", 8},
                                  {"botDelayMs", 300},
                                  {"speedFactor", 0.6}})) {
        run.failure = QStringLiteral("the game server did not start");
        return run;
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The outer display settings are dropped so the program uses xcb on the private X server; a
    // scale factor is set only when the ratio is not 1.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (screen.ratio != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(screen.ratio));
    env.insert(QStringLiteral("DISPLAY"), xserver.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("VENDRAL_STDIN_COMMANDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program leads its own process group; the later exits end it with endGroup.
    leadOwnGroup(program);
    program.start(QStringLiteral(VENDRAL_APP_BINARY), {QStringLiteral("--server"), server.url()});
    if (!program.waitForStarted(5000)) {
        run.failure = QStringLiteral("the program did not start: ") + program.errorString();
        return run;
    }
    Walker walker(program, server, screen.sizes);
    walker.setPid(program.processId());
    if (!server.waitFor(QStringLiteral("connection"), kConnectLimitMs).has_value()) {
        run.failure = QStringLiteral("the program never connected");
        endGroup(program);
        return run;
    }
    // One placement and a 2 s settle before the first pass; passes stop early if the program ends.
    walker.place(kHome);
    walker.waitUntil(2000);
    for (int i = 0; i < passes && walker.running(); ++i) {
        QElapsedTimer clock;
        clock.start();
        walker.startPass();
        walker.place(kHome);
        walker.playPractice();
        walker.readGuide();
        walker.playGame();
        SessionPass& pass = walker.pass();
        pass.cachesAtEnd = walker.caches();
        pass.stateAtEnd = walker.state();
        // VmHWM is the high-water mark since the program started, so a later pass's peakKb is
        // never below an earlier one's; atPeak comes from the pass's own RSS samples.
        pass.peakKb = statusKb(program.processId(), "VmHWM");
        pass.endKb = statusKb(program.processId(), "VmRSS");
        pass.seconds = double(clock.elapsed()) / 1000.0;
        run.passes.append(pass);
    }
    if (!walker.running())
        run.failure = QStringLiteral("the program ended during the walk");
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(5000);
    endGroup(program);
    server.stop();
    return run;
}

// Per pass: a summary line, the split at its largest sample with the phase and caches then, the
// end state, and peak and end MB; any failure comes last.
void printSession(const char* name, const SessionRun& run)
{
    for (qsizetype i = 0; i < run.passes.size(); ++i) {
        const SessionPass& pass = run.passes[i];
        std::printf("%s pass %lld: %.1f s, practice %d steps%s, game %s, sizes %s\n", name,
                    (long long)(i + 1), pass.seconds, pass.practiceSteps,
                    pass.practiceDone ? " (to its end)" : " (not to its end)",
                    pass.gameFinished ? "finished" : "not finished", qPrintable(pass.sizesShown.join(u' ')));
        const QByteArray title =
            QByteArray(name) + " pass " + QByteArray::number(i + 1) + " split at its largest sample";
        printMemorySplit(title.constData(), pass.atPeak);
        std::printf("  showing then: %s\n", qPrintable(pass.phaseAtPeak));
        std::printf("  picture caches then: %s\n", pass.cachesAtPeak.constData());
        std::printf("  picture caches at the end of the pass: %s\n", pass.cachesAtEnd.constData());
        std::printf("  the window at the end of the pass: %s\n", pass.stateAtEnd.constData());
        std::printf("%s pass %lld: peak %.1f MB, at the end %.1f MB\n", name, (long long)(i + 1),
                    double(pass.peakKb) / 1024.0, double(pass.endKb) / 1024.0);
    }
    if (!run.failure.isEmpty())
        std::printf("%s: %s\n", name, qPrintable(run.failure));
}
