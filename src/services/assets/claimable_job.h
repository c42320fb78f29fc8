#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Work handed to a thread pool that whoever needs it first does: the pool's worker when it
// gets to it, or the thread that asks for the result before any worker has started it, which
// then does it itself instead of waiting behind the pool's queue. The work must be safe on any
// thread; the job holds nothing of whoever started it.
template <typename T> class ClaimableJob {
public:
    static std::shared_ptr<ClaimableJob> start(QThreadPool& pool, std::function<T()> work)
    {
        auto job = std::shared_ptr<ClaimableJob>(new ClaimableJob(std::move(work)));
        pool.start([job] { job->runUnlessClaimed(); });
        return job;
    }

    // Finished once the work is done, by whichever thread did it.
    QFuture<T> future() const { return m_future; }
    bool isFinished() const { return m_future.isFinished(); }

    // The result: made here when no worker has started on it, else waited for.
    T result()
    {
        runUnlessClaimed();
        QFuture<T> future = m_future;
        future.waitForFinished();
        return future.resultCount() > 0 ? future.result() : T();
    }

private:
    explicit ClaimableJob(std::function<T()> work) : m_work(std::move(work))
    {
        m_future = m_promise.future();
        m_promise.start();
    }

    void runUnlessClaimed()
    {
        if (m_claimed.exchange(true))
            return;
        m_promise.addResult(m_work());
        m_promise.finish();
        m_work = nullptr; // only the claimer ever touches it
    }

    std::function<T()> m_work;
    QPromise<T> m_promise;
    QFuture<T> m_future;
    std::atomic<bool> m_claimed{false};
};
