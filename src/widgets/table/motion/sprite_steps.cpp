#include "widgets/table/motion/sprite_steps.h"

#include "widgets/kit/art_cache.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Neighbouring sizes of the ladder differ by 1 %: drawn half a step off at most, a card of 200
// device pixels is at most a pixel too wide or narrow, unseen in motion, while a card that
// grows slowly keeps one size for several frames.
constexpr double kLadderStep = 1.01;

qsizetype s_liveBytes = 0;

qsizetype bytesOf(const QPixmap& pixmap)
{
    return qsizetype(pixmap.width()) * pixmap.height() * 4;
}

int onLadder(double devicePixels)
{
    if (devicePixels <= 1)
        return 1;
    const double rung = std::round(std::log(devicePixels) / std::log(kLadderStep));
    return std::max(1, int(std::lround(std::pow(kLadderStep, rung))));
}

} // namespace

SpriteSteps::~SpriteSteps()
{
    clear();
}

QRectF SpriteSteps::snapped(const QRectF& target, double aspect, double dpr, QPointF deviceOrigin)
{
    if (target.isEmpty() || aspect <= 0 || dpr <= 0)
        return target;
    const int width = onLadder(target.width() * dpr);
    const int height = std::max(1, int(std::lround(width / aspect)));
    const QPointF centre = deviceOrigin + target.center() * dpr;
    const double left = std::round(centre.x() - width / 2.0);
    const double top = std::round(centre.y() - height / 2.0);
    return QRectF((left - deviceOrigin.x()) / dpr, (top - deviceOrigin.y()) / dpr, width / dpr, height / dpr);
}

QRectF SpriteSteps::covered(const QRectF& target)
{
    const double slack = std::max(target.width(), target.height()) * (kLadderStep - 1) / 2 + 1;
    return target.adjusted(-slack, -slack, slack, slack);
}

void SpriteSteps::draw(QPainter& painter, const QRectF& target, const QPixmap& master)
{
    if (master.isNull() || target.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    const double dpr = paintDevicePixelRatio(painter);
    const bool onGrid = device.type() <= QTransform::TxScale && std::abs(device.m11() - dpr) < 1e-9 &&
                        std::abs(device.m22() - dpr) < 1e-9;
    if (!onGrid) {
        painter.drawPixmap(target, master, QRectF(master.rect()));
        return;
    }
    const double aspect = double(master.width()) / master.height();
    const QRectF place = snapped(target, aspect, dpr, QPointF(device.dx(), device.dy()));
    const QSize pixels((place.size() * dpr).toSize());
    const qint64 source = master.cacheKey();
    const QPixmap* ready = prepared(pixels, dpr, source);
    const bool again = pixels == m_lastAsked && dpr == m_lastRatio && source == m_lastMaster;
    m_asksInARow = again ? m_asksInARow + 1 : 1;
    m_lastAsked = pixels;
    m_lastRatio = dpr;
    m_lastMaster = source;
    // Preparing costs a resampling and a copy: worth it for a size that has lasted, which then
    // mostly lasts on (the slow start and end of a flight, a badge at rest), not for one that
    // came up twice while the card kept growing.
    if (ready == nullptr && m_asksInARow >= kAsksBeforePreparing)
        ready = &prepare(pixels, dpr, master);
    if (ready == nullptr) {
        painter.drawPixmap(place, master, QRectF(master.rect()));
        return;
    }
    // A plain copy: with the smooth hint on, the raster engine samples through its filter even
    // where nothing scales.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(place.topLeft(), *ready);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

const QPixmap* SpriteSteps::prepared(QSize pixels, double dpr, qint64 master)
{
    for (const Step& step : m_steps) {
        if (!step.pixmap.isNull() && step.pixels == pixels && step.ratio == dpr && step.master == master)
            return &step.pixmap;
    }
    return nullptr;
}

const QPixmap& SpriteSteps::prepare(QSize pixels, double dpr, const QPixmap& master)
{
    // Resampled exactly as a frame draws it, so the copy shows what that frame would have.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(pixels)), master, QRectF(master.rect()));
    }
    image.setDevicePixelRatio(dpr);
    Step& step = m_steps[size_t(m_next)];
    m_next = (m_next + 1) % kKept;
    s_liveBytes -= bytesOf(step.pixmap);
    step.pixels = pixels;
    step.ratio = dpr;
    step.master = master.cacheKey();
    step.pixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    s_liveBytes += bytesOf(step.pixmap);
    return step.pixmap;
}

void SpriteSteps::clear()
{
    for (Step& step : m_steps) {
        s_liveBytes -= bytesOf(step.pixmap);
        step = Step{};
    }
    m_next = 0;
    m_lastAsked = QSize();
    m_asksInARow = 0;
    m_lastRatio = 0;
    m_lastMaster = 0;
}

int SpriteSteps::preparedCount() const
{
    return int(
        std::count_if(m_steps.begin(), m_steps.end(), [](const Step& s) { return !s.pixmap.isNull(); }));
}

qsizetype SpriteSteps::liveBytes()
{
    return s_liveBytes;
}
