/*
 * Lays out one portal: a mat, up to two character tiles placed on it and a first-player marker
 * above them. setProps keeps the child tiles in step with the cards (deleting extras, updating
 * kept ones, creating new ones), fixes the height from portalSurfaceMetrics and places the tiles.
 * portalMatLayout is worked out again from the current size wherever a box is needed, so a resize
 * only re-places the tiles and prepares the mat again. Tiles that stick out of the mat are masked
 * to it, and the marker is raised over them after every placement.
 */
#include "widgets/cards/portal_board.h"

#include "services/assets/asset_service.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/stacking.h"

#include <QPainter>

#include <cmath>
#include <tuple>

namespace {

// The first-player marker, a layer of its own above the card tiles.
class PortalMarker : public QWidget {
public:
    explicit PortalMarker(QWidget* parent) : QWidget(parent)
    {
        // The marker takes no tap; a tap over it reaches what lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden until setProps finds a starting player.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Contain keeps the marker's proportions inside its box, with square corners.
        paintRoundedAsset(painter, QRectF(rect()), AssetService::kFirstPlayerMarker, ImageFit::Contain, 0);
    }
};

} // namespace

QRect portalTileVisibleRect(const QRectF& mat, const QRect& tile)
{
    // Whole pixels inside the mat, so that a clip never eats into a card that fits.
    const QRect inside(int(std::ceil(mat.left() - 1e-6)), int(std::ceil(mat.top() - 1e-6)),
                       int(std::floor(mat.right() + 1e-6)) - int(std::ceil(mat.left() - 1e-6)),
                       int(std::floor(mat.bottom() + 1e-6)) - int(std::ceil(mat.top() - 1e-6)));
    // A tile wholly inside gives back its own geometry, which placeTiles reads as "no mask". With
    // a mat from 10.5 to 200.5, the inside runs from 11 over a width of 189, so pixel columns 11
    // to 199.
    return inside.intersected(tile);
}

QRectF portalBoardSlotRect(QSizeF boardSize, double cardWidth, double tileTopPadding, int slot)
{
    // Works from a given board size, with no board widget, and gives a null rect for a slot
    // outside the layout.
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(cardWidth, 0);
    const PortalMatLayout layout = portalMatLayout(boardSize, cardWidth, metrics.cardTop, metrics.markerSide);
    if (slot < 0 || slot >= layout.cardSlots.size())
        return {};
    const QRectF box = layout.cardSlots[slot].translated(layout.mat.topLeft());
    // The box below the padding has the tile's picture height, matching
    // CharacterTile::pictureRect.
    return QRectF(box.left(), box.top() + tileTopPadding, box.width(),
                  cardHeightFor(cardWidth, kCharacterTileRatio));
}

PortalBoard::PortalBoard(Props props, QWidget* parent) : QWidget(parent)
{
    m_marker = new PortalMarker(this);
    // Fixed vertically, since setProps fixes the height from the card width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setProps(std::move(props));
}

void PortalBoard::setProps(Props props)
{
    // What the board's own paint reads (its cards repaint themselves): a room state that
    // leaves it as it was repaints nothing.
    const auto look = [](const Props& p) {
        return std::make_tuple(p.cardWidth, p.extraHeight, p.portalArt, p.highlighted);
    };
    // Compared before m_props is replaced, so the old look is still there to compare with.
    const bool repaint = look(props) != look(m_props);
    m_props = std::move(props);
    // Only the first two cards get a tile; further cards are not drawn.
    const int shown = int(std::min<qsizetype>(2, m_props.cards.size()));
    while (m_tiles.size() > shown) {
        delete m_tiles.takeLast();
    }
    for (int i = 0; i < shown; ++i) {
        if (i < m_tiles.size()) {
            m_tiles[i]->setProps(m_props.cards[i]);
        } else {
            // A child created after the board is shown stays hidden unless shown.
            auto* tile = new CharacterTile(m_props.cards[i], this);
            tile->show();
            m_tiles << tile;
        }
    }
    m_marker->setVisible(m_props.startingPlayer);
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight);
    // A negative height from the metrics gives a height of 0.
    setFixedHeight(int(std::ceil(std::max(0.0, metrics.height) - 1e-6)));
    updateGeometry();
    // Placed on every call, as new tiles or a new padding or width change where they sit.
    placeTiles();
    if (repaint) {
        prepareSurface();
        update();
    }
}

CharacterTile* PortalBoard::cardTile(int slot) const
{
    // Out of range or an unshown slot gives nullptr.
    return slot >= 0 && slot < m_tiles.size() ? m_tiles[slot] : nullptr;
}

QSize PortalBoard::sizeHint() const
{
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight);
    // The preferred width is the mat's ratio times the height.
    return QSize(int(std::ceil(metrics.height * kPortalMatRatio)), int(std::ceil(metrics.height)));
}

QSize PortalBoard::minimumSizeHint() const
{
    // The width may shrink to 0; tiles that then stick out of the mat are masked.
    return QSize(0, sizeHint().height());
}

QRectF PortalBoard::matRect() const
{
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight);
    return portalMatLayout(QSizeF(size()), m_props.cardWidth, metrics.cardTop, metrics.markerSide).mat;
}

QRectF PortalBoard::slotRect(int slot) const
{
    // Every tile of a board carries the same padding; an empty slot takes the other tile's.
    double padding = 0;
    if (!m_props.cards.isEmpty())
        padding = m_props.cards.value(slot, m_props.cards.first()).topPadding;
    return portalBoardSlotRect(QSizeF(size()), m_props.cardWidth, padding, slot);
}

QRectF PortalBoard::markerRect() const
{
    if (!m_props.startingPlayer)
        return {};
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight);
    const PortalMatLayout layout =
        portalMatLayout(QSizeF(size()), m_props.cardWidth, metrics.cardTop, metrics.markerSide);
    // With no room for a mat there is no marker box.
    if (layout.mat.isEmpty())
        return {};
    return layout.marker.translated(layout.mat.topLeft());
}

void PortalBoard::resizeEvent(QResizeEvent*)
{
    placeTiles();
    // A new size changes the mat, so its blurred art is prepared again.
    prepareSurface();
}

void PortalBoard::prepareSurface()
{
    // The blurred mats of a table's boards are made side by side before its first paint.
    const QRectF mat = matRect();
    // An empty mat has nothing to prepare, which the paint mirrors by drawing nothing.
    if (!mat.isEmpty()) {
        preparePortalArt(mat.size(), m_props.portalArt,
                         portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight).cornerRadius,
                         devicePixelRatioF());
    }
}

void PortalBoard::placeTiles()
{
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight);
    const PortalMatLayout layout =
        portalMatLayout(QSizeF(size()), m_props.cardWidth, metrics.cardTop, metrics.markerSide);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const QRectF box = layout.cardSlots[i].translated(layout.mat.topLeft());
        CharacterTile* tile = m_tiles[i];
        // Centred in a box of the card width.
        const double x = box.left() + (box.width() - tile->width()) / 2.0;
        tile->move(int(std::lround(x)), int(std::lround(box.top())));
        const QRect shown = portalTileVisibleRect(layout.mat, tile->geometry());
        // A tile wholly inside the mat drops any old mask; otherwise the mask keeps only the part
        // inside, in the tile's coordinates.
        if (shown == tile->geometry())
            tile->clearMask();
        else
            tile->setMask(QRegion(shown.translated(-tile->pos())));
    }
    const QRectF marker = markerRect();
    if (!marker.isEmpty())
        m_marker->setGeometry(marker.toAlignedRect());
    // Raised after every placement, so tiles created since the last one never cover the marker.
    raiseOverSiblings(m_marker);
}

void PortalBoard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PortalSurfaceMetrics metrics = portalSurfaceMetrics(m_props.cardWidth, m_props.extraHeight);
    const QRectF mat = matRect();
    // With no room for a mat the board paints nothing.
    if (mat.isEmpty()) {
        return;
    }
    paintPortalSurface(painter, mat, m_props.portalArt, metrics.cornerRadius, m_props.highlighted);
}
