#pragma once

#include "widgets/kit/drag_scroll.h"

#include <QScrollArea>

// A transparent vertical scroll area with the kit's thin bar. It scrolls by the mouse
// wheel and, like every area of the program, by dragging its content (DragScroller); a
// press that moves less than the slop is left as it was.
class DragScrollArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kDragSlop = DragScroller::kSlop;

    explicit DragScrollArea(QWidget* parent = nullptr);

    // True while a drag is scrolling the content.
    bool isDragging() const;
};
