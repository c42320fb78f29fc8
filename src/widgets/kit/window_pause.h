#pragma once

class QWidget;

// The one rule for "the application is paused" on the desktop: its window is minimised or
// not shown. A desktop never reports the suspended or hidden application states, and losing
// the focus is not a pause.
bool windowCountsAsPaused(const QWidget& window);
