/*
 * Lets a mouse drag scroll scroll areas and turn the pages of registered pagers. One DragScroller
 * filters events for the whole application from startup; a left press collects candidates from the
 * pressed widget up to its window: scroll areas whose viewport holds the press, and widgets with a
 * SwipeHandler child. Past the drag distance, the innermost candidate that can move that way takes
 * the gesture, the pressed widget gets a far-away release so it does not click, and moves set
 * scroll bars from their press values. A sideways drag on a pager turns a page on release;
 * vertical wheel turns scroll areas that move only sideways.
 */
#include "widgets/kit/drag_scroll.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Dynamic property marking a widget whose own drag must not become scrolling; set by keepOwnDrag.
const char* const kKeepOwnDrag = "vendralKeepsOwnDrag";
// Object name by which swipeHandlerOf finds a pager's handler among its children.
const char* const kSwipeHandlerName = "vendralSwipeHandler";

// The page-turning callback of a pager, kept as a child of the pager.
class SwipeHandler : public QObject {
public:
    SwipeHandler(std::function<void(int)> onSwipe, QObject* parent)
        : QObject(parent), m_onSwipe(std::move(onSwipe))
    {
        setObjectName(QString::fromLatin1(kSwipeHandlerName));
    }
    // Returned by value, so onRelease can hold the callback and call it after its own state is
    // reset.
    std::function<void(int)> onSwipe() const { return m_onSwipe; }
    void setOnSwipe(std::function<void(int)> onSwipe) { m_onSwipe = std::move(onSwipe); }

private:
    std::function<void(int)> m_onSwipe;
};

SwipeHandler* swipeHandlerOf(const QWidget* widget)
{
    // Direct children only, so each pager matches its own handler and not one of a nested pager.
    return dynamic_cast<SwipeHandler*>(
        widget->findChild<QObject*>(QString::fromLatin1(kSwipeHandlerName), Qt::FindDirectChildrenOnly));
}

// Widgets whose own drag means something else (selecting text, moving a handle).
bool keepsItsOwnDrag(const QWidget* widget)
{
    return widget->property(kKeepOwnDrag).toBool() || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

bool inPopup(const QWidget* widget)
{
    const QWidget* window = widget->window();
    // Presses in popup windows such as menus are left to the popup.
    return window && (window->windowFlags() & Qt::WindowType_Mask) == Qt::Popup;
}

bool canScroll(const QScrollBar* bar)
{
    // A bar whose minimum equals its maximum has nothing to scroll.
    return bar && bar->maximum() > bar->minimum();
}

void scrollByPixels(QAbstractScrollArea* area)
{
    auto* view = qobject_cast<QAbstractItemView*>(area);
    if (!view)
        return;
    // Modes are set only when they differ, so repeated calls change nothing.
    if (view->verticalScrollMode() != QAbstractItemView::ScrollPerPixel)
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (view->horizontalScrollMode() != QAbstractItemView::ScrollPerPixel)
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void installOnStart()
{
    DragScroller::install();
}

} // namespace

// Runs install once the QCoreApplication exists, so drag scrolling needs no call from the app.
Q_COREAPP_STARTUP_FUNCTION(installOnStart)

DragScroller::DragScroller() = default;

int DragScroller::dragDistance()
{
    // Floored at 1 so a zero platform setting does not make every press a drag.
    return std::max(1, QApplication::startDragDistance());
}

bool DragScroller::movedIntoDrag(QPoint delta, int distance)
{
    // Measured straight: a hand that shakes a few pixels both ways while it clicks must not
    // add up to a drag.
    return std::hypot(double(delta.x()), double(delta.y())) >= distance;
}

DragScroller* DragScroller::install()
{
    // QPointer clears itself if the scroller is deleted with the app, so a later call makes a new
    // one.
    static QPointer<DragScroller> scroller;
    if (!scroller) {
        QCoreApplication* app = QCoreApplication::instance();
        // Before the application exists there is nothing to filter, and callers get null.
        if (!app)
            return nullptr;
        scroller = new DragScroller;
        scroller->setParent(app);
        app->installEventFilter(scroller);
    }
    return scroller;
}

DragScroller* enableDragScroll(QAbstractScrollArea* area)
{
    if (area)
        scrollByPixels(area);
    return DragScroller::install();
}

void DragScroller::keepOwnDrag(QWidget* widget)
{
    if (widget)
        widget->setProperty(kKeepOwnDrag, true);
}

void DragScroller::setSwipeHandler(QWidget* pager, std::function<void(int step)> onSwipe)
{
    if (!pager)
        return;
    install();
    // A second call replaces the callback instead of adding a second handler child.
    if (SwipeHandler* existing = swipeHandlerOf(pager)) {
        existing->setOnSwipe(std::move(onSwipe));
        return;
    }
    // Parented to the pager, so it is deleted with it.
    new SwipeHandler(std::move(onSwipe), pager);
}

QAbstractScrollArea* DragScroller::draggedArea() const
{
    // Null unless a drag is running on a valid candidate whose widget is still set.
    if (!m_dragging || m_active < 0 || m_active >= m_candidates.size() || !m_candidates[m_active].widget)
        return nullptr;
    return m_candidates[m_active].area;
}

bool DragScroller::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Item views scroll by pixels, so their content follows the pointer.
        if (auto* view = qobject_cast<QAbstractItemView*>(watched))
            scrollByPixels(view);
        break;
    case QEvent::MouseButtonPress:
        // A handler returning true consumes the event before its target sees it.
        if (watched->isWidgetType())
            return onPress(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        if (watched->isWidgetType())
            return onMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType())
            return onRelease(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Wheel:
        if (watched->isWidgetType())
            return onWheel(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

void DragScroller::reset()
{
    m_candidates.clear();
    m_active = -1;
    m_pressed = nullptr;
    m_tracking = false;
    m_dragging = false;
}

bool DragScroller::onPress(QWidget* target, QMouseEvent* event)
{
    // The synthetic release sent by startDrag and presses of other buttons are ignored.
    if (m_sendingCancel || event->button() != Qt::LeftButton)
        return false;
    const QPoint global = event->globalPosition().toPoint();
    // A press that an inner widget left unused arrives here again for its parent: the last
    // one seen is the widget the rest of the gesture goes to.
    const bool samePress = m_tracking && event->timestamp() == m_pressTimestamp && global == m_pressGlobal;
    // A new press drops the previous gesture before collecting candidates.
    if (!samePress) {
        reset();
        if (inPopup(target))
            return false;
        QWidget* child = nullptr;
        // child holds the level below w, so an area counts only when the press came through its
        // viewport, not through its scroll bars.
        for (QWidget* w = target; w != nullptr; child = w, w = w->parentWidget()) {
            if (keepsItsOwnDrag(w)) {
                // Areas inside a widget with a drag of its own still scroll; one inside
                // such an area gives the drag to it.
                if (m_candidates.isEmpty())
                    return false;
                break;
            }
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            if (area && child != nullptr && child == area->viewport()) {
                scrollByPixels(area);
                // The bar values at the press are kept; moves set the bars from them minus the
                // pointer's offset.
                m_candidates << Candidate{area, area, area->horizontalScrollBar()->value(),
                                          area->verticalScrollBar()->value()};
            }
            if (swipeHandlerOf(w))
                m_candidates << Candidate{w, nullptr, 0, 0};
            // The walk stops at the window, so no candidate comes from a parent window.
            if (w->isWindow())
                break;
        }
        // With nothing to scroll or swipe, the gesture is not tracked at all.
        if (m_candidates.isEmpty())
            return false;
        m_pressGlobal = global;
        m_pressTimestamp = event->timestamp();
        m_tracking = true;
    }
    // The press goes on to whatever takes it (a row, a button, a sheet or a dialog that is
    // moved by dragging): that widget keeps the gesture unless a drag starts.
    m_pressed = target;
    return false;
}

bool DragScroller::startDrag(QPoint delta, QMouseEvent* event)
{
    if (!movedIntoDrag(delta))
        return false;
    // Ties count as vertical; e.g. an offset of (5, -5) looks for vertical bars.
    const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
    // Candidates run from innermost outward, so the innermost that can move that way wins; a pager
    // only takes sideways drags.
    for (int i = 0; i < m_candidates.size(); ++i) {
        const Candidate& candidate = m_candidates[i];
        if (!candidate.widget)
            continue;
        const bool takes = candidate.area ? canScroll(vertical ? candidate.area->verticalScrollBar()
                                                               : candidate.area->horizontalScrollBar())
                                          : !vertical;
        if (takes) {
            m_active = i;
            break;
        }
    }
    if (m_active < 0)
        return false;
    m_dragging = true;
    if (m_pressed) {
        // The button goes up far outside the pressed widget: it lets go without a click.
        const QPointF away(-100000, -100000);
        QMouseEvent cancel(QEvent::MouseButtonRelease, away, m_pressed->mapToGlobal(away), Qt::LeftButton,
                           Qt::NoButton, event->modifiers());
        // The flag lets this release pass untouched when it reaches the filter.
        m_sendingCancel = true;
        QCoreApplication::sendEvent(m_pressed, &cancel);
        m_sendingCancel = false;
    }
    return true;
}

bool DragScroller::onMove(QMouseEvent* event)
{
    if (m_sendingCancel || !m_tracking)
        return false;
    // The button went up without a release reaching the filter; the gesture is dropped.
    if (!(event->buttons() & Qt::LeftButton)) {
        reset();
        return false;
    }
    // The offset is from the press point, not the last move, so content stays pinned to the
    // pointer.
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragging && !startDrag(delta, event))
        return false;
    const Candidate& candidate = m_candidates[m_active];
    if (!candidate.widget) {
        reset();
        return false;
    }
    if (QAbstractScrollArea* area = candidate.area) {
        // The bar clamps values to its range; e.g. pressV 200 and a 50-pixel drag downward give
        // 150.
        area->horizontalScrollBar()->setValue(candidate.pressH - delta.x());
        area->verticalScrollBar()->setValue(candidate.pressV - delta.y());
    }
    // Consumed during a drag so widgets under the pointer do not see the moves.
    event->accept();
    return true;
}

bool DragScroller::onRelease(QMouseEvent* event)
{
    if (m_sendingCancel || event->button() != Qt::LeftButton || !m_tracking)
        return false;
    const bool wasDragging = m_dragging;
    std::function<void(int)> turnPage;
    int step = 0;
    // Only a drag on a pager, a candidate with no area, can turn a page.
    if (wasDragging && m_active >= 0 && !m_candidates[m_active].area && m_candidates[m_active].widget) {
        const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
        // The sideways offset must reach kSwipeDistance and outweigh the vertical one; dragging
        // left gives step 1, dragging right gives -1.
        if (std::abs(delta.x()) >= kSwipeDistance && std::abs(delta.x()) > std::abs(delta.y())) {
            if (SwipeHandler* handler = swipeHandlerOf(m_candidates[m_active].widget)) {
                turnPage = handler->onSwipe();
                step = delta.x() < 0 ? 1 : -1;
            }
        }
    }
    // Reset before the callback, so it runs with no gesture in progress.
    reset();
    if (wasDragging)
        event->accept();
    if (turnPage)
        turnPage(step);
    // A drag's release is consumed so the pressed widget sees no click; a plain click passes
    // through.
    return wasDragging;
}

bool DragScroller::onWheel(QWidget* target, QWheelEvent* event)
{
    // Read where the wheel reaches an area's viewport, after what is inside left it.
    auto* area = qobject_cast<QAbstractScrollArea*>(target->parentWidget());
    // Only wheel events on a scroll area's own viewport are taken.
    if (!area || area->viewport() != target)
        return false;
    QScrollBar* bar = area->horizontalScrollBar();
    // Only areas that scroll sideways alone take a vertical wheel.
    if (canScroll(area->verticalScrollBar()) || !canScroll(bar))
        return false;
    const QPoint angle = event->angleDelta();
    if (std::abs(angle.y()) <= std::abs(angle.x()))
        return false; // a sideways wheel is the area's own
    const QPoint pixels = event->pixelDelta();
    // Touchpad pixel deltas are used as they are; otherwise 120 angle units are one notch, e.g.
    // one notch down (-120) with single step 20 and 3 lines gives +60.
    const int step = pixels.y() != 0
                         ? -pixels.y()
                         : -angle.y() * bar->singleStep() * QApplication::wheelScrollLines() / 120;
    const int before = bar->value();
    bar->setValue(before + step);
    // At its end the row leaves the wheel to the area around it.
    if (bar->value() == before)
        return false;
    event->accept();
    return true;
}
