#include "platform/release_on_worker.h"

#include "platform/single_thread_pool.h"

#include <QThreadPool>

#include <atomic>

namespace {

std::atomic<int> g_released{0};

QThreadPool& releasePool()
{
    static QThreadPool* pool = newSingleThreadPool(QStringLiteral("Releases"));
    return *pool;
}

} // namespace

void releaseOnWorker(std::shared_ptr<const void> held)
{
    if (!held || held.use_count() != 1)
        return;
    ++g_released;
    // Boxed, so that the last owner is the box and the box is deleted on the worker, whatever
    // copies of the task the pool makes.
    auto* box = new std::shared_ptr<const void>(std::move(held));
    releasePool().start([box] { delete box; });
}

int releasedOnWorkerCount()
{
    return g_released.load();
}
