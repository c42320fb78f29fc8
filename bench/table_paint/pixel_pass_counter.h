#pragma once
// How many times one repaint writes the window's device pixels: a paint device whose engine
// draws nothing and sums, for every fill, path, image and pixmap, the device pixels its bounds
// touch inside the clip and the device. A solid fill under a picture counts as a pass of its
// own, as the raster engine writes it; glyphs and thin lines count their bounds.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QTransform>

#include <cmath>

namespace pixel_passes {

class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice* device) override
    {
        m_deviceRect = QRectF(0, 0, device->width(), device->height());
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override {}

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            touch(rects[i], m_fills);
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            touch(QRectF(rects[i]), m_fills);
    }
    void drawPath(const QPainterPath& path) override { touch(path.boundingRect(), m_fills); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        touch(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), m_fills);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        touch(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()), m_fills);
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF& source) override { picture(r, source); }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { touch(r, m_pictures); }
    void drawImage(const QRectF& r, const QImage&, const QRectF& source, Qt::ImageConversionFlags) override
    {
        picture(r, source);
    }

    void reset() { m_fills = m_pictures = m_scaled = 0; }
    double fills() const { return m_fills; }
    double pictures() const { return m_pictures; }
    // The part of pictures() drawn from a picture not of the device size it covers: resampled
    // at every paint.
    double scaled() const { return m_scaled; }
    double devicePixels() const { return m_deviceRect.width() * m_deviceRect.height(); }

private:
    void picture(const QRectF& target, const QRectF& source)
    {
        const double before = m_pictures;
        touch(target, m_pictures);
        const QSizeF onDevice = painter()->deviceTransform().mapRect(target).size();
        if (std::abs(onDevice.width() - source.width()) > 0.5 ||
            std::abs(onDevice.height() - source.height()) > 0.5)
            m_scaled += m_pictures - before;
    }

    void touch(const QRectF& logical, double& sum)
    {
        const QTransform t = painter()->deviceTransform();
        QRegion touched((t.mapRect(logical) & m_deviceRect).toAlignedRect());
        if (painter()->hasClipping()) {
            // The exact clip while it is only scaled and moved, its bounds otherwise.
            if (t.type() <= QTransform::TxScale)
                touched &= t.map(painter()->clipRegion());
            else
                touched &= t.mapRect(painter()->clipBoundingRect()).toAlignedRect();
        }
        // What the widget paints within: the parts of its children that paint every pixel
        // of their own are left out of it.
        const QRegion system = systemClip();
        if (!system.isEmpty())
            touched &= system;
        for (const QRect& r : touched)
            sum += double(r.width()) * double(r.height());
    }

    QRectF m_deviceRect;
    double m_fills = 0;
    double m_pictures = 0;
    double m_scaled = 0;
};

// A device of `logical` size at `ratio` that counts what is painted on it.
class CountingDevice : public QPaintDevice {
public:
    CountingDevice(QSize logical, double ratio) : m_logical(logical), m_ratio(ratio) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    CountingEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return int(std::lround(m_logical.width() * m_ratio));
        case PdmHeight:
            return int(std::lround(m_logical.height() * m_ratio));
        case PdmWidthMM:
            return int(std::lround(m_logical.width() * m_ratio * 25.4 / 96));
        case PdmHeightMM:
            return int(std::lround(m_logical.height() * m_ratio * 25.4 / 96));
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return int(m_ratio);
        case PdmDevicePixelRatioScaled:
            return int(m_ratio * QPaintDevice::devicePixelRatioFScale());
        default:
            return 96;
        }
    }

private:
    QSize m_logical;
    double m_ratio;
    mutable CountingEngine m_engine;
};

} // namespace pixel_passes
