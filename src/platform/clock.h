#pragma once
// One source of time for every wait and timer, so that tests can drive time
// instead of sleeping.
//
// Production code asks `Clock::instance()` (the system clock unless a test
// installed another) and uses:
//   - `co_await clock.sleep(ms, context)` : resumes after ms of this clock's
//     time, or at once when `context` is destroyed first (inside its
//     destruction). Either way it resumes, so a gone owner's waits end and
//     their frames are freed; member coroutines pass themselves as the
//     context and check a QPointer to themselves afterwards.
//   - `co_await clock.sleep(ms)` : the same without a context. A wait still
//     pending when the program ends never resumes and its frame is lost, so
//     code with an owner gives the owner.
//   - `clock.callAfter(ms, context, fn)` : one-shot callback; dropped when
//     `context` is destroyed or the id is cancelled.
//   - `ClockTimer` : a QObject timer (single-shot or periodic) over a clock.
//   - `clock.nowMs()` : monotonic milliseconds (no relation to wall time).
//
// Tests install a `ManualClock` and move time with `advance(ms)`: every
// callback whose time has come runs in time order, inside `advance`, with
// `nowMs()` set to its due time; callbacks scheduled while advancing run
// within the same call when they fall inside the window.

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <map>

class Clock {
public:
    using CallbackId = quint64;

    virtual ~Clock();

    // Monotonic milliseconds of this clock.
    virtual qint64 nowMs() const = 0;

    // Calls `fn` once, `ms` milliseconds from now (at once-ish for ms <= 0, but
    // never synchronously inside this call). When `context` is given and is
    // destroyed first, `fn` is dropped. Returns an id for `cancel`.
    virtual CallbackId callAfter(qint64 ms, QObject* context, std::function<void()> fn) = 0;

    // Drops a callback that has not run yet; unknown ids are ignored.
    virtual void cancel(CallbackId id) = 0;

    // Suspends the awaiting coroutine for `ms` of this clock's time. A wait of
    // zero or less completes without suspending.
    QCoro::Task<> sleep(qint64 ms);
    // The same, ended early by the destruction of `context`: the coroutine
    // resumes inside that destruction (so its QPointer to `context` reads null)
    // and this clock's callback is cancelled. A null context behaves as above.
    // The clock must outlive the wait.
    QCoro::Task<> sleep(qint64 ms, QObject* context);

    // The clock in use: the system clock unless a test installed another.
    static Clock& instance();
    // Installs `clock` (nullptr restores the system clock); returns the previous
    // one. Objects read the clock when they are built, so install it first.
    static Clock* setInstance(Clock* clock);
    // The real clock over the event loop's timers.
    static Clock& system();

protected:
    Clock() = default;
};

// The clock of the running program: QTimer and a monotonic QElapsedTimer.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    qint64 nowMs() const override;
    CallbackId callAfter(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(CallbackId id) override;

private:
    struct Impl;
    Impl* m_impl;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 startMs = 0);
    ~ManualClock() override;
    qint64 nowMs() const override { return m_now; }
    CallbackId callAfter(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(CallbackId id) override;

    // Moves time forward by `ms`, running every callback that falls due, in
    // order of due time (ties in order of scheduling).
    void advance(qint64 ms);
    // Moves time to the next due callback and runs everything due then.
    // Returns false (and does nothing) when nothing is scheduled.
    bool advanceToNext();
    // Callbacks still scheduled (dropped contexts are not counted).
    int pendingCount() const;
    // Milliseconds until the next scheduled callback, or -1 when none.
    qint64 msUntilNext() const;

private:
    struct Entry {
        CallbackId id;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    void runDueUntil(qint64 target);
    void purgeDead();

    qint64 m_now;
    CallbackId m_nextId = 1;
    // (due time, id) -> entry; the id keeps equal due times in scheduling order.
    std::map<std::pair<qint64, CallbackId>, Entry> m_entries;
};

// A QObject timer driven by a Clock: single-shot or periodic, emitting
// `timeout()`. Stopping or destroying it drops what is scheduled.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject* parent = nullptr);
    ClockTimer(Clock& clock, QObject* parent = nullptr);
    ~ClockTimer() override;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    void setInterval(qint64 ms) { m_intervalMs = ms; }
    qint64 interval() const { return m_intervalMs; }
    bool isActive() const { return m_pending != 0; }

    // (Re)starts the timer with the current interval, or with `ms`.
    void start();
    void start(qint64 ms);
    void stop();

signals:
    void timeout();

private:
    void arm();
    void fire();

    Clock* m_clock;
    qint64 m_intervalMs = 0;
    bool m_singleShot = false;
    Clock::CallbackId m_pending = 0;
    // A periodic timer keeps its phase: the next tick is due one interval after
    // the previous tick was due, not after it ran.
    qint64 m_nextDue = 0;
};
