// Work handed to a pool that whoever needs it first does: done once, by the asker when no
// worker has begun, waited for when one has; and a job outlives whoever dropped it.

#include "services/assets/claimable_job.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

class TestClaimableJob : public QObject {
    Q_OBJECT
private slots:
    void askedBeforeAWorkerBeginsIsDoneByTheAsker_data();
    void askedBeforeAWorkerBeginsIsDoneByTheAsker();
    void droppedJobStillRunsSafely();
};

void TestClaimableJob::askedBeforeAWorkerBeginsIsDoneByTheAsker_data()
{
    QTest::addColumn<bool>("poolBusy");
    QTest::newRow("the pool's one thread busy: done by the asker") << true;
    QTest::newRow("a worker got to it first: waited for") << false;
}

void TestClaimableJob::askedBeforeAWorkerBeginsIsDoneByTheAsker()
{
    QFETCH(bool, poolBusy);
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore release;
    QSemaphore blocking;
    if (poolBusy) {
        pool.start([&] {
            blocking.release();
            release.acquire();
        });
        blocking.acquire();
    }
    std::atomic<int> runs{0};
    std::atomic<QThread*> ranOn{nullptr};
    auto job = ClaimableJob<int>::start(pool, [&] {
        ++runs;
        ranOn = QThread::currentThread();
        return 42;
    });
    if (!poolBusy)
        QTRY_VERIFY(job->isFinished());
    QCOMPARE(job->result(), 42);
    QVERIFY(job->isFinished());
    QCOMPARE(job->future().result(), 42);
    QCOMPARE(ranOn.load() == QThread::currentThread(), poolBusy);
    release.release();
    pool.waitForDone();
    QCOMPARE(runs.load(), 1);
    QCOMPARE(job->result(), 42);
}

// Its starter gone (a view deleted while its art is made), the job runs to its end on what it
// holds itself.
void TestClaimableJob::droppedJobStillRunsSafely()
{
    QThreadPool pool;
    std::atomic<int> runs{0};
    QFuture<QByteArray> future;
    {
        const QByteArray data(1 << 16, 'x');
        auto job = ClaimableJob<QByteArray>::start(pool, [data, &runs] {
            ++runs;
            return data + data;
        });
        future = job->future();
    }
    pool.waitForDone();
    QCOMPARE(runs.load(), 1);
    QCOMPARE(future.result().size(), 1 << 17);
}

QTEST_GUILESS_MAIN(TestClaimableJob)
#include "tst_claimable_job.moc"
