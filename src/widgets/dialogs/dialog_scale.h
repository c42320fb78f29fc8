#pragma once

#include <QSize>

class QWidget;

// The size of the window an in-game dialog opens over (the context's window), and the
// dialogs' scale for it: 1.5 when its shorter side is at least 900, else 1.
QSize dialogWindowSize(const QWidget* context);
double dialogScaleForWindow(const QSize& window);
