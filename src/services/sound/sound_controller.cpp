#include "services/sound/sound_controller.h"

#include "platform/audio/sdl_audio_engine.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Example: 0.5 and 1.2 need a reset, 1.02 does not.
bool soundVolumeNeedsReset(double volume)
{
    // Written so that a volume that is not a number is reset too.
    return !(volume >= 0.95 && volume <= 1.05);
}

qint64 soundDeviceRetryDelayMs(int standInStarts)
{
    qint64 delay = VendralSoundController::kKeepAliveIntervalMs;
    for (int n = 1; n < standInStarts && delay < VendralSoundController::kDeviceRetryMaxMs; ++n)
        delay *= 2;
    return std::min(delay, VendralSoundController::kDeviceRetryMaxMs);
}

VendralSoundController& VendralSoundController::instance()
{
    // Built on the first call with an SDL engine and the process clock.
    static VendralSoundController controller(std::make_unique<SdlAudioEngine>(), Clock::instance());
    return controller;
}

VendralSoundController::VendralSoundController(std::unique_ptr<AudioEngine> engine, Clock& clock,
                                               QObject* parent)
    : QObject(parent), m_engine(std::move(engine)), m_clock(clock),
      m_keepAliveTimer(new ClockTimer(clock, this))
{
    m_keepAliveTimer->setInterval(kKeepAliveIntervalMs);
    connect(m_keepAliveTimer, &ClockTimer::timeout, this, &VendralSoundController::warmUp);
    // Only connected when an application exists at construction; its destruction ends any waiting
    // start.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, [this] { endWaitingStart(); });
}

VendralSoundController::~VendralSoundController()
{
    // The timer is stopped first so warmUp cannot run while sounds are freed and the engine shuts
    // down.
    m_keepAliveTimer->stop();
    resetLoadedSounds();
    (void)m_engine->shutDown();
}

bool VendralSoundController::allRequiredLoaded() const
{
    for (const SoundEffectInfo& effect : kSoundEffects) {
        // Only required effects count; a missing optional one does not make this false.
        if (effect.required && handleOf(effect.effect).isNull())
            return false;
    }
    return true;
}

void VendralSoundController::resetLoadedSounds()
{
    // Freed in the engine too: a start that loads into a running engine must not pile up
    // decoded copies of every effect.
    for (SoundHandle& sound : m_sounds) {
        if (!sound.isNull())
            m_engine->unload(sound);
        sound = SoundHandle();
    }
}

void VendralSoundController::safeDeinit()
{
    if (const AudioStatus stopped = m_engine->shutDown(); !stopped)
        qWarning().noquote() << QStringLiteral("Audio engine shut-down failed: ") + stopped.error();
    m_ready = false;
}

void VendralSoundController::configureAudioSession()
{
    const AudioStatus configured = m_engine->configureSession();
    if (!configured)
        qWarning().noquote() << QStringLiteral("Audio session config note: ") + configured.error();
    // Set even when configuring failed, so ensureAudioSessionActive tries only once until suspend
    // clears the flag.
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
    if (!m_engine->isInitialized())
        return;
    const AudioResult<double> volume = m_engine->globalVolume();
    if (!volume) {
        qWarning().noquote() << QStringLiteral("Restoring the global volume failed: ") + volume.error();
        return;
    }
    if (!soundVolumeNeedsReset(volume.value()))
        return;
    if (const AudioStatus set = m_engine->setGlobalVolume(1.0); !set)
        qWarning().noquote() << QStringLiteral("Restoring the global volume failed: ") + set.error();
}

void VendralSoundController::suspend()
{
    stopKeepAlive();
    // Sounds are unloaded before the engine is shut down, since unloading goes through the engine.
    ++m_generation;
    m_lastRecoverAt.reset();
    m_lastPlayStartAt.reset();
    m_sessionConfigured = false;
    m_sessionActive = false;
    resetLoadedSounds();
    safeDeinit();
}

void VendralSoundController::endWaitingStart()
{
    ++m_generation;
    // std::exchange empties m_turnWaiter before the resume, so a coroutine that waits again stores
    // a fresh handle and no handle is resumed twice.
    if (const std::coroutine_handle<> waiter = std::exchange(m_turnWaiter, {}))
        waiter.resume();
}

// --- Keep-alive --------------------------------------------------------------------------

void VendralSoundController::startKeepAlive()
{
    // An already running timer is left as it is, with no extra warm-up.
    if (m_keepAliveTimer->isActive())
        return;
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

void VendralSoundController::noteStandIn()
{
    const QString reason = m_engine->standInReason();
    // An empty reason means a real device: the count and time are cleared, so the next backoff
    // starts from the interval again; m_lastError keeps its text.
    if (reason.isEmpty()) {
        m_standInStarts = 0;
        m_lastStandInAt.reset();
        return;
    }
    ++m_standInStarts;
    m_lastStandInAt = m_clock.nowMs();
    m_lastError = QStringLiteral("no output device: ") + reason;
}

bool VendralSoundController::deviceRetryDue() const
{
    return m_lastStandInAt && !m_engine->standInReason().isEmpty() &&
           m_clock.nowMs() - *m_lastStandInAt >= soundDeviceRetryDelayMs(m_standInStarts);
}

void VendralSoundController::warmUp()
{
    // The warm-up's turn is the time to look for a device again; it warms up the next time.
    if (deviceRetryDue()) {
        (void)initialize();
        // The retry takes this turn; nothing is played.
        return;
    }
    if (!m_ready || !m_engine->isInitialized())
        return;
    SoundHandle handle = handleOf(SoundEffect::Tick);
    // Tick is preferred, Flip is the fallback; with neither loaded nothing is played.
    if (handle.isNull())
        handle = handleOf(SoundEffect::Flip);
    if (handle.isNull())
        return;
    if (const AudioStatus played = m_engine->play(handle, 0.0); !played)
        qWarning().noquote() << QStringLiteral("Sound keep-alive warm-up failed: ") + played.error();
}

// --- Diagnostics -------------------------------------------------------------------------

QString VendralSoundController::diagnostics() const
{
    // Example first line: "step=<m_step> init=true loaded=true(n/required count)"; the second line
    // always reports muted=false.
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
