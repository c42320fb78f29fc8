#pragma once

#include "models/card_models.h"
#include "widgets/cards/tappable_card.h"

#include <functional>

// Opens the details of a character (a long press on any character card); the card's host
// decides how.
using CharacterDetailsAction = std::function<void(const CharacterPtr&)>;

// Whether a tile given no card goes on drawing the last card it held: only while it is drawn
// invisible, that is while a flight that empties its place is under way (the flight measures
// the picture's box). Once it shows again, an empty place is drawn empty.
bool characterTileKeepsLastCard(double opacity);

// A character card of the market, a portal or a dialog. A market slot that became empty keeps
// the last card's picture box while a flight empties it, and takes no tap (only a tile that
// holds a card of its own is takeable); shown again, it reads "Empty", as a tile that never
// had a card does.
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

    // The card drawn: the given one, else the one kept while the tile is hidden.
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
