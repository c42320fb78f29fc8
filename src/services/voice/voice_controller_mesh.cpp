// The capture, one connection per partner, negotiation, received audio and recovery.

#include "services/voice/voice_controller.h"

#include "services/voice/voice_capture_start.h"

#include <QCoroSignal>
#include <QDebug>

namespace {

// Writes one warning naming the failed step, the partner id and the error text; the negotiation
// steps below use it for failures they only log.
void printFailure(const QString& step, const QString& id, const QString& error)
{
    qWarning().noquote() << QStringLiteral("VoiceController: %1 failed for %2: %3").arg(step, id, error);
}

} // namespace

// Returns whether a local capture stream exists once the call ends. A held stream answers true at
// once. A start already under way is shared, so callers arriving at the same time wait on one
// capture instead of opening the microphone twice. Otherwise a new start begins. Disposal is
// checked only after the held stream, so a disposed controller that still holds one reports true.
QCoro::Task<bool> VoiceController::ensureLocalStream()
{
    if (m_localStream)
        co_return true;
    if (m_disposed)
        co_return false;
    if (m_localStreamStart) {
        // Kept alive by this frame until the start ends.
        std::shared_ptr<VoiceCaptureStart> start = m_localStreamStart;
        // A start that is already done is read through result() rather than waited on.
        if (start->isDone())
            co_return start->result();
        const bool ok = co_await qCoro(start.get(), &VoiceCaptureStart::finished);
        co_return ok;
    }
    co_return co_await startLocalStream();
}

// The start is stored in m_localStreamStart before the capture await, so ensureLocalStream callers
// arriving meanwhile join it instead of starting another. The room generation is taken before the
// await and decides afterwards whether the capture still belongs to the current room.
QCoro::Task<bool> VoiceController::startLocalStream()
{
    auto start = std::make_shared<VoiceCaptureStart>();
    m_localStreamStart = start;
    const bool mutedAtStart = m_muted;
    const quint64 room = m_roomGeneration;
    QPointer<VoiceController> self(this);

    CaptureResult capture = co_await m_factory->captureAudio();
    // Opened for a room that has gone: the microphone is let go at once.
    if (!self || roomEnded(room)) {
        if (capture.stream)
            capture.stream->release();
        // Finishing with false also resumes every caller waiting on this start, and each of them
        // then returns false.
        start->finish(false);
        co_return false;
    }
    // Cleared only while it is still this start: if another start took its place meanwhile, that
    // one is left for its own waiters.
    if (m_localStreamStart == start)
        m_localStreamStart.reset();
    if (!capture.stream) {
        qWarning().noquote() << QStringLiteral("VoiceController: getUserMedia failed: ") + capture.error;
        start->finish(false);
        co_return false;
    }

    // The stream is stored before finish(true), so waiters resumed by finished already find
    // m_localStream set.
    m_localStream = capture.stream;
    m_muted = mutedAtStart;
    applyLocalTrackState();
    // The ids are copied first, so the loop stays valid even if an ensureMeshConnection it starts
    // changes m_peerConnections before suspending.
    QStringList withConnection;
    for (const auto& [id, connection] : m_peerConnections)
        withConnection.append(id);
    // Ensuring attaches the new tracks and renegotiates where one was added.
    for (const QString& id : withConnection)
        ensureMeshConnection(id);
    start->finish(true);
    co_return true;
}

// Brings one session partner to a connection carrying the local tracks, then opens negotiation. An
// existing connection that gained no track sends nothing. Otherwise the side whose id sorts lower
// offers. The other side sends ready and its mute state; dispatch answers a ready with createOffer
// where shouldCreateOffer holds.
QCoro::Task<> VoiceController::ensureMeshConnection(QString id)
{
    if (m_disposed || !m_sessionPeers.contains(id))
        co_return;
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    const bool ok = co_await ensureLocalStream();
    // While the stream was awaited, the controller, the room or the partner's session seat may
    // have gone; each is checked again before any connection is touched.
    if (!self || roomEnded(room) || !ok || !m_sessionPeers.contains(id))
        co_return;
    const bool existed = m_peerConnections.count(id) > 0;
    bool trackAdded = false;
    getOrCreateConnection(id, &trackAdded);
    if (existed && !trackAdded)
        co_return;
    if (shouldCreateOffer(id)) {
        co_await createOffer(id);
    } else {
        send(id, voice::ready());
        sendMute(id);
    }
}

// Returns id's connection, creating and registering one when none exists. In both cases it
// attaches local tracks not yet sent. trackAdded may be null; otherwise it reports whether a track
// was added. The handlers capture the raw pointer and check isCurrent, so events from a connection
// later replaced under the same id are ignored.
PeerConnectionPtr VoiceController::getOrCreateConnection(const QString& id, bool* trackAdded)
{
    auto it = m_peerConnections.find(id);
    if (it != m_peerConnections.end()) {
        const bool added = attachLocalTracks(it->second);
        if (trackAdded)
            *trackAdded = added;
        return it->second;
    }
    PeerConnectionPtr connection = m_factory->createConnection(m_iceConfiguration);
    // Registered before tracks are attached and handlers connected, so isCurrent holds for this
    // pointer from its first event.
    m_peerConnections[id] = connection;
    const bool added = attachLocalTracks(connection);
    if (trackAdded)
        *trackAdded = added;

    PeerConnection* raw = connection.get();
    connect(raw, &PeerConnection::iceCandidate, this, [this, id, raw](const IceCandidate& candidate) {
        if (isCurrent(id, raw))
            send(id, voice::candidate(candidate));
    });
    connect(raw, &PeerConnection::trackReceived, this,
            [this, id, raw](const std::shared_ptr<AudioTrack>& track) { onTrack(id, raw, track); });
    connect(raw, &PeerConnection::connectionStateChanged, this,
            [this, id, raw](PeerConnectionState state) { onConnectionState(id, raw, state); });
    return connection;
}

// Adds each local track whose id the connection does not send yet. Returns true only when at least
// one addTrack succeeded. It returns false without a stream or connection, or when every track is
// already sent. A failed add is logged and the loop goes on.
bool VoiceController::attachLocalTracks(const PeerConnectionPtr& connection)
{
    if (!m_localStream || !connection)
        return false;
    const QStringList sending = connection->senderTrackIds();
    bool added = false;
    for (AudioTrack* track : m_localStream->tracks()) {
        if (sending.contains(track->id()))
            continue;
        const RtcResult result = connection->addTrack(track, m_localStream);
        if (result.ok())
            added = true;
        else
            qWarning().noquote() << QStringLiteral("VoiceController: addTrack failed: ") + result.error;
    }
    return added;
}

// Makes and sends one offer to id, skipped while an offer for id is being made. m_makingOffer maps
// id to an attempt number from the rising m_nextOfferAttempt; handleOffer reads the mark to detect
// collisions. Example: attempt 5 is marked, dropPeer removes the mark, and a new call marks 6;
// when attempt 5 ends, its unmark sees 6 and leaves it.
QCoro::Task<> VoiceController::createOffer(QString id)
{
    if (m_disposed || !m_sessionPeers.contains(id) || m_makingOffer.contains(id))
        co_return;
    const quint64 attempt = m_nextOfferAttempt++;
    m_makingOffer.insert(id, attempt);
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    // Unmarks this attempt whatever happens below; a newer attempt keeps its mark.
    auto unmark = [&] {
        if (self && m_makingOffer.value(id) == attempt)
            m_makingOffer.remove(id);
    };

    // Each await below may outlive the controller or the room, so self and roomEnded are checked
    // after every one.
    const bool ok = co_await ensureLocalStream();
    if (!self || roomEnded(room) || !ok) {
        unmark();
        co_return;
    }
    PeerConnectionPtr connection = getOrCreateConnection(id);
    // An offer starts only from the stable state, and a connection with no state counts as stable;
    // any other state means a negotiation is already running, so this attempt ends.
    const std::optional<SignalingState> state = connection->signalingState();
    if (state && *state != SignalingState::Stable) {
        unmark();
        co_return;
    }
    const DescriptionResult offer = co_await connection->createOffer();
    if (!self || roomEnded(room)) {
        unmark();
        co_return;
    }
    if (!offer.description) {
        printFailure(QStringLiteral("createOffer"), id, offer.error);
        unmark();
        co_return;
    }
    const RtcResult set = co_await connection->setLocalDescription(*offer.description);
    if (!self || roomEnded(room)) {
        unmark();
        co_return;
    }
    if (!set.ok()) {
        printFailure(QStringLiteral("createOffer"), id, set.error);
        unmark();
        co_return;
    }
    // An offer of a connection replaced meanwhile would confuse the partner.
    if (isCurrent(id, connection.get()))
        send(id, voice::offer(offer.description->sdp));
    unmark();
}

// Answers a partner's offer. A collision means this side is making an offer or its connection is
// not stable. The impolite side ignores the incoming offer. The polite side drops its connection,
// builds a fresh one and applies the offer. Example: local id "b", partner "a": "b" compares
// greater, so it is polite and gives way, while "a" offers.
QCoro::Task<> VoiceController::handleOffer(QString id, QString sdp)
{
    if (m_disposed || !m_sessionPeers.contains(id))
        co_return;
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    const bool ok = co_await ensureLocalStream();
    if (!self || roomEnded(room) || !ok || !m_sessionPeers.contains(id))
        co_return;
    PeerConnectionPtr connection = getOrCreateConnection(id);
    const std::optional<SignalingState> state = connection->signalingState();
    const bool collision = m_makingOffer.contains(id) || (state && *state != SignalingState::Stable);
    if (collision) {
        if (!isPolitePeer(id))
            co_return;
        dropPeer(id);
        connection = getOrCreateConnection(id);
    }

    // Named, not a braced temporary: g++ 12 destroys a temporary argument of a coroutine twice.
    const SessionDescription offer{QStringLiteral("offer"), sdp};
    const RtcResult remote = co_await connection->setRemoteDescription(offer);
    if (!self || roomEnded(room))
        co_return;
    if (!remote.ok()) {
        printFailure(QStringLiteral("handleOffer"), id, remote.error);
        co_return;
    }
    // Candidates received before the remote description were held by handleCandidate; they can be
    // added only now that it is set.
    co_await flushPendingCandidates(id);
    if (!self || roomEnded(room))
        co_return;
    const DescriptionResult answer = co_await connection->createAnswer();
    if (!self || roomEnded(room))
        co_return;
    if (!answer.description) {
        printFailure(QStringLiteral("handleOffer"), id, answer.error);
        co_return;
    }
    const RtcResult local = co_await connection->setLocalDescription(*answer.description);
    if (!self || roomEnded(room))
        co_return;
    if (!local.ok()) {
        printFailure(QStringLiteral("handleOffer"), id, local.error);
        co_return;
    }
    // The answer is sent only if no replacement connection took this one's place during the
    // awaits.
    if (isCurrent(id, connection.get()))
        send(id, voice::answer(answer.description->sdp));
}

// Applies a partner's answer to the existing connection; with no connection for id, the answer is
// ignored. Once it is set, held candidates are added and any local tracks not yet sent are
// attached.
QCoro::Task<> VoiceController::handleAnswer(QString id, QString sdp)
{
    if (m_disposed || !m_sessionPeers.contains(id))
        co_return;
    auto it = m_peerConnections.find(id);
    if (it == m_peerConnections.end())
        co_return;
    PeerConnectionPtr connection = it->second;
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    const SessionDescription answer{QStringLiteral("answer"), sdp};
    const RtcResult remote = co_await connection->setRemoteDescription(answer);
    if (!self || roomEnded(room))
        co_return;
    if (!remote.ok()) {
        printFailure(QStringLiteral("handleAnswer"), id, remote.error);
        co_return;
    }
    co_await flushPendingCandidates(id);
    if (!self || roomEnded(room))
        co_return;
    if (isCurrent(id, connection.get()))
        attachLocalTracks(connection);
}

// Takes one candidate from a partner and counts it against kRemoteCandidateCap, whether it is
// added or held. Past the cap the counter keeps rising, so the warning prints once. Example with
// cap 64: the 65th candidate sees 64, logs and leaves 65; later ones log nothing. dropPeer clears
// the count, so a rebuilt connection starts from zero.
QCoro::Task<> VoiceController::handleCandidate(QString id, QJsonValue value)
{
    if (m_disposed || !m_sessionPeers.contains(id))
        co_return;
    const std::optional<IceCandidate> candidate = voice::readCandidate(value);
    if (!candidate)
        co_return;
    // operator[] inserts a zero count for an id seen for the first time.
    int& taken = m_remoteCandidateCount[id];
    if (taken >= voice::kRemoteCandidateCap) {
        if (taken++ == voice::kRemoteCandidateCap)
            qWarning().noquote() << QStringLiteral(
                                        "VoiceController: %1 sent more than %2 candidates; the rest "
                                        "are dropped")
                                        .arg(id.left(64))
                                        .arg(voice::kRemoteCandidateCap);
        co_return;
    }
    ++taken;
    auto it = m_peerConnections.find(id);
    // With no connection or no remote description yet, the candidate cannot be added, so it waits
    // for flushPendingCandidates.
    if (it == m_peerConnections.end() || !it->second->hasRemoteDescription()) {
        // Bounded, so a partner cannot grow this list without end; the first ones found
        // are kept, being the partner's own addresses.
        appendUnlessFull(m_pendingCandidates[id], *candidate, voice::kPendingCandidateCap);
        co_return;
    }
    co_await addCandidate(id, it->second, *candidate);
}

// Adds one candidate; a failure is only logged.
QCoro::Task<> VoiceController::addCandidate(QString id, PeerConnectionPtr connection, IceCandidate candidate)
{
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    const RtcResult result = co_await connection->addIceCandidate(candidate);
    if (!self || roomEnded(room))
        co_return;
    if (!result.ok())
        printFailure(QStringLiteral("addCandidate"), id, result.error);
}

// The held list is taken first, so it is emptied even when id has no connection. Candidates are
// then added one by one in arrival order, stopping if the controller or the room goes away.
QCoro::Task<> VoiceController::flushPendingCandidates(QString id)
{
    const QList<IceCandidate> waiting = m_pendingCandidates.take(id);
    auto it = m_peerConnections.find(id);
    if (it == m_peerConnections.end())
        co_return;
    PeerConnectionPtr connection = it->second;
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    for (const IceCandidate& candidate : waiting) {
        const RtcResult result = co_await connection->addIceCandidate(candidate);
        if (!self || roomEnded(room))
            co_return;
        if (!result.ok())
            printFailure(QStringLiteral("flush candidate"), id, result.error);
    }
}

// Keeps each audio track of the current connection once per track id, applies the output mute to
// every remote track, and marks the partner online when this track is enabled and unmuted. Because
// updateRemoteVolume runs first, with output muted the track reads as disabled, so the partner is
// not marked online here.
void VoiceController::onTrack(const QString& id, PeerConnection* connection,
                              const std::shared_ptr<AudioTrack>& track)
{
    if (m_disposed || !track || !isCurrent(id, connection))
        return;
    if (track->kind() != QLatin1String("audio"))
        return;
    QList<std::shared_ptr<AudioTrack>>& tracks = m_remoteTracks[id];
    bool known = false;
    for (const auto& t : tracks)
        if (t->id() == track->id())
            known = true;
    if (!known)
        tracks.append(track);
    updateRemoteVolume();
    if (track->enabled() && !track->muted() && !m_onlinePeers.contains(id)) {
        m_onlinePeers.insert(id);
        notify();
    }
}

// Connected marks the partner online, clears its recovery count and sends the mute state.
// Disconnected takes it out of the online and talking sets but keeps the connection. Failed starts
// a recovery. Closed drops every piece of state for the partner.
void VoiceController::onConnectionState(const QString& id, PeerConnection* connection,
                                        PeerConnectionState state)
{
    // A replaced connection says nothing about its successor.
    if (m_disposed || !isCurrent(id, connection))
        return;
    switch (state) {
    case PeerConnectionState::Connected:
        m_onlinePeers.insert(id);
        m_recoveryAttempts.reset(id);
        sendMute(id);
        notify();
        break;
    case PeerConnectionState::Disconnected:
        m_onlinePeers.remove(id);
        m_talkingPeers.remove(id);
        notify();
        break;
    case PeerConnectionState::Failed:
        recoverPeer(id);
        break;
    case PeerConnectionState::Closed:
        dropPeer(id);
        break;
    case PeerConnectionState::New:
    case PeerConnectionState::Connecting:
        break;
    }
}

// Removes id's connection, tracks, held and counted candidates, offer mark, online and talking
// state. Early signals and the recovery count stay. Handlers are disconnected before close, so no
// signal that close emits reaches this controller.
void VoiceController::dropPeer(const QString& id)
{
    PeerConnectionPtr connection;
    auto it = m_peerConnections.find(id);
    if (it != m_peerConnections.end()) {
        connection = it->second;
        m_peerConnections.erase(it);
    }
    m_remoteTracks.remove(id);
    m_pendingCandidates.remove(id);
    m_remoteCandidateCount.remove(id);
    m_makingOffer.remove(id);
    m_onlinePeers.remove(id);
    m_talkingPeers.remove(id);
    if (connection) {
        disconnect(connection.get(), nullptr, this, nullptr);
        connection->close();
    }
    notify();
}

// The failure is counted before the drop. With kMaxRecoveries 3, failures one to three rebuild and
// the fourth only drops; only Connected resets the count. A rebuild also needs the partner still
// in the session and in the room.
QCoro::Task<> VoiceController::recoverPeer(QString id)
{
    const bool rebuild = m_recoveryAttempts.countFailure(id);
    dropPeer(id);
    if (rebuild && m_sessionPeers.contains(id) && isRoomPeer(id))
        co_await ensureMeshConnection(id);
}

bool VoiceController::shouldCreateOffer(const QString& id) const
{
    return voice::shouldCreateOffer(localId(), id);
}

bool VoiceController::isPolitePeer(const QString& id) const
{
    return voice::isPolitePeer(localId(), id);
}

// Sets every remote track of every partner enabled unless output is muted.
void VoiceController::updateRemoteVolume()
{
    for (const auto& tracks : std::as_const(m_remoteTracks))
        for (const auto& track : tracks)
            track->setEnabled(!m_outputMuted);
}

// True only when the connection registered for id is this exact pointer; false for an id with
// none.
bool VoiceController::isCurrent(const QString& id, const PeerConnection* connection) const
{
    auto it = m_peerConnections.find(id);
    return it != m_peerConnections.end() && it->second.get() == connection;
}
