#include "platform/single_thread_pool.h"

#include "platform/process_threads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

// A thread past its last work ends in microseconds; this only keeps a stuck one from holding
// the program's end.
constexpr int kThreadEndMs = 5000;

struct Pools {
    std::mutex mutex;
    QList<QThreadPool*> all;
};

Pools& pools()
{
    // Never destroyed: a pool may be used from a static's destructor.
    static Pools* made = new Pools;
    return *made;
}

} // namespace

QThreadPool* newSingleThreadPool(const QString& name)
{
    return newWorkerPool(name, 1);
}

QThreadPool* newWorkerPool(const QString& name, int threads)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(1, threads));
    pool->setObjectName(name);
    Pools& registry = pools();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.all.isEmpty())
        qAddPostRoutine(endWorkerPools);
    registry.all.append(pool);
    return pool;
}

void endWorkerPools()
{
    Pools& registry = pools();
    QList<QThreadPool*> all;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        all = registry.all;
    }
    QStringList names;
    for (QThreadPool* pool : all) {
        pool->waitForDone();
        names << pool->objectName();
    }
    // The wait above ends the pools' work; their system threads end just after it.
    if (!waitUntilThreadsGone(names, kThreadEndMs))
        qWarning().noquote() << "Worker pools: a thread of" << names.join(QStringLiteral(", "))
                             << "did not end";
}
