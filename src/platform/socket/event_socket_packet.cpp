/*
 * Writes and reads the text form of a Socket.IO packet. encode appends the type digit, the
 * attachment count with a dash, the namespace with a comma (unless it is "/"), the ack id and the
 * compact JSON payload. decode walks the same fields left to right with one cursor `i`. It refuses
 * an oversized payload before parsing it, then has payloadFits check the payload's kind against
 * the packet type. fail stores the reason when a slot was given and returns false, so a check can
 * be chained with ||.
 */
#include "platform/socket/event_socket_packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Undefined data means no payload, which only CONNECT and DISCONNECT accept. CONNECT_ERROR also
// takes a bare string as well as a map, and EVENT needs a non-empty list whose first item is the
// name.
bool payloadFits(const EventSocketPacket& p, QString* error)
{
    const QJsonValue& d = p.data;
    switch (p.type) {
    case EventSocketPacket::Connect:
        return d.isUndefined() || d.isObject() ||
               fail(error, QStringLiteral("CONNECT payload is not an object"));
    case EventSocketPacket::Disconnect:
        return d.isUndefined() || fail(error, QStringLiteral("DISCONNECT carries a payload"));
    case EventSocketPacket::ConnectError:
        return d.isObject() || d.isString() ||
               fail(error, QStringLiteral("CONNECT_ERROR payload is not an object"));
    case EventSocketPacket::Event:
    case EventSocketPacket::BinaryEvent:
        if (!d.isArray() || d.toArray().isEmpty() || !d.toArray().at(0).isString())
            return fail(error, QStringLiteral("EVENT payload is not [name, ...args]"));
        return true;
    case EventSocketPacket::Ack:
    case EventSocketPacket::BinaryAck:
        return d.isArray() || fail(error, QStringLiteral("ACK payload is not an array"));
    }
    // Reached only for a type outside the enum; decode cannot produce one, since it accepts only
    // the digits 0 to 6.
    return fail(error, QStringLiteral("unknown packet type"));
}

} // namespace

QString EventSocketPacket::encode() const
{
    QString out = QString::number(int(type));
    // For example, a BinaryEvent with 2 attachments, namespace "/chat" and ack id 7 encodes as
    // "52-/chat,7[...]".
    if (type == BinaryEvent || type == BinaryAck)
        out += QString::number(attachments) + QLatin1Char('-');
    if (!nsp.isEmpty() && nsp != QLatin1String("/"))
        out += nsp + QLatin1Char(',');
    if (ackId)
        out += QString::number(*ackId);
    // dataJson takes precedence over data; undefined data (or any other kind) writes no payload at
    // all.
    if (dataJson)
        out += *dataJson;
    else if (data.isObject())
        out += QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    else if (data.isArray())
        out += QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    else if (data.isString()) {
        // JSON writes no bare text, so the text is written as a list of one and its brackets dropped.
        const QByteArray list = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact);
        // For example, the text oops becomes ["oops"], and slicing from 1 with size minus 2 leaves
        // "oops" with its quotes and escapes intact.
        out += QString::fromUtf8(QByteArrayView(list).sliced(1, list.size() - 2));
    }
    return out;
}

std::optional<EventSocketPacket> EventSocketPacket::decode(const QString& text, QString* error)
{
    if (text.isEmpty()) {
        fail(error, QStringLiteral("empty packet"));
        return std::nullopt;
    }
    const QChar t = text.at(0);
    // This range matches the enum values exactly, so the cast from the digit below always yields a
    // declared type.
    if (t < QLatin1Char('0') || t > QLatin1Char('6')) {
        fail(error, QStringLiteral("unknown packet type '%1'").arg(t));
        return std::nullopt;
    }
    EventSocketPacket p;
    p.type = Type(t.unicode() - '0');
    qsizetype i = 1;
    const qsizetype n = text.size();

    if (p.type == BinaryEvent || p.type == BinaryAck) {
        const qsizetype dash = text.indexOf(QLatin1Char('-'), i);
        bool ok = false;
        // For "51-[...]" the count is 1 and `i` moves to 3. A missing dash, non-digits or a
        // negative count is refused.
        const int count = dash < 0 ? 0 : QStringView(text).mid(i, dash - i).toInt(&ok);
        if (dash < 0 || !ok || count < 0) {
            fail(error, QStringLiteral("bad attachment count"));
            return std::nullopt;
        }
        p.attachments = count;
        i = dash + 1;
    }

    // A namespace is read only when the next character is '/'; without a comma it runs to the end,
    // leaving no id or payload. Otherwise nsp keeps its default "/".
    if (i < n && text.at(i) == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), i);
        const qsizetype end = comma < 0 ? n : comma;
        p.nsp = text.mid(i, end - i);
        i = comma < 0 ? n : comma + 1;
    }

    const qsizetype idStart = i;
    // Only ASCII digits count, because isDigit also accepts other scripts' digits. A run too long
    // for qint64 makes toLongLong fail, and the packet is refused.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
        ++i;
    if (i > idStart) {
        bool ok = false;
        const qint64 id = QStringView(text).mid(idStart, i - idStart).toLongLong(&ok);
        if (!ok) {
            fail(error, QStringLiteral("bad acknowledgement id"));
            return std::nullopt;
        }
        p.ackId = id;
    }

    if (i < n) {
        const QStringView payload = QStringView(text).mid(i);
        // The shape check runs before the parser, so a payload past kEventPayloadShape never has
        // its values built.
        if (const auto refusal = jsonShapeRefusal(payload, kEventPayloadShape)) {
            fail(error, QStringLiteral("payload ") + *refusal);
            return std::nullopt;
        }
        QByteArray json = payload.toUtf8();
        // A bare string is valid JSON too (old CONNECT_ERROR form), but a document holds only a
        // map or a list, so anything else is read as a list of one.
        const bool bare = !json.startsWith('{') && !json.startsWith('[');
        if (bare) {
            json.prepend('[');
            json.append(']');
        }
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
        // A wrapped bare payload must parse to exactly one item: "1,2" would become [1,2] and is
        // refused here.
        if (err.error != QJsonParseError::NoError || (bare && (!doc.isArray() || doc.array().size() != 1))) {
            fail(error, QStringLiteral("payload is not JSON (%1)").arg(err.errorString()));
            return std::nullopt;
        }
        if (bare)
            p.data = doc.array().at(0);
        else if (doc.isObject())
            p.data = doc.object();
        else
            p.data = doc.array();
    }

    // An EVENT or ACK with no payload fails here, because undefined data is neither a list nor a
    // map.
    if (!payloadFits(p, error))
        return std::nullopt;
    return p;
}
