// The one-thread pools of the process and their end: what was queued runs, the thread is
// joined, and a pool still works after it was ended.

#include "platform/process_threads.h"
#include "platform/release_on_worker.h"
#include "platform/single_thread_pool.h"

#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <latch>
#include <memory>

namespace {

bool threadRuns(const QString& name)
{
    return processThreadNames().contains(name);
}

} // namespace

class TestSingleThreadPool : public QObject {
    Q_OBJECT
private slots:
    void endRunsWhatIsQueuedAndJoins()
    {
        QThreadPool* pool = newSingleThreadPool(QStringLiteral("Queued work"));
        std::latch started(1);
        std::latch go(1);
        std::atomic<int> ran{0};
        pool->start([&] {
            started.count_down();
            go.wait();
            ++ran;
        });
        for (int i = 0; i < 3; ++i)
            pool->start([&] { ++ran; });
        started.wait();
        QVERIFY(threadRuns(QStringLiteral("Queued work")));
        go.count_down();
        endSingleThreadPools();
        QCOMPARE(ran.load(), 4);
        QVERIFY2(!threadRuns(QStringLiteral("Queued work")),
                 qPrintable(processThreadNames().join(QStringLiteral(", "))));
    }

    void poolWorksAgainAfterItsEnd()
    {
        QThreadPool* pool = newSingleThreadPool(QStringLiteral("Used again"));
        std::atomic<int> ran{0};
        pool->start([&] { ++ran; });
        endSingleThreadPools();
        pool->start([&] { ++ran; });
        endSingleThreadPools();
        QCOMPARE(ran.load(), 2);
        QVERIFY(!threadRuns(QStringLiteral("Used again")));
    }

    // What was handed to the release worker is let go by the end, on the worker, which ends.
    void releasesAreDoneByTheEnd()
    {
        auto record = std::make_shared<const QString>(QStringLiteral("a room's log"));
        const std::weak_ptr<const QString> watch = record;
        const int before = releasedOnWorkerCount();
        releaseOnWorker(std::move(record));
        QCOMPARE(releasedOnWorkerCount(), before + 1);
        endSingleThreadPools();
        QVERIFY(watch.expired());
        QVERIFY(!threadRuns(QStringLiteral("Releases")));
    }
};

QTEST_GUILESS_MAIN(TestSingleThreadPool)
#include "tst_single_thread_pool.moc"
