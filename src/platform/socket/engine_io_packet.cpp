/*
 * Encodes and decodes Engine.IO packets. A text packet is its type digit followed by its data. A
 * polling packet is that text in UTF-8, or "b" plus base64 for binary data, and a polling body
 * joins packets with the record separator. EngineIoPayloadReader splits a body as its chunks
 * arrive, holding no more than the cap of one packet. feed may be called any number of times, and
 * finish must follow the last chunk so the final packet is delivered.
 */
#include "platform/socket/engine_io_packet.h"

#include <algorithm>

namespace {
constexpr char kRecordSeparator = '\x1e';
}

EngineIoPacket EngineIoPacket::make(Type type, const QString& text)
{
    EngineIoPacket p;
    p.type = type;
    p.text = text;
    return p;
}

QString EngineIoPacket::encodeText() const
{
    return QString::number(int(type)) + text;
}

QByteArray EngineIoPacket::encodePollingPacket() const
{
    if (isBinary)
        return QByteArrayLiteral("b") + binary.toBase64();
    return encodeText().toUtf8();
}

std::optional<EngineIoPacket> EngineIoPacket::decodeText(const QString& frame, QString* error)
{
    if (frame.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty packet");
        return std::nullopt;
    }
    const QChar c = frame.at(0);
    // Only '0' to '6' match the Type values, so the cast below relies on this check. For example,
    // "4hello" gives a Message with text "hello", and "2" gives a Ping with empty text.
    if (c < QLatin1Char('0') || c > QLatin1Char('6')) {
        if (error)
            *error = QStringLiteral("unknown packet type '%1'").arg(c);
        return std::nullopt;
    }
    EngineIoPacket p;
    p.type = Type(c.unicode() - '0');
    p.text = frame.mid(1);
    return p;
}

std::optional<EngineIoPacket> EngineIoPacket::decodePollingPacket(const QByteArray& bytes, QString* error)
{
    if (bytes.startsWith('b')) {
        // With this option an invalid character fails the whole packet instead of being skipped.
        auto decoded = QByteArray::fromBase64Encoding(bytes.mid(1), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            if (error)
                *error = QStringLiteral("binary packet with bad base64");
            return std::nullopt;
        }
        EngineIoPacket p;
        p.type = Message;
        p.isBinary = true;
        p.binary = *decoded;
        return p;
    }
    return decodeText(QString::fromUtf8(bytes), error);
}

QByteArray engineIoEncodePayload(const QList<EngineIoPacket>& packets)
{
    QByteArray out;
    for (qsizetype i = 0; i < packets.size(); ++i) {
        if (i > 0)
            out.append(kRecordSeparator);
        out.append(packets.at(i).encodePollingPacket());
    }
    return out;
}

EngineIoPayloadReader::EngineIoPayloadReader(qint64 maxPacketBytes,
                                             std::function<void(const QByteArray&)> onPacket,
                                             OversizeHandler onOversize)
    : m_max(maxPacketBytes), m_onPacket(std::move(onPacket)), m_onOversize(std::move(onOversize))
{
}

void EngineIoPayloadReader::feed(const QByteArray& chunk)
{
    qsizetype pos = 0;
    while (pos < chunk.size()) {
        // A packet may span chunks. When the rest of the chunk has no separator, its bytes are
        // added and the loop breaks without ending the packet, so the packet goes on in the next
        // feed or is ended by finish.
        const qsizetype sep = chunk.indexOf(kRecordSeparator, pos);
        const qsizetype end = sep < 0 ? chunk.size() : sep;
        const qsizetype len = end - pos;
        // The size grows even while skipping, so the oversize report gives the whole packet's
        // size. Example: with a cap of 10, parts of 6 and then 6 bytes reach 12, so the 6 bytes
        // already kept move into the head and the buffer is freed.
        m_currentSize += len;
        if (!m_skipping) {
            if (m_max > 0 && m_currentSize > m_max) {
                m_skipping = true;
                m_skippedHead = m_current.left(kOversizeHeadBytes);
                m_current.clear();
                m_current.squeeze();
            } else {
                m_current.append(chunk.constData() + pos, len);
            }
        }
        // The head keeps filling from later parts of the skipped packet until it holds
        // kOversizeHeadBytes.
        if (m_skipping && m_skippedHead.size() < kOversizeHeadBytes)
            m_skippedHead.append(chunk.constData() + pos,
                                 std::min(len, kOversizeHeadBytes - m_skippedHead.size()));
        if (sep < 0)
            break;
        endPacket();
        pos = sep + 1;
    }
}

void EngineIoPayloadReader::finish()
{
    // A body that ends on a separator, or an empty body, delivers no trailing empty packet. An
    // empty packet between two separators is still delivered by feed.
    if (m_currentSize > 0 || !m_current.isEmpty() || m_skipping)
        endPacket();
}

void EngineIoPayloadReader::endPacket()
{
    if (m_skipping) {
        if (m_onOversize)
            m_onOversize(m_currentSize, m_skippedHead);
        m_skippedHead.clear();
    } else if (m_onPacket) {
        m_onPacket(m_current);
    }
    m_current.clear();
    m_currentSize = 0;
    m_skipping = false;
}

qint64 engineIoUtf8Length(const QString& text)
{
    qint64 n = 0;
    const qsizetype size = text.size();
    const QChar* d = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = d[i].unicode();
        if (u < 0x80) {
            n += 1;
        } else if (u < 0x800) {
            n += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(d[i + 1].unicode())) {
            n += 4;
            ++i;
        } else {
            n += 3;
        }
    }
    return n;
}
