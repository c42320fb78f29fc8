// What the sound controller costs the UI thread: a whole start (engine, sixteen effects decoded
// from memory, in wall time), the longest single step of it (one effect's load as the UI thread
// makes it, the decoding itself on the engine's worker), and one play call once ready. Runs on
// the audio driver SDL picks (set SDL_AUDIODRIVER=dummy on a machine without a sound card).
// Prints medians of several starts; the last line is the median whole start.
//
//   bench_sound_start [starts]

#include "platform/asset_files.h"
#include "platform/audio/sdl_audio_engine.h"
#include "platform/clock.h"
#include "services/sound/sound_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The SDL engine, timing each decode.
class TimedEngine final : public AudioEngine {
public:
    SdlAudioEngine real;
    double longestLoadMs = 0;

    QString name() const override { return real.name(); }
    AudioStatus configureSession() override { return real.configureSession(); }
    bool isInitialized() const override { return real.isInitialized(); }
    AudioStatus start() override { return real.start(); }
    AudioStatus shutDown() override { return real.shutDown(); }
    AudioResult<SoundHandle> load(const QString& name, const QByteArray& bytes) override
    {
        QElapsedTimer timer;
        timer.start();
        AudioResult<SoundHandle> loaded = real.load(name, bytes);
        longestLoadMs = std::max(longestLoadMs, timer.nsecsElapsed() / 1e6);
        return loaded;
    }
    // The UI thread's part of a load: up to the hand-over to the engine's decoding thread.
    QCoro::Task<AudioResult<SoundHandle>> loadInBackground(QString name, QByteArray bytes) override
    {
        QElapsedTimer timer;
        timer.start();
        QCoro::Task<AudioResult<SoundHandle>> loading = real.loadInBackground(name, bytes);
        longestLoadMs = std::max(longestLoadMs, timer.nsecsElapsed() / 1e6);
        co_return co_await std::move(loading);
    }
    void unload(SoundHandle sound) override { real.unload(sound); }
    AudioStatus play(SoundHandle sound, double volume) override { return real.play(sound, volume); }
    AudioResult<double> globalVolume() const override { return real.globalVolume(); }
    AudioStatus setGlobalVolume(double volume) override { return real.setGlobalVolume(volume); }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    AssetFiles::setRootFolder(QStringLiteral(VENDRAL_SOURCE_DIR));

    auto owned = std::make_unique<TimedEngine>();
    TimedEngine* engine = owned.get();
    VendralSoundController controller(std::move(owned), Clock::system());

    std::vector<double> startMs, longestMs, playUs;
    for (int run = 0; run < starts; ++run) {
        engine->longestLoadMs = 0;
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        QCoro::connect(controller.initialize(true), &app, [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        startMs.push_back(timer.nsecsElapsed() / 1e6);
        longestMs.push_back(engine->longestLoadMs);
        if (!controller.isReady()) {
            std::printf("the controller did not get ready:\n%s\n", qPrintable(controller.diagnostics()));
            return 1;
        }

        constexpr int kPlays = 200;
        timer.restart();
        for (int i = 0; i < kPlays; ++i)
            controller.playFlip();
        playUs.push_back(timer.nsecsElapsed() / 1e3 / kPlays);
    }
    controller.suspend();

    std::printf("driver: %s\n",
                qPrintable(qEnvironmentVariable("SDL_AUDIODRIVER", QStringLiteral("default"))));
    std::printf("longest_step_ms: %.2f\n", median(longestMs));
    std::printf("play_call_us: %.1f\n", median(playUs));
    std::printf("start_ms: %.1f\n", median(startMs));
    return 0;
}
