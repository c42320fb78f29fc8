/*
 * Places, scales and draws decoded images inside boxes, and wraps that in a widget.
 * fittedImageRect computes where an image lands. paintImageFitted clips to the box when that spot
 * overflows, then draws either a kept, pre-scaled copy or the image itself. paintSecureAssetImage
 * and SecureAssetImage read through the protected-asset bundle and fall back to an error painter
 * when the read gives a null image. The widget reads once per path and asks for new geometry when
 * the path or size changes.
 */
#include "widgets/kit/secure_asset_image.h"

#include "services/assets/secure_asset_bundle.h"
#include "widgets/kit/art_cache.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QRectF fittedImageRect(const QSizeF& imageSize, const QRectF& box, ImageFit fit)
{
    // An empty image or box gives an empty rect, which paintImageFitted treats as nothing to draw.
    if (imageSize.isEmpty() || box.isEmpty())
        return {};
    const qreal iw = imageSize.width();
    const qreal ih = imageSize.height();
    const qreal bw = box.width();
    const qreal bh = box.height();
    QSizeF size;
    switch (fit) {
    case ImageFit::Fill:
        size = box.size();
        break;
    case ImageFit::Contain:
        size = imageSize.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    case ImageFit::Cover:
        size = imageSize.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ImageFit::FitWidth:
        // FitWidth keeps the aspect from the box width: a 400x200 image in a 100x100 box at the
        // origin becomes 100x50 at y 25, and a tall image overflows vertically.
        size = QSizeF(bw, ih * bw / iw);
        break;
    case ImageFit::FitHeight:
        size = QSizeF(iw * bh / ih, bh);
        break;
    case ImageFit::None:
        // None uses the natural size: 400x200 pixels become 200x100, which in a 100x100 box at the
        // origin lands at x -50 and overflows.
        size = imageSize / kAssetPixelRatio;
        break;
    case ImageFit::ScaleDown: {
        const QSizeF natural = imageSize / kAssetPixelRatio;
        size = (natural.width() <= bw && natural.height() <= bh)
                   ? natural
                   : imageSize.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    }
    }
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

namespace {

// A copy of image at the given pixel size, area-sampled once and kept.
QPixmap scaledCopy(const QImage& image, const QSize& pixels, qreal dpr, const QString& cacheKey)
{
    const ArtKey key{cacheKey, pixels, dpr, QStringLiteral("fitted"), image.cacheKey()};
    return ArtCache::shared().get(key, [&] {
        return pixels == image.size() ? image
                                      : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

} // namespace

void paintImageFitted(QPainter& painter, const QRectF& box, const QImage& image, ImageFit fit,
                      FilterQuality quality, const QString& cacheKey)
{
    const QRectF target = fittedImageRect(image.size(), box, fit);
    if (target.isEmpty())
        return;
    painter.save();
    // The clip is set only when the target leaves the box, as Cover, None or FitWidth can make it
    // do.
    if (!box.contains(target))
        painter.setClipRect(box, Qt::IntersectClip);
    const bool smooth = quality != FilterQuality::None;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);

    const qreal dpr = paintDevicePixelRatio(painter);
    if (smooth && quality != FilterQuality::Low && !cacheKey.isEmpty() && paintsWithoutScaling(painter)) {
        // A still picture: one copy of exactly its device size, so a paint only copies pixels.
        const QPixmap copy = scaledCopy(image, devicePixelsOf(target.size(), dpr), dpr, cacheKey);
        painter.drawPixmap(target.topLeft(), copy);
        painter.restore();
        return;
    }
    const qreal scale =
        std::max(std::abs(painter.worldTransform().m11()), std::abs(painter.worldTransform().m22()));
    // Pixel size of the target on the device, rounded up to steps of 8 so that a card that
    // grows in an animation does not fill the cache with one copy per frame.
    const auto step = [](qreal v) { return std::max(8, int(std::ceil(v / 8.0)) * 8); };
    // A target 50.3 device pixels wide gives 56, and one under a single step, even 0, still gets
    // 8.
    const QSize pixels(step(target.width() * dpr * scale), step(target.height() * dpr * scale));
    // Only clearly smaller draws get a smooth copy: for a 400-pixel-wide image, a width of 272
    // qualifies (2720 < 2800) but 280 does not, and is drawn directly.
    if (smooth && quality != FilterQuality::Low && pixels.width() * 10 < image.width() * 7) {
        const QPixmap copy =
            cacheKey.isEmpty()
                ? QPixmap::fromImage(image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                : scaledCopy(image, pixels, 1.0, cacheKey);
        // The copy is stretched into the target from its whole rounded-up size, so the step
        // rounding does not move where the image lands.
        painter.drawPixmap(target, copy, QRectF(0, 0, pixels.width(), pixels.height()));
    } else {
        painter.drawImage(target, image);
    }
    painter.restore();
}

ImageErrorPainter solidErrorPainter(QColor color)
{
    return [color](QPainter& painter, const QRectF& box) { painter.fillRect(box, color); };
}

bool paintSecureAssetImage(QPainter& painter, const QRectF& box, const QString& path, ImageFit fit,
                           FilterQuality quality, const ImageErrorPainter& onError)
{
    const QImage image = secureImageBundle().loadImage(path);
    if (image.isNull()) {
        if (onError)
            onError(painter, box);
        return false;
    }
    paintImageFitted(painter, box, image, fit, quality, path);
    return true;
}

SecureAssetImage::SecureAssetImage(SecureAssetImageProps props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    // Clicks pass through the view to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    reload();
}

void SecureAssetImage::setProps(SecureAssetImageProps props)
{
    // Both changes are found before m_props is replaced by the new props.
    const bool newPath = props.path != m_props.path;
    const bool newSize = props.width != m_props.width || props.height != m_props.height;
    m_props = std::move(props);
    if (newPath)
        reload();
    // A new path changes the natural size that sizeHint reads, so it also needs new geometry.
    if (newSize || newPath)
        updateGeometry();
    update();
}

void SecureAssetImage::reload()
{
    m_image = m_props.path.isEmpty() ? QImage() : secureImageBundle().loadImage(m_props.path);
}

QSize SecureAssetImage::sizeHint() const
{
    const QSizeF natural = m_image.isNull() ? QSizeF(0, 0) : QSizeF(m_image.size()) / kAssetPixelRatio;
    qreal w = m_props.width.value_or(-1);
    qreal h = m_props.height.value_or(-1);
    if (w < 0 && h < 0) {
        w = natural.width();
        h = natural.height();
    } else if (w < 0) {
        // With only the height given, the width follows the natural aspect: height 50 on a 400x200
        // image (natural 200x100) gives width 100. With no image it is 0.
        w = natural.height() > 0 ? natural.width() * h / natural.height() : 0;
    } else if (h < 0) {
        h = natural.width() > 0 ? natural.height() * w / natural.width() : 0;
    }
    return QSizeF(w, h).toSize();
}

void SecureAssetImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box = rect();
    if (m_image.isNull()) {
        if (m_props.errorBuilder)
            m_props.errorBuilder(painter, box);
        return;
    }
    paintImageFitted(painter, box, m_image, m_props.fit, m_props.filterQuality, m_props.path);
}

SecureAssetImage* secureAssetImage(const QString& path, std::optional<qreal> width,
                                   std::optional<qreal> height, ImageFit fit, FilterQuality filterQuality,
                                   ImageErrorPainter errorBuilder, QWidget* parent)
{
    SecureAssetImageProps props;
    props.path = path;
    props.width = width;
    props.height = height;
    props.fit = fit;
    props.filterQuality = filterQuality;
    props.errorBuilder = std::move(errorBuilder);
    auto* view = new SecureAssetImage(std::move(props), parent);
    // A fixed size is set only when both sides are given; otherwise layouts use sizeHint.
    if (width && height)
        view->setFixedSize(QSizeF(*width, *height).toSize());
    return view;
}
