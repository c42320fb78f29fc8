#pragma once

#include "models/card_models.h"
#include "widgets/cards/placed_cards.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QWidget>

// A hand drawn as a vertical stack of overlapping pearls, each showing its top third and
// the last one whole; backs instead of faces when a back count is given (a spectator's
// view of a hand). Taller than its place, it scrolls with the wheel.
class HandPearlLayout : public QWidget, public PlacedCards {
    Q_OBJECT
public:
    struct Props {
        QList<PearlPtr> hand = {};
        QSet<int> hiddenIds = {}; // pearls still flying in: drawn invisible
        double width = 60;
        int backCount = 0; // above 0: this many backs instead of the hand's faces
    };

    explicit HandPearlLayout(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The whole stack's size (the view's preferred size).
    QSizeF stackSize() const;
    // Card i's box in this view's coordinates (scroll offset applied); null when absent.
    QRectF cardRect(int index) const;
    // The box of the pearl with this id, or a null rect when it is not in the hand.
    QRectF pearlRect(int pearlId) const;
    double scrollOffset() const { return m_scroll; }
    std::optional<QRectF> placedCard(int index) const override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clampScroll();

    Props m_props;
    double m_scroll = 0;
};
