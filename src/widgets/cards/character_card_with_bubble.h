#pragma once

#include "models/card_models.h"
#include "widgets/cards/tappable_card.h"

#include <QPointer>

#include <functional>

class CharacterBubbleOverlay;

// A small selectable character card (76 × scale wide, 9 : 14) that, while selected, shows
// a speech bubble above itself with the card's name, cost, points, diamonds and abilities.
// The bubble lives over the whole window: a tap anywhere outside it runs the card's tap
// action, so that the owner can deselect the card. A card built already selected shows no
// bubble until it is deselected and selected again.
class CharacterCardWithBubble : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        CharacterPtr card = {};
        bool selected = false;
        std::function<void()> onTap = {};
        double scale = 1.0;
    };

    explicit CharacterCardWithBubble(Props props, QWidget* parent = nullptr);
    ~CharacterCardWithBubble() override;
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The bubble now shown over the window, or nullptr.
    CharacterBubbleOverlay* bubble() const { return m_bubble; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showBubble();
    void hideBubble();

    Props m_props;
    QPointer<CharacterBubbleOverlay> m_bubble;
    bool m_bubblePending = false;
};

// The bubble's layer over the window: a catcher of every tap and the bubble itself, kept
// above the card while the card moves.
class CharacterBubbleOverlay : public QWidget {
    Q_OBJECT
public:
    CharacterBubbleOverlay(QWidget* card, const CharacterCard& info, double scale,
                           std::function<void()> onTapOutside, QWidget* window);

    QWidget* bubbleView() const { return m_bubble; }
    // The bubble's shift from its centred place, and its tail's offset (= -shift).
    double shift() const { return m_shift; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_card;
    QWidget* m_bubble = nullptr;
    double m_scale;
    double m_shift = 0;
    std::function<void()> m_onTapOutside = {};
    QList<QPointer<QWidget>> m_watched;
};
