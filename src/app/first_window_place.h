#pragma once

#include <QRect>
#include <QSize>

// The size the window opens at when the screen has room for it.
inline constexpr QSize kFirstWindowSize{1280, 800};

// Where the program's window first opens on a screen whose area free of panels and docks
// is `available`.
struct FirstWindowPlace {
    QRect geometry;
    // The window could not keep its own size: it is shown maximised as well, so that a
    // window manager fits its frame into the area too.
    bool maximised = false;
};

// kFirstWindowSize centred in `available` where it fits; each side that does not fit takes
// the area's length instead, never less than `least` (the window's minimum size). An empty
// area (no screen known) keeps kFirstWindowSize at the origin.
FirstWindowPlace firstWindowPlace(const QRect& available, QSize least);
