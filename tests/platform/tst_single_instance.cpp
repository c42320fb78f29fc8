/*
 * Tests handing a start's links over a Unix socket to the instance already running, where each
 * message arrives as a messageReceived signal. init gives every test function its own temporary
 * socket folder and settings folder (through XDG_DATA_HOME) and clears XDG_RUNTIME_DIR, so sockets
 * and settings never carry over between functions. ForeignListener, used only when running as
 * root, forks a child that switches to another account, listens on a socket file and counts every
 * byte it is sent, so a test can check that a hand-over sends nothing to a listener owned by
 * another user. Further cases cover limits on incoming data, how the socket folder is chosen, and
 * how a link is picked from the arguments.
 */
#include "platform/deep_link_source.h"
#include "platform/settings_folder.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The account the foreign listener runs as ("nobody" on Debian).
constexpr uid_t kOtherUser = 65534;

// Binds fd to a socket file at path and returns false when the path cannot be stored in the
// address.
bool bindUnixSocket(int fd, const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The address starts zeroed, so a path shorter than sun_path by at least one byte keeps a
    // trailing zero; a path of exactly sizeof(sun_path) bytes is refused as well.
    if (size_t(bytes.size()) >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

// A process of another user listening on a socket file: it counts the bytes every
// connection sends it until it is stopped. Made by a root test only.
class ForeignListener {
public:
    // Listens at `folder`/s; `folder` is handed to the other user first.
    bool start(const QString& folder)
    {
        // The folder is handed to the other account before the fork so that the child, after
        // dropping to that account, can still create its socket file there. m_report carries the
        // child's 'r' and its final total to the parent; m_stop is closed by the parent to stop
        // the child.
        if (::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) != 0 ||
            ::pipe(m_report) != 0 || ::pipe(m_stop) != 0)
            return false;
        m_path = folder + QStringLiteral("/s");
        const QByteArray path = QFile::encodeName(m_path);
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        // The child runs runChild, which never returns, so only the parent goes on past this
        // branch.
        if (m_pid == 0)
            runChild(path);
        ::close(m_report[1]);
        ::close(m_stop[0]);
        // The parent keeps only the read end of m_report and the write end of m_stop; setting the
        // closed ends to -1 stops the destructor from closing them a second time.
        m_report[1] = m_stop[0] = -1;
        char ready = 0;
        // start succeeds only once the child has bound and is listening. A child that exits early
        // closes its end of the pipe, read returns 0 instead of 1, and start returns false.
        return readWithin(&ready, 1, 3000) && ready == 'r';
    }

    QString path() const { return m_path; }

    // Stops the listener; the bytes it received in all (-1 when it did not say).
    long stop()
    {
        // Without a running child (fork failed, never started, or already reaped) there is no
        // total to collect.
        if (m_pid <= 0)
            return -1;
        ::close(m_stop[1]);
        m_stop[1] = -1;
        // Closing the write end raises a hang-up on the child's stop pipe. The child then leaves
        // its loop and writes its total as a raw long, which is read here; a short read or 3 s of
        // silence gives -1.
        long total = -1;
        if (!readWithin(&total, sizeof(total), 3000))
            total = -1;
        // Reaping comes after the read so the child has had time to write its total; a child still
        // running at that point is killed.
        reap();
        return total;
    }

    // Kills and waits for a child that is still running, then closes every pipe end not already
    // marked -1.
    ~ForeignListener()
    {
        reap();
        for (int fd : {m_report[0], m_report[1], m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }

private:
    // Runs in the forked child: it drops to the other account, listens, reports 'r', counts bytes
    // until stopped or out of rounds, writes its total and exits without returning.
    [[noreturn]] void runChild(const QByteArray& path)
    {
        // Only system calls from here on: the parent may have had threads.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(m_report[0]);
        ::close(m_stop[1]);
        // Groups are cleared and the group ids set before the user id, because once setresuid
        // drops root the process may no longer change its groups. If any of these fail the child
        // exits, so start sees no 'r'.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(3);
        (void)!::write(m_report[1], "r", 1);
        // At most 100 rounds, each waiting up to 200 ms for a connection or the stop, so a child
        // that is never stopped still finishes on its own.
        long total = 0;
        for (int round = 0; round < 100; ++round) {
            pollfd watched[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            // Any event on the stop pipe, the hang-up included, ends the loop, as does a failing
            // poll.
            if (::poll(watched, 2, 200) < 0 || watched[1].revents)
                break;
            if (!(watched[0].revents & POLLIN))
                continue;
            // Each accepted connection is read until 300 ms pass with no data or the peer closes.
            // Every byte counts, so a hand-over that writes anything at all leaves a nonzero
            // total.
            const int connection = ::accept(fd, nullptr, nullptr);
            for (;;) {
                pollfd one{connection, POLLIN, 0};
                char buffer[512];
                if (::poll(&one, 1, 300) <= 0)
                    break;
                const ssize_t n = ::read(connection, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                total += n;
            }
            ::close(connection);
        }
        (void)!::write(m_report[1], &total, sizeof(total));
        ::_exit(0);
    }

    // Waits up to ms for the report pipe, then requires one read to return exactly size bytes; a
    // short read counts as failure.
    bool readWithin(void* into, size_t size, int ms)
    {
        pollfd one{m_report[0], POLLIN, 0};
        return ::poll(&one, 1, ms) == 1 && ::read(m_report[0], into, size) == ssize_t(size);
    }

    // WNOHANG returns 0 while the child still runs; it is then killed and waited for. Setting
    // m_pid to -1 afterwards turns later calls to reap and stop into no-ops.
    void reap()
    {
        if (m_pid <= 0)
            return;
        if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    // The child's pid in the parent, and -1 when there is no child.
    pid_t m_pid = -1;
    // Child to parent: [0] is read by the parent, [1] is written by the child; -1 marks an end
    // closed on this side.
    int m_report[2] = {-1, -1};
    // Parent to child: the child polls [0], and the parent closes [1] to stop it.
    int m_stop[2] = {-1, -1};
    QString m_path;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void handOverReachesTheRunningInstance();
    void noRunningInstance();
    void leftoverSocketIsTakenOver();
    void socketIsForThisUserOnly();
    void foreignListenerGetsNothing_data();
    void foreignListenerGetsNothing();
    void oversizedInputIsDropped_data();
    void oversizedInputIsDropped();
    void nameFollowsTheSettingsFolder();
    void socketFolder_data();
    void socketFolder();
    void supportRunFolderIsKeptPrivate();
    void linkFromArguments_data();
    void linkFromArguments();

private:
    // A private folder for the sockets of one test function, and a settings folder of its own.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Settings folder set as XDG_DATA_HOME, so the application support folder and the fallback
    // socket folder sit inside it.
    std::unique_ptr<QTemporaryDir> m_dataHome;
    // Socket path inside m_folder, used as the server name by the tests that do not use the
    // default name.
    QString m_name;
};

// Called by QtTest before every test function, so each one starts with new folders.
void TestSingleInstance::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_dataHome = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid() && m_dataHome->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome->path()));
    // Environment changes persist within the process; clearing the variable stops a value set by
    // an earlier socketFolder row from leaking into later tests.
    qunsetenv("XDG_RUNTIME_DIR");
    m_name = m_folder->filePath(QStringLiteral("vendral-test"));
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
    // The newline inside a message arrives as a space, since a newline on the wire ends a message,
    // and non-ASCII text arrives intact.
    QTRY_COMPARE(received, QStringList({"vendral://invite/ABCD", "two lines", QStringLiteral("한국어")}));

    // A start without links still finds the instance and hands over nothing.
    QVERIFY(second.handOver({}));
    // Gives an empty hand-over time to deliver anything; the count has to stay at three.
    QTest::qWait(50);
    QCOMPARE(received.size(), 3);
}

void TestSingleInstance::noRunningInstance()
{
    SingleInstance lone(m_name);
    // With nothing listening at the name, the hand-over reports failure.
    QVERIFY(!lone.handOver({QStringLiteral("vendral://invite/ABCD")}, 500));
}

void TestSingleInstance::leftoverSocketIsTakenOver()
{
    // What a crashed instance leaves: a socket file nobody listens on.
    const QString path = m_name;
    // Binding without listen and then closing leaves a socket file on disk that nobody accepts
    // connections on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QVERIFY(bindUnixSocket(fd, path));
    ::close(fd);
    QVERIFY(QFile::exists(path));

    SingleInstance next(m_name);
    // The hand-over to the leftover file fails, yet listen still has to succeed on the same name,
    // replacing the file.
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
    // Only this user may write to the socket file; group and others may neither read nor write it.
    const QFile::Permissions permissions = QFile(m_name).permissions();
    QVERIFY(permissions & QFile::WriteUser);
    QVERIFY(!(permissions & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadGroup | QFile::ReadOther)));
}

void TestSingleInstance::foreignListenerGetsNothing_data()
{
    QTest::addColumn<bool>("fileOwnedByUs");
    // Another user got to the name first: the socket file and the process are theirs.
    QTest::newRow("file and process of another user") << false;
    // The file was made to look like ours; the process behind it still is not.
    QTest::newRow("process of another user behind a file of ours") << true;
}

void TestSingleInstance::foreignListenerGetsNothing()
{
    QFETCH(bool, fileOwnedByUs);
    // Only root can run a process as another user or give a file away; the checks stay in
    // the program either way.
    if (::geteuid() != 0)
        QSKIP("needs root to listen as another user");
    QTemporaryDir theirs;
    QVERIFY(theirs.isValid());
    ForeignListener foreign;
    QVERIFY(foreign.start(theirs.path()));
    // The foreign socket file is moved onto m_name, so our name now leads to the other user's
    // listener.
    QCOMPARE(::rename(QFile::encodeName(foreign.path()).constData(), QFile::encodeName(m_name).constData()),
             0);
    // Gives the file to us while the listening process stays foreign, so the check has to go by
    // the peer process and not only by the file's owner.
    if (fileOwnedByUs)
        QCOMPARE(::chown(QFile::encodeName(m_name).constData(), ::geteuid(), ::getegid()), 0);

    // One line names the socket and whose it is.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^SingleInstance: what listens at ") +
                                            QRegularExpression::escape(m_name) +
                                            QStringLiteral(" is not this user's \\(.*user %1\\); "
                                                           "running alone$")
                                                .arg(kOtherUser)));
    SingleInstance second(m_name);
    // The foreign peer is detected and reported as NotThisUser; the final stop() check shows the
    // link was never sent.
    QCOMPARE(second.tryHandOver({QStringLiteral("vendral://invite/SECRET")}),
             SingleInstance::HandOver::NotThisUser);
    // The start runs alone: it takes the name, and later starts of this user reach it.
    QVERIFY2(second.listen(), qPrintable(second.errorString()));
    QSignalSpy received(&second, &SingleInstance::messageReceived);
    QCOMPARE(SingleInstance(m_name).tryHandOver({QStringLiteral("vendral://invite/NEXT")}),
             SingleInstance::HandOver::Delivered);
    QTRY_COMPARE(received.size(), 1);
    // A total of zero means the foreign listener received no bytes at all over the whole test.
    QCOMPARE(foreign.stop(), 0L);
}

void TestSingleInstance::oversizedInputIsDropped_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("expected"); // messages delivered before the drop

    QByteArray many;
    // kMaxMessages + 3 well-formed lines: only the first kMaxMessages are delivered before the
    // connection is dropped.
    for (int i = 0; i < SingleInstance::kMaxMessages + 3; ++i)
        many += "vendral://invite/ABC" + QByteArray::number(i) + '\n';
    QTest::newRow("too many messages") << many << SingleInstance::kMaxMessages;
    // A line longer than kMaxMessageBytes is dropped whether it ends with a newline or not, and a
    // good line before it is still delivered.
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
    // The instance has to close the connection itself; once it is unconnected, received holds what
    // came before the drop.
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(received.size(), expected);
}

void TestSingleInstance::nameFollowsTheSettingsFolder()
{
    const QString name = SingleInstance::defaultServerName();
    // The default name stays the same on repeated calls.
    QCOMPARE(name, SingleInstance::defaultServerName());
    const QFileInfo info(name);
    QCOMPARE(info.absolutePath(), SingleInstance::privateFolder());
    // The file name is a fixed prefix followed by 16 lowercase hex digits.
    QVERIFY(QRegularExpression(QStringLiteral("^vendral-[0-9a-f]{16}$")).match(info.fileName()).hasMatch());
    // Another settings folder has another name.
    QTemporaryDir otherHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(otherHome.path()));
    // Changing XDG_DATA_HOME changes the name, so two settings folders never share a socket.
    QVERIFY(SingleInstance::defaultServerName() != name);
}

void TestSingleInstance::socketFolder_data()
{
    // "0700", "0755", "1777", "link", "missing", "relative", "other" and "unset" select the
    // branches below; only a private, absolute, real folder owned by this user is used.
    QTest::addColumn<QString>("runtime"); // how XDG_RUNTIME_DIR is made: see below
    QTest::addColumn<bool>("used");       // the runtime folder holds the socket
    QTest::newRow("private runtime folder") << "0700" << true;
    QTest::newRow("no runtime folder") << "unset" << false;
    QTest::newRow("runtime folder others may read") << "0755" << false;
    QTest::newRow("runtime folder everyone may write") << "1777" << false;
    QTest::newRow("runtime folder is a link") << "link" << false;
    QTest::newRow("runtime folder is missing") << "missing" << false;
    QTest::newRow("relative runtime folder") << "relative" << false;
    QTest::newRow("runtime folder of another user") << "other" << false;
}

void TestSingleInstance::socketFolder()
{
    QFETCH(QString, runtime);
    QFETCH(bool, used);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(folder));
    QString value = folder;
    if (runtime == QLatin1String("0700")) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (runtime == QLatin1String("0755") || runtime == QLatin1String("1777")) {
        QCOMPARE(
            ::chmod(QFile::encodeName(folder).constData(), runtime == QLatin1String("0755") ? 0755 : 01777),
            0);
    } else if (runtime == QLatin1String("link")) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        value = scratch.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(folder, value));
    } else if (runtime == QLatin1String("missing")) {
        value = scratch.filePath(QStringLiteral("nothing-here"));
    } else if (runtime == QLatin1String("relative")) {
        value = QStringLiteral("runtime");
    } else if (runtime == QLatin1String("other")) {
        if (::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        // Mode 0700 alone is not enough: owned by another account, the folder has to be refused.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
    }
    // For "unset" the variable stays cleared as init left it.
    if (runtime != QLatin1String("unset"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(value));

    // Whatever the runtime folder is like, a non-empty folder that passes isPrivateFolder is
    // returned.
    const QString chosen = SingleInstance::privateFolder();
    QVERIFY(!chosen.isEmpty());
    QVERIFY(SingleInstance::isPrivateFolder(chosen));
    if (used) {
        QCOMPARE(chosen, folder);
    } else {
        // The fallback is the run folder in the application support folder, which lies inside this
        // test's settings folder.
        QCOMPARE(chosen, QDir(applicationSupportFolder()).filePath(QStringLiteral("run")));
        QVERIFY(chosen.startsWith(m_dataHome->path()));
    }
    // The default socket name is placed in the chosen folder.
    QCOMPARE(QFileInfo(SingleInstance::defaultServerName()).absolutePath(), chosen);

    // The instance works there.
    SingleInstance first(SingleInstance::defaultServerName());
    QVERIFY2(first.listen(), qPrintable(first.errorString()));
    QSignalSpy received(&first, &SingleInstance::messageReceived);
    QVERIFY(SingleInstance(SingleInstance::defaultServerName()).handOver({QStringLiteral("vendral://ABCD")}));
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstance::supportRunFolderIsKeptPrivate()
{
    const QString run = QDir(applicationSupportFolder()).filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(run));
    QCOMPARE(::chmod(QFile::encodeName(run).constData(), 0777), 0);
    // privateFolder accepts the existing run folder but tightens its mode; lstat reads the folder
    // itself, and its mode must now be 0700.
    QCOMPARE(SingleInstance::privateFolder(), run);
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(run).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);

    // A link in its place is not followed: there is no private folder then, and the
    // program says so when it listens.
    QTemporaryDir elsewhere;
    QVERIFY(QDir(run).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), run));
    // A symbolic link where the run folder should be gives an empty folder name instead of being
    // followed.
    QCOMPARE(SingleInstance::privateFolder(), QString());
    SingleInstance lone(SingleInstance::defaultServerName());
    // Without a private folder, nothing counts as running and listen fails with an error message.
    QCOMPARE(lone.tryHandOver({}), SingleInstance::HandOver::NoneRunning);
    QVERIFY(!lone.listen());
    QVERIFY(!lone.errorString().isEmpty());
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
    // Surrounding spaces are trimmed before the argument is read as a link.
    QTest::newRow("spaces trimmed") << QStringList{"  vendral://ABCD  "} << "vendral://abcd";
    // A link is a few dozen characters: one of megabytes is no link, and is not even parsed.
    QTest::newRow("a 1 MB room code is no link")
        << QStringList{QStringLiteral("vendral://invite/") + QString(1024 * 1024, QLatin1Char('A'))} << "";
}

void TestSingleInstance::linkFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const std::optional<QUrl> link = DeepLinkSource::linkFromArguments(arguments);
    // When there is no link the expected value is the empty string, so the "none" row and the
    // refused rows all compare against "".
    QCOMPARE(link ? link->toString() : QString(), expected);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
