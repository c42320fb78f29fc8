#pragma once

#include "models/card_models.h"
#include "widgets/cards/tappable_card.h"

#include <QJsonObject>

#include <functional>

// The views of single pearls: a market slot, a pearl of a hand that can be selected, and
// the value tile of a wild pearl. They hold no game logic: a caller that wants a pearl to
// be inert passes no tap action. Each view is as big as its width says (pearl 43 : 69).

// A market slot: the pearl's face, or "-" on an empty slot (which never takes a tap).
class MarketPearlTile : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        PearlPtr card = {};               // none: an empty slot
        std::function<void()> onTap = {}; // none: inert
        double width = 60;
        double opacity = 1.0; // 0 while a flight leaves or refills the slot: drawn invisible
    };

    explicit MarketPearlTile(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The face's box inside the tile (where a flight starts or lands).
    QRectF faceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};

// A pearl of a hand: a card 4 inside the tile; selected, it is filled and framed in
// brown around the picture.
class HandPearlTile : public TappableCard {
    Q_OBJECT
public:
    struct Props {
        PearlPtr card = {};
        bool selected = false;
        std::function<void()> onTap = {}; // none: inert
        double width = 84;
        double opacity = 1.0; // 0 while the pearl is flying in: drawn invisible and inert
    };

    explicit HandPearlTile(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    QRectF faceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};

// Paints a hand pearl tile's look into `tile` (shared with the stacked hand).
void paintHandPearlTile(QPainter& painter, const QRectF& tile, const PearlCard& card, bool selected,
                        bool pressed = false);

// The value a wild pearl of an activated character stands for ("?", "2/5", "3"); never
// takes a tap.
class BonusPearlTile : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QJsonObject wildPearl = {};
        double scale = 1.0;
    };

    explicit BonusPearlTile(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};
