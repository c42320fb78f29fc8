#include "widgets/table/table_art.h"

#include "services/assets/secure_asset_bundle.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QCache>
#include <QPainter>

#include <cmath>

namespace {

struct BlurKey {
    QString path;
    QSize size;
    int sigmaTenths;
};

QString keyText(const BlurKey& k)
{
    return QStringLiteral("%1|%2x%3|%4")
        .arg(k.path)
        .arg(k.size.width())
        .arg(k.size.height())
        .arg(k.sigmaTenths);
}

QCache<QString, QImage>& blurCache()
{
    static QCache<QString, QImage> cache(64 * 1024 * 1024 / 1024); // cost in kilobytes
    return cache;
}

} // namespace

void paintBlurredPortalArt(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom,
                           double sigma, double opacity)
{
    if (box.isEmpty())
        return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The blur is worked out on a quarter of the device pixels (it is smooth anyway) and
    // kept at the full device size, so every later frame is a plain copy of pixels.
    const double shrink = 0.25;
    const QRect device = QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect();
    const QSize full = device.size();
    const QSize pixels(std::max(1, int(std::ceil(full.width() * shrink))),
                       std::max(1, int(std::ceil(full.height() * shrink))));
    const QString path = safePortalAsset(portalAsset);
    const BlurKey key{path, full, int(std::lround(sigma * 10))};
    const QString text = keyText(key);
    QImage* cached = blurCache().object(text);
    if (!cached) {
        const QImage art = secureImageBundle().loadImage(path);
        QImage blurred;
        if (art.isNull()) {
            blurred = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            blurred.fill(QColor::fromRgba(Palette::missingArt));
        } else {
            blurred = gaussianBlurred(coverScaled(art, pixels, zoom), sigma * dpr * shrink);
        }
        cached = new QImage(blurred.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        cached->setDevicePixelRatio(dpr);
        blurCache().insert(text, cached, std::max<qsizetype>(1, cached->sizeInBytes() / 1024));
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(QPointF(device.topLeft()) / dpr, *cached);
    painter.restore();
}
