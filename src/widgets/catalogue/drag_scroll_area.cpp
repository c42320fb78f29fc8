/*
 * Sets up a borderless, transparent scroll area that scrolls only vertically and resizes its
 * content to fit, with the kit's thin scroll bar, and reports whether the shared drag scroller is
 * dragging this very area.
 */
#include "widgets/catalogue/drag_scroll_area.h"

#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"

#include <QScrollBar>

DragScrollArea::DragScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    applyThinScrollBar(verticalScrollBar(), QColor::fromRgba(Palette::scrollThumbOnLight));
}

bool DragScrollArea::isDragging() const
{
    // When install() gives no scroller, no drag is under way, so the answer is false.
    const DragScroller* scroller = DragScroller::install();
    return scroller && scroller->draggedArea() == this;
}
