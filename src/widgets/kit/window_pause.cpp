/*
 * Answers the desktop pause rule from the window's minimised and shown state.
 */
#include "widgets/kit/window_pause.h"

#include <QWidget>

bool windowCountsAsPaused(const QWidget& window)
{
    return window.isMinimized() || !window.isVisible();
}
