/*
 * Paints card faces, card backs, deck stacks, pearls, speech-bubble outlines, portal mats and
 * fitted text with QPainter, and sends most pictures through the shared ArtCache so that a paint
 * copies a finished pixmap instead of clipping and resampling each time. Rounded pictures are
 * keyed by asset path, device pixel size, fit and radius. Paint functions build a missing entry on
 * the spot through ArtCache::get. Prepare functions hand ArtCache::prepare a future of the decoded
 * image and the same make* builder, so both paths produce identical pictures. When the painter
 * scales, drawing falls back to a rounded clip, and layered looks (deck stack, portal surface) are
 * blended once through paintComposedArt.
 */
#include "widgets/cards/card_painters.h"

#include "services/assets/asset_service.h"
#include "services/assets/secure_asset_bundle.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/character_image.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QPainterPath roundedPath(const QRectF& box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// The variant string holds the fit as its enum number and the radius to three decimals, so radii 6
// and 6.0004 both give "6.000" and share an entry, while 6.001 gets its own.
ArtKey roundedKey(const QString& cacheKey, const QSize& pixels, ImageFit fit, double radius, qreal dpr,
                  qint64 source)
{
    return ArtKey{cacheKey, pixels, dpr, QStringLiteral("rounded/%1/%2").arg(int(fit)).arg(radius, 0, 'f', 3),
                  source};
}

// `image` fitted into a box of `pixels` and clipped to its rounded corners, at device pixels.
// Pure image work, safe on any thread.
QImage makeRoundedImage(const QImage& image, const QSize& pixels, ImageFit fit, double radius, qreal dpr)
{
    // Premultiplied ARGB filled transparent, so whatever lies outside the fitted image or the
    // rounded clip stays empty.
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // The fit is worked out in logical units and scaled back by dpr; for example, 152×200 pixels
    // at dpr 2 fit into a 76×100 box.
    const QSizeF logical = QSizeF(pixels) / dpr;
    const QRectF fitted = fittedImageRect(QSizeF(image.size()), QRectF(QPointF(0, 0), logical), fit);
    // An empty fit, such as a zero-sized image, returns the blank transparent canvas.
    if (fitted.isEmpty()) {
        return out;
    }
    const QRectF target(fitted.topLeft() * dpr, fitted.size() * dpr);
    // The target is already in device pixels, so a ratio of 1 only rounds it to whole pixels.
    const QSize targetPixels = devicePixelsOf(target.size(), 1.0);
    // The smooth rescale is skipped when the decoded image already has the target size.
    const QImage scaled = targetPixels == image.size()
                              ? image
                              : image.scaled(targetPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip is drawn in device pixels, so the logical radius is multiplied by dpr to keep the
    // same corner on screen.
    p.setClipPath(roundedPath(QRectF(QPointF(0, 0), QSizeF(pixels)), radius * dpr));
    // The top-left corner is rounded to a whole pixel, so the already-scaled image is copied pixel
    // for pixel.
    p.drawImage(QPointF(std::round(target.left()), std::round(target.top())), scaled);
    p.end();
    return out;
}

// The rounded picture made once per size at device pixels: a paint then copies it without a
// clip or a resampling. The entry depends only on its key, so boxes that round to the same
// pixels share it.
QPixmap roundedArt(const QImage& image, const QString& cacheKey, const QSize& pixels, ImageFit fit,
                   double radius, qreal dpr)
{
    // The key carries the image's cacheKey, so a different decoded image under the same path gets
    // its own entry instead of reusing a stale one.
    return ArtCache::shared().get(roundedKey(cacheKey, pixels, fit, radius, dpr, image.cacheKey()),
                                  [&] { return makeRoundedImage(image, pixels, fit, radius, dpr); });
}

// Paints `image` (already read) rounded through the cache; false when the painter scales
// (a flight), which draws with a clip instead.
bool paintRoundedArt(QPainter& painter, const QRectF& box, const QImage& image, const QString& cacheKey,
                     ImageFit fit, double radius)
{
    // A null image (the asset did not load) also returns false, so the caller's clipped drawing
    // shows its error colour.
    if (image.isNull() || !paintsWithoutScaling(painter)) {
        return false;
    }
    const qreal dpr = paintDevicePixelRatio(painter);
    drawArt(painter, box, roundedArt(image, cacheKey, devicePixelsOf(box.size(), dpr), fit, radius, dpr));
    return true;
}

} // namespace

// Draws through the rounded cache when possible; otherwise it clips to the rounded box and lets
// paintSecureAssetImage draw, filling the box with the character error colour if the asset fails.
void paintRoundedAsset(QPainter& painter, const QRectF& box, const QString& path, ImageFit fit, double radius,
                       double opacity)
{
    // An empty box or a non-positive opacity draws nothing and leaves the painter untouched.
    if (box.isEmpty() || opacity <= 0) {
        return;
    }
    // The save/restore pair keeps the changed opacity, render hint and clip from leaking into the
    // caller's painter.
    painter.save();
    // Opacity multiplies, so a layer of 0.4 inside a painter already at 0.5 draws at 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    if (!paintRoundedArt(painter, box, secureImageBundle().loadImage(path), path, fit, radius)) {
        painter.setRenderHint(QPainter::Antialiasing);
        // IntersectClip keeps any clip the caller already set and narrows it to the rounded box.
        painter.setClipPath(roundedPath(box, radius), Qt::IntersectClip);
        paintSecureAssetImage(painter, box, path, fit, FilterQuality::Medium,
                              solidErrorPainter(QColor::fromRgba(kCharacterImageErrorColor)));
    }
    painter.restore();
}

void prepareRoundedAsset(const QString& path, const QSizeF& box, qreal dpr, ImageFit fit, double radius)
{
    if (box.isEmpty() || path.isEmpty()) {
        return;
    }
    const QSize pixels = devicePixelsOf(box, dpr);
    // This key carries 0 as its source instead of an image cacheKey. The builder captures by value
    // because it runs only once the image future is ready, after this function has returned.
    ArtCache::shared().prepare(roundedKey(path, pixels, fit, radius, dpr, 0),
                               secureImageBundle().imageFuture(path),
                               [pixels, fit, radius, dpr](const QImage& image) {
                                   return makeRoundedImage(image, pixels, fit, radius, dpr);
                               });
}

void prepareCharacterFace(const QSizeF& box, qreal dpr, const std::optional<QString>& imageAsset,
                          double radius, ImageFit fit)
{
    // Only a picture the paint takes from the rounded cache (see paintCharacterFace).
    if (imageAsset && !imageAsset->isEmpty() && !AssetService::isRemoteAsset(imageAsset) &&
        AssetService::isSafeLocalAsset(*imageAsset)) {
        prepareRoundedAsset(*imageAsset, box, dpr, fit, radius);
    }
}

// Uses the same path, Contain fit and radius as paintPearlFace, so the prepared entry matches what
// that paint looks up apart from its source field.
void preparePearlFace(const QSizeF& box, qreal dpr, int value, bool swap, double radius)
{
    prepareRoundedAsset(AssetService::getPearlAsset(value, swap), box, dpr, ImageFit::Contain, radius);
}

void paintPearlFace(QPainter& painter, const QRectF& box, int value, bool swap, double radius)
{
    paintRoundedAsset(painter, box, AssetService::getPearlAsset(value, swap), ImageFit::Contain, radius);
}

void paintCharacterFace(QPainter& painter, const QRectF& box, const std::optional<QString>& imageAsset,
                        double radius, ImageFit fit, QWidget* repaintTarget)
{
    if (box.isEmpty()) {
        return;
    }
    // A local picture goes through the rounded cache; a remote one, a refused path or a
    // missing picture keeps the clipped drawing with its own error view.
    if (imageAsset && !imageAsset->isEmpty() && !AssetService::isRemoteAsset(imageAsset) &&
        AssetService::isSafeLocalAsset(*imageAsset) &&
        paintRoundedArt(painter, box, secureImageBundle().loadImage(*imageAsset), *imageAsset, fit, radius)) {
        return;
    }
    // Fallback for remote, refused, missing or unreadable pictures, and for scaling painters.
    // paintCharacterImage draws inside the rounded clip and gets repaintTarget so a remote picture
    // can trigger a repaint when it arrives.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedPath(box, radius), Qt::IntersectClip);
    paintCharacterImage(painter, box, imageAsset, fit, repaintTarget);
    painter.restore();
}

void paintDeckStack(QPainter& painter, const QRectF& shape, const QString& backPath)
{
    // The null QRectF starts the union, and uniting with a null rectangle yields the other one, so
    // bounds becomes exactly the box covering every layer.
    QRectF bounds;
    for (const DeckLayer& layer : deckStackLayers()) {
        bounds = bounds.united(shape.translated(layer.offset));
    }
    // The faint lower backs show only at the edges: blended into one picture once, not under
    // the whole top card on every paint.
    const ArtKey key{
        backPath,
        {},
        1.0,
        QStringLiteral("deck-stack/%1x%2").arg(shape.width(), 0, 'f', 3).arg(shape.height(), 0, 'f', 3),
        secureImageBundle().loadImage(backPath).cacheKey()};
    // Layers are painted in the order deckStackLayers gives them, each at its own opacity, so
    // later layers cover earlier ones.
    paintComposedArt(painter, bounds, key, [&](QPainter& p) {
        for (const DeckLayer& layer : deckStackLayers()) {
            paintRoundedAsset(p, shape.translated(layer.offset), backPath, ImageFit::Fill, kCardCornerRadius,
                              layer.opacity);
        }
    });
}

void paintEmptyDeck(QPainter& painter, const QRectF& shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(Palette::highlight(110)), 1.5, Qt::DashLine);
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.setBrush(QColor::fromRgba(Palette::shade(40)));
    // The inset of 0.75 is half the 1.5 pen width, so the dashed stroke stays inside the shape.
    // Dash lengths count in pen widths: {4, 3} gives 6-unit dashes with 4.5-unit gaps.
    painter.drawRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), kCardCornerRadius, kCardCornerRadius);
    painter.restore();
}

void prepareDeckStack(const QSizeF& shape, const QString& backPath, qreal dpr)
{
    // Fill and kCardCornerRadius match the layers paintDeckStack draws through paintRoundedAsset.
    prepareRoundedAsset(backPath, shape, dpr, ImageFit::Fill, kCardCornerRadius);
}

void prepareBackStack(const StackLayout& layout, const QString& backPath, double radius, qreal dpr)
{
    // The cards of a stack share a size or two: one preparation each.
    for (const QRectF& card : layout.cards) {
        // Cover and the radius match paintBackStack. Cards of the same size give the same key, so
        // repeated calls start no new work, as the header states.
        prepareRoundedAsset(backPath, card.size(), dpr, ImageFit::Cover, radius);
    }
}

void paintBackStack(QPainter& painter, const StackLayout& layout, const QString& backPath, double radius)
{
    for (const QRectF& card : layout.cards) {
        paintRoundedAsset(painter, card, backPath, ImageFit::Cover, radius);
    }
}

void paintPressedWash(QPainter& painter, const QRectF& box, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(Palette::shade(40)));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

// Traces the outline clockwise from the top-left corner, with corner radius c = 16 × scale and the
// tail tip m at the middle plus tailOffset. For a 240×100 box at scale 1 and offset 0, the bottom
// edge runs to (130,100), down to the tip at (120,112) and back up to (110,100). The path
// therefore reaches 12 × scale below the box.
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
    // Each arcTo begins where the previous straight line ends and sweeps -90 degrees, turning the
    // path clockwise around the corner.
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
    // The shadow of a surface lifted by 8 × scale: a blurred copy of the outline below it,
    // made once per outline and device pixel ratio.
    const QRectF bounds = path.boundingRect();
    const double blur = 8 * scale;
    // Pad gives the blur room on every side. At scale 1 the blur is 8 and the pad is 16, so the
    // mask is 32 units larger than the outline's bounds in each direction.
    const int pad = int(std::ceil(blur * 2));
    const qreal dpr = paintDevicePixelRatio(painter);
    const QSizeF maskSize = bounds.size() + QSizeF(2 * pad, 2 * pad);
    const QSize maskPixels = devicePixelsOf(maskSize, dpr);
    // The key holds the box size, tail offset and scale at fixed decimals, together with the
    // mask's pixel size and dpr, so any change in the outline builds a new shadow.
    const ArtKey key{QStringLiteral("bubble-shadow"), maskPixels, dpr,
                     QStringLiteral("%1x%2/%3/%4")
                         .arg(box.width(), 0, 'f', 2)
                         .arg(box.height(), 0, 'f', 2)
                         .arg(tailOffset, 0, 'f', 2)
                         .arg(scale, 0, 'f', 4)};
    const QPixmap shadow = ArtCache::shared().get(key, [&] {
        QImage mask(maskPixels, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(dpr, dpr);
            // Moves the outline so its bounding box starts pad units inside the mask, leaving the
            // blurred edge inside the image.
            mp.translate(pad - bounds.left(), pad - bounds.top());
            mp.fillPath(path, QColor::fromRgba(Palette::shade(51)));
        }
        // Blur radius in device pixels: at scale 1 and dpr 2 it is 8 / 2 × 2 = 8.
        return gaussianBlurred(mask, blur / 2 * dpr);
    });
    // The shadow goes back where the mask's origin lay, pushed down by half the blur (4 at scale
    // 1) so it shows mostly below the bubble.
    painter.drawPixmap(QPointF(bounds.left() - pad, bounds.top() - pad + blur / 2), shadow);
    // The paper fill and tan stroke are drawn after the shadow, so they cover its part inside the
    // outline.
    painter.fillPath(path, QColor::fromRgba(Palette::paper));
    painter.setPen(QPen(QColor::fromRgba(Palette::tan), 1.5 * scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

namespace {

ArtKey portalMatKey(const QString& path, const QSize& pixels, qreal dpr, double radius, qint64 source)
{
    return ArtKey{path, pixels, dpr, QStringLiteral("portal-mat/%1").arg(radius, 0, 'f', 3), source};
}

// The portal art blurred and rounded for a mat of `pixels`. Pure image work, safe on any thread.
QImage makePortalMat(const QImage& source, const QSize& pixels, qreal dpr, double radius)
{
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // A null source skips drawing, and the result is a blank transparent mat.
    if (!source.isNull()) {
        QPainter cp(&canvas);
        cp.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fitted inside, enlarged by 1.04 about the centre, so the blurred edge falls
        // outside the mat.
        const QRectF box(QPointF(0, 0), QSizeF(pixels));
        // Example: a square source in a 200×100 pixel mat fits to 100×100 at x 50. Enlarged to
        // 104×104 about its centre (100,50), it spans from (48,-2).
        QRectF fitted = fittedImageRect(QSizeF(source.size()), box, ImageFit::Contain);
        const QPointF centre = fitted.center();
        fitted.setSize(fitted.size() * 1.04);
        fitted.moveCenter(centre);
        cp.drawImage(fitted, source);
    }
    // The blur of 4 is taken in device pixels: on a dense screen the mat keeps the
    // detail the card art beside it keeps, instead of smearing its rim twice as wide.
    QImage blurred = gaussianBlurred(canvas, 4.0);
    QPainter rp(&blurred);
    rp.setRenderHint(QPainter::Antialiasing);
    // DestinationIn keeps the blurred pixels only where the rounded rectangle is drawn, scaled by
    // its antialiased alpha, so the corners come out transparent.
    rp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    rp.setPen(Qt::NoPen);
    rp.setBrush(Qt::black);
    // The radius is multiplied by dpr because this canvas is in device pixels.
    rp.drawPath(roundedPath(QRectF(QPointF(0, 0), QSizeF(pixels)), radius * dpr));
    rp.end();
    return blurred;
}

} // namespace

void paintPortalArt(QPainter& painter, const QRectF& mat, const QString& artPath, double radius)
{
    if (mat.isEmpty()) {
        return;
    }
    // The same resolved path is used both to load the art and in the cache key.
    const QString path = safePortalAsset(artPath);
    const qreal dpr = paintDevicePixelRatio(painter);
    const QSize pixels = devicePixelsOf(mat.size(), dpr);
    // Blurred and rounded once per art, size and device pixel ratio; a paint only copies it.
    const QImage source = secureImageBundle().loadImage(path);
    const QPixmap art = ArtCache::shared().get(portalMatKey(path, pixels, dpr, radius, source.cacheKey()),
                                               [&] { return makePortalMat(source, pixels, dpr, radius); });
    drawArt(painter, mat, art);
}

void preparePortalArt(const QSizeF& mat, const QString& artPath, double radius, qreal dpr)
{
    if (mat.isEmpty()) {
        return;
    }
    const QString path = safePortalAsset(artPath);
    const QSize pixels = devicePixelsOf(mat, dpr);
    // As in prepareRoundedAsset, the key carries source 0, and the builder captures by value for
    // its later run.
    ArtCache::shared().prepare(
        portalMatKey(path, pixels, dpr, radius, 0), secureImageBundle().imageFuture(path),
        [pixels, dpr, radius](const QImage& source) { return makePortalMat(source, pixels, dpr, radius); });
}

void paintPortalSurface(QPainter& painter, const QRectF& mat, const QString& artPath, double radius,
                        bool highlighted)
{
    if (mat.isEmpty()) {
        return;
    }
    const QColor glowGreen = QColor::fromRgba(Palette::liveGreen);
    // The glow is the live green at half opacity. The card shadow sits 8 units lower than the mat.
    const BoxShadow glow{withOpacity(glowGreen, 0.5), QPointF(0, 0), 12, 4};
    const BoxShadow shadow{QColor::fromRgba(Palette::cardShadow), QPointF(0, 8), 14, 0};
    const double dpr = paintDevicePixelRatio(painter);
    // The composite's box covers the card shadow and the mat grown by 1 on every side, and it is
    // widened to the glow only when highlighted.
    QRectF bounds = boxShadowRect(mat, shadow, dpr).united(mat.adjusted(-1, -1, 1, 1));
    if (highlighted) {
        bounds = bounds.united(boxShadowRect(mat, glow, dpr));
    }
    const QString path = safePortalAsset(artPath);
    // The key separates art, mat size and radius to three decimals, and highlighted as 0 or 1, so
    // both looks of one board are kept apart.
    const ArtKey key{path,
                     {},
                     dpr,
                     QStringLiteral("portal-surface/%1x%2/%3/%4")
                         .arg(mat.width(), 0, 'f', 3)
                         .arg(mat.height(), 0, 'f', 3)
                         .arg(radius, 0, 'f', 3)
                         .arg(int(highlighted)),
                     secureImageBundle().loadImage(path).cacheKey()};
    // Paint order matters: glow, then card shadow, then the art over both, then the 3-unit rim
    // inset by 1.5 so its stroke lies within the mat.
    paintComposedArt(painter, bounds, key, [&](QPainter& p) {
        if (highlighted) {
            paintBoxShadow(p, mat, radius, glow);
        }
        paintBoxShadow(p, mat, radius, shadow);
        // The art inside the composite still goes through its own mat cache entry.
        paintPortalArt(p, mat, artPath, radius);
        if (highlighted) {
            p.setPen(QPen(glowGreen, 3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(mat.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
        }
    });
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
    // The scale is the smallest of 1 and the two box-to-text ratios, so text only shrinks. For
    // 200×20 text in a 100×40 box, the result is min(1, 0.5, 2) = 0.5. Clamping the divisors to at
    // least 1 keeps a zero advance or height from dividing by zero.
    const double shrink =
        std::min({1.0, box.width() / std::max(1.0, width), box.height() / std::max(1.0, height)});
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    // The text is drawn around the origin after moving to the box centre, so scaling shrinks it
    // toward the centre and it stays centred.
    painter.translate(box.center());
    painter.scale(shrink, shrink);
    painter.drawText(QRectF(-width / 2 - 1, -height / 2, width + 2, height), Qt::AlignCenter, text);
    painter.restore();
}
