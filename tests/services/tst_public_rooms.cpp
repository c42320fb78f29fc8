// The public rooms list: reading the answer, and fetching it from a local web service.

#include "services/session/public_rooms.h"
#include "support/socketio_peer_process.h"

#include <QJsonArray>
#include <QTest>

#include <QCoroTask>

Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

std::optional<QStringList> codes(const std::optional<QList<QJsonObject>>& rooms)
{
    if (!rooms)
        return std::nullopt;
    QStringList out;
    for (const QJsonObject& r : *rooms)
        out << r.value("roomCode").toString();
    return out;
}

QCoro::Task<std::optional<QList<QJsonObject>>> fetchOnce(QUrl url, int limitMs)
{
    co_return co_await PublicRooms::fetch(url, limitMs);
}

} // namespace

class TestPublicRooms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_peer.start()); }
    void cleanupTestCase() { m_peer.stop(); }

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
        QTest::newRow("too slow") << 200 << "{\"rooms\":[]}" << 1500 << std::optional<QStringList>();
    }
    void fetched()
    {
        QFETCH(int, status);
        QFETCH(QString, rawBody);
        QFETCH(int, headDelayMs);
        QFETCH(std::optional<QStringList>, kept);
        QVERIFY(m_peer.request(
            QStringLiteral("answer"),
            {{"path", "/rooms"}, {"status", status}, {"rawBody", rawBody}, {"headDelayMs", headDelayMs}}));
        const auto rooms = QCoro::waitFor(fetchOnce(QUrl(m_peer.url() + "/rooms"), 300));
        QCOMPARE(codes(rooms), kept);
        QVERIFY(m_peer.waitFor("rooms"));
    }

    void addressFollowsTheService() { QCOMPARE(PublicRooms::listUrl().path().endsWith("/rooms"), true); }

private:
    SocketIoPeerProcess m_peer{QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js")};
};

QTEST_GUILESS_MAIN(TestPublicRooms)
#include "tst_public_rooms.moc"
