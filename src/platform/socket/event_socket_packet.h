#pragma once
// Socket.IO v5 packets as they travel inside Engine.IO messages:
//   <type>[<attachments>-][<namespace>,][<ack id>][<JSON payload>]

#include "platform/socket/json_shape.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// What a payload may hold before it is parsed. The game's deepest message (a room: its players,
// a player's portal, a card, its wild pearl and that pearl's values, inside the event's list)
// nests eight deep; its largest, a full room with its whole log and chat, holds about 18,400
// values. Four times either fits (a ranking list of 9,000 players too), and the parser and the
// handlers read that many values of the costliest shape (one map of as many keys) within about
// half of a 100 ms budget of the window. A payload past them is refused before the parser
// builds anything.
inline constexpr JsonShapeLimits kEventPayloadShape{32, 80 * 1024};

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
    // must be JSON within kEventPayloadShape and of the kind the packet type allows.
    static std::optional<EventSocketPacket> decode(const QString& text, QString* error = nullptr);
};
