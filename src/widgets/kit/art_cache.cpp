#include "widgets/kit/art_cache.h"

#include "platform/single_thread_pool.h"

#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

size_t qHash(const ArtKey& key, size_t seed)
{
    return qHashMulti(seed, key.asset, key.pixels.width(), key.pixels.height(),
                      qRound64(key.devicePixelRatio * 1000), key.variant, key.source);
}

namespace {

qsizetype bytesOf(const QPixmap& pixmap)
{
    return qsizetype(pixmap.width()) * pixmap.height() * std::max(1, pixmap.depth() / 8);
}

QThreadPool& preparationPool()
{
    // Half the cores: a table's art is made while the UI thread lays the table out, and it
    // must not take the cores that thread and the decodes it waits for need. Its threads end
    // with the application object, after what was queued is made (the decodes it waits for
    // run on the global pool, which outlives that); art asked for later starts them again.
    static QThreadPool* pool = newWorkerPool(QString::fromLatin1(kArtPreparationThreads),
                                             std::max(2, QThread::idealThreadCount() / 2));
    return *pool;
}

ArtKey withoutSource(ArtKey key)
{
    key.source = 0;
    return key;
}

} // namespace

ArtCache::ArtCache(qsizetype budgetBytes) : m_entries(budgetBytes) {}

qsizetype ArtCache::budgetForWindow(QSize devicePixels)
{
    const qint64 pixels = qint64(std::max(0, devicePixels.width())) * std::max(0, devicePixels.height());
    const double share = double(pixels) / double(kDefaultBudgetWindowPixels);
    return std::max(kDefaultBudget, qsizetype(std::llround(double(kDefaultBudget) * share)));
}

ArtCache& ArtCache::shared()
{
    static ArtCache cache;
    return cache;
}

QPixmap ArtCache::find(const ArtKey& key)
{
    // A hit becomes the most recent: the entry painted last is the one evicted last.
    const QPixmap* found = m_entries.find(key);
    return found ? *found : QPixmap();
}

QPixmap ArtCache::get(const ArtKey& key, const std::function<QImage()>& make,
                      Qt::ImageConversionFlags conversion)
{
    QPixmap found = find(key);
    if (!found.isNull()) {
        ++m_hits;
        return found;
    }
    ++m_misses;
    if (!m_preparing.isEmpty()) {
        Qt::ImageConversionFlags preparedConversion = conversion;
        if (std::optional<Prepared> prepared = takePrepared(key, &preparedConversion);
            prepared && prepared->source == key.source && !prepared->image.isNull())
            return insertMade(key, std::move(prepared->image), preparedConversion);
    }
    return insertMade(key, make(), conversion);
}

QPixmap ArtCache::insertMade(const ArtKey& key, QImage made, Qt::ImageConversionFlags conversion)
{
    QPixmap pixmap = QPixmap::fromImage(std::move(made), conversion);
    if (pixmap.isNull())
        return pixmap;
    pixmap.setDevicePixelRatio(key.devicePixelRatio);
    insert(key, pixmap);
    return pixmap;
}

QPixmap ArtCache::takePrepared(const ArtKey& key)
{
    if (m_preparing.isEmpty())
        return {};
    Qt::ImageConversionFlags conversion;
    std::optional<Prepared> prepared = takePrepared(key, &conversion);
    if (!prepared || prepared->source != key.source || prepared->image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(std::move(prepared->image), conversion);
    pixmap.setDevicePixelRatio(key.devicePixelRatio);
    return pixmap;
}

std::optional<ArtCache::Prepared> ArtCache::takePrepared(const ArtKey& key,
                                                         Qt::ImageConversionFlags* conversion)
{
    const auto it = m_preparing.constFind(withoutSource(key));
    if (it == m_preparing.cend())
        return std::nullopt;
    Preparing preparing = *it;
    m_preparing.erase(it);
    *conversion = preparing.conversion;
    // Wanted now: made here unless a worker has begun (the paint read its picture first, so
    // that is decoded), while the workers go on with the others.
    return preparing.job->result();
}

void ArtCache::settlePrepared()
{
    for (auto it = m_preparing.begin(); it != m_preparing.end();) {
        if (!it->job->isFinished()) {
            ++it;
            continue;
        }
        ArtKey key = it.key();
        const Preparing preparing = *it;
        it = m_preparing.erase(it);
        Prepared prepared = preparing.job->result();
        key.source = prepared.source;
        if (!prepared.image.isNull() && !m_entries.contains(key))
            insertMade(key, std::move(prepared.image), preparing.conversion);
    }
}

void ArtCache::prepare(const ArtKey& key, const QFuture<QImage>& source, Preparation make,
                       Qt::ImageConversionFlags conversion)
{
    settlePrepared();
    const ArtKey pendingKey = withoutSource(key);
    if (m_preparing.contains(pendingKey))
        return;
    if (source.isFinished()) {
        const QImage ready = source.resultCount() > 0 ? source.result() : QImage();
        if (ready.isNull())
            return; // nothing to make it from: the paint draws its own error view
        ArtKey held = key;
        held.source = ready.cacheKey();
        if (m_entries.contains(held))
            return;
    }
    // The picture may still be decoding on the global pool: waited for on a pool of its own,
    // which nothing the decodes run on ever waits for.
    auto job = ClaimableJob<Prepared>::start(
        preparationPool(), [source = QFuture<QImage>(source), make = std::move(make)]() mutable {
            source.waitForFinished();
            const QImage picture = source.resultCount() > 0 ? source.result() : QImage();
            Prepared prepared;
            prepared.source = picture.cacheKey();
            if (!picture.isNull())
                prepared.image = make(picture);
            return prepared;
        });
    m_preparing.insert(pendingKey, Preparing{std::move(job), conversion});
}

void ArtCache::insert(const ArtKey& key, QPixmap pixmap)
{
    if (pixmap.isNull()) {
        m_entries.remove(key);
        return;
    }
    const qsizetype bytes = bytesOf(pixmap);
    m_entries.insert(key, std::move(pixmap), bytes);
}

void ArtCache::clear()
{
    // What is being made is dropped when it ends; a later get makes it again.
    m_preparing.clear();
    m_entries.clear();
    m_hits = 0;
    m_misses = 0;
}

void clearArtCache()
{
    ArtCache::shared().clear();
}

bool paintsWithoutScaling(const QPainter& painter)
{
    return painter.worldTransform().type() <= QTransform::TxTranslate;
}

qreal paintDevicePixelRatio(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

QSize devicePixelsOf(const QSizeF& logical, qreal dpr)
{
    return QSize(std::max(1, int(std::lround(logical.width() * dpr))),
                 std::max(1, int(std::lround(logical.height() * dpr))));
}

namespace {

// Draws `art` at `topLeft` as a plain copy of its pixels. With a smooth transform asked for,
// the raster engine would sample every pixel through its filter even where nothing scales,
// many times slower.
void copyArt(QPainter& painter, const QPointF& topLeft, const QPixmap& art)
{
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(topLeft, art);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace

void drawArt(QPainter& painter, const QRectF& box, const QPixmap& art)
{
    if (art.isNull())
        return;
    if (paintsWithoutScaling(painter))
        copyArt(painter, box.topLeft(), art);
    else
        painter.drawPixmap(box, art, QRectF(art.rect()));
}

void paintComposedArt(QPainter& painter, const QRectF& bounds, ArtKey key,
                      const std::function<void(QPainter&)>& layers)
{
    if (bounds.isEmpty())
        return;
    if (!paintsWithoutScaling(painter)) {
        layers(painter);
        return;
    }
    const qreal dpr = paintDevicePixelRatio(painter);
    // The picture starts at the whole device pixel at or before the bounds; the fraction
    // left over is part of its key, so that every layer lands where it would have.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF device = toDevice.map(bounds.topLeft());
    const QPointF origin(std::floor(device.x()), std::floor(device.y()));
    const QPointF fraction = device - origin;
    key.pixels = QSize(int(std::ceil(bounds.width() * dpr + fraction.x())),
                       int(std::ceil(bounds.height() * dpr + fraction.y())));
    key.devicePixelRatio = dpr;
    key.variant += QStringLiteral("@%1,%2").arg(fraction.x(), 0, 'f', 3).arg(fraction.y(), 0, 'f', 3);
    if (key.pixels.width() > 8192 || key.pixels.height() > 8192) {
        layers(painter);
        return;
    }
    const QPixmap art = ArtCache::shared().get(key, [&] {
        QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        p.setRenderHints(painter.renderHints());
        p.translate(fraction / dpr - bounds.topLeft());
        layers(p);
        p.end();
        return image;
    });
    // Back from the device pixel to the painter's coordinates (a translation at most).
    copyArt(painter, toDevice.inverted().map(origin), art);
}
