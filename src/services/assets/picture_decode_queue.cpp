#include "services/assets/picture_decode_queue.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

QThreadPool*& poolSlot()
{
    static QThreadPool* pool = nullptr;
    return pool;
}

QThreadPool& pool()
{
    QThreadPool*& slot = poolSlot();
    if (!slot) {
        slot = new QThreadPool();
        // One at a time: a full-size decode of a format that cannot decode scaled is held
        // only while it runs.
        slot->setMaxThreadCount(1);
    }
    return *slot;
}

int& started()
{
    static int count = 0;
    return count;
}

void run(std::function<DecodedPicture()> work, QObject* context, PictureDecodeQueue::Done done)
{
    ++started();
    auto promise = std::make_shared<QPromise<DecodedPicture>>();
    // The watcher lives with the context on its thread: gone with it, it delivers nothing.
    auto* watcher = new QFutureWatcher<DecodedPicture>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        const QFuture<DecodedPicture> future = watcher->future();
        watcher->deleteLater();
        // A queue drained before the decode ran leaves a future without a result.
        if (future.resultCount() > 0)
            done(future.result());
    });
    watcher->setFuture(promise->future());
    promise->start();
    pool().start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace

void PictureDecodeQueue::decode(QByteArray bytes, PictureKind kind, QObject* context, Done done)
{
    run([bytes = std::move(bytes), kind] { return decodePicture(bytes, kind); }, context, std::move(done));
}

void PictureDecodeQueue::decodeFile(QString path, PictureKind kind, qint64 maxBytes, QObject* context,
                                    Done done)
{
    run([path = std::move(path), kind, maxBytes] { return decodePictureFile(path, kind, maxBytes); }, context,
        std::move(done));
}

void PictureDecodeQueue::drain()
{
    QThreadPool*& slot = poolSlot();
    if (!slot)
        return;
    slot->clear();
    slot->waitForDone();
    delete slot;
    slot = nullptr;
}

int PictureDecodeQueue::startedCount()
{
    return started();
}
