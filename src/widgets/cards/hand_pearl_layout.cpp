/*
 * Shows a hand as a scrolling vertical stack whose only state besides the props is the scroll
 * offset. Every box query and the paint rebuild the layout from the width, the hand's size and the
 * back count through handPearlLayout, so they always agree with each other. setProps fixes the
 * width, asks the parent layout to reread the height hint and clamps the scroll to the new
 * overflow. Boxes given out are shifted up by the scroll, so callers get view coordinates.
 */
#include "widgets/cards/hand_pearl_layout.h"

#include "services/assets/asset_service.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/kit/peek_dialog.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

HandPearlLayout::HandPearlLayout(Props props, QWidget* parent) : QWidget(parent)
{
    DraggablePeekDialog::markImage(this);
    setProps(std::move(props));
}

void HandPearlLayout::setProps(Props props)
{
    m_props = std::move(props);
    setFixedWidth(int(std::ceil(m_props.width - 1e-6)));
    updateGeometry();
    // A smaller hand shrinks the stack: a scroll of 80 on a stack that now overflows by 30 falls
    // back to 30.
    clampScroll();
    update();
}

QSizeF HandPearlLayout::stackSize() const
{
    return handPearlLayout(m_props.width, int(m_props.hand.size()), m_props.backCount).size;
}

QSize HandPearlLayout::sizeHint() const
{
    const QSizeF size = stackSize();
    return QSize(int(std::ceil(m_props.width - 1e-6)), int(std::ceil(size.height() - 1e-6)));
}

QRectF HandPearlLayout::cardRect(int index) const
{
    const StackLayout layout = handPearlLayout(m_props.width, int(m_props.hand.size()), m_props.backCount);
    // The layout holds the back count's boxes when backs are shown, so the index is checked
    // against the layout, not the hand; out of range gives a null rect, which placedCard turns
    // into none.
    if (index < 0 || index >= layout.cards.size()) {
        return {};
    }
    return layout.cards[index].translated(0, -m_scroll);
}

std::optional<QRectF> HandPearlLayout::placedCard(int index) const
{
    const QRectF card = cardRect(index);
    return card.isNull() ? std::nullopt : std::optional<QRectF>(card);
}

QRectF HandPearlLayout::pearlRect(int pearlId) const
{
    // While backs are drawn no face is placed, so no pearl id has a box.
    if (m_props.backCount > 0) {
        return {};
    }
    for (int i = 0; i < m_props.hand.size(); ++i) {
        if (m_props.hand[i] && m_props.hand[i]->id == pearlId) {
            return cardRect(i);
        }
    }
    return {};
}

void HandPearlLayout::clampScroll()
{
    // A stack that fits gives an overflow of 0, pinning the scroll to 0.
    const double overflow = std::max(0.0, stackSize().height() - height());
    m_scroll = std::clamp(m_scroll, 0.0, overflow);
}

void HandPearlLayout::resizeEvent(QResizeEvent*)
{
    clampScroll();
}

void HandPearlLayout::wheelEvent(QWheelEvent* event)
{
    const double before = m_scroll;
    // One wheel notch (120 units) moves the stack 40 pixels; turning the wheel down raises the
    // offset.
    m_scroll -= event->angleDelta().y() / 120.0 * 40.0;
    clampScroll();
    if (m_scroll != before) {
        update();
        event->accept();
    } else {
        // Left unaccepted when the scroll is at an end, so the wheel event goes on to the parent.
        event->ignore();
    }
}

void HandPearlLayout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StackLayout layout = handPearlLayout(m_props.width, int(m_props.hand.size()), m_props.backCount);
    painter.translate(0, -m_scroll);
    for (int i = 0; i < layout.cards.size(); ++i) {
        const QRectF box = layout.cards[i];
        if (m_props.backCount > 0) {
            paintRoundedAsset(painter, box, AssetService::kPearlBack, ImageFit::Fill, kCardCornerRadius);
            continue;
        }
        const PearlPtr& pearl = m_props.hand[i];
        // A hidden pearl leaves its place empty but keeps its slot, so the others don't shift when
        // it lands.
        if (!pearl || m_props.hiddenIds.contains(pearl->id)) {
            continue;
        }
        // Each card is an unselected hand tile of the stack's width.
        const HandPearlTileGeometry g = handPearlTileGeometry(m_props.width, false);
        paintHandPearlTile(painter, QRectF(box.topLeft(), g.size), *pearl, false);
    }
}
