/*
 * Reads and checks received voice messages, builds the outgoing ones, and keeps the small
 * per-sender containers the controller uses. fitsInChars and readEnvelope guard each payload
 * before it is dispatched, and readCandidate and readMembers check single fields. Every builder
 * goes through typed, which adds the "type" key. Each container bounds its growth with capped
 * lists, one request per sender, or one counter per partner.
 */
#include "services/voice/voice_signaling.h"

#include <cmath>
#include <utility>

namespace voice {

// The checks run in order and the first failure returns none. Without a local id, no sender is
// refused as the local player. "data" is returned whole, with its type copied out.
std::optional<Envelope> readEnvelope(const QJsonObject& payload, const std::optional<QString>& localId)
{
    const QJsonValue sender = payload.value(QStringLiteral("senderId"));
    if (!sender.isString())
        return std::nullopt;
    const QString senderId = sender.toString();
    if (localId && senderId == *localId)
        return std::nullopt;
    const QJsonValue data = payload.value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue type = data.toObject().value(QStringLiteral("type"));
    if (!type.isString())
        return std::nullopt;
    return Envelope{senderId, data.toObject(), type.toString()};
}

namespace {
// Takes what `value` holds from `left`; false once nothing is left.
bool charge(const QJsonValue& value, qsizetype& left)
{
    // Every value costs one unit before its content, so nulls, numbers and empty containers count
    // too, and each nesting level costs at least one. Example: {"type":"ready"} against 100: the
    // object leaves 99, the key 95, the string's own unit 94, its text 89, so it fits.
    if (--left < 0)
        return false;
    switch (value.type()) {
    case QJsonValue::String:
        left -= value.toString().size();
        return left >= 0;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // Each entry costs at least one unit, so a list with more entries than units left cannot
        // fit and is refused without being walked. Example: 1000 items against 500 left fails at
        // once.
        if (array.size() > left)
            return false;
        for (const QJsonValue& item : array)
            if (!charge(item, left))
                return false;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() > left)
            return false;
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A key is charged before its value.
            left -= it.key().size();
            if (left < 0 || !charge(it.value(), left))
                return false;
        }
        return true;
    }
    // Numbers, booleans and nulls cost only their one unit.
    default:
        return true;
    }
}
} // namespace

bool fitsInChars(const QJsonObject& payload, qsizetype maxChars)
{
    qsizetype left = maxChars;
    return charge(QJsonValue(payload), left);
}

// Requests and responses are not listed: dispatch handles them before checking the session.
bool isEarlyQueueType(const QString& type)
{
    return type == kOffer || type == kAnswer || type == kCandidate || type == kReady ||
           type == kVoiceSession || type == kMute;
}

std::optional<IceCandidate> readCandidate(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject map = value.toObject();
    const QJsonValue text = map.value(QStringLiteral("candidate"));
    if (!text.isString() || text.toString().isEmpty())
        return std::nullopt;
    IceCandidate out{text.toString(), std::nullopt, std::nullopt};
    const QJsonValue mid = map.value(QStringLiteral("sdpMid"));
    if (mid.isString())
        out.sdpMid = mid.toString();
    else if (!mid.isUndefined() && !mid.isNull())
        return std::nullopt;
    const QJsonValue index = map.value(QStringLiteral("sdpMLineIndex"));
    if (index.isDouble()) {
        const double n = index.toDouble();
        if (!std::isfinite(n) || n < 0 || n > 1e6)
            return std::nullopt;
        out.sdpMLineIndex = static_cast<int>(std::trunc(n));
    } else if (!index.isUndefined() && !index.isNull()) {
        return std::nullopt;
    }
    return out;
}

// Absent fields are written as JSON null, which readCandidate reads back as absent.
QJsonObject candidateToJson(const IceCandidate& c)
{
    return QJsonObject{
        {QStringLiteral("candidate"), c.candidate},
        {QStringLiteral("sdpMid"), c.sdpMid ? QJsonValue(*c.sdpMid) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("sdpMLineIndex"),
         c.sdpMLineIndex ? QJsonValue(*c.sdpMLineIndex) : QJsonValue(QJsonValue::Null)},
    };
}

// Example: local "a", partner "b": "a" compares lower, so "a" offers and "b" does not. Comparison
// is by code unit, so "B" sorts before "a". Equal ids give false for both.
bool shouldCreateOffer(const std::optional<QString>& localId, const QString& peerId)
{
    return !localId || QString::compare(*localId, peerId, Qt::CaseSensitive) < 0;
}

// The mirror of shouldCreateOffer: with a local id exactly one of two distinct ids is polite.
bool isPolitePeer(const std::optional<QString>& localId, const QString& peerId)
{
    return !localId || QString::compare(*localId, peerId, Qt::CaseSensitive) > 0;
}

namespace {
// "type" is inserted last, so it overwrites any "type" in the given fields.
QJsonObject typed(const QString& type, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("type"), type);
    return fields;
}
} // namespace

QJsonObject voiceRequest(const QString& requestId, const QString& name)
{
    return typed(kVoiceRequest, {{QStringLiteral("requestId"), requestId}, {QStringLiteral("name"), name}});
}

QJsonObject voiceResponse(const QString& requestId, bool accepted, const QString& name)
{
    return typed(kVoiceResponse, {{QStringLiteral("requestId"), requestId},
                                  {QStringLiteral("accepted"), accepted},
                                  {QStringLiteral("name"), name}});
}

QJsonObject voiceSession(const QStringList& members)
{
    return typed(kVoiceSession, {{QStringLiteral("members"), QJsonArray::fromStringList(members)}});
}

QJsonObject ready()
{
    return typed(kReady);
}

QJsonObject offer(const QString& sdp)
{
    return typed(kOffer, {{QStringLiteral("sdp"), sdp}});
}

QJsonObject answer(const QString& sdp)
{
    return typed(kAnswer, {{QStringLiteral("sdp"), sdp}});
}

QJsonObject candidate(const IceCandidate& c)
{
    return typed(kCandidate, {{QStringLiteral("candidate"), candidateToJson(c)}});
}

QJsonObject mute(bool muted)
{
    return typed(kMute, {{QStringLiteral("muted"), muted}});
}

// Non-text items, empty texts, the local id and repeats are skipped silently, and the first
// occurrence keeps its place. A list with no usable item gives an empty list, not none.
std::optional<QStringList> readMembers(const QJsonValue& value, const std::optional<QString>& localId)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    QSet<QString> seen;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            continue;
        const QString id = item.toString();
        if (id.isEmpty() || (localId && id == *localId) || seen.contains(id))
            continue;
        seen.insert(id);
        out.append(id);
    }
    return out;
}

} // namespace voice

// m_set and m_order always hold the same ids; a duplicate changes nothing and returns false.
bool OrderedIdSet::insert(const QString& id)
{
    if (m_set.contains(id))
        return false;
    m_set.insert(id);
    m_order.append(id);
    return true;
}

bool OrderedIdSet::remove(const QString& id)
{
    if (!m_set.remove(id))
        return false;
    m_order.removeOne(id);
    return true;
}

void OrderedIdSet::clear()
{
    m_set.clear();
    m_order.clear();
}

// The sender's oldest message goes first once kEarlySignalCap are held.
void EarlySignalQueue::append(const QString& senderId, const QJsonObject& data)
{
    appendCapped(m_queues[senderId], data, voice::kEarlySignalCap);
}

// Leaves no entry behind; an unknown sender gives an empty list.
QList<QJsonObject> EarlySignalQueue::take(const QString& senderId)
{
    return m_queues.take(senderId);
}

void EarlySignalQueue::remove(const QString& senderId)
{
    m_queues.remove(senderId);
}

int EarlySignalQueue::count(const QString& senderId) const
{
    return static_cast<int>(m_queues.value(senderId).size());
}

// A sender already open or waiting keeps its place and gets the newer request id. Its arrival time
// is renewed, so age counts from the newest request.
void IncomingRequestQueue::add(const QString& senderId, const QString& requestId, qint64 nowMs)
{
    if (m_open && m_open->senderId == senderId) {
        m_open->requestId = requestId;
        m_open->arrivedMs = nowMs;
        return;
    }
    for (Request& waiting : m_waiting) {
        if (waiting.senderId == senderId) {
            waiting.requestId = requestId;
            waiting.arrivedMs = nowMs;
            return;
        }
    }
    m_waiting.append(Request{senderId, requestId, nowMs});
}

// Expiry is strict: arrived at 1000, now 46000, maximum 45000 waited exactly 45000, so it is still
// opened.
std::optional<IncomingRequestQueue::Request> IncomingRequestQueue::openNext(qint64 nowMs, qint64 maxAgeMs)
{
    while (!m_waiting.isEmpty()) {
        Request next = m_waiting.takeFirst();
        if (nowMs - next.arrivedMs > maxAgeMs)
            continue;
        m_open = next;
        return next;
    }
    return std::nullopt;
}

std::optional<IncomingRequestQueue::Request> IncomingRequestQueue::closeOpen()
{
    return std::exchange(m_open, std::nullopt);
}

// An open question is not touched, even when it belongs to this sender.
void IncomingRequestQueue::remove(const QString& senderId)
{
    m_waiting.removeIf([&](const Request& r) { return r.senderId == senderId; });
}

void IncomingRequestQueue::clear()
{
    m_open.reset();
    m_waiting.clear();
}

// Order: expired requests go first, then the sender's own older request is replaced, then the
// longest-held go while full, then the new one is appended. Example with eight other senders held
// and a maximum of eight: the first held is given up. With a maximum of zero, the new request
// itself is given up.
QList<HeldVoiceRequests::Request> HeldVoiceRequests::hold(const QString& senderId, const QString& requestId,
                                                          qint64 nowMs)
{
    QList<Request> givenUp = takeExpired(nowMs);
    // A newer request replaces the older: its requester dropped the older when it began it.
    m_held.removeIf([&](const Request& r) { return r.senderId == senderId; });
    while (!m_held.isEmpty() && m_held.size() >= m_maxSenders)
        givenUp.append(m_held.takeFirst());
    if (m_maxSenders > 0)
        m_held.append(Request{senderId, requestId, nowMs});
    else
        givenUp.append(Request{senderId, requestId, nowMs});
    return givenUp;
}

QList<HeldVoiceRequests::Request> HeldVoiceRequests::take(const std::function<bool(const QString&)>& admitted,
                                                          qint64 nowMs)
{
    // Expired requests are discarded here, not returned.
    takeExpired(nowMs);
    QList<Request> out;
    QList<Request> still;
    for (Request& r : m_held)
        (admitted(r.senderId) ? out : still).append(std::move(r));
    m_held = std::move(still);
    return out;
}

QList<HeldVoiceRequests::Request> HeldVoiceRequests::takeExpired(qint64 nowMs)
{
    QList<Request> expired;
    QList<Request> still;
    for (Request& r : m_held)
        (nowMs - r.arrivedMs > m_maxAgeMs ? expired : still).append(std::move(r));
    m_held = std::move(still);
    return expired;
}

// Expiry is strict, so a request expires one millisecond past its maximum age: arrived at 5000
// with 10000 allowed gives 15001.
std::optional<qint64> HeldVoiceRequests::nextExpiryMs() const
{
    std::optional<qint64> next;
    for (const Request& r : m_held)
        if (!next || r.arrivedMs + m_maxAgeMs + 1 < *next)
            next = r.arrivedMs + m_maxAgeMs + 1;
    return next;
}

// Counts start at one. With kMaxRecoveries 3, calls one to three return true and later ones false;
// the count keeps rising until reset.
bool RecoveryCounter::countFailure(const QString& id)
{
    const int n = ++m_counts[id];
    return n <= voice::kMaxRecoveries;
}

// Earlier answers are discarded first; a repeated id is asked once.
void RequestAnswers::ask(const QStringList& ids)
{
    m_answers.clear();
    for (const QString& id : ids)
        if (!isAsked(id))
            m_answers.append({id, std::nullopt});
}

void RequestAnswers::clear()
{
    m_answers.clear();
}

bool RequestAnswers::isAsked(const QString& id) const
{
    for (const auto& [asked, answer] : m_answers)
        if (asked == id)
            return true;
    return false;
}

bool RequestAnswers::hasAnswered(const QString& id) const
{
    for (const auto& [asked, answer] : m_answers)
        if (asked == id)
            return answer.has_value();
    return false;
}

// Only the first answer of an asked player is taken; an unasked player's answer is refused.
bool RequestAnswers::record(const QString& id, bool accepted)
{
    for (auto& [asked, answer] : m_answers) {
        if (asked != id)
            continue;
        if (answer)
            return false;
        answer = accepted;
        return true;
    }
    return false;
}

// True when nobody was asked.
bool RequestAnswers::allAnswered() const
{
    for (const auto& [asked, answer] : m_answers)
        if (!answer)
            return false;
    return true;
}

// Players who have not answered appear neither here nor in declined.
QStringList RequestAnswers::accepted() const
{
    QStringList out;
    for (const auto& [asked, answer] : m_answers)
        if (answer && *answer)
            out.append(asked);
    return out;
}

QStringList RequestAnswers::declined() const
{
    QStringList out;
    for (const auto& [asked, answer] : m_answers)
        if (answer && !*answer)
            out.append(asked);
    return out;
}

QStringList RequestAnswers::asked() const
{
    QStringList out;
    for (const auto& [asked, answer] : m_answers)
        out.append(asked);
    return out;
}
