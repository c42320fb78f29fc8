#pragma once
// The voice chat of the room the user is in.
//
// A change notifier: `changed()` follows every change a view shows. It owns the audio
// capture, one peer connection per voice partner (a full mesh, signalled through the
// session client's "voice:signaling" event) and the consent protocol: the user's own
// press of the microphone button asks every room peer outside the voice session, and
// the microphone goes live only once one of them accepted or when nobody is left to ask.
// Accepting somebody else's request lets the user hear that player; the user is heard
// only after pressing the button.
//
// Only messages from the room's players are taken: answers and session announcements
// from anybody else are dropped, a request from a player without a seat waits briefly
// for the room state that seats him (HeldVoiceRequests) and is dropped unasked when none
// does, and the request dialog is given the sender's seat name, never a name the
// message carries.
//
// Source files by concern: voice_controller.cpp (public operations, mute state,
// lifecycle), voice_controller_consent.cpp (requests and answers, the session),
// voice_controller_dispatch.cpp (received messages), voice_controller_mesh.cpp
// (capture, connections, negotiation, recovery), voice_controller_early.cpp (the queue
// of early signals); voice_signaling.h holds the pure rules they share.

#include "platform/webrtc/peer_connection.h"
#include "services/voice/voice_signaling.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class VendralClient;
class StreamSubscription;
class VoiceCaptureStart;

// What the incoming-request callback receives.
struct VoiceRequestInfo {
    // The requester's display name: the name of the requester's seat in the room.
    QString name;
};

class VoiceController : public QObject {
    Q_OBJECT
public:
    // Resolves to true when the user accepts.
    using IncomingRequestHandler = std::function<QCoro::Task<bool>(VoiceRequestInfo)>;
    // Given the display names of the players who declined.
    using RejectedHandler = std::function<void(QStringList)>;

    // How the controller reaches the outside; every field has a default.
    struct Options {
        // The peer-connection stack; the GStreamer one when none is given. Must outlive
        // the controller.
        PeerConnectionFactory* factory = nullptr;
        // "stun:host:port" servers for new connections; the configured ones when unset.
        std::optional<QStringList> stunServers;
        // The clock of the request timeout; Clock::instance() when none is given.
        Clock* clock = nullptr;
    };

    explicit VoiceController(VendralClient& client, QObject* parent = nullptr);
    VoiceController(VendralClient& client, Options options, QObject* parent = nullptr);
    ~VoiceController() override;

    // --- Callbacks set by the owner ----------------------------------------------
    void setOnIncomingVoiceRequest(IncomingRequestHandler handler)
    {
        m_onIncomingVoiceRequest = std::move(handler);
    }
    void setOnVoiceRejected(RejectedHandler handler) { m_onVoiceRejected = std::move(handler); }
    const IncomingRequestHandler& onIncomingVoiceRequest() const { return m_onIncomingVoiceRequest; }
    const RejectedHandler& onVoiceRejected() const { return m_onVoiceRejected; }

    // --- Operations (UI thread) --------------------------------------------------
    // Once: listens to the session's signalling and sets `initialized`. Always true.
    bool initialize();
    // The other human, connected players of the room; partners who left are dropped. The
    // first time there is one, the peer stack loads what a connection needs (off the UI
    // thread, PeerConnectionFactory::prepare).
    void syncPeers(const QStringList& ids);
    // What a press of the microphone button came to.
    enum class PressResult {
        Done,
        // No microphone could be opened: nothing changed, and the player is to be told.
        NoMicrophone,
    };
    // The microphone button: asks the room peers outside the session, or switches the
    // microphone on or off.
    QCoro::Task<PressResult> toggleMute();
    // Stops or resumes playing every received track.
    void toggleOutputMute();
    // The room went, or this player's id changed: the partners answered that id in that room,
    // so the voice chat ends there. Every connection is closed, the session, the room peers
    // and their marks are forgotten, the capture is released and the microphone is off; a
    // pending request ends without a dialog, and the requests waiting for this user are
    // answered no. Sends nothing else; the controller stays initialised for the next room.
    void leaveRoom();
    // Releases the capture and every connection; sends nothing. The controller stays
    // readable but does nothing more.
    void dispose();

    // --- What the views read -----------------------------------------------------
    bool muted() const { return m_muted; }
    bool outputMuted() const { return m_outputMuted; }
    bool initialized() const { return m_initialized; }
    bool requestPending() const { return m_requestPending; }
    // The partner's last mute message said its microphone is on.
    bool isTalking(const QString& id) const { return m_talkingPeers.contains(id); }
    // The partner's connection is established or its audio has arrived.
    bool isOnline(const QString& id) const { return m_onlinePeers.contains(id); }
    bool anyRemoteTalking() const { return !m_talkingPeers.isEmpty(); }

signals:
    void changed();
    // The user accepted a request, but no microphone could be opened, so the answer was no:
    // the player said yes and is to be told why nothing happens.
    void acceptedWithoutMicrophone();

private:
    friend class VoiceControllerTestAccess;
    using Task = QCoro::Task<>;

    // voice_controller.cpp
    void notify();
    void setLocalMuted(bool muted);
    void applyLocalTrackState();
    void broadcastMute();
    void sendMute(const QString& id);
    void send(const QString& targetId, const QJsonObject& data);
    std::optional<QString> localId() const;
    bool isRoomPeer(const QString& id) const;

    // Whether the room a step began in has ended since (or the controller went): the step
    // then ends without touching what the next room holds.
    bool roomEnded(quint64 room) const { return m_disposed || room != m_roomGeneration; }

    // voice_controller_consent.cpp
    void beginVoiceRequest(const QStringList& ids);
    void cancelPendingRequest();
    void finalizePendingVoiceRequest();
    // A request from a room peer, arrived at `arrivedMs` on the controller's clock.
    Task handleVoiceRequest(QString senderId, QString requestId, qint64 arrivedMs);
    void takeHeldRequests();
    // A request from a player without a seat, held until one comes or it expires.
    void holdVoiceRequest(const QString& senderId, const QString& requestId);
    void expireHeldRequests();
    void armHeldRequestTimer();
    // Answers each of these requests no.
    void declineRequests(const QList<IncomingRequestQueue::Request>& requests);
    Task askWaitingQuestions();
    Task answerIncomingRequest(QString senderId, QString requestId, bool accept);
    void handleVoiceResponse(const QString& senderId, const QJsonObject& data);
    Task joinVoicePeer(QString id);
    void announceSession();
    Task handleVoiceSession(QString senderId, QJsonObject data);
    void handleMuteMessage(const QString& senderId, const QJsonObject& data);
    QString displayNameOf(const QString& id) const;
    QStringList namesForPeers(const QStringList& ids) const;
    QString myDisplayName() const;
    static QString newRequestId();

    // voice_controller_dispatch.cpp
    Task handleSignaling(QJsonObject payload);
    Task dispatch(QString senderId, QJsonObject data);

    // voice_controller_early.cpp
    void queueEarlySignaling(const QString& id, const QJsonObject& data);
    Task flushEarlySignaling(QString id);

    // voice_controller_mesh.cpp
    QCoro::Task<bool> ensureLocalStream();
    QCoro::Task<bool> startLocalStream();
    Task ensureMeshConnection(QString id);
    // `trackAdded` tells whether a local track was attached now.
    PeerConnectionPtr getOrCreateConnection(const QString& id, bool* trackAdded = nullptr);
    bool attachLocalTracks(const PeerConnectionPtr& connection);
    Task createOffer(QString id);
    Task handleOffer(QString id, QString sdp);
    Task handleAnswer(QString id, QString sdp);
    Task handleCandidate(QString id, QJsonValue value);
    Task addCandidate(QString id, PeerConnectionPtr connection, IceCandidate candidate);
    Task flushPendingCandidates(QString id);
    void onTrack(const QString& id, PeerConnection* connection, const std::shared_ptr<AudioTrack>& track);
    void onConnectionState(const QString& id, PeerConnection* connection, PeerConnectionState state);
    void dropPeer(const QString& id);
    void closeConnectionsAndForgetPeers();
    void releaseMicrophone();
    Task recoverPeer(QString id);
    bool shouldCreateOffer(const QString& id) const;
    bool isPolitePeer(const QString& id) const;
    void updateRemoteVolume();
    bool isCurrent(const QString& id, const PeerConnection* connection) const;

    VendralClient& m_client;
    PeerConnectionFactory* m_factory;
    std::unique_ptr<PeerConnectionFactory> m_ownedFactory;
    Clock* m_clock;

    // Fields in the order the voice chat keeps them.
    LocalAudioStreamPtr m_localStream;
    // The capture start in progress; its waiters share it.
    std::shared_ptr<VoiceCaptureStart> m_localStreamStart;
    std::map<QString, PeerConnectionPtr> m_peerConnections;
    QHash<QString, QList<std::shared_ptr<AudioTrack>>> m_remoteTracks;
    QHash<QString, QList<IceCandidate>> m_pendingCandidates;
    // Candidates taken from each partner for its current connection (kRemoteCandidateCap).
    QHash<QString, int> m_remoteCandidateCount;
    EarlySignalQueue m_earlySignals;
    OrderedIdSet m_roomPeers;
    // Partner -> the offer attempt under way, so a finished attempt unmarks only itself.
    QHash<QString, quint64> m_makingOffer;
    quint64 m_nextOfferAttempt = 1;
    OrderedIdSet m_sessionPeers;
    bool m_muted = true;
    bool m_outputMuted = false;
    bool m_initialized = false;
    bool m_requestPending = false;
    QSet<QString> m_talkingPeers;
    QSet<QString> m_onlinePeers;
    RecoveryCounter m_recoveryAttempts;
    std::unique_ptr<StreamSubscription> m_signalingSubscription;
    std::optional<QString> m_requestId;
    RequestAnswers m_requestAnswers;
    ClockTimer* m_requestTimer = nullptr;
    IncomingRequestHandler m_onIncomingVoiceRequest;
    // Requests that wait for the user: one question open at a time, one entry per player.
    IncomingRequestQueue m_incomingRequests;
    // Requests from players whose seat the session has not shown yet, and the timer that
    // answers the oldest of them no once it has waited its time.
    HeldVoiceRequests m_heldRequests;
    ClockTimer* m_heldRequestTimer = nullptr;
    bool m_askingQuestions = false;
    RejectedHandler m_onVoiceRejected;
    PeerConnectionConfig m_iceConfiguration;

    // Counts the rooms left (leaveRoom): a step compares it before and after its waits.
    quint64 m_roomGeneration = 0;
    bool m_disposed = false;
};
