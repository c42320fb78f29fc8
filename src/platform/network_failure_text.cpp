/*
 * Builds failure texts only from status numbers and fixed phrases, never from the toolkit's or the
 * server's wording. networkFailureText prefers an HTTP status and otherwise falls back to
 * networkErrorPhrase. webSocketFailureText takes just the three digits of a status from the
 * toolkit's text and otherwise falls back to socketErrorPhrase. addressForDisplay strips the query
 * and user info from a URL.
 */
#include "platform/network_failure_text.h"

#include <QRegularExpression>

QString networkFailureText(int httpStatus, QNetworkReply::NetworkError error)
{
    // (404, any error) gives "HTTP 404"; (200, HostNotFoundError) gives "host not found"; a status
    // of 0 or below counts as no answer, so (0, TimeoutError) gives "timed out".
    if (httpStatus > 0 && httpStatus != 200)
        return QStringLiteral("HTTP %1").arg(httpStatus);
    return networkErrorPhrase(error);
}

QString networkErrorPhrase(QNetworkReply::NetworkError error)
{
    // Related codes share one phrase, so a log line names the kind of failure rather than the
    // exact code.
    switch (error) {
    case QNetworkReply::NoError:
        return QStringLiteral("no error");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("network unavailable");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect refused");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("proxy error");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("protocol error");
    default:
        // Any other code keeps its number, so it can still be told apart.
        return QStringLiteral("network error %1").arg(int(error));
    }
}

QString socketErrorPhrase(QAbstractSocket::SocketError error)
{
    // The phrases match those of networkErrorPhrase where the kinds agree, so the two paths read
    // alike.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("host not found");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("timed out");
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return QStringLiteral("network unavailable");
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QStringLiteral("secure connection failed");
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return QStringLiteral("proxy error");
    default:
        // Any other code keeps its number, so it can still be told apart.
        return QStringLiteral("socket error %1").arg(int(error));
    }
}

QString webSocketFailureText(QAbstractSocket::SocketError error, const QString& toolkitText)
{
    // Only the digits are taken from the toolkit's text; the status words that follow them
    // are the server's.
    static const QRegularExpression status(QStringLiteral("status code: (\\d{3})\\b"));
    // "... status code: 403 Forbidden" gives "HTTP 403"; because of \b, four digits such as "4031"
    // do not match.
    const QRegularExpressionMatch match = status.match(toolkitText);
    if (match.hasMatch())
        return QStringLiteral("HTTP %1").arg(match.captured(1));
    return socketErrorPhrase(error);
}

QString addressForDisplay(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}
