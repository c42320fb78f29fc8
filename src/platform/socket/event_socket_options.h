#pragma once
// How an event socket (Socket.IO v5 over Engine.IO v4) connects: where to, over
// which transports, with which handshake, and how its manager retries.

#include "platform/socket/engine_io_packet.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

struct EventSocketOptions {
    // The server: "http://host:port" or "https://host:port" ("ws"/"wss" are
    // taken as their HTTP counterparts). A path in the address names the
    // Socket.IO namespace ("/" when empty), as Socket.IO clients read it.
    QUrl url;
    // The Engine.IO endpoint on the server.
    QString path = QStringLiteral("/socket.io/");
    // Tried in this order for every (re)connection attempt: "websocket",
    // "polling". When the first cannot be opened the next is tried.
    QStringList transports = {QStringLiteral("websocket"), QStringLiteral("polling")};
    // Handshake query parameters, sent in this order ahead of Engine.IO's own
    // (EIO, transport, sid, t) on every request of every transport.
    QList<QPair<QString, QString>> query;
    // Extra request headers, sent on the WebSocket handshake and on every
    // long-polling request ("origin" and "user-agent" included).
    QList<QPair<QByteArray, QByteArray>> extraHeaders;

    // The manager's automatic reconnection after a lost connection or a failed
    // first connect (Socket.IO's backoff: delay * 2^attempt, randomised by
    // +/- randomizationFactor, capped at reconnectionDelayMaxMs).
    bool reconnection = true;
    // Attempts before "reconnect_failed"; a negative value means no limit.
    int reconnectionAttempts = -1;
    int reconnectionDelayMs = 1000;
    int reconnectionDelayMaxMs = 5000;
    double randomizationFactor = 0.5;
    // How long one connection attempt may take, from the first request to the
    // server's Socket.IO CONNECT answer; zero or less waits without limit. A
    // transport with a fallback after it gets half of it to bring the handshake.
    int timeoutMs = 20000;

    // The CONNECT packet's payload (Socket.IO "auth"), sent on every
    // (re)connection; none sends a bare CONNECT.
    std::optional<QJsonObject> auth;

    // A received message (one WebSocket message, or one packet of a polling
    // response) larger than this is logged and dropped; the connection stays.
    qint64 maxMessageBytes = kEngineIoMaxMessageBytes;

    // Random source in [0, 1) for the reconnection jitter; empty uses the
    // system's. Tests set it to make delays predictable.
    std::function<double()> random;
};
