#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// A broadcast stream of one-off events of the session client.
//
// - An event goes to the listeners present when it is delivered; nothing is kept
//   for later listeners, and an event nobody listens to is lost.
// - Delivery is asynchronous: `add` queues the delivery on the event loop, so
//   listeners run after the code that raised the event reached its next wait.
// - `close` tells every listener (once) that the stream is done; a closed stream
//   takes no more events and no more listeners.
// - A listener is tied to a context object and goes with it; `cancel` on the
//   returned subscription ends it earlier.
//
// `T = void` gives a stream of events without a value.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<bool> active) : m_active(std::move(active)) {}
    void cancel()
    {
        if (m_active)
            *m_active = false;
    }
    bool isActive() const { return m_active && *m_active; }

private:
    std::shared_ptr<bool> m_active;
};

namespace broadcast_stream_detail {
template <typename T> struct HandlerOf {
    using type = std::function<void(const T&)>;
};
template <> struct HandlerOf<void> {
    using type = std::function<void()>;
};
} // namespace broadcast_stream_detail

template <typename T> class BroadcastStream {
public:
    using Handler = typename broadcast_stream_detail::HandlerOf<T>::type;

    // Delivery is queued on `owner` (the session client); when the owner goes,
    // undelivered events go with it.
    explicit BroadcastStream(QObject* owner) : m_owner(owner) {}
    // A stream that goes with its owner before its done reached everyone tells the
    // rest now, so no listener waits for an event that cannot come.
    ~BroadcastStream()
    {
        *m_alive = false;
        tellDone();
    }
    BroadcastStream(const BroadcastStream&) = delete;
    BroadcastStream& operator=(const BroadcastStream&) = delete;

    StreamSubscription listen(QObject* context, Handler onData, std::function<void()> onDone = {})
    {
        auto active = std::make_shared<bool>(!m_closed);
        if (m_closed) {
            if (onDone)
                queue([context = QPointer<QObject>(context), onDone] {
                    if (context)
                        onDone();
                });
            return StreamSubscription(active);
        }
        m_listeners.push_back(Listener{QPointer<QObject>(context), context != nullptr, std::move(onData),
                                       std::move(onDone), active});
        return StreamSubscription(active);
    }

    bool isClosed() const { return m_closed; }
    bool hasListener() const
    {
        for (const auto& l : m_listeners)
            if (l.alive())
                return true;
        return false;
    }

    template <typename... V> void add(V&&... value)
    {
        static_assert(sizeof...(V) == (std::is_void_v<T> ? 0 : 1));
        if (m_closed)
            return;
        if constexpr (std::is_void_v<T>) {
            queue([this] { deliver(); });
        } else {
            queue([this, v = T(std::forward<V>(value)...)] { deliver(v); });
        }
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        // Done reaches listeners after any event already on its way.
        queue([this] { tellDone(); });
    }

private:
    struct Listener {
        QPointer<QObject> context;
        bool hasContext;
        Handler onData;
        std::function<void()> onDone;
        std::shared_ptr<bool> active;
        bool alive() const { return *active && (!hasContext || context); }
    };

    void tellDone()
    {
        auto listeners = std::move(m_listeners);
        m_listeners.clear();
        for (auto& l : listeners) {
            if (!l.alive())
                continue;
            *l.active = false;
            if (l.onDone)
                l.onDone();
        }
    }

    template <typename F> void queue(F&& f)
    {
        QMetaObject::invokeMethod(m_owner, std::forward<F>(f), Qt::QueuedConnection);
    }

    template <typename... V> void deliver(const V&... value)
    {
        // Listeners added by a listener hear from the next event on.
        // A listener may delete the client, and this stream with it: stop there.
        const std::shared_ptr<bool> alive = m_alive;
        const auto snapshot = m_listeners;
        for (const auto& l : snapshot) {
            if (l.alive() && l.onData)
                l.onData(value...);
            if (!*alive)
                return;
        }
        std::erase_if(m_listeners, [](const Listener& l) { return !l.alive(); });
    }

    QObject* m_owner;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_closed = false;
    std::vector<Listener> m_listeners;
};
