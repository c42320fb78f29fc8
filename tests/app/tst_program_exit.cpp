// The real program as a second process: signed in from its saved user, in a running game
// with the chat drawer open and its microphone live in a voice session with the test as the
// other player, then ended by the window's close button (the exit question confirmed) or by
// SIGTERM. It must end with code 0, write no warning and leave none of its own threads
// running once its application is gone; the time the end took is printed.
//
// The test and everything it starts run in a network namespace of their own with only the
// loopback interface, so the program's voice stack can gather on 127.0.0.1 alone and nothing
// leaves the machine. Where the system allows no such namespace the voice partner is left
// out: the microphone still goes live (nobody is left to ask), the peer connection is not made.
#include "services/account/signed_in_user.h"
#include "services/settings/web_storage_impl.h"
#include "support/room_maps.h"
#include "support/voice_test_support.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The program's start, splash and sign-in on a busy machine.
constexpr int kReachMs = 30000;
// A hang is caught here; the time the end took is printed (its goal is 2 s, seen 90-1150 ms
// with six copies side by side), not asserted, so a busy machine cannot fail the run.
constexpr int kEndMs = 10000;

bool g_privateNetwork = false;
QString g_privateNetworkFailure;

bool writeProcFile(const char* path, const QByteArray& text)
{
    FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.constData(), 1, size_t(text.size()), file) == size_t(text.size());
    return std::fclose(file) == 0 && ok;
}

// Must run before any thread exists (a new user namespace needs a single-threaded process).
bool enterPrivateNetwork(QString* why)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNET) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *why = QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // The same ids inside, so the files the test writes stay the user's.
        writeProcFile("/proc/self/setgroups", "deny");
        if (!writeProcFile("/proc/self/uid_map",
                           QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map",
                           QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")) {
            *why = QStringLiteral("the id maps of the new namespace cannot be written");
            return false;
        }
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = QStringLiteral("socket: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up)
        *why = QStringLiteral("the loopback interface cannot be brought up: ") +
               QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return up;
}

// A line the program's message handler wrote as a warning or worse, or one of the toolkit's
// own complaints that bypass it.
bool isWarningLine(const QByteArray& line)
{
    return line.startsWith("warning:") || line.startsWith("critical:") || line.startsWith("fatal:") ||
           line.contains("QWARN") || line.startsWith("QObject:") || line.contains("-CRITICAL **") ||
           line.contains("-WARNING **");
}

// The names in the program's last line, "threads-left a,b,c"; empty when it wrote none.
QByteArray threadsLeft(const QByteArray& out)
{
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("threads-left "))
            return line.mid(int(qstrlen("threads-left ")));
    return {};
}

// The threads the program makes itself, or that its voice connections run: its workers
// (the release worker, the socket's reader, the art preparation), the sound device's thread,
// the voice warm-up and webrtcbin's ICE thread of each connection.
QByteArrayList threadsOfOurs(const QByteArray& left)
{
    static const QRegularExpression ours(QStringLiteral(
        "^(Releases|EventSocket rea|Art preparation|voice-warm-up|SDLAudio.*|webrtcbin\\d*:ice)$"));
    QByteArrayList found;
    for (const QByteArray& name : left.split(','))
        if (ours.match(QString::fromUtf8(name)).hasMatch())
            found << name;
    return found;
}

QJsonObject seatOf(const QString& id, const QString& name, bool bot = false)
{
    return room_maps::seat({.id = id, .name = name, .bot = bot});
}

} // namespace

class TestProgramExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void endsInOrder_data();
    void endsInOrder();

private:
    bool startProgram(const QString& folder);
    // Asks for the program's state until `wanted` holds; the last line seen otherwise.
    bool waitForState(const std::function<bool(const QByteArray&)>& wanted, int timeoutMs);
    void command(const QByteArray& line);
    QByteArrayList warningLines() const;

    GstPeerConnectionFactory m_factory{voicefx::loopbackOptions()};
    std::unique_ptr<voicefx::Room> m_room;
    std::unique_ptr<QProcess> m_program;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QByteArray m_lastState;
};

void TestProgramExit::initTestCase()
{
    if (g_privateNetwork)
        qInfo("running in a network namespace of its own");
    else
        qInfo().noquote() << "no network namespace (" + g_privateNetworkFailure +
                                 "): the voice partner is left out";
    m_room = std::make_unique<voicefx::Room>(&m_factory);
    QVERIFY(m_room->start());
}

void TestProgramExit::cleanupTestCase()
{
    m_room.reset();
}

void TestProgramExit::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
    if (QTest::currentTestFailed() && !m_stderr.isEmpty())
        qInfo().noquote() << "the program's standard error:\n" + QString::fromUtf8(m_stderr);
    m_program.reset();
    m_room->clearPlayers();
}

bool TestProgramExit::startProgram(const QString& folder)
{
    const QDir dir(folder);
    for (const char* sub : {"config", "data", "cache", "runtime"})
        dir.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The program's saved settings, written with its own store: a user signed in before, the
    // first-run guide seen, STUN on an address of this machine where nothing answers.
    const QString settings = dir.filePath(QStringLiteral("data/vendral/settings.json"));
    WebStorage::setFilePathForTesting(settings);
    const SignedInUser user(QStringLiteral("Google"), QStringLiteral("g-exit"), QStringLiteral("Mina"),
                            std::nullopt, std::nullopt);
    WebStorage::setString(QStringLiteral("saved_signed_in_user"), user.toJsonText());
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    WebStorage::setString(QStringLiteral("stun_servers"), QStringLiteral("stun:127.0.0.1:9"));
    WebStorage::setFilePathForTesting(dir.filePath(QStringLiteral("test-settings.json")));
    if (!QFileInfo::exists(settings))
        return false;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The GStreamer plugin list this test already made, so the program does not scan again.
    const QString cache =
        env.value(QStringLiteral("XDG_CACHE_HOME"), QDir::home().filePath(QStringLiteral(".cache")));
    if (!env.contains(QStringLiteral("GST_REGISTRY")))
        env.insert(QStringLiteral("GST_REGISTRY"),
                   QDir(cache).filePath(QStringLiteral("gstreamer-1.0/registry.x86_64.bin")));
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // No desktop session to touch: the display wake has no bus to call.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
    env.insert(QStringLiteral("VENDRAL_SERVICE_URL"), m_room->peer.url());
    // The test machine has no microphone: a test tone stands in for one.
    env.insert(QStringLiteral("VENDRAL_AUDIO_INPUT"),
               QStringLiteral("audiotestsrc is-live=true wave=sine samplesperbuffer=480"));
    env.insert(QStringLiteral("VENDRAL_STDIN_COMMANDS"), QStringLiteral("1"));

    m_stdout.clear();
    m_stderr.clear();
    m_lastState.clear();
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(env);
    // The program never outlives the test, however the test ends.
    m_program->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(m_program.get(), &QProcess::readyReadStandardOutput, this,
            [this] { m_stdout += m_program->readAllStandardOutput(); });
    connect(m_program.get(), &QProcess::readyReadStandardError, this,
            [this] { m_stderr += m_program->readAllStandardError(); });
    m_program->start(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR "/../src/app/vendral"), {});
    return m_program->waitForStarted(10000);
}

void TestProgramExit::command(const QByteArray& line)
{
    m_program->write(line + '\n');
}

bool TestProgramExit::waitForState(const std::function<bool(const QByteArray&)>& wanted, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && m_program->state() == QProcess::Running) {
        m_stdout.clear();
        command("report");
        QTest::qWaitFor([this] { return m_stdout.contains('\n'); }, 2000);
        for (const QByteArray& line : m_stdout.split('\n')) {
            if (!line.startsWith("state "))
                continue;
            m_lastState = line;
            if (wanted(line))
                return true;
        }
        QTest::qWait(100);
    }
    return false;
}

QByteArrayList TestProgramExit::warningLines() const
{
    QByteArrayList out;
    for (const QByteArray& line : m_stderr.split('\n'))
        if (isWarningLine(line))
            out << line;
    return out;
}

void TestProgramExit::endsInOrder_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::newRow("close button, exit confirmed") << true;
    QTest::newRow("SIGTERM") << false;
}

void TestProgramExit::endsInOrder()
{
    QFETCH(bool, byCloseButton);
    voicefx::Player* partner = nullptr;
    if (g_privateNetwork) {
        partner = m_room->addPlayer(QStringLiteral("Jun"));
        QVERIFY(partner);
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(startProgram(folder.path()));

    // The saved sign-in connects the program to the game server.
    const QString partnerId = partner ? partner->id() : QString();
    const auto connection =
        m_room->peer.waitFor(QStringLiteral("connection"), kReachMs,
                             [&](const QJsonObject& r) { return r.value("id") != partnerId; });
    QVERIFY2(connection, "the program did not connect");
    const QString programId = connection->value("id").toString();

    // One room with both players and a bot, then its running game with a few chat lines.
    QJsonArray seats{seatOf(programId, QStringLiteral("Mina"))};
    if (partner)
        seats.append(seatOf(partnerId, QStringLiteral("Jun")));
    QVERIFY(m_room->peer.request(QStringLiteral("room"), {{"code", "EXIT1"}, {"players", seats}}));
    seats.append(seatOf(QStringLiteral("bot-1"), QStringLiteral("Bot"), true));
    QJsonObject turnSeat = seats.last().toObject();
    turnSeat.insert("isCurrentTurn", true);
    seats.replace(seats.size() - 1, turnSeat);
    const QJsonObject game{
        {"roomCode", "EXIT1"},
        {"phase", "playing"},
        {"hostId", programId},
        {"maxPlayers", 5},
        {"players", seats},
        {"turn", QJsonObject{{"playerId", "bot-1"},
                             {"currentIndex", int(seats.size() - 1)},
                             {"actionsLeft", 3},
                             {"round", 1}}},
        {"chat", QJsonArray{QJsonObject{{"playerId", programId}, {"name", "Mina"}, {"text", "hello"}},
                            QJsonObject{{"playerId", partnerId}, {"name", "Jun"}, {"text", "good luck"}}}},
        {"pearlDeckCount", 40},
        {"characterDeckCount", 30}};
    QVERIFY(
        m_room->peer.request(QStringLiteral("emit"), {{"name", "room:update"}, {"args", QJsonArray{game}}}));
    if (partner) {
        // The partner's session runs on the test's clock: its room queue moves when told.
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_room->clientClock.advance(5000);
                return partner->client->room() && partner->client->room()->inGame();
            },
            kReachMs));
        partner->voice->initialize();
        partner->voice->syncPeers({programId});
    }
    QVERIFY2(waitForState([](const QByteArray& s) { return s.contains("room=playing"); }, kReachMs),
             m_lastState.constData());

    // The chat drawer, and the microphone button.
    command("open-drawer");
    command("press-mic");
    const QByteArray voiceWanted = partner ? "voice-online=1" : "voice-online=0";
    QVERIFY2(waitForState(
                 [&](const QByteArray& s) {
                     return s.contains("drawer=open") && s.contains("chat=visible") && s.contains("mic=on") &&
                            s.contains(voiceWanted);
                 },
                 kReachMs),
             m_lastState.constData());
    if (partner) {
        QCOMPARE(partner->asked.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return partner->voice->isOnline(programId); }, kReachMs));
    }

    QElapsedTimer ending;
    if (byCloseButton) {
        command("close-window");
        QVERIFY2(waitForState([](const QByteArray& s) { return s.contains("question=Exit"); }, kReachMs),
                 m_lastState.constData());
        // Asking ends nothing by itself.
        QVERIFY(m_program->state() == QProcess::Running);
        ending.start();
        command("confirm");
    } else {
        ending.start();
        ::kill(pid_t(m_program->processId()), SIGTERM);
    }
    QVERIFY2(m_program->waitForFinished(kEndMs), "the program did not end");
    const qint64 took = ending.elapsed();
    qInfo("ended in %lld ms", took);
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    m_stderr += m_program->readAllStandardError();
    const QByteArrayList warnings = warningLines();
    QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());

    // Nothing of ours still runs once the application is gone: the workers, the sound, the
    // voice pipelines and their warm-up have all been ended and joined.
    m_stdout += m_program->readAllStandardOutput();
    const QByteArray left = threadsLeft(m_stdout);
    QVERIFY2(!left.isEmpty(), "the program wrote no threads-left line");
    qInfo("threads left: %s", left.constData());
    const QByteArrayList ours = threadsOfOurs(left);
    QVERIFY2(ours.isEmpty(), ours.join(", ").constData());

    // The game server saw the socket go.
    QVERIFY(m_room->peer.waitFor(QStringLiteral("disconnect"), 5000, [&](const QJsonObject& r) {
        return r.value("id").toString() == programId;
    }));
}

int main(int argc, char** argv)
{
    g_privateNetwork = enterPrivateNetwork(&g_privateNetworkFailure);
    QApplication app(argc, argv);
    TestProgramExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program_exit.moc"
