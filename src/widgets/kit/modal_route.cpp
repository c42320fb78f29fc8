/*
 * Implements one modal layer: a full-window widget that paints a barrier, hosts a content widget
 * and swallows input that the content does not take. ModalRouteStack builds each route, and the
 * route reaches back to the stack for its position, safe-area insets and removal. Layout follows
 * the options' placement and is redone on the route's own resize, on layout requests and on layout
 * requests from the content, which the route watches through an event filter. Closing goes through
 * finish, which stores the result in the shared slot, leaves the stack, emits closed and schedules
 * deletion, in that order and only once.
 */
#include "widgets/kit/modal_route.h"

#include "widgets/kit/modal_route_stack.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// No barrier to tap, a transparent backdrop and Escape set explicitly, so a full page can still be
// left by key even though taps outside do nothing.
ModalRouteOptions ModalRouteOptions::fullPage()
{
    ModalRouteOptions options;
    options.barrierDismissible = false;
    options.escapeDismisses = true;
    options.barrierColor = Qt::transparent;
    options.placement = Placement::Fill;
    return options;
}

ModalRoute::ModalRoute(ModalRouteStack* stack, QWidget* host, QWidget* content, ModalRouteOptions options,
                       std::shared_ptr<ModalRouteResult> slot)
    : QWidget(host), m_stack(stack), m_content(content), m_options(std::move(options)),
      m_slot(std::move(slot))
{
    setObjectName(QStringLiteral("ModalRoute"));
    // The route paints its own barrier, so Qt need not clear the background first.
    setAttribute(Qt::WA_NoSystemBackground);
    // Strong focus lets the route itself hold the keyboard when the content has nothing focusable,
    // so Escape still reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    if (m_content != nullptr) {
        // Reparenting makes the route own the content: it is deleted with the route.
        m_content->setParent(this);
        m_content->installEventFilter(this);
    }
    // Covers the host; the stack keeps this in step with later resizes of the host.
    setGeometry(host->rect());
}

ModalRoute* ModalRoute::of(const QWidget* widget)
{
    // Walks up from the widget itself, so a route passed in returns itself and the nearest
    // enclosing route wins when routes are nested in widgets.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* route = qobject_cast<ModalRoute*>(const_cast<QWidget*>(w))) {
            return route;
        }
    }
    return nullptr;
}

ModalRouteStack* ModalRoute::stack() const
{
    return m_stack.data();
}

bool ModalRoute::isTop() const
{
    // A route whose stack is gone is never top, so it no longer reacts to Escape or barrier taps.
    return m_stack != nullptr && m_stack->top() == this;
}

QMargins ModalRoute::safeAreaInsets() const
{
    return m_stack != nullptr ? m_stack->safeAreaInsets() : QMargins();
}

void ModalRoute::closeWith(std::any result)
{
    finish(std::optional<std::any>(std::move(result)));
}

void ModalRoute::dismiss()
{
    finish(std::nullopt);
}

void ModalRoute::finish(std::optional<std::any> result)
{
    // Guards against a second close, for example Escape and a result arriving together: only the
    // first result reaches the slot and closed is emitted once.
    if (m_closing) {
        return;
    }
    m_closing = true;
    if (m_slot) {
        // Stored before the stack and the signal react, so anyone woken by closed already finds
        // the value.
        m_slot->value = std::move(result);
    }
    if (m_stack != nullptr) {
        // Removal moves focus to the route below and recomputes which backdrops are covered while
        // this route still exists.
        m_stack->removeRoute(this);
    }
    hide();
    emit closed();
    // Deferred deletion keeps the widget alive for the rest of the current event handling, which
    // may be running inside it.
    deleteLater();
}

void ModalRoute::layoutContent()
{
    // Free content positions itself, so only Fill and Centered are handled here.
    if (m_content == nullptr || m_options.placement == ModalRouteOptions::Placement::Free) {
        return;
    }
    if (m_options.placement == ModalRouteOptions::Placement::Fill) {
        // Geometry is set only when it differs, so an unchanged layout triggers no Resize event
        // and no repaint loop through the event filter.
        if (m_content->geometry() != rect()) {
            m_content->setGeometry(rect());
        }
        return;
    }
    // For an 880 x 648 route with no insets and margins 40/24/40/24 the area is (40, 24, 800,
    // 600).
    const QRect area = rect().marginsRemoved(safeAreaInsets()).marginsRemoved(m_options.contentMargins);
    // A content without a layout has no size hint: its own size stands for it.
    QSize hint = m_content->sizeHint();
    if (!hint.isValid()) {
        hint = m_content->size();
    }
    // The hint never goes below the content's minimums nor above its maximum before it is fitted
    // to the area.
    hint = hint.expandedTo(m_content->minimumSizeHint()).expandedTo(m_content->minimumSize());
    hint = hint.boundedTo(m_content->maximumSize());
    // Widths are capped by the area first, so a height-for-width content gets its height for the
    // width it will really have.
    int width = qMin(hint.width(), qMax(0, area.width()));
    int height = hint.height();
    if (m_content->hasHeightForWidth()) {
        height = m_content->heightForWidth(width);
    }
    height = qMin(height, qMax(0, area.height()));
    // Centres inside the area: a 300 x 200 content in (40, 24, 800, 600) lands at (290, 224).
    const QRect target(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
                       height);
    if (m_content->geometry() != target) {
        m_content->setGeometry(target);
    }
}

void ModalRoute::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The barrier is filled across the whole route, behind the content, and is invisible for a
    // transparent colour.
    painter.fillRect(rect(), m_options.barrierColor);
    if (m_options.paintBehindContent && m_content != nullptr && m_content->isVisible()) {
        m_options.paintBehindContent(painter, m_content, size());
    }
}

void ModalRoute::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The route's size has changed, so a Fill or Centered content is placed again.
    layoutContent();
}

bool ModalRoute::event(QEvent* event)
{
    // A layout request on the route itself also relayouts before normal handling.
    if (event->type() == QEvent::LayoutRequest) {
        layoutContent();
    }
    return QWidget::event(event);
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event)
{
    // A centred content that changes what it needs is placed again.
    if (watched == m_content) {
        // The content asked for a new size: re-centre it without waiting for the window to change.
        if (event->type() == QEvent::LayoutRequest) {
            layoutContent();
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                    event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
                   m_options.paintBehindContent) {
            // The painter behind the content draws outside the content's rectangle, so the route
            // repaints when the content moves, resizes, appears or hides.
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModalRoute::mousePressEvent(QMouseEvent* event)
{
    // Whatever the content did not take stops here: nothing under the barrier is
    // reachable while the route is open.
    event->accept();
    const bool onContent = m_content != nullptr && m_content->isVisible() &&
                           m_content->geometry().contains(event->position().toPoint());
    // Remembers a left press that started outside the content; release checks it so a drag that
    // began inside the content cannot dismiss.
    m_pressOnBarrier = !onContent && event->button() == Qt::LeftButton;
}

void ModalRoute::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalRoute::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool wasOnBarrier = m_pressOnBarrier;
    m_pressOnBarrier = false;
    // Dismisses only a left click pressed and released on the barrier, with the option on and this
    // route on top.
    if (!wasOnBarrier || event->button() != Qt::LeftButton || !m_options.barrierDismissible || !isTop()) {
        return;
    }
    const bool onContent = m_content != nullptr && m_content->isVisible() &&
                           m_content->geometry().contains(event->position().toPoint());
    if (!onContent) {
        dismiss();
    }
}

void ModalRoute::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void ModalRoute::keyPressEvent(QKeyEvent* event)
{
    // Only bare Escape dismisses; Escape with modifiers falls through and is swallowed like any
    // other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // The event is accepted even when the route may not close, so Escape never reaches the
        // page below.
        if (isTop() && m_options.escapeCloses()) {
            dismiss();
        }
        return;
    }
    // Keys stop at the route so that shortcuts of the page under it do not fire.
    event->accept();
}
