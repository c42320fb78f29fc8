#pragma once

#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/palette.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QGraphicsOpacityEffect;
class QVBoxLayout;

// The draggable, partly transparent panel in which every in-game dialog is built, so
// the table stays visible and the user can move the panel off what they want to see.
// It places, sizes and moves itself inside its modal route: centred once after its
// first frame with a size, then kept inside the window on drags and size changes.
//
// A press on a button, on a widget marked tappable or on a picture is left to that
// widget; a press anywhere else on the panel moves it.
class DraggablePeekDialog : public QWidget {
    Q_OBJECT
public:
    // The frame takes ownership of title, content and actions. `width` is the preferred
    // panel width; without it 560 × s.
    DraggablePeekDialog(QWidget* title, QWidget* content, QList<QWidget*> actions = {},
                        std::optional<double> width = std::nullopt, QWidget* parent = nullptr);

    // The preferred panel width as a function of the window, for a dialog whose width
    // follows the window (its scale, a narrow layout); it takes the place of `width`.
    using WidthRule = std::function<double(const QSize& window)>;
    void setWidthRule(WidthRule rule);

    QWidget* titleView() const { return m_title; }
    QWidget* contentView() const { return m_content; }
    const QList<QWidget*>& actionViews() const { return m_actions; }

    // Scale s: 1.5 when the window's shorter side is at least 900, else 1.
    double scale() const { return m_scale; }
    bool isPlaced() const { return m_placed; }
    QPointF offset() const { return m_offset; }
    QSize measuredSize() const { return m_measured; }
    // The note after the title ("Drag to move" in the active language).
    QString dragNoteText() const;

    // The drag rule: false when the press at `globalPosition` lands on a button, a
    // tappable widget or a picture inside the panel.
    bool hitAllowsDialogDrag(const QPoint& globalPosition) const;

    // Marks a widget (and what lies inside it) as taking its own presses: a tappable
    // tile or a picture drawn by hand. Buttons and labels showing a pixmap need no mark.
    static void markTappable(QWidget* widget);
    static void markImage(QWidget* widget);

    // The panel's width for a preferred width in a window less its safe-area insets, and
    // the width its content gets inside the panel's inner space: what a dialog needs that
    // sizes its body's parts to the room they will have.
    static int panelWidthFor(double preferred, const QSize& window, const QMargins& safeArea);
    static int contentWidthFor(double preferred, const QSize& window, const QMargins& safeArea);

    // The clamping rule: keeps a panel of `measured` size inside the window less the
    // safe-area insets; when it is larger than the free area it stays between the two
    // bounds. Nothing measured yet leaves the offset as it is.
    static QPointF clampedOffset(const QSizeF& window, const QMargins& safeArea, const QSizeF& measured,
                                 const QPointF& offset);

    // A title line for the header (plain text, wraps onto at most two lines).
    static QWidget* makeTitle(const QString& text, double pixelSize, int weight = 800,
                              const QColor& color = QColor::fromRgba(Palette::ink));

    QSize sizeHint() const override;

signals:
    // The window crossed the scale threshold after the dialog was built: the frame has
    // taken the new scale (and a title made by makeTitle its new size); the dialog redraws
    // its buttons at `scale`, `previous` being the scale they were built at.
    void scaleChanged(double scale, double previous);
    // The window the panel is shown in: once when it is first shown and again on every change
    // of its size, after the frame has followed it. A dialog whose body takes measures from
    // the window (a narrow layout, the width of its tiles) derives them again here.
    void windowResized(const QSize& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToParent();
    void applyScale();
    void relayout();
    void rescaleTitle(double factor);
    void settleAfterRescale(int turns);
    void scheduleRecordSize();
    void recordSize();
    QSize windowSize() const;
    QMargins safeArea() const;
    void moveToOffset();

    QWidget* m_title;
    QWidget* m_content;
    QList<QWidget*> m_actions;
    std::optional<double> m_width;
    WidthRule m_widthRule;

    QWidget* m_header = nullptr;
    ElidedLabel* m_note = nullptr;
    QWidget* m_actionsRow = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QGraphicsOpacityEffect* m_hiddenEffect = nullptr;
    QPointer<QWidget> m_watchedParent;

    double m_scale = 1.0;
    // The scale the parts were built at: the one of the first window the panel is shown in
    // (its builder measured the window it opens over). Sizes the route has before it is
    // shown are not the window's and say nothing about it.
    std::optional<double> m_builtScale;
    QPointF m_offset;
    QSize m_measured;
    bool m_placed = false;
    bool m_recordPending = false;
    bool m_inRelayout = false;
    bool m_dragging = false;
    QPointF m_lastDragPoint;
};

// The dimming of the route behind a peek-through dialog: black at 14 %.
ModalRouteOptions peekThroughRouteOptions(bool barrierDismissible);

// Opens an in-game dialog over the table and resumes with its typed result, or none
// when it closed without one. `builder` makes the dialog (a DraggablePeekDialog); a tap
// outside the panel or Escape closes it without a result only when
// `barrierDismissible` is true.
template <class T>
QCoro::Task<std::optional<T>> showPeekThroughDialog(QWidget* context, std::function<QWidget*()> builder,
                                                    bool barrierDismissible = false)
{
    QWidget* dialog = builder ? builder() : nullptr;
    co_return co_await showModalRoute<T>(context, dialog, peekThroughRouteOptions(barrierDismissible));
}
