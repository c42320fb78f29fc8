/*
 * Holds the painting helpers shared by widgets: colour opacity, Gaussian blur, cover scaling, box
 * shadows, panels, avatars and status dots. Blurring runs three box-blur passes over premultiplied
 * ARGB pixels, first along rows into a scratch image and then along columns back, and large blurs
 * run at reduced resolution and are enlarged afterwards. Shadows build a ShadowMask, draw the
 * rounded shape into it and blur it, and the blurred pixmap is kept in the shared ArtCache under
 * its size, ratio, radius, sigma and colour. paintPanel layers shadows, fill and border, and
 * paintAvatar draws either a clipped photo or a shaped initial over a disc.
 */
#include "widgets/kit/painters.h"

#include "widgets/kit/art_cache.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/shaped_line.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Widths of three box blurs whose sum approximates a Gaussian of `sigma`.
std::array<int, 3> boxesForGauss(double sigma)
{
    // For sigma 2: ideal is the square root of 17 (about 4.12), lower becomes 3 (forced odd) and
    // upper 5, mIdeal is 1.5 and rounds to 2, giving widths {3, 3, 5}, that is radii 1, 1 and 2.
    const int n = 3;
    const double ideal = std::sqrt((12.0 * sigma * sigma / n) + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int m = static_cast<int>(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) {
        sizes[static_cast<size_t>(i)] = i < m ? lower : upper;
    }
    return sizes;
}

// One box blur of radius r along rows (stride 1) or columns, edge pixels repeated.
void boxBlurLine(const quint32* src, quint32* dst, int length, int step, int r)
{
    // A zero radius copies the line unchanged, keeping the three-pass chain intact.
    if (r <= 0 || length <= 0) {
        for (int i = 0; i < length; ++i) {
            dst[i * step] = src[i * step];
        }
        return;
    }
    const int window = 2 * r + 1;
    // Indices outside the line are clamped, so edge pixels repeat instead of fading to
    // transparent.
    auto at = [&](int i) { return src[std::clamp(i, 0, length - 1) * step]; };
    int sa = 0, sr = 0, sg = 0, sb = 0;
    // Primes the running sums for pixel 0: 2r+1 samples centred on it.
    for (int i = -r; i <= r; ++i) {
        const quint32 p = at(i);
        sa += int(p >> 24);
        sr += int((p >> 16) & 0xff);
        sg += int((p >> 8) & 0xff);
        sb += int(p & 0xff);
    }
    for (int i = 0; i < length; ++i) {
        // Adding half the window before dividing rounds to nearest; with r = 1, channel sums of 4
        // give (4 + 1) / 3 = 1.
        const quint32 a = quint32((sa + window / 2) / window);
        const quint32 rr = quint32((sr + window / 2) / window);
        const quint32 g = quint32((sg + window / 2) / window);
        const quint32 b = quint32((sb + window / 2) / window);
        dst[i * step] = (a << 24) | (rr << 16) | (g << 8) | b;
        // Slides the window one step: the sample entering on the right is added and the one
        // leaving on the left subtracted, so each pixel costs a constant amount whatever r is.
        const quint32 in = at(i + r + 1);
        const quint32 out = at(i - r);
        sa += int(in >> 24) - int(out >> 24);
        sr += int((in >> 16) & 0xff) - int((out >> 16) & 0xff);
        sg += int((in >> 8) & 0xff) - int((out >> 8) & 0xff);
        sb += int(in & 0xff) - int(out & 0xff);
    }
}

void boxBlur(QImage& image, QImage& scratch, int r)
{
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        boxBlurLine(reinterpret_cast<const quint32*>(image.constScanLine(y)),
                    reinterpret_cast<quint32*>(scratch.scanLine(y)), w, 1, r);
    }
    // Columns step by the row length in pixels, read from scratch and written back into the image,
    // so the blurred result ends in `image`.
    const int stride = int(image.bytesPerLine() / 4);
    const auto* src = reinterpret_cast<const quint32*>(scratch.constBits());
    auto* dst = reinterpret_cast<quint32*>(image.bits());
    for (int x = 0; x < w; ++x) {
        boxBlurLine(src + x, dst + x, h, stride, r);
    }
}

QImage blurFullResolution(QImage image, double sigma)
{
    // Allocated once and reused by all three passes.
    QImage scratch(image.size(), image.format());
    for (int size : boxesForGauss(sigma)) {
        // Box widths are odd, so (size - 1) / 2 is the exact radius.
        boxBlur(image, scratch, (size - 1) / 2);
    }
    return image;
}

double blurRadiusToSigma(double radius)
{
    return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

} // namespace

QColor withOpacity(const QColor& color, double opacity)
{
    QColor result = color;
    // Opacity outside 0..1 is clamped; only alpha changes.
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

QImage gaussianBlurred(QImage image, double sigma)
{
    if (image.isNull()) {
        return image;
    }
    const qreal ratio = image.devicePixelRatio();
    // Premultiplied ARGB32 is what the blur passes read as packed 32-bit pixels; the ratio is
    // taken first and set again on the result.
    QImage source = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Below half a pixel a blur has no visible effect, so the converted image is returned as is.
    if (sigma < 0.5) {
        return source;
    }
    // Large blurs lose nothing visible when computed at a lower resolution.
    double factor = 1.0;
    if (sigma >= 12.0) {
        factor = 0.25;
    } else if (sigma >= 6.0) {
        factor = 0.5;
    }
    // A 40 x 200 image at sigma 8 uses factor 0.5 (20 and 100 are both at least 8), blurs a 20 x
    // 100 copy with sigma 4 and enlarges it back; images that would shrink under 8 pixels on a
    // side are blurred at full size.
    if (factor < 1.0 && source.width() * factor >= 8 && source.height() * factor >= 8) {
        const QSize small(qMax(1, int(std::round(source.width() * factor))),
                          qMax(1, int(std::round(source.height() * factor))));
        QImage reduced = source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QSize full = source.size();
        // The full-size source is released before the blur so both images are not held at once.
        source = QImage();
        reduced = blurFullResolution(std::move(reduced), sigma * factor);
        QImage restored = enlargedSmoothly(reduced, full);
        restored.setDevicePixelRatio(ratio);
        return restored;
    }
    QImage result = blurFullResolution(std::move(source), sigma);
    result.setDevicePixelRatio(ratio);
    return result;
}

QImage enlargedSmoothly(const QImage& small, const QSize& full)
{
    // At least 1 x 1 so an empty target still yields a valid image.
    QImage enlarged(full.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&enlarged);
    // Source mode writes the scaled pixels as they are instead of blending them onto the
    // uninitialised image.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(enlarged.size())), small);
    painter.end();
    return enlarged;
}

QImage coverScaled(const QImage& image, const QSize& target, double zoom)
{
    // An empty target or null image yields a transparent image of at least 1 x 1.
    QImage out(target.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (image.isNull() || target.isEmpty()) {
        return out;
    }
    // The larger ratio makes the image cover the target on both axes, cropped on the other; zoom
    // is held at 0.01 or more. A 200 x 100 image into 50 x 50 scales by 0.5 to 100 x 50, drawn at
    // x = -25.
    const double scale =
        std::max(double(target.width()) / image.width(), double(target.height()) / image.height()) *
        std::max(zoom, 0.01);
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    const QRectF rect((target.width() - drawn.width()) / 2.0, (target.height() - drawn.height()) / 2.0,
                      drawn.width(), drawn.height());
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    return out;
}

QList<BoxShadow> elevationShadows(double elevation, const QColor& shadowColor)
{
    // No elevation or a fully transparent colour means no shadows at all.
    if (elevation <= 0 || shadowColor.alpha() == 0) {
        return {};
    }
    // A key light below the surface and a fainter ambient one around it.
    QColor key = shadowColor;
    key.setAlphaF(static_cast<float>(shadowColor.alphaF() * 0.75));
    QColor ambient = shadowColor;
    ambient.setAlphaF(static_cast<float>(shadowColor.alphaF() * 0.35));
    // For elevation 4: key offset 2 down with blur 4.8; ambient offset 0.6 with blur 8.8 and
    // spread 0.4.
    return {
        BoxShadow{key, QPointF(0, elevation * 0.5), elevation * 1.2, 0},
        BoxShadow{ambient, QPointF(0, elevation * 0.15), elevation * 2.2, elevation * 0.1},
    };
}

namespace {

// The blurred mask of a box shadow: its shape, the margin of blur around it and its size in
// device pixels.
struct ShadowMask {
    // The box grown by the shadow's spread on each side.
    QRectF shape;
    double sigma = 0;
    // Margin of three sigmas plus one pixel around the shape, so the blurred edge fits inside the
    // mask.
    double pad = 0;
    // For a 100 x 50 box, no spread and blur radius 10 at ratio 1: sigma is about 6.27, pad is 20
    // and the mask is 140 x 90.
    QSize pixelSize;

    ShadowMask(const QRectF& box, const BoxShadow& shadow, double dpr)
        : shape(box.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread)),
          sigma(blurRadiusToSigma(shadow.blurRadius)), pad(std::ceil(sigma * 3.0) + 1.0),
          pixelSize(int(std::ceil((shape.width() + 2 * pad) * dpr)),
                    int(std::ceil((shape.height() + 2 * pad) * dpr)))
    {
    }
    QPointF topLeft(const BoxShadow& shadow) const
    {
        // The shadow's offset moves only where the mask is drawn, not its content.
        return QPointF(shape.x() - pad + shadow.offset.x(), shape.y() - pad + shadow.offset.y());
    }
};

} // namespace

QRectF boxShadowRect(const QRectF& box, const BoxShadow& shadow, double devicePixelRatio)
{
    const ShadowMask mask(box, shadow, devicePixelRatio);
    // The area paintBoxShadow fills, in logical units, for knowing what to repaint.
    return QRectF(mask.topLeft(shadow), QSizeF(mask.pixelSize) / devicePixelRatio);
}

void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow)
{
    if (shadow.color.alpha() == 0 || box.isEmpty()) {
        return;
    }
    const double dpr = paintDevicePixelRatio(painter);
    const ShadowMask mask(box, shadow, dpr);
    const QRectF& shape = mask.shape;
    const double sigma = mask.sigma;
    const double pad = mask.pad;
    const QSize pixelSize = mask.pixelSize;
    // Empty masks and masks over 8192 device pixels on a side are skipped without drawing.
    if (pixelSize.width() <= 0 || pixelSize.height() <= 0 || pixelSize.width() > 8192 ||
        pixelSize.height() > 8192) {
        return;
    }
    // The key omits the offset and the box position, so one blurred mask serves every place a
    // shadow of the same size, radius, blur and colour is drawn.
    const ArtKey key{QStringLiteral("box-shadow"), pixelSize, dpr,
                     QStringLiteral("%1/%2/%3")
                         .arg(radius, 0, 'f', 2)
                         .arg(sigma, 0, 'f', 2)
                         .arg(shadow.color.rgba(), 8, 16)};
    const QPixmap blurred = ArtCache::shared().get(key, [&] {
        QImage mask(pixelSize, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            // The shape is drawn in logical units on a device-pixel image, so the blur sigma is
            // scaled by the ratio as well.
            p.scale(dpr, dpr);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow.color);
            p.drawRoundedRect(QRectF(pad, pad, shape.width(), shape.height()), radius, radius);
        }
        return gaussianBlurred(mask, sigma * dpr);
    });
    painter.drawPixmap(mask.topLeft(shadow), blurred);
}

void paintBoxShadows(QPainter& painter, const QRectF& box, double radius, const QList<BoxShadow>& shadows)
{
    for (const BoxShadow& shadow : shadows) {
        paintBoxShadow(painter, box, radius, shadow);
    }
}

void paintPanel(QPainter& painter, const QRectF& box, const PanelStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoxShadows(painter, box, style.radius, style.shadows);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.fill);
    // Shadows come first so the fill covers their part under the box.
    painter.drawRoundedRect(box, style.radius, style.radius);
    if (style.borderWidth > 0 && style.border.alpha() > 0) {
        const double half = style.borderWidth / 2.0;
        // Insetting by half the pen width keeps the stroke inside the box, and the radius shrinks
        // by the same amount, never below 0, so the curve stays concentric.
        const QRectF inner = box.adjusted(half, half, -half, -half);
        QPen pen(style.border, style.borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double r = std::max(0.0, style.radius - half);
        painter.drawRoundedRect(inner, r, r);
    }
    painter.restore();
}

void paintCreamPanel(QPainter& painter, const QRectF& box, double radius)
{
    paintPanel(painter, box,
               PanelStyle{QColor::fromRgba(Palette::cream), QColor::fromRgba(Palette::tan), 1, radius, {}});
}

QString avatarInitial(const QString& name)
{
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    const QChar first = name.at(0);
    // A leading surrogate pair is kept whole so a character outside the basic plane is not cut in
    // half.
    if (first.isHighSurrogate() && name.size() > 1 && name.at(1).isLowSurrogate()) {
        return name.left(2);
    }
    // The whole-text case mapping: "ß" becomes "SS", as the name's own upper case would.
    return QString(first).toUpper();
}

QString firstUserPerceivedCharacter(const QString& name)
{
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // A grapheme boundary keeps combined sequences such as a letter with accents together; if none
    // is found after the start, the first code unit is used.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    finder.toStart();
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? name.left(end) : name.left(1);
}

void paintAvatar(QPainter& painter, const QRectF& disc, const QColor& discColor, const QImage& photo,
                 const QString& initial, const QColor& textColor, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(discColor);
    painter.drawEllipse(disc);
    if (!photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(disc);
        painter.setClipPath(clip);
        const double dpr = paintDevicePixelRatio(painter);
        // The cover image is made at the disc's device-pixel size so the photo stays sharp on
        // high-ratio screens; the ellipse clip rounds it.
        const QImage cover = coverScaled(
            photo, QSize(int(std::ceil(disc.width() * dpr)), int(std::ceil(disc.height() * dpr))));
        painter.drawImage(disc, cover);
    } else if (!initial.isEmpty()) {
        painter.setFont(font);
        painter.setPen(textColor);
        drawShapedText(painter, disc, Qt::AlignCenter, initial);
    }
    painter.restore();
}

void paintStatusDot(QPainter& painter, const QPointF& bottomRight, double diameter, const QColor& fill,
                    double ring, const QColor& ringColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(bottomRight.x() - diameter, bottomRight.y() - diameter, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ringColor);
    // The ring is the outer disc in ringColor; the fill drawn inset by `ring` leaves a band of
    // that width around it.
    painter.drawEllipse(outer);
    painter.setBrush(fill);
    painter.drawEllipse(outer.adjusted(ring, ring, -ring, -ring));
    painter.restore();
}
