/*
 * Keeps an open dialog's buttons and body matched to its window by connecting handlers to the
 * dialog's scaleChanged and windowResized signals, with the dialog as context so they drop with
 * it.
 */
#include "widgets/dialogs/dialog_rescale.h"

#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/kit/peek_dialog.h"

#include <QPushButton>

void followWindow(DraggablePeekDialog* dialog, std::function<void(const QSize& window)> onWindow)
{
    if (dialog == nullptr) {
        return;
    }
    QObject::connect(dialog, &DraggablePeekDialog::scaleChanged, dialog,
                     [dialog](double scale, double previous) {
                         // A previous scale of zero or less gives no ratio, so the buttons are
                         // left as they are. Example: moving from 1 to 1.5 rescales each action by
                         // 1.5.
                         if (previous > 0) {
                             for (QWidget* action : dialog->actionViews()) {
                                 rescaleDialogButton(qobject_cast<QPushButton*>(action), scale / previous);
                             }
                         }
                     });
    if (onWindow) {
        QObject::connect(dialog, &DraggablePeekDialog::windowResized, dialog, std::move(onWindow));
    }
}

std::function<void(const QSize&)> rebuildWhenScaleChanges(const QSize& builtFor,
                                                          std::function<void(const QSize&)> rebuild)
{
    // The scale alone is the measure compared here.
    return rebuildWhenMeasuresChange<double>(builtFor, dialogScaleForWindow, std::move(rebuild));
}
