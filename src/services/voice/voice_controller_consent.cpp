// Requests, answers and the voice session's membership.

#include "services/voice/voice_controller.h"

#include "models/game_models.h"
#include "platform/clock.h"
#include "services/session/vendral_client.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <exception>
#include <random>

namespace {
const QString kPlayer = QStringLiteral("Player");
}

// Any request still running is cancelled first, along with its timer, so only one outgoing request
// exists at a time; each id is sent the same fresh request id with the user's seat name, and the
// timer ends the request if not every peer has answered by then.
void VoiceController::beginVoiceRequest(const QStringList& ids)
{
    cancelPendingRequest();
    m_requestPending = true;
    const QString requestId = newRequestId();
    m_requestId = requestId;
    m_requestAnswers.ask(ids);
    notify();

    const QString name = myDisplayName();
    for (const QString& id : ids)
        send(id, voice::voiceRequest(requestId, name));

    m_requestTimer = new ClockTimer(*m_clock, this);
    m_requestTimer->setSingleShot(true);
    // The lambda keeps its own request id, so a timer from an earlier request cannot end a newer
    // one.
    connect(m_requestTimer, &ClockTimer::timeout, this, [this, requestId] {
        if (m_requestPending && m_requestId == requestId)
            finalizePendingVoiceRequest();
    });
    m_requestTimer->start(voice::kRequestTimeoutMs);
}

// Sends nothing and does not notify; callers that change what a view shows notify themselves.
void VoiceController::cancelPendingRequest()
{
    if (m_requestTimer) {
        m_requestTimer->stop();
        m_requestTimer->deleteLater();
        m_requestTimer = nullptr;
    }
    m_requestPending = false;
    m_requestId.reset();
    m_requestAnswers.clear();
}

// The answers are copied before cancelPendingRequest clears them. The microphone goes live if at
// least one peer accepted: with three asked, one yes, one no and one silent, it goes on, and the
// rejected handler gets one seat name.
void VoiceController::finalizePendingVoiceRequest()
{
    if (!m_requestPending)
        return;
    const QStringList accepted = m_requestAnswers.accepted();
    const QStringList declined = m_requestAnswers.declined();
    cancelPendingRequest();
    setLocalMuted(accepted.isEmpty());
    if (!declined.isEmpty() && m_onVoiceRejected)
        m_onVoiceRejected(namesForPeers(declined));
    notify();
}

// A sender already in the session is answered yes and joined without a dialog; with no handler
// set, every request is answered no.
QCoro::Task<> VoiceController::handleVoiceRequest(QString senderId, QString requestId, qint64 arrivedMs)
{
    if (m_sessionPeers.contains(senderId)) {
        send(senderId, voice::voiceResponse(requestId, true, myDisplayName()));
        joinVoicePeer(senderId);
        co_return;
    }
    if (!m_onIncomingVoiceRequest) {
        send(senderId, voice::voiceResponse(requestId, false, myDisplayName()));
        co_return;
    }
    // Questions are asked one at a time, so a room full of players asking at once never
    // stacks dialogs; a player asking again while its question waits or is open only
    // renews the request that question answers.
    m_incomingRequests.add(senderId, requestId, arrivedMs);
    // Only one asking loop runs; a request added while it runs is picked up by that loop's next
    // turn rather than awaited here.
    if (!m_askingQuestions)
        co_await askWaitingQuestions();
}

void VoiceController::takeHeldRequests()
{
    if (m_disposed)
        return;
    // One reading of the clock serves both expiry and admission, so a request is never both
    // expired and admitted.
    const qint64 now = m_clock->nowMs();
    declineRequests(m_heldRequests.takeExpired(now));
    const QList<HeldVoiceRequests::Request> admitted =
        m_heldRequests.take([this](const QString& id) { return isRoomPeer(id); }, now);
    armHeldRequestTimer();
    // Each runs on its own: the first may open the question the others then wait behind.
    for (const HeldVoiceRequests::Request& r : admitted)
        handleVoiceRequest(r.senderId, r.requestId, r.arrivedMs);
}

void VoiceController::holdVoiceRequest(const QString& senderId, const QString& requestId)
{
    // Any requests that hold hands back are answered no at once.
    declineRequests(m_heldRequests.hold(senderId, requestId, m_clock->nowMs()));
    armHeldRequestTimer();
}

// A request whose sender never took a seat is answered no when its hold ends: its sender
// would otherwise wait the whole request time for an answer that never comes.
void VoiceController::expireHeldRequests()
{
    if (m_disposed)
        return;
    declineRequests(m_heldRequests.takeExpired(m_clock->nowMs()));
    armHeldRequestTimer();
}

// Rearms for the earliest expiry, or stops when nothing is held. Due at 1000 with now at 1200
// gives start(0), so an overdue hold ends on the next event-loop turn.
void VoiceController::armHeldRequestTimer()
{
    const std::optional<qint64> due = m_heldRequests.nextExpiryMs();
    if (!due) {
        m_heldRequestTimer->stop();
        return;
    }
    m_heldRequestTimer->start(std::max<qint64>(0, *due - m_clock->nowMs()));
}

void VoiceController::declineRequests(const QList<IncomingRequestQueue::Request>& requests)
{
    for (const IncomingRequestQueue::Request& r : requests)
        send(r.senderId, voice::voiceResponse(r.requestId, false, myDisplayName()));
}

// The guard pointer matters because the dialog await can outlast the controller; after each await
// nothing is touched until it is checked. The flag is reset only when the loop ends while the
// controller still exists.
QCoro::Task<> VoiceController::askWaitingQuestions()
{
    QPointer<VoiceController> self(this);
    m_askingQuestions = true;
    while (!m_disposed) {
        const std::optional<IncomingRequestQueue::Request> next =
            m_incomingRequests.openNext(m_clock->nowMs(), voice::kRequestTimeoutMs);
        if (!next)
            break;
        // Joined meanwhile (by an announcement or an answer to the user's own request): the
        // requester is a partner already and is answered as one.
        if (m_sessionPeers.contains(next->senderId) || !m_onIncomingVoiceRequest) {
            m_incomingRequests.closeOpen();
            const bool partner = m_sessionPeers.contains(next->senderId);
            send(next->senderId, voice::voiceResponse(next->requestId, partner, myDisplayName()));
            if (partner)
                joinVoicePeer(next->senderId);
            continue;
        }
        // The name on the dialog is the seat's, not what the message claims.
        const VoiceRequestInfo info{displayNameOf(next->senderId)};
        bool accept = false;
        try {
            // A prompt that throws counts as a decline.
            accept = co_await m_onIncomingVoiceRequest(info);
        } catch (const std::exception& e) {
            if (self)
                qWarning().noquote() << QStringLiteral("VoiceController: voice request prompt failed: ") +
                                            QString::fromUtf8(e.what());
            accept = false;
        }
        if (!self)
            co_return;
        // The answer goes to the request closeOpen returns, not to next: a player who asked again
        // while the dialog was open is answered under the newer request id.
        const std::optional<IncomingRequestQueue::Request> asked = m_incomingRequests.closeOpen();
        if (m_disposed || !asked)
            break;
        co_await answerIncomingRequest(asked->senderId, asked->requestId, accept);
        if (!self)
            co_return;
    }
    m_askingQuestions = false;
}

QCoro::Task<> VoiceController::answerIncomingRequest(QString senderId, QString requestId, bool accept)
{
    QPointer<VoiceController> self(this);
    // A requester who left the room while the user decided (or whose room this user left) is
    // not joined, and no microphone is opened for him.
    accept = accept && isRoomPeer(senderId);
    if (accept) {
        const quint64 room = m_roomGeneration;
        if (!m_initialized)
            initialize();
        if (!m_localStream) {
            // A yes is sent only once a capture exists. If none opens, the answer is no and the
            // view is told why; if the room ended meanwhile, no answer is sent at all.
            const bool ok = co_await ensureLocalStream();
            if (!self || roomEnded(room))
                co_return;
            if (!ok) {
                send(senderId, voice::voiceResponse(requestId, false, myDisplayName()));
                emit acceptedWithoutMicrophone();
                co_return;
            }
        }
    }
    send(senderId, voice::voiceResponse(requestId, accept, myDisplayName()));
    // The joining runs on its own, so the next question does not wait for the connection.
    if (accept && isRoomPeer(senderId))
        joinVoicePeer(senderId);
}

void VoiceController::handleVoiceResponse(const QString& senderId, const QJsonObject& data)
{
    const QJsonValue requestId = data.value(QStringLiteral("requestId"));
    // Answers that are stale, unrequested or from another request are dropped.
    if (!requestId.isString() || !m_requestPending || !m_requestId || requestId.toString() != *m_requestId)
        return;
    // Only peers that were asked count, and only their first answer, so nobody can change a
    // recorded answer.
    if (!m_requestAnswers.isAsked(senderId) || m_requestAnswers.hasAnswered(senderId))
        return;
    const QJsonValue acceptedValue = data.value(QStringLiteral("accepted"));
    // Anything but a literal true is recorded as a decline.
    const bool accepted = acceptedValue.isBool() && acceptedValue.toBool();
    m_requestAnswers.record(senderId, accepted);
    // An accepting peer joins at once, without waiting for the others; when the last asked peer
    // answers, the request ends before its timer does.
    if (accepted)
        joinVoicePeer(senderId);
    if (m_requestAnswers.allAnswered())
        finalizePendingVoiceRequest();
}

QCoro::Task<> VoiceController::joinVoicePeer(QString id)
{
    if (m_disposed)
        co_return;
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    // insert reports whether the id was new, so only a new partner triggers an announcement and
    // repeated joins do not echo.
    const bool isNew = m_sessionPeers.insert(id);
    co_await ensureLocalStream();
    if (!self || roomEnded(room))
        co_return;
    // The connection is set up before the early signals are replayed, so they have a connection to
    // reach.
    co_await ensureMeshConnection(id);
    if (!self || roomEnded(room))
        co_return;
    co_await flushEarlySignaling(id);
    if (!self || roomEnded(room))
        co_return;
    if (isNew)
        announceSession();
}

void VoiceController::announceSession()
{
    const std::optional<QString> local = localId();
    if (!local || m_sessionPeers.isEmpty())
        return;
    // The member list is the local id followed by every partner, and the same message goes to each
    // partner.
    QStringList members{*local};
    members.append(m_sessionPeers.ids());
    const QJsonObject message = voice::voiceSession(members);
    for (const QString& id : m_sessionPeers.ids())
        send(id, message);
}

QCoro::Task<> VoiceController::handleVoiceSession(QString senderId, QJsonObject data)
{
    Q_UNUSED(senderId);
    // A members value that readMembers rejects ends the step with no change.
    const std::optional<QStringList> members =
        voice::readMembers(data.value(QStringLiteral("members")), localId());
    if (!members)
        co_return;
    QPointer<VoiceController> self(this);
    const quint64 room = m_roomGeneration;
    bool added = false;
    for (const QString& id : *members) {
        // A session only grows by players of this room.
        if (!isRoomPeer(id))
            continue;
        // A newcomer gets a capture, a connection and its early signals, in that order, with a
        // room check after each await; a known member only has its connection ensured, without
        // waiting.
        if (!m_sessionPeers.contains(id)) {
            m_sessionPeers.insert(id);
            added = true;
            co_await ensureLocalStream();
            if (!self || roomEnded(room))
                co_return;
            co_await ensureMeshConnection(id);
            if (!self || roomEnded(room))
                co_return;
            co_await flushEarlySignaling(id);
            if (!self || roomEnded(room))
                co_return;
        } else {
            ensureMeshConnection(id);
        }
    }
    // The session is re-announced only when it grew, so two peers holding the same set stop
    // replying to each other.
    if (added)
        announceSession();
}

void VoiceController::handleMuteMessage(const QString& senderId, const QJsonObject& data)
{
    const QJsonValue muted = data.value(QStringLiteral("muted"));
    // A missing or non-boolean field counts as talking; only a literal true clears the mark.
    if (muted.isBool() && muted.toBool())
        m_talkingPeers.remove(senderId);
    else
        m_talkingPeers.insert(senderId);
    notify();
}

// Searches the room's player list for the id and returns "Player" when there is no room or no seat
// matches.
QString VoiceController::displayNameOf(const QString& id) const
{
    const RoomPtr& room = m_client.room();
    if (!room)
        return kPlayer;
    for (const PlayerPtr& player : room->players)
        if (player && player->id == id)
            return player->name;
    return kPlayer;
}

QStringList VoiceController::namesForPeers(const QStringList& ids) const
{
    QStringList out;
    for (const QString& id : ids)
        out.append(displayNameOf(id));
    return out;
}

QString VoiceController::myDisplayName() const
{
    const std::optional<QString> local = localId();
    return local ? displayNameOf(*local) : kPlayer;
}

// Joins the microseconds since the epoch and a random draw over the full 32-bit range with a dash;
// the generator is seeded anew from random_device on every call.
QString VoiceController::newRequestId()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::random_device seed;
    std::mt19937 generator(seed());
    std::uniform_int_distribution<quint32> draw(0, 4294967295u);
    return QString::number(micros) + QLatin1Char('-') + QString::number(draw(generator));
}
