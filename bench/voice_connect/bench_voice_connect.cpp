// Voice set-up and audio latency between two controllers in one process, each over its
// own session client connected to the scripted voice server, with webrtcbin peers on
// 127.0.0.1 and a test tone in place of each microphone.
//
//   connect: the press of the microphone button to ICE connected on the presser's side
//   first audio: the press to the first decoded audio at the partner
//   click: the presser's track switched on (after silence) to its sound measured at the
//          partner, through capture, encoder, network, jitter buffer, decoder and level
//
// The first connect of a process pays for what the media framework loads on first use, so
// it is measured on its own, in fresh processes: this program runs itself three times as a
// child (`--first`) that enters the room, lets the warm-up that entering starts end, as a
// player's press comes after entering, then presses once. Three more children
// (`--first-at-once`) press the moment the room is entered, while the warm-up still runs, and
// three (`--first-cold`) press with the warm-up left out, as every first connect was before
// it. Then, in this process, one first connect and five later ones.
//
// Prints one line per run, the medians, and last `connect_ms:` the worse of the first
// connect's median (of the `--first` children) and the later connects' median.

#include "support/child_process.h"
#include "support/voice_test_support.h"

#include "platform/webrtc/gst_warm_up.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kChildren = 3;
constexpr int kLaterRuns = 5;
constexpr int kTimeoutMs = 10000;

// Runs the event loop until `done` holds; false when it did not within the limit.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = kTimeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Runs the event loop until `done` holds, ticking a 1 ms timer; the longest gap between two
// ticks beyond the period is the longest the UI thread was held.
bool waitMeasuringStalls(const std::function<bool()>& done, double* longestStallMs)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer since;
    QElapsedTimer total;
    since.start();
    total.start();
    bool ok = true;
    *longestStallMs = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        *longestStallMs = std::max(*longestStallMs, since.nsecsElapsed() / 1e6 - 1.0);
        since.restart();
        if (done()) {
            loop.quit();
        } else if (total.elapsed() > kTimeoutMs) {
            ok = false;
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return ok;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = rss.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

enum class Press { AfterWarmUp, AtOnce };

// The stack with its warm-up left out: what the first connect cost before there was one.
class FactoryWithoutWarmUp : public GstPeerConnectionFactory {
public:
    using GstPeerConnectionFactory::GstPeerConnectionFactory;
    void prepare() override {}
};

struct Run {
    double connectMs = -1;
    double firstAudioMs = -1;
    double clickMs = -1;
    // From entering the room to the end of the warm-up, when the press waited for it.
    double warmUpMs = -1;
    double longestStallMs = -1;
    double warmUpResidentMb = 0;
};

Run runOnce(GstPeerConnectionFactory& factory, Press when)
{
    Run r;
    voicefx::Room room(&factory);
    if (!room.start())
        return r;
    voicefx::Player* a = room.addPlayer(QStringLiteral("Ana"));
    voicefx::Player* b = room.addPlayer(QStringLiteral("Bo"));
    if (!a || !b)
        return r;
    const double residentBefore = residentMb();
    QElapsedTimer entered;
    entered.start();
    // Entering the room starts the warm-up.
    if (!room.seat({a, b}))
        return r;
    if (when == Press::AfterWarmUp && GstWarmUp::processState() == GstWarmUp::State::Running) {
        if (!waitMeasuringStalls([] { return GstWarmUp::processState() != GstWarmUp::State::Running; },
                                 &r.longestStallMs))
            return r;
        r.warmUpMs = entered.nsecsElapsed() / 1e6;
        r.warmUpResidentMb = residentMb() - residentBefore;
    }

    QElapsedTimer clock;
    qint64 iceConnected = -1;
    bool hooked = false;
    clock.start();
    auto press = a->voice->toggleMute();
    Q_UNUSED(press);
    const bool ok = spinUntil([&] {
        if (!hooked) {
            if (PeerConnectionPtr c = VoiceControllerTestAccess::connection(*a->voice, b->id())) {
                hooked = true;
                QObject::connect(
                    c.get(), &PeerConnection::iceConnectionStateChanged, c.get(), [&](IceConnectionState s) {
                        if (iceConnected < 0 &&
                            (s == IceConnectionState::Connected || s == IceConnectionState::Completed))
                            iceConnected = clock.nsecsElapsed();
                    });
            }
        }
        return iceConnected >= 0;
    });
    if (!ok)
        return r;
    r.connectMs = iceConnected / 1e6;

    std::shared_ptr<AudioTrack> heard;
    if (!spinUntil([&] {
            const auto tracks = VoiceControllerTestAccess::remoteTracks(*b->voice, a->id());
            heard = tracks.isEmpty() ? nullptr : tracks.first();
            return heard && !heard->muted();
        }))
        return r;
    r.firstAudioMs = clock.nsecsElapsed() / 1e6;

    // The click: silence first, then the track on.
    AudioTrack* local = VoiceControllerTestAccess::localStream(*a->voice)->tracks().first();
    if (!spinUntil([&] { return !a->voice->muted(); }))
        return r;
    local->setEnabled(false);
    if (!spinUntil([&] { return heard->levelDb() && *heard->levelDb() < -90.0; }))
        return r;
    QTest::qWait(100);
    const qint64 start = clock.nsecsElapsed();
    local->setEnabled(true);
    if (!spinUntil([&] { return heard->levelDb() && *heard->levelDb() > -30.0; }))
        return r;
    r.clickMs = (clock.nsecsElapsed() - start) / 1e6;
    return r;
}

bool complete(const Run& r)
{
    return r.connectMs >= 0 && r.firstAudioMs >= 0 && r.clickMs >= 0;
}

GstVoiceOptions benchOptions()
{
    GstVoiceOptions options = voicefx::loopbackOptions();
    options.levelIntervalMs = 5;
    return options;
}

// The child's part: one first connect, its figures on one line.
int runChild(Press when, bool warmUp = true)
{
    std::unique_ptr<GstPeerConnectionFactory> factory =
        warmUp ? std::make_unique<GstPeerConnectionFactory>(benchOptions())
               : std::make_unique<FactoryWithoutWarmUp>(benchOptions());
    const Run r = runOnce(*factory, when);
    if (!complete(r))
        return 1;
    std::printf("child: %.3f %.3f %.3f %.3f %.3f\n", r.connectMs, r.firstAudioMs, r.warmUpMs,
                r.longestStallMs, r.warmUpResidentMb);
    return 0;
}

std::optional<Run> runInChild(const char* mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(child);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!child.waitForFinished(4 * kTimeoutMs) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return std::nullopt;
    const QRegularExpression line(QStringLiteral("^child: (\\S+) (\\S+) (\\S+) (\\S+) (\\S+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(child.readAllStandardOutput()));
    if (!m.hasMatch())
        return std::nullopt;
    Run r;
    r.connectMs = m.captured(1).toDouble();
    r.firstAudioMs = m.captured(2).toDouble();
    r.warmUpMs = m.captured(3).toDouble();
    r.longestStallMs = m.captured(4).toDouble();
    r.warmUpResidentMb = m.captured(5).toDouble();
    return r;
}

void printRun(const char* label, int index, const Run& r)
{
    std::printf("%s %d: connect %.1f ms, first audio %.1f ms", label, index, r.connectMs, r.firstAudioMs);
    if (r.clickMs >= 0)
        std::printf(", click %.1f ms", r.clickMs);
    if (r.warmUpMs >= 0)
        std::printf(" (warm-up ended %.1f ms after entering, longest UI-thread stall %.1f ms, RSS %+.1f MB)",
                    r.warmUpMs, r.longestStallMs, r.warmUpResidentMb);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--first")))
        return runChild(Press::AfterWarmUp);
    if (args.contains(QStringLiteral("--first-at-once")))
        return runChild(Press::AtOnce);
    if (args.contains(QStringLiteral("--first-cold")))
        return runChild(Press::AtOnce, false);

    // Three fresh processes of one kind; their runs, or nothing when one did not complete.
    const auto runChildren = [](const char* flag, const char* what) -> std::optional<std::vector<Run>> {
        std::vector<Run> runs;
        for (int i = 0; i < kChildren; ++i) {
            const std::optional<Run> r = runInChild(flag);
            if (!r) {
                std::printf("%s %d did not complete\n", what, i + 1);
                return std::nullopt;
            }
            printRun(what, i + 1, *r);
            runs.push_back(*r);
        }
        return runs;
    };
    const auto firstRuns = runChildren("--first", "first connect, fresh process");
    const auto atOnceRuns =
        firstRuns ? runChildren("--first-at-once", "first connect pressed on entering, fresh process")
                  : std::nullopt;
    const auto coldRuns =
        atOnceRuns ? runChildren("--first-cold", "first connect without the warm-up, fresh process")
                   : std::nullopt;
    if (!coldRuns)
        return 1;
    std::vector<double> first, firstAudioFirst, atOnce, cold;
    for (const Run& r : *firstRuns) {
        first.push_back(r.connectMs);
        firstAudioFirst.push_back(r.firstAudioMs);
    }
    for (const Run& r : *atOnceRuns)
        atOnce.push_back(r.connectMs);
    for (const Run& r : *coldRuns)
        cold.push_back(r.connectMs);

    GstPeerConnectionFactory factory(benchOptions());
    std::vector<double> connect, firstAudio, click;
    for (int i = 0; i <= kLaterRuns; ++i) {
        const Run r = runOnce(factory, Press::AfterWarmUp);
        if (!complete(r)) {
            std::printf("run %d did not complete\n", i + 1);
            return 1;
        }
        printRun(i == 0 ? "this process's first connect" : "later connect", i, r);
        if (i == 0)
            continue;
        connect.push_back(r.connectMs);
        firstAudio.push_back(r.firstAudioMs);
        click.push_back(r.clickMs);
    }
    const double firstMs = median(first);
    const double laterMs = median(connect);
    std::printf("median first connect without the warm-up: %.1f ms\n", median(cold));
    std::printf("median first connect, pressed on entering the room: %.1f ms (warm-up still running)\n",
                median(atOnce));
    std::printf("median first connect's first_audio_ms: %.1f\n", median(firstAudioFirst));
    std::printf("median first_audio_ms: %.1f (goal: connected within 1000 ms)\n", median(firstAudio));
    std::printf("median click_latency_ms: %.1f (goal: at most 100 ms)\n", median(click));
    std::printf("median first connect (fresh process): %.1f ms, slowest %.1f ms\n", firstMs,
                *std::max_element(first.begin(), first.end()));
    std::printf("median later connect: %.1f ms\n", laterMs);
    std::printf("connect_ms: %.1f\n", std::max(firstMs, laterMs));
    return 0;
}
