#pragma once

#include "platform/audio/audio_engine.h"

#include <QThreadPool>

#include <map>
#include <memory>

struct Mix_Chunk;

// The audio engine over SDL2_mixer: 44.1 kHz stereo output, sounds decoded whole into memory,
// each play on a channel of its own so that sounds overlap and volumes never leak from one play
// to another.
//
// When no output device opens (a machine without a sound card, or a driver that fails), the
// engine goes on with SDL's silent "dummy" driver, which keeps every call working, and writes
// one line (once for each new reason). It stays on that driver until it is shut down: the next
// start tries the configured driver again, so a device that turns up later is used. SDL's
// mixer is process-wide: run one started engine at a time.
//
// `loadInBackground` decodes on a worker thread of the engine's own (an MP3 effect takes
// milliseconds, longer than a tap may wait); the shut-down waits for a decode under way before
// it closes the device the decoder converts for.
class SdlAudioEngine final : public AudioEngine {
public:
    // Playback channels: enough that a burst of effects never runs out; when all are busy the
    // oldest sound gives its channel up.
    static constexpr int kChannels = 32;
    static constexpr int kSampleRate = 44100;

    SdlAudioEngine();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    QString name() const override { return QStringLiteral("sdl_mixer"); }
    AudioStatus configureSession() override;
    bool isInitialized() const override;
    QString standInReason() const override;
    AudioStatus start() override;
    AudioStatus shutDown() override;
    AudioResult<SoundHandle> load(const QString& name, const QByteArray& bytes) override;
    QCoro::Task<AudioResult<SoundHandle>> loadInBackground(QString name, QByteArray bytes) override;
    void unload(SoundHandle sound) override;
    AudioStatus play(SoundHandle sound, double volume) override;
    AudioResult<double> globalVolume() const override;
    AudioStatus setGlobalVolume(double volume) override;

    // The SDL driver of the open device ("pulseaudio", "alsa", "dummy"); empty while stopped.
    QString driverName() const;
    // Whether this engine gave up on the first driver and went to the dummy one.
    bool isOnFallbackDriver() const { return m_onFallback; }
    // Sounds loaded since the engine started.
    int loadedSoundCount() const { return int(m_sounds.size()); }

private:
    QString refusal(const QString& name, const QByteArray& bytes) const;
    AudioResult<SoundHandle> adopt(Mix_Chunk* chunk);
    AudioStatus openDevice();
    AudioStatus switchToDummyDriver(const QString& firstFailure);
    void freeSounds();
    void closeDevice();

    bool m_audioSubsystem = false;
    bool m_deviceOpen = false;
    bool m_onFallback = false;
    // The first driver and its failure, while on the dummy one.
    QString m_fallbackReason;
    // The last reason written, so that retries failing alike write nothing more.
    QString m_reasonWritten;
    bool m_mp3Warned = false;
    quint64 m_nextId = 1;
    std::map<quint64, Mix_Chunk*> m_sounds;
    // Counts the device's openings: a decode made for an earlier one is not adopted.
    quint64 m_opening = 0;
    // Tells a background load that resumes after the engine went.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QThreadPool m_decoder;
};
