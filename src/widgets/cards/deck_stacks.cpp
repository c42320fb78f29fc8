/*
 * Draws the two draw decks as one fixed-size tappable view, with the card ratio and back picture
 * fixed by each subclass's constructor. setProps stores the props, sizes the view to the deck's
 * shape plus the overhang and hands the tap to TappableCard. Only a change of width or dry look
 * prepares the stack picture again and repaints. The paint draws either the outlined place or the
 * stacked backs, then the pressed wash over the shape.
 */
#include "widgets/cards/deck_stacks.h"

#include "services/assets/asset_service.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"

#include <QPainter>

#include <cmath>

DeckStack::DeckStack(double ratio, QString backPath, Props props, QWidget* parent)
    : TappableCard(parent), m_ratio(ratio), m_backPath(std::move(backPath))
{
    setProps(std::move(props));
}

void DeckStack::setProps(Props props)
{
    // The paint reads only the width and the dry look: a new tap alone repaints nothing.
    const bool repaint = props.width != m_props.width || props.empty != m_props.empty;
    m_props = std::move(props);
    const QRectF shape = shapeRect();
    // The 1e-6 stops float noise from adding a pixel: a shape 60.0000001 wide plus the overhang
    // gives 64, not 65, while a shape 60.4 wide still gives 65.
    setFixedSize(int(std::ceil(shape.width() + kDeckOverhang - 1e-6)),
                 int(std::ceil(shape.height() + kDeckOverhang - 1e-6)));
    // Set on every call, so a new tap takes effect even though it repaints nothing.
    setActions(m_props.onTap, {});
    if (repaint) {
        // Prepared only when the look changed, and before update(), so the paint finds the stack
        // picture ready.
        prepareDeckStack(shape.size(), m_backPath, devicePixelRatioF());
        update();
    }
}

QRectF DeckStack::shapeRect() const
{
    return QRectF(0, 0, m_props.width, cardHeightFor(m_props.width, m_ratio));
}

void DeckStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF shape = shapeRect();
    if (m_props.empty)
        paintEmptyDeck(painter, shape);
    else
        paintDeckStack(painter, shape, m_backPath);
    if (isPressed()) {
        paintPressedWash(painter, shape, kCardCornerRadius);
    }
}

PearlDeckStack::PearlDeckStack(Props props, QWidget* parent)
    : DeckStack(kPearlFaceRatio, AssetService::kPearlBack, std::move(props), parent)
{
}

CardDeckStack::CardDeckStack(Props props, QWidget* parent)
    : DeckStack(kCharacterDeckRatio, AssetService::kCharacterBack, std::move(props), parent)
{
}
