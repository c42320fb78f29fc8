#pragma once
// Loads ahead, on a thread of its own, what the first voice connection of the process
// would otherwise pay on the UI thread: GStreamer's registry, the plugins and element
// classes of everything a connection and the capture build, the audio device providers,
// and the DTLS certificate (an RSA key the DTLS decoder makes once per process, on its
// first instance). What it loads stays loaded for the process, so one warm-up that ran to
// its end is enough; later connections find everything in place.
//
// The UI thread only starts it and is told when it ends. A connection made while it runs
// still works: it waits inside GStreamer for what the warm-up is loading, never longer than
// it would have taken to load it itself. A warm-up that is let go stops after the step under
// way and waits for it, so quitting never leaves the thread inside GStreamer while the
// process ends.

#include "platform/webrtc/gst_ui_bridge.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

struct GstVoiceOptions;

class GstWarmUp : public QObject {
    Q_OBJECT
public:
    // One step, run on the warm-up's thread: empty when it succeeded, else what went wrong.
    using Step = std::function<QString()>;

    enum class State { NotStarted, Running, Succeeded, Failed };

    explicit GstWarmUp(QList<Step> steps, QObject* parent = nullptr);
    ~GstWarmUp() override;

    // Starts the thread; once.
    void start();
    // Asks the thread to end after the step under way, without reporting; returns at once.
    void stop();
    State state() const { return m_state; }

    // The steps that load what a stack with these options builds.
    static QList<Step> stepsFor(const GstVoiceOptions& options);
    // Builds `description` (elements and links, as gst_parse_launch reads them) once and
    // lets it go.
    static Step loadStep(const QByteArray& description);

    // The warm-up of this process: the one under way, else a new one started now, else none
    // once one has ended (what it loaded stays; a failure would only repeat). Holders keep
    // it alive; when the last lets go of one still running, it stops, and the next call
    // starts it again. UI thread only.
    static std::shared_ptr<GstWarmUp> forProcess(const GstVoiceOptions& options);
    // Where the warm-up of this process is: not started (or stopped), running, or ended.
    static State processState();

signals:
    // Once, on the UI thread, when the last step ended or one failed. A failure is told in
    // one debug line; the voice steps later report their own errors as they always do.
    void finished(bool ok);

private:
    void finish(const QString& error);

    struct Control;
    QList<Step> m_steps;
    std::shared_ptr<Control> m_control;
    GstUiBridgePtr m_bridge;
    std::thread m_thread;
    State m_state = State::NotStarted;
};
