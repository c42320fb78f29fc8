/*
 * Tests the update check against servers it runs itself: a QHttpServer on a free local port
 * serving whatever body and status the test set, bare TCP servers that go silent, and
 * HostileHttpServer modes that flood, announce huge bodies, drip or hold. Each check runs as a
 * coroutine that writes its result into a CheckOutcome, and the test spins the event loop until
 * done is set. Data-driven rows also pin version parsing and comparison, the version URL built
 * from the service address, and the escaping and cut of the response body in the debug log.
 */
#include "services/session/endpoints.h"
#include "services/session/update_service.h"
#include "support/hostile_http_server.h"
#include "support/settings_test_store.h"

#include <QCoroTask>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <optional>

// Registered so these types can be columns in the data tables below.
Q_DECLARE_METATYPE(QList<qint64>)
Q_DECLARE_METATYPE(HostileHttpServer::Mode)

namespace {

// done is kept apart from info because an empty info is itself a result: a failed check also ends
// with no info.
struct CheckOutcome {
    bool done = false;
    std::optional<UpdateInfo> info;
};

// Called without co_await, so nothing awaits the task; what follows its network waits runs from
// the event loop, and out must stay alive until done is true.
QCoro::Task<> runCheck(QUrl url, QString version, UpdateService::Limits limits, CheckOutcome* out)
{
    out->info = co_await UpdateService::check(std::move(url), std::move(version), limits);
    out->done = true;
}

} // namespace

class TestUpdateService : public QObject {
    Q_OBJECT

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_body;
    QHttpServerResponse::StatusCode m_status = QHttpServerResponse::StatusCode::Ok;

    QUrl versionUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/version").arg(m_port)); }

    std::optional<UpdateInfo> check(const QString& current, const QByteArray& body,
                                    UpdateService::Limits limits = {})
    {
        // The /version route reads m_body when the request arrives, so it has to be set before the
        // check starts.
        m_body = body;
        CheckOutcome out;
        runCheck(versionUrl(), current, limits, &out);
        // Spins the event loop for up to 20 seconds; a check that has not ended by then only warns
        // and returns whatever info holds.
        if (!QTest::qWaitFor([&] { return out.done; }, 20000))
            qWarning() << "the check did not end";
        return out.info;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The route captures this and reads m_body and m_status on each request, so tests change
        // the answer by changing those fields.
        m_server.route(QStringLiteral("/version"),
                       [this] { return QHttpServerResponse("application/json", m_body, m_status); });
        // Port 0 lets the system pick a free port; listen returns the one picked, or 0 on failure.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }
    // Resets the status before each test, since errorStatusWithTheDocumentStillCounts leaves it at
    // 500.
    void init() { m_status = QHttpServerResponse::StatusCode::Ok; }

    void parseVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("expected");
        // The rows pin the reading: text around the digits is dropped ("2.0.0-beta" gives 2, 0,
        // 0), an empty part reads 0 ("v1..3" gives 1, 0, 3), and a part past the largest qint64
        // reads 0 rather than wrapping, so "9223372036854775808" gives {0}.
        QTest::newRow("1.4.2") << "1.4.2" << QList<qint64>{1, 4, 2};
        QTest::newRow("2.0.0-beta") << "2.0.0-beta" << QList<qint64>{2, 0, 0};
        QTest::newRow("empty") << "" << QList<qint64>{0};
        QTest::newRow("v1..3") << "v1..3" << QList<qint64>{1, 0, 3};
        QTest::newRow("too long to read") << "1.99999999999999999999" << QList<qint64>{1, 0};
        QTest::newRow("1.2+build.7") << "1.2+build.7" << QList<qint64>{1, 2, 7};
        QTest::newRow("beyond 32 bits") << "1.0.20240615123" << QList<qint64>{1, 0, 20240615123LL};
        QTest::newRow("largest 64-bit") << "9223372036854775807" << QList<qint64>{9223372036854775807LL};
        QTest::newRow("just past 64 bits") << "9223372036854775808" << QList<qint64>{0};
    }
    void parseVersion()
    {
        QFETCH(QString, text);
        QTEST(UpdateService::parseVersion(text), "expected");
    }

    void isOlderThan_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("older");
        QTest::newRow("1.2 vs 1.2.0") << "1.2"
                                      << "1.2.0" << false;
        QTest::newRow("1.2.0.5 vs 1.2.1") << "1.2.0.5"
                                          << "1.2.1" << true;
        QTest::newRow("1.10.0 vs 1.9.9") << "1.10.0"
                                         << "1.9.9" << false;
        QTest::newRow("2.0.0-beta vs 2.0.0") << "2.0.0-beta"
                                             << "2.0.0" << false;
        QTest::newRow("empty vs 0.0.1") << ""
                                        << "0.0.1" << true;
        QTest::newRow("empty vs 0") << ""
                                    << "0" << false;
        QTest::newRow("1.2.3 vs 1.2 (longer running ignored)") << "1.2.3"
                                                               << "1.2" << false;
        QTest::newRow("1.2 vs 1.2.0.1") << "1.2"
                                        << "1.2.0.1" << true;
        QTest::newRow("equal") << "3.1.4"
                               << "3.1.4" << false;
        QTest::newRow("build numbers beyond 32 bits") << "1.0.20240615123"
                                                      << "1.0.20240615124" << true;
    }
    void isOlderThan()
    {
        QFETCH(QString, running);
        QFETCH(QString, document);
        QTEST(UpdateService::isOlderThan(UpdateService::parseVersion(running),
                                         UpdateService::parseVersion(document)),
              "older");
    }

    void versionUrlFollowsTheServiceAddress()
    {
        SettingsTestStore store;
        // Overrides are cleared before and after so none carries into other tests; the base ends
        // in a slash, giving .../base/version.
        Endpoints::clearOverridesForTesting();
        QVERIFY(Endpoints::setServiceUrlOverride(QStringLiteral("https://api.example/base/")));
        QCOMPARE(UpdateService::versionUrl(), QUrl(QStringLiteral("https://api.example/base/version")));
        Endpoints::clearOverridesForTesting();
    }

    void answers_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("status");
        const QByteArray doc = "{\"min_version\":\"1.2.0\",\"latest_version\":\"1.2.1\",\"android_url\":"
                               "\"https://store.example/app\"}";
        // The served document has min_version 1.2.0 and latest_version 1.2.1: below the minimum is
        // Required, at or above it but below the latest is Optional, and at or past the latest is
        // None; the empty version reads as {0} and so is Required.
        QTest::newRow("required") << "1.1.9" << int(UpdateStatus::Required);
        QTest::newRow("optional") << "1.2.0.5" << int(UpdateStatus::Optional);
        QTest::newRow("1.2 meets 1.2.0") << "1.2" << int(UpdateStatus::Optional);
        QTest::newRow("none") << "1.2.1" << int(UpdateStatus::None);
        QTest::newRow("newer") << "1.10.0" << int(UpdateStatus::None);
        QTest::newRow("empty running version") << "" << int(UpdateStatus::Required);
    }
    void answers()
    {
        QFETCH(QString, running);
        QFETCH(int, status);
        // Each expected debug line is declared up front, and QTest fails the test if one of them
        // is never logged.
        QTest::ignoreMessage(QtDebugMsg, "UpdateService: Start checking for update...");
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^UpdateService: Current version: ")));
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("UpdateService: Fetching version info from: ") +
                                        versionUrl().toString()));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^UpdateService: Server response body: \\{")));
        QTest::ignoreMessage(QtDebugMsg, "UpdateService: Min version: 1.2.0, Latest version: 1.2.1");
        // The extra "x" key shows that unknown keys do not spoil the document.
        const std::optional<UpdateInfo> info =
            check(running, "{\"min_version\":\"1.2.0\",\"latest_version\":\"1.2.1\",\"android_url\":\"https:/"
                           "/store.example/app\",\"x\":1}");
        QVERIFY(info);
        QCOMPARE(int(info->status), status);
        QCOMPARE(info->storeUrl, QStringLiteral("https://store.example/app"));
        QCOMPARE(info->latestVersion, QStringLiteral("1.2.1"));
    }

    void currentVersionLine()
    {
        QTest::ignoreMessage(QtDebugMsg, "UpdateService: Start checking for update...");
        QTest::ignoreMessage(QtDebugMsg, "UpdateService: Current version: 1.4.2 ([1, 4, 2])");
        // Only the current-version line is checked: the text as given followed by its parsed
        // parts.
        check(QStringLiteral("1.4.2"), "{}");
    }

    void badDocuments_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no android_url")
            << QByteArray("{\"min_version\":\"1\",\"latest_version\":\"2\"}") << "no \"android_url\"";
        QTest::newRow("number min_version")
            << QByteArray("{\"min_version\":1,\"latest_version\":\"2\",\"android_url\":\"https://s\"}")
            << "\"min_version\" in the version document is not a string";
        QTest::newRow("null latest_version")
            << QByteArray("{\"min_version\":\"1\",\"latest_version\":null,\"android_url\":\"https://s\"}")
            << "\"latest_version\" in the version document is not a string";
        QTest::newRow("a list") << QByteArray("[{\"min_version\":\"1\"}]") << "not a JSON object";
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << "not JSON";
        QTest::newRow("not UTF-8") << QByteArray("{\"min_version\":\"\xff\"}") << "not UTF-8";
    }
    void badDocuments()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // The escaped reason only has to appear somewhere after the error prefix, so each row
        // gives just the distinctive end of its message.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^UpdateService: Error during check: .*") +
                                                QRegularExpression::escape(reason)));
        QVERIFY(!check(QStringLiteral("1.0.0"), body));
    }

    void errorStatusWithTheDocumentStillCounts()
    {
        // The status is not examined: the body decides.
        m_status = QHttpServerResponse::StatusCode::InternalServerError;
        const std::optional<UpdateInfo> info =
            check(QStringLiteral("1.0"),
                  "{\"min_version\":\"1\",\"latest_version\":\"2\",\"android_url\":\"https://s\"}");
        QVERIFY(info);
        // Running 1.0 against min 1 and latest 2: 1.0 meets the minimum but is below the latest,
        // hence Optional.
        QCOMPARE(info->status, UpdateStatus::Optional);
    }

    void noServerListening()
    {
        // Listening on port 0 and closing again yields a port that nothing is left listening on,
        // so the check cannot connect.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        CheckOutcome out;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^UpdateService: Error during check: ")));
        runCheck(QUrl(QStringLiteral("http://127.0.0.1:%1/version").arg(closedPort)), QStringLiteral("1.0"),
                 {}, &out);
        QTRY_VERIFY(out.done);
        QVERIFY(!out.info);
    }

    void stalledServers_data()
    {
        QTest::addColumn<QByteArray>("sent"); // what the server writes, then it goes silent
        QTest::addColumn<QString>("reason");
        QTest::newRow("never answers") << QByteArray() << "no answer within";
        QTest::newRow("stalls in the body")
            << QByteArray(
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{\"min")
            << "did not complete within";
    }
    void stalledServers()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, reason);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // Accepted sockets are kept open and never answered unless sent is set, so the client sees
        // a live connection that stalls.
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection()) {
                held.append(socket);
                if (!sent.isEmpty())
                    connect(socket, &QTcpSocket::readyRead, socket, [socket, sent] {
                        socket->readAll();
                        socket->write(sent);
                    });
            }
        });
        CheckOutcome out;
        QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression(QStringLiteral("^UpdateService: Error during check: .*") + reason));
        QElapsedTimer elapsed;
        elapsed.start();
        runCheck(QUrl(QStringLiteral("http://127.0.0.1:%1/version").arg(silent.serverPort())),
                 QStringLiteral("1.0"), UpdateService::Limits{200, 300, 600}, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 10000);
        QVERIFY(!out.info);
        QVERIFY(elapsed.elapsed() < 5000); // ended by the short limits, not a default
    }

    void hostileServers_data()
    {
        QTest::addColumn<HostileHttpServer::Mode>("mode");
        QTest::addColumn<QString>("reason");
        using Mode = HostileHttpServer::Mode;
        const QString tooLarge =
            QStringLiteral("the answer is larger than %1 bytes").arg(UpdateService::kBodyCapBytes);
        QTest::newRow("endless body") << Mode::Endless << tooLarge;
        // Both this and the endless body end with the same too-large message, whether the size is
        // announced or actually sent.
        QTest::newRow("2 GB announced") << Mode::AnnounceHuge << tooLarge;
        QTest::newRow("slow drip past the limit")
            << Mode::Drip << "the answer did not complete within 600 ms";
    }
    void hostileServers()
    {
        QFETCH(HostileHttpServer::Mode, mode);
        QFETCH(QString, reason);
        HostileHttpServer server(mode);
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("UpdateService: Error during check: ") + reason));
        CheckOutcome out;
        QElapsedTimer elapsed;
        elapsed.start();
        // The overall limit is far off for the two the cap must end.
        const UpdateService::Limits limits{2000, 2000, mode == HostileHttpServer::Mode::Drip ? 600 : 15000};
        runCheck(QUrl(server.url("/version")), QStringLiteral("1.0"), limits, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 20000);
        QVERIFY(!out.info);
        // Aborted, not read on: the server sees the connection close, having got out no more
        // than the cap and what the kernel's buffers hold.
        QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient(), 5000);
        QVERIFY2(server.bodyBytesSent() <= UpdateService::kBodyCapBytes + 32 * 1024 * 1024,
                 qPrintable(QString::number(server.bodyBytesSent())));
        QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void threadHeldPastEveryLimitMidRequest()
    {
        // The splash's thread held (a laptop suspended) while the server holds its answer: when
        // the thread goes on, every limit is overdue at once.
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        // Either message is accepted, since which overdue limit reports first is not fixed.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral(
                                 "^UpdateService: Error during check: no (connection|answer) within")));
        CheckOutcome out;
        runCheck(QUrl(server.url("/version")), QStringLiteral("1.0"), UpdateService::Limits{1000, 1000, 2000},
                 &out);
        // Waits until the request has reached the server, so the thread is held mid-request rather
        // than before connecting.
        QTRY_COMPARE(server.requests(), 1);
        // Blocking this thread for 4 seconds stops the event loop, so the 1000, 1000 and 2000 ms
        // limits are all overdue together when it resumes.
        QThread::sleep(4);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 5000);
        QVERIFY(!out.info);
        QTRY_VERIFY(server.closedByClient());
        QTest::qWait(200);
    }

    void bodyForLog_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("logged");
        // One string exactly kBodyLogLength long; the cut rows are written for a limit of 200,
        // where full.left(199) plus "…" makes 200 characters.
        const QString full(UpdateService::kBodyLogLength, QLatin1Char('a'));
        QTest::newRow("plain") << R"({"a":1})"
                               << R"({"a":1})";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("line breaks and tabs") << "a\nb\r\nc\td"
                                              << R"(a\nb\r\nc\td)";
        // Line breaks are escaped so a body cannot start what looks like a separate log line.
        QTest::newRow("a fake log line") << "}\nUpdateService: Update REQUIRED"
                                         << R"(}\nUpdateService: Update REQUIRED)";
        QTest::newRow("terminal escape") << "\x1b[2J\x1b[31mred"
                                         << R"(\u001b[2J\u001b[31mred)";
        // The literal is split so each hex escape ends where intended, and the length 7 is given
        // because the embedded NUL would otherwise end the string.
        QTest::newRow("NUL, DEL and C1") << QString::fromUtf16(u"a\x00"
                                                               "b\x7f"
                                                               "c\x85"
                                                               "d",
                                                               7)
                                         << R"(a\u0000b\u007fc\u0085d)";
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << R"(a\u2028b)";
        QTest::newRow("backslash") << R"(a\nb)"
                                   << R"(a\\nb)";
        QTest::newRow("letters of any script") << "한국어 日本語 é"
                                               << "한국어 日本語 é";
        QTest::newRow("exactly the limit") << full << full;
        // 201 characters: the text is cut to 199 and "…" is added, giving 200.
        QTest::newRow("one past the limit") << full + "b" << full.left(199) + "…";
        QTest::newRow("large body") << QString(3 * 1024 * 1024, QLatin1Char('x'))
                                    << QString(199, QLatin1Char('x')) + "…";
        // 198 letters then two line breaks escape to 202 characters; an escape is not split, so
        // the cut falls before it and the line is 199 long.
        QTest::newRow("escape at the cut") << full.left(198) + "\n\n" << full.left(198) + "…";
        // In the same way the surrogate pair is kept whole or dropped, never halved.
        QTest::newRow("surrogate pair at the cut")
            << full.left(198) + QString::fromUtf16(u"\U0001F600\U0001F600") << full.left(198) + "…";
        // 300 line breaks: 99 two-character escapes make 198, and a 100th would leave no room for
        // "…".
        QTest::newRow("escapes only") << QString(300, QLatin1Char('\n')) << QString("\\n").repeated(99) + "…";
    }
    void bodyForLog()
    {
        QFETCH(QString, body);
        QFETCH(QString, logged);
        const QString line = UpdateService::bodyForLog(body);
        QCOMPARE(line, logged);
        // Whatever the input, the escaped line never exceeds the log length.
        QVERIFY(line.size() <= UpdateService::kBodyLogLength);
    }

    void hostileBodyStaysOneShortLine()
    {
        // As much text as the cap lets through, with lines of its own and terminal controls.
        QByteArray body = "{\"min_version\":\"1\",\"latest_version\":\"1\",\"android_url\":\"https://s\","
                          "\"pad\":\"\n\x1b[2KUpdateService: Update REQUIRED\r\n";
        // Pads the body to exactly kBodyCapBytes, with 2 bytes kept for the closing quote and
        // brace.
        body += QByteArray(UpdateService::kBodyCapBytes - body.size() - 2, 'z') + "\"}";
        // Only a captureless lambda converts to QtMessageHandler, so the handler reaches the list
        // through this static pointer.
        static QStringList* captured = nullptr;
        QStringList lines;
        captured = &lines;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
                if (captured)
                    captured->append(message);
            });
        check(QStringLiteral("1.0"), body);
        // The previous handler is restored and the pointer cleared before any QVERIFY below can
        // return early.
        qInstallMessageHandler(previous);
        captured = nullptr;

        const QString prefix = QStringLiteral("UpdateService: Server response body: ");
        const auto bodyLine = std::find_if(lines.cbegin(), lines.cend(),
                                           [&](const QString& line) { return line.startsWith(prefix); });
        QVERIFY(bodyLine != lines.cend());
        // The body line is the prefix plus at most kBodyLogLength characters, even with the body
        // at the cap.
        QVERIFY(bodyLine->size() <= prefix.size() + UpdateService::kBodyLogLength);
        for (const QString& line : std::as_const(lines)) {
            QVERIFY2(line.size() < 1000, qPrintable(line.left(100)));
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')) &&
                         !line.contains(QChar(0x1b)),
                     qPrintable(line.left(100)));
        }
        // The line forged inside the body must not show up as a log line of its own.
        QVERIFY(!lines.contains(QStringLiteral("UpdateService: Update REQUIRED")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
