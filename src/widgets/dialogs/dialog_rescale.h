#pragma once

#include <QSize>

#include <functional>

class DraggablePeekDialog;

// Keeps an open dialog at the scale of its window. The frame follows the window by itself;
// when the window crosses the scale threshold this redraws the dialog's buttons at the new
// size and calls `rebuildBody` with the window's new size, which rebuilds the body at the
// new scale and width and keeps what the user has chosen so far.
void followWindowScale(DraggablePeekDialog* dialog, std::function<void(const QSize& window)> rebuildBody);
