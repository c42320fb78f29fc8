#include "platform/audio/sdl_audio_engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFuture>
#include <QPromise>

#include <QCoroFuture>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr const char* kDummyDriver = "dummy";

QString sdlError()
{
    const QString text = QString::fromUtf8(SDL_GetError());
    return text.isEmpty() ? QStringLiteral("unknown SDL error") : text;
}

int mixerLevel(double volume)
{
    if (!std::isfinite(volume))
        return 0;
    return int(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

AudioStatus setHint(const char* hint, const QByteArray& value)
{
    if (SDL_SetHint(hint, value.constData()) == SDL_TRUE)
        return AudioStatus::success();
    return AudioStatus::failure(
        QStringLiteral("the setting %1 is held by an override").arg(QLatin1String(hint)));
}

// A sound decoded into the open device's format, not yet the engine's.
struct Decoded {
    Mix_Chunk* chunk = nullptr;
    QString error = {};
};

// Touches nothing of the engine: runs on its decoding thread as well as on the caller's.
Decoded decode(const QString& name, const QByteArray& bytes)
{
    SDL_ClearError();
    SDL_RWops* source = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    if (!source)
        return {nullptr, sdlError()};
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (!chunk)
        return {nullptr, sdlError()};
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        return {nullptr, QStringLiteral("%1 holds no sound").arg(name)};
    }
    return {chunk, {}};
}

} // namespace

SdlAudioEngine::SdlAudioEngine()
{
    m_decoder.setMaxThreadCount(1);
}

SdlAudioEngine::~SdlAudioEngine()
{
    (void)shutDown();
}

AudioStatus SdlAudioEngine::configureSession()
{
    // SDL reads these when it opens the device. The "game" role keeps the effects playing
    // beside other audio: sound servers pause "music" streams during calls.
    const QString app = QCoreApplication::applicationName();
    if (!app.isEmpty()) {
        if (AudioStatus s = setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, app.toUtf8()); !s)
            return s;
    }
    if (AudioStatus s = setHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Sound effects"); !s)
        return s;
    return setHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
}

bool SdlAudioEngine::isInitialized() const
{
    return m_deviceOpen && Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

QString SdlAudioEngine::standInReason() const
{
    return m_onFallback && isInitialized() ? m_fallbackReason : QString();
}

AudioStatus SdlAudioEngine::start()
{
    if (isInitialized())
        return AudioStatus::success();
    // A device closed behind our back leaves handles to sounds of a device that is gone, and
    // perhaps a decode for it.
    m_decoder.waitForDone();
    freeSounds();
    m_deviceOpen = false;

    QString failure;
    if (!m_audioSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            m_audioSubsystem = true;
        else
            failure = sdlError();
    }
    if (m_audioSubsystem) {
        if (AudioStatus opened = openDevice(); !opened)
            failure = opened.error();
    }
    if (!m_deviceOpen) {
        if (m_onFallback)
            return AudioStatus::failure(failure);
        if (AudioStatus fallback = switchToDummyDriver(failure); !fallback)
            return fallback;
    } else if (!m_onFallback) {
        // A device again: losing it later is news worth a line.
        m_reasonWritten.clear();
    }

    if (!(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) && !m_mp3Warned) {
        m_mp3Warned = true;
        qWarning().noquote() << "SdlAudioEngine: MP3 decoding is unavailable:" << sdlError();
    }
    Mix_AllocateChannels(kChannels);
    return AudioStatus::success();
}

AudioStatus SdlAudioEngine::openDevice()
{
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
        return AudioStatus::failure(sdlError());
    m_deviceOpen = true;
    ++m_opening;
    return AudioStatus::success();
}

AudioStatus SdlAudioEngine::switchToDummyDriver(const QString& firstFailure)
{
    const char* current = SDL_GetCurrentAudioDriver();
    const char* hinted = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const QString driver = QString::fromUtf8(current ? current : hinted ? hinted : "default");
    if (driver == QLatin1String(kDummyDriver))
        return AudioStatus::failure(firstFailure);
    m_fallbackReason = driver + QStringLiteral(": ") + firstFailure;
    if (m_fallbackReason != m_reasonWritten) {
        m_reasonWritten = m_fallbackReason;
        qWarning().noquote() << QStringLiteral("SdlAudioEngine: no audio output device could be opened (%1); "
                                               "going on silently with the dummy driver")
                                    .arg(m_fallbackReason);
    }

    if (m_audioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_audioSubsystem = false;
    }
    // Above the environment's SDL_AUDIODRIVER, which may be the very driver that failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kDummyDriver, SDL_HINT_OVERRIDE);
    m_onFallback = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return AudioStatus::failure(QStringLiteral("dummy driver: ") + sdlError());
    m_audioSubsystem = true;
    if (AudioStatus opened = openDevice(); !opened)
        return AudioStatus::failure(QStringLiteral("dummy driver: ") + opened.error());
    return AudioStatus::success();
}

AudioStatus SdlAudioEngine::shutDown()
{
    // The decoder converts for the open device, and closing it ends the MP3 decoder's library.
    m_decoder.waitForDone();
    // The mixer wants its sounds freed before the device closes.
    freeSounds();
    closeDevice();
    return AudioStatus::success();
}

void SdlAudioEngine::closeDevice()
{
    if (m_deviceOpen) {
        Mix_CloseAudio();
        m_deviceOpen = false;
        ++m_opening;
    }
    if (m_audioSubsystem) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_audioSubsystem = false;
    }
    // The next start tries the configured driver again: a device may have turned up since.
    if (m_onFallback) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        m_onFallback = false;
        m_fallbackReason.clear();
    }
}

void SdlAudioEngine::freeSounds()
{
    for (auto& [id, chunk] : m_sounds)
        Mix_FreeChunk(chunk);
    m_sounds.clear();
}

// Why `bytes` cannot be loaded now; empty when they can.
QString SdlAudioEngine::refusal(const QString& name, const QByteArray& bytes) const
{
    if (!isInitialized())
        return QStringLiteral("the audio engine is not started");
    if (bytes.isEmpty())
        return QStringLiteral("%1 is empty").arg(name);
    if (bytes.size() > INT_MAX)
        return QStringLiteral("%1 is too large").arg(name);
    return {};
}

AudioResult<SoundHandle> SdlAudioEngine::load(const QString& name, const QByteArray& bytes)
{
    using Result = AudioResult<SoundHandle>;
    if (const QString refused = refusal(name, bytes); !refused.isEmpty())
        return Result::failure(refused);
    const Decoded decoded = decode(name, bytes);
    if (!decoded.chunk)
        return Result::failure(decoded.error);
    return adopt(decoded.chunk);
}

QCoro::Task<AudioResult<SoundHandle>> SdlAudioEngine::loadInBackground(QString name, QByteArray bytes)
{
    using Result = AudioResult<SoundHandle>;
    if (const QString refused = refusal(name, bytes); !refused.isEmpty())
        co_return Result::failure(refused);
    const std::weak_ptr<bool> alive = m_alive;
    const quint64 opening = m_opening;
    auto promise = std::make_shared<QPromise<Decoded>>();
    QFuture<Decoded> decoding = promise->future();
    promise->start();
    m_decoder.start([promise, name, bytes] {
        promise->addResult(decode(name, bytes));
        // SDL keeps its error text in thread-local storage that it frees only for threads of
        // its own: the pool's thread would take it along when it ends.
        SDL_TLSCleanup();
        promise->finish();
    });
    const Decoded decoded = co_await decoding;
    // The engine may be gone by now: `this` is read only while it lives.
    if (alive.expired() || opening != m_opening) {
        if (decoded.chunk)
            Mix_FreeChunk(decoded.chunk);
        co_return Result::failure(QStringLiteral("the audio engine stopped while %1 was decoded").arg(name));
    }
    if (!decoded.chunk)
        co_return Result::failure(decoded.error);
    co_return adopt(decoded.chunk);
}

AudioResult<SoundHandle> SdlAudioEngine::adopt(Mix_Chunk* chunk)
{
    const quint64 id = m_nextId++;
    m_sounds.emplace(id, chunk);
    return AudioResult<SoundHandle>::success(SoundHandle(id));
}

void SdlAudioEngine::unload(SoundHandle sound)
{
    const auto it = m_sounds.find(sound.id());
    if (it == m_sounds.end())
        return;
    Mix_FreeChunk(it->second);
    m_sounds.erase(it);
}

AudioStatus SdlAudioEngine::play(SoundHandle sound, double volume)
{
    if (!isInitialized())
        return AudioStatus::failure(QStringLiteral("the audio engine is not started"));
    const auto it = m_sounds.find(sound.id());
    if (it == m_sounds.end())
        return AudioStatus::failure(QStringLiteral("not a sound of this engine"));

    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        channel = Mix_GroupOldest(-1);
        if (channel < 0)
            return AudioStatus::failure(QStringLiteral("no playback channel"));
        Mix_HaltChannel(channel);
    }
    // The level is set on the idle channel before the sound starts, so no sample plays at the
    // previous sound's level and concurrent plays of one sound keep their own levels.
    Mix_Volume(channel, mixerLevel(volume));
    if (Mix_PlayChannel(channel, it->second, 0) < 0)
        return AudioStatus::failure(sdlError());
    return AudioStatus::success();
}

AudioResult<double> SdlAudioEngine::globalVolume() const
{
    return AudioResult<double>::success(double(Mix_MasterVolume(-1)) / MIX_MAX_VOLUME);
}

AudioStatus SdlAudioEngine::setGlobalVolume(double volume)
{
    if (!std::isfinite(volume))
        return AudioStatus::failure(QStringLiteral("the volume is not a number"));
    Mix_MasterVolume(mixerLevel(volume));
    return AudioStatus::success();
}

QString SdlAudioEngine::driverName() const
{
    if (!isInitialized())
        return {};
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? QString::fromUtf8(driver) : QString();
}
