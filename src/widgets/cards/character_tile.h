#pragma once

#include "models/card_models.h"
#include "widgets/cards/tappable_card.h"

#include <functional>

// Opens the details of a character (a long press on any character card); the card's host
// decides how.
using CharacterDetailsAction = std::function<void(const CharacterPtr&)>;

// A character card of the market, a portal or a dialog. It remembers the last card it was
// given: a market slot that became empty keeps its picture while a flight empties it, but
// takes no tap (only a tile that holds a card of its own is takeable). A tile that never
// had a card reads "Empty".
class CharacterTile : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        CharacterPtr card = {}; // none: an empty slot
        double width = 80;
        double topPadding = 0;
        std::function<void()> onTap = {};        // none: inert (a tap goes through to the view below)
        CharacterDetailsAction onLongPress = {}; // none: no long press
        double opacity = 1.0;                    // 0 while the card is flying in: drawn invisible
    };

    explicit CharacterTile(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The card drawn: the given one, else the one kept from before.
    CharacterPtr shownCard() const { return m_props.card ? m_props.card : m_lastCard; }
    // The picture's box (193 : 300 below the top padding), where flights start and land.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDetails();

    Props m_props;
    CharacterPtr m_lastCard;
};
