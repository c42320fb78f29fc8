#pragma once
// Where the microphone mark sits on a player's name, in my area and on an opponent's panel
// alike: at the name's end as a mark on it, its right edge 12 beyond the end of the shown
// name and its top 4 above the name's top.

#include <QRectF>
#include <QSizeF>

// `nameTopLeft`: the name's top-left corner; `shownNameWidth`: the width of the name as
// drawn (elided when it is); `mark`: the mark's size.
QRectF nameMarkRect(QPointF nameTopLeft, double shownNameWidth, QSizeF mark);
