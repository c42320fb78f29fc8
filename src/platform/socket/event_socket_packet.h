#pragma once
// Socket.IO v5 packets as they travel inside Engine.IO messages:
//   <type>[<attachments>-][<namespace>,][<ack id>][<JSON payload>]

#include <QJsonValue>
#include <QString>

#include <optional>

struct EventSocketPacket {
    enum Type {
        Connect = 0,
        Disconnect = 1,
        Event = 2,
        Ack = 3,
        ConnectError = 4,
        BinaryEvent = 5,
        BinaryAck = 6,
    };

    Type type = Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> ackId;
    // Undefined when the packet has no payload.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    // The payload already written as JSON, sent in place of `data` when set: a map written
    // by hand keeps its key order there, which a QJsonObject would sort. Never decoded.
    std::optional<QString> dataJson;
    int attachments = 0;

    QString encode() const;
    // Reads one packet; on failure returns nothing and says why. The payload
    // must be JSON and of the kind the packet type allows.
    static std::optional<EventSocketPacket> decode(const QString& text, QString* error = nullptr);
};
