// One capped download against hostile local servers: what it holds, when it lets go, and that
// a frame awaiting it always goes on.

#include "services/assets/capped_download.h"
#include "services/assets/host_transfer_slots.h"
#include "support/hostile_http_server.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <QCoroTask>

#include <memory>

Q_DECLARE_METATYPE(HostileHttpServer::Mode)
Q_DECLARE_METATYPE(CappedDownload::Outcome)
Q_DECLARE_METATYPE(CappedDownload::Stage)

namespace {

// What the kernel's socket buffers on loopback may hold between the two ends at most; a
// download that keeps reading past its cap goes far beyond.
constexpr qint64 kSocketBuffersBytes = 32 * 1024 * 1024;

struct Awaited {
    bool resumed = false;
    bool downloadThere = false;
    CappedDownload::Outcome outcome = CappedDownload::Outcome::Pending;
};

QCoro::Task<> awaitDownload(CappedDownload* download, Awaited* out)
{
    auto finished = download->done();
    out->downloadThere = co_await finished;
    out->resumed = true;
    if (out->downloadThere)
        out->outcome = download->outcome();
}

// No connect limit unless given: on a loaded machine the request may take a while to go out.
CappedDownload::Limits limitsOf(qint64 cap, int headMs, int wholeMs, int connectMs = -1)
{
    CappedDownload::Limits limits;
    limits.byteCap = cap;
    limits.connectMs = connectMs;
    limits.headMs = headMs;
    limits.wholeMs = wholeMs;
    return limits;
}

} // namespace

class TestCappedDownload : public QObject {
    Q_OBJECT
private slots:
    void hostileAnswersEndBounded_data()
    {
        QTest::addColumn<HostileHttpServer::Mode>("mode");
        QTest::addColumn<int>("headMs");
        QTest::addColumn<int>("wholeMs");
        QTest::addColumn<CappedDownload::Outcome>("outcome");
        QTest::addColumn<CappedDownload::Stage>("stage");
        using Mode = HostileHttpServer::Mode;
        using Outcome = CappedDownload::Outcome;
        using Stage = CappedDownload::Stage;
        // The limits are far off where the cap is to end the download.
        QTest::newRow("endless body: dropped at the cap")
            << Mode::Endless << 20000 << 60000 << Outcome::TooLarge << Stage::None;
        QTest::newRow("2 GB announced: refused at the head")
            << Mode::AnnounceHuge << 20000 << 60000 << Outcome::TooLarge << Stage::None;
        QTest::newRow("slow drip: dropped at the whole limit")
            << Mode::Drip << 20000 << 600 << Outcome::TimedOut << Stage::Whole;
        QTest::newRow("no answer: dropped at the head limit")
            << Mode::Hold << 300 << 60000 << Outcome::TimedOut << Stage::Head;
    }
    void hostileAnswersEndBounded()
    {
        QFETCH(HostileHttpServer::Mode, mode);
        QFETCH(int, headMs);
        QFETCH(int, wholeMs);
        constexpr qint64 cap = 1024 * 1024;
        HostileHttpServer server(mode);
        QNetworkAccessManager network;
        QElapsedTimer elapsed;
        elapsed.start();
        CappedDownload download(network, QNetworkRequest(QUrl(server.url("/answer"))),
                                limitsOf(cap, headMs, wholeMs));
        Awaited out;
        awaitDownload(&download, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.resumed, 30000);
        QVERIFY(out.downloadThere);
        QTEST(download.outcome(), "outcome");
        QTEST(download.timedOutStage(), "stage");
        QVERIFY(download.body().isEmpty());
        // What it held at its peak stays within the cap (one byte past it tells it passed).
        QVERIFY2(download.peakBytesHeld() <= cap + 1, qPrintable(QString::number(download.peakBytesHeld())));
        // The transfer is aborted, not left to run: the server sees the connection close.
        QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient(), 5000);
        QVERIFY2(server.bodyBytesSent() <= cap + kSocketBuffersBytes,
                 qPrintable(QString::number(server.bodyBytesSent())));
        // Ended by its own limits, not by a default far away (generous against a loaded machine).
        QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
    }

    // Once the request is out, each window must bring enough of the body: a drip or a silent
    // server lets go within a window or two, far before the whole limit, while a whole answer
    // is never cut by the rule.
    void stallRule_data()
    {
        QTest::addColumn<HostileHttpServer::Mode>("mode");
        QTest::addColumn<CappedDownload::Outcome>("outcome");
        QTest::addColumn<CappedDownload::Stage>("stage");
        using Mode = HostileHttpServer::Mode;
        using Outcome = CappedDownload::Outcome;
        using Stage = CappedDownload::Stage;
        QTest::newRow("a byte now and then") << Mode::Drip << Outcome::TimedOut << Stage::Stall;
        QTest::newRow("no answer at all") << Mode::Hold << Outcome::TimedOut << Stage::Stall;
        QTest::newRow("a whole answer") << Mode::Plain << Outcome::Complete << Stage::None;
    }
    void stallRule()
    {
        QFETCH(HostileHttpServer::Mode, mode);
        HostileHttpServer server(mode, QByteArray(100, 'b'));
        QNetworkAccessManager network;
        CappedDownload::Limits limits = CappedDownload::pictureLimits(1024 * 1024);
        limits.stallMs = 400;
        limits.stallBytes = 256;
        QElapsedTimer elapsed;
        elapsed.start();
        CappedDownload download(network, QNetworkRequest(QUrl(server.url("/picture"))), limits);
        Awaited out;
        awaitDownload(&download, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.resumed, 30000);
        QTEST(download.outcome(), "outcome");
        QTEST(download.timedOutStage(), "stage");
        if (download.outcome() == CappedDownload::Outcome::TimedOut) {
            QCOMPARE(download.timedOutAfterMs(), 400);
            QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient(), 5000);
        }
        // The whole limit is two and a half minutes away.
        QVERIFY2(elapsed.elapsed() < 20000, qPrintable(QString::number(elapsed.elapsed())));
    }

    // A deferred download sends nothing and runs no limit until it begins.
    void deferredDownloadWaitsForBegin()
    {
        HostileHttpServer server(HostileHttpServer::Mode::Plain, QByteArray("picture"));
        QNetworkAccessManager network;
        CappedDownload::Limits limits = CappedDownload::pictureLimits(1024);
        limits.wholeMs = 300;
        CappedDownload download(network, QNetworkRequest(QUrl(server.url("/picture"))), limits,
                                CappedDownload::Deferred{});
        QTest::qWait(600);
        QCOMPARE(server.requests(), 0);
        QVERIFY(!download.isFinished());
        QVERIFY(!download.hasBegun());
        download.begin();
        QTRY_VERIFY(download.isFinished());
        QCOMPARE(download.outcome(), CappedDownload::Outcome::Complete);
        QCOMPARE(download.body(), QByteArray("picture"));
    }

    // Transfers to one host run a few at a time; one that waits behind held ones begins when a
    // slot frees and is judged from then on, however long it waited; another host's transfer
    // does not wait at all.
    void hostSlotsJudgeFromTheBeginning()
    {
        HostileHttpServer held(HostileHttpServer::Mode::Hold);
        held.setScript([](QTcpSocket* socket, const QByteArray& head) {
            if (!head.startsWith("GET /quick"))
                return false;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nquick");
            socket->disconnectFromHost();
            return true;
        });
        HostileHttpServer other(HostileHttpServer::Mode::Plain, QByteArray("other"));
        QNetworkAccessManager network;
        HostTransferSlots perHost(2);
        auto make = [&network](const QString& url, int wholeMs, int stallMs) {
            CappedDownload::Limits limits = CappedDownload::pictureLimits(1024);
            limits.wholeMs = wholeMs;
            limits.stallMs = stallMs;
            return std::make_unique<CappedDownload>(network, QNetworkRequest(QUrl(url)), limits,
                                                    CappedDownload::Deferred{});
        };
        std::vector<std::unique_ptr<CappedDownload>> stalled;
        for (int i = 0; i < 2; ++i) {
            stalled.push_back(make(held.url(QStringLiteral("/held-%1").arg(i)), 60000, 1000));
            perHost.add(stalled.back().get(), QUrl(held.url("/")));
        }
        // Its whole limit is shorter than its wait behind the held two.
        auto quick = make(held.url("/quick"), 500, -1);
        perHost.add(quick.get(), QUrl(held.url("/quick")));
        auto elsewhere = make(other.url("/other"), 500, -1);
        perHost.add(elsewhere.get(), QUrl(other.url("/other")));
        QCOMPARE(perHost.waitingFor(QUrl(held.url("/"))), 1);
        QVERIFY(!quick->hasBegun());

        QTRY_VERIFY(elsewhere->isFinished());
        QCOMPARE(elsewhere->outcome(), CappedDownload::Outcome::Complete);
        QVERIFY(!quick->isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(quick->isFinished(), 10000);
        QCOMPARE(quick->outcome(), CappedDownload::Outcome::Complete);
        QCOMPARE(quick->body(), QByteArray("quick"));
        for (const auto& d : stalled)
            QCOMPARE(d->timedOutStage(), CappedDownload::Stage::Stall);
        QCOMPARE(perHost.runningFor(QUrl(held.url("/"))), 0);
    }

    void threadHeldPastEveryLimitEndsOnce()
    {
        // A laptop suspended, or the thread held, mid-request: every limit is overdue at once.
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        QNetworkAccessManager network;
        CappedDownload download(network, QNetworkRequest(QUrl(server.url("/answer"))),
                                limitsOf(1024, 200, 400));
        int finishedSignals = 0;
        connect(&download, &CappedDownload::finished, this, [&finishedSignals] { ++finishedSignals; });
        Awaited out;
        awaitDownload(&download, &out);
        QTRY_COMPARE(server.requests(), 1);
        QThread::msleep(2000);
        QTRY_VERIFY(out.resumed);
        QCOMPARE(out.outcome, CappedDownload::Outcome::TimedOut);
        QTest::qWait(100);
        QCOMPARE(finishedSignals, 1);
    }

    void awaitingFrameResumesWhenTheReplyGoes()
    {
        // The manager owns its replies: at shutdown it takes them along mid-transfer.
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        auto network = std::make_unique<QNetworkAccessManager>();
        CappedDownload download(*network, QNetworkRequest(QUrl(server.url("/answer"))),
                                limitsOf(1024, -1, -1));
        Awaited out;
        awaitDownload(&download, &out);
        QTRY_COMPARE(server.requests(), 1);
        network.reset();
        QTRY_VERIFY(out.resumed);
        QVERIFY(out.downloadThere);
        QCOMPARE(out.outcome, CappedDownload::Outcome::Failed);
    }

    void awaitingFrameResumesWhenTheDownloadGoes()
    {
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        QNetworkAccessManager network;
        auto* download =
            new CappedDownload(network, QNetworkRequest(QUrl(server.url("/answer"))), limitsOf(1024, -1, -1));
        Awaited out;
        awaitDownload(download, &out);
        QTRY_COMPARE(server.requests(), 1);
        delete download;
        QTRY_VERIFY(out.resumed);
        QVERIFY(!out.downloadThere);
        QTRY_VERIFY(server.closedByClient());
    }

    void errorStatus_data()
    {
        QTest::addColumn<bool>("keepAnyStatus");
        QTest::addColumn<CappedDownload::Outcome>("outcome");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << false << CappedDownload::Outcome::RefusedStatus << QByteArray();
        QTest::newRow("kept for its body") << true << CappedDownload::Outcome::Complete << QByteArray("down");
    }
    void errorStatus()
    {
        QFETCH(bool, keepAnyStatus);
        QHttpServer http;
        http.route("/answer", [] {
            return QHttpServerResponse("text/plain", "down",
                                       QHttpServerResponse::StatusCode::ServiceUnavailable);
        });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        QNetworkAccessManager network;
        CappedDownload::Limits limits = limitsOf(1024, 5000, 10000);
        limits.keepAnyStatus = keepAnyStatus;
        CappedDownload download(
            network, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/answer").arg(port))), limits);
        Awaited out;
        awaitDownload(&download, &out);
        QTRY_VERIFY(out.resumed);
        QTEST(download.outcome(), "outcome");
        QCOMPARE(download.statusCode(), 503);
        QTEST(download.body(), "body");
    }

    void wholeAnswerAtTheCapIsKept()
    {
        const QByteArray body(4096, 'a');
        HostileHttpServer server(HostileHttpServer::Mode::Plain, body);
        QNetworkAccessManager network;
        CappedDownload download(network, QNetworkRequest(QUrl(server.url("/answer"))),
                                limitsOf(body.size(), 5000, 10000));
        Awaited out;
        awaitDownload(&download, &out);
        QTRY_VERIFY(out.resumed);
        QCOMPARE(download.outcome(), CappedDownload::Outcome::Complete);
        QCOMPARE(download.body(), body);
    }
};

QTEST_GUILESS_MAIN(TestCappedDownload)
#include "tst_capped_download.moc"
