#include "services/assets/capped_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isSuccessStatus(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    return code >= 200 && code <= 299;
}

} // namespace

CappedDownload::CappedDownload(QNetworkAccessManager& network, const QUrl& url, qint64 cap, QObject* parent)
    : QObject(parent), _cap(cap)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    _reply = network.get(request);
    // Without a bound the reply buffers all it can take from the socket, whatever we read.
    _reply->setReadBufferSize(kReadBufferBytes);
    connect(_reply, &QNetworkReply::metaDataChanged, this, &CappedDownload::onMetaData);
    connect(_reply, &QNetworkReply::readyRead, this, &CappedDownload::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &CappedDownload::onReplyFinished);
}

CappedDownload::~CappedDownload()
{
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
}

void CappedDownload::raiseCap(qint64 cap)
{
    _cap = std::max(_cap, cap);
}

void CappedDownload::onMetaData()
{
    if (!_reply || isFinished())
        return;
    // A redirect's own head says nothing about the picture that follows it.
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 300 && status.toInt() <= 399)
        return;
    bool known = false;
    const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > _cap)
        abandon(Outcome::tooLarge);
}

void CappedDownload::onReadyRead()
{
    if (!_reply || isFinished())
        return;
    if (!isSuccessStatus(_reply)) {
        // Not a picture body: drop the connection at once.
        abandon(Outcome::refusedStatus);
        return;
    }
    const qint64 room = _cap - _body.size();
    const qint64 take = std::min(_reply->bytesAvailable(), room + 1);
    // The buffer grows by doubling, but never past the cap: what a body costs is bounded by it.
    if (_body.size() + take > _body.capacity())
        _body.reserve(std::min(_cap + 1, std::max<qint64>(2 * (_body.size() + take), kReadBufferBytes)));
    _body += _reply->read(take);
    if (_body.size() > _cap)
        abandon(Outcome::tooLarge);
}

void CappedDownload::onReplyFinished()
{
    if (!_reply || isFinished())
        return;
    QNetworkReply* reply = _reply;
    if (reply->error() == QNetworkReply::NoError && isSuccessStatus(reply))
        onReadyRead();
    if (isFinished())
        return;
    _reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (answered && !isSuccessStatus(reply)) {
        _body.clear();
        settle(Outcome::refusedStatus);
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !answered) {
        _body.clear();
        settle(Outcome::failed);
        return;
    }
    // A body shorter than its own announced length was cut short.
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty();
    if (known && !encoded && announced != _body.size()) {
        _body.clear();
        settle(Outcome::failed);
        return;
    }
    settle(Outcome::complete);
}

void CappedDownload::abandon(Outcome outcome)
{
    if (QNetworkReply* reply = _reply) {
        _reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    _body.clear();
    _body.squeeze();
    settle(outcome);
}

void CappedDownload::settle(Outcome outcome)
{
    if (isFinished())
        return;
    _outcome = outcome;
    emit finished();
}
