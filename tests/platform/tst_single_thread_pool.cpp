// The worker pools of the process and their end: what was queued runs, the threads are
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
    void endRunsWhatIsQueuedAndJoins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << QStringLiteral("Queued work") << 1;
        QTest::newRow("a wider pool") << QStringLiteral("Wider work") << 3;
    }
    void endRunsWhatIsQueuedAndJoins()
    {
        QFETCH(QString, name);
        QFETCH(int, threads);
        QThreadPool* pool = threads == 1 ? newSingleThreadPool(name) : newWorkerPool(name, threads);
        // Every thread busy, and as much again queued behind them.
        std::latch started(threads);
        std::latch go(1);
        std::atomic<int> ran{0};
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                started.count_down();
                go.wait();
                ++ran;
            });
        }
        for (int i = 0; i < threads + 2; ++i)
            pool->start([&] { ++ran; });
        started.wait();
        QCOMPARE(processThreadNames().count(name), threads);
        go.count_down();
        endWorkerPools();
        QCOMPARE(ran.load(), 2 * threads + 2);
        QVERIFY2(!threadRuns(name), qPrintable(processThreadNames().join(QStringLiteral(", "))));
    }

    void poolWorksAgainAfterItsEnd()
    {
        QThreadPool* pool = newSingleThreadPool(QStringLiteral("Used again"));
        std::atomic<int> ran{0};
        pool->start([&] { ++ran; });
        endWorkerPools();
        pool->start([&] { ++ran; });
        endWorkerPools();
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
        endWorkerPools();
        QVERIFY(watch.expired());
        QVERIFY(!threadRuns(QStringLiteral("Releases")));
    }
};

QTEST_GUILESS_MAIN(TestSingleThreadPool)
#include "tst_single_thread_pool.moc"
