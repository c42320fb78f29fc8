// The peak memory (VmHWM) of the real program in a three-player game: the vendral binary,
// offscreen with no sound device, started signed in against the scripted game server, which
// seats it as host with two bots and plays every seat until the points goal ends the game;
// the program shows the turns, ends its own, and shows the result. Prints figures and
// asserts nothing; the last line is the peak RSS in MB (MiB).
//
//   bench_game_memory                     one game, the program's peak RSS
//   bench_game_memory --heaptrack FILE    the same game with the program under heaptrack,
//                                         its record written to FILE (.zst added by heaptrack)

#include "services/account/signed_in_user.h"
#include "services/settings/web_storage_impl.h"
#include "support/socketio_peer_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kGameLimitMs = 45000;
constexpr int kResultShownMs = 3000;

// A field of /proc/<pid>/status in kB, -1 when it cannot be read.
long statusKb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// The settings of a user who signed in before and has seen the tutorial.
bool writeSettings(const QString& dataHome)
{
    const QString folder = dataHome + QStringLiteral("/vendral");
    if (!QDir().mkpath(folder))
        return false;
    WebStorage::setFilePathForTesting(folder + QStringLiteral("/settings.json"));
    const SignedInUser user(QStringLiteral("Google"), QStringLiteral("u-ana"), QStringLiteral("Ana"),
                            QStringLiteral("ana@example.org"), std::nullopt);
    WebStorage::setString(QStringLiteral("saved_signed_in_user"), user.toJsonText());
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    WebStorage::setFilePathForTesting(QString());
    return QFile::exists(folder + QStringLiteral("/settings.json"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype heaptrackAt = args.indexOf(QStringLiteral("--heaptrack"));
    const QString heaptrackFile = heaptrackAt > 0 ? args.value(heaptrackAt + 1) : QString();

    QTemporaryDir home;
    const QString dataHome = home.path() + QStringLiteral("/data");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writeSettings(dataHome)) {
        std::printf("the settings could not be written under %s\n", qPrintable(dataHome));
        return 1;
    }

    SocketIoPeerProcess server(QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js"));
    if (!server.start(QJsonObject{{"autoGame", QJsonObject{{"bots", 2}}},
                                  {"goal", 8},
                                  {"botDelayMs", 300},
                                  {"speedFactor", 0.6}})) {
        std::printf("the game server did not start\n");
        return 1;
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    const QStringList programArgs{QStringLiteral("--server"), server.url()};
    if (heaptrackFile.isEmpty())
        program.start(QStringLiteral(VENDRAL_APP_BINARY), programArgs);
    else
        program.start(QStringLiteral("heaptrack"),
                      QStringList{QStringLiteral("-o"), heaptrackFile, QStringLiteral(VENDRAL_APP_BINARY)} +
                          programArgs);
    if (!program.waitForStarted(5000)) {
        std::printf("the program did not start: %s\n", qPrintable(program.errorString()));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    const bool connected = server.waitFor(QStringLiteral("connection"), 20000).has_value();
    const bool finished =
        connected &&
        QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> states = server.reports(QStringLiteral("state"));
                return (!states.isEmpty() && states.last().value("phase") == QLatin1String("finished")) ||
                       program.state() == QProcess::NotRunning;
            },
            kGameLimitMs);
    QTest::qWait(kResultShownMs);
    const long peakKb = statusKb(program.processId(), "VmHWM");
    const long nowKb = statusKb(program.processId(), "VmRSS");

    int turnsEnded = 0, requests = 0;
    for (const QJsonObject& r : server.reports(QStringLiteral("event"))) {
        ++requests;
        if (r.value("name").toString() == QLatin1String("turn:end"))
            ++turnsEnded;
    }
    const QList<QJsonObject> states = server.reports(QStringLiteral("state"));
    const QJsonObject last = states.isEmpty() ? QJsonObject() : states.last();
    std::printf("game: %s after %.1f s, %lld room states, round %d, scores %s; the program sent %d requests "
                "and ended %d of its turns\n",
                finished ? "finished" : "not finished", double(clock.elapsed()) / 1000.0,
                static_cast<long long>(states.size()), last.value("round").toInt(),
                QJsonDocument(last.value("scores").toArray()).toJson(QJsonDocument::Compact).constData(),
                requests, turnsEnded);

    program.terminate();
    if (!program.waitForFinished(heaptrackFile.isEmpty() ? 5000 : 60000)) {
        program.kill();
        program.waitForFinished(3000);
    }
    server.stop();
    if (!heaptrackFile.isEmpty()) {
        std::printf("heaptrack record: %s (heaptrack_print or heaptrack_gui reads it)\n",
                    qPrintable(heaptrackFile));
        return finished ? 0 : 1;
    }
    std::printf("rss at the end: %.1f MB (goal for the peak: at most 150)\n", double(nowKb) / 1024.0);
    std::printf("peak_rss_mb: %.1f\n", double(peakKb) / 1024.0);
    return finished && peakKb > 0 ? 0 : 1;
}
