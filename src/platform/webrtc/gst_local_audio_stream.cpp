/*
 * Opens an audio input as a GStreamer pipeline and fans each captured buffer out to the app
 * sources that connections register. The app sink callback runs on a streaming thread and shares
 * only the Fanout, under its mutex, with addSink, removeSink, release and heardSound; anything
 * meant for the stream's own thread is posted through the UI bridge. open builds and starts the
 * pipeline, then waits for opened, which finishOpening emits once on the first buffer or the first
 * bus error.
 */
#include "platform/webrtc/gst_local_audio_stream.h"

#include "platform/signal_wait.h"
#include "platform/webrtc/gst_runtime.h"

#include <QDebug>
#include <QUuid>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

GstLocalAudioStream::GstLocalAudioStream() : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The bridge is shared with the pipeline's callbacks through their contexts, so it lives as
    // long as any of them may still post.
    m_bridge = std::make_shared<GstUiBridge>(this);
}

GstLocalAudioStream::~GstLocalAudioStream()
{
    // release runs first and sets the pipeline to NULL before its bus handler is cleared and its
    // reference dropped.
    release();
    if (m_pipeline) {
        GstBus* bus = gst_element_get_bus(m_pipeline);
        // Clearing the handler frees its SinkContext through the destroy notify given with it.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_pipeline);
    }
}

QList<AudioTrack*> GstLocalAudioStream::tracks() const
{
    if (!m_track)
        return {};
    return {m_track};
}

void GstLocalAudioStream::release()
{
    if (m_released)
        return;
    // Set first, so a second call does nothing: the destructor calls release again after open has
    // already released a failed stream.
    m_released = true;
    m_bridge->detach();
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    // The references taken by addSink are dropped under the same lock the app sink callback holds
    // while it pushes to them.
    std::lock_guard<std::mutex> lock(m_fanout->mutex);
    for (GstElement* sink : m_fanout->sinks)
        gst_object_unref(sink);
    m_fanout->sinks.clear();
}

void GstLocalAudioStream::finishOpening(const QString& error)
{
    // Only the first outcome counts: an error after the first sound, or a sound after an error,
    // changes nothing.
    if (m_started)
        return;
    m_started = true;
    emit opened(error);
}

bool GstLocalAudioStream::heardSound() const
{
    std::lock_guard<std::mutex> lock(m_fanout->mutex);
    return m_fanout->sawBuffer;
}

void GstLocalAudioStream::addSink(GstElement* appsrc)
{
    std::lock_guard<std::mutex> lock(m_fanout->mutex);
    if (m_released)
        return;
    // A reference of its own, kept until removeSink or release.
    m_fanout->sinks.push_back(GST_ELEMENT(gst_object_ref(appsrc)));
}

void GstLocalAudioStream::removeSink(GstElement* appsrc)
{
    std::lock_guard<std::mutex> lock(m_fanout->mutex);
    // Only the first entry for appsrc is removed, so an app source added twice must be removed
    // twice.
    for (auto it = m_fanout->sinks.begin(); it != m_fanout->sinks.end(); ++it) {
        if (*it == appsrc) {
            gst_object_unref(*it);
            m_fanout->sinks.erase(it);
            return;
        }
    }
}

namespace {

// The context for the app sink callbacks and for the bus handler; each owns its own copy and
// deletes it through its destroy notify.
struct SinkContext {
    std::shared_ptr<void> fanout; // keeps the fan-out alive as long as the app sink may call
    GstUiBridgePtr bridge;
    GstLocalAudioStream* stream;
};

} // namespace

bool GstLocalAudioStream::build(GstElement* source, const GstVoiceOptions& options, QString* error)
{
    GError* err = nullptr;
    // With TRUE, the parsed bin gets ghost pads for its unlinked pads, so the source can be linked
    // to it.
    GstElement* tail =
        gst_parse_bin_from_description(gst_voice::captureTailDescription(options).constData(), TRUE, &err);
    if (!tail) {
        *error = err ? QString::fromUtf8(err->message) : QStringLiteral("could not build the capture");
        if (err)
            g_error_free(err);
        // build owns source: it is unreferenced here on failure, and once it is added below the
        // pipeline holds it.
        gst_object_unref(source);
        return false;
    }
    m_pipeline = gst_pipeline_new(nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), source, tail, nullptr);
    if (!gst_element_link(source, tail)) {
        *error = QStringLiteral("the audio input cannot be converted");
        return false;
    }
    // The elements are found by the names the capture tail description gives them, and
    // gst_bin_get_by_name returns a new reference to each.
    GstElement* volume = gst_bin_get_by_name(GST_BIN(tail), "vol");
    m_level = gst_bin_get_by_name(GST_BIN(tail), "llevel");
    GstElement* appsink = gst_bin_get_by_name(GST_BIN(tail), "out");
    // The track takes its own reference to the volume element, so the one found here is dropped
    // right after.
    m_track = new GstAudioTrack(QUuid::createUuid().toString(QUuid::WithoutBraces), volume, false,
                                QStringLiteral("audio"), this);
    gst_object_unref(volume);
    if (m_level)
        gst_object_unref(m_level); // the pipeline keeps it; compared by address only

    auto* context = new SinkContext{m_fanout, m_bridge, this};
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
        auto* ctx = static_cast<SinkContext*>(data);
        auto* fanout = static_cast<Fanout*>(ctx->fanout.get());
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(fanout->mutex);
            // first is true for just one buffer in the stream's life, since sawBuffer is never
            // reset.
            first = !fanout->sawBuffer;
            fanout->sawBuffer = true;
            for (GstElement* appsrc : fanout->sinks) {
                // Each connection stamps the buffer with its own pipeline's time.
                GstBuffer* copy = gst_buffer_copy(buffer);
                GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
                GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
                // gst_app_src_push_buffer takes ownership of the copy, so each connection is
                // handed a buffer of its own.
                gst_app_src_push_buffer(GST_APP_SRC(appsrc), copy);
            }
        }
        gst_sample_unref(sample);
        if (first) {
            GstLocalAudioStream* stream = ctx->stream;
            // Posted through the bridge, so finishOpening runs on the stream's thread rather than
            // on the streaming thread.
            ctx->bridge->post([stream] { stream->finishOpening(QString()); });
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, context,
                               [](gpointer data) { delete static_cast<SinkContext*>(data); });
    gst_object_unref(appsink);

    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            // Runs on whichever thread posts the message; it reads m_level directly, which is set
            // before the handler is installed, and posts everything else.
            GstLocalAudioStream* stream = static_cast<SinkContext*>(data)->stream;
            GstUiBridge& bridge = *static_cast<SinkContext*>(data)->bridge;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT &&
                GST_MESSAGE_SRC(message) == GST_OBJECT(stream->m_level)) {
                if (const std::optional<double> db = gst_voice::levelRmsDb(message))
                    bridge.post([stream, db = *db] {
                        if (stream->m_track)
                            stream->m_track->onLevel(db);
                    });
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                const QString text = gst_voice::errorText(message);
                bridge.post([stream, text] {
                    // An error before the first sound becomes the result of open; one after it is
                    // only warned about, since finishOpening then ignores it.
                    if (stream->m_started)
                        qWarning().noquote() << QStringLiteral("Voice capture: ") + text;
                    stream->finishOpening(text);
                });
            }
            // A handler that drops a message owns it: one left alive holds its element,
            // and with it the whole pipeline, for good.
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        new SinkContext{m_fanout, m_bridge, this},
        [](gpointer data) { delete static_cast<SinkContext*>(data); });
    gst_object_unref(bus);
    return true;
}

QCoro::Task<CaptureResult> GstLocalAudioStream::open(GstVoiceOptions options)
{
    QString error;
    if (!gst_voice::ensureInitialized(&error))
        co_return CaptureResult{nullptr, error};

    GstElement* source = nullptr;
    GError* err = nullptr;
    if (!options.captureSource.isEmpty()) {
        source = gst_parse_bin_from_description(options.captureSource.toUtf8().constData(), TRUE, &err);
    } else {
        source = gst_voice::createFirstDeviceElement("Audio/Source");
        // Without a microphone there is nothing to capture: a silent stand-in would show
        // the partners a player who is talking.
        if (!source)
            co_return CaptureResult{nullptr, QStringLiteral("no microphone was found")};
    }
    if (!source) {
        error = err ? QString::fromUtf8(err->message) : QStringLiteral("no audio input");
        if (err)
            g_error_free(err);
        co_return CaptureResult{nullptr, error};
    }

    // The deleter calls deleteLater rather than delete, so the QObject is destroyed by its
    // thread's event loop.
    std::shared_ptr<GstLocalAudioStream> stream(new GstLocalAudioStream(),
                                                [](GstLocalAudioStream* s) { s->deleteLater(); });
    if (!stream->build(source, options, &error)) {
        stream->release();
        co_return CaptureResult{nullptr, error};
    }
    if (gst_element_set_state(stream->m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stream->release();
        co_return CaptureResult{nullptr, QStringLiteral("the audio input could not be opened")};
    }
    // Some inputs fail only once they run: wait for the first sound or the first error.
    auto opened = waitForSignal(stream.get(), &GstLocalAudioStream::opened, options.captureStartTimeoutMs);
    std::optional<QString> outcome = co_await opened;
    // After a long freeze the limit can be due before the first sound's notice is delivered,
    // though the sound came while the thread was held.
    if (!outcome && stream->heardSound()) {
        // Called so that a notice still queued finds m_started set and emits nothing.
        stream->finishOpening(QString());
        outcome = QString();
    }
    // An empty optional means no notice came in time and a non-empty text is a bus error; only an
    // empty text means sound arrived.
    if (!outcome || !outcome->isEmpty()) {
        // release stops the capture, and the shared pointer dropped on return then deletes the
        // stream later.
        stream->release();
        co_return CaptureResult{nullptr, outcome ? *outcome : QStringLiteral("the audio input sent nothing")};
    }
    co_return CaptureResult{stream, QString()};
}
