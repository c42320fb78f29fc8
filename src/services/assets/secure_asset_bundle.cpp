#include "services/assets/secure_asset_bundle.h"

#include "platform/asset_files.h"
#include "services/assets/asset_crypto.h"

#include <QBuffer>
#include <QCache>
#include <QDebug>
#include <QImageReader>
#include <QSet>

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
    if (const QImage* cached = imageCache().object(key))
        return *cached;
    if (failedKeys().contains(key))
        return {};
    const std::optional<QByteArray> bytes = load(key);
    if (!bytes) {
        failedKeys().insert(key);
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
        failedKeys().insert(key);
        qWarning().noquote() << "SecureAssetBundle: cannot decode" << key << ":" << reader.errorString();
        return {};
    }
    const int kilobytes = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
    imageCache().insert(key, new QImage(image), kilobytes);
    return image;
}

qsizetype SecureAssetBundle::cachedBytes() const
{
    return qsizetype(imageCache().totalCost()) * 1024;
}

void SecureAssetBundle::clearCache() const
{
    imageCache().clear();
    failedKeys().clear();
}

SecureAssetBundle& secureImageBundle()
{
    static SecureAssetBundle bundle;
    return bundle;
}
