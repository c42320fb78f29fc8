/*
 * Uploads a picture file as a multipart POST and turns the service's JSON answer into a picture
 * address or an exception. upload opens the file and builds the form from a userId text part and a
 * streamed image part. It hands the form to a CappedDownload with connect, head and whole limits
 * and awaits the outcome. Every outcome other than Complete becomes a std::runtime_error; a
 * complete answer's status and body go to readAnswer.
 */
#include "services/assets/image_upload_service.h"

#include "services/assets/capped_download.h"
#include "services/session/endpoints.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// The manager is made on first use, parented to the application object, and made again if it was
// destroyed, since the QPointer then reads null.
QNetworkAccessManager& network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// A file name as it may stand inside a quoted header parameter.
QString quotedFileName(const QString& name)
{
    // Quotes, backslashes and line breaks each become an underscore, so a file name cannot close
    // the quoted filename parameter or begin a new header line.
    QString out;
    for (QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            out += QLatin1Char('_');
        else
            out += c;
    }
    return out;
}

} // namespace

QUrl ImageUploadService::uploadUrl()
{
    return Endpoints::join(Endpoints::websiteUrl(), QStringLiteral("/img/upload/profile"));
}

QString ImageUploadService::contentTypeForPath(const QString& path)
{
    // Takes what follows the last dot, lower-cased: "a.PNG" gives "png" and so image/png. A path
    // with no dot is compared whole, and anything unknown is sent as image/jpeg.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

QString ImageUploadService::readAnswer(int status, const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject map = doc.isObject() ? doc.object() : QJsonObject();
    const QJsonValue url = map.value(QStringLiteral("url"));
    // Success needs status 200 and a url member that is present and not null. A 200 answer without
    // one falls through to the error member, then to the status message.
    if (status == 200 && !url.isUndefined() && !url.isNull()) {
        if (!url.isString())
            throw std::runtime_error("the answer's url is not text");
        const QString address = url.toString();
        // The address becomes the user's picture everywhere: only a web address is taken.
        const QUrl parsed(address, QUrl::StrictMode);
        const QString scheme = parsed.scheme().toLower();
        if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            parsed.host().isEmpty())
            throw ImageUploadException(QStringLiteral("upload_failed (invalid url)"));
        return address;
    }
    const QJsonValue error = map.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull()) {
        if (!error.isString())
            throw std::runtime_error("the answer's error is not text");
        throw ImageUploadException(error.toString());
    }
    // For example, a 500 answer without an error member gives "upload_failed (500)". A body that
    // is not a JSON object is read as an empty object.
    throw ImageUploadException(QStringLiteral("upload_failed (") + QString::number(status) +
                               QStringLiteral(")"));
}

QCoro::Task<QString> ImageUploadService::uploadProfileImage(QString filePath, QString userId)
{
    co_return co_await upload(uploadUrl(), filePath, userId, kHeadLimitMs);
}

QCoro::Task<QString> ImageUploadService::upload(QUrl url, QString filePath, QString userId, int headLimitMs)
{
    // When opening fails the file is deleted here, since no multipart owns it yet.
    auto* file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString why = file->errorString();
        delete file;
        throw std::runtime_error(("cannot read the picture: " + why).toStdString());
    }

    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart idPart;
    idPart.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"userId\""));
    idPart.setBody(userId.toUtf8());
    multipart->append(idPart);

    QHttpPart imagePart;
    const QString fileName = quotedFileName(QFileInfo(filePath).fileName());
    imagePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"image\"; filename=\"%1\"").arg(fileName));
    imagePart.setHeader(QNetworkRequest::ContentTypeHeader, contentTypeForPath(filePath));
    // Streamed from disk; the multipart owns the file from here on.
    imagePart.setBodyDevice(file);
    file->setParent(multipart);
    multipart->append(imagePart);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, Endpoints::userAgent());
    CappedDownload::Limits limits;
    limits.byteCap = kAnswerCapBytes;
    // Reaching the service, then sending the picture and the start of the service's answer:
    // each the head limit. The whole exchange ends at four of them, so an answer that drips
    // never holds the dialog.
    limits.connectMs = headLimitMs;
    limits.headMs = headLimitMs;
    limits.wholeMs = 4 * headLimitMs;
    // A refusal's body says why.
    limits.keepAnyStatus = true;
    // The answer lives on this coroutine's frame and takes over the multipart. The frame stays
    // suspended until the outcome is known, and the download ends with the frame, at co_return or
    // at a throw.
    CappedDownload answer(network(), request, multipart, limits);
    auto finished = answer.done();
    co_await finished;

    switch (answer.outcome()) {
    case CappedDownload::Outcome::Complete:
        break;
    case CappedDownload::Outcome::TooLarge:
        throw std::runtime_error(
            QStringLiteral("the answer is larger than %1 bytes").arg(kAnswerCapBytes).toStdString());
    case CappedDownload::Outcome::TimedOut: {
        // timedOutAfterMs is the limit that ran out. With the default 30 000 ms head limit, a
        // connect or head timeout reads "no answer within 30 s" and a whole timeout "did not
        // complete within 120 s".
        const double seconds = answer.timedOutAfterMs() / 1000.0;
        if (answer.timedOutStage() == CappedDownload::Stage::Whole)
            throw std::runtime_error(
                QStringLiteral("the answer did not complete within %1 s").arg(seconds).toStdString());
        throw std::runtime_error(QStringLiteral("no answer within %1 s").arg(seconds).toStdString());
    }
    // These outcomes all report the toolkit's error text, or a fixed message when that text is
    // empty.
    case CappedDownload::Outcome::Pending:
    case CappedDownload::Outcome::RefusedStatus:
    case CappedDownload::Outcome::Failed:
        throw std::runtime_error(answer.errorText().isEmpty() ? std::string("the answer was cut short")
                                                              : answer.errorText().toStdString());
    }
    // Only a Complete answer gets here; its status, which may be an error status, decides between
    // an address and a refusal.
    co_return readAnswer(answer.statusCode(), answer.body());
}
