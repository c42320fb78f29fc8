#pragma once

#include "models/card_models.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/tappable_card.h"

#include <QList>
#include <QSet>

// The overlapping row of a player's activated characters, those with a lasting ability or
// a wild pearl first. A tap or a long press on a card hands it to `onDetails`.
class ActivatedCharacterStack : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        QList<CharacterPtr> cards = {}; // in activation order
        double cardWidth = 60;
        QSet<int> hiddenIds = {};              // cards still flying in: drawn invisible
        CharacterDetailsAction onDetails = {}; // none: the row takes no press
    };

    explicit ActivatedCharacterStack(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The cards in the order they are drawn.
    const QList<CharacterPtr>& shownCards() const { return m_shown; }
    // The box of the card with this id (view coordinates), or a null rect.
    QRectF cardRect(int cardId) const;
    // The card under a point (the topmost one), or none.
    CharacterPtr cardAt(const QPointF& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
    QList<CharacterPtr> m_shown;
    CharacterPtr m_pressedCard;
};

// One activated card: its picture in a rounded box with a shadow, or its points on white
// when it has no picture.
void paintActivatedCharacterCard(QPainter& painter, const QRectF& box, const CharacterCard& card,
                                 QWidget* repaintTarget = nullptr);
