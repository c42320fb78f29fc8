#pragma once

#include "platform/audio/audio_engine.h"
#include "services/sound/sound_controller_effects.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <array>
#include <coroutine>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class SharedWait;

// Whether a global volume has drifted far enough from normal (1.0) to be set back.
bool soundVolumeNeedsReset(double volume);

// How long after its `standInStarts`-th start in a row that found no output device (1 for the
// first) the controller tries the devices again: one keep-alive period at first, twice as long
// after each try that found none again, at most a minute. A device plugged in later is used
// soon, and a machine that has none pays for a try rarely.
qint64 soundDeviceRetryDelayMs(int standInStarts);

// The game's sixteen sound effects, played from memory at full volume.
//
// One process-wide controller (`instance()`). It starts the audio engine and loads every effect
// once per start; it keeps itself usable over a long session: an engine found stopped is started
// again, a global volume that drifted is set back, a failed play gets one recovery (a fresh start,
// at most once every 2 s) and one retry, a silent warm-up play runs every 3 s while the keep-alive
// is on, and `suspend()` releases everything until the next `initialize`. An engine that found no
// output device and plays into a silent stand-in is started again now and then (the next play or
// warm-up once `soundDeviceRetryDelayMs` has passed), so a device that turns up later is used; the
// stand-in is reported as the last error.
//
// Nothing here fails towards its caller: failures go to the debug console, and the last one is
// kept for `diagnostics()`. Everything runs on the UI thread.
class VendralSoundController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kKeepAliveIntervalMs = 3000;
    // The shortest time between two recoveries, and between two starts made by plays while the
    // controller is not ready.
    static constexpr qint64 kRestartIntervalMs = 2000;
    static constexpr qint64 kLoadRetryStepMs = 80;
    static constexpr qint64 kDeviceRetryMaxMs = 60000;

    // The single controller, over the SDL engine and `Clock::instance()` as it is at first use.
    static VendralSoundController& instance();

    // A controller of its own over an engine and a clock (tests; the program uses `instance()`).
    VendralSoundController(std::unique_ptr<AudioEngine> engine, Clock& clock, QObject* parent = nullptr);
    ~VendralSoundController() override;

    // Starts the engine and loads the effects; completes when that is done, and never fails.
    // Without `force`: nothing when the engine runs and the effects are loaded; a start under way
    // is waited for, and that is all. With `force`: waits for a start under way, then shuts the
    // engine down and starts and loads everything again. Callers may drop the task.
    QCoro::Task<> initialize(bool force = false);
    // Stops the keep-alive, releases the effects and shuts the engine down; a start under way
    // stops at its next step.
    void suspend();

    // Plays a silent warm-up at once and every 3 s after; harmless when it runs already.
    void startKeepAlive();
    // Harmless when the keep-alive is off.
    void stopKeepAlive();
    bool isKeepAliveRunning() const;

    // Three lines on the engine's state:
    //   step=<step> init=<engine started> loaded=<ready>(<required effects loaded>/12)
    //   session=<audio session set up> muted=false plays=<plays>
    //   err: <last error>   (or "No Errors")
    QString diagnostics() const;
    // The last start loaded every required effect.
    bool isReady() const { return m_ready; }

    // Each plays its effect once at full volume when the controller is ready; it returns at once.
    void play(SoundEffect effect);
    void playFlip() { play(SoundEffect::Flip); }
    void playActivate() { play(SoundEffect::Activate); }
    void playStart() { play(SoundEffect::Start); }
    void playWin() { play(SoundEffect::Win); }
    void playLost() { play(SoundEffect::Lost); }
    void playDice() { play(SoundEffect::Dice); }
    void playTurn() { play(SoundEffect::Turn); }
    void playMyTurn() { play(SoundEffect::MyTurn); }
    void playSwap() { play(SoundEffect::Swap); }
    void playPopup() { play(SoundEffect::Popup); }
    void playSad() { play(SoundEffect::Sad); }
    void playTick() { play(SoundEffect::Tick); }
    void playMessage() { play(SoundEffect::Message); }
    void playOnline() { play(SoundEffect::Online); }
    void playWarning() { play(SoundEffect::Warning); }
    void playChime() { play(SoundEffect::Chime); }

private:
    QCoro::Task<> runStart(bool force, quint64 generation);
    QCoro::Task<std::optional<SoundHandle>> loadEffect(const SoundEffectInfo& effect, quint64 generation);
    QCoro::Task<> playSafely(SoundEffect effect);
    QCoro::Task<> prepareForPlay();
    QCoro::Task<> recover();

    void failStart(const QString& error);
    // Ends a start that waits for the next event-loop turn: it sees itself superseded. Run
    // when the application goes, whose event loop would never bring that turn.
    void endWaitingStart();
    friend struct NextEventLoopTurn;
    void resetLoadedSounds();
    void safeDeinit();
    void configureAudioSession();
    void ensureAudioSessionActive();
    void restoreGlobalVolume();
    void warmUp();
    // After the engine was started: counts a start that found no output device.
    void noteStandIn();
    bool deviceRetryDue() const;
    SoundHandle handleOf(SoundEffect effect) const { return m_sounds[std::size_t(effect)]; }
    bool allRequiredLoaded() const;

    std::unique_ptr<AudioEngine> m_engine;
    Clock& m_clock;
    ClockTimer* m_keepAliveTimer;

    bool m_ready = false;
    std::array<SoundHandle, kSoundEffects.size()> m_sounds{};
    // Each effect's load failure as last written: a later start that fails it the same way
    // (a play of a controller that is not ready starts again) writes no second line.
    std::array<QString, kSoundEffects.size()> m_loadFailuresWritten{};
    std::shared_ptr<SharedWait> m_initInFlight;
    std::shared_ptr<SharedWait> m_recoverInFlight;
    std::optional<qint64> m_lastRecoverAt;
    // When a play last started the engine of a controller that was not ready.
    std::optional<qint64> m_lastPlayStartAt;
    // Engine starts in a row that found no output device, and when the last one was.
    int m_standInStarts = 0;
    std::optional<qint64> m_lastStandInAt;
    quint64 m_generation = 0;
    // The start that waits for the next event-loop turn (one start runs at a time).
    std::coroutine_handle<> m_turnWaiter;
    // Set up was tried since the last suspend (a play does not try again) / it worked.
    bool m_sessionConfigured = false;
    bool m_sessionActive = false;
    QString m_lastError;
    QString m_step = QStringLiteral("none");
    // Required effects loaded by the current start.
    int m_loadedCount = 0;
    int m_playCount = 0;
};
