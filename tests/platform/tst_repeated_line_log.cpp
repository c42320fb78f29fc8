// A line written again and again is written once with a count: the helper on its own, and the
// long-polling transport against a server that answers every poll with the same junk.

#include "platform/socket/engine_io_polling_transport.h"
#include "platform/socket/repeated_line_log.h"
#include "support/hostile_http_server.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

QStringList* g_warnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (g_warnings && type == QtWarningMsg)
        g_warnings->append(message);
}

// Collects the warnings written while it lives.
class WarningCollector {
public:
    WarningCollector()
    {
        g_warnings = &lines;
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestRepeatedLineLog : public QObject {
    Q_OBJECT
private slots:
    void linesAndCounts_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("different lines pass") << QStringList{"a", "b", "a"} << QStringList{"a", "b", "a"};
        QTest::newRow("one repeat") << QStringList{"a", "a", "b"} << QStringList{"a", "a (once more)", "b"};
        QTest::newRow("a flood, then another line")
            << QStringList{"a", "a", "a", "a", "b"} << QStringList{"a", "a (3 more times)", "b"};
        QTest::newRow("the count is written when the log goes")
            << QStringList{"a", "a", "a"} << QStringList{"a", "a (2 more times)"};
        QTest::newRow("the same line again after another")
            << QStringList{"a", "b", "b", "a", "a"}
            << QStringList{"a", "b", "b (once more)", "a", "a (once more)"};
    }
    void linesAndCounts()
    {
        QFETCH(QStringList, written);
        QFETCH(QStringList, logged);
        QStringList out;
        {
            RepeatedLineLog log([&out](const QString& line) { out << line; }, 60'000);
            for (const QString& line : std::as_const(written))
                log.write(line);
        }
        QCOMPARE(out, logged);
    }

    // A flood that goes on is counted once per period, and its line is written afresh after.
    void aLongFloodIsCountedEachPeriod()
    {
        QStringList out;
        RepeatedLineLog log([&out](const QString& line) { out << line; }, 100);
        log.write(QStringLiteral("junk"));
        log.write(QStringLiteral("junk"));
        log.write(QStringLiteral("junk"));
        QCOMPARE(out, QStringList{"junk"});
        QTRY_COMPARE(out, (QStringList{"junk", "junk (2 more times)"}));
        log.write(QStringLiteral("junk"));
        QCOMPARE(out, (QStringList{"junk", "junk (2 more times)", "junk"}));
    }

    // Every poll answered at once with the same malformed packet: the transport polls on as
    // fast as the server answers, and its warning is written once, its count when it goes.
    void junkPollsWriteOneLine()
    {
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        server.setScript([](QTcpSocket* socket, const QByteArray&) {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: 2\r\n"
                "Connection: close\r\n\r\nzz");
            socket->disconnectFromHost();
            return true;
        });
        EngineIoTransportOptions options;
        options.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/engine.io/").arg(server.port()));
        WarningCollector warnings;
        {
            auto transport = std::make_unique<EngineIoPollingTransport>(options);
            transport->setSessionId(QStringLiteral("junk"));
            transport->open();
            QTRY_VERIFY_WITH_TIMEOUT(server.requests() >= 20, 10000);
            const QStringList during = warnings.lines.filter(QStringLiteral("malformed"));
            QCOMPARE(during.size(), 1);
            QVERIFY2(
                during.first().startsWith(QStringLiteral("EventSocket: dropped a malformed polling packet:")),
                qPrintable(during.first()));
        }
        const QStringList all = warnings.lines.filter(QStringLiteral("malformed"));
        QCOMPARE(all.size(), 2);
        const QRegularExpression counted(QStringLiteral(" \\((\\d+) more times\\)$"));
        const QRegularExpressionMatch match = counted.match(all.last());
        QVERIFY2(match.hasMatch(), qPrintable(all.last()));
        QVERIFY(match.captured(1).toInt() >= 18);
    }
};

QTEST_GUILESS_MAIN(TestRepeatedLineLog)
#include "tst_repeated_line_log.moc"
