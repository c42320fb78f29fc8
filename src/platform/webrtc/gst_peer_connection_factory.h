#pragma once
// The peer-connection stack over GStreamer webrtcbin (Opus audio, trickle ICE).

#include "platform/webrtc/gst_voice_options.h"
#include "platform/webrtc/peer_connection.h"

#include <memory>
#include <optional>

class GstWarmUp;

class GstPeerConnectionFactory : public PeerConnectionFactory {
public:
    explicit GstPeerConnectionFactory(GstVoiceOptions options = {});
    // Stops a warm-up that only this factory still waits for.
    ~GstPeerConnectionFactory() override;

    const GstVoiceOptions& options() const { return m_options; }

    // Starts the process's warm-up (GstWarmUp) unless one ran already.
    void prepare() override;
    QCoro::Task<CaptureResult> captureAudio() override;
    // A connection that cannot start reports "failed" once it is listened to.
    PeerConnectionPtr createConnection(const PeerConnectionConfig& config) override;

private:
    QString playbackSink();

    GstVoiceOptions m_options;
    std::optional<QString> m_playbackSink;
    bool m_prepared = false;
    // Kept until this factory goes, so a warm-up it started is not stopped while it is used.
    std::shared_ptr<GstWarmUp> m_warmUp;
};
