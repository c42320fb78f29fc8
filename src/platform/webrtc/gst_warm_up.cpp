/*
 * Runs the warm-up's steps in order on a thread of its own and reports the outcome on the UI
 * thread through a UI bridge. The thread captures its own copies of the steps, the stop flag and
 * the bridge, and reaches the object only through a posted call. The destructor detaches the
 * bridge, sets the stop flag and joins the thread. A process-wide weak pointer tracks the warm-up
 * under way and a UI-thread variable records its outcome. Together these let forProcess hand out a
 * single shared warm-up at a time, and none once one has ended.
 */
#include "platform/webrtc/gst_warm_up.h"

#include "platform/webrtc/gst_runtime.h"
#include "platform/webrtc/gst_voice_options.h"

#include <QDebug>

#include <gst/gst.h>

#include <atomic>
#include <initializer_list>

#include <pthread.h>

// Shared between the object and its thread, so the stop flag stays valid for whichever of the two
// ends last.
struct GstWarmUp::Control {
    std::atomic<bool> stop{false};
};

namespace {

// How the warm-up of this process ended; UI thread only.
GstWarmUp::State processOutcome = GstWarmUp::State::NotStarted;

std::weak_ptr<GstWarmUp>& processWarmUp()
{
    // Weak, so this record never keeps a warm-up alive. It expires once every holder lets go.
    static std::weak_ptr<GstWarmUp> underWay;
    return underWay;
}

GstWarmUp::Step initStep()
{
    return [] {
        QString error;
        if (gst_voice::ensureInitialized(&error))
            return QString();
        // An empty error would read as success, so a fixed reason is returned when initialisation
        // fails without one.
        return error.isEmpty() ? QStringLiteral("GStreamer could not start") : error;
    };
}

// Asking the system for its devices loads every device provider's plugin the first time.
GstWarmUp::Step probeStep(const char* deviceClass)
{
    return [deviceClass] {
        gst_voice::hasDevice(deviceClass);
        return QString();
    };
}

} // namespace

GstWarmUp::GstWarmUp(QList<Step> steps, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_control(std::make_shared<Control>()),
      m_bridge(std::make_shared<GstUiBridge>(this))
{
}

GstWarmUp::~GstWarmUp()
{
    // The bridge is detached first so the thread's final post cannot reach this object while it is
    // being destroyed. The join then waits for the step under way at most.
    m_bridge->detach();
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void GstWarmUp::stop()
{
    m_control->stop = true;
}

void GstWarmUp::start()
{
    if (m_state != State::NotStarted)
        return;
    m_state = State::Running;
    // The raw pointer is used only inside the posted function, and the bridge drops that function
    // after detach.
    GstWarmUp* self = this; // reached only through the bridge, on the UI thread
    m_thread = std::thread([steps = m_steps, control = m_control, bridge = m_bridge, self] {
        pthread_setname_np(pthread_self(), "voice-warm-up");
        QString error;
        for (const Step& step : steps) {
            // The flag is checked only between steps. A stopped run returns without posting, so
            // finished is not emitted for it.
            if (control->stop)
                return;
            error = step();
            // The first failing step ends the run, and its error is what finish reports.
            if (!error.isEmpty())
                break;
        }
        bridge->post([self, error] { self->finish(error); });
    });
}

void GstWarmUp::finish(const QString& error)
{
    // Ignores a report that arrives when the warm-up is not running, including a second one.
    if (m_state != State::Running)
        return;
    m_state = error.isEmpty() ? State::Succeeded : State::Failed;
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("Voice: the warm-up stopped: ") + error;
    emit finished(error.isEmpty());
}

GstWarmUp::Step GstWarmUp::loadStep(const QByteArray& description)
{
    return [description] {
        GError* err = nullptr;
        // Building the bin loads each named element's plugin and class. Fatal-error parsing makes
        // a missing element fail the step instead of producing a partial bin.
        GstElement* built = gst_parse_bin_from_description_full(description.constData(), TRUE, nullptr,
                                                                GST_PARSE_FLAG_FATAL_ERRORS, &err);
        QString error;
        if (!built)
            error = err ? QString::fromUtf8(err->message)
                        : QStringLiteral("cannot build ") + QString::fromUtf8(description);
        if (err)
            g_error_free(err);
        if (built)
            gst_object_unref(gst_object_ref_sink(built));
        return error;
    };
}

QList<GstWarmUp::Step> GstWarmUp::stepsFor(const GstVoiceOptions& options)
{
    // In the order a first press uses them, so a press during the warm-up waits the least.
    QList<Step> steps{initStep()};
    // A configured input is loaded exactly as given. Without one, probing for input devices loads
    // the device providers.
    if (options.captureSource.isEmpty())
        steps.append(probeStep("Audio/Source"));
    else
        steps.append(loadStep(options.captureSource.toUtf8()));
    steps.append(loadStep(gst_voice::captureTailDescription(options)));
    if (options.playbackSink.isEmpty())
        steps.append(probeStep("Audio/Sink"));
    steps.append(loadStep(QByteArrayLiteral("webrtcbin")));
    steps.append(loadStep(gst_voice::sendBranchDescription()));
    // What webrtcbin builds once it negotiates: the RTP session and, per transport, the
    // ICE source and sink and the DTLS-SRTP pair (whose decoder makes the certificate).
    for (const char* element : {"rtpbin", "nicesrc", "nicesink", "dtlssrtpenc", "dtlssrtpdec"})
        steps.append(loadStep(element));
    // With no sink configured, the receive branch is loaded with autoaudiosink.
    const QString sink =
        options.playbackSink.isEmpty() ? QStringLiteral("autoaudiosink") : options.playbackSink;
    steps.append(loadStep(gst_voice::receiveBranchDescription(options, sink)));
    return steps;
}

std::shared_ptr<GstWarmUp> GstWarmUp::forProcess(const GstVoiceOptions& options)
{
    // Once an outcome is recorded, success or failure, no new warm-up is made.
    if (processOutcome != State::NotStarted)
        return nullptr;
    if (std::shared_ptr<GstWarmUp> running = processWarmUp().lock())
        return running;
    auto warmUp = std::make_shared<GstWarmUp>(stepsFor(options));
    // The outcome is written by a handler that lives on the warm-up itself, so a warm-up destroyed
    // before it finishes leaves the outcome unrecorded.
    connect(warmUp.get(), &GstWarmUp::finished, warmUp.get(),
            [](bool ok) { processOutcome = ok ? State::Succeeded : State::Failed; });
    processWarmUp() = warmUp;
    warmUp->start();
    return warmUp;
}

GstWarmUp::State GstWarmUp::processState()
{
    if (processOutcome != State::NotStarted)
        return processOutcome;
    // With no outcome yet, a live weak pointer means a warm-up is running. An expired one means
    // none was started, or the last one was let go before it ended.
    return processWarmUp().expired() ? State::NotStarted : State::Running;
}
