#pragma once

#include "platform/audio/audio_result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

// A sound loaded into an engine and played by handle. The engine forgets every sound when it
// shuts down; playing a forgotten handle fails instead of touching freed memory.
class SoundHandle {
public:
    SoundHandle() = default;
    explicit SoundHandle(quint64 id) : m_id(id) {}

    bool isNull() const { return m_id == 0; }
    quint64 id() const { return m_id; }
    friend bool operator==(SoundHandle, SoundHandle) = default;

private:
    quint64 m_id = 0;
};

// A playback engine for short sounds held in memory. Every call is made on one thread; each
// that may fail says why.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // A short lower-case name of the engine ("sdl_mixer").
    virtual QString name() const = 0;

    // Asks the system for playback that mixes with other programs' audio, before the device is
    // opened, and makes it active.
    virtual AudioStatus configureSession() = 0;

    // Whether the engine reports itself started (an output device is open).
    virtual bool isInitialized() const = 0;
    // Why the started engine plays into a silent stand-in instead of an output device (none
    // could be opened); empty while it plays on a device, and while it is stopped. A later
    // start, after a shut-down, tries the devices again.
    virtual QString standInReason() const { return {}; }
    // Opens an output device; a started engine is left as it is.
    virtual AudioStatus start() = 0;
    // Stops the engine and forgets every loaded sound. A stopped engine is left as it is.
    virtual AudioStatus shutDown() = 0;

    // Decodes a whole sound file (WAV, MP3, OGG) held in memory; `name` names it in messages.
    // Needs a started engine.
    virtual AudioResult<SoundHandle> load(const QString& name, const QByteArray& bytes) = 0;
    // The same load with the decoding done away from the calling thread where the engine can,
    // so a long file never holds that thread up; the handle is made on the calling thread.
    // A shut-down or restart while it decodes makes it fail. Here: `load`, at once.
    virtual QCoro::Task<AudioResult<SoundHandle>> loadInBackground(QString name, QByteArray bytes)
    {
        co_return load(name, bytes);
    }
    // Frees a loaded sound (a sound still playing stops). Unknown handles are ignored.
    virtual void unload(SoundHandle sound) = 0;
    // Plays a loaded sound once at a volume from 0 (silent) to 1 (as recorded). Fails when the
    // engine is stopped or the handle is not one of its sounds.
    virtual AudioStatus play(SoundHandle sound, double volume) = 0;

    // The volume applied to everything the engine plays; 1.0 is normal.
    virtual AudioResult<double> globalVolume() const = 0;
    virtual AudioStatus setGlobalVolume(double volume) = 0;
};
