/*
 * Checks once whether the running app must or may update. check() fetches the version document
 * through a CappedDownload bounded by connect, head, whole-exchange and byte limits, decodes it as
 * UTF-8, logs an escaped and shortened copy, and hands it to evaluate. evaluate parses the JSON,
 * reads three required strings, and compares the running version first with the minimum and then
 * with the latest, through parseVersion and isOlderThan. Every failure along the way is a thrown
 * std::runtime_error that check catches, logs and turns into no result.
 */
#include "services/session/update_service.h"

#include "platform/app_version.h"
#include "platform/network_failure_text.h"
#include "services/assets/capped_download.h"
#include "services/session/endpoints.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStringDecoder>

#include <stdexcept>

namespace {

// One manager for the whole run (a short-lived one awaited in a coroutine is unsafe with
// this QCoro), owned by the application object.
QNetworkAccessManager& network()
{
    // The QPointer clears itself if the manager is deleted with the application object, so a later
    // call makes a new one instead of returning a dangling reference.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QString versionList(const QList<qint64>& version)
{
    QStringList parts;
    for (const qint64 number : version)
        parts.append(QString::number(number));
    // For example, [1, 10, 0] logs as "[1, 10, 0]", and an empty list logs as "[]".
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The escaped form of one character, or the character itself.
QString escapedForLog(char32_t c)
{
    // The backslash is doubled so that a literal "\n" in the body stays distinguishable from an
    // escaped newline.
    switch (c) {
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\t':
        return QStringLiteral("\\t");
    case U'\\':
        return QStringLiteral("\\\\");
    default:
        break;
    }
    // C0, DEL and C1 controls, and the line and paragraph separators.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029)
        return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    // Any other code point is kept as it is; one outside the BMP becomes two UTF-16 units, and
    // bodyForLog counts it as two.
    return QString::fromUcs4(&c, 1);
}

QString limitText(const CappedDownload& download)
{
    // Only Connect and Head get their own wording; any other stage is reported as the whole
    // exchange running out.
    switch (download.timedOutStage()) {
    case CappedDownload::Stage::Connect:
        return QStringLiteral("no connection within %1 ms").arg(download.timedOutAfterMs());
    case CappedDownload::Stage::Head:
        return QStringLiteral("no answer within %1 ms").arg(download.timedOutAfterMs());
    default:
        break;
    }
    return QStringLiteral("the answer did not complete within %1 ms").arg(download.timedOutAfterMs());
}

QString requiredText(const QJsonObject& document, const char* key)
{
    const QJsonValue value = document.value(QLatin1String(key));
    // Undefined means the key is missing; a present null falls through to the string check and is
    // reported as not a string.
    if (value.isUndefined())
        throw std::runtime_error(std::string("the version document has no \"") + key + "\"");
    if (!value.isString())
        throw std::runtime_error(std::string("\"") + key + "\" in the version document is not a string");
    return value.toString();
}

} // namespace

QList<qint64> UpdateService::parseVersion(const QString& text)
{
    QList<qint64> version;
    // An empty piece gives 0, so "v2..3" gives [2, 0, 3], and an empty text gives [0].
    for (const QString& piece : text.split(QLatin1Char('.'))) {
        QString digits;
        for (const QChar c : piece) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        }
        bool ok = false;
        // toLongLong fails both on an empty string and on digits past qint64's range.
        const qint64 number = digits.toLongLong(&ok);
        version.append(ok ? number : 0);
    }
    return version;
}

bool UpdateService::isOlderThan(const QList<qint64>& a, const QList<qint64>& b)
{
    // For example, a=[1,2] and b=[1,2,1] gives true, because a's missing third number counts as 0,
    // which is below 1; a=[1,3] and b=[1,2,9] gives false at the second position.
    for (qsizetype i = 0; i < b.size(); ++i) {
        const qint64 c = i < a.size() ? a.at(i) : 0;
        const qint64 d = b.at(i);
        if (c < d)
            return true;
        if (c > d)
            return false;
    }
    // Equal over every position of b, or an empty b, is not older, so the same version never asks
    // for an update.
    return false;
}

QUrl UpdateService::versionUrl()
{
    return Endpoints::join(Endpoints::serviceUrl(), QStringLiteral("/version"));
}

QString UpdateService::bodyForLog(const QString& body)
{
    // Never more of a large body than can fill the line.
    const QString head = body.left(kBodyLogLength * 2);
    QStringList pieces;
    qsizetype total = 0;
    // toUcs4 yields whole code points, so a surrogate pair becomes one piece and is never split by
    // the cut.
    for (const uint c : head.toUcs4()) {
        pieces.append(escapedForLog(char32_t(c)));
        total += pieces.last().size();
    }
    // The body is returned whole only when the head cut dropped nothing and the escaped text fits.
    if (head.size() == body.size() && total <= kBodyLogLength)
        return pieces.join(QString());
    // Cut between characters, never inside an escape, with room for the mark.
    QString out;
    for (const QString& piece : std::as_const(pieces)) {
        // Keeping one position free bounds the result at kBodyLogLength; for example, a plain
        // 250-character body keeps 199 characters and then "…".
        if (out.size() + piece.size() > kBodyLogLength - 1)
            break;
        out += piece;
    }
    return out + QStringLiteral("…");
}

UpdateInfo UpdateService::evaluate(const QString& currentVersion, const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("the answer is not JSON: " + error.errorString().toStdString());
    if (!document.isObject())
        throw std::runtime_error("the answer is not a JSON object");
    const QJsonObject map = document.object();
    // All three keys are read before any comparison, so a document without "android_url" fails
    // even when no update is due.
    const QString minText = requiredText(map, "min_version");
    const QString latestText = requiredText(map, "latest_version");
    const QString storeUrl = requiredText(map, "android_url");
    qDebug().noquote() << "UpdateService: Min version: " + minText + ", Latest version: " + latestText;

    const QList<qint64> current = parseVersion(currentVersion);
    // The minimum is checked first, so a version below both is Required. For example, current
    // "1.2.0" against min "1.3" gives Required; current "1.4" against latest "1.5" gives Optional.
    if (isOlderThan(current, parseVersion(minText))) {
        qDebug() << "UpdateService: Update REQUIRED";
        return {UpdateStatus::Required, storeUrl, latestText};
    }
    if (isOlderThan(current, parseVersion(latestText))) {
        qDebug() << "UpdateService: Update OPTIONAL";
        return {UpdateStatus::Optional, storeUrl, latestText};
    }
    qDebug() << "UpdateService: No update needed";
    // The store address and latest version are returned even when no update is needed.
    return {UpdateStatus::None, storeUrl, latestText};
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::check()
{
    const Limits limits;
    co_return co_await check(versionUrl(), applicationVersion(), limits);
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::check(QUrl versionUrl, QString currentVersion,
                                                            Limits limits)
{
    qDebug() << "UpdateService: Start checking for update...";
    qDebug().noquote() << "UpdateService: Current version: " + currentVersion + " (" +
                              versionList(parseVersion(currentVersion)) + ")";
    qDebug().noquote() << "UpdateService: Fetching version info from: " + Endpoints::forLog(versionUrl);

    QNetworkRequest request(versionUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, Endpoints::userAgent());
    // Three limits, each of which ends the transfer: reaching the server, the answer's head,
    // and the whole exchange, so that a server that stalls or never stops in the middle of
    // its body cannot hold the splash; the body's bytes are capped as they arrive.
    CappedDownload::Limits downloadLimits;
    downloadLimits.byteCap = kBodyCapBytes;
    downloadLimits.connectMs = limits.connectMs;
    downloadLimits.headMs = limits.headMs;
    downloadLimits.wholeMs = limits.overallMs;
    // The status is not looked at: an error page simply is not the version document.
    downloadLimits.keepAnyStatus = true;
    CappedDownload download(network(), request, downloadLimits);
    auto finished = download.done();
    // After this wait, outcome, body and networkError describe the finished transfer.
    co_await finished;

    try {
        // Every outcome but Complete throws, so only a finished body within the byte cap reaches
        // decoding.
        switch (download.outcome()) {
        case CappedDownload::Outcome::Complete:
            break;
        case CappedDownload::Outcome::TimedOut:
            throw std::runtime_error(limitText(download).toStdString());
        case CappedDownload::Outcome::TooLarge:
            throw std::runtime_error(
                QStringLiteral("the answer is larger than %1 bytes").arg(kBodyCapBytes).toStdString());
        default:
            // The transfer ended early without a network error code, so no phrase for the error
            // can be given.
            if (download.networkError() == QNetworkReply::NoError)
                throw std::runtime_error("the answer was cut short");
            throw std::runtime_error(networkErrorPhrase(download.networkError()).toStdString());
        }
        const QByteArray& bytes = download.body();
        // The decoder keeps no state for a later call, so the whole body is judged in this one
        // call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString body = decoder(bytes);
        if (decoder.hasError())
            throw std::runtime_error("the answer is not UTF-8 text");
        qDebug().noquote() << "UpdateService: Server response body: " + bodyForLog(body);
        // A throw from evaluate also lands in the catch below, so a malformed document yields no
        // result, just as a network failure does.
        co_return evaluate(currentVersion, body.toUtf8());
    } catch (const std::exception& error) {
        qDebug().noquote() << "UpdateService: Error during check: " + QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
}
