/*
 * Paints another player's panel backdrop: the portal art is scaled to cover a quarter-size box,
 * blurred, cached in ArtCache, then drawn faintly over the panel. Nothing is drawn for an empty
 * box or art that fails to load.
 */
#include "widgets/table/opponent/opponent_backdrop.h"

#include "services/assets/secure_asset_bundle.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/painters.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr double kZoom = 1.05;
constexpr double kBlurSigma = 9.0;
constexpr double kOpacity = 0.28;

} // namespace

void paintOpponentBackdrop(QPainter& painter, const QRectF& box, const QString& portalAsset)
{
    if (box.isEmpty())
        return;
    const QString path = safePortalAsset(portalAsset);
    // A painter without a device counts as ratio 1. For example, a 200×100 box at ratio 2 blurs a
    // 100×50 image.
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Blurred at a quarter of the size: the blur hides the detail, and it is four times cheaper.
    const QSize pixels = (box.size() * dpr / 4).toSize().expandedTo(QSize(1, 1));
    const QImage art = secureImageBundle().loadImage(path);
    if (art.isNull())
        return;
    // The key holds the ratio with two decimals and the image's cache key, so new art or a new
    // ratio gets its own entry.
    const ArtKey key{path, pixels, 1.0, QStringLiteral("opponent-backdrop/%1").arg(dpr, 0, 'f', 2),
                     art.cacheKey()};
    const QPixmap blurred = ArtCache::shared().get(
        key, [&] { return gaussianBlurred(coverScaled(art, pixels, kZoom), kBlurSigma * dpr / 4); });
    painter.save();
    painter.setOpacity(painter.opacity() * kOpacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(box, blurred, QRectF(blurred.rect()));
    painter.restore();
}
