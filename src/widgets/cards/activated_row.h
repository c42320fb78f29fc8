#pragma once
// The scrolling row that holds a player's activated characters on the narrow board (my own
// band and an opponent's panel): the overlapping cards followed by a trailing gap, so the
// last card can be scrolled clear of whatever lies at the row's end. It scrolls sideways by
// the wheel (a plain vertical wheel too) and by a drag, and shows the thin bar under the
// cards once they run past its width.

#include "widgets/cards/activated_character_stack.h"

#include <QScrollArea>

class ActivatedRow : public QScrollArea {
    Q_OBJECT
public:
    explicit ActivatedRow(QWidget* parent = nullptr);

    // The cards and the gap after them (no gap without cards).
    void setRow(ActivatedCharacterStack::Props props, double trailingGap);
    ActivatedCharacterStack* stack() const { return m_stack; }
    // The cards and the trailing gap: what scrolls.
    QSize contentSize() const;

    // Puts the row over `cards` (parent coordinates, as tall as the cards). When the content
    // is wider than the row, the bar is shown under the cards: the row grows by its
    // thickness and is lifted as far as needed to keep its bottom at or above `maxBottom`.
    void placeOver(const QRect& cards, int maxBottom);
    bool barShown() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_content;
    ActivatedCharacterStack* m_stack;
};
