#pragma once
// A wait for one signal of an object within a time limit, for coroutines:
//
//   auto opened = waitForSignal(stream, &Stream::opened, 3000);
//   const std::optional<QString> error = co_await opened;   // none: the limit ran out
//
// The frame resumes exactly once: on the first emission, when the limit runs out, or when
// the sender is destroyed (also none), whichever comes first. A signal emitted after the wait
// was made and before the frame suspends counts too. The resumption always comes from the
// event loop (or at once while the application is ending, when its loop runs no more),
// never from inside the emission, and nothing queued for the wait refers to the awaiter
// itself: after a long freeze the signal and the limit may both be due in one pass, and
// whichever comes second finds the wait settled and does nothing.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace signal_wait_detail {

// What a signal delivers: nothing (std::monostate), its one argument, or a tuple of them.
template <class... Args> struct Value {
    using type = std::tuple<std::remove_cvref_t<Args>...>;
};
template <class Arg> struct Value<Arg> {
    using type = std::remove_cvref_t<Arg>;
};
template <> struct Value<> {
    using type = std::monostate;
};

template <class T, class... Args> T valueOf(Args&&... args)
{
    if constexpr (sizeof...(Args) == 0)
        return T{};
    else
        return T(std::forward<Args>(args)...);
}

} // namespace signal_wait_detail

template <class T> class SignalWait {
public:
    // Use `waitForSignal`.
    template <class Sender, class... Args>
    SignalWait(Sender* sender, void (Sender::*signal)(Args...), int timeoutMs)
        : m_state(std::make_shared<State>())
    {
        if (!sender) {
            m_state->settled = true;
            return;
        }
        State* state = m_state.get();
        // The state's own object is the context of every connection: when the state goes, they
        // go, and so does anything they queued.
        state->signal = QObject::connect(sender, signal, &state->context, [state](Args... args) {
            state->settle(signal_wait_detail::valueOf<T>(std::forward<Args>(args)...));
        });
        state->senderGone = QObject::connect(sender, &QObject::destroyed, &state->context,
                                             [state] { state->settle(std::nullopt); });
        if (timeoutMs >= 0) {
            state->limit.setSingleShot(true);
            QObject::connect(&state->limit, &QTimer::timeout, &state->context,
                             [state] { state->settle(std::nullopt); });
            state->limit.start(timeoutMs);
        }
    }

    bool await_ready() const noexcept { return m_state->settled; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        m_state->self = m_state;
    }
    // The signal's value; none when the limit ran out or the sender went first.
    std::optional<T> await_resume() { return std::move(m_state->result); }

private:
    struct State {
        QObject context;
        QTimer limit;
        QMetaObject::Connection signal;
        QMetaObject::Connection senderGone;
        std::optional<T> result;
        bool settled = false;
        std::coroutine_handle<> handle;
        // Held while the frame is suspended, so the resumption finds the state whatever became
        // of the awaiter meanwhile.
        std::shared_ptr<State> self;

        void settle(std::optional<T> value)
        {
            if (settled)
                return;
            settled = true;
            QObject::disconnect(signal);
            QObject::disconnect(senderGone);
            limit.stop();
            result = std::move(value);
            std::shared_ptr<State> held = std::exchange(self, {});
            if (!held)
                return; // not suspended yet: `await_ready` sees it
            QCoreApplication* app = QCoreApplication::instance();
            if (!app || QCoreApplication::closingDown()) {
                std::exchange(held->handle, {}).resume();
                return;
            }
            QMetaObject::invokeMethod(
                app, [held] { std::exchange(held->handle, {}).resume(); }, Qt::QueuedConnection);
        }
    };
    std::shared_ptr<State> m_state;
};

// Name the wait before awaiting it (a temporary inside a co_await statement is unsafe with
// g++ 12). A negative `timeoutMs` waits without a limit.
template <class Sender, class... Args>
auto waitForSignal(Sender* sender, void (Sender::*signal)(Args...), int timeoutMs)
{
    using T = typename signal_wait_detail::Value<Args...>::type;
    return SignalWait<T>(sender, signal, timeoutMs);
}
