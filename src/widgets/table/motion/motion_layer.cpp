#include "widgets/table/motion/motion_layer.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The pixels of the last held picture, kept a while after its hold for the next one: a whole
// window's worth of fresh memory pays its page faults on the frame that first touches it (a
// tenth to most of a second at ratio 2 on a busy machine), and in a game one player's
// activation follows another's.
constexpr int kSparePictureKeptMs = 20000;
QImage s_sparePicture;
quint64 s_spareGeneration = 0;

QImage takeSparePicture(QSize pixels, QImage::Format format)
{
    if (s_sparePicture.size() != pixels || s_sparePicture.format() != format)
        return QImage(pixels, format);
    ++s_spareGeneration;
    return std::exchange(s_sparePicture, QImage());
}

void keepSparePicture(QImage picture, QObject* context)
{
    s_sparePicture = std::move(picture);
    const quint64 generation = ++s_spareGeneration;
    QTimer::singleShot(kSparePictureKeptMs, context, [generation] {
        if (generation == s_spareGeneration)
            s_sparePicture = QImage();
    });
}

} // namespace

MotionItem::~MotionItem() = default;

void MotionItem::changed()
{
    if (m_layer == nullptr)
        return;
    const QRectF now = bounds();
    m_layer->update(m_painted.united(now).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_painted = now;
}

void MotionItem::holdTable()
{
    if (m_holdsTable || m_layer == nullptr)
        return;
    m_holdsTable = true;
    m_layer->holdTable();
}

void MotionItem::releaseTable()
{
    if (!m_holdsTable || m_layer == nullptr)
        return;
    m_holdsTable = false;
    m_layer->releaseTable();
}

void MotionItem::finish()
{
    if (m_done || m_layer == nullptr)
        return;
    m_done = true;
    m_layer->remove(this);
}

MotionLayer::MotionLayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

MotionLayer::~MotionLayer() = default;

MotionItem* MotionLayer::add(std::unique_ptr<MotionItem> item)
{
    MotionItem* raw = item.get();
    raw->m_layer = this;
    m_items.push_back(std::move(item));
    raw->start();
    if (!raw->isDone())
        raw->changed();
    return raw;
}

void MotionLayer::remove(MotionItem* item)
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
    if (it == m_items.end())
        return;
    update(item->m_painted.toAlignedRect().adjusted(-1, -1, 1, 1));
    item->releaseTable();
    m_retired.push_back(std::move(*it));
    m_items.erase(it);
    if (m_retired.size() == 1)
        QTimer::singleShot(0, this, [this] { m_retired.clear(); });
    if (auto done = std::move(item->m_onDone))
        done();
    // A flight that lands under a held table uncovers its slot there: the picture is taken
    // again on the next frame, so the card does not vanish until the hold ends.
    if (m_tableHolds > 0)
        dropTablePicture();
}

void MotionLayer::setHoldsTable(bool on)
{
    m_holdingAllowed = on;
    if (!on)
        dropTablePicture();
}

void MotionLayer::tableChanged()
{
    dropTablePicture();
}

void MotionLayer::setTableAnimating(bool animating)
{
    if (animating == m_tableAnimating)
        return;
    m_tableAnimating = animating;
    // Back to holding, the veil's next fade frame repaints the layer whole and takes the
    // picture then.
    if (animating)
        dropTablePicture();
}

void MotionLayer::holdTable()
{
    if (++m_tableHolds == 1)
        update();
}

void MotionLayer::releaseTable()
{
    if (m_tableHolds > 0 && --m_tableHolds == 0)
        dropTablePicture();
}

void MotionLayer::takeTablePicture(QPainter& painter, const QRegion& region)
{
    if (!m_heldTable.isNull() || m_tableHolds == 0 || !m_holdingAllowed || m_tableAnimating ||
        !region.contains(rect()))
        return;
    QBackingStore* store = window()->backingStore();
    QPaintDevice* target = painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
    // Only the window's own pixels: a grab or a render into another device has no table under
    // the layer to keep.
    if (store == nullptr || target == nullptr || target != store->paintDevice() ||
        target->devType() != QInternal::Image)
        return;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale)
        return;
    const QImage& shown = *static_cast<const QImage*>(target);
    const QRect pixels = device.mapRect(QRectF(rect())).toAlignedRect();
    if (!shown.rect().contains(pixels))
        return;
    m_heldTable = takeSparePicture(pixels.size(), shown.format());
    if (m_heldTable.isNull())
        return; // no memory for it: the table paints live
    const qsizetype rowBytes = qsizetype(pixels.width()) * shown.depth() / 8;
    const qsizetype offset = qsizetype(pixels.x()) * shown.depth() / 8;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(m_heldTable.scanLine(y), shown.constScanLine(pixels.y() + y) + offset, size_t(rowBytes));
    m_heldTable.setDevicePixelRatio(device.m11());
    ++m_tablePictures;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void MotionLayer::dropTablePicture()
{
    if (m_heldTable.isNull())
        return;
    keepSparePicture(std::exchange(m_heldTable, QImage()), QCoreApplication::instance());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void MotionLayer::resizeEvent(QResizeEvent*)
{
    // The picture is of the old size: taken again on the next whole repaint.
    dropTablePicture();
}

void MotionLayer::paintEvent(QPaintEvent* event)
{
    if (m_items.empty() && m_heldTable.isNull())
        return;
    QPainter painter(this);
    takeTablePicture(painter, event->region());
    if (!m_heldTable.isNull()) {
        // Rectangle by rectangle, each a plain copy of pixels.
        const double ratio = m_heldTable.devicePixelRatio();
        for (const QRect& r : event->region())
            painter.drawImage(QRectF(r), m_heldTable,
                              QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect dirty = event->rect();
    for (const auto& item : m_items) {
        if (item->bounds().intersects(dirty)) {
            painter.save();
            item->paint(painter);
            painter.restore();
        }
    }
}
