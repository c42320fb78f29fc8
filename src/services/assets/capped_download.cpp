#include "services/assets/capped_download.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QTimer>

#include <utility>

namespace {

bool isSuccessStatus(int code)
{
    return code >= 200 && code <= 299;
}

bool isRedirectStatus(int code)
{
    return code >= 300 && code <= 399;
}

int statusOf(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// The errors Qt reports for a 4xx or 5xx answer that arrived whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

QTimer* limitTimer(QObject* owner)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

CappedDownload::Limits CappedDownload::pictureLimits(qint64 cap)
{
    Limits limits;
    limits.byteCap = cap;
    limits.wholeMs = kPictureLimitMs;
    limits.stallMs = kPictureStallMs;
    limits.stallBytes = kPictureStallBytes;
    return limits;
}

CappedDownload::CappedDownload(QNetworkAccessManager& network, const QUrl& url, qint64 cap, QObject* parent)
    : CappedDownload(network, QNetworkRequest(url), pictureLimits(cap), parent)
{
}

CappedDownload::CappedDownload(QNetworkAccessManager& network, QNetworkRequest request, const Limits& limits,
                               Deferred, QObject* parent)
    : QObject(parent), m_limits(limits), m_network(&network), m_deferredRequest(std::move(request))
{
}

void CappedDownload::begin()
{
    if (m_begun || !m_network)
        return;
    QNetworkAccessManager* network = std::exchange(m_network, nullptr);
    start(*network, std::exchange(m_deferredRequest, QNetworkRequest()), nullptr);
}

CappedDownload::CappedDownload(QNetworkAccessManager& network, QNetworkRequest request, const Limits& limits,
                               QObject* parent)
    : QObject(parent), m_limits(limits)
{
    start(network, std::move(request), nullptr);
}

CappedDownload::CappedDownload(QNetworkAccessManager& network, QNetworkRequest request,
                               QHttpMultiPart* upload, const Limits& limits, QObject* parent)
    : QObject(parent), m_limits(limits)
{
    start(network, std::move(request), upload);
}

CappedDownload::~CappedDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (std::shared_ptr<Done::Wait> waiter = std::exchange(m_waiter, {})) {
        waiter->downloadGone = true;
        Done::wake(std::move(waiter));
    }
}

void CappedDownload::start(QNetworkAccessManager& network, QNetworkRequest request, QHttpMultiPart* upload)
{
    m_begun = true;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(kTransferTimeoutMs);

    // The limits are plain timers of this object: they are due at a fixed time whatever held
    // the thread meanwhile, and each only aborts the reply, which ends the download once.
    m_wholeTimer = limitTimer(this);
    m_connectTimer = limitTimer(this);
    m_headTimer = limitTimer(this);
    connect(m_wholeTimer, &QTimer::timeout, this, [this] { onLimit(Stage::Whole); });
    connect(m_connectTimer, &QTimer::timeout, this, [this] { onLimit(Stage::Connect); });
    connect(m_headTimer, &QTimer::timeout, this, [this] { onLimit(Stage::Head); });
    m_stallTimer = new QTimer(this);
    connect(m_stallTimer, &QTimer::timeout, this, &CappedDownload::onStallWindow);

    if (upload) {
        m_reply = network.post(request, upload);
        // It is read while the request goes out, and goes with the reply.
        upload->setParent(m_reply);
    } else {
        m_reply = network.get(request);
    }
    // Without a bound the reply buffers all it can take from the socket, whatever we read.
    m_reply->setReadBufferSize(kReadBufferBytes);
    // The toolkit hands the bound to its transfer only once that exists, and a reply with a
    // body to send gets its transfer later than this: told here alone, an upload's answer
    // would be read without bound. It is told again as the transfer starts.
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this, &CappedDownload::boundReadBuffer);
    connect(m_reply, &QNetworkReply::requestSent, this, &CappedDownload::onRequestSent);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &CappedDownload::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &CappedDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CappedDownload::onReplyFinished);
    connect(m_reply, &QObject::destroyed, this, &CappedDownload::onReplyGone);

    if (m_limits.wholeMs >= 0)
        m_wholeTimer->start(m_limits.wholeMs);
    if (m_limits.connectMs >= 0)
        m_connectTimer->start(m_limits.connectMs);
}

int CappedDownload::timedOutAfterMs() const
{
    switch (m_timedOutStage) {
    case Stage::Connect:
        return m_limits.connectMs;
    case Stage::Head:
        return m_limits.headMs;
    case Stage::Whole:
        return m_limits.wholeMs;
    case Stage::Stall:
        return m_limits.stallMs;
    case Stage::None:
        break;
    }
    return 0;
}

void CappedDownload::raiseCap(qint64 cap)
{
    m_limits.byteCap = std::max(m_limits.byteCap, cap);
}

bool CappedDownload::statusAccepted() const
{
    return m_limits.keepAnyStatus || isSuccessStatus(m_status);
}

void CappedDownload::boundReadBuffer()
{
    if (m_reply)
        m_reply->setReadBufferSize(kReadBufferBytes);
}

void CappedDownload::onRequestSent()
{
    if (isFinished())
        return;
    boundReadBuffer();
    m_connectTimer->stop();
    const int headMs = m_limits.headMs >= 0 ? m_limits.headMs : m_limits.connectMs;
    if (headMs >= 0 && !m_headTimer->isActive())
        m_headTimer->start(headMs);
    if (m_limits.stallMs >= 0 && !m_stallTimer->isActive()) {
        m_stallWindowStart = m_body.size();
        m_stallTimer->start(m_limits.stallMs);
    }
}

void CappedDownload::onStallWindow()
{
    if (isFinished())
        return;
    if (m_body.size() - m_stallWindowStart < m_limits.stallBytes) {
        onLimit(Stage::Stall);
        return;
    }
    m_stallWindowStart = m_body.size();
}

void CappedDownload::onMetaData()
{
    if (!m_reply || isFinished())
        return;
    // A redirect's own head says nothing about the answer that follows it.
    const int status = statusOf(m_reply);
    if (isRedirectStatus(status))
        return;
    m_connectTimer->stop();
    m_headTimer->stop();
    m_status = status;
    // A refused status is dropped once its body starts (aborting here, while the toolkit still
    // reports the status as an error, upsets the reply).
    if (!statusAccepted())
        return;
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_limits.byteCap)
        abandon(Outcome::TooLarge);
}

void CappedDownload::onReadyRead()
{
    if (!m_reply || isFinished())
        return;
    m_status = statusOf(m_reply);
    if (!statusAccepted()) {
        // Not the answer asked for: drop the connection at once.
        abandon(Outcome::RefusedStatus);
        return;
    }
    const qint64 room = m_limits.byteCap - m_body.size();
    const qint64 take = std::min(m_reply->bytesAvailable(), room + 1);
    // The buffer grows by doubling, but never past the cap: what a body costs is bounded by it.
    if (m_body.size() + take > m_body.capacity())
        m_body.reserve(
            std::min(m_limits.byteCap + 1, std::max<qint64>(2 * (m_body.size() + take), kReadBufferBytes)));
    m_body += m_reply->read(take);
    m_peakHeld = std::max<qint64>(m_peakHeld, m_body.capacity());
    if (m_body.size() > m_limits.byteCap)
        abandon(Outcome::TooLarge);
}

void CappedDownload::onReplyFinished()
{
    if (!m_reply || isFinished())
        return;
    QNetworkReply* reply = m_reply;
    m_status = statusOf(reply);
    if (reply->error() == QNetworkReply::NoError || (m_status != 0 && m_limits.keepAnyStatus))
        onReadyRead();
    if (isFinished())
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const bool answered = m_status != 0;
    if (answered && !statusAccepted()) {
        m_body.clear();
        settle(Outcome::RefusedStatus);
        return;
    }
    // An error status kept for its body is an answer, not a failure of the transfer.
    const bool kept = answered && m_limits.keepAnyStatus && isStatusError(reply->error());
    if ((reply->error() != QNetworkReply::NoError && !kept) || !answered) {
        m_error = reply->error();
        m_errorText = reply->errorString();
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

void CappedDownload::onReplyGone()
{
    // Its manager went first (at shutdown): the reply is no more, and neither is its answer.
    if (isFinished())
        return;
    m_error = QNetworkReply::OperationCanceledError;
    m_errorText = QStringLiteral("the request went away");
    m_body.clear();
    settle(Outcome::Failed);
}

void CappedDownload::onLimit(Stage stage)
{
    if (isFinished())
        return;
    m_timedOutStage = stage;
    abandon(Outcome::TimedOut);
}

void CappedDownload::abandon(Outcome outcome)
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        // The toolkit reports an error status itself right after its first body bytes, and an
        // abort in between upsets the reply: that one goes with the reply, a moment later.
        if (outcome != Outcome::RefusedStatus)
            reply->abort();
        reply->deleteLater();
    }
    m_body.clear();
    m_body.squeeze();
    settle(outcome);
}

void CappedDownload::stopTimers()
{
    for (QTimer* timer : {m_connectTimer, m_headTimer, m_wholeTimer, m_stallTimer})
        if (timer)
            timer->stop();
}

void CappedDownload::settle(Outcome outcome)
{
    if (isFinished())
        return;
    stopTimers();
    m_outcome = outcome;
    QPointer<CappedDownload> self(this);
    emit finished();
    // A listener that destroyed the download has woken the waiter already.
    if (self)
        if (std::shared_ptr<Done::Wait> waiter = std::exchange(m_waiter, {}))
            Done::wake(std::move(waiter));
}

// ---- Done ----

CappedDownload::Done::Done(CappedDownload& download) : m_download(&download), m_wait(std::make_shared<Wait>())
{
}

void CappedDownload::Done::await_suspend(std::coroutine_handle<> handle)
{
    m_wait->handle = handle;
    m_download->m_waiter = m_wait;
}

void CappedDownload::Done::wake(std::shared_ptr<Wait> wait)
{
    const std::coroutine_handle<> handle = std::exchange(wait->handle, {});
    if (!handle)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // While the application is going, its event loop runs no more: the frame ends now, or
    // never.
    if (!app || QCoreApplication::closingDown()) {
        handle.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app, [handle] { handle.resume(); }, Qt::QueuedConnection);
}
