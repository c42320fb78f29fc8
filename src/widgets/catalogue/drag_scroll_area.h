#pragma once

#include <QPoint>
#include <QScrollArea>

// A vertical scroll area that scrolls by the mouse wheel and also by dragging its content
// with the mouse (or a touch that arrives as mouse events), as a list on a touch screen
// does. A press that moves less than the slop is left as it was, so nothing is scrolled by
// an unsteady click.
class DragScrollArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kDragSlop = 4;

    explicit DragScrollArea(QWidget* parent = nullptr);

    // True while a drag is scrolling the content.
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;     // global position of the press
    int m_pressScroll = 0; // scroll value at the press
};
