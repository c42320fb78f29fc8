#pragma once

#include "widgets/cards/tappable_card.h"

#include <functional>

// The two draw decks: three copies of the back, the lower two sticking out 4 at the
// lower right (the view is that much larger than the deck's shape). No count is shown; a
// deck that ran dry shows only its place, outlined, at the same size and still tappable.
class DeckStack : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        std::function<void()> onTap = {}; // none: inert
        double width = 60;
        bool empty = false;
    };

    // The shape's box (where a flight from the deck starts).
    QRectF shapeRect() const;
    const Props& props() const { return m_props; }
    void setProps(Props props);

protected:
    DeckStack(double ratio, QString backPath, Props props, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio;
    QString m_backPath;
    Props m_props;
};

// The pearl deck (43 : 69).
class PearlDeckStack : public DeckStack {
    Q_OBJECT
public:
    explicit PearlDeckStack(Props props, QWidget* parent = nullptr);
};

// The character deck (9 : 14).
class CardDeckStack : public DeckStack {
    Q_OBJECT
public:
    explicit CardDeckStack(Props props, QWidget* parent = nullptr);
};
