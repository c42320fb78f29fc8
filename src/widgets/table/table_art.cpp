#include "widgets/table/table_art.h"

#include "services/assets/secure_asset_bundle.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void paintBlurredPortalArt(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom,
                           double sigma, double opacity)
{
    if (box.isEmpty())
        return;
    const double dpr = paintDevicePixelRatio(painter);
    // The blur is worked out on a quarter of the device pixels (it is smooth anyway) and
    // kept at the full device size, so that drawing it is a plain copy of pixels.
    const double shrink = 0.25;
    const QRect device = QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect();
    const QSize full = device.size();
    const QSize pixels(std::max(1, int(std::ceil(full.width() * shrink))),
                       std::max(1, int(std::ceil(full.height() * shrink))));
    const QString path = safePortalAsset(portalAsset);
    const QImage art = secureImageBundle().loadImage(path);
    const ArtKey key{path, full, dpr,
                     QStringLiteral("blurred-portal/%1/%2").arg(zoom, 0, 'f', 3).arg(sigma, 0, 'f', 1),
                     art.cacheKey()};
    const QPixmap blurred = ArtCache::shared().get(
        key,
        [&] {
            QImage small;
            if (art.isNull()) {
                small = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                small.fill(QColor::fromRgba(Palette::missingArt));
            } else {
                small = gaussianBlurred(coverScaled(art, pixels, zoom), sigma * dpr * shrink);
            }
            return small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        },
        Qt::NoFormatConversion);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawPixmap(QPointF(device.topLeft()) / dpr, blurred);
    painter.restore();
}
