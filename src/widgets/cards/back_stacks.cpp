/*
 * Implements two face-down card stacks: a fan of character backs for diamonds and a row or column
 * of pearl backs for a hidden hand. Each view stores its props, takes a fixed size from its layout
 * function, and calls prepareBackStack then update only when a field that shapes the stack
 * changed. Layouts are recomputed at each query and paint rather than stored, so every answer
 * reflects the current props.
 */
#include "widgets/cards/back_stacks.h"

#include "services/assets/asset_service.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/peek_dialog.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
QSize ceilSize(const QSizeF& size)
{
    // The epsilon stops a value that is whole up to rounding error from gaining a pixel: 52.5
    // becomes 53, while 51.0000001 stays 51.
    return QSize(int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6)));
}
} // namespace

DiamondCardStack::DiamondCardStack(Props props, QWidget* parent) : QWidget(parent)
{
    DraggablePeekDialog::markImage(this);
    setProps(std::move(props));
}

void DiamondCardStack::setProps(Props props)
{
    // A room state that leaves the stack as it was repaints nothing.
    const bool repaint = props.count != m_props.count || props.visibleCount != m_props.visibleCount ||
                         props.cardWidth != m_props.cardWidth;
    // The change test above must compare with m_props before it is overwritten here.
    m_props = std::move(props);
    const StackLayout layout = diamondStackLayout(m_props.count, m_props.visibleCount, m_props.cardWidth);
    // The size is set even without a repaint; with count 3, none visible and width 31 the reserve
    // box is 51 × 52.5, so 51 × 53.
    setFixedSize(ceilSize(layout.size));
    if (repaint) {
        // Preparation runs before update() so the next paintEvent can use it; the third argument
        // scales with the card width, 5 at width 31, and matches the one paintEvent passes.
        prepareBackStack(layout, AssetService::kCharacterBack, 5.0 * m_props.cardWidth / 31.0,
                         devicePixelRatioF());
        update();
    }
}

int DiamondCardStack::drawnCount() const
{
    // At most eight, and zero while every card is still flying in.
    return int(diamondStackLayout(m_props.count, m_props.visibleCount, m_props.cardWidth).cards.size());
}

void DiamondCardStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StackLayout layout = diamondStackLayout(m_props.count, m_props.visibleCount, m_props.cardWidth);
    paintBackStack(painter, layout, AssetService::kCharacterBack, 5.0 * m_props.cardWidth / 31.0);
}

PearlBackStack::PearlBackStack(Props props, QWidget* parent) : QWidget(parent)
{
    // The pearl stack never takes the mouse, so presses reach whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProps(std::move(props));
}

void PearlBackStack::setProps(Props props)
{
    // A room state that leaves the stack as it was repaints nothing.
    const bool repaint = props.count != m_props.count || props.drawnCount != m_props.drawnCount ||
                         props.cardWidth != m_props.cardWidth || props.horizontal != m_props.horizontal;
    m_props = std::move(props);
    const StackLayout layout =
        pearlBackStackLayout(m_props.count, m_props.drawnCount, m_props.cardWidth, m_props.horizontal);
    setFixedSize(ceilSize(layout.size));
    if (repaint) {
        prepareBackStack(layout, AssetService::kPearlBack, 5.0 * m_props.cardWidth / 31.0,
                         devicePixelRatioF());
        update();
    }
}

bool PearlBackStack::isLandingPlace() const
{
    // False only when count is below 1.
    return pearlBackStackLayout(m_props.count, m_props.drawnCount, m_props.cardWidth, m_props.horizontal)
        .keyed;
}

QRectF PearlBackStack::nextCardRect() const
{
    const StackLayout layout =
        pearlBackStackLayout(m_props.count, m_props.drawnCount, m_props.cardWidth, m_props.horizontal);
    const double w = m_props.cardWidth;
    // The same 31 : 48 height the layout uses.
    const double h = 48.0 * w / 31.0;
    // With no backs drawn, whether the count is below 1 or all are still flying in, the next pearl
    // aims at a full card box at the origin.
    if (layout.cards.isEmpty()) {
        return QRectF(0, 0, w, h);
    }
    // Otherwise it aims at the box of the last drawn back.
    return layout.cards.last();
}

void PearlBackStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StackLayout layout =
        pearlBackStackLayout(m_props.count, m_props.drawnCount, m_props.cardWidth, m_props.horizontal);
    paintBackStack(painter, layout, AssetService::kPearlBack, 5.0 * m_props.cardWidth / 31.0);
}
