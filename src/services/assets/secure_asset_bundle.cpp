#include "services/assets/secure_asset_bundle.h"

#include "platform/asset_files.h"
#include "services/assets/asset_crypto.h"
#include "services/assets/claimable_job.h"

#include <QBuffer>
#include <QCache>
#include <QDebug>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QThreadPool>

#include <memory>

namespace {

QCache<QString, QImage>& imageCache()
{
    static QCache<QString, QImage> cache(SecureAssetBundle::kCacheKilobytes);
    return cache;
}

// Keys that could not be read or decoded: not tried again (and not reported again) until the
// cache is cleared, so a view repainting a broken asset neither rereads it nor floods the console.
QSet<QString>& failedKeys()
{
    static QSet<QString> failed;
    return failed;
}

// Pure image work, safe on any thread: the image, or a null one and why in `error`.
QImage decodeBytes(const QByteArray& bytes, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}

// A decode on a worker thread (or on the reader's, when it needs it before a worker began):
// the error is written before the job finishes.
struct Decode {
    std::shared_ptr<ClaimableJob<QImage>> job;
    std::shared_ptr<QString> error;
};

// Decodes started on worker threads and not yet taken into the cache, by key. Only the UI
// thread touches it; a worker only fills its promise.
QHash<QString, Decode>& decodesUnderWay()
{
    static QHash<QString, Decode> pending;
    return pending;
}

Decode startDecode(const QByteArray& bytes)
{
    auto error = std::make_shared<QString>();
    auto job = ClaimableJob<QImage>::start(*QThreadPool::globalInstance(),
                                           [bytes, error] { return decodeBytes(bytes, error.get()); });
    return Decode{std::move(job), std::move(error)};
}

// Takes a decoded image into the cache, or the key into the failed ones with its one line
// to the console; the image either way.
QImage settle(const QString& key, const QImage& image, const QString& error)
{
    if (image.isNull()) {
        failedKeys().insert(key);
        qWarning().noquote() << "SecureAssetBundle: cannot decode" << key << ":" << error;
        return {};
    }
    const int kilobytes = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
    imageCache().insert(key, new QImage(image), kilobytes);
    return image;
}

QImage settle(const QString& key, const Decode& decode)
{
    const QImage image = decode.job->result();
    return settle(key, image, *decode.error);
}

// Takes the decodes that have ended into the cache, so that the cache's bound holds what
// they made and a failure is reported when it happens, not when its key is read again.
void settleFinished()
{
    QHash<QString, Decode>& pending = decodesUnderWay();
    for (auto it = pending.begin(); it != pending.end();) {
        if (!it->job->isFinished()) {
            ++it;
            continue;
        }
        const QString key = it.key();
        const Decode decode = *it;
        it = pending.erase(it);
        settle(key, decode);
    }
}

} // namespace

std::optional<QByteArray> SecureAssetBundle::load(const QString& key) const
{
    std::optional<QByteArray> raw = AssetFiles::read(key);
    if (!raw)
        return std::nullopt;
    if (!key.startsWith(QLatin1String("assets/scans/")))
        return raw;
    if (std::optional<QByteArray> plain = AssetCrypto::decryptWithHeader(*raw))
        return plain;
    return raw;
}

QImage SecureAssetBundle::loadImage(const QString& key) const
{
    if (!decodesUnderWay().isEmpty()) {
        // Under way: the paint needs it now, so it is decoded here unless a worker has begun
        // (the others go on meanwhile).
        if (const auto it = decodesUnderWay().constFind(key); it != decodesUnderWay().cend()) {
            const Decode decode = *it;
            decodesUnderWay().erase(it);
            return settle(key, decode);
        }
        settleFinished();
    }
    if (const QImage* cached = imageCache().object(key))
        return *cached;
    if (failedKeys().contains(key))
        return {};
    const std::optional<QByteArray> bytes = load(key);
    if (!bytes) {
        failedKeys().insert(key);
        return {};
    }
    QString error;
    const QImage image = decodeBytes(*bytes, &error);
    return settle(key, image, error);
}

QFuture<QImage> SecureAssetBundle::imageFuture(const QString& key) const
{
    settleFinished();
    if (const QImage* cached = imageCache().object(key))
        return QtFuture::makeReadyFuture(*cached);
    if (failedKeys().contains(key))
        return QtFuture::makeReadyFuture(QImage());
    if (const auto it = decodesUnderWay().constFind(key); it != decodesUnderWay().cend())
        return it->job->future();
    const std::optional<QByteArray> bytes = load(key);
    if (!bytes) {
        failedKeys().insert(key);
        return QtFuture::makeReadyFuture(QImage());
    }
    const Decode decode = startDecode(*bytes);
    decodesUnderWay().insert(key, decode);
    return decode.job->future();
}

void SecureAssetBundle::prefetch(const QStringList& keys) const
{
    for (const QString& key : keys)
        imageFuture(key);
}

int SecureAssetBundle::pendingDecodes() const
{
    return int(decodesUnderWay().size());
}

qsizetype SecureAssetBundle::cachedBytes() const
{
    settleFinished();
    return qsizetype(imageCache().totalCost()) * 1024;
}

void SecureAssetBundle::clearCache() const
{
    imageCache().clear();
    failedKeys().clear();
    decodesUnderWay().clear();
}

SecureAssetBundle& secureImageBundle()
{
    static SecureAssetBundle bundle;
    return bundle;
}
