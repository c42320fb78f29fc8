#pragma once

#include "models/card_models.h"
#include "widgets/cards/tappable_card.h"

#include <functional>

// A 70 × scale wide character card with a selection frame, for the swap and placement
// dialogs; an empty slot reads "Empty". A long press opens the card's details.
class SelectableCharacterTile : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        CharacterPtr card = {}; // none: an empty slot
        bool selected = false;
        std::function<void()> onTap = {}; // none: inert
        double scale = 1.0;
    };

    explicit SelectableCharacterTile(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};
