#pragma once
// The voice chat's messages and the pure rules around them: reading a received
// envelope, who offers and who gives way, the capped per-sender queues, the request's
// answers and the count of rebuilds. No network, no clock: the controller calls these.

#include "platform/webrtc/peer_connection.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace voice {

// The socket event that carries every voice message.
inline constexpr const char* kSignalingEvent = "voice:signaling";
// Early messages kept per sender outside the session (the oldest go first); candidates
// kept per partner while its remote description is missing (the newest are left out:
// a partner finds its host candidates first, and those work best).
inline constexpr int kEarlySignalCap = 32;
inline constexpr int kPendingCandidateCap = 32;
// Candidates taken from a partner for one connection, waiting or added: a partner finds a
// handful per network address, and each one costs the stack a check of its own.
inline constexpr int kRemoteCandidateCap = 64;
// Rebuilds of a failed connection in a row before it is left alone.
inline constexpr int kMaxRecoveries = 3;
// The most a received message may hold, in characters of its texts and keys (each value
// counts one more). An audio offer holds a few kilobytes; anything far larger is refused
// before it is read, queued or handed to the stack, which would parse it on this thread.
inline constexpr qsizetype kMaxMessageChars = 64 * 1024;
inline constexpr int kRequestTimeoutMs = 45000;
// A request from a player who has no seat yet waits this long for the room state that seats
// him (the session paces room states, so a join may come a few seconds after his request),
// and that many such senders are held at most.
inline constexpr qint64 kHeldRequestMs = 10000;
inline constexpr int kHeldRequestSenders = 8;

// Message types.
inline const QString kVoiceRequest = QStringLiteral("voice-request");
inline const QString kVoiceResponse = QStringLiteral("voice-response");
inline const QString kVoiceSession = QStringLiteral("voice-session");
inline const QString kReady = QStringLiteral("ready");
inline const QString kOffer = QStringLiteral("offer");
inline const QString kAnswer = QStringLiteral("answer");
inline const QString kCandidate = QStringLiteral("candidate");
inline const QString kMute = QStringLiteral("mute");

// A received payload {"senderId", "data"} that passed the first checks.
struct Envelope {
    QString senderId;
    QJsonObject data;
    QString type;
};

// None unless "senderId" is a text other than the local id and "data" is a map with a
// text "type".
std::optional<Envelope> readEnvelope(const QJsonObject& payload, const std::optional<QString>& localId);

// Whether a received payload stays within `maxChars` (see kMaxMessageChars). Only as much of
// it is looked at as the limit allows, so a huge one costs no more than a small one.
bool fitsInChars(const QJsonObject& payload, qsizetype maxChars);

// The types that may wait for their sender to join the session.
bool isEarlyQueueType(const QString& type);

// A received "candidate" value: a map whose "candidate" is a non-empty text, "sdpMid" a
// text or absent (null reads as absent), "sdpMLineIndex" a number or absent (truncated).
std::optional<IceCandidate> readCandidate(const QJsonValue& value);
QJsonObject candidateToJson(const IceCandidate& candidate);

// The side with the smaller id offers; the side with the greater id gives way in a
// collision. Without a local id both hold. Ids compare as texts, code unit by code unit.
bool shouldCreateOffer(const std::optional<QString>& localId, const QString& peerId);
bool isPolitePeer(const std::optional<QString>& localId, const QString& peerId);

// Message builders.
QJsonObject voiceRequest(const QString& requestId, const QString& name);
QJsonObject voiceResponse(const QString& requestId, bool accepted, const QString& name);
QJsonObject voiceSession(const QStringList& members);
QJsonObject ready();
QJsonObject offer(const QString& sdp);
QJsonObject answer(const QString& sdp);
QJsonObject candidate(const IceCandidate& candidate);
QJsonObject mute(bool muted);

// The text items of a "members" list in order, without empty texts and the local id;
// none when the value is not a list.
std::optional<QStringList> readMembers(const QJsonValue& value, const std::optional<QString>& localId);

} // namespace voice

// A set of ids that keeps the order in which they were added.
class OrderedIdSet {
public:
    bool contains(const QString& id) const { return m_set.contains(id); }
    // True when the id was new.
    bool insert(const QString& id);
    bool remove(const QString& id);
    void clear();
    bool isEmpty() const { return m_order.isEmpty(); }
    int size() const { return static_cast<int>(m_order.size()); }
    const QStringList& ids() const { return m_order; }

private:
    QStringList m_order;
    QSet<QString> m_set;
};

// Appends to a list that keeps at most `cap` items, the oldest going first.
template <class T> void appendCapped(QList<T>& list, T value, int cap)
{
    while (list.size() >= cap)
        list.removeFirst();
    list.append(std::move(value));
}

// Appends to a list that keeps at most `cap` items: once full, the new item is the one
// left out. False when it was.
template <class T> bool appendUnlessFull(QList<T>& list, T value, int cap)
{
    if (list.size() >= cap)
        return false;
    list.append(std::move(value));
    return true;
}

// Messages from senders outside the session, up to kEarlySignalCap per sender.
class EarlySignalQueue {
public:
    void append(const QString& senderId, const QJsonObject& data);
    // Takes the sender's messages away, oldest first.
    QList<QJsonObject> take(const QString& senderId);
    void remove(const QString& senderId);
    void clear() { m_queues.clear(); }
    int count(const QString& senderId) const;
    bool isEmpty() const { return m_queues.isEmpty(); }

private:
    QHash<QString, QList<QJsonObject>> m_queues;
};

// Requests from other players that wait for the user's answer: one question is open at a
// time, the others wait in arrival order. A player has at most one request open or waiting;
// a newer one takes the place of the older (the requester dropped the older when it began
// the newer), so nothing here grows past one entry per room peer, however many ask or
// however often.
class IncomingRequestQueue {
public:
    struct Request {
        QString senderId;
        QString requestId;
        qint64 arrivedMs = 0;
    };
    // Files a request. A sender whose question is open or who already waits keeps its place
    // and gets the new request id.
    void add(const QString& senderId, const QString& requestId, qint64 nowMs);
    // Opens the question of the next waiting request. Requests that waited longer than
    // `maxAgeMs` are dropped unasked: their requester has given up on them.
    std::optional<Request> openNext(qint64 nowMs, qint64 maxAgeMs);
    // Closes the open question; its request as it stands now (the newest request id).
    std::optional<Request> closeOpen();
    bool hasOpen() const { return m_open.has_value(); }
    // A player who left: its waiting request goes (an open question stays until answered).
    void remove(const QString& senderId);
    // Takes away the waiting requests, in arrival order (an open question stays).
    QList<Request> takeWaiting() { return std::exchange(m_waiting, {}); }
    void clear();
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }

private:
    std::optional<Request> m_open;
    QList<Request> m_waiting;
};

// Requests from players who are not room peers yet: a player who just joined may ask before
// the room state that seats him is applied. Each sender keeps only his newest request, at most
// `maxSenders` senders are held (the one held longest goes first), and a request held longer
// than `maxAgeMs` expires: its sender never took a seat. Nothing here says a sender may be
// asked about; the caller admits only those who turned out to be room peers, and answers the
// requests given up here, so that their senders do not wait for an answer that never comes.
class HeldVoiceRequests {
public:
    using Request = IncomingRequestQueue::Request;
    HeldVoiceRequests(qint64 maxAgeMs = voice::kHeldRequestMs, int maxSenders = voice::kHeldRequestSenders)
        : m_maxAgeMs(maxAgeMs), m_maxSenders(maxSenders)
    {
    }
    // Holds a request; returns, in arrival order, the ones given up for it: those that expired
    // and the one held longest when too many senders wait. (A sender's own older request is
    // replaced, not given up: he dropped it when he asked again.)
    QList<Request> hold(const QString& senderId, const QString& requestId, qint64 nowMs);
    // Takes away, in arrival order, the requests of the senders `admitted` lets in now; those
    // that expired are dropped first (takeExpired hands them out instead).
    QList<Request> take(const std::function<bool(const QString&)>& admitted, qint64 nowMs);
    // Takes away the requests that have expired by `nowMs`, in arrival order.
    QList<Request> takeExpired(qint64 nowMs);
    // Takes away every request, in arrival order.
    QList<Request> takeAll() { return std::exchange(m_held, {}); }
    // When the request held longest expires; none while nothing is held.
    std::optional<qint64> nextExpiryMs() const;
    int count() const { return static_cast<int>(m_held.size()); }
    void clear() { m_held.clear(); }

private:
    qint64 m_maxAgeMs;
    int m_maxSenders;
    QList<Request> m_held;
};

// Rebuilds since a partner's connection was last connected.
class RecoveryCounter {
public:
    // Counts one more failure; true while the partner may be rebuilt.
    bool countFailure(const QString& id);
    int count(const QString& id) const { return m_counts.value(id); }
    void reset(const QString& id) { m_counts.remove(id); }
    void clear() { m_counts.clear(); }

private:
    QHash<QString, int> m_counts;
};

// The asked players of a request, in asking order, with their answers.
class RequestAnswers {
public:
    void ask(const QStringList& ids);
    void clear();
    bool isAsked(const QString& id) const;
    bool hasAnswered(const QString& id) const;
    // Records an answer once per asked player; false when it was not taken.
    bool record(const QString& id, bool accepted);
    bool allAnswered() const;
    QStringList accepted() const;
    QStringList declined() const;
    QStringList asked() const;

private:
    QList<std::pair<QString, std::optional<bool>>> m_answers;
};
