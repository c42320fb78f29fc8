#pragma once

#include <QString>

class QWidget;

// Start-up figures for the start-up benchmark: with VENDRAL_STARTUP_TIMING set in the
// environment, the program writes "vendral-startup: <mark> <ms>" lines to stdout, the
// milliseconds counted from the start routine. Without it nothing is measured or written.
namespace StartupTiming {
void begin();
bool enabled();
// Writes the mark now.
void mark(const char* name);
// Writes the mark once, after the first paint of `widget`.
void markFirstPaint(QWidget* widget, const char* name);
} // namespace StartupTiming
