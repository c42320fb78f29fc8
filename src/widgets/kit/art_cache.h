#pragma once

#include "services/assets/byte_budget_cache.h"
#include "services/assets/claimable_job.h"

#include <QFuture>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QRectF;
class QSizeF;

// Art prepared once for one size: scaled card faces, rounded pictures, blurred mats and
// shadows, each kept at device pixels so that a paint only copies it.

// What an entry was made from and for. `variant` names the preparation (rounded with a
// radius, blurred with a sigma, a shadow's colour), so two looks of one picture never mix.
struct ArtKey {
    QString asset; // the asset path or image key
    QSize pixels;  // the entry's size in device pixels
    qreal devicePixelRatio = 1.0;
    QString variant;
    // The source picture's identity (`QImage::cacheKey()`), so a picture read again (a
    // cleared asset cache, another asset folder) is prepared again; 0 for drawn art.
    qint64 source = 0;

    bool operator==(const ArtKey& other) const = default;
};
size_t qHash(const ArtKey& key, size_t seed = 0);

// The name of the threads that prepare art ahead (ArtCache::prepare).
inline constexpr char kArtPreparationThreads[] = "Art preparation";

// A least-recently-used cache of prepared art under a byte budget. The painters share one
// (`shared()`); tests make their own.
class ArtCache {
public:
    // The budget while a window of at most 2560 x 1440 device pixels is shown: the art of one
    // window size fits (a long session of many sizes misses a few per cent more than with twice
    // the room); the sizes no longer on screen leave as the one shown needs the room.
    static constexpr qsizetype kDefaultBudget = 24 * 1024 * 1024;
    static constexpr qint64 kDefaultBudgetWindowPixels = qint64(2560) * 1440;

    explicit ArtCache(qsizetype budgetBytes = kDefaultBudget);

    // The shared cache. It starts with the default budget; the window sets the one for its
    // size (`budgetForWindow`) as it is resized.
    static ArtCache& shared();
    // The budget for a window of `devicePixels`: the art of one size takes bytes in proportion
    // to its pixels, so a larger or denser window gets room in proportion, never below the
    // default. A window shrunk back lets what the larger size prepared go.
    static qsizetype budgetForWindow(QSize devicePixels);

    // The entry for `key`, made by `make` when absent. `make` returns the art at device
    // pixels; the entry carries the key's device pixel ratio. An entry bigger than the whole
    // budget is returned but not kept. An opaque picture becomes the screen's opaque format,
    // unless `conversion` holds Qt::NoFormatConversion: drawn at an opacity, the two formats
    // blend a shade apart.
    QPixmap get(const ArtKey& key, const std::function<QImage()>& make,
                Qt::ImageConversionFlags conversion = Qt::AutoColor);
    // The entry for `key` (a null pixmap when absent); a hit makes it the most recent.
    QPixmap find(const ArtKey& key);
    void insert(const ArtKey& key, QPixmap pixmap);
    void clear();

    // Starts making the entry of `key` on a worker thread, from the picture `source` gives:
    // `make` gets that picture and must be pure image work. The entry is taken by the `get`
    // of the key whose `source` is that picture's cacheKey() (the key's own `source` is not
    // read here), waiting for it if it is still being made; it never stands in for another
    // picture of the asset. Nothing starts when the entry is held or under way.
    using Preparation = std::function<QImage(const QImage& source)>;
    void prepare(const ArtKey& key, const QFuture<QImage>& source, Preparation make,
                 Qt::ImageConversionFlags conversion = Qt::AutoColor);
    // The entry made ahead for `key` (its picture the key's `source`), handed over without
    // keeping it (waited for if still being made); null when none was prepared for it. For
    // art drawn once into a picture its view keeps itself.
    QPixmap takePrepared(const ArtKey& key);
    // How many entries are being made, or made and not yet taken in.
    int preparing() const { return int(m_preparing.size()); }

    void setBudget(qsizetype budgetBytes) { m_entries.setBudget(budgetBytes); }
    qsizetype budget() const { return m_entries.budget(); }
    qsizetype bytes() const { return m_entries.bytes(); }
    int count() const { return m_entries.count(); }
    bool contains(const ArtKey& key) const { return m_entries.contains(key); }
    qint64 hits() const { return m_hits; }
    qint64 misses() const { return m_misses; }

private:
    struct Prepared {
        qint64 source = 0; // the cacheKey() of the picture it was made from
        QImage image;
    };
    struct Preparing {
        std::shared_ptr<ClaimableJob<Prepared>> job;
        Qt::ImageConversionFlags conversion;
    };
    // The entry made for `key` (whatever its source), taken out of the ones being made.
    std::optional<Prepared> takePrepared(const ArtKey& key, Qt::ImageConversionFlags* conversion);
    // Takes the entries made meanwhile in, under the cache's budget.
    void settlePrepared();
    QPixmap insertMade(const ArtKey& key, QImage made, Qt::ImageConversionFlags conversion);

    ByteBudgetCache<ArtKey, QPixmap> m_entries;
    QHash<ArtKey, Preparing> m_preparing; // keyed without their source
    qint64 m_hits = 0;
    qint64 m_misses = 0;
};

// True when the painter draws at the device's own scale (a translation at most), so an
// entry of exactly the device size can be copied without resampling.
bool paintsWithoutScaling(const QPainter& painter);
// The device pixel ratio of what the painter draws on (1 without a device).
qreal paintDevicePixelRatio(const QPainter& painter);
// A logical size in device pixels, rounded, at least 1 × 1.
QSize devicePixelsOf(const QSizeF& logical, qreal dpr);
// Draws an entry into `box`: copied at its top left when the painter does not scale,
// else resampled into the box (a flight that grows or shrinks).
void drawArt(QPainter& painter, const QRectF& box, const QPixmap& art);

// Paints see-through layers that always lie together (a mat over its shadows, a deck's
// backs) as one picture of the shared cache: `layers` draws them in the painter's coordinates,
// all within `bounds`. The picture is made once per key, size, ratio and place on the device's
// pixel grid (so each layer keeps its place to the fraction of a pixel) and a paint blends it
// alone instead of every layer. `key` names the layers; its size and ratio are filled in. A
// painter that scales (a flight) draws the layers themselves.
void paintComposedArt(QPainter& painter, const QRectF& bounds, ArtKey key,
                      const std::function<void(QPainter&)>& layers);

// Empties the painters' shared cache (tests, and a change of the art on disk).
void clearArtCache();
