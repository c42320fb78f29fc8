/*
 * Keeps the ordered list of modal routes for one window and coordinates what they share: geometry,
 * keyboard focus, safe-area insets and the covering of table backdrops. A single stack is attached
 * to each top-level window as a named direct child, made on first request, and it follows the
 * host's resizes through an event filter. Routes enter through push and leave through removeRoute,
 * which ModalRoute calls from finish; both recompute coverage and emit depthChanged. awaitRoute
 * wraps push in a coroutine that resumes when the route closes or is destroyed.
 */
#include "widgets/kit/modal_route_stack.h"

#include "widgets/kit/route_wait_relay.h"
#include "widgets/kit/table_background.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>

namespace {
const char* const kStackObjectName = "VendralModalRouteStack";
}

bool routeHidesWhatLiesBelow(const ModalRouteOptions& options)
{
    // Only a fully opaque barrier hides what is beneath; any translucency keeps lower layers
    // visible.
    return options.barrierColor.alpha() == 255;
}

int hiddenRoutesBelow(const QList<bool>& hidesBelow)
{
    // Finds the highest opaque route; every route under it is hidden. For [false, true, false] the
    // result is 1, so only route 0 is hidden; with no opaque route, or only route 0 opaque, the
    // result is 0.
    for (int i = int(hidesBelow.size()) - 1; i >= 0; --i) {
        if (hidesBelow[i])
            return i;
    }
    return 0;
}

ModalRouteStack::ModalRouteStack(QWidget* host) : QObject(host), m_host(host)
{
    setObjectName(QString::fromLatin1(kStackObjectName));
    // Lets the stack resize every route whenever the host window resizes.
    host->installEventFilter(this);
}

ModalRouteStack* ModalRouteStack::of(QWidget* widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    QWidget* host = widget->window();
    if (host == nullptr) {
        return nullptr;
    }
    // Looked up by object name among direct children, so the same stack is returned on every call
    // for a window; a new one is parented to the host and lives as long as the window.
    if (auto* existing = host->findChild<ModalRouteStack*>(QString::fromLatin1(kStackObjectName),
                                                           Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new ModalRouteStack(host);
}

ModalRoute* ModalRouteStack::push(QWidget* content, const ModalRouteOptions& options,
                                  std::shared_ptr<ModalRouteResult> slot)
{
    if (m_routes.isEmpty()) {
        // Focus is captured only when the first route opens, so closing the last route returns
        // focus to the page rather than to a route that is gone.
        m_focusBefore = QApplication::focusWidget();
    }
    auto* route = new ModalRoute(this, m_host, content, options, std::move(slot));
    m_routes.append(route);
    route->setGeometry(m_host->rect());
    route->show();
    // Raising places the new route above earlier routes and the page.
    route->raise();
    route->layoutContent();
    if (content != nullptr) {
        content->show();
    }
    // The keyboard goes to the new top: its first focusable child, else the route.
    QWidget* first = content != nullptr ? content->nextInFocusChain() : nullptr;
    bool focused = false;
    // Walks the focus chain from the content until it wraps back to the content or leaves the
    // content's subtree, taking the first enabled, tab-focusable, visible widget.
    for (QWidget* w = first; w != nullptr && w != content && content->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && w->isVisibleTo(route)) {
            w->setFocus(Qt::OtherFocusReason);
            focused = true;
            break;
        }
    }
    if (!focused) {
        route->setFocus(Qt::OtherFocusReason);
    }
    coverWhatCannotBeSeen();
    emit depthChanged(m_routes.size());
    return route;
}

void ModalRouteStack::removeRoute(ModalRoute* route)
{
    // Checked before removal, since top() changes once the route is out of the list.
    const bool wasTop = top() == route;
    // A route not in the list (already removed) changes nothing and emits nothing.
    if (!m_routes.removeOne(route)) {
        return;
    }
    if (wasTop) {
        // Only closing the top route moves focus; closing one lower down leaves the keyboard where
        // it is.
        if (ModalRoute* below = top()) {
            below->setFocus(Qt::OtherFocusReason);
        } else if (m_focusBefore != nullptr) {
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        }
    }
    coverWhatCannotBeSeen();
    emit depthChanged(m_routes.size());
}

void ModalRouteStack::coverWhatCannotBeSeen()
{
    QList<bool> hides;
    for (const ModalRoute* route : std::as_const(m_routes))
        hides.append(routeHidesWhatLiesBelow(route->options()));
    const int hiddenRoutes = hiddenRoutesBelow(hides);
    const bool windowHidden = hides.contains(true);
    for (TableBackground* background : m_host->findChildren<TableBackground*>()) {
        // ModalRoute::of finds the route a backdrop sits in; -1 means the backdrop belongs to the
        // window itself or to a route already removed.
        const int in = int(m_routes.indexOf(ModalRoute::of(background)));
        // A window backdrop is covered when any route is opaque; one inside route i is covered
        // when an opaque route lies above it. With hiddenRoutes = 1, route 0's backdrops are
        // covered and route 1's are not.
        background->setCovered(in < 0 ? windowHidden : in < hiddenRoutes);
    }
}

void ModalRouteStack::setSafeAreaInsets(QMargins insets)
{
    // Equal insets do nothing, so repeated calls from the host cost no layout.
    if (m_safeArea == insets) {
        return;
    }
    m_safeArea = insets;
    for (ModalRoute* route : std::as_const(m_routes)) {
        route->layoutContent();
        // A same-size resize event is sent so ModalRoute::resizeEvent and anything watching the
        // route's resizes react to the new insets.
        QResizeEvent event(route->size(), route->size());
        QApplication::sendEvent(route, &event);
    }
}

void ModalRouteStack::dismissAll()
{
    // Each dismiss removes its route from the list right away, through finish and removeRoute, so
    // top() moves down one route per pass.
    while (ModalRoute* route = top()) {
        route->dismiss();
    }
}

bool ModalRouteStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        for (ModalRoute* route : std::as_const(m_routes)) {
            route->setGeometry(m_host->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace modal_route_detail {

// With no stack the content is deleted here, since no route will ever own it, and the caller gets
// an empty result.
QCoro::Task<std::optional<std::any>> awaitRoute(QWidget* context, QWidget* content, ModalRouteOptions options)
{
    ModalRouteStack* stack = ModalRouteStack::of(context);
    if (stack == nullptr) {
        qWarning() << "ModalRoute: no window to open a route in";
        delete content;
        co_return std::nullopt;
    }
    // Shared with the route so the result survives the route's deletion and is still readable
    // after the wait.
    auto slot = std::make_shared<ModalRouteResult>();
    ModalRoute* route = stack->push(content, options, slot);

    // The route is deleted when it closes (or with its window), so the wait is on a
    // relay that lives in this frame and is released by either event.
    RouteWaitRelay relay;
    QObject::connect(route, &ModalRoute::closed, &relay, &RouteWaitRelay::release);
    // Destruction also releases the wait, covering a window that dies without the route closing;
    // the slot then stays empty.
    QObject::connect(route, &QObject::destroyed, &relay, &RouteWaitRelay::release);
    const RouteWaitRelay::End end = relay.end();
    co_await end;
    // Empty when the route was dismissed or destroyed, otherwise the value given to closeWith.
    co_return std::move(slot->value);
}

} // namespace modal_route_detail
