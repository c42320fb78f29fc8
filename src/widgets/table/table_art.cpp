#include "widgets/table/table_art.h"

#include "services/assets/secure_asset_bundle.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Where the art of `box` lies on the device, in whole device pixels.
QRect deviceRect(const QRectF& box, double dpr)
{
    return QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect();
}

ArtKey blurredKey(const QString& path, const QImage& art, const QSize& full, double dpr, double zoom,
                  double sigma)
{
    return ArtKey{path, full, dpr,
                  QStringLiteral("blurred-portal/%1/%2").arg(zoom, 0, 'f', 3).arg(sigma, 0, 'f', 1),
                  art.cacheKey()};
}

// The blur is worked out on a quarter of the device pixels (it is smooth anyway) and
// enlarged to the full device size, so that drawing it is a plain copy of pixels.
QImage blurredArt(const QImage& art, const QSize& full, double dpr, double zoom, double sigma)
{
    const double shrink = 0.25;
    const QSize pixels(std::max(1, int(std::ceil(full.width() * shrink))),
                       std::max(1, int(std::ceil(full.height() * shrink))));
    QImage small;
    if (art.isNull()) {
        small = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        small.fill(QColor::fromRgba(Palette::missingArt));
    } else {
        small = gaussianBlurred(coverScaled(art, pixels, zoom), sigma * dpr * shrink);
    }
    return enlargedSmoothly(small, full);
}

void drawBlurred(QPainter& painter, const QRectF& box, const QRect& device, double dpr, double opacity,
                 const QPixmap& blurred)
{
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawPixmap(QPointF(device.topLeft()) / dpr, blurred);
    painter.restore();
}

} // namespace

namespace {

// Draws the blurred art of `box`; `keep` leaves the prepared picture in the shared cache for
// the next paint, otherwise one already there is used but a new one is not kept.
void paintBlurred(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom, double sigma,
                  double opacity, bool keep)
{
    if (box.isEmpty())
        return;
    const double dpr = paintDevicePixelRatio(painter);
    const QRect device = deviceRect(box, dpr);
    const QString path = safePortalAsset(portalAsset);
    const QImage art = secureImageBundle().loadImage(path);
    const ArtKey key = blurredKey(path, art, device.size(), dpr, zoom, sigma);
    const auto make = [&] { return blurredArt(art, device.size(), dpr, zoom, sigma); };
    // Kept in the format it was made in: turned opaque, it would blend a shade apart.
    QPixmap blurred;
    if (keep) {
        blurred = ArtCache::shared().get(key, make, Qt::NoFormatConversion);
    } else {
        blurred = ArtCache::shared().find(key);
        if (blurred.isNull())
            blurred = ArtCache::shared().takePrepared(key);
        if (blurred.isNull()) {
            blurred = QPixmap::fromImage(make(), Qt::NoFormatConversion);
            blurred.setDevicePixelRatio(dpr);
        }
    }
    drawBlurred(painter, box, device, dpr, opacity, blurred);
}

} // namespace

void paintBlurredPortalArt(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom,
                           double sigma, double opacity)
{
    paintBlurred(painter, box, portalAsset, zoom, sigma, opacity, true);
}

void prepareBlurredPortalArt(const QRectF& box, const QString& portalAsset, double zoom, double sigma,
                             double dpr)
{
    if (box.isEmpty())
        return;
    const QSize full = deviceRect(box, dpr).size();
    const QString path = safePortalAsset(portalAsset);
    // Kept in the format it was made in, as the paint keeps it.
    ArtCache::shared().prepare(
        blurredKey(path, QImage(), full, dpr, zoom, sigma), secureImageBundle().imageFuture(path),
        [full, dpr, zoom, sigma](const QImage& art) { return blurredArt(art, full, dpr, zoom, sigma); },
        Qt::NoFormatConversion);
}

void paintBlurredPortalArtOnce(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom,
                               double sigma, double opacity)
{
    paintBlurred(painter, box, portalAsset, zoom, sigma, opacity, false);
}
