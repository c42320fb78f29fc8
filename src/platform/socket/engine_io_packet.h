#pragma once
// Engine.IO v4 packets: one text frame per packet on WebSocket; packets joined
// by the record separator (0x1e) in long-polling bodies, binary ones as "b" +
// base64.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The largest message read from the server, as the socket's default. The largest this game
// sends is a full room: five players, a hundred spectators, the 2,000-entry log and a thousand
// chat lines come to about 0.46 MB; four times that fits, and the toolkit's JSON parser reads
// the worst shape that fits (see json_shape.h) well within a frame's budget of the window.
inline constexpr qint64 kEngineIoMaxMessageBytes = 2 * 1024 * 1024;

struct EngineIoPacket {
    enum Type { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

    Type type = Message;
    QString text;      // data of a text packet
    QByteArray binary; // data of a binary message
    bool isBinary = false;

    static EngineIoPacket make(Type type, const QString& text = {});

    // "4hello" for a text packet. Binary packets have no text form of their own:
    // see encodePollingPacket.
    QString encodeText() const;
    // A packet inside a polling body: the text form, or "b" + base64 for binary.
    QByteArray encodePollingPacket() const;

    // Reads one text packet ("4hello"); on failure returns nothing and says why.
    static std::optional<EngineIoPacket> decodeText(const QString& frame, QString* error = nullptr);
    // Reads one packet of a polling body (UTF-8, maybe "b" + base64).
    static std::optional<EngineIoPacket> decodePollingPacket(const QByteArray& bytes,
                                                             QString* error = nullptr);
};

// Joins packets into one polling body (record separator between them).
QByteArray engineIoEncodePayload(const QList<EngineIoPacket>& packets);

// Splits a polling body as it streams in, without keeping any packet larger
// than the cap: an oversize packet is skipped up to the next separator and
// reported, and the packets around it are still delivered.
class EngineIoPayloadReader {
public:
    using OversizeHandler = std::function<void(qint64 size, const QByteArray& head)>;
    // How many of a dropped packet's first bytes are kept to say what it was.
    static constexpr qsizetype kOversizeHeadBytes = 128;

    // `onPacket` gets each packet's bytes; `onOversize` the size of a dropped one and its
    // first bytes (at most kOversizeHeadBytes).
    EngineIoPayloadReader(qint64 maxPacketBytes, std::function<void(const QByteArray&)> onPacket,
                          OversizeHandler onOversize);

    void feed(const QByteArray& chunk);
    // The body ended: delivers the last packet.
    void finish();

private:
    void endPacket();

    qint64 m_max;
    std::function<void(const QByteArray&)> m_onPacket;
    OversizeHandler m_onOversize;
    QByteArray m_current;
    // The first bytes of the packet being skipped.
    QByteArray m_skippedHead;
    qint64 m_currentSize = 0;
    bool m_skipping = false;
};

// UTF-8 length of a text, without building the bytes.
qint64 engineIoUtf8Length(const QString& text);
