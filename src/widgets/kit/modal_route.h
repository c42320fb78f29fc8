#pragma once

#include "widgets/kit/palette.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class ModalRouteStack;
class QPainter;

// How one modal route looks and how it may be dismissed.
struct ModalRouteOptions {
    enum class Placement {
        // The content is kept at its size hint (height for its width), centred in the
        // window inside `contentMargins`, and re-centred when the window changes size.
        Centered,
        // The content places and sizes itself inside the route (it is a child of the
        // full-window route widget and reads the route's size and safe-area insets).
        Free,
        // The content covers the whole route and follows its size (a full page).
        Fill,
    };

    // Colour of the full-window barrier behind the content.
    QColor barrierColor = QColor::fromRgba(Palette::shade(138)); // black at 54 %
    // A tap on the barrier (outside the content) closes the route without a result.
    bool barrierDismissible = true;
    // Whether Escape closes the route without a result; unset follows the barrier rule.
    std::optional<bool> escapeDismisses;
    Placement placement = Placement::Centered;
    // Free space kept around a centred content.
    QMargins contentMargins = QMargins(40, 24, 40, 24);
    // Paints behind the content, over the barrier (a panel's shadow, which falls
    // outside the content's own rectangle). Arguments: the content (its geometry is in
    // the route's coordinates) and the route's size. Repainted whenever the content
    // moves or changes size.
    std::function<void(QPainter&, QWidget* content, const QSize& route)> paintBehindContent;

    bool escapeCloses() const { return escapeDismisses.value_or(barrierDismissible); }

    // A full page over the window, without a barrier of its own: Escape goes back.
    static ModalRouteOptions fullPage();
};

// Where a route leaves its result for whoever opened it; outlives the route itself.
struct ModalRouteResult {
    std::optional<std::any> value;
};

// One modal layer inside the main window: a barrier over the whole window and the
// content over it. Routes are made and stacked by ModalRouteStack; a view inside a
// route closes it with `ModalRoute::of(this)->closeWith(result)` or the helpers below.
class ModalRoute : public QWidget {
    Q_OBJECT
public:
    // The route that a widget is shown in (searching its parents), or nullptr.
    static ModalRoute* of(const QWidget* widget);

    QWidget* content() const { return m_content; }
    const ModalRouteOptions& options() const { return m_options; }
    ModalRouteStack* stack() const;
    bool isClosing() const { return m_closing; }
    bool isTop() const;

    // Safe-area insets of the window (zero on a desktop unless the host sets them).
    QMargins safeAreaInsets() const;

    // Closes the route, handing `result` to its opener. Only the first close counts.
    void closeWith(std::any result);
    // Closes the route without a result.
    void dismiss();

signals:
    // Emitted once when the route closes, after its result has been stored and before
    // the widget is deleted (later, by deleteLater).
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ModalRouteStack;
    ModalRoute(ModalRouteStack* stack, QWidget* host, QWidget* content, ModalRouteOptions options,
               std::shared_ptr<ModalRouteResult> slot);
    void layoutContent();
    void finish(std::optional<std::any> result);

    QPointer<ModalRouteStack> m_stack;
    QPointer<QWidget> m_content;
    ModalRouteOptions m_options;
    std::shared_ptr<ModalRouteResult> m_slot;
    bool m_closing = false;
    bool m_pressOnBarrier = false;
};

// Closes the route that `inside` is shown in with `value`; does nothing outside a route.
template <class T> void closeModalRoute(const QWidget* inside, T value)
{
    if (ModalRoute* route = ModalRoute::of(inside)) {
        route->closeWith(std::any(std::move(value)));
    }
}

// Closes the route that `inside` is shown in without a result.
inline void dismissModalRoute(const QWidget* inside)
{
    if (ModalRoute* route = ModalRoute::of(inside)) {
        route->dismiss();
    }
}
