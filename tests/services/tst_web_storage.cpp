/*
 * Tests WebStorage, a key-value settings store kept as a JSON object in one file, through its
 * static typed get, set and remove calls. Each test makes a SettingsTestStore and calls reopen()
 * between changing the file and reading back, so the checks cover what is on disk and not only
 * what was just set. Broken, unreadable or non-regular things at the file's place are expected to
 * be moved to a name starting with settings.json.broken-, with a warning the test announces
 * through ignoreMessage, while the reads come back empty. Writes that fail, exceed kMaxFileBytes
 * or carry a non-finite real are expected to be dropped and leave the old values. Two helpers back
 * the checks on what is set aside: one reads the kernel's byte counter from /proc, and one thread
 * frees a reader stuck opening a named pipe.
 */
#include "services/settings/web_storage_impl.h"
#include "support/settings_test_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes this process has read from files so far (the kernel's own count).
qint64 bytesReadByThisProcess()
{
    // rchar counts the bytes of every read call, page-cache hits included, so a read that never
    // touches the disk still shows up; -1 means the count is unavailable and the caller fails on
    // it.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Stands ready to open a named pipe for writing, the moment anybody opens it for reading:
// a reader stuck in the open is set free (and then reads nothing), so a store that opens the
// pipe fails the test instead of hanging it. Anything but a pipe at `path` is left alone.
class PipeWriterOnCall {
public:
    // encodeName gives the local file name bytes that the raw POSIX calls below need.
    explicit PipeWriterOnCall(const QString& path) : m_path(QFile::encodeName(path))
    {
        struct stat info {};
        // stat follows links, so a link to a pipe also counts as a pipe here; for anything else,
        // or a missing path, no thread starts, m_thread stays unjoinable and readerSeen stays
        // false.
        if (::stat(m_path.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
            return;
        m_thread = std::thread([this] {
            // The loop ends by itself after 10 seconds, or sooner when the destructor sets m_stop.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!m_stop && std::chrono::steady_clock::now() < end) {
                // Without a reader this open fails at once; it never waits.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    // A reader blocked in open is released once this write end opens; closing it
                    // right away gives that reader end-of-file, so it reads nothing.
                    m_readerSeen = true;
                    ::close(fd);
                    return;
                }
                // Polls every 2 ms, so a reader waits at most about that long before being freed.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Stopping and joining here keeps the thread from outliving m_path, which it reads through
    // this.
    ~PipeWriterOnCall()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool readerSeen() const { return m_readerSeen; }

private:
    QByteArray m_path;
    // Atomic because the destructor writes it on the test thread while the worker reads it.
    std::atomic<bool> m_stop{false};
    // Written by the worker and read by the test thread through readerSeen().
    std::atomic<bool> m_readerSeen{false};
    std::thread m_thread;
};

// What is put at the settings file's place, made in its folder.
using MakePlace = std::function<bool(const QString& path)>;

// symlink does not need the target to exist, which the "link to nothing" row relies on.
bool symlinkTo(const QString& target, const QString& path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// The pipe is made with mode 0600, owner read and write only.
bool makePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A file of `size` bytes: a JSON object padded with blanks, holes where the disk allows.
bool paddedJson(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The head is 22 bytes; every padded file parses to this one key when read as JSON.
    const QByteArray head = R"({"forced_locale":"ja"})";
    file.write(head);
    // Above 1 << 22 (4194304) bytes, resize extends the file with zero bytes, sparse where the
    // file system allows, so the 1 GiB row costs no real disk writes.
    if (size > 1 << 22)
        return file.resize(size); // a hole reads as zero bytes: no JSON, but never read anyway
    // Blanks are JSON whitespace, so the file still parses; for size 1048576 this writes 1048554
    // blanks after the 22-byte head.
    return file.write(QByteArray(size - head.size(), ' ')) == size - head.size();
}

} // namespace

// Registering the std::function type lets it serve as a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(MakePlace)

class TestWebStorage : public QObject {
    Q_OBJECT

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, which then fails the caller's
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // Truncate drops whatever the file held before, so only these bytes remain.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QStringList keptAside(const QString& folder)
    {
        // Dirs and System are included so that a moved folder, pipe or other special entry is
        // counted as well as a regular file; links are listed as what they point to.
        return QDir(folder).entryList({QStringLiteral("settings.json.broken-*")},
                                      QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    // Test mode sends QStandardPaths locations to a test folder, away from the user's real
    // settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultFileIsInTheApplicationSupportFolder()
    {
        // Passing an empty path goes back to the default location checked below.
        WebStorage::setFilePathForTesting(QString());
        const QString path = WebStorage::filePath();
        QVERIFY(path.endsWith(QStringLiteral("/settings.json")));
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    void nothingStoredReadsAbsent()
    {
        SettingsTestStore store;
        QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
        QVERIFY(!WebStorage::getBool(QStringLiteral("tutorial_seen")));
        QVERIFY(!WebStorage::getDouble(QStringLiteral("game_speed")));
        // Reading alone must not create the file.
        QVERIFY(!QFileInfo::exists(store.path()));
    }

    void roundTripSurvivesRestart()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("ja"));
        // Korean text and escaped quotes check that JSON escaping survives the round trip byte for
        // byte.
        WebStorage::setString(QStringLiteral("saved_signed_in_user"),
                              QStringLiteral("{\"name\":\"한 \\\"x\\\"\"}"));
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
        WebStorage::setBool(QStringLiteral("show_activation_popup"), false);
        WebStorage::setDouble(QStringLiteral("game_speed"), 0.4);
        // An empty string is a stored value, distinct from an absent key, as the last check below
        // shows.
        WebStorage::setString(QStringLiteral("empty"), QString());

        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("forced_locale")),
                 std::optional<QString>(QStringLiteral("ja")));
        QCOMPARE(WebStorage::getString(QStringLiteral("saved_signed_in_user")),
                 std::optional<QString>(QStringLiteral("{\"name\":\"한 \\\"x\\\"\"}")));
        QCOMPARE(WebStorage::getBool(QStringLiteral("tutorial_seen")), std::optional<bool>(true));
        QCOMPARE(WebStorage::getBool(QStringLiteral("show_activation_popup")), std::optional<bool>(false));
        // 0.4 is compared exactly, so the number must survive being written as text and parsed
        // back without loss.
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(0.4));
        QCOMPARE(WebStorage::getString(QStringLiteral("empty")), std::optional<QString>(QString()));
    }

    void removeForgetsTheKeyOnly()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("en"));
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
        WebStorage::remove(QStringLiteral("forced_locale"));
        // Removing a key that was never stored must leave the other key untouched.
        WebStorage::remove(QStringLiteral("never_stored"));
        store.reopen();
        QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
        QCOMPARE(WebStorage::getBool(QStringLiteral("tutorial_seen")), std::optional<bool>(true));
        // Checks the raw file too: the key must be gone from the JSON, not merely read as absent.
        QVERIFY(!QJsonDocument::fromJson(readAll(store.path()))
                     .object()
                     .contains(QStringLiteral("forced_locale")));
    }

    void wrongKindReadsAbsent_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("stringPresent");
        QTest::addColumn<bool>("boolPresent");
        QTest::addColumn<bool>("doublePresent");
        // Each row states which getter sees the value; the text "true" is a string, not a bool.
        QTest::newRow("text") << QByteArray(R"({"k":"true"})") << true << false << false;
        QTest::newRow("truth value") << QByteArray(R"({"k":true})") << false << true << false;
        QTest::newRow("real") << QByteArray(R"({"k":0.6})") << false << false << true;
        // JSON has one number kind, so the integer 1 is read through getDouble.
        QTest::newRow("integer is a real") << QByteArray(R"({"k":1})") << false << false << true;
        // null, lists and objects match no getter.
        QTest::newRow("null") << QByteArray(R"({"k":null})") << false << false << false;
        QTest::newRow("list") << QByteArray(R"({"k":[1]})") << false << false << false;
        QTest::newRow("object") << QByteArray(R"({"k":{"a":1}})") << false << false << false;
    }
    void wrongKindReadsAbsent()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, stringPresent);
        QFETCH(bool, boolPresent);
        QFETCH(bool, doublePresent);
        SettingsTestStore store;
        writeRaw(store.path(), file);
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("k")).has_value(), stringPresent);
        QCOMPARE(WebStorage::getBool(QStringLiteral("k")).has_value(), boolPresent);
        QCOMPARE(WebStorage::getDouble(QStringLiteral("k")).has_value(), doublePresent);
    }

    void overwritingChangesTheKind()
    {
        SettingsTestStore store;
        WebStorage::setBool(QStringLiteral("k"), true);
        // The last set decides the kind, so the earlier bool is no longer visible.
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("yes"));
        QVERIFY(!WebStorage::getBool(QStringLiteral("k")));
        QCOMPARE(WebStorage::getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("yes")));
    }

    void corruptFileIsKeptAsideAndReadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not JSON") << QByteArray("{\"game_speed\": 0.4,");
        // The explicit length 10 keeps the zero byte and everything after it in the array.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00garbage", 10);
        // A list and a bare value parse as JSON but are not an object, and are treated as corrupt
        // like the rest.
        QTest::newRow("a list") << QByteArray(R"([{"game_speed":0.4}])");
        QTest::newRow("a bare value") << QByteArray("0.4");
    }
    void corruptFileIsKeptAsideAndReadsEmpty()
    {
        QFETCH(QByteArray, file);
        SettingsTestStore store;
        writeRaw(store.path(), file);
        store.reopen();

        // ignoreMessage must come before the call that warns, and the test also fails if this
        // warning never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WebStorage: settings file .* kept aside")));
        QVERIFY(!WebStorage::getDouble(QStringLiteral("game_speed")));
        const QStringList aside = keptAside(store.folder());
        QCOMPARE(aside.size(), 1);
        // The set-aside copy holds exactly the bytes written, so nothing was lost.
        QCOMPARE(readAll(QDir(store.folder()).filePath(aside.first())), file);

        // The next write starts a fresh, readable file; the broken one stays aside.
        WebStorage::setDouble(QStringLiteral("game_speed"), 1.0);
        store.reopen();
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(1.0));
        // Still one: the fresh write sets nothing further aside.
        QCOMPARE(keptAside(store.folder()).size(), 1);
    }

    void emptyFileIsNotCorrupt()
    {
        SettingsTestStore store;
        // A file holding only whitespace reads as empty settings, with no warning and nothing
        // moved.
        writeRaw(store.path(), QByteArray("  \n"));
        store.reopen();
        QVERIFY(!WebStorage::getString(QStringLiteral("k")));
        QVERIFY(keptAside(store.folder()).isEmpty());
    }

    void unreadableFileIsKeptAside()
    {
        // Root bypasses permission bits and would read the file anyway.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        SettingsTestStore store;
        writeRaw(store.path(), QByteArray(R"({"k":"v"})"));
        // Leaves the owner write permission only, so opening for reading fails.
        QFile::setPermissions(store.path(), QFileDevice::WriteOwner);
        store.reopen();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        QVERIFY(!WebStorage::getString(QStringLiteral("k")));
        QCOMPARE(keptAside(store.folder()).size(), 1);
    }

    void aFolderInPlaceOfTheFileIsKeptAside()
    {
        // Unreadable even for root: the next start must still come up with defaults.
        SettingsTestStore store;
        // mkpath makes a folder named settings.json at the file's place.
        QVERIFY(QDir().mkpath(store.path()));
        store.reopen();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WebStorage: settings file .* kept aside")));
        QVERIFY(!WebStorage::getString(QStringLiteral("k")));
        QCOMPARE(keptAside(store.folder()).size(), 1);
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("v"));
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    }

    // What lies at the file's place is looked at before it is read: nothing but a small regular
    // file is opened for reading, and never more than the cap is read. The store starts with
    // defaults, the thing is moved aside as it is (a link as a link, a pipe as a pipe), and the
    // next write makes a fresh file that reads back.
    void whatIsNoSmallFileIsSetAsideUnread_data()
    {
        QTest::addColumn<MakePlace>("make");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("asideIsLink");

        // A pipe is not a link, so the entry set aside is the pipe itself.
        QTest::newRow("named pipe") << MakePlace(makePipe) << "named pipe" << false;
        // A link is not followed wherever it points, to a settings file as much as to a pipe.
        const QString link = QStringLiteral("is a link, which is not followed");
        QTest::newRow("link to a named pipe") << MakePlace([](const QString& path) {
            // The pipe sits beside the settings path under a ".pipe" name, and the settings path
            // becomes a link to it.
            return makePipe(path + QStringLiteral(".pipe")) &&
                   symlinkTo(path + QStringLiteral(".pipe"), path);
        }) << link << true;
        QTest::newRow("link to /dev/zero")
            << MakePlace([](const QString& path) { return symlinkTo(QStringLiteral("/dev/zero"), path); })
            << link << true;
        QTest::newRow("link to a folder")
            << MakePlace([](const QString& path) { return symlinkTo(QDir::tempPath(), path); }) << link
            << true;
        // Even a link to a valid settings file is set aside, so its "zh" is never read and the
        // getter returns absent.
        QTest::newRow("link to a small settings file") << MakePlace([](const QString& path) {
            const QString real = path + QStringLiteral(".real");
            writeRaw(real, QByteArray(R"({"forced_locale":"zh"})"));
            return symlinkTo(real, path);
        }) << link << true;
        // A dangling link: its target is never created.
        QTest::newRow("link to nothing")
            << MakePlace([](const QString& path) { return symlinkTo(path + QStringLiteral(".gone"), path); })
            << link << true;
        QTest::newRow("folder") << MakePlace([](const QString& path) { return QDir().mkdir(path); })
                                << "is not a regular file (a folder)" << false;
        // 1 << 30 is 1073741824, the figure the warning must name; paddedJson leaves it mostly a
        // hole.
        QTest::newRow("1 GiB sparse file")
            << MakePlace([](const QString& path) { return paddedJson(path, qint64(1) << 30); })
            << "larger than 1048576 bytes (1073741824 bytes)" << false;
        // kMaxFileBytes + 1 is 1048577 bytes, below 1 << 22, so it is written out in full with
        // blanks.
        QTest::newRow("one byte over the cap")
            << MakePlace([](const QString& path) { return paddedJson(path, WebStorage::kMaxFileBytes + 1); })
            << "larger than 1048576 bytes" << false;
    }
    void whatIsNoSmallFileIsSetAsideUnread()
    {
        QFETCH(MakePlace, make);
        QFETCH(QString, line);
        QFETCH(bool, asideIsLink);
        SettingsTestStore store;
        QVERIFY(make(store.path()));
        struct stat before {};
        // lstat records the entry itself, a link's own inode rather than its target's, to compare
        // with the entry set aside later.
        QCOMPARE(::lstat(QFile::encodeName(store.path()).constData(), &before), 0);
        store.reopen();

        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^WebStorage: settings file .*") +
                                             QRegularExpression::escape(line) +
                                             QStringLiteral(".* kept aside as .* starting with defaults$")));
        const qint64 readBefore = bytesReadByThisProcess();
        QVERIFY(readBefore >= 0);
        bool pipeOpened = false;
        {
            // canonicalFilePath resolves links, so for the link-to-pipe row the writer watches the
            // real pipe; for a dangling link it is empty, and no thread starts.
            PipeWriterOnCall writer(QFileInfo(store.path()).canonicalFilePath());
            QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
            // Read inside the block, before the destructor stops and joins the thread.
            pipeOpened = writer.readerSeen();
        }
        // Covers everything getString read; reading the 1 GiB or over-cap file would push this far
        // past the limit below.
        const qint64 read = bytesReadByThisProcess() - readBefore;
        QVERIFY2(!pipeOpened, "the named pipe was opened for reading");
        // The figure: what was read of the thing stays far under the cap.
        QVERIFY2(read < 64 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));

        const QStringList aside = keptAside(store.folder());
        QCOMPARE(aside.size(), 1);
        struct stat moved {};
        QCOMPARE(::lstat(QFile::encodeName(QDir(store.folder()).filePath(aside.first())).constData(), &moved),
                 0);
        // A link must stay a link when set aside, not be replaced by a copy of its target.
        QCOMPARE(S_ISLNK(moved.st_mode), asideIsLink);
        // The same inode shows the entry was renamed in place, not copied.
        QCOMPARE(moved.st_ino, before.st_ino);

        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("ko"));
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("forced_locale")),
                 std::optional<QString>(QStringLiteral("ko")));
        // The new write produced a regular file, not a write through a link left at the path.
        QVERIFY(QFileInfo(store.path()).isFile() && !QFileInfo(store.path()).isSymLink());
    }

    // A file right at the cap is a settings file like any other.
    void aFileAtTheCapIsRead()
    {
        SettingsTestStore store;
        // Exactly 1048576 bytes: the 22-byte head plus 1048554 blanks, which must still be read.
        QVERIFY(paddedJson(store.path(), WebStorage::kMaxFileBytes));
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("forced_locale")),
                 std::optional<QString>(QStringLiteral("ja")));
        QVERIFY(keptAside(store.folder()).isEmpty());
    }

    // A link put in the file's place while the program runs is replaced by the next write,
    // never written through: what it points to stays as it was.
    void aWriteReplacesALinkInsteadOfFollowingIt()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("ja"));
        const QString other = QDir(store.folder()).filePath(QStringLiteral("other.txt"));
        writeRaw(other, QByteArray("not the program's"));
        // Removing the file and linking in its place mimics something swapping the file while the
        // program runs.
        QVERIFY(QFile::remove(store.path()));
        QVERIFY(symlinkTo(other, store.path()));

        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("en"));
        // The link's target keeps its bytes, so the write did not go through it.
        QCOMPARE(readAll(other), QByteArray("not the program's"));
        QVERIFY(QFileInfo(store.path()).isFile() && !QFileInfo(store.path()).isSymLink());
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("forced_locale")),
                 std::optional<QString>(QStringLiteral("en")));
    }

    // Settings that would outgrow the cap are not written: the file on disk stays one the next
    // start reads, with the values it had.
    void aWriteOverTheCapIsDropped()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("ja"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WebStorage: the settings would take "
                                                               "\\d+ bytes, more than 1048576")));
        WebStorage::setString(QStringLiteral("saved_signed_in_user"),
                              QString(int(WebStorage::kMaxFileBytes), QLatin1Char('x')));
        // The dropped value is not kept in memory either.
        QVERIFY(!WebStorage::getString(QStringLiteral("saved_signed_in_user")));
        // The file still holds only the small earlier settings.
        QVERIFY(QFileInfo(store.path()).size() < 1024);
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("forced_locale")),
                 std::optional<QString>(QStringLiteral("ja")));
    }

    void unwritableFolderDropsTheWrite()
    {
        SettingsTestStore store;
        // A plain file where the folder should be: no user, root included, can write below it.
        const QString blocker = QDir(store.folder()).filePath(QStringLiteral("blocked"));
        writeRaw(blocker, QByteArray("x"));
        // Creating anything under a regular file fails, so every write to this path fails whatever
        // the user.
        WebStorage::setFilePathForTesting(QDir(blocker).filePath(QStringLiteral("settings.json")));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WebStorage: cannot")));
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(!WebStorage::getString(QStringLiteral("k"))); // dropped, not kept in memory either
    }

    void unwritableFileKeepsTheOldValues()
    {
        if (geteuid() == 0)
            QSKIP("root writes every folder");
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("old"));
        // Takes write permission off the folder; the test expects the "cannot write" warning and
        // the old value afterwards.
        QFile::setPermissions(store.folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WebStorage: cannot write")));
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("new"));
        // Write permission is given back so the folder can be cleaned up afterwards.
        QFile::setPermissions(store.folder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(WebStorage::getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("old")));
    }

    void fileIsReadableByItsOwnerOnly()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("saved_signed_in_user"), QStringLiteral("{}"));
        const QFileDevice::Permissions permissions = QFileInfo(store.path()).permissions();
        // All group and other read and write bits must be clear.
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(permissions & QFileDevice::ReadOwner);
        QVERIFY(permissions & QFileDevice::WriteOwner);
    }

    void realThatIsNotFiniteIsDropped()
    {
        SettingsTestStore store;
        WebStorage::setDouble(QStringLiteral("game_speed"), 0.6);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not finite")));
        // NaN and infinity each warn once and are not stored, since JSON has no form for them.
        WebStorage::setDouble(QStringLiteral("game_speed"), std::numeric_limits<double>::quiet_NaN());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not finite")));
        WebStorage::setDouble(QStringLiteral("game_speed"), std::numeric_limits<double>::infinity());
        store.reopen();
        // The last finite value, 0.6, is what remains on disk.
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(0.6));
    }
};

// Runs the tests with a core application and no GUI; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestWebStorage)
#include "tst_web_storage.moc"
