#pragma once
// A small peer-to-peer audio layer: an audio capture shared by every connection, one
// WebRTC peer connection per partner (offer/answer, trickle ICE, received tracks and
// connection states), and the factory that makes both. The GStreamer implementation
// lives beside this file; tests may put a fake of their own behind the same interface.
//
// Everything here lives on the UI thread: signals are emitted there, and every
// operation is called there. Failures are reported as error texts, never thrown.

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

// What a new connection is built with.
struct PeerConnectionConfig {
    // "stun:host:port" addresses; empty for host candidates only.
    QStringList stunServers;
    // Whether an offer asks for audio and video from the partner even without a local
    // track of that kind.
    bool offerToReceiveAudio = true;
    bool offerToReceiveVideo = false;
};

enum class PeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class IceConnectionState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };
enum class SignalingState {
    Stable,
    HaveLocalOffer,
    HaveRemoteOffer,
    HaveLocalPranswer,
    HaveRemotePranswer,
    Closed
};

QString peerConnectionStateName(PeerConnectionState state);
QString signalingStateName(SignalingState state);

struct SessionDescription {
    QString type; // "offer" or "answer"
    QString sdp;
};

struct IceCandidate {
    QString candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

// The result of a step that can fail: an empty error means it succeeded.
struct RtcResult {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

struct DescriptionResult {
    std::optional<SessionDescription> description;
    QString error;
};

// One audio track, local (from the capture) or received from a partner. Disabling a
// local track sends silence; disabling a received one stops playing it.
class AudioTrack : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString id() const = 0;
    // "audio" (a video track may be reported by a stack that receives one).
    virtual QString kind() const = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // True while no media reaches the track.
    virtual bool muted() const = 0;
    // The last measured loudness in dB (RMS of the first channel), none before the first
    // measure. Local tracks measure what is sent, received ones what is played.
    std::optional<double> levelDb() const { return m_levelDb; }
    // Sound above the talking threshold at the last measure.
    bool isSounding() const { return m_levelDb && *m_levelDb > kTalkingThresholdDb; }

    static constexpr double kTalkingThresholdDb = -50.0;

signals:
    void levelChanged(double db);
    void soundingChanged(bool sounding);
    // The first decoded audio of a received track.
    void firstAudio();

protected:
    void reportLevel(double db);

private:
    std::optional<double> m_levelDb;
};

// The capture: its tracks go to every connection they are added to.
class LocalAudioStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString id() const = 0;
    virtual QList<AudioTrack*> tracks() const = 0;
    // Frees the input device; the tracks send nothing from then on.
    virtual void release() = 0;
};

// One connection to one partner.
class PeerConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Ids of the tracks this connection sends (none read as empty).
    virtual QStringList senderTrackIds() const = 0;
    // The track is sent to the partner after the next negotiation.
    virtual RtcResult addTrack(AudioTrack* track, const std::shared_ptr<LocalAudioStream>& stream) = 0;

    // None when the stack cannot tell.
    virtual std::optional<SignalingState> signalingState() const = 0;
    virtual bool hasRemoteDescription() const = 0;
    virtual PeerConnectionState connectionState() const = 0;

    virtual QCoro::Task<DescriptionResult> createOffer() = 0;
    virtual QCoro::Task<DescriptionResult> createAnswer() = 0;
    virtual QCoro::Task<RtcResult> setLocalDescription(SessionDescription description) = 0;
    virtual QCoro::Task<RtcResult> setRemoteDescription(SessionDescription description) = 0;
    virtual QCoro::Task<RtcResult> addIceCandidate(IceCandidate candidate) = 0;

    // Ends the connection; it reports "closed" afterwards (later, through the event loop)
    // and every later step fails.
    virtual void close() = 0;

signals:
    void iceCandidate(const IceCandidate& candidate);
    // A received track, once per track; the connection keeps it alive as long as it lives.
    void trackReceived(const std::shared_ptr<AudioTrack>& track);
    void connectionStateChanged(PeerConnectionState state);
    void iceConnectionStateChanged(IceConnectionState state);
};

using PeerConnectionPtr = std::shared_ptr<PeerConnection>;
using LocalAudioStreamPtr = std::shared_ptr<LocalAudioStream>;

struct CaptureResult {
    LocalAudioStreamPtr stream;
    QString error;
};

class PeerConnectionFactory {
public:
    virtual ~PeerConnectionFactory();
    // Loads, off the UI thread, what the first capture and connection would otherwise load
    // while the user waits; returns at once. Calling it again, or never, is harmless.
    virtual void prepare() {}
    // Captures audio input ({"audio": true, "video": false}). Fails with an error text
    // when no microphone can be opened, a machine without one included.
    virtual QCoro::Task<CaptureResult> captureAudio() = 0;
    virtual PeerConnectionPtr createConnection(const PeerConnectionConfig& config) = 0;
};
