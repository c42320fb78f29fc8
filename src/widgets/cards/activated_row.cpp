/*
 * Wraps an ActivatedCharacterStack in a scroll area whose content widget holds the stack plus a
 * trailing gap. setRow hands new props to the stack and resizes the content; placeOver then reads
 * that content width to decide whether the thin horizontal bar is shown and where the row sits, so
 * setRow must run before placeOver. The area, its viewport and its content all leave their
 * backgrounds unpainted.
 */
#include "widgets/cards/activated_row.h"

#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ActivatedRow::ActivatedRow(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    applyThinScrollBar(horizontalScrollBar(), QColor::fromRgba(Palette::scrollThumbOnDark));
    m_content = new QWidget;
    m_stack = new ActivatedCharacterStack({}, m_content);
    setWidget(m_content);
    // setWidget() turns the filled background on: it would paint the page's colour over the
    // felt.
    m_content->setAutoFillBackground(false);
    // The content keeps the size setRow gives it instead of being stretched to the viewport, which
    // keeps the gap's scroll extent.
    setWidgetResizable(false);
}

void ActivatedRow::setRow(ActivatedCharacterStack::Props props, double trailingGap)
{
    const bool empty = props.cards.isEmpty();
    m_stack->setProps(std::move(props));
    m_stack->move(0, 0);
    // A negative gap counts as 0, and an empty row gets no gap, so its content is zero wide.
    const double gap = empty ? 0 : std::max(0.0, trailingGap);
    // Example: a 140-wide stack and a 12.5 gap give a content 152.5, so 153, wide.
    m_content->resize(int(std::ceil(m_stack->width() + gap - 1e-6)), m_stack->height());
}

QSize ActivatedRow::contentSize() const
{
    return m_content->size();
}

void ActivatedRow::placeOver(const QRect& cards, int maxBottom)
{
    // Only width decides overflow; the bar is switched on or off on each placement.
    const bool overflow = contentSize().width() > cards.width();
    setHorizontalScrollBarPolicy(overflow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (!overflow) {
        setGeometry(cards);
        return;
    }
    const int bar = kThinScrollBarWidth;
    const int height = cards.height() + bar;
    // The row stays at the cards' top unless its taller height would push its bottom past
    // maxBottom, in which case it moves up by exactly the excess.
    const int top = std::min(cards.top(), maxBottom - height);
    setGeometry(cards.left(), top, cards.width(), height);
}

bool ActivatedRow::barShown() const
{
    return horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void ActivatedRow::wheelEvent(QWheelEvent* event)
{
    // A row only scrolls sideways: an up-and-down wheel moves it too.
    QScrollBar* bar = horizontalScrollBar();
    // With nothing to scroll the event is ignored so the parent can handle the wheel.
    if (bar->maximum() <= bar->minimum()) {
        event->ignore();
        return;
    }
    // The event goes straight to the horizontal bar rather than through QScrollArea's handler;
    // accepting it afterwards keeps it from reaching the parent.
    QCoreApplication::sendEvent(bar, event);
    event->accept();
}
