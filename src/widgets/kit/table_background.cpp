#include "widgets/kit/table_background.h"

#include "services/assets/asset_service.h"
#include "services/assets/byte_budget_cache.h"
#include "services/assets/secure_asset_bundle.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QRadialGradient>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

const QColor kVeil = QColor::fromRgba(Palette::tableVeil);

int g_computed = 0;
int g_source = 0; // bumped by every change of the image source

QImage assetTableImage()
{
    return secureImageBundle().loadImage(AssetService::kTableBack);
}

TableBackground::ImageSource& source()
{
    static TableBackground::ImageSource current = assetTableImage;
    return current;
}

// Shown while the table art is missing: felt with a soft light in the middle.
QImage feltImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QRadialGradient light(QPointF(size.width() / 2.0, size.height() / 2.0),
                          std::max(size.width(), size.height()) * 0.7);
    light.setColorAt(0.0, QColor::fromRgba(Palette::tableFeltLight));
    light.setColorAt(1.0, QColor::fromRgba(Palette::tableFeltDark));
    painter.fillRect(image.rect(), light);
    return image;
}

} // namespace

TableBackground::TableBackground(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TableBackground"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setChild(child);
}

void TableBackground::setChild(QWidget* child)
{
    if (m_child == child) {
        return;
    }
    if (m_child != nullptr) {
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child != nullptr) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
}

void TableBackground::setImageSource(ImageSource imageSource)
{
    source() = imageSource ? std::move(imageSource) : ImageSource(assetTableImage);
    g_computed = 0;
    ++g_source;
}

QImage TableBackground::tableImage()
{
    return source()();
}

int TableBackground::backdropsComputed()
{
    return g_computed;
}

namespace {

// The budget for the largest screen there is at the first use.
qsizetype screensBudget()
{
    QSize largest;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
            if (qint64(pixels.width()) * pixels.height() > qint64(largest.width()) * largest.height())
                largest = pixels;
        }
    }
    return TableBackground::backdropBudgetFor(largest);
}

// The sizes shown lately are kept: the home screen and the table share one window size, and
// a resize should not throw away the picture of the size the window returns to. Each costs
// its pixels; the one used longest ago leaves when a new one needs the room.
ByteBudgetCache<QString, QImage>& backdropCache()
{
    static ByteBudgetCache<QString, QImage> cache(screensBudget());
    static int cachedFor = -1;
    if (cachedFor != g_source) {
        cache.clear();
        cachedFor = g_source;
    }
    return cache;
}

QString backdropKey(const QSize& pixelSize, double devicePixelRatio)
{
    return QStringLiteral("%1x%2@%3")
        .arg(pixelSize.width())
        .arg(pixelSize.height())
        .arg(devicePixelRatio, 0, 'f', 2);
}

// Pure image work, safe on any thread.
QImage makeBackdrop(const QImage& art, const QSize& pixelSize, double devicePixelRatio)
{
    QImage result;
    if (art.isNull()) {
        result = feltImage(pixelSize);
    } else {
        result = gaussianBlurred(coverScaled(art, pixelSize, TableBackground::kZoom),
                                 TableBackground::kBlurSigma * std::max(devicePixelRatio, 0.1));
    }
    QPainter painter(&result);
    painter.fillRect(result.rect(), kVeil);
    painter.end();
    // Opaque, so a paint copies it row by row onto the window's opaque store. With an alpha
    // channel the raster engine blends it through its slow path, which on a dense screen it
    // hands to its worker threads and waits for.
    result = std::move(result).convertToFormat(QImage::Format_RGB32);
    // Made at its ratio: a paint never has to copy the picture to give it one.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QSize devicePixels(const QWidget& widget, double dpr)
{
    return QSize(int(std::ceil(widget.width() * dpr)), int(std::ceil(widget.height() * dpr)));
}

} // namespace

qsizetype TableBackground::backdropBytes()
{
    return backdropCache().bytes();
}

qsizetype TableBackground::backdropBudget()
{
    return backdropCache().budget();
}

void TableBackground::setBackdropBudget(qsizetype bytes)
{
    backdropCache().setBudget(bytes < 0 ? screensBudget() : bytes);
}

qsizetype TableBackground::backdropBudgetFor(const QSize& devicePixels)
{
    const qsizetype whole =
        qsizetype(std::max(0, devicePixels.width())) * std::max(0, devicePixels.height()) * 4;
    return std::max(kLeastBackdropBudgetBytes, whole + whole / 4);
}

QImage TableBackground::backdropFor(const QSize& pixelSize, double devicePixelRatio)
{
    if (pixelSize.isEmpty()) {
        return {};
    }
    ByteBudgetCache<QString, QImage>& cache = backdropCache();
    const QString key = backdropKey(pixelSize, devicePixelRatio);
    if (const QImage* hit = cache.find(key)) {
        return *hit;
    }
    ++g_computed;
    const QImage result = makeBackdrop(tableImage(), pixelSize, devicePixelRatio);
    cache.insert(key, result, result.sizeInBytes());
    return result;
}

void TableBackground::prepareInBackground(const QSize& pixels, double devicePixelRatio)
{
    if (m_pending.isValid())
        return; // one at a time; its end starts the next if the size moved on
    m_pending = pixels;
    m_pendingRatio = devicePixelRatio;
    ++g_computed;
    // The art is read here: the protected bundle belongs to the UI thread.
    const QImage art = tableImage();
    const int sourceNow = g_source;
    auto promise = std::make_shared<QPromise<QImage>>();
    auto* watcher = new QFutureWatcher<QImage>(this);
    QPointer<TableBackground> self(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this,
            [self, watcher, pixels, devicePixelRatio, sourceNow] {
                watcher->deleteLater();
                if (!self)
                    return;
                self->m_pending = QSize();
                const QFuture<QImage> future = watcher->future();
                if (sourceNow == g_source && future.resultCount() > 0) {
                    const QImage made = future.result();
                    const QString key = backdropKey(pixels, devicePixelRatio);
                    backdropCache().insert(key, made, made.sizeInBytes());
                    // Held for the size it was made for even where the budget cannot keep it.
                    if (devicePixels(*self, self->devicePixelRatioF()) == pixels) {
                        self->m_backdrop = made;
                        self->m_backdropKey = key;
                    }
                }
                self->update();
            });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, art, pixels, devicePixelRatio] {
        promise->addResult(makeBackdrop(art, pixels, devicePixelRatio));
        promise->finish();
    });
}

TableBackground* TableBackground::under(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (auto* background = qobject_cast<TableBackground*>(w))
            return background;
    }
    return nullptr;
}

void TableBackground::setLayers(const QWidget* owner, QList<Layer> layers)
{
    QString key;
    for (const Layer& layer : layers) {
        key += QStringLiteral("%1,%2,%3,%4:%5;")
                   .arg(layer.box.x())
                   .arg(layer.box.y())
                   .arg(layer.box.width())
                   .arg(layer.box.height())
                   .arg(layer.key);
    }
    if (owner == m_layersOwner && key == m_layersKey)
        return;
    m_layersOwner = owner;
    m_layers = std::move(layers);
    m_layersKey = key;
    // Until they are first composed the owner is being built (a table just shown): its
    // layers' art is made side by side meanwhile. Later (a resize under way lays them at every
    // step) each is made when composed.
    if (m_composedFor != m_layersOwner)
        prepareLayers();
    update();
}

void TableBackground::prepareLayers()
{
    // A preparation under way or held is not started again.
    const double dpr = devicePixelRatioF();
    for (const Layer& layer : std::as_const(m_layers)) {
        if (layer.prepare)
            layer.prepare(layer.box, dpr);
    }
}

bool TableBackground::layersShown() const
{
    return m_layersOwner && !m_layers.isEmpty() && m_layersOwner->isVisibleTo(this);
}

QImage TableBackground::composeLayers(const QString& backdropKey)
{
    // The layers are drawn on the plain picture itself: once they are on it, the plain one
    // is of no more use to this view, and keeping it (here or in the cache) beside the
    // composed one would hold the window's size twice. Another view still showing it keeps
    // its own reference, and the painter then works on a copy.
    QImage image = std::exchange(m_backdrop, QImage());
    m_backdropKey.clear();
    backdropCache().remove(backdropKey);
    // Whatever of the layers' art is not made yet is made side by side now, drawn in order.
    prepareLayers();
    {
        QPainter painter(&image);
        for (const Layer& layer : std::as_const(m_layers)) {
            painter.save();
            layer.paint(painter, layer.box);
            painter.restore();
        }
    }
    m_composed = image;
    m_composedKey = backdropKey + QLatin1Char('|') + m_layersKey;
    m_composedFor = m_layersOwner;
    ++m_compositions;
    return m_composed;
}

void TableBackground::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    if (covered)
        letPicturesGo();
    else
        update();
}

void TableBackground::paintEvent(QPaintEvent*)
{
    if (m_covered)
        return; // an opaque page lies over all of it
    QPainter painter(this);
    const double dpr = devicePixelRatioF();
    const QSize pixels = devicePixels(*this, dpr);
    if (pixels.isEmpty())
        return;
    // The picture is opaque: copied, where a blend would read every pixel under it too.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QString key = backdropKey(pixels, dpr);
    const bool layered = layersShown();
    if (!layered)
        m_composed = QImage();
    else if (!m_composed.isNull() && m_lastSource == g_source &&
             m_composedKey == key + QLatin1Char('|') + m_layersKey) {
        // Another view may have made the plain picture of this size again meanwhile (the home
        // screen, shown for a moment): the cache need not keep it beside this one.
        backdropCache().remove(key);
        m_last = m_composed;
        m_lastIsStandIn = false;
        painter.drawImage(QPointF(0, 0), m_composed);
        return;
    }
    const bool ownFits = !m_backdrop.isNull() && m_backdropKey == key && m_lastSource == g_source;
    const QImage* ready = ownFits ? &m_backdrop : backdropCache().find(key);
    if (ownFits)
        backdropCache().find(key); // the size on screen is the one used last
    // Only the layers changed on a picture of this size: made here, as they were composed here
    // before the plain picture went.
    const bool sameSize = !m_lastIsStandIn && m_last.size() == pixels;
    if (ready == nullptr && !m_last.isNull() && m_lastSource == g_source && !sameSize) {
        // A new size: the pictures of the size left are of no more use here (the cache keeps
        // the plain one if it can); the stand-in of the last one is stretched until the new
        // one is ready, so the window's size is not held twice while it is made.
        letPicturesGo();
        prepareInBackground(pixels, dpr);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_last);
        return;
    }
    // The pictures of another size (or with other layers) are not held while the new one is made.
    m_last = QImage();
    m_composed = QImage();
    m_backdrop = ready != nullptr ? *ready : backdropFor(pixels, dpr);
    m_backdropKey = key;
    m_last = layered ? composeLayers(key) : m_backdrop;
    m_lastIsStandIn = false;
    m_lastSource = g_source;
    painter.drawImage(QPointF(0, 0), m_last);
}

void TableBackground::resizeEvent(QResizeEvent*)
{
    if (m_child != nullptr) {
        m_child->setGeometry(rect());
    }
}

qsizetype TableBackground::heldBytes() const
{
    const auto bytes = [](const QImage& image) { return image.isNull() ? 0 : image.sizeInBytes(); };
    return bytes(m_backdrop) + (m_last.cacheKey() == m_backdrop.cacheKey() ? 0 : bytes(m_last)) +
           (m_composed.cacheKey() == m_last.cacheKey() ? 0 : bytes(m_composed));
}

QImage TableBackground::stretchStandIn(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    const QSize small((picture.width() + kStandInDivisor - 1) / kStandInDivisor,
                      (picture.height() + kStandInDivisor - 1) / kStandInDivisor);
    return picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TableBackground::hideEvent(QHideEvent*)
{
    letPicturesGo();
}

void TableBackground::letPicturesGo()
{
    // A hidden (or covered) view holds no picture of the window's size: only a small stand-in
    // to stretch over the window while its picture is made again, should the cache no longer
    // hold it when the view shows again; the layers are composed again then.
    if (!m_lastIsStandIn)
        m_last = stretchStandIn(m_last.isNull() ? m_backdrop : m_last);
    m_lastIsStandIn = true;
    m_composed = QImage();
    m_backdrop = QImage();
    m_backdropKey.clear();
}
