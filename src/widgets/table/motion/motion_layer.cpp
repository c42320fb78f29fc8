#include "widgets/table/motion/motion_layer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

MotionItem::~MotionItem() = default;

void MotionItem::changed()
{
    if (m_layer == nullptr)
        return;
    const QRectF now = bounds();
    m_layer->update(m_painted.united(now).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_painted = now;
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
    m_retired.push_back(std::move(*it));
    m_items.erase(it);
    if (m_retired.size() == 1)
        QTimer::singleShot(0, this, [this] { m_retired.clear(); });
    if (auto done = std::move(item->m_onDone))
        done();
}

void MotionLayer::paintEvent(QPaintEvent* event)
{
    if (m_items.empty())
        return;
    QPainter painter(this);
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
