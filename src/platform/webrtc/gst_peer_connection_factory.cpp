/*
 * Builds the GStreamer voice stack's capture and connections from one set of options. prepare()
 * starts the process warm-up at most once per factory and holds on to it. captureAudio() passes
 * the options to the local stream. createConnection() copies the options with the playback sink
 * filled in, starts the connection, and returns it even when it could not start.
 */
#include "platform/webrtc/gst_peer_connection_factory.h"

#include "platform/webrtc/gst_local_audio_stream.h"
#include "platform/webrtc/gst_peer_connection.h"
#include "platform/webrtc/gst_runtime.h"
#include "platform/webrtc/gst_warm_up.h"

#include <QDebug>
#include <QMetaObject>

GstPeerConnectionFactory::GstPeerConnectionFactory(GstVoiceOptions options) : m_options(std::move(options))
{
    // A machine without a microphone can still be given an input, such as a test tone.
    if (m_options.captureSource.isEmpty())
        m_options.captureSource = qEnvironmentVariable("VENDRAL_AUDIO_INPUT");
}

GstPeerConnectionFactory::~GstPeerConnectionFactory() = default;

void GstPeerConnectionFactory::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    m_warmUp = GstWarmUp::forProcess(m_options);
}

QCoro::Task<CaptureResult> GstPeerConnectionFactory::captureAudio()
{
    return GstLocalAudioStream::open(m_options);
}

QString GstPeerConnectionFactory::playbackSink()
{
    // The sink is chosen on the first call and cached. It is the configured sink if there is one.
    // Otherwise it is the system output when GStreamer starts and lists an audio sink, else a sink
    // that discards.
    if (!m_playbackSink) {
        if (!m_options.playbackSink.isEmpty())
            m_playbackSink = m_options.playbackSink;
        else if (gst_voice::ensureInitialized() && gst_voice::hasDevice("Audio/Sink"))
            m_playbackSink = QStringLiteral("autoaudiosink");
        else
            // No output device: received audio is decoded and measured, then dropped.
            m_playbackSink = QStringLiteral("fakesink sync=false");
    }
    return *m_playbackSink;
}

PeerConnectionPtr GstPeerConnectionFactory::createConnection(const PeerConnectionConfig& config)
{
    GstVoiceOptions options = m_options;
    options.playbackSink = playbackSink();
    auto* connection = new GstPeerConnection(config, options);
    // The deleter hands deletion to the event loop instead of deleting at once.
    PeerConnectionPtr ptr(connection, [](PeerConnection* c) { c->deleteLater(); });
    QString error;
    if (!connection->start(&error)) {
        qWarning().noquote() << QStringLiteral("Voice: a connection could not start: ") + error;
        // A connection that fails to start is closed but still returned, so callers see its state
        // instead of a null pointer.
        connection->close();
    }
    return ptr;
}
