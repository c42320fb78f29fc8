#include "services/voice/voice_controller.h"

#include "platform/clock.h"
#include "platform/webrtc/gst_peer_connection_factory.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/voice/voice_capture_start.h"

#include <QDebug>
#include <QTimer>

#include <utility>

VoiceController::VoiceController(VendralClient& client, QObject* parent)
    : VoiceController(client, Options{}, parent)
{
}

VoiceController::VoiceController(VendralClient& client, Options options, QObject* parent)
    : QObject(parent), m_client(client), m_factory(options.factory),
      m_clock(options.clock ? options.clock : &Clock::instance())
{
    if (!m_factory) {
        m_ownedFactory = std::make_unique<GstPeerConnectionFactory>();
        m_factory = m_ownedFactory.get();
    }
    m_iceConfiguration.stunServers = options.stunServers ? *options.stunServers : Endpoints::stunServers();
    m_iceConfiguration.offerToReceiveAudio = true;
    m_iceConfiguration.offerToReceiveVideo = false;
    m_heldRequestTimer = new ClockTimer(*m_clock, this);
    m_heldRequestTimer->setSingleShot(true);
    connect(m_heldRequestTimer, &ClockTimer::timeout, this, [this] { expireHeldRequests(); });
}

VoiceController::~VoiceController()
{
    dispose();
}

bool VoiceController::initialize()
{
    if (m_initialized || m_disposed)
        return true;
    QPointer<VoiceController> self(this);
    m_signalingSubscription = std::make_unique<StreamSubscription>(
        m_client.signalingStream().listen(this, [self](const QJsonObject& payload) {
            if (self)
                self->handleSignaling(payload);
        }));
    m_initialized = true;
    notify();
    return true;
}

void VoiceController::syncPeers(const QStringList& ids)
{
    if (m_disposed)
        return;
    const std::optional<QString> local = localId();
    OrderedIdSet next;
    for (const QString& id : ids)
        if (!id.isEmpty() && (!local || id != *local))
            next.insert(id);

    QStringList gone;
    for (const auto& [id, connection] : m_peerConnections)
        if (!next.contains(id))
            gone.append(id);
    for (const QString& id : gone)
        dropPeer(id);

    for (const QString& id : m_roomPeers.ids()) {
        if (next.contains(id))
            continue;
        m_sessionPeers.remove(id);
        m_talkingPeers.remove(id);
        m_earlySignals.remove(id);
        m_recoveryAttempts.reset(id);
        m_incomingRequests.remove(id);
    }
    m_roomPeers = next;
    // After the caller's turn: a request that waited for this seat may open the question
    // dialog, which must not open in the middle of the caller's refresh.
    if (m_heldRequests.count() > 0)
        QTimer::singleShot(0, this, [this] { takeHeldRequests(); });

    if (!m_roomPeers.isEmpty()) {
        // Somebody to talk to: the media stack loads now, off the UI thread, so the first
        // press connects as fast as later ones. A room of bots alone never pays its memory.
        m_factory->prepare();
    } else {
        // Nobody left to hear or answer: the request ends quietly and the microphone goes off,
        // and the buttons hear of it.
        const bool wasOn = m_requestPending || !m_muted;
        cancelPendingRequest();
        m_muted = true;
        applyLocalTrackState();
        if (wasOn)
            notify();
    }
}

QCoro::Task<VoiceController::PressResult> VoiceController::toggleMute()
{
    if (m_disposed || m_requestPending)
        co_return PressResult::Done;
    QPointer<VoiceController> self(this);
    if (!m_muted) {
        m_muted = true;
        applyLocalTrackState();
        broadcastMute();
        notify();
        co_return PressResult::Done;
    }
    if (!m_initialized)
        initialize();
    if (!m_localStream) {
        const quint64 room = m_roomGeneration;
        const bool ok = co_await ensureLocalStream();
        if (!self || roomEnded(room))
            co_return PressResult::Done;
        if (!ok)
            co_return PressResult::NoMicrophone;
        // Another press may have started a request while the capture opened.
        if (m_requestPending || !m_muted)
            co_return PressResult::Done;
    }
    QStringList toAsk;
    for (const QString& id : m_roomPeers.ids())
        if (!m_sessionPeers.contains(id))
            toAsk.append(id);
    if (!toAsk.isEmpty()) {
        beginVoiceRequest(toAsk);
        co_return PressResult::Done;
    }
    setLocalMuted(false);
    if (!m_sessionPeers.isEmpty()) {
        announceSession();
        for (const QString& id : m_sessionPeers.ids())
            ensureMeshConnection(id);
    }
    co_return PressResult::Done;
}

void VoiceController::toggleOutputMute()
{
    if (m_disposed)
        return;
    m_outputMuted = !m_outputMuted;
    updateRemoteVolume();
    notify();
}

void VoiceController::leaveRoom()
{
    if (m_disposed)
        return;
    // A capture still opening, an offer or an answer under way: each ends without effect.
    ++m_roomGeneration;
    cancelPendingRequest();
    // Nobody of that room will be asked or seated now: they are not left waiting for an answer.
    // A question on screen is answered by its dialog, which closes with the room.
    declineRequests(m_incomingRequests.takeWaiting());
    declineRequests(m_heldRequests.takeAll());
    m_heldRequestTimer->stop();

    closeConnectionsAndForgetPeers();
    // The system's microphone is free again: outside a room nothing may listen to it.
    releaseMicrophone();
    m_localStreamStart.reset();
    m_muted = true;
    notify();
}

void VoiceController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_requestTimer) {
        m_requestTimer->stop();
        m_requestTimer->deleteLater();
        m_requestTimer = nullptr;
    }
    m_requestPending = false;
    m_requestId.reset();
    m_requestAnswers.clear();
    m_incomingRequests.clear();
    m_heldRequests.clear();
    if (m_signalingSubscription) {
        m_signalingSubscription->cancel();
        m_signalingSubscription.reset();
    }
    releaseMicrophone();
    closeConnectionsAndForgetPeers();
}

void VoiceController::closeConnectionsAndForgetPeers()
{
    auto connections = std::exchange(m_peerConnections, {});
    for (auto& [id, connection] : connections) {
        if (!connection)
            continue;
        // Its "closed" would only drop a partner who is already gone.
        disconnect(connection.get(), nullptr, this, nullptr);
        connection->close();
    }
    connections.clear();
    m_remoteTracks.clear();
    m_pendingCandidates.clear();
    m_remoteCandidateCount.clear();
    m_earlySignals.clear();
    m_recoveryAttempts.clear();
    m_roomPeers.clear();
    m_makingOffer.clear();
    m_sessionPeers.clear();
    m_onlinePeers.clear();
    m_talkingPeers.clear();
}

void VoiceController::releaseMicrophone()
{
    if (m_localStream) {
        m_localStream->release();
        m_localStream.reset();
    }
}

void VoiceController::notify()
{
    if (!m_disposed)
        emit changed();
}

void VoiceController::setLocalMuted(bool muted)
{
    m_muted = muted;
    applyLocalTrackState();
    broadcastMute();
    notify();
}

void VoiceController::applyLocalTrackState()
{
    if (!m_localStream)
        return;
    for (AudioTrack* track : m_localStream->tracks())
        track->setEnabled(!m_muted);
}

void VoiceController::broadcastMute()
{
    for (const QString& id : m_sessionPeers.ids())
        sendMute(id);
}

void VoiceController::sendMute(const QString& id)
{
    send(id, voice::mute(m_muted));
}

void VoiceController::send(const QString& targetId, const QJsonObject& data)
{
    if (!m_disposed)
        m_client.sendSignaling(targetId, data);
}

std::optional<QString> VoiceController::localId() const
{
    return m_client.myPlayerId();
}

bool VoiceController::isRoomPeer(const QString& id) const
{
    return m_roomPeers.contains(id);
}
