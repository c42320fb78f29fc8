#pragma once

#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class MotionLayer;
class QPainter;

// Something drawn in motion over the table: a flying card, a score badge, an activation
// replay. It animates itself through the animation driver (owned by its layer, so it stops
// when the layer goes) and tells the layer when it has changed and when it is done.
class MotionItem {
public:
    virtual ~MotionItem();
    MotionItem(const MotionItem&) = delete;
    MotionItem& operator=(const MotionItem&) = delete;

    // The area the item paints now, in the layer's coordinates.
    virtual QRectF bounds() const = 0;
    virtual void paint(QPainter& painter) = 0;

    MotionLayer* layer() const { return m_layer; }
    bool isDone() const { return m_done; }
    // Runs once, after the item has been taken off the layer.
    void setOnDone(std::function<void()> fn) { m_onDone = std::move(fn); }

protected:
    MotionItem() = default;
    // Put on the layer: start moving.
    virtual void start() = 0;
    // Repaints what the item covered and covers now.
    void changed();
    // Takes the item off the layer and then runs its done callback.
    void finish();

private:
    friend class MotionLayer;
    MotionLayer* m_layer = nullptr;
    QRectF m_painted;
    bool m_done = false;
    std::function<void()> m_onDone;
};

// The one layer over the whole table on which everything in motion is drawn, in the order
// it was added (the last on top). It takes no pointer events, so motion never blocks a tap.
class MotionLayer : public QWidget {
    Q_OBJECT
public:
    explicit MotionLayer(QWidget* parent = nullptr);
    ~MotionLayer() override;

    // Puts `item` on top and starts it. Returns it (owned by the layer).
    MotionItem* add(std::unique_ptr<MotionItem> item);
    int itemCount() const { return int(m_items.size()); }
    MotionItem* itemAt(int index) const { return m_items.at(size_t(index)).get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class MotionItem;
    void remove(MotionItem* item);

    std::vector<std::unique_ptr<MotionItem>> m_items;
    // Items taken off during their own callbacks live until the next turn of the event loop.
    std::vector<std::unique_ptr<MotionItem>> m_retired;
};
