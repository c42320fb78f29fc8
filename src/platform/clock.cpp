/*
 * Implements the clock interface three ways: a real clock over one-shot QTimers looked up by id, a
 * manual clock that keeps callbacks in a map ordered by due time and id and runs them only when
 * advanced, and ClockTimer, which rearms a one-shot callback on any clock to tick periodically.
 * Clock::sleep wraps callAfter in an awaiter, so a coroutine resumes after the delay or when its
 * context dies. The installed-clock pointer is process-wide, and a clock clears it when destroyed
 * so that instance() falls back to the system clock.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

Clock* g_installed = nullptr;

// Lives in the sleeping frame, so both ways out may point at it until one of them runs.
struct SleepAwaiter {
    Clock& clock;
    qint64 ms;
    QObject* context;
    Clock::CallbackId pending = 0;
    QMetaObject::Connection contextGone;

    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The callback is scheduled without a context because the awaiter watches the context
        // itself; it disconnects the destroyed hook before resuming so that hook cannot resume the
        // coroutine a second time.
        pending = clock.callAfter(ms, nullptr, [this, handle] {
            QObject::disconnect(contextGone);
            handle.resume();
        });
        if (context) {
            // When the context dies first, the pending callback is cancelled before resuming, so
            // the timer path does not also resume the finished wait.
            contextGone = QObject::connect(context, &QObject::destroyed, [this, handle] {
                clock.cancel(pending);
                handle.resume();
            });
        }
    }
    void await_resume() const noexcept {}
};

} // namespace

Clock::~Clock()
{
    // Clearing the pointer here keeps instance() from returning a destroyed clock.
    if (g_installed == this)
        g_installed = nullptr;
}

QCoro::Task<> Clock::sleep(qint64 ms)
{
    // The awaiter lives in this coroutine's frame, which stays alive while suspended, so the
    // lambdas' captured this remains valid until one of them resumes it.
    SleepAwaiter wait{*this, ms, nullptr, 0, {}};
    co_await wait;
}

QCoro::Task<> Clock::sleep(qint64 ms, QObject* context)
{
    SleepAwaiter wait{*this, ms, context, 0, {}};
    co_await wait;
}

Clock& Clock::instance()
{
    return g_installed ? *g_installed : system();
}

Clock* Clock::setInstance(Clock* clock)
{
    Clock* previous = g_installed;
    g_installed = clock;
    return previous;
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

// ---------------------------------------------------------------------------

struct SystemClock::Impl {
    QElapsedTimer elapsed;
    CallbackId nextId = 1;
    // An id leaves this map when its timer fires, is cancelled or loses its context, so later
    // lookups of that id find nothing.
    QHash<CallbackId, QPointer<QTimer>> timers;
};

SystemClock::SystemClock() : m_impl(new Impl)
{
    m_impl->elapsed.start();
}

SystemClock::~SystemClock()
{
    // Timers still pending at exit are left to their (already gone) event loop.
    delete m_impl;
}

qint64 SystemClock::nowMs() const
{
    return m_impl->elapsed.elapsed();
}

Clock::CallbackId SystemClock::callAfter(qint64 ms, QObject* context, std::function<void()> fn)
{
    // Ids start at 1 and only grow, so 0 stays free to mean nothing pending, as ClockTimer uses
    // it.
    const CallbackId id = m_impl->nextId++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    m_impl->timers.insert(id, timer);
    const bool hasContext = context != nullptr;
    // The guard reads null once the context is destroyed; hasContext separates that case from a
    // caller that passed no context at all.
    QPointer<QObject> guard(context);
    Impl* impl = m_impl;
    // The timer is the connection's receiver, so deleting the timer also cuts the connection.
    QObject::connect(timer, &QTimer::timeout, timer,
                     [impl, id, timer, hasContext, guard, fn = std::move(fn)] {
                         impl->timers.remove(id);
                         // deleteLater rather than delete, because this runs inside the timer's
                         // own timeout signal.
                         timer->deleteLater();
                         if (hasContext && !guard)
                             return;
                         fn();
                     });
    if (hasContext) {
        // Deleted at once, not later: a context that goes at the program's end goes after
        // the last turn of the event loop, which would never delete it.
        QObject::connect(context, &QObject::destroyed, timer, [impl, id, timer] {
            impl->timers.remove(id);
            delete timer;
        });
    }
    // QTimer takes int milliseconds: negative delays run as 0 on a later loop turn and longer ones
    // are capped, so -5 becomes 0.
    timer->start(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return id;
}

// An unknown or already fired id makes take return a null pointer, and deleting null does nothing,
// so such ids are ignored.
void SystemClock::cancel(CallbackId id)
{
    // A callback never cancels itself (its id is gone before it runs), so the timer is not
    // inside its own timeout here and goes at once, even after the event loop's last turn.
    delete m_impl->timers.take(id).data();
}

// ---------------------------------------------------------------------------

ManualClock::ManualClock(qint64 startMs) : m_now(startMs) {}

ManualClock::~ManualClock() = default;

Clock::CallbackId ManualClock::callAfter(qint64 ms, QObject* context, std::function<void()> fn)
{
    const CallbackId id = m_nextId++;
    // Negative delays count as zero, so with now at 100 and ms -3 the callback is due at 100 and
    // runs at the next advance, even advance(0).
    const qint64 due = m_now + std::max<qint64>(ms, 0);
    m_entries.emplace(std::make_pair(due, id),
                      Entry{id, QPointer<QObject>(context), context != nullptr, std::move(fn)});
    return id;
}

void ManualClock::cancel(CallbackId id)
{
    // The map is keyed by due time, so finding an id needs a linear scan; an unknown id falls
    // through.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.id == id) {
            m_entries.erase(it);
            return;
        }
    }
}

void ManualClock::runDueUntil(qint64 target)
{
    while (!m_entries.empty()) {
        auto it = m_entries.begin();
        // Only the earliest entry is taken each round and begin() is read again, so callbacks
        // scheduled by a running callback that fall within target run in this same call, in order.
        if (it->first.first > target)
            break;
        // Time is set to the callback's due time before it runs, so nowMs() inside the callback
        // reads that time.
        m_now = std::max(m_now, it->first.first);
        // Moving the entry out and erasing it before the call lets the callback schedule or cancel
        // entries without breaking this loop's iterator.
        Entry entry = std::move(it->second);
        m_entries.erase(it);
        // An entry whose context was destroyed is dropped without running.
        if (entry.hasContext && !entry.context)
            continue;
        entry.fn();
    }
    m_now = std::max(m_now, target);
}

void ManualClock::advance(qint64 ms)
{
    // A negative advance runs what is already due without moving time.
    runDueUntil(m_now + std::max<qint64>(ms, 0));
}

bool ManualClock::advanceToNext()
{
    // Purging first stops a dead entry at the front from moving time to a moment where nothing
    // runs while still reporting true.
    purgeDead();
    if (m_entries.empty())
        return false;
    runDueUntil(m_entries.begin()->first.first);
    return true;
}

void ManualClock::purgeDead()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.hasContext && !it->second.context)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

int ManualClock::pendingCount() const
{
    int n = 0;
    for (const auto& [key, entry] : m_entries)
        if (!entry.hasContext || entry.context)
            ++n;
    return n;
}

// The map is in due order, so the first live entry is the next one; a due time already reached
// gives 0, never a negative value.
qint64 ManualClock::msUntilNext() const
{
    for (const auto& [key, entry] : m_entries)
        if (!entry.hasContext || entry.context)
            return std::max<qint64>(0, key.first - m_now);
    return -1;
}

// ---------------------------------------------------------------------------

ClockTimer::ClockTimer(QObject* parent) : ClockTimer(Clock::instance(), parent) {}

ClockTimer::ClockTimer(Clock& clock, QObject* parent) : QObject(parent), m_clock(&clock) {}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::start(qint64 ms)
{
    m_intervalMs = ms;
    start();
}

void ClockTimer::start()
{
    // Stopping first means a restart never leaves two callbacks pending.
    stop();
    m_nextDue = m_clock->nowMs() + std::max<qint64>(m_intervalMs, 0);
    arm();
}

void ClockTimer::stop()
{
    if (m_pending != 0) {
        m_clock->cancel(m_pending);
        m_pending = 0;
    }
}

void ClockTimer::arm()
{
    // Floored at 0, so a late clock fires at once: interval 100, due 200, now 250 gives a delay of
    // 0.
    const qint64 delay = std::max<qint64>(0, m_nextDue - m_clock->nowMs());
    // Passing this as context drops the callback if the timer is destroyed without stop().
    m_pending = m_clock->callAfter(delay, this, [this] { fire(); });
}

void ClockTimer::fire()
{
    // Cleared first so a single-shot timer reads inactive inside its timeout slots.
    m_pending = 0;
    if (!m_singleShot) {
        // A zero interval would otherwise tick without end inside one advance.
        m_nextDue += std::max<qint64>(m_intervalMs, 1);
        // Rearming before the signal lets a slot's stop() or start() act on the new pending tick.
        arm();
    }
    emit timeout();
}
