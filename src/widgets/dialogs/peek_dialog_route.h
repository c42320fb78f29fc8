#pragma once

#include "widgets/kit/peek_dialog.h"

#include <QCoroTask>

#include <optional>

// Opens an already built dialog panel as a peek-through route. A plain function, not a
// coroutine: the dialogs' openers build their panel first and await this, so no builder
// temporary lives across the wait (g++ 12 destroys such temporaries of a co_await
// expression twice).
template <class T>
QCoro::Task<std::optional<T>> openPeekDialog(QWidget* context, QWidget* dialog,
                                             bool barrierDismissible = false)
{
    return showModalRoute<T>(context, dialog, peekThroughRouteOptions(barrierDismissible));
}
