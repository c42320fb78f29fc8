#include "widgets/catalogue/drag_scroll_area.h"

#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <cstdlib>

DragScrollArea::DragScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    applyThinScrollBar(verticalScrollBar(), QColor::fromRgba(Palette::scrollThumbOnLight));
    // Presses on the content that nothing inside takes reach the viewport; the filter reads
    // them there.
    viewport()->installEventFilter(this);
}

bool DragScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_dragging = false;
        m_pressPos = mouse->globalPosition().toPoint();
        m_pressScroll = verticalScrollBar()->value();
        mouse->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        const int dy = mouse->globalPosition().toPoint().y() - m_pressPos.y();
        if (!m_dragging && std::abs(dy) >= kDragSlop)
            m_dragging = true;
        if (m_dragging)
            verticalScrollBar()->setValue(m_pressScroll - dy);
        mouse->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            break;
        m_pressed = false;
        m_dragging = false;
        mouse->accept();
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
