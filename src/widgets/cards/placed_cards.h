#pragma once

#include <QRectF>

#include <optional>

// A view that places its row or stack of cards itself (a hand that overlaps closer, shrinks or
// scrolls). What flies into it lands where it draws the card, which only the view knows.
class PlacedCards {
public:
    virtual ~PlacedCards() = default;
    // Where card `index` is drawn, in the view's coordinates; none past its last card.
    virtual std::optional<QRectF> placedCard(int index) const = 0;

protected:
    PlacedCards() = default;
    PlacedCards(const PlacedCards&) = default;
    PlacedCards& operator=(const PlacedCards&) = default;
};
