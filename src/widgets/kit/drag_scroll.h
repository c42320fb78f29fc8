#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QMouseEvent;
class QWidget;

// Lets a list be scrolled by dragging it with the mouse, as a finger drags it on a touch
// screen. A press that moves less than the slop stays a plain click. Once a drag starts,
// the widget that took the press is told the button went up outside it, so no button or
// row under the pointer is clicked by the drag; the rest of the drag and its release are
// kept from it.
class DragScroller : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlop = 6;

    // Owned by `area`; watches its viewport and everything inside it, now and later.
    explicit DragScroller(QAbstractScrollArea* area);

    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool onPress(QWidget* target, QMouseEvent* event);
    bool onMove(QMouseEvent* event);
    bool onRelease(QMouseEvent* event);

    QAbstractScrollArea* m_area;
    QPointer<QWidget> m_pressed;
    QPoint m_pressGlobal;
    int m_pressH = 0;
    int m_pressV = 0;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_sendingCancel = false;
};

// Makes `area` scroll by a mouse drag (the chat list, the game log, the rankings lists,
// the bottom sheets). Item views scroll by pixels so the content follows the pointer.
// Calling it twice on one area does nothing more.
DragScroller* enableDragScroll(QAbstractScrollArea* area);
