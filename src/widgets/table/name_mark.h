#pragma once
// Where the microphone mark sits on a player's name, in my area and on an opponent's panel
// alike: at the name's end as a mark on it, its right edge 12 beyond the end of the shown
// name and its top 4 above the name's top, but never above `minTop`.

#include <QRectF>
#include <QSizeF>

// `nameTopLeft`: the name's top-left corner; `shownNameWidth`: the width of the name as
// drawn (elided when it is); `mark`: the mark's size; `minTop`: the top of the view the mark
// is drawn in. A name that stands at that top (an opponent's at the window's top edge) has no
// room for the mark 4 above it; the mark then sits at that top instead of being cut off.
QRectF nameMarkRect(QPointF nameTopLeft, double shownNameWidth, QSizeF mark, double minTop = 0);
