#include "widgets/kit/relayout_request.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMetaObject>
#include <QModelIndex>

void RelayoutRequest::ask(const QAbstractItemDelegate* delegate)
{
    if (m_asked)
        return;
    m_asked = true;
    // Not from inside the paint: the view places its rows again once this paint is done.
    auto* self = const_cast<QAbstractItemDelegate*>(delegate);
    QMetaObject::invokeMethod(
        self,
        [this, self] {
            m_asked = false;
            emit self->sizeHintChanged(QModelIndex());
        },
        Qt::QueuedConnection);
}

void placeRowsNow(QAbstractItemView* view)
{
    if (view && view->isVisible())
        view->doItemsLayout();
}
