#pragma once
// The program's scroll bar: a thin rounded handle on a clear groove, without arrows, in a
// colour that reads on the view's background. The platform's bar is wide, light and boxed,
// and stands out on the dark drawers and the warm panels alike.

#include <QColor>
#include <QString>

class QScrollBar;

inline constexpr int kThinScrollBarWidth = 6;

// The style sheet of the thin bar for one orientation.
QString thinScrollBarStyle(Qt::Orientation orientation, const QColor& handle);
// Gives `bar` the thin look with `handle` for its handle.
void applyThinScrollBar(QScrollBar* bar, const QColor& handle);
