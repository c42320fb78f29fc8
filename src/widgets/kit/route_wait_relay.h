#pragma once
// Hands a route's end to the coroutine that waits for it. The route closes
// inside an input handler and goes by deleteLater (or with its window), so the waiter is
// resumed on a later turn of the event loop, never inside the close or the deletion. An
// application that ends before that turn comes resumes it as it ends instead, so no waiter is
// left suspended, its frame and the route's result never freed.

#include <QObject>

#include <coroutine>

class RouteWaitRelay : public QObject {
    Q_OBJECT
public:
    RouteWaitRelay() = default;
    ~RouteWaitRelay() override;

    // Resumes the waiter on the next turn of the event loop; only the first call counts.
    void release();

    // What the waiter awaits: `auto end = relay.end(); co_await end;`.
    struct End {
        RouteWaitRelay* relay;
        bool await_ready() const noexcept { return relay->m_fired; }
        void await_suspend(std::coroutine_handle<> waiter) const noexcept { relay->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    End end() { return End{this}; }

private:
    // Runs as the application ends, after its event loop's last turn.
    static void fireAllReleased();
    void fire();

    std::coroutine_handle<> m_waiter;
    bool m_released = false;
    bool m_fired = false;
};
