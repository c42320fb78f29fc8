#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

// Cropping a picture to a square and writing it as JPEG: the part of a picture picker
// that needs no window.

// The square of the image (in image pixels) that a square viewport shows when the
// image covers the viewport at `zoom` (1 = the shorter side fills it) and is moved by
// `pan` viewport pixels from the centre. The pan is limited so the square stays inside
// the image; `clampedPan` receives the pan actually used.
QRectF squareCropRect(const QSize& image, double viewportSide, double zoom, QPointF pan,
                      QPointF* clampedPan = nullptr);

// The cropped square scaled down to at most `maxSide` pixels a side (never up).
QImage renderSquareCrop(const QImage& image, const QRectF& source, int maxSide = 512);

// Writes `image` as JPEG at `quality` into a new file in the temporary folder and returns
// its path; throws std::runtime_error when it cannot be written.
QString saveJpegToTemporaryFile(const QImage& image, int quality = 85);
