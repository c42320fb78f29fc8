/*
 * Builds pearl and portal image paths from their numbers and sorts a text into web address or
 * local asset path.
 */
#include "services/assets/asset_service.h"

#include "platform/asset_files.h"

#include <QUrl>

QString AssetService::getPearlAsset(int value, bool swap)
{
    if (value < 1)
        return kPearlBack;
    // For example, value 3 with swap gives "assets/scans/pearls/pearl_3_swap.webp".
    return QStringLiteral("assets/scans/pearls/pearl_%1%2.webp")
        .arg(value)
        .arg(swap ? QStringLiteral("_swap") : QString());
}

QString AssetService::portalAsset(int number)
{
    return QStringLiteral("assets/scans/portals/portal_%1.webp").arg(number);
}

bool AssetService::isRemoteAsset(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return false;
    // A plain path such as "assets/x.webp" still parses, but with an empty scheme, so it returns
    // false.
    const QUrl url(*text, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool AssetService::isSafeLocalAsset(const QString& path)
{
    return AssetFiles::isSafeAssetPath(path);
}
