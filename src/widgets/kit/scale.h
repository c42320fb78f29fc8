#pragma once

#include <QSize>
#include <QSizeF>

class QWidget;

// Views scale their measures once per layout from the shorter side of the area they
// are given: large windows (shorter side at least 900 logical pixels) get a bigger
// factor. The table, home screen and rankings use 1.35; dialogs, carousels and the
// player-choosing overlay use 1.5.
inline constexpr double kLargeWindowShortSide = 900.0;
inline constexpr double kTableLargeScale = 1.35;
inline constexpr double kDialogLargeScale = 1.5;

enum class ScaleGroup { Table, Dialog };

inline bool isLargeWindow(QSizeF area)
{
    return qMin(area.width(), area.height()) >= kLargeWindowShortSide;
}

inline double scaleFactorFor(QSizeF area, ScaleGroup group)
{
    if (!isLargeWindow(area)) {
        return 1.0;
    }
    return group == ScaleGroup::Table ? kTableLargeScale : kDialogLargeScale;
}

inline double tableScaleFor(QSizeF area)
{
    return scaleFactorFor(area, ScaleGroup::Table);
}
inline double dialogScaleFor(QSizeF area)
{
    return scaleFactorFor(area, ScaleGroup::Dialog);
}

// The factor for the window a widget is in (the widget's own size when it has no
// window yet).
double windowScaleFactor(const QWidget* widget, ScaleGroup group);
