// Voice set-up and audio latency between two controllers in this process, each over
// its own session client connected to the scripted voice server, with webrtcbin peers
// on 127.0.0.1 and a test tone in place of each microphone. Five runs, medians.
//
//   connect: the press of the microphone button to ICE connected on the presser's side
//   first audio: the press to the first decoded audio at the partner
//   click: the presser's track switched on (after silence) to its sound measured at the
//          partner, through capture, encoder, network, jitter buffer, decoder and level
//
// Prints one line per run, the medians, and `connect_ms: <median>` last.

#include "support/voice_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kTimeoutMs = 10000;

// Runs the event loop until `done` holds; the elapsed time of the clock when it did.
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Run {
    double connectMs = -1;
    double firstAudioMs = -1;
    double clickMs = -1;
};

Run runOnce(GstPeerConnectionFactory& factory)
{
    Run r;
    voicefx::Room room(&factory);
    if (!room.start())
        return r;
    voicefx::Player* a = room.addPlayer(QStringLiteral("Ana"));
    voicefx::Player* b = room.addPlayer(QStringLiteral("Bo"));
    if (!a || !b || !room.seat({a, b}))
        return r;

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    GstVoiceOptions options = voicefx::loopbackOptions();
    options.levelIntervalMs = 5;
    GstPeerConnectionFactory factory(options);
    std::vector<double> connect, firstAudio, click;
    for (int i = 0; i < kRuns; ++i) {
        const Run r = runOnce(factory);
        std::printf("run %d: connect %.1f ms, first audio %.1f ms, click %.1f ms\n", i + 1, r.connectMs,
                    r.firstAudioMs, r.clickMs);
        std::fflush(stdout);
        if (r.connectMs < 0 || r.firstAudioMs < 0 || r.clickMs < 0) {
            std::printf("run %d did not complete\n", i + 1);
            return 1;
        }
        connect.push_back(r.connectMs);
        firstAudio.push_back(r.firstAudioMs);
        click.push_back(r.clickMs);
    }
    std::printf("median first_audio_ms: %.1f (goal: connected within 1000 ms)\n", median(firstAudio));
    std::printf("median click_latency_ms: %.1f (goal: at most 100 ms)\n", median(click));
    std::printf("connect_ms: %.1f\n", median(connect));
    return 0;
}
