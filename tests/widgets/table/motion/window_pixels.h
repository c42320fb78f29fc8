#pragma once
// What a window shows on screen, for the tests of the motion layer's held table: the window's
// own backing store, where each frame paints over the last (grab() draws the window afresh and
// would hide a picture held too long).

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace window_pixels {

// What the window's backing store holds: the paints of every frame one on another, as shown.
inline QImage shown(QWidget& window)
{
    QPaintDevice* device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image)
        return QImage();
    return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between two pictures of one size (-1: sizes
// differ).
inline int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            most = std::max({most, std::abs(qRed(pa[x]) - qRed(pb[x])),
                             std::abs(qGreen(pa[x]) - qGreen(pb[x])), std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
        }
    }
    return most;
}

// Lets the windows paint what the last frame asked for (the update request comes on a timer of
// the platform).
inline void paintPending()
{
    QTest::qWait(8);
}

} // namespace window_pixels
