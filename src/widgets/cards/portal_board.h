#pragma once

#include "widgets/cards/character_tile.h"

#include <QList>
#include <QWidget>

// A player's portal: the portal art as a blurred mat (1361 : 1007, centred in the view)
// with up to two character tiles on it, the first-player marker at its corner and a green
// frame and glow while it is that player's turn. The view owns its tiles and keeps them
// per slot, so each tile keeps its last card across updates.
// The box of a slot's card (0 or 1) in a portal board of `boardSize` whose cards are
// `cardWidth` wide with their pictures `tileTopPadding` below the tile's top: the picture's
// place, also for an empty slot. The board and the flights landing on it read this one answer.
QRectF portalBoardSlotRect(QSizeF boardSize, double cardWidth, double tileTopPadding, int slot);

class PortalBoard : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QList<CharacterTile::Props> cards = {}; // one per portal slot; beyond the second not drawn
        double cardWidth = 150;
        QString portalArt = {}; // a server-named path: drawn only when it is a safe asset path
        bool highlighted = false;
        bool startingPlayer = false;
        double extraHeight = 0;
    };

    explicit PortalBoard(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The tile of a slot (0 or 1), or nullptr when the slot is empty.
    CharacterTile* cardTile(int slot) const;
    // The mat's box in this view's coordinates.
    QRectF matRect() const;
    // The box of a slot's card picture in this view's coordinates (also for an empty slot:
    // where a card flying in lands, below the padding of the tiles already on the board).
    QRectF slotRect(int slot) const;
    // The first-player marker's box in this view's coordinates (a null rect without it). It
    // lies over the cards: a card under its corner never hides it.
    QRectF markerRect() const;
    QWidget* markerView() const { return m_marker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();
    void prepareSurface();

    Props m_props;
    QList<CharacterTile*> m_tiles;
    QWidget* m_marker;
};

// The part of a card tile at `tile` (board coordinates) that may show: what lies inside the
// mat. A card taller than a small mat is cut at the mat's edge rather than spill over it.
QRect portalTileVisibleRect(const QRectF& mat, const QRect& tile);
