#pragma once

#include "widgets/kit/modal_route_stack.h"

#include <QCoroTask>
#include <QPointF>
#include <QWidget>

#include <optional>

class QScrollArea;

// A modal sheet that rises from the bottom of the window over a dimmed page: the
// settings menu, the notes inbox and the friends list. It is as tall as its body needs,
// at most 90 % of the window, and scrolls its body beyond that. A tap on the veil or a
// downward swipe from its top edge closes it without a result.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr double kMaxHeightShare = 0.9;
    static constexpr int kHandleHeight = 22;
    static constexpr double kRadius = 24;
    // A downward drag longer than this closes the sheet.
    static constexpr int kSwipeCloseDistance = 70;

    // Takes ownership of `body`.
    explicit BottomSheet(QWidget* body, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The route options of a sheet: a veil of black at `veilOpacity`, dismissible.
    static ModalRouteOptions routeOptions(double veilOpacity);

    // Where the sheet stands inside a route of `route` size for a body that needs
    // `bodyHeight` at the sheet's width: centred horizontally at the bottom.
    static QRect placement(const QSize& route, int bodyHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    int bodyHeightFor(int width) const;

    QWidget* m_body;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_watchedParent;
    bool m_dragging = false;
    QPointF m_pressPoint;
    bool m_placing = false;
};

// Opens `body` in a bottom sheet over the window of `context` and resumes with the
// sheet's result (none when dismissed). The body closes the sheet with
// closeModalRoute(body, value) or dismissModalRoute(body).
template <class T>
QCoro::Task<std::optional<T>> showBottomSheet(QWidget* context, QWidget* body, double veilOpacity = 0.42)
{
    auto* sheet = new BottomSheet(body);
    const ModalRouteOptions options = BottomSheet::routeOptions(veilOpacity);
    co_return co_await showModalRoute<T>(context, static_cast<QWidget*>(sheet), options);
}
