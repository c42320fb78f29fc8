// Playing, and recovering from a failed play.
#include "services/sound/sound_controller.h"

#include "platform/clock.h"
#include "services/sound/sound_controller_shared_wait.h"

#include <QDebug>
#include <QPointer>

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
        ++m_playCount;
        co_return;
    }
    qWarning().noquote() << QStringLiteral("Failed to play %1 sound: %2").arg(name, played.error());
    m_lastError = QStringLiteral("play %1: %2").arg(name, played.error());

    co_await recover();
    if (!self)
        co_return;
    handle = handleOf(effect);
    if (!m_ready || handle.isNull())
        co_return;
    restoreGlobalVolume();
    if (const AudioStatus retried = m_engine->play(handle, 1.0); !retried)
        qWarning().noquote()
            << QStringLiteral("Failed to play %1 sound after recovery: %2").arg(name, retried.error());
}

QCoro::Task<> VendralSoundController::prepareForPlay()
{
    if (m_ready && m_engine->isInitialized() && !deviceRetryDue())
        co_return;
    if (!m_initInFlight) {
        // A controller that is not ready would otherwise start the engine and decode every
        // effect again on every play, a burst of them on a busy table.
        const qint64 now = m_clock.nowMs();
        if (m_lastPlayStartAt && now - *m_lastPlayStartAt < kRestartIntervalMs)
            co_return;
        m_lastPlayStartAt = now;
    }
    co_await initialize();
}

QCoro::Task<> VendralSoundController::recover()
{
    QPointer<VendralSoundController> self(this);
    if (m_recoverInFlight) {
        const std::shared_ptr<SharedWait> running = m_recoverInFlight;
        co_await *running;
        co_return;
    }
    const qint64 now = m_clock.nowMs();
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
