#include "platform/deep_link_source.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void handOverReachesTheRunningInstance();
    void noRunningInstance();
    void leftoverSocketIsTakenOver();
    void socketIsForThisUserOnly();
    void oversizedInputIsDropped_data();
    void oversizedInputIsDropped();
    void nameFollowsTheSettingsFolder();
    void linkFromArguments_data();
    void linkFromArguments();

private:
    QString m_name;
};

void TestSingleInstance::init()
{
    m_name = QStringLiteral("vendral-test-%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QTest::currentTestFunction());
    QLocalServer::removeServer(m_name);
}

void TestSingleInstance::handOverReachesTheRunningInstance()
{
    SingleInstance first(m_name);
    QVERIFY(first.listen());
    QStringList received;
    connect(&first, &SingleInstance::messageReceived, this, [&](const QString& m) { received << m; });

    SingleInstance second(m_name);
    QVERIFY(second.handOver(
        {QStringLiteral("vendral://invite/ABCD"), QStringLiteral("two\nlines"), QStringLiteral("한국어")}));
    QTRY_COMPARE(received, QStringList({"vendral://invite/ABCD", "two lines", QStringLiteral("한국어")}));

    // A start without links still finds the instance and hands over nothing.
    QVERIFY(second.handOver({}));
    QTest::qWait(50);
    QCOMPARE(received.size(), 3);
}

void TestSingleInstance::noRunningInstance()
{
    SingleInstance lone(m_name);
    QVERIFY(!lone.handOver({QStringLiteral("vendral://invite/ABCD")}, 500));
}

void TestSingleInstance::leftoverSocketIsTakenOver()
{
    // What a crashed instance leaves: a socket file nobody listens on.
    const QString path = QDir::tempPath() + QLatin1Char('/') + m_name;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    QVERIFY(size_t(bytes.size()) < sizeof(address.sun_path));
    memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));

    SingleInstance next(m_name);
    QVERIFY(!next.handOver({}, 300));
    QVERIFY2(next.listen(), qPrintable(next.errorString()));
    QSignalSpy received(&next, &SingleInstance::messageReceived);
    QVERIFY(SingleInstance(m_name).handOver({QStringLiteral("vendral://ABCD")}));
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstance::socketIsForThisUserOnly()
{
    SingleInstance first(m_name);
    QVERIFY(first.listen());
    const QFile::Permissions permissions = QFile(QDir::tempPath() + QLatin1Char('/') + m_name).permissions();
    QVERIFY(permissions & QFile::WriteUser);
    QVERIFY(!(permissions & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadGroup | QFile::ReadOther)));
}

void TestSingleInstance::oversizedInputIsDropped_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("expected"); // messages delivered before the drop

    QByteArray many;
    for (int i = 0; i < SingleInstance::kMaxMessages + 3; ++i)
        many += "vendral://invite/ABC" + QByteArray::number(i) + '\n';
    QTest::newRow("too many messages") << many << SingleInstance::kMaxMessages;
    QTest::newRow("overlong line") << QByteArray(SingleInstance::kMaxMessageBytes + 10, 'a') + '\n' << 0;
    QTest::newRow("overlong without newline") << QByteArray(SingleInstance::kMaxMessageBytes + 10, 'a') << 0;
    QTest::newRow("one good then overlong")
        << QByteArray("vendral://ABCD\n") + QByteArray(SingleInstance::kMaxMessageBytes * 2, 'b') << 1;
}

void TestSingleInstance::oversizedInputIsDropped()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, expected);
    SingleInstance first(m_name);
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    QLocalSocket raw;
    raw.connectToServer(m_name);
    QVERIFY(raw.waitForConnected(2000));
    raw.write(payload);
    raw.flush();
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(received.size(), expected);
}

void TestSingleInstance::nameFollowsTheSettingsFolder()
{
    const QString name = SingleInstance::defaultServerName();
    QVERIFY(name.startsWith(QLatin1String("vendral-")));
    QCOMPARE(name, SingleInstance::defaultServerName());
    // Only letters and digits after the prefix: the name never carries a path.
    QVERIFY(QRegularExpression(QStringLiteral("^vendral-[0-9a-f]{16}$")).match(name).hasMatch());
}

void TestSingleInstance::linkFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("own scheme") << QStringList{"vendral://invite/ABCD"} << "vendral://invite/ABCD";
    QTest::newRow("web link") << QStringList{"https://site/room/ABCD"} << "https://site/room/ABCD";
    QTest::newRow("first link wins") << QStringList{"notalink", "vendral://A1B2", "vendral://C3D4"}
                                     << "vendral://a1b2";
    QTest::newRow("file path is no link") << QStringList{"/tmp/x"} << "";
    QTest::newRow("file scheme is no link") << QStringList{"file:///etc/passwd"} << "";
    QTest::newRow("other scheme is no link") << QStringList{"javascript:alert(1)"} << "";
    QTest::newRow("spaces trimmed") << QStringList{"  vendral://ABCD  "} << "vendral://abcd";
}

void TestSingleInstance::linkFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const std::optional<QUrl> link = DeepLinkSource::linkFromArguments(arguments);
    QCOMPARE(link ? link->toString() : QString(), expected);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
