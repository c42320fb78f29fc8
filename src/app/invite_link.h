#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The room code an invitation link carries, or none. Read forms:
//   vendral://invite/<code>, vendral://room/<code>, vendral://<code>
//   http(s)://<web site host>/invite/<code>, http(s)://<web site host>/room/<code>
// Scheme and host are compared in lower case, path segments after percent-decoding;
// port, query, fragment and segments after the code are not read. The candidate is
// trimmed and upper-cased and must then be 4 to 12 of A-Z and 0-9, so nothing a link
// carries reaches a request unless it has the shape of a room code.
std::optional<QString> roomCodeFromInviteUri(const QUrl& link, const QString& websiteHost);
