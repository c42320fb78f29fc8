// The real program in a real X window: `vendral` started under Xvfb (xvfb-run) against the
// scripted game server, at three screen sizes, walks itself from the home screen to the
// lobby, the running table and the open end drawer and takes a picture of the whole screen
// at each. A view grabbed alone hides what shows through it from the page behind; the
// screen's picture does not: no flat area of the page's own background may show anywhere.

#include "services/account/signed_in_user.h"
#include "services/settings/web_storage_impl.h"
#include "support/socketio_peer_process.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The colour of the page behind the body (the scaffold); a view that leaves a part of its
// rect unpainted shows it.
constexpr QRgb kPageBackground = 0xFF1A1A1A;
// Text and thin lines may hold the colour by chance; a square this large of it is a fill.
constexpr int kBlockSide = 8;
// One run of the program, start to quit, on a machine busy with other tests.
constexpr int kRunTimeoutMs = 50000;

struct Block {
    QRect rect; // empty when the colour forms no block
};

// The largest square of pixels that all have `colour`, the top-left one among equals.
Block largestBlockOf(const QImage& picture, QRgb colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    QList<int> above(w + 1, 0);
    QList<int> row(w + 1, 0);
    int best = 0;
    QPoint bestEnd;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        row[0] = 0;
        for (int x = 0; x < w; ++x) {
            const int side = line[x] == colour ? 1 + std::min({above[x], above[x + 1], row[x]}) : 0;
            row[x + 1] = side;
            if (side > best) {
                best = side;
                bestEnd = QPoint(x, y);
            }
        }
        std::swap(above, row);
    }
    if (best == 0)
        return {};
    return {QRect(bestEnd.x() - best + 1, bestEnd.y() - best + 1, best, best)};
}

QString xvfbRun()
{
    return QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
}

// A desktop always has a session bus. Without an address, the bus library would launch one
// through the X display (and leak as it does); the program gets a private bus of its own that
// ends with it, or, where none can be started, an address where nothing listens.
QString sessionBusRun()
{
    return QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
}

// Writes the settings the program reads at its start: a signed-in user and the tutorial
// seen, in the program's own settings file under `dataHome`.
void writeSettings(const QString& dataHome)
{
    WebStorage::setFilePathForTesting(QDir(dataHome).filePath(QStringLiteral("vendral/settings.json")));
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    const SignedInUser user(QStringLiteral("Google"), QStringLiteral("u-ana"), QStringLiteral("Ana"),
                            QStringLiteral("ana@example.org"), std::nullopt);
    WebStorage::setString(QStringLiteral("saved_signed_in_user"), user.toJsonText());
    WebStorage::setFilePathForTesting(QString());
}

} // namespace

class TestRealWindow : public QObject {
    Q_OBJECT
private slots:
    void blockOfTheBackground_data();
    void blockOfTheBackground();
    void noBackgroundShowsThrough_data();
    void noBackgroundShowsThrough();
};

void TestRealWindow::blockOfTheBackground_data()
{
    QTest::addColumn<QList<QRect>>("painted");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("none") << QList<QRect>{} << QRect();
    QTest::newRow("one pixel") << QList<QRect>{{5, 5, 1, 1}} << QRect(5, 5, 1, 1);
    QTest::newRow("a line is no square") << QList<QRect>{{0, 10, 60, 2}} << QRect(0, 10, 2, 2);
    QTest::newRow("a block in the corner") << QList<QRect>{{50, 30, 14, 10}} << QRect(50, 30, 10, 10);
    QTest::newRow("the larger of two")
        << QList<QRect>{{2, 2, 9, 9}, {30, 20, 12, 12}} << QRect(30, 20, 12, 12);
    QTest::newRow("an L is its arm") << QList<QRect>{{10, 10, 20, 4}, {10, 10, 4, 20}} << QRect(10, 10, 4, 4);
}

void TestRealWindow::blockOfTheBackground()
{
    QFETCH(QList<QRect>, painted);
    QFETCH(QRect, expected);
    // A felt of a close but different colour around, as the table's dark art is.
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor::fromRgba(0xFF1A1A1B));
    for (const QRect& r : painted) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.setPixel(x, y, kPageBackground);
    }
    QCOMPARE(largestBlockOf(image, kPageBackground).rect, expected);
}

void TestRealWindow::noBackgroundShowsThrough_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("600x1000") << QSize(600, 1000);
}

void TestRealWindow::noBackgroundShowsThrough()
{
    QFETCH(QSize, screen);
    if (xvfbRun().isEmpty())
        QSKIP("xvfb-run is not installed (scripts/install-deps.sh installs it)");
    const QString program = QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/../src/app/vendral");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + QStringLiteral(" is not built")));

    SocketIoPeerProcess server{QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js")};
    QVERIFY(server.start(QJsonObject{{"botDelayMs", 250}, {"speedFactor", 0.4}}));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString dataHome = QDir(home.path()).filePath(QStringLiteral("data"));
    writeSettings(dataHome);
    const QString pictures =
        QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/real_window/%1x%2").arg(screen.width()).arg(screen.height());
    QDir(pictures).removeRecursively();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home.path()).filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("VENDRAL_SERVICE_URL"), server.url());
    env.insert(QStringLiteral("VENDRAL_PICTURE_TOUR"), pictures);
    env.insert(QStringLiteral("VENDRAL_GOOGLE_LOGO_URL"), QString());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (sessionBusRun().isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") +
                       QDir(home.path()).filePath(QStringLiteral("no-session-bus")));

    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that the X server and the program go with it whatever
    // happens to the test.
    run.setChildProcessModifier([] { ::setpgid(0, 0); });
    const QString xvfbLog = QDir(home.path()).filePath(QStringLiteral("xvfb.log"));
    QStringList command{
        xvfbRun(),
        QStringLiteral("-a"),
        QStringLiteral("-e"),
        xvfbLog,
        QStringLiteral("-s"),
        QStringLiteral("-screen 0 %1x%2x24 -nolisten tcp").arg(screen.width()).arg(screen.height()),
        program};
    if (!sessionBusRun().isEmpty())
        command = QStringList{sessionBusRun(), QStringLiteral("--")} + command;
    run.start(command.takeFirst(), command);
    QVERIFY2(run.waitForStarted(5000), qPrintable(run.errorString()));
    const qint64 group = run.processId();
    const bool finished = run.waitForFinished(kRunTimeoutMs);
    ::kill(pid_t(-group), SIGKILL);
    if (!finished)
        run.waitForFinished(3000);
    server.stop();
    const QString output = QString::fromLocal8Bit(run.readAll());
    const auto xlog = [&] {
        QFile f(xvfbLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    QVERIFY2(finished, qPrintable(QStringLiteral("the program did not finish:\n") + output));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             qPrintable(QStringLiteral("exit %1:\n%2\n%3").arg(run.exitCode()).arg(output, xlog())));

    for (const QString& name : {QStringLiteral("1_home"), QStringLiteral("2_lobby"),
                                QStringLiteral("3_table"), QStringLiteral("4_drawer")}) {
        const QString file = QDir(pictures).filePath(name + QStringLiteral(".png"));
        const QImage picture(file);
        QVERIFY2(!picture.isNull(), qPrintable(file));
        QCOMPARE(picture.size(), screen);
        const Block block = largestBlockOf(picture, kPageBackground);
        QVERIFY2(
            block.rect.width() < kBlockSide,
            qPrintable(QStringLiteral("%1: the page's background shows through at %2,%3 (a %4 px square)")
                           .arg(file)
                           .arg(block.rect.x())
                           .arg(block.rect.y())
                           .arg(block.rect.width())));
    }
}

QTEST_GUILESS_MAIN(TestRealWindow)
#include "tst_real_window.moc"
