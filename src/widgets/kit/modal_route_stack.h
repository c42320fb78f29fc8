#pragma once

#include "widgets/kit/modal_route.h"

#include <QCoroTask>
#include <QDebug>
#include <QList>
#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <optional>

// The modal routes of one window, bottom to top. Each route covers the whole window
// with its barrier; the top one takes the keyboard and the pointer. Routes follow the
// window's size, close in any order (each closes itself), and the focus goes back to
// the route below or, after the last one, to where it was before the first opened.
// Whether a route with these options hides all that lies under it (its barrier is opaque).
bool routeHidesWhatLiesBelow(const ModalRouteOptions& options);

// Of routes bottom to top, by whether each hides what lies below: how many of them (from
// the bottom) lie under one that does, and so cannot be seen. The rest of the window lies
// under them all: it is hidden when the result is greater than zero or any route hides.
int hiddenRoutesBelow(const QList<bool>& hidesBelow);

class ModalRouteStack : public QObject {
    Q_OBJECT
public:
    // The stack of the window that `widget` is in, made on first use; nullptr without
    // a widget.
    static ModalRouteStack* of(QWidget* widget);

    QWidget* host() const { return m_host; }

    // Puts `content` into a new route on top. The route takes ownership of `content`.
    // `slot` receives the result when given.
    ModalRoute* push(QWidget* content, const ModalRouteOptions& options,
                     std::shared_ptr<ModalRouteResult> slot = {});

    int depth() const { return m_routes.size(); }
    ModalRoute* top() const { return m_routes.isEmpty() ? nullptr : m_routes.last(); }
    const QList<ModalRoute*>& routes() const { return m_routes; }

    // Insets that routes keep free (a notch or system bars); zero by default.
    QMargins safeAreaInsets() const { return m_safeArea; }
    void setSafeAreaInsets(QMargins insets);

    // Closes every route without a result, top first.
    void dismissAll();

signals:
    void depthChanged(int depth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalRouteStack(QWidget* host);
    friend class ModalRoute;
    void removeRoute(ModalRoute* route);
    // Tells each table backdrop of the window whether an opaque route lies over it, so the
    // ones that cannot be seen let their window-sized pictures go.
    void coverWhatCannotBeSeen();

    QWidget* m_host;
    QList<ModalRoute*> m_routes;
    QPointer<QWidget> m_focusBefore;
    QMargins m_safeArea;
};

namespace modal_route_detail {
// Opens the route and resumes when it has closed (or was destroyed with its window);
// the result is empty when it closed without one.
QCoro::Task<std::optional<std::any>> awaitRoute(QWidget* context, QWidget* content,
                                                ModalRouteOptions options);
} // namespace modal_route_detail

// Opens `content` as a modal route over the window of `context` and resumes with the
// route's result. The result is empty when the route closed without one, when it was
// closed with a value of another type (a warning is written), or when the window went
// away. `content` is owned by the route from here on.
template <class T>
QCoro::Task<std::optional<T>> showModalRoute(QWidget* context, QWidget* content,
                                             ModalRouteOptions options = {})
{
    std::optional<std::any> result =
        co_await modal_route_detail::awaitRoute(context, content, std::move(options));
    if (!result.has_value()) {
        co_return std::nullopt;
    }
    if (T* value = std::any_cast<T>(&*result)) {
        co_return std::move(*value);
    }
    qWarning() << "ModalRoute: closed with a result of an unexpected type; treated as none";
    co_return std::nullopt;
}

// The same with a builder that makes the content when the route opens.
template <class T>
QCoro::Task<std::optional<T>> showModalRoute(QWidget* context, const std::function<QWidget*()>& builder,
                                             ModalRouteOptions options = {})
{
    QWidget* content = builder ? builder() : nullptr;
    co_return co_await showModalRoute<T>(context, content, std::move(options));
}
