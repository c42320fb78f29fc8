/*
 * Maps a widget to its scale factor by the size of its top-level window.
 */
#include "widgets/kit/scale.h"

#include <QWidget>

double windowScaleFactor(const QWidget* widget, ScaleGroup group)
{
    if (widget == nullptr) {
        return 1.0;
    }
    const QWidget* top = widget->window();
    return scaleFactorFor(QSizeF(top != nullptr ? top->size() : widget->size()), group);
}
