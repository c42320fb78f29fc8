#pragma once

#include <coroutine>
#include <utility>
#include <vector>

// One step under way that any number of coroutines may wait for: each waiter resumes, in the
// order it began waiting, when the step finishes. Waiting on a finished step does not suspend.
// Waiters hold a shared pointer to it while they wait.
class SharedWait {
public:
    bool isFinished() const { return m_finished; }

    // Resumes every waiter now, on this call's stack.
    void finish()
    {
        m_finished = true;
        std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            SharedWait& wait;
            bool await_ready() const noexcept { return wait.m_finished; }
            void await_suspend(std::coroutine_handle<> waiter) { wait.m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_finished = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
