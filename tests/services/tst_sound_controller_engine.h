/*
 * Passes every AudioEngine call to a real SDL engine while counting starts, shut-downs and loads,
 * recording each play by sound name, volume and outcome, and failing calls a test has scripted.
 * Load maps handle ids to names so plays can be recorded by name, and unload and shutDown drop
 * those entries. Tests set the fail fields first and read plays afterwards.
 */
#pragma once

#include "platform/audio/sdl_audio_engine.h"

#include <QList>
#include <QString>

#include <map>

// The real SDL engine with a record of what was asked of it and failures that a test can
// script: a start, the audio session, the next plays, the global volume reading.
class RecordingAudioEngine final : public AudioEngine {
public:
    // One play as the engine saw it; ok is false both for a scripted failure and for one the real
    // engine refused.
    struct Play {
        QString name;
        double volume;
        bool ok;
    };

    SdlAudioEngine real;
    QList<Play> plays;
    int starts = 0;
    int shutdowns = 0;
    int loads = 0;

    bool failStart = false;
    bool failSession = false;
    // Each play while this is above zero fails without reaching the real engine and takes one off,
    // so 2 fails the next two plays.
    int failNextPlays = 0;
    bool failVolumeRead = false;

    // The successful plays at a volume above zero, by name.
    QStringList audiblePlays() const
    {
        QStringList names;
        for (const Play& p : plays) {
            if (p.ok && p.volume > 0)
                names << p.name;
        }
        return names;
    }
    // Successful plays at exactly zero volume; a failed play appears in neither this list nor
    // audiblePlays.
    QStringList warmUps() const
    {
        QStringList names;
        for (const Play& p : plays) {
            if (p.ok && p.volume == 0)
                names << p.name;
        }
        return names;
    }

    QString name() const override { return real.name(); }
    AudioStatus configureSession() override
    {
        if (failSession)
            return AudioStatus::failure(QStringLiteral("scripted session failure"));
        return real.configureSession();
    }
    bool isInitialized() const override { return real.isInitialized(); }
    QString standInReason() const override { return real.standInReason(); }
    AudioStatus start() override
    {
        // Counted ahead of the scripted failure, so failed starts count too.
        ++starts;
        if (failStart)
            return AudioStatus::failure(QStringLiteral("scripted start failure"));
        return real.start();
    }
    AudioStatus shutDown() override
    {
        ++shutdowns;
        m_names.clear();
        return real.shutDown();
    }
    AudioResult<SoundHandle> load(const QString& soundName, const QByteArray& bytes) override
    {
        ++loads;
        AudioResult<SoundHandle> loaded = real.load(soundName, bytes);
        if (loaded)
            m_names[loaded.value().id()] = soundName;
        return loaded;
    }
    void unload(SoundHandle sound) override
    {
        m_names.erase(sound.id());
        real.unload(sound);
    }
    AudioStatus play(SoundHandle sound, double volume) override
    {
        // A handle not loaded through this wrapper, or dropped by unload or shutDown, records as
        // "?".
        const QString soundName = m_names.count(sound.id()) ? m_names.at(sound.id()) : QStringLiteral("?");
        if (failNextPlays > 0) {
            --failNextPlays;
            plays.append({soundName, volume, false});
            return AudioStatus::failure(QStringLiteral("scripted play failure"));
        }
        const AudioStatus played = real.play(sound, volume);
        plays.append({soundName, volume, played.ok()});
        return played;
    }
    AudioResult<double> globalVolume() const override
    {
        if (failVolumeRead)
            return AudioResult<double>::failure(QStringLiteral("scripted volume failure"));
        return real.globalVolume();
    }
    AudioStatus setGlobalVolume(double volume) override { return real.setGlobalVolume(volume); }

private:
    std::map<quint64, QString> m_names;
};
