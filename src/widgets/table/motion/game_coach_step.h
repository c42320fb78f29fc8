#pragma once

#include "widgets/table/motion/table_key.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

// One step of the practice game's coach, as the practice game hands it to the table: which
// element to point at, what to say, and, optionally, a button and a glimpse of a card.
struct GameCoachStep {
    QString target; // the element's name ("pearlDeck", "marketPearl2", "hand", ...)
    QString title;
    QString body; // may hold blank lines
    std::optional<QString> actionLabel = {};
    // Runs when the button is pressed. Its presence alone decides which taps reach the
    // table: with it only the button works; without it only the element can be touched.
    std::function<void()> onAction = {};
    std::optional<QString> zoomAsset = {}; // a card image shown enlarged inside the bubble
    // Which part of the enlarged card shows, as an alignment (-1..1 each way): (0, -1) the
    // top strip, (0, 1) the bottom strip, (0, 0.5) halfway between the middle and the bottom.
    QPointF zoomAlignment = QPointF(0, 0);
    double zoomVisibleFraction = 0.2; // share of the card's height that shows

    bool hasAction() const { return static_cast<bool>(onAction); }
    bool hasButton() const { return onAction && actionLabel; }
};

// The element a coach step names: the decks, the market slots, my portal and its first card,
// the actions column, my activated band and my hand area; the whole table for any other name.
TableKey coachTargetKey(const QString& target);
