#pragma once

#include "widgets/kit/drag_scroll.h"

#include <QScrollArea>

// A transparent vertical scroll area with the kit's thin bar. It scrolls by the mouse
// wheel and, like every area of the program, by dragging its content (DragScroller); a
// press that moves less than the platform's drag distance is left as it was: a click.
class DragScrollArea : public QScrollArea {
    Q_OBJECT
public:
    static int dragDistance() { return DragScroller::dragDistance(); }

    explicit DragScrollArea(QWidget* parent = nullptr);

    // True while a drag is scrolling the content.
    bool isDragging() const;
};
