/*
 * Gives the size of the window a dialog opens over, or a fixed default without a context, and the
 * dialogs' scale as dialogScaleFor returns it for that size.
 */
#include "widgets/dialogs/dialog_scale.h"

#include "widgets/kit/scale.h"

#include <QWidget>

QSize dialogWindowSize(const QWidget* context)
{
    if (context == nullptr) {
        return QSize(1000, 700);
    }
    const QWidget* window = context->window();
    return window != nullptr ? window->size() : context->size();
}

double dialogScaleForWindow(const QSize& window)
{
    return dialogScaleFor(QSizeF(window));
}
