/*
 * Keeps a modal sheet sized to its body and pinned to the bottom of its parent route, and closes
 * it on a downward drag. The body sits in a vertically scrolling area below a handle strip of
 * kHandleHeight. The sheet's height is the body's need plus that strip, capped by placement() at a
 * share of the route. place() runs again when the sheet is shown or moved to a new parent, when
 * that parent is resized, and when the sheet or its body asks for a new layout, through event()
 * and an event filter on both.
 */
#include "widgets/kit/bottom_sheet.h"

#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

BottomSheet::BottomSheet(QWidget* body, QWidget* parent) : QWidget(parent), m_body(body)
{
    setObjectName(QStringLiteral("BottomSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the scroll area below the painted grip.
    layout->setContentsMargins(0, kHandleHeight, 0, 0);
    layout->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    if (m_body) {
        m_scroll->setWidget(m_body);
        // setWidget turns the fill on; the sheet paints the surface itself.
        m_body->setAutoFillBackground(false);
        // Watching the body's LayoutRequest lets the sheet grow or shrink as its content changes.
        m_body->installEventFilter(this);
    }
    layout->addWidget(m_scroll);
}

ModalRouteOptions BottomSheet::routeOptions(double veilOpacity)
{
    ModalRouteOptions options;
    // veilOpacity is a fraction mapped onto 0..255: 0.42 gives lround(107.1) = 107.
    options.barrierColor = QColor::fromRgba(Palette::shade(int(std::lround(255 * veilOpacity))));
    options.barrierDismissible = true;
    options.placement = ModalRouteOptions::Placement::Free;
    return options;
}

QRect BottomSheet::placement(const QSize& route, int bodyHeight)
{
    const int width = qMin(route.width(), kMaxWidth);
    const int maxHeight = int(route.height() * kMaxHeightShare);
    // Negative heights count as zero. With a 1000-high route the cap is 900: a 1200 body gives 900
    // and the scroll area scrolls the rest, while a 300 body gives 322.
    const int height = qMin(maxHeight, qMax(0, bodyHeight) + kHandleHeight);
    return QRect((route.width() - width) / 2, route.height() - height, width, height);
}

int BottomSheet::bodyHeightFor(int width) const
{
    if (!m_body)
        return 0;
    int height = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
    // A body without a layout has no hint: its own minimum stands for it.
    return qMax(height, m_body->minimumHeight());
}

void BottomSheet::place()
{
    QWidget* route = parentWidget();
    // m_placing stops re-entry when setGeometry leads back here before the flag is cleared.
    if (!route || m_placing)
        return;
    m_placing = true;
    const int width = qMin(route->width(), kMaxWidth);
    const QRect target = placement(route->size(), bodyHeightFor(width));
    if (geometry() != target)
        setGeometry(target);
    m_placing = false;
}

bool BottomSheet::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The filter moves from the old parent to the new one, so only the current route's resizes
        // place the sheet.
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = parentWidget();
        if (m_watchedParent)
            m_watchedParent->installEventFilter(this);
        place();
    } else if (event->type() == QEvent::LayoutRequest) {
        place();
    }
    return QWidget::event(event);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        place();
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom edge is pushed kRadius below the widget, so only the top corners show as rounded;
    // the half-pixel inset puts the 1-pixel pen on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, kRadius);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    painter.setPen(QPen(QColor::fromRgba(Palette::tan), 1));
    painter.setBrush(QColor::fromRgba(Palette::cream));
    painter.drawPath(path);
    // The grip that says the sheet can be pulled down.
    const QRectF grip(width() / 2.0 - 20, 8, 40, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(QColor::fromRgba(Palette::ink), 0.25));
    painter.drawRoundedRect(grip, 2.5, 2.5);
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPoint = event->globalPosition();
    }
    // Presses are accepted anywhere on the sheet, so they do not reach the widgets beneath it.
    event->accept();
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging)
        return;
    m_dragging = false;
    // Only the vertical travel between press and release counts, in global coordinates so it stays
    // valid if the sheet moves; at least kSwipeCloseDistance down closes without a result.
    if (event->globalPosition().y() - m_pressPoint.y() >= kSwipeCloseDistance)
        dismissModalRoute(this);
}
