// Start-up of the real program, and the memory of a process that shows a full table.
//
//   bench_startup            five starts of the program (offscreen), then one table process
//   bench_startup --table    (internal) shows a five-player table and prints its peak RSS
#include "models/game_models.h"
#include "widgets/kit/fonts.h"
#include "widgets/table/game_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// Number of program starts; medians are taken only over the runs that produced a figure.
constexpr int kRuns = 5;

// Sorts its copy and takes the element at size/2, the upper of the two middles for an even count:
// 10, 20, 30, 40 gives 30. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Reads the peak resident size from Linux's /proc; a line like "VmHWM:   123456 kB" loses its
// label, then the first space-separated field is the number in kB. -1 when the file cannot be
// opened or has no such line.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A field left at -1 means its mark never arrived before the loop ended.
struct StartRun {
    double firstFrameMs = -1; // process start to the splash painted
    double pageMs = -1;       // process start to the main page painted, less the splash's run
};

// Stamps each mark with the bench's own clock at the moment the line is read, so the figures
// include the program's process creation and the pipe's delay.
StartRun startOnce(const QString& dataHome)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDRAL_STARTUP_TIMING"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // Every run gets the same temporary directory, so runs after the first start from whatever an
    // earlier run left there.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("HOME"), dataHome);
    app.setProcessEnvironment(env);
    // A web service that refuses at once: the version check ends without a dialog.
    QElapsedTimer wall;
    wall.start();
    app.start(QStringLiteral(VENDRAL_APP_BINARY),
              {QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:9")});
    StartRun run;
    double splashPainted = -1, splashFinished = -1, pagePainted = -1;
    QByteArray buffer;
    // Ends on the page mark, after 20 s, or when no data came and the program is gone; a partial
    // line stays in the buffer until its newline arrives.
    while (wall.elapsed() < 20000 && pagePainted < 0) {
        if (!app.waitForReadyRead(200) && app.state() == QProcess::NotRunning)
            break;
        buffer += app.readAllStandardOutput();
        qsizetype nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(nl).trimmed();
            buffer.remove(0, nl + 1);
            if (!line.startsWith("vendral-startup: "))
                continue;
            const double now = double(wall.nsecsElapsed()) / 1e6;
            const QList<QByteArray> parts = line.split(' ');
            // parts.value(1) is empty for a line with no mark, which matches none of the names.
            const QByteArray mark = parts.value(1);
            if (mark == "splash-painted") {
                splashPainted = now;
            } else if (mark == "splash-finished") {
                splashFinished = now;
            } else if (mark == "page-painted") {
                pagePainted = now;
            }
        }
    }
    // The program is not needed past its first page; waitForFinished reaps it.
    app.kill();
    app.waitForFinished(3000);
    run.firstFrameMs = splashPainted;
    // Splash painted at 300 ms, finished at 2900 ms, page at 3200 ms: pageMs = 3200 - 2600 = 600.
    if (pagePainted >= 0 && splashPainted >= 0 && splashFinished >= 0)
        // The splash's own run (first paint to its end, at least its 2.5 s) is not start-up work.
        run.pageMs = pagePainted - (splashFinished - splashPainted);
    return run;
}

QJsonObject pearl(int id, int value)
{
    return QJsonObject{{"id", id}, {"value", value}};
}

// Every character is the same card; only the id differs.
QJsonObject character(int id)
{
    return QJsonObject{{"id", id},
                       {"key", "sage"},
                       {"name", "Sage of Dawn"},
                       {"costType", "seq345"},
                       {"points", 3},
                       {"diamonds", 1},
                       {"blueAbility", "redrawAfterTurn"},
                       {"imageAsset", "assets/scans/characters/sage-of-dawn_01.webp"}};
}

// Player i holds four pearls with ids 100 + 10i + h and values 1 + (i + h) % 8 (player 2's fourth
// pearl: id 123, value 6), two portal characters and one activated; players 2 to 4 are bots, and
// the room is seen as p0, whose turn it is.
RoomPtr fivePlayerRoom()
{
    QJsonArray players;
    for (int i = 0; i < 5; ++i) {
        QJsonArray hand, portal, activated;
        for (int h = 0; h < 4; ++h)
            hand.append(pearl(100 + i * 10 + h, 1 + (i + h) % 8));
        portal.append(character(200 + i * 4));
        portal.append(character(201 + i * 4));
        activated.append(character(202 + i * 4));
        players.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                                   {"name", QStringLiteral("Player %1").arg(i + 1)},
                                   {"isBot", i > 1},
                                   {"handCount", 4},
                                   {"hand", hand},
                                   {"portal", portal},
                                   {"activated", activated},
                                   {"score", i * 2},
                                   {"diamonds", i},
                                   {"isCurrentTurn", i == 0}});
    }
    const QJsonObject room{{"roomCode", "BENCH5"},
                           {"phase", "playing"},
                           {"hostId", "p0"},
                           {"players", players},
                           {"marketPearls", QJsonArray{pearl(1, 2), pearl(2, 4), pearl(3, 6), pearl(4, 8)}},
                           {"marketCharacters", QJsonArray{character(300), character(301)}},
                           {"turn", QJsonObject{{"playerId", "p0"}, {"actionsLeft", 3}, {"round", 2}}},
                           {"pearlDeckCount", 40},
                           {"characterDeckCount", 30}};
    return RoomState::fromMap(room, QStringLiteral("p0"));
}

int tableProcess(int argc, char** argv)
{
    // Set before QApplication exists, so the offscreen platform is the one chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    GamePanelConfig config;
    config.room = fivePlayerRoom();
    config.me = config.room->currentPlayer();
    config.noTurnTimer = true;
    GamePanel panel(config);
    panel.resize(1280, 800);
    panel.show();
    QTimer::singleShot(2500, &app, [&panel] {
        // Rendering the whole panel into a pixmap makes the peak include a full paint.
        panel.grab();
        std::printf("table_peak_rss_kb %ld\n", peakRssKb());
        // Flushed before quitting so the line is in the pipe for the parent to read.
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    // The parent runs this same binary with --table to get the table's process.
    if (argc > 1 && QByteArray(argv[1]) == "--table")
        return tableProcess(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    QList<double> firstFrames, pages;
    for (int i = 0; i < kRuns; ++i) {
        const StartRun run = startOnce(data.path());
        std::printf("run %d: first frame %.1f ms, main page %.1f ms (splash taken out)\n", i + 1,
                    run.firstFrameMs, run.pageMs);
        // Runs without a figure are still printed, with -1, but left out of the medians.
        if (run.firstFrameMs >= 0)
            firstFrames << run.firstFrameMs;
        if (run.pageMs >= 0)
            pages << run.pageMs;
    }

    // The peak RSS of the program after a five-player table was shown, in its own process.
    QProcess table;
    // The table's memory is measured in a process of its own, apart from the bench's; up to 60 s
    // is allowed.
    table.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--table")});
    table.waitForFinished(60000);
    const QByteArray out = table.readAllStandardOutput();
    long rssKb = -1;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("table_peak_rss_kb "))
            rssKb = line.mid(18).trimmed().toLong();

    std::printf("main_page_ms (median of %d, splash taken out): %.1f (goal: none set)\n", int(pages.size()),
                median(pages));
    std::printf("five_player_table_peak_rss_mb: %.1f (goal: at most 150)\n", rssKb / 1024.0);
    std::printf("first_frame_ms (median of %d, goal: at most 400): %.1f\n", int(firstFrames.size()),
                median(firstFrames));
    // The last line repeats the first-frame median alone, as the headline figure.
    std::printf("first_frame_ms: %.1f\n", median(firstFrames));
    return 0;
}
