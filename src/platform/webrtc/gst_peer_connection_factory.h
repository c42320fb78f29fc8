#pragma once
// The peer-connection stack over GStreamer webrtcbin (Opus audio, trickle ICE).

#include "platform/webrtc/gst_voice_options.h"
#include "platform/webrtc/peer_connection.h"

#include <optional>

class GstPeerConnectionFactory : public PeerConnectionFactory {
public:
    explicit GstPeerConnectionFactory(GstVoiceOptions options = {});

    const GstVoiceOptions& options() const { return m_options; }

    QCoro::Task<CaptureResult> captureAudio() override;
    // A connection that cannot start reports "failed" once it is listened to.
    PeerConnectionPtr createConnection(const PeerConnectionConfig& config) override;

private:
    QString playbackSink();

    GstVoiceOptions m_options;
    std::optional<QString> m_playbackSink;
};
