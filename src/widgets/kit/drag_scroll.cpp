#include "widgets/kit/drag_scroll.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <cstdlib>

namespace {

// Widgets whose own drag means something else (selecting text, moving a handle).
bool keepsItsOwnDrag(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

bool canScroll(const QScrollBar* bar)
{
    return bar && bar->maximum() > bar->minimum();
}

} // namespace

DragScroller* enableDragScroll(QAbstractScrollArea* area)
{
    if (!area)
        return nullptr;
    if (auto* existing = area->findChild<DragScroller*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    return new DragScroller(area);
}

DragScroller::DragScroller(QAbstractScrollArea* area) : QObject(area), m_area(area)
{
    watch(area->viewport());
}

void DragScroller::watch(QObject* object)
{
    if (!object || !object->isWidgetType())
        return;
    object->removeEventFilter(this);
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool DragScroller::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress:
        return onPress(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return onMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return onRelease(static_cast<QMouseEvent*>(event));
    default:
        break;
    }
    return false;
}

bool DragScroller::onPress(QWidget* target, QMouseEvent* event)
{
    if (m_sendingCancel || event->button() != Qt::LeftButton)
        return false;
    if (keepsItsOwnDrag(target)) {
        m_tracking = false;
        return false;
    }
    // A press that an inner widget left unused arrives here again for its parent: the last
    // one seen is the widget the rest of the gesture goes to.
    m_pressed = target;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressH = m_area->horizontalScrollBar()->value();
    m_pressV = m_area->verticalScrollBar()->value();
    m_tracking = true;
    m_dragging = false;
    // A plain scroll area lets a press on its empty content go on to the widgets around
    // it, and the drag would go with it: it stays here while there is something to scroll.
    if (target == m_area->viewport() && !qobject_cast<QAbstractItemView*>(m_area) &&
        (canScroll(m_area->verticalScrollBar()) || canScroll(m_area->horizontalScrollBar()))) {
        event->accept();
        return true;
    }
    return false;
}

bool DragScroller::onMove(QMouseEvent* event)
{
    if (m_sendingCancel || !m_tracking)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        m_tracking = false;
        m_dragging = false;
        return false;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragging) {
        if (delta.manhattanLength() < kSlop)
            return false;
        const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
        if (!canScroll(vertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar()))
            return false;
        m_dragging = true;
        if (m_pressed) {
            // The button goes up far outside the pressed widget: it lets go without a click.
            const QPointF away(-100000, -100000);
            QMouseEvent cancel(QEvent::MouseButtonRelease, away, m_pressed->mapToGlobal(away), Qt::LeftButton,
                               Qt::NoButton, event->modifiers());
            m_sendingCancel = true;
            QCoreApplication::sendEvent(m_pressed, &cancel);
            m_sendingCancel = false;
        }
    }
    m_area->horizontalScrollBar()->setValue(m_pressH - delta.x());
    m_area->verticalScrollBar()->setValue(m_pressV - delta.y());
    event->accept();
    return true;
}

bool DragScroller::onRelease(QMouseEvent* event)
{
    if (m_sendingCancel || event->button() != Qt::LeftButton)
        return false;
    const bool wasDragging = m_dragging;
    m_tracking = false;
    m_dragging = false;
    m_pressed = nullptr;
    if (wasDragging)
        event->accept();
    return wasDragging;
}
