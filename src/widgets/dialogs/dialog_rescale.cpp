#include "widgets/dialogs/dialog_rescale.h"

#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/kit/peek_dialog.h"

#include <QPushButton>

void followWindowScale(DraggablePeekDialog* dialog, std::function<void(const QSize& window)> rebuildBody)
{
    if (dialog == nullptr) {
        return;
    }
    QObject::connect(dialog, &DraggablePeekDialog::scaleChanged, dialog,
                     [dialog, rebuildBody = std::move(rebuildBody)](double scale, double previous) {
                         if (previous > 0) {
                             for (QWidget* action : dialog->actionViews()) {
                                 rescaleDialogButton(qobject_cast<QPushButton*>(action), scale / previous);
                             }
                         }
                         if (rebuildBody) {
                             const QWidget* window = dialog->parentWidget();
                             rebuildBody(window != nullptr ? window->size() : dialog->size());
                         }
                     });
}
