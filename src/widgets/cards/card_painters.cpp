#include "widgets/cards/card_painters.h"

#include "services/asset_service.h"
#include "services/secure_asset_bundle.h"
#include "widgets/kit/character_image.h"
#include "widgets/kit/painters.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace {

QPainterPath roundedPath(const QRectF& box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

void paintRoundedAsset(QPainter& painter, const QRectF& box, const QString& path, ImageFit fit, double radius,
                       double opacity)
{
    if (box.isEmpty() || opacity <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * opacity);
    painter.setClipPath(roundedPath(box, radius), Qt::IntersectClip);
    paintSecureAssetImage(painter, box, path, fit, FilterQuality::medium,
                          solidErrorPainter(QColor::fromRgba(kCharacterImageErrorColor)));
    painter.restore();
}

void paintPearlFace(QPainter& painter, const QRectF& box, int value, bool swap, double radius)
{
    paintRoundedAsset(painter, box, AssetService::getPearlAsset(value, swap), ImageFit::contain, radius);
}

void paintCharacterFace(QPainter& painter, const QRectF& box, const std::optional<QString>& imageAsset,
                        double radius, ImageFit fit, QWidget* repaintTarget)
{
    if (box.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedPath(box, radius), Qt::IntersectClip);
    paintCharacterImage(painter, box, imageAsset, fit, repaintTarget);
    painter.restore();
}

void paintDeckStack(QPainter& painter, const QRectF& shape, const QString& backPath)
{
    for (const DeckLayer& layer : deckStackLayers()) {
        paintRoundedAsset(painter, shape.translated(layer.offset), backPath, ImageFit::fill,
                          kCardCornerRadius, layer.opacity);
    }
}

void paintBackStack(QPainter& painter, const StackLayout& layout, const QString& backPath, double radius)
{
    for (const QRectF& card : layout.cards) {
        paintRoundedAsset(painter, card, backPath, ImageFit::cover, radius);
    }
}

void paintPressedWash(QPainter& painter, const QRectF& box, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

QPainterPath bubbleOutlinePath(const QSizeF& box, double tailOffset, double scale)
{
    const double w = box.width();
    const double h = box.height();
    const double s = scale;
    const double c = 16 * s;
    const double m = w / 2 + tailOffset;
    QPainterPath path;
    path.moveTo(c, 0);
    path.lineTo(w - c, 0);
    path.arcTo(QRectF(w - 2 * c, 0, 2 * c, 2 * c), 90, -90);
    path.lineTo(w, h - c);
    path.arcTo(QRectF(w - 2 * c, h - 2 * c, 2 * c, 2 * c), 0, -90);
    path.lineTo(m + 10 * s, h);
    path.lineTo(m, h + 12 * s);
    path.lineTo(m - 10 * s, h);
    path.lineTo(c, h);
    path.arcTo(QRectF(0, h - 2 * c, 2 * c, 2 * c), 270, -90);
    path.lineTo(0, c);
    path.arcTo(QRectF(0, 0, 2 * c, 2 * c), 180, -90);
    path.closeSubpath();
    return path;
}

void paintBubbleOutline(QPainter& painter, const QSizeF& box, double tailOffset, double scale)
{
    const QPainterPath path = bubbleOutlinePath(box, tailOffset, scale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow of a surface lifted by 8 × scale: blurred copies of the outline below it.
    const QRectF bounds = path.boundingRect();
    const double blur = 8 * scale;
    const int pad = int(std::ceil(blur * 2));
    QImage mask((bounds.size() + QSizeF(2 * pad, 2 * pad)).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.translate(pad - bounds.left(), pad - bounds.top());
        mp.fillPath(path, QColor(0, 0, 0, 51));
    }
    painter.drawImage(QPointF(bounds.left() - pad, bounds.top() - pad + blur / 2),
                      gaussianBlurred(mask, blur / 2));
    painter.fillPath(path, QColor::fromRgba(0xFFFFFBF5));
    painter.setPen(QPen(QColor::fromRgba(0xFFD6BE97), 1.5 * scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void paintPortalArt(QPainter& painter, const QRectF& mat, const QString& artPath, double radius)
{
    if (mat.isEmpty()) {
        return;
    }
    const QString path = safePortalAsset(artPath);
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (mat.size() * dpr).toSize().expandedTo(QSize(1, 1));
    const QString key =
        QStringLiteral("vendral-portal:%1:%2x%3").arg(path).arg(pixels.width()).arg(pixels.height());
    QPixmap blurred;
    if (!QPixmapCache::find(key, &blurred)) {
        QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        const QImage art = secureImageBundle().loadImage(path);
        if (!art.isNull()) {
            QPainter cp(&canvas);
            cp.setRenderHint(QPainter::SmoothPixmapTransform);
            // Fitted inside, enlarged by 1.04 about the centre, so the blurred edge falls
            // outside the mat.
            const QRectF box(QPointF(0, 0), QSizeF(pixels));
            QRectF fitted = fittedImageRect(QSizeF(art.size()), box, ImageFit::contain);
            const QPointF centre = fitted.center();
            fitted.setSize(fitted.size() * 1.04);
            fitted.moveCenter(centre);
            cp.drawImage(fitted, art);
        }
        blurred = QPixmap::fromImage(gaussianBlurred(canvas, 4.0 * dpr));
        blurred.setDevicePixelRatio(dpr);
        QPixmapCache::insert(key, blurred);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedPath(mat, radius), Qt::IntersectClip);
    painter.drawPixmap(mat, blurred, QRectF(0, 0, blurred.width(), blurred.height()));
    painter.restore();
}

void paintFittedText(QPainter& painter, const QRectF& box, const QString& text, QFont font,
                     const QColor& color)
{
    if (box.isEmpty() || text.isEmpty()) {
        return;
    }
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    const double shrink =
        std::min({1.0, box.width() / std::max(1.0, width), box.height() / std::max(1.0, height)});
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    painter.translate(box.center());
    painter.scale(shrink, shrink);
    painter.drawText(QRectF(-width / 2 - 1, -height / 2, width + 2, height), Qt::AlignCenter, text);
    painter.restore();
}
