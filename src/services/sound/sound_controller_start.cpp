// Starting the engine and loading the effects.
#include "services/sound/sound_controller.h"

#include "platform/asset_files.h"
#include "platform/clock.h"
#include "services/sound/sound_controller_shared_wait.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <utility>

// Lets the event loop run between two pieces of a start, so decoding sixteen effects never
// holds a frame up and a suspend can land in the middle. The controller holds the waiting
// start: a turn that never comes (the application gone) does not leave it suspended.
struct NextEventLoopTurn {
    VendralSoundController& controller;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        controller.m_turnWaiter = waiter;
        VendralSoundController* c = &controller;
        QTimer::singleShot(0, c, [c] {
            if (const std::coroutine_handle<> next = std::exchange(c->m_turnWaiter, {}))
                next.resume();
        });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<> VendralSoundController::initialize(bool force)
{
    QPointer<VendralSoundController> self(this);
    // An engine on its silent stand-in shuts down and tries the devices again once in a while.
    const bool retryDevice = !force && deviceRetryDue();
    if (!force && !retryDevice && m_ready && m_engine->isInitialized())
        co_return;
    if (!force && m_initInFlight) {
        const std::shared_ptr<SharedWait> running = m_initInFlight;
        co_await *running;
        co_return;
    }
    // A forced start begins only once no other start runs; several forced callers queue up.
    while (m_initInFlight) {
        const std::shared_ptr<SharedWait> running = m_initInFlight;
        co_await *running;
        if (!self)
            co_return;
    }
    if (force)
        ++m_generation;

    const auto done = std::make_shared<SharedWait>();
    m_initInFlight = done;
    co_await runStart(force || retryDevice, m_generation);
    if (self && m_initInFlight == done)
        m_initInFlight.reset();
    done->finish();
}

QCoro::Task<> VendralSoundController::runStart(bool force, quint64 generation)
{
    QPointer<VendralSoundController> self(this);
    // After every wait: a suspend (or the controller's end) stops this start.
    const auto superseded = [&] {
        if (!self)
            return true;
        if (m_generation == generation)
            return false;
        resetLoadedSounds();
        return true;
    };

    m_step = QStringLiteral("start");
    if (force || (m_ready && !m_engine->isInitialized())) {
        resetLoadedSounds();
        safeDeinit();
    }
    m_loadedCount = 0;
    m_step = QStringLiteral("session_pre");
    configureAudioSession();

    m_step = m_engine->name() + QStringLiteral("_init");
    if (!m_engine->isInitialized()) {
        if (const AudioStatus started = m_engine->start(); !started) {
            failStart(started.error());
            co_return;
        }
        noteStandIn();
    }
    m_step = QStringLiteral("session_post");
    configureAudioSession();
    restoreGlobalVolume();

    m_step = QStringLiteral("loading_sounds");
    resetLoadedSounds();
    for (const SoundEffectInfo& effect : kSoundEffects) {
        NextEventLoopTurn nextTurn{*this};
        co_await nextTurn;
        if (superseded())
            co_return;
        const std::optional<SoundHandle> handle = co_await loadEffect(effect, generation);
        if (superseded())
            co_return;
        m_sounds[std::size_t(effect.effect)] = handle.value_or(SoundHandle());
    }

    m_ready = allRequiredLoaded();
    if (!m_ready) {
        m_lastError =
            QStringLiteral("Some sounds null: %1/%2").arg(m_loadedCount).arg(kRequiredSoundEffectCount);
        qWarning().noquote() << m_lastError;
    }
}

void VendralSoundController::failStart(const QString& error)
{
    qWarning().noquote() << QStringLiteral("Audio engine start failed: ") + error;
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
            co_await m_clock.sleep(kLoadRetryStepMs * (attempt - 1), this);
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
        // Decoded off the UI thread: an effect takes milliseconds, and a tap on the table
        // must not wait for it.
        const AudioResult<SoundHandle> loaded = co_await m_engine->loadInBackground(path, *bytes);
        if (!self)
            co_return std::nullopt;
        if (m_generation != generation) {
            if (loaded)
                m_engine->unload(loaded.value());
            co_return std::nullopt;
        }
        if (loaded) {
            if (effect.required)
                ++m_loadedCount;
            // Should it fail again later, that is news.
            m_loadFailuresWritten[std::size_t(effect.effect)].clear();
            co_return loaded.value();
        }
        error = loaded.error();
    }
    const QString failure = QStringLiteral("Failed to load sound %1: %2").arg(path, error);
    if (std::exchange(m_loadFailuresWritten[std::size_t(effect.effect)], failure) != failure)
        qWarning().noquote() << failure;
    m_lastError = QStringLiteral("load %1: %2").arg(path, error);
    co_return std::nullopt;
}
