#pragma once
// One peer connection over GStreamer's webrtcbin, in a pipeline of its own: a send
// branch per added track (app source fed by the capture, Opus encoder, RTP payloader)
// and a receive branch per incoming stream (depayloader, decoder, the track's volume
// and level, the playback sink).

#include "platform/webrtc/gst_audio_tracks.h"
#include "platform/webrtc/gst_local_audio_stream.h"
#include "platform/webrtc/gst_ui_bridge.h"
#include "platform/webrtc/gst_voice_options.h"
#include "platform/webrtc/peer_connection.h"

#include <QHash>
#include <QList>

#include <gst/gst.h>

#include <memory>

class GstPendingStep;
class StunProbe;

class GstPeerConnection : public PeerConnection {
    Q_OBJECT
public:
    GstPeerConnection(PeerConnectionConfig config, GstVoiceOptions options, QObject* parent = nullptr);
    ~GstPeerConnection() override;

    // Builds and starts the pipeline; false with the reason when it cannot.
    bool start(QString* error);

    QStringList senderTrackIds() const override;
    RtcResult addTrack(AudioTrack* track, const std::shared_ptr<LocalAudioStream>& stream) override;
    std::optional<SignalingState> signalingState() const override;
    bool hasRemoteDescription() const override { return m_hasRemoteDescription; }
    PeerConnectionState connectionState() const override { return m_state; }
    QCoro::Task<DescriptionResult> createOffer() override;
    QCoro::Task<DescriptionResult> createAnswer() override;
    QCoro::Task<RtcResult> setLocalDescription(SessionDescription description) override;
    QCoro::Task<RtcResult> setRemoteDescription(SessionDescription description) override;
    QCoro::Task<RtcResult> addIceCandidate(IceCandidate candidate) override;
    void close() override;

    // The STUN server webrtcbin was given ("stun://host:port"), empty for none yet.
    QString stunServer() const;

    // Ends a step that webrtcbin answered (UI thread, from the promise callback).
    void finishStep(quint64 id, const QString& error, const QString& sdp);

private:
    struct Sender {
        QString trackId;
        GstElement* appsrc;
        std::shared_ptr<GstLocalAudioStream> stream;
    };
    struct Receiver {
        GstElement* level;
        std::shared_ptr<GstAudioTrack> track;
    };

    void configureIce();
    void applyStunServer();
    void connectSignals();
    GstPendingStep* newStep();
    QCoro::Task<DescriptionResult> describe(const char* signal, const QString& type);
    QCoro::Task<RtcResult> applyDescription(const char* signal, const SessionDescription& description,
                                            bool remote);

    // Called on the UI thread from the bridge.
    void onIceCandidate(int mline, const QString& candidate, const std::optional<QString>& mid);
    void onConnectionState(PeerConnectionState state);
    void onIceState(IceConnectionState state);
    void onReceiver(GstElement* level, GstElement* volume, const QString& kind);
    void onLevel(GstElement* level, double db);
    void onFirstAudio(GstElement* level);

    // On GStreamer's threads.
    static void padAdded(GstElement* webrtc, GstPad* pad, gpointer data);

    PeerConnectionConfig m_config;
    GstVoiceOptions m_options;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    GstUiBridgePtr m_bridge;
    QList<Sender> m_senders;
    QList<Receiver> m_receivers;
    QHash<quint64, GstPendingStep*> m_steps;
    QHash<quint64, GstPromise*> m_promises;
    quint64 m_nextStep = 1;
    bool m_hasRemoteDescription = false;
    // The media ids of the local description, by media line.
    QStringList m_localMids;
    bool m_closed = false;
    bool m_offeredReceiveOnly = false;
    // Picks the STUN server of the configured ones; applied before gathering starts.
    std::shared_ptr<StunProbe> m_stunProbe;
    bool m_stunApplied = false;
    PeerConnectionState m_state = PeerConnectionState::New;
};
