#include "widgets/table/opponent/opponent_backdrop.h"

#include "services/secure_asset_bundle.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/kit/painters.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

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
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Blurred at a quarter of the size: the blur hides the detail, and it is four times cheaper.
    const QSize pixels = (box.size() * dpr / 4).toSize().expandedTo(QSize(1, 1));
    const QString key = QStringLiteral("vendral-opponent-backdrop:%1:%2x%3")
                            .arg(path)
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap blurred;
    if (!QPixmapCache::find(key, &blurred)) {
        const QImage art = secureImageBundle().loadImage(path);
        if (art.isNull())
            return;
        blurred = QPixmap::fromImage(gaussianBlurred(coverScaled(art, pixels, kZoom), kBlurSigma * dpr / 4));
        QPixmapCache::insert(key, blurred);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * kOpacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(box, blurred, QRectF(blurred.rect()));
    painter.restore();
}
