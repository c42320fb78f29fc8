/*
 * Helpers for a square picture crop: squareCropRect computes the source square from zoom and pan,
 * renderSquareCrop paints that square into a white RGB32 image, and saveJpegToTemporaryFile writes
 * it as a JPEG file that remains after the call.
 */
#include "platform/image_crop.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

QRectF squareCropRect(const QSize& image, double viewportSide, double zoom, QPointF pan, QPointF* clampedPan)
{
    const double shorter = std::min(image.width(), image.height());
    // An empty image or viewport gives an empty rectangle and a zero pan.
    if (shorter <= 0 || viewportSide <= 0) {
        if (clampedPan)
            *clampedPan = QPointF();
        return {};
    }
    // Zoom below 1 is raised to 1, so the square never exceeds the shorter side.
    zoom = std::max(1.0, zoom);
    const double side = shorter / zoom;                  // image pixels shown
    const double perViewportPixel = side / viewportSide; // image pixels per viewport pixel
    // Example: image 2000x1000, viewport 500, zoom 1 gives side 1000, 2 image pixels per viewport
    // pixel, maxDx 250, maxDy 0; a pan of (300, 10) becomes (250, 0), cx 500, and the rectangle
    // (0, 0, 1000, 1000).
    const double maxDx = (image.width() - side) / 2 / perViewportPixel;
    const double maxDy = (image.height() - side) / 2 / perViewportPixel;
    const QPointF used(std::clamp(pan.x(), -maxDx, maxDx), std::clamp(pan.y(), -maxDy, maxDy));
    if (clampedPan)
        *clampedPan = used;
    // Moving the picture right shows more of its left part.
    const double cx = image.width() / 2.0 - used.x() * perViewportPixel;
    const double cy = image.height() / 2.0 - used.y() * perViewportPixel;
    return QRectF(cx - side / 2, cy - side / 2, side, side);
}

QImage renderSquareCrop(const QImage& image, const QRectF& source, int maxSide)
{
    if (image.isNull() || source.isEmpty())
        return {};
    // The side is the source width floored, capped at maxSide and at least 1: 1000 gives 512,
    // 300.7 gives 300.
    const int side = std::max(1, std::min(maxSide, int(std::floor(source.width()))));
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::white); // JPEG has no transparency
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, side, side), image, source);
    return out;
}

QString saveJpegToTemporaryFile(const QImage& image, int quality)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("vendral_profile_XXXXXX.jpg")));
    // Auto-removal is off so the file outlives this object; the caller must delete it.
    file.setAutoRemove(false);
    if (!file.open())
        throw std::runtime_error(("cannot create a temporary file: " + file.errorString()).toStdString());
    const QString path = file.fileName();
    // A failed write removes the partial file before throwing.
    if (!image.save(&file, "JPG", quality)) {
        file.close();
        QFile::remove(path);
        throw std::runtime_error("cannot write the picture as JPEG");
    }
    file.close();
    return path;
}
