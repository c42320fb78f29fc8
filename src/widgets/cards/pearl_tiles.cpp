/*
 * Implements the single-pearl views. The market slot and the hand tile are TappableCards whose
 * setProps size the view from the width, choose the tap action and repaint; the bonus tile ignores
 * the mouse and only paints its label. The market slot compares a tuple of what it paints before
 * and after, so an unchanged room state neither repaints nor prepares its face again; the hand
 * tile repaints on every call. paintHandPearlTile holds the hand tile's look so that HandPearlTile
 * and the stacked hand draw a pearl the same way.
 */
#include "widgets/cards/pearl_tiles.h"

#include "widgets/cards/card_painters.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QPainter>

#include <cmath>
#include <tuple>

namespace {

QSize ceilSize(const QSizeF& size)
{
    // Subtracting 1e-6 keeps float noise from adding a pixel: 60.0000001 gives 60, while 60.4
    // still gives 61.
    return QSize(int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6)));
}

// A hidden (flying-in) hand pearl takes no tap.
std::function<void()> liveAction(const std::function<void()>& action, double opacity)
{
    // Any opacity of 0 or below drops the action.
    return opacity > 0 ? action : std::function<void()>();
}

const QColor kSelectedFill = QColor::fromRgba(Palette::selectedFill);
const QColor kSelectedBorder = QColor::fromRgba(Palette::brown);

} // namespace

MarketPearlTile::MarketPearlTile(Props props, QWidget* parent) : TappableCard(parent)
{
    setProps(std::move(props));
}

void MarketPearlTile::setProps(Props props)
{
    // What the paint reads: a room state that leaves it as it was repaints nothing.
    const auto look = [](const Props& p) {
        // Holds the pearl's value and swap flag rather than the pointer, so a new pearl object
        // with the same face repaints nothing.
        return std::make_tuple(bool(p.card), p.card ? p.card->value : 0, p.card && p.card->swap, p.width,
                               p.opacity);
    };
    const auto before = look(m_props);
    m_props = std::move(props);
    setFixedSize(ceilSize(QSizeF(m_props.width, cardHeightFor(m_props.width, kPearlFaceRatio))));
    // A market slot hidden by a flight stays takeable: whoever places the tile decides.
    setActions(m_props.card ? m_props.onTap : std::function<void()>(), {});
    if (look(m_props) != before) {
        // Made side by side with the rest of the table's cards before its first paint.
        if (m_props.card && m_props.opacity > 0) {
            preparePearlFace(faceRect().size(), devicePixelRatioF(), m_props.card->value, m_props.card->swap);
        }
        update();
    }
}

QRectF MarketPearlTile::faceRect() const
{
    return QRectF(0, 0, m_props.width, cardHeightFor(m_props.width, kPearlFaceRatio));
}

void MarketPearlTile::paintEvent(QPaintEvent*)
{
    // Returning early also skips the pressed wash, so a hidden slot shows no press.
    if (m_props.opacity <= 0) {
        return;
    }
    QPainter painter(this);
    // Opacities above 1 are drawn fully opaque.
    painter.setOpacity(std::min(1.0, m_props.opacity));
    const QRectF face = faceRect();
    if (!m_props.card) {
        painter.setPen(QColor::fromRgba(Palette::highlight(160)));
        painter.setFont(appFont(14, 700));
        painter.drawText(face, Qt::AlignCenter, QStringLiteral("-"));
        return;
    }
    paintPearlFace(painter, face, m_props.card->value, m_props.card->swap);
    if (isPressed()) {
        paintPressedWash(painter, face, kCardCornerRadius);
    }
}

void paintHandPearlTile(QPainter& painter, const QRectF& tile, const PearlCard& card, bool selected,
                        bool pressed)
{
    const HandPearlTileGeometry g = handPearlTileGeometry(tile.width(), selected);
    // The geometry's boxes are relative to the tile's origin; moving them to the tile's top-left
    // lets the stacked hand paint a tile at any place in its stack.
    const QRectF cardBox = g.card.translated(tile.topLeft());
    if (selected) {
        PanelStyle style;
        style.fill = kSelectedFill;
        style.border = kSelectedBorder;
        style.borderWidth = 3;
        style.radius = kCardCornerRadius;
        style.shadows = elevationShadows(4);
        // save and restore keep the antialiasing to the panel, leaving the face and wash painted
        // as the caller set up.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanel(painter, cardBox, style);
        painter.restore();
    }
    // The picture box comes from the selected or unselected geometry, so selecting can move the
    // face inside the tile.
    paintPearlFace(painter, g.picture.translated(tile.topLeft()), card.value, card.swap);
    if (pressed) {
        paintPressedWash(painter, cardBox, kCardCornerRadius);
    }
}

HandPearlTile::HandPearlTile(Props props, QWidget* parent) : TappableCard(parent)
{
    setProps(std::move(props));
}

void HandPearlTile::setProps(Props props)
{
    m_props = std::move(props);
    // Sized from the unselected geometry, so selecting never resizes the tile; only the boxes
    // inside it change.
    setFixedSize(ceilSize(handPearlTileGeometry(m_props.width, false).size));
    // No card or a hidden tile (opacity 0 or below) leaves the tile without a tap.
    setActions(m_props.card ? liveAction(m_props.onTap, m_props.opacity) : std::function<void()>(), {});
    update();
}

QRectF HandPearlTile::faceRect() const
{
    // Follows the selection, as the paint does, so a flight lands where the face is drawn.
    return handPearlTileGeometry(m_props.width, m_props.selected).picture;
}

void HandPearlTile::paintEvent(QPaintEvent*)
{
    if (m_props.opacity <= 0 || !m_props.card) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(std::min(1.0, m_props.opacity));
    // The tile is the view's own width and height, so the painted card matches the size set in
    // setProps.
    paintHandPearlTile(painter, QRectF(0, 0, m_props.width, height()), *m_props.card, m_props.selected,
                       isPressed());
}

BonusPearlTile::BonusPearlTile(Props props, QWidget* parent) : QWidget(parent)
{
    // Lets every tap go through to the view below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProps(std::move(props));
}

void BonusPearlTile::setProps(Props props)
{
    m_props = std::move(props);
    // The size comes from the scale alone; the wild pearl changes only the label.
    setFixedSize(ceilSize(bonusPearlTileGeometry(m_props.scale).size));
    update();
}

QString BonusPearlTile::label() const
{
    return bonusPearlLabel(m_props.wildPearl);
}

void BonusPearlTile::paintEvent(QPaintEvent*)
{
    const double s = m_props.scale;
    const HandPearlTileGeometry g = bonusPearlTileGeometry(s);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(Palette::iceBlue);
    style.border = QColor::fromRgba(Palette::green);
    // Border and text inset grow with the scale; the corner radius stays kCardCornerRadius.
    style.borderWidth = 2 * s;
    style.radius = kCardCornerRadius;
    style.shadows = elevationShadows(1);
    paintPanel(painter, g.card, style);
    // The text box is the card less 4 × scale on each side, for example 8 narrower in all at scale
    // 1.
    paintFittedText(painter, g.card.adjusted(4 * s, 0, -4 * s, 0), label(), appFont(42 * s, 900),
                    QColor::fromRgba(Palette::pearlBonusText));
}
