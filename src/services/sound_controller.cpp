/*
 * Drives the sound effects over a swappable audio engine and clock. `initialize` funnels every
 * start through one `SharedWait` in `m_initInFlight`, so concurrent callers join it, and a forced
 * start queues until none runs. `runStart` starts the engine and loads the effects one event-loop
 * turn apart. A raised `m_generation` makes a start that is still running drop what it loaded.
 * `playSafely` prepares, plays, and on failure recovers once through a forced start. `suspend`
 * raises the generation and shuts the engine down, and the keep-alive timer's warm-ups only play
 * while the controller is ready.
 */
#include "services/sound_controller.h"

#include "platform/asset_files.h"
#include "platform/audio/sdl_audio_engine.h"
#include "platform/clock.h"
#include "services/sound_controller_shared_wait.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace {

// Lets the event loop run between two pieces of a start, so decoding sixteen effects never
// holds a frame up and a suspend can land in the middle.
struct NextEventLoopTurn {
    // Never ready, so every `co_await` yields at least one turn even when the queue is empty.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        // A zero-delay single shot runs the resume from the event loop after pending events, not
        // on this stack.
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept {}
};

// Gives the diagnostics "true"/"false" rather than Qt's numeric bool formatting.
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every console line of this file goes through here, unquoted, at warning level.
void printLine(const QString& line)
{
    qWarning().noquote() << line;
}

} // namespace

// Any volume from 0.95 to 1.05 is left alone: 1.02 passes, 0.9 or 1.2 is reset to 1.0.
bool soundVolumeNeedsReset(double volume)
{
    // Written so that a volume that is not a number is reset too.
    return !(volume >= 0.95 && volume <= 1.05);
}

// Built on the first call and destroyed at program exit, after which it must not be used.
VendralSoundController& VendralSoundController::instance()
{
    // The clock is bound by reference here, so later calls keep the clock seen at this point.
    static VendralSoundController controller(std::make_unique<SdlAudioEngine>(), Clock::instance());
    return controller;
}

VendralSoundController::VendralSoundController(std::unique_ptr<AudioEngine> engine, Clock& clock,
                                               QObject* parent)
    : QObject(parent), m_engine(std::move(engine)), m_clock(clock),
      m_keepAliveTimer(new ClockTimer(clock, this))
{
    // The timer is parented to the controller and only ticks once `startKeepAlive` starts it.
    m_keepAliveTimer->setInterval(kKeepAliveIntervalMs);
    connect(m_keepAliveTimer, &ClockTimer::timeout, this, &VendralSoundController::warmUp);
}

// The engine result is discarded, since a destructor has nowhere to report it.
VendralSoundController::~VendralSoundController()
{
    m_keepAliveTimer->stop();
    resetLoadedSounds();
    (void)m_engine->shutDown();
}

// --- Starting ----------------------------------------------------------------------------

QCoro::Task<> VendralSoundController::initialize(bool force)
{
    // Lets the coroutine notice, after each wait, that the controller was destroyed meanwhile.
    QPointer<VendralSoundController> self(this);
    if (!force && m_ready && m_engine->isInitialized())
        co_return;
    if (!force && m_initInFlight) {
        const std::shared_ptr<SharedWait> running = m_initInFlight;
        // The copy in `running` keeps the wait alive even if the member is reset while waiting.
        co_await *running;
        co_return;
    }
    // A forced start begins only once no other start runs; several forced callers queue up.
    while (m_initInFlight) {
        const std::shared_ptr<SharedWait> running = m_initInFlight;
        // `finish` resumes waiters in order: the first queued forced caller finds the slot empty
        // and claims it, and the later ones loop and wait on its new wait.
        co_await *running;
        if (!self)
            co_return;
    }
    // A forced start carries a fresh generation number into `runStart` and its loads.
    if (force)
        ++m_generation;

    const auto done = std::make_shared<SharedWait>();
    m_initInFlight = done;
    co_await runStart(force, m_generation);
    // Only clears the marker this call set, then wakes everyone who joined.
    if (self && m_initInFlight == done)
        m_initInFlight.reset();
    done->finish();
}

QCoro::Task<> VendralSoundController::runStart(bool force, quint64 generation)
{
    QPointer<VendralSoundController> self(this);
    // After every wait: a suspend (or the controller's end) stops this start.
    const auto superseded = [&] {
        // A destroyed controller stops the start without touching members.
        if (!self)
            return true;
        if (m_generation == generation)
            return false;
        // A suspend raised the generation, so effects loaded so far are dropped. `m_ready` stays
        // false, as suspend's `safeDeinit` left it.
        resetLoadedSounds();
        return true;
    };

    m_step = QStringLiteral("start");
    // A forced start, or an engine that stopped behind a ready controller, begins from a shut-down
    // engine with no handles.
    if (force || (m_ready && !m_engine->isInitialized())) {
        resetLoadedSounds();
        safeDeinit();
    }
    // Reset because `loadEffect` increments it once per required effect loaded by this start.
    m_loadedCount = 0;
    m_step = QStringLiteral("session_pre");
    // Set up both before and after the engine start; the later call decides `m_sessionActive`.
    configureAudioSession();

    // Shown in the diagnostics when a start stops here, such as a failed engine start.
    m_step = m_engine->name() + QStringLiteral("_init");
    if (!m_engine->isInitialized()) {
        if (const AudioStatus started = m_engine->start(); !started) {
            failStart(started.error());
            co_return;
        }
    }
    m_step = QStringLiteral("session_post");
    configureAudioSession();
    restoreGlobalVolume();

    m_step = QStringLiteral("loading_sounds");
    // Effects load in table order, each after one event-loop turn, so a suspend or destruction is
    // noticed between any two.
    for (const SoundEffectInfo& effect : kSoundEffects) {
        co_await NextEventLoopTurn{};
        if (superseded())
            co_return;
        const std::optional<SoundHandle> handle = co_await loadEffect(effect, generation);
        if (superseded())
            co_return;
        // A failed load stores a null handle; a null optional effect only silences that effect.
        m_sounds[std::size_t(effect.effect)] = handle.value_or(SoundHandle());
    }

    // Ready depends on the required twelve alone: with ten loaded the line reads "Some sounds
    // null: 10/12".
    m_ready = allRequiredLoaded();
    if (!m_ready) {
        m_lastError =
            QStringLiteral("Some sounds null: %1/%2").arg(m_loadedCount).arg(kRequiredSoundEffectCount);
        printLine(m_lastError);
    }
}

void VendralSoundController::failStart(const QString& error)
{
    printLine(QStringLiteral("Audio engine start failed: ") + error);
    m_lastError = QStringLiteral("init_catch: ") + error;
    m_ready = false;
    resetLoadedSounds();
}

QCoro::Task<std::optional<SoundHandle>> VendralSoundController::loadEffect(const SoundEffectInfo& effect,
                                                                           quint64 generation)
{
    QPointer<VendralSoundController> self(this);
    const QString path = QString::fromUtf8(effect.assetPath);
    constexpr int kTries = 3;
    QString error;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (attempt > 1) {
            // Waits 80 ms before the second try and 160 ms before the third, 240 ms in all.
            co_await m_clock.sleep(kLoadRetryStepMs * (attempt - 1));
            // A suspend during the sleep ends the load without touching the engine.
            if (!self || m_generation != generation)
                co_return std::nullopt;
        }
        // Checked first so a missing file gives one line below, not one per try.
        if (AssetFiles::filePath(path).isEmpty()) {
            error = QStringLiteral("no such asset file");
            continue;
        }
        const std::optional<QByteArray> bytes = AssetFiles::read(path);
        if (!bytes) {
            error = QStringLiteral("the asset file cannot be read");
            continue;
        }
        // Decoded on the UI thread, between the event-loop turns `runStart` yields.
        const AudioResult<SoundHandle> loaded = m_engine->load(path, *bytes);
        if (loaded) {
            if (effect.required)
                ++m_loadedCount;
            co_return loaded.value();
        }
        error = loaded.error();
    }
    // Written once per effect after all three tries fail, with the last try's error.
    printLine(QStringLiteral("Failed to load sound %1: %2").arg(path, error));
    m_lastError = QStringLiteral("load %1: %2").arg(path, error);
    co_return std::nullopt;
}

// False as soon as one required effect has a null handle; optional ones are never checked.
bool VendralSoundController::allRequiredLoaded() const
{
    for (const SoundEffectInfo& effect : kSoundEffects) {
        if (effect.required && handleOf(effect.effect).isNull())
            return false;
    }
    return true;
}

void VendralSoundController::resetLoadedSounds()
{
    m_sounds.fill(SoundHandle());
}

void VendralSoundController::safeDeinit()
{
    // A failed shutdown is only logged; the controller counts as not ready either way.
    if (const AudioStatus stopped = m_engine->shutDown(); !stopped)
        printLine(QStringLiteral("Audio engine shut-down failed: ") + stopped.error());
    m_ready = false;
}

void VendralSoundController::configureAudioSession()
{
    const AudioStatus configured = m_engine->configureSession();
    if (!configured)
        printLine(QStringLiteral("Audio session config note: ") + configured.error());
    // Marked as tried even on failure, so `ensureAudioSessionActive` does not retry before the
    // next suspend.
    m_sessionConfigured = true;
    // Only a session that was set up counts as one in the diagnostics.
    m_sessionActive = configured.ok();
}

void VendralSoundController::ensureAudioSessionActive()
{
    if (!m_sessionConfigured)
        configureAudioSession();
}

void VendralSoundController::restoreGlobalVolume()
{
    // Volume is only read or set on a started engine.
    if (!m_engine->isInitialized())
        return;
    const AudioResult<double> volume = m_engine->globalVolume();
    // An unreadable volume is logged and left as it is, with no attempt to set it.
    if (!volume) {
        printLine(QStringLiteral("Restoring the global volume failed: ") + volume.error());
        return;
    }
    if (!soundVolumeNeedsReset(volume.value()))
        return;
    if (const AudioStatus set = m_engine->setGlobalVolume(1.0); !set)
        printLine(QStringLiteral("Restoring the global volume failed: ") + set.error());
}

void VendralSoundController::suspend()
{
    stopKeepAlive();
    // A start under way sees the new generation at its next check and stops there.
    ++m_generation;
    // Cleared so that the first play after a resume may start or recover at once, without the 2 s
    // wait.
    m_lastRecoverAt.reset();
    m_lastPlayStartAt.reset();
    // Both cleared so that the next play or start sets up the audio session again.
    m_sessionConfigured = false;
    m_sessionActive = false;
    resetLoadedSounds();
    safeDeinit();
}

// --- Playing -----------------------------------------------------------------------------

void VendralSoundController::play(SoundEffect effect)
{
    // Runs at once up to its first wait; nobody waits for the rest.
    (void)playSafely(effect);
}

QCoro::Task<> VendralSoundController::playSafely(SoundEffect effect)
{
    QPointer<VendralSoundController> self(this);
    co_await prepareForPlay();
    if (!self)
        co_return;
    ensureAudioSessionActive();
    restoreGlobalVolume();

    // Read after the wait: a start may just have replaced the handle.
    SoundHandle handle = handleOf(effect);
    if (!m_ready || handle.isNull())
        co_return;
    const QString name = QString::fromUtf8(soundEffectInfo(effect).name);
    const AudioStatus played = m_engine->play(handle, 1.0);
    if (played) {
        // Only plays that succeed on the first try are counted.
        ++m_playCount;
        co_return;
    }
    printLine(QStringLiteral("Failed to play %1 sound: %2").arg(name, played.error()));
    m_lastError = QStringLiteral("play %1: %2").arg(name, played.error());

    // Recovery may be skipped by its 2 s limit; the retry below then plays on the unchanged
    // engine.
    co_await recover();
    if (!self)
        co_return;
    handle = handleOf(effect);
    if (!m_ready || handle.isNull())
        co_return;
    restoreGlobalVolume();
    if (const AudioStatus retried = m_engine->play(handle, 1.0); !retried)
        printLine(QStringLiteral("Failed to play %1 sound after recovery: %2").arg(name, retried.error()));
}

QCoro::Task<> VendralSoundController::prepareForPlay()
{
    if (m_ready && m_engine->isInitialized())
        co_return;
    // Only a new start is throttled; a play arriving while a start runs joins it instead.
    if (!m_initInFlight) {
        // A controller that is not ready would otherwise start the engine and decode every
        // effect again on every play, a burst of them on a busy table.
        const qint64 now = m_clock.nowMs();
        // With a start at t=0 that left the controller not ready, a play at 1500 ms returns
        // unplayed, and one at 2100 ms starts again.
        if (m_lastPlayStartAt && now - *m_lastPlayStartAt < kRestartIntervalMs)
            co_return;
        m_lastPlayStartAt = now;
    }
    co_await initialize();
}

QCoro::Task<> VendralSoundController::recover()
{
    QPointer<VendralSoundController> self(this);
    // A recovery under way is joined rather than repeated, so a burst of failed plays forces at
    // most one start.
    if (m_recoverInFlight) {
        const std::shared_ptr<SharedWait> running = m_recoverInFlight;
        co_await *running;
        co_return;
    }
    const qint64 now = m_clock.nowMs();
    // Within 2 s of the last recovery, the caller just retries on the current engine.
    if (m_lastRecoverAt && now - *m_lastRecoverAt < kRestartIntervalMs)
        co_return;
    m_lastRecoverAt = now;
    const auto done = std::make_shared<SharedWait>();
    m_recoverInFlight = done;
    co_await initialize(true);
    if (self && m_recoverInFlight == done)
        m_recoverInFlight.reset();
    done->finish();
}

// --- Keep-alive --------------------------------------------------------------------------

void VendralSoundController::startKeepAlive()
{
    // Skipping an active timer keeps repeated calls from playing extra warm-ups or restarting the
    // period.
    if (m_keepAliveTimer->isActive())
        return;
    // The first warm-up plays at once, and the timer adds one every 3 s after.
    warmUp();
    m_keepAliveTimer->start();
}

void VendralSoundController::stopKeepAlive()
{
    m_keepAliveTimer->stop();
}

bool VendralSoundController::isKeepAliveRunning() const
{
    return m_keepAliveTimer->isActive();
}

void VendralSoundController::warmUp()
{
    if (!m_ready || !m_engine->isInitialized())
        return;
    // Played at volume 0.0, so it keeps the output busy without being heard.
    SoundHandle handle = handleOf(SoundEffect::Tick);
    if (handle.isNull())
        handle = handleOf(SoundEffect::Flip);
    if (handle.isNull())
        return;
    if (const AudioStatus played = m_engine->play(handle, 0.0); !played)
        printLine(QStringLiteral("Sound keep-alive warm-up failed: ") + played.error());
}

// --- Diagnostics -------------------------------------------------------------------------

QString VendralSoundController::diagnostics() const
{
    // For example, "step=loading_sounds init=true loaded=false(7/12)" during a load.
    const QString first = QStringLiteral("step=") + m_step + QStringLiteral(" init=") +
                          yesNo(m_engine->isInitialized()) + QStringLiteral(" loaded=") + yesNo(m_ready) +
                          QStringLiteral("(") + QString::number(m_loadedCount) + QStringLiteral("/") +
                          QString::number(kRequiredSoundEffectCount) + QStringLiteral(")");
    const QString second = QStringLiteral("session=") + yesNo(m_sessionActive) +
                           QStringLiteral(" muted=false plays=") + QString::number(m_playCount);
    const QString third =
        m_lastError.isEmpty() ? QStringLiteral("No Errors") : QStringLiteral("err: ") + m_lastError;
    return first + QLatin1Char('\n') + second + QLatin1Char('\n') + third;
}
