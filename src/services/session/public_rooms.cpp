/*
 * Downloads the public room list with a byte cap and a time limit, then parses it on a worker
 * thread so the caller's thread is not held up by a large body. fetchChanges hashes the body and
 * compares it, and then the parsed rooms, with what the caller already holds. An unchanged list is
 * therefore reported without handing rooms back. fetch follows the same path with nothing known.
 */
#include "services/session/public_rooms.h"

#include "services/assets/capped_download.h"
#include "services/session/endpoints.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

QNetworkAccessManager& network()
{
    static QPointer<QNetworkAccessManager> manager;
    // Owned by the application object; the QPointer notices its deletion, and a new manager is
    // made on the next call.
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

using Fetched = PublicRooms::Fetched;

Fetched readChanges(const QByteArray& body, const PublicRooms::Known& known)
{
    Fetched out;
    out.bodyDigest = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    // An empty known digest never matches, so the body is always parsed in that case.
    if (!known.bodyDigest.isEmpty() && out.bodyDigest == known.bodyDigest) {
        out.result = Fetched::Result::Unchanged;
        return out;
    }
    std::optional<QList<QJsonObject>> rooms = PublicRooms::readBody(body);
    if (!rooms) {
        // A body that does not parse leaves the result at NoList and drops the digest, so no
        // digest is handed back for it.
        out.bodyDigest.clear();
        return out;
    }
    // Another text of the same rooms (a key that is not kept, another order of keys).
    out.result = *rooms == known.rooms ? Fetched::Result::Unchanged : Fetched::Result::Changed;
    if (out.result == Fetched::Result::Changed)
        out.rooms = std::move(*rooms);
    return out;
}

// A list of a thousand rooms takes longer to read than a frame lasts: it is read on a worker
// thread, and the window goes on drawing meanwhile.
QFuture<Fetched> readChangesElsewhere(QByteArray body, PublicRooms::Known known)
{
    // The promise is shared with the worker task, so it stays alive until the task finishes, even
    // after this function has returned.
    auto promise = std::make_shared<QPromise<Fetched>>();
    QFuture<Fetched> future = promise->future();
    promise->start();
    // The body and known are moved into the task, which reads only its own copies.
    QThreadPool::globalInstance()->start([promise, body = std::move(body), known = std::move(known)] {
        promise->addResult(readChanges(body, known));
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
    // A missing or null "rooms" means an empty list, not a failure; any other non-array value is a
    // failure.
    if (rooms.isUndefined() || rooms.isNull())
        return QList<QJsonObject>{};
    if (!rooms.isArray())
        return std::nullopt;
    QList<QJsonObject> kept;
    qsizetype listed = 0;
    for (const QJsonValue& item : rooms.toArray()) {
        // A single non-object item rejects the whole body, not just that item.
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject room = item.toObject();
        // Only the truth value true counts ("true" as text does not).
        if (room.value(QStringLiteral("canJoin")) != QJsonValue(true) &&
            room.value(QStringLiteral("canSpectate")) != QJsonValue(true))
            continue;
        ++listed;
        if (kept.size() < kMaxRooms)
            kept << room;
    }
    // Example: with 1,200 qualifying rooms, the first 1,000 are kept in server order and the log
    // reads "kept the first 1000 of 1200".
    if (listed > kept.size())
        qDebug().noquote() << QStringLiteral("PublicRooms: kept the first %1 of %2 listed rooms")
                                  .arg(kept.size())
                                  .arg(listed);
    return kept;
}

QCoro::Task<std::optional<QList<QJsonObject>>> PublicRooms::fetch(QUrl url, int limitMs)
{
    Known nothingKnown;
    // With nothing known, no digest can match, so every parsed list arrives here as Changed, or as
    // Unchanged when it has no rooms; either way, fetched.rooms holds the list to return.
    const Fetched fetched = co_await fetchChanges(std::move(url), std::move(nothingKnown), limitMs);
    if (fetched.result == Fetched::Result::NoList)
        co_return std::nullopt;
    co_return fetched.rooms;
}

QCoro::Task<PublicRooms::Fetched> PublicRooms::fetchChanges(QUrl url, Known known, int limitMs)
{
    CappedDownload::Limits limits;
    limits.byteCap = kBodyCapBytes;
    limits.wholeMs = limitMs;
    CappedDownload download(network(), QNetworkRequest(url), limits);
    auto finished = download.done();
    co_await finished;
    if (download.outcome() == CappedDownload::Outcome::TooLarge)
        qDebug().noquote() << QStringLiteral(
                                  "PublicRooms: the answer is larger than %1 bytes; the list stays as it was")
                                  .arg(kBodyCapBytes);
    // A body past the cap, a timeout or a non-200 status all yield NoList, so the caller keeps its
    // current list.
    if (download.outcome() != CappedDownload::Outcome::Complete || download.statusCode() != 200)
        co_return Fetched{};
    // Parsing runs on the global thread pool, and the coroutine resumes when its result is ready.
    QFuture<Fetched> reading = readChangesElsewhere(download.body(), std::move(known));
    Fetched fetched = co_await reading;
    co_return fetched;
}
