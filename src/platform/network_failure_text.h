#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

// Texts about a failed exchange that may be shown or logged. The toolkit's own error texts
// carry the full request address (query, user name and password included) and words chosen
// by the server; these are built from the status code and a fixed phrase instead.

// "HTTP 404" when the server answered with a status other than 200, otherwise the fixed
// phrase of the network error ("connection refused", ...).
QString networkFailureText(int httpStatus, QNetworkReply::NetworkError error);

// The fixed phrase of a network error.
QString networkErrorPhrase(QNetworkReply::NetworkError error);

// The fixed phrase of a socket error.
QString socketErrorPhrase(QAbstractSocket::SocketError error);

// A WebSocket opening that failed: "HTTP <status>" when the toolkit's text names the
// status the server answered the upgrade with, otherwise the phrase of the socket error.
QString webSocketFailureText(QAbstractSocket::SocketError error, const QString& toolkitText);

// The address as it may be shown or logged: query and user info removed.
QString addressForDisplay(const QUrl& url);
