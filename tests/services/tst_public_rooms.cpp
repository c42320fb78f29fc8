// The public rooms list: reading the answer, and fetching it from a local web service.

#include "app/page/page_public_rooms.h"
#include "services/session/endpoints.h"
#include "services/session/public_rooms.h"
#include "support/hostile_http_server.h"
#include "support/socketio_peer_process.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <QCoroTask>

// Registering these types lets them sit in QTest data columns and pass through QFETCH and QTEST,
// which carry each cell as a QVariant.
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(HostileHttpServer::Mode)
Q_DECLARE_METATYPE(PublicRooms::Fetched::Result)

namespace {

// Reduces a read or fetched list to its room codes in order, keeping "no list" (nullopt) apart
// from an empty list, because the rows expect one or the other.
std::optional<QStringList> codes(const std::optional<QList<QJsonObject>>& rooms)
{
    if (!rooms)
        return std::nullopt;
    QStringList out;
    for (const QJsonObject& r : *rooms)
        out << r.value("roomCode").toString();
    return out;
}

// Wraps the fetch in a task so that QCoro::waitFor can run it to the end on this thread's event
// loop, as fetched() needs.
QCoro::Task<std::optional<QList<QJsonObject>>> fetchOnce(QUrl url, int limitMs)
{
    co_return co_await PublicRooms::fetch(url, limitMs);
}

// The result of a fetch that is started but not awaited; `done` turns true only after `rooms` is
// written, so the tests poll `done` and then read `rooms`.
struct FetchOutcome {
    bool done = false;
    std::optional<QList<QJsonObject>> rooms;
};

// The coroutine writes through `out` after it resumes, so the caller must keep `out` alive until
// `done` is set; each caller waits on it with QTRY before the outcome goes out of scope.
QCoro::Task<> fetchInto(QUrl url, int limitMs, FetchOutcome* out)
{
    out->rooms = co_await PublicRooms::fetch(std::move(url), limitMs);
    out->done = true;
}

// Same pattern as fetchInto, for the change-aware fetch, with a fixed limit of 5000 ms; `*out` is
// written before `*done`.
QCoro::Task<> fetchChangesInto(QUrl url, PublicRooms::Known known, PublicRooms::Fetched* out, bool* done)
{
    *out = co_await PublicRooms::fetchChanges(std::move(url), std::move(known), 5000);
    *done = true;
}

// Builds a compact list of `count` joinable rooms coded prefix plus index, e.g. count 3 gives R0,
// R1, R2, so every room survives readBody's filter and only the room cap can trim them.
QByteArray roomsBody(int count, const QString& prefix = QStringLiteral("R"))
{
    QJsonArray rooms;
    for (int i = 0; i < count; ++i)
        rooms.append(
            QJsonObject{{"roomCode", prefix + QString::number(i)}, {"hostName", "Host"}, {"canJoin", true}});
    return QJsonDocument(QJsonObject{{"rooms", rooms}}).toJson(QJsonDocument::Compact);
}

// A valid list of one room, padded with blanks to `size` bytes.
QByteArray paddedBody(qint64 size)
{
    // Trailing spaces are JSON whitespace, so the body still reads as the one room "P" while its
    // length is exactly `size`; e.g. kBodyCapBytes + 1 gives a valid list one byte over the cap.
    QByteArray body = "{\"rooms\":[{\"roomCode\":\"P\",\"canJoin\":true}]}";
    return body + QByteArray(size - body.size(), ' ');
}

} // namespace

class TestPublicRooms : public QObject {
    Q_OBJECT
private slots:
    // The peer process is started once for the whole class; fetched() tells it per row how to
    // answer.
    void initTestCase() { QVERIFY(m_peer.start()); }
    void cleanupTestCase() { m_peer.stop(); }

    // `kept` is nullopt where the answer is not a readable list, and an empty list where it reads
    // but holds no room with a JSON true canJoin or canSpectate, as room B shows.
    void body_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QStringList>>("kept");
        QTest::newRow("joinable and watchable kept in order")
            << QByteArray("{\"rooms\":[{\"roomCode\":\"A\",\"canJoin\":true},{\"roomCode\":\"B\"},"
                          "{\"roomCode\":\"C\",\"canSpectate\":true}]}")
            << std::optional<QStringList>(QStringList{"A", "C"});
        QTest::newRow("text true does not count")
            << QByteArray("{\"rooms\":[{\"roomCode\":\"A\",\"canJoin\":\"true\"}]}")
            << std::optional<QStringList>(QStringList{});
        QTest::newRow("no rooms key empties")
            << QByteArray("{}") << std::optional<QStringList>(QStringList{});
        QTest::newRow("null rooms empties")
            << QByteArray("{\"rooms\":null}") << std::optional<QStringList>(QStringList{});
        // One element that is not an object rejects the whole answer rather than only that
        // element.
        QTest::newRow("one element not an object")
            << QByteArray("{\"rooms\":[{\"canJoin\":true},3]}") << std::optional<QStringList>();
        QTest::newRow("rooms not a list") << QByteArray("{\"rooms\":{}}") << std::optional<QStringList>();
        QTest::newRow("not json") << QByteArray("<html>") << std::optional<QStringList>();
        QTest::newRow("json list") << QByteArray("[]") << std::optional<QStringList>();
    }
    void body()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QStringList>, kept);
        QCOMPARE(codes(PublicRooms::readBody(body)), kept);
    }

    // Rows give the status, body and delay before the head that the peer uses; 204 and 500 read as
    // no list, meaning the caller keeps what it had.
    void fetched_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rawBody");
        QTest::addColumn<int>("headDelayMs");
        QTest::addColumn<std::optional<QStringList>>("kept");
        QTest::newRow("200") << 200 << "{\"rooms\":[{\"roomCode\":\"R1\",\"canJoin\":true}]}" << 0
                             << std::optional<QStringList>(QStringList{"R1"});
        QTest::newRow("204 keeps the old list") << 204 << "" << 0 << std::optional<QStringList>();
        QTest::newRow("500 keeps the old list")
            << 500 << "{\"rooms\":[]}" << 0 << std::optional<QStringList>();
        QTest::newRow("200 not json") << 200 << "nope" << 0 << std::optional<QStringList>();
        // The 1500 ms head delay is past the 300 ms limit that fetched() passes, so the fetch
        // gives up with no list.
        QTest::newRow("too slow") << 200 << "{\"rooms\":[]}" << 1500 << std::optional<QStringList>();
    }
    void fetched()
    {
        QFETCH(int, status);
        QFETCH(QString, rawBody);
        QFETCH(int, headDelayMs);
        QFETCH(std::optional<QStringList>, kept);
        // Sets the peer's answer for the next request to /rooms before the fetch is made.
        QVERIFY(m_peer.request(
            QStringLiteral("answer"),
            {{"path", "/rooms"}, {"status", status}, {"rawBody", rawBody}, {"headDelayMs", headDelayMs}}));
        // waitFor runs the event loop until the task ends, so the limit of 300 ms is what ends the
        // slow row.
        const auto rooms = QCoro::waitFor(fetchOnce(QUrl(m_peer.url() + "/rooms"), 300));
        QCOMPARE(codes(rooms), kept);
        QVERIFY(m_peer.waitFor("rooms"));
    }

    // Drip and Hold are given only 600 ms so that their rows end by the timer in well under the
    // full limit.
    void hostileAnswersGiveNoList_data()
    {
        QTest::addColumn<HostileHttpServer::Mode>("mode");
        QTest::addColumn<int>("limitMs");
        using Mode = HostileHttpServer::Mode;
        // The full limit for the two the cap must end.
        QTest::newRow("endless body") << Mode::Endless << PublicRooms::kLimitMs;
        QTest::newRow("2 GB announced") << Mode::AnnounceHuge << PublicRooms::kLimitMs;
        QTest::newRow("slow drip past the limit") << Mode::Drip << 600;
        QTest::newRow("no answer") << Mode::Hold << 600;
    }
    void hostileAnswersGiveNoList()
    {
        QFETCH(HostileHttpServer::Mode, mode);
        QFETCH(int, limitMs);
        HostileHttpServer server(mode);
        QElapsedTimer elapsed;
        elapsed.start();
        FetchOutcome out;
        // Not awaited: the fetch runs while QTRY spins the event loop, and the 20 s bound only
        // catches a fetch that never ends.
        fetchInto(QUrl(server.url("/rooms")), limitMs, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 20000);
        QVERIFY(!out.rooms);
        // The transfer is aborted, not left running: the server sees the connection close, and
        // it never got out more than the cap and what the kernel's buffers hold.
        QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient(), 5000);
        QVERIFY2(server.bodyBytesSent() <= PublicRooms::kBodyCapBytes + 32 * 1024 * 1024,
                 qPrintable(QString::number(server.bodyBytesSent())));
        // The whole run, cap or timer alike, must end within 5 s of the limit.
        QVERIFY2(elapsed.elapsed() < limitMs + 5000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void threadHeldPastTheLimitMidRequest()
    {
        // A laptop suspended, or the window's thread held, while the list is on its way: when
        // the thread goes on, the limit is long overdue.
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        FetchOutcome out;
        fetchInto(QUrl(server.url("/rooms")), PublicRooms::kLimitMs, &out);
        // Waiting for the request to reach the server makes the sleep fall in the middle of the
        // transfer, not before it.
        QTRY_COMPARE(server.requests(), 1);
        // Sleeping blocks this thread's event loop for 12 s, so no timer or socket event is
        // handled until it returns; the fetch must still end with no list once the loop runs
        // again.
        QThread::sleep(12);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 5000);
        QVERIFY(!out.rooms);
        QTRY_VERIFY(server.closedByClient());
        // Nothing left to fire on the gone wait.
        QTest::qWait(200);
    }

    // The cap is inclusive: a body of exactly kBodyCapBytes is listed, one byte more is refused.
    void bodySizeCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("listed");
        QTest::newRow("at the cap") << PublicRooms::kBodyCapBytes << true;
        QTest::newRow("one byte past the cap") << PublicRooms::kBodyCapBytes + 1 << false;
        QTest::newRow("20 MB") << qint64(20 * 1024 * 1024) << false;
    }
    void bodySizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, listed);
        HostileHttpServer server(HostileHttpServer::Mode::Plain, paddedBody(size));
        // ignoreMessage also requires that the message appear, so a refusal without this exact
        // debug line fails the row.
        if (!listed)
            QTest::ignoreMessage(
                QtDebugMsg, qPrintable(QStringLiteral("PublicRooms: the answer is larger than %1 bytes; the "
                                                      "list stays as it was")
                                           .arg(PublicRooms::kBodyCapBytes)));
        FetchOutcome out;
        fetchInto(QUrl(server.url("/rooms")), 5000, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 10000);
        QCOMPARE(codes(out.rooms), listed ? std::optional<QStringList>(QStringList{"P"}) : std::nullopt);
    }

    void roomsKeptAreCapped_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("kept");
        // With kMaxRooms + 500 rooms, R0 to R(kMaxRooms - 1) are kept and a debug line names both
        // counts.
        QTest::newRow("at the cap") << PublicRooms::kMaxRooms << PublicRooms::kMaxRooms;
        QTest::newRow("past the cap") << PublicRooms::kMaxRooms + 500 << PublicRooms::kMaxRooms;
    }
    void roomsKeptAreCapped()
    {
        QFETCH(int, listed);
        QFETCH(int, kept);
        if (listed > kept)
            QTest::ignoreMessage(
                QtDebugMsg, qPrintable(QStringLiteral("PublicRooms: kept the first %1 of %2 listed rooms")
                                           .arg(kept)
                                           .arg(listed)));
        const QByteArray body = roomsBody(listed);
        // Keeps the body under the byte cap so that the room cap alone does the trimming.
        QVERIFY(body.size() < PublicRooms::kBodyCapBytes);
        const auto rooms = PublicRooms::readBody(body);
        QVERIFY(rooms);
        QCOMPARE(rooms->size(), kept);
        // The server's order: the first ones stay.
        QCOMPARE(rooms->first().value("roomCode").toString(), QStringLiteral("R0"));
        QCOMPARE(rooms->last().value("roomCode").toString(), QStringLiteral("R%1").arg(kept - 1));
    }

    // `digestOnly` hands Known an empty room list, so only the body digest can give Unchanged; the
    // indented copy has another digest and must be judged equal by its rooms.
    void unchangedAnswerIsNotReadAgain_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("digestOnly");
        QTest::addColumn<PublicRooms::Fetched::Result>("result");
        const QByteArray list = roomsBody(3);
        QTest::newRow("the same text") << list << list << false << PublicRooms::Fetched::Result::Unchanged;
        // Told apart by the body's digest alone: the list is not read and compared again.
        QTest::newRow("the same text, known by its digest")
            << list << list << true << PublicRooms::Fetched::Result::Unchanged;
        QTest::newRow("the same rooms in another text")
            << list << QJsonDocument::fromJson(list).toJson(QJsonDocument::Indented) << false
            << PublicRooms::Fetched::Result::Unchanged;
        QTest::newRow("a room more") << list << roomsBody(4) << false
                                     << PublicRooms::Fetched::Result::Changed;
        QTest::newRow("not the list")
            << list << QByteArray("nope") << false << PublicRooms::Fetched::Result::NoList;
    }
    void unchangedAnswerIsNotReadAgain()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, digestOnly);
        PublicRooms::Fetched fetched;
        bool done = false;
        {
            // The first server lives only in this block, so it is gone before the second one
            // answers.
            HostileHttpServer server(HostileHttpServer::Mode::Plain, first);
            fetchChangesInto(QUrl(server.url("/rooms")), PublicRooms::Known{}, &fetched, &done);
            QTRY_VERIFY(done);
        }
        // With an empty Known, the first answer always counts as Changed with its three rooms.
        QCOMPARE(fetched.result, PublicRooms::Fetched::Result::Changed);
        QCOMPARE(fetched.rooms.size(), 3);
        // Known carries the first answer's digest and, unless digestOnly, its rooms.
        const PublicRooms::Known known{fetched.bodyDigest, digestOnly ? QList<QJsonObject>{} : fetched.rooms};
        HostileHttpServer server(HostileHttpServer::Mode::Plain, second);
        done = false;
        // `fetched` is reused as the output, so QTEST sees only the second answer's result.
        fetchChangesInto(QUrl(server.url("/rooms")), known, &fetched, &done);
        QTRY_VERIFY(done);
        QTEST(fetched.result, "result");
    }

    // The page's list remembers that its last fetch could not read the list, so the section
    // can say so instead of "No open public rooms right now."; the next good answer clears it.
    void pageTellsAFailedFetch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("rooms");
        QTest::newRow("over the cap") << paddedBody(PublicRooms::kBodyCapBytes + 1) << true << 0;
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << true << 0;
        QTest::newRow("a list") << paddedBody(100) << false << 1;
        QTest::newRow("no rooms") << QByteArray("{\"rooms\":[]}") << false << 0;
    }
    void pageTellsAFailedFetch()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        QFETCH(int, rooms);
        HostileHttpServer server(HostileHttpServer::Mode::Plain, body);
        // The override points the service address at the local server, so refresh() fetches from
        // it.
        QVERIFY(Endpoints::setServiceUrlOverride(server.url(QString())));
        int rebuilds = 0;
        PagePublicRooms list([&rebuilds] { ++rebuilds; });
        // Only the start of the message is matched, since the byte count follows.
        if (body.size() > PublicRooms::kBodyCapBytes)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^PublicRooms: the answer is larger")));
        list.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!list.loading(), 10000);
        QCOMPARE(list.lastFetchFailed(), failed);
        QCOMPARE(list.rooms().size(), rooms);
        // The page shows the news: a failure, or a changed list.
        QCOMPARE(rebuilds, failed || rooms > 0 ? 1 : 0);

        // A good answer with no rooms still counts one more rebuild, because the cleared failure
        // is news to the page.
        if (failed) {
            HostileHttpServer good(HostileHttpServer::Mode::Plain, QByteArray("{\"rooms\":[]}"));
            QVERIFY(Endpoints::setServiceUrlOverride(good.url(QString())));
            list.refresh();
            QTRY_VERIFY_WITH_TIMEOUT(!list.loading(), 10000);
            QVERIFY(!list.lastFetchFailed());
            QCOMPARE(rebuilds, 2);
        }
        // Clearing the overrides keeps later tests on the default service address.
        Endpoints::clearOverridesForTesting();
    }

    // Only the path is checked, so the host may be whatever the service uses.
    void addressFollowsTheService() { QCOMPARE(PublicRooms::listUrl().path().endsWith("/rooms"), true); }

private:
    // The peer script is found through the VENDRAL_PEER_DIR build define.
    SocketIoPeerProcess m_peer{QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js")};
};

// Runs the tests under a QCoreApplication event loop, with no GUI application.
QTEST_GUILESS_MAIN(TestPublicRooms)
#include "tst_public_rooms.moc"
