#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QMouseEvent;
class QWheelEvent;
class QWidget;

// Every scrolling area of the program scrolls by dragging it with the mouse, as a finger
// drags it on a touch screen: one filter on the application serves every
// QAbstractScrollArea there is, now and later, with nothing to wire per area.
//
// - A press that moves less than the platform's drag distance (as the crow flies) stays a
//   plain click, and a press held still stays a long press. Once a drag starts, the widget that took the
//   press is told the button went up outside it, so nothing under the pointer is clicked by the drag; the
//   rest of the drag and its release are kept from it.
// - Areas inside areas: the drag goes to the innermost one that can scroll the way the
//   pointer first moved (a sideways row inside a vertical list scrolls sideways, the list
//   up and down).
// - A plain (vertical) wheel turns an area that scrolls only sideways.
// - Text fields, sliders, pop-up lists and widgets marked with keepOwnDrag keep their own
//   drags.
class DragScroller : public QObject {
    Q_OBJECT
public:
    // How far the pointer moves from its press before the press becomes a drag: the
    // platform's drag distance, the one its own drags start at.
    static int dragDistance();
    // Whether a press that has moved by `delta` is a drag.
    static bool movedIntoDrag(QPoint delta, int distance = dragDistance());
    // A sideways drag at least this long over a pager turns its page.
    static constexpr int kSwipeDistance = 48;

    // The program's one scroller, installed on the application on first use (a program
    // that links this file installs it as its application starts).
    static DragScroller* install();

    bool isDragging() const { return m_dragging; }
    // The area a drag is scrolling now, or nullptr.
    QAbstractScrollArea* draggedArea() const;

    // `widget` and everything inside it keep their mouse drags to themselves (a handle
    // that is dragged somewhere, a picture that is panned).
    static void keepOwnDrag(QWidget* widget);
    // A sideways drag over `pager` that no row inside it takes turns its page: `onSwipe`
    // gets +1 for the next page (a drag to the left) and -1 for the previous one.
    static void setSwipeHandler(QWidget* pager, std::function<void(int step)> onSwipe);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragScroller();

    // What a drag may move: a scroll area (with its scroll values at the press) or a pager.
    struct Candidate {
        QPointer<QWidget> widget;
        QAbstractScrollArea* area = nullptr; // null for a pager
        int pressH = 0;
        int pressV = 0;
    };

    bool onPress(QWidget* target, QMouseEvent* event);
    bool onMove(QMouseEvent* event);
    bool onRelease(QMouseEvent* event);
    bool onWheel(QWidget* target, QWheelEvent* event);
    bool startDrag(QPoint delta, QMouseEvent* event);
    void reset();

    QList<Candidate> m_candidates; // innermost first
    int m_active = -1;             // the candidate being dragged
    QPointer<QWidget> m_pressed;
    QPoint m_pressGlobal;
    quint64 m_pressTimestamp = 0;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_sendingCancel = false;
};

// Kept for callers that name their areas: installs the program's scroller (every area
// scrolls by dragging anyway) and makes an item view scroll by pixels, so its content
// follows the pointer. Returns the scroller.
DragScroller* enableDragScroll(QAbstractScrollArea* area);
