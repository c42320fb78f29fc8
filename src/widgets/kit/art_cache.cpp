#include "widgets/kit/art_cache.h"

#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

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

} // namespace

ArtCache::ArtCache(qsizetype budgetBytes) : m_budget(std::max<qsizetype>(0, budgetBytes)) {}

ArtCache& ArtCache::shared()
{
    static ArtCache cache;
    return cache;
}

QPixmap ArtCache::find(const ArtKey& key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return {};
    // Move to the front: the entry painted last is the one evicted last.
    m_entries.splice(m_entries.begin(), m_entries, it.value());
    return it.value()->pixmap;
}

QPixmap ArtCache::get(const ArtKey& key, const std::function<QImage()>& make)
{
    QPixmap found = find(key);
    if (!found.isNull()) {
        ++m_hits;
        return found;
    }
    ++m_misses;
    QPixmap made = QPixmap::fromImage(make());
    if (made.isNull())
        return made;
    made.setDevicePixelRatio(key.devicePixelRatio);
    insert(key, made);
    return made;
}

void ArtCache::insert(const ArtKey& key, QPixmap pixmap)
{
    const auto old = m_index.constFind(key);
    if (old != m_index.cend()) {
        m_bytes -= old.value()->bytes;
        m_entries.erase(old.value());
        m_index.erase(old);
    }
    const qsizetype bytes = bytesOf(pixmap);
    if (pixmap.isNull() || bytes > m_budget)
        return;
    trimTo(m_budget - bytes);
    m_entries.push_front(Entry{key, std::move(pixmap), bytes});
    m_index.insert(key, m_entries.begin());
    m_bytes += bytes;
}

void ArtCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
    m_hits = 0;
    m_misses = 0;
}

void ArtCache::setBudget(qsizetype budgetBytes)
{
    m_budget = std::max<qsizetype>(0, budgetBytes);
    trimTo(m_budget);
}

void ArtCache::trimTo(qsizetype budget)
{
    while (m_bytes > budget && !m_entries.empty()) {
        const Entry& last = m_entries.back();
        m_bytes -= last.bytes;
        m_index.remove(last.key);
        m_entries.pop_back();
    }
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

void drawArt(QPainter& painter, const QRectF& box, const QPixmap& art)
{
    if (art.isNull())
        return;
    if (paintsWithoutScaling(painter))
        painter.drawPixmap(box.topLeft(), art);
    else
        painter.drawPixmap(box, art, QRectF(art.rect()));
}
