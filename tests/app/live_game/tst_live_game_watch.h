#pragma once
// What the whole-game test watches besides the game: every warning the program logs (and
// the session's own lines about a payload it could not read), the time of each animation
// frame up to the end of the window's paint, and the process's peak resident memory.

#include "widgets/kit/animation_driver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace live_game {

// Collects warnings and the session's failed readings while installed; the lines still go
// on to the handler before it (the test's own), so they show in the output too.
class MessageWatch {
public:
    MessageWatch() { s_self = this, s_previous = qInstallMessageHandler(&MessageWatch::handle); }
    ~MessageWatch()
    {
        qInstallMessageHandler(s_previous);
        s_self = nullptr;
    }
    QStringList faults() const
    {
        QMutexLocker lock(&m_mutex);
        return m_faults;
    }

    // A line the test fails on: a warning or worse, or a debug line of the session telling
    // that a received payload failed to read.
    static bool isFault(QtMsgType type, const QString& text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            return true;
        return text.contains(QStringLiteral("VendralClient: unhandled error")) ||
               text.contains(QStringLiteral("FormatError"));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_self && isFault(type, text)) {
            QMutexLocker lock(&s_self->m_mutex);
            s_self->m_faults.append(text);
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    static inline MessageWatch* s_self = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_faults;
};

// Times every frame of the animation driver from its tick to the end of the window's next
// paint (or to the end of the tick when nothing is painted before the next one).
class FrameMeter : public QObject {
public:
    explicit FrameMeter(QObject* parent = nullptr) : QObject(parent)
    {
        AnimationDriver& driver = AnimationDriver::instance();
        connect(&driver, &AnimationDriver::frameStarting, this, [this](qint64) {
            closeUnpainted();
            m_timer.start();
            m_pending = true;
            m_tickEndMs.reset();
        });
        connect(&driver, &AnimationDriver::frameFinished, this, [this](qint64) {
            if (m_pending)
                m_tickEndMs = m_timer.nsecsElapsed() / 1e6;
        });
    }

    // The window has finished a paint.
    void painted()
    {
        if (!m_pending)
            return;
        record(m_timer.nsecsElapsed() / 1e6);
        m_pending = false;
    }

    // Drops the frame in progress: the test itself held the loop (a picture).
    void dropPending() { m_pending = false; }
    // Frames count only while recording (the game, not the start of the program).
    void setRecording(bool on) { m_recording = on; }
    void setPhase(const QString& phase) { m_phase = phase; }
    int frames() const { return m_frames; }
    double slowestMs() const { return m_slowestMs; }
    QString slowestPhase() const { return m_slowestPhase; }
    int framesOver(double ms) const
    {
        return int(std::count_if(m_all.begin(), m_all.end(), [ms](double f) { return f > ms; }));
    }

private:
    void closeUnpainted()
    {
        if (m_pending && m_tickEndMs)
            record(*m_tickEndMs);
        m_pending = false;
    }
    void record(double ms)
    {
        if (!m_recording)
            return;
        ++m_frames;
        m_all.append(ms);
        if (ms > m_slowestMs) {
            m_slowestMs = ms;
            m_slowestPhase = m_phase;
        }
    }

    QElapsedTimer m_timer;
    bool m_pending = false;
    bool m_recording = false;
    std::optional<double> m_tickEndMs;
    int m_frames = 0;
    double m_slowestMs = 0.0;
    QString m_phase;
    QString m_slowestPhase;
    QList<double> m_all;
};

// The peak resident set of this process in MB (VmHWM), or -1 when it cannot be read.
inline double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace live_game
