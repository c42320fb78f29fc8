#include "services/session/public_rooms.h"

#include "services/session/endpoints.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

QNetworkAccessManager& network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

using ReadRooms = std::optional<QList<QJsonObject>>;

// A list of thousands of rooms takes longer to read than a frame lasts: it is read on a
// worker thread, and the window goes on drawing meanwhile.
QFuture<ReadRooms> readBodyElsewhere(QByteArray body)
{
    auto promise = std::make_shared<QPromise<ReadRooms>>();
    QFuture<ReadRooms> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body = std::move(body)] {
        promise->addResult(PublicRooms::readBody(body));
        promise->finish();
    });
    return future;
}

} // namespace

QUrl PublicRooms::listUrl()
{
    return Endpoints::join(Endpoints::serviceUrl(), QStringLiteral("/rooms"));
}

std::optional<QList<QJsonObject>> PublicRooms::readBody(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue rooms = doc.object().value(QStringLiteral("rooms"));
    if (rooms.isUndefined() || rooms.isNull())
        return QList<QJsonObject>{};
    if (!rooms.isArray())
        return std::nullopt;
    QList<QJsonObject> kept;
    for (const QJsonValue& item : rooms.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject room = item.toObject();
        // Only the truth value true counts ("true" as text does not).
        if (room.value(QStringLiteral("canJoin")) == QJsonValue(true) ||
            room.value(QStringLiteral("canSpectate")) == QJsonValue(true))
            kept << room;
    }
    return kept;
}

QCoro::Task<std::optional<QList<QJsonObject>>> PublicRooms::fetch(QUrl url, int limitMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = network().get(request);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [reply] {
        if (reply && !reply->isFinished())
            reply->abort();
    });
    limit.start(limitMs);
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(limitMs + 1000));
    limit.stop();
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    if (!reply->isFinished()) {
        reply->abort();
        co_return std::nullopt;
    }
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    QFuture<ReadRooms> reading = readBodyElsewhere(reply->readAll());
    ReadRooms rooms = co_await reading;
    co_return rooms;
}
