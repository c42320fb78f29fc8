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
    : QObject(parent), m_cap(cap)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = network.get(request);
    // Without a bound the reply buffers all it can take from the socket, whatever we read.
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &CappedDownload::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &CappedDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CappedDownload::onReplyFinished);
}

CappedDownload::~CappedDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void CappedDownload::raiseCap(qint64 cap)
{
    m_cap = std::max(m_cap, cap);
}

void CappedDownload::onMetaData()
{
    if (!m_reply || isFinished())
        return;
    // A redirect's own head says nothing about the picture that follows it.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 300 && status.toInt() <= 399)
        return;
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_cap)
        abandon(Outcome::TooLarge);
}

void CappedDownload::onReadyRead()
{
    if (!m_reply || isFinished())
        return;
    if (!isSuccessStatus(m_reply)) {
        // Not a picture body: drop the connection at once.
        abandon(Outcome::RefusedStatus);
        return;
    }
    const qint64 room = m_cap - m_body.size();
    const qint64 take = std::min(m_reply->bytesAvailable(), room + 1);
    // The buffer grows by doubling, but never past the cap: what a body costs is bounded by it.
    if (m_body.size() + take > m_body.capacity())
        m_body.reserve(std::min(m_cap + 1, std::max<qint64>(2 * (m_body.size() + take), kReadBufferBytes)));
    m_body += m_reply->read(take);
    if (m_body.size() > m_cap)
        abandon(Outcome::TooLarge);
}

void CappedDownload::onReplyFinished()
{
    if (!m_reply || isFinished())
        return;
    QNetworkReply* reply = m_reply;
    if (reply->error() == QNetworkReply::NoError && isSuccessStatus(reply))
        onReadyRead();
    if (isFinished())
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (answered && !isSuccessStatus(reply)) {
        m_body.clear();
        settle(Outcome::RefusedStatus);
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !answered) {
        m_body.clear();
        settle(Outcome::Failed);
        return;
    }
    // A body shorter than its own announced length was cut short.
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty();
    if (known && !encoded && announced != m_body.size()) {
        m_body.clear();
        settle(Outcome::Failed);
        return;
    }
    settle(Outcome::Complete);
}

void CappedDownload::abandon(Outcome outcome)
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_body.clear();
    m_body.squeeze();
    settle(outcome);
}

void CappedDownload::settle(Outcome outcome)
{
    if (isFinished())
        return;
    m_outcome = outcome;
    emit finished();
}
