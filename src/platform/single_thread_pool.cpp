#include "platform/single_thread_pool.h"

#include <QThreadPool>

QThreadPool* newSingleThreadPool(const QString& name)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    pool->setObjectName(name);
    return pool;
}
