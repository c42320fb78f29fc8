#pragma once

#include <QImage>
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
    // While an item holds the table, the layer shows one picture of what lies under it instead
    // of the table itself (see MotionLayer). Released by the item, or when it leaves the layer.
    void holdTable();
    void releaseTable();

private:
    friend class MotionLayer;
    MotionLayer* m_layer = nullptr;
    QRectF m_painted;
    bool m_done = false;
    bool m_holdsTable = false;
    std::function<void()> m_onDone;
};

// The one layer over the whole table on which everything in motion is drawn, in the order
// it was added (the last on top). It takes no pointer events, so motion never blocks a tap.
//
// The layer is see-through, so whatever it repaints, Qt paints every widget of the table under
// it again first. An item that covers the whole table for a while (the replay's veil) holds the
// table instead: the layer keeps the table as the window showed it on the first frame it
// repainted whole (its pixels just painted, before any item is drawn over them, so no card in
// flight is in it) and paints that picture under its items, opaque, so nothing under it paints
// again. What changes under the layer meanwhile shows when the last hold ends (the layer is
// see-through again and repaints whole), when an item leaves the layer, since its done
// callback may uncover a slot under it, or when the table tells the layer it changed (the
// picture is then taken again on the next frame). While the table animates under the layer
// by itself (its turn banner grows, its countdown pulses) it stays live.
class MotionLayer : public QWidget {
    Q_OBJECT
public:
    explicit MotionLayer(QWidget* parent = nullptr);
    ~MotionLayer() override;

    // Puts `item` on top and starts it. Returns it (owned by the layer).
    MotionItem* add(std::unique_ptr<MotionItem> item);
    int itemCount() const { return int(m_items.size()); }
    MotionItem* itemAt(int index) const { return m_items.at(size_t(index)).get(); }

    // Whether the layer paints its picture of the table now (and is opaque).
    bool showsHeldTable() const { return !m_heldTable.isNull(); }
    // How many pictures of the table the layer has taken (tests).
    int tablePicturesTaken() const { return m_tablePictures; }
    // On by default; off, holds are ignored and the table under the layer paints live (tests
    // compare the two).
    void setHoldsTable(bool on);
    // The table under the layer was laid out again or changed what it shows: a held picture
    // is taken again on the next frame.
    void tableChanged();
    // Whether something of the table animates by itself now; while it does, the table
    // paints live under a hold.
    void setTableAnimating(bool animating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MotionItem;
    void remove(MotionItem* item);
    void holdTable();
    void releaseTable();
    // Copies what the window shows under the layer, when `painter` paints the window's backing
    // store and `region` is the whole layer: everything under it has just been painted.
    void takeTablePicture(QPainter& painter, const QRegion& region);
    // Back to see-through, repainting whole so that what changed under the layer shows.
    void dropTablePicture();

    int m_tableHolds = 0;
    bool m_holdingAllowed = true;
    bool m_tableAnimating = false;
    int m_tablePictures = 0;
    QImage m_heldTable;

    std::vector<std::unique_ptr<MotionItem>> m_items;
    // Items taken off during their own callbacks live until the next turn of the event loop.
    std::vector<std::unique_ptr<MotionItem>> m_retired;
};
