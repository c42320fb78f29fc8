// Where the program finds its own assets: the lookup order and whom each place must belong
// to, and an installed copy started with its source and build trees out of reach.

#include "platform/asset_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <vendral/asset_settings.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A uid other than root that the checks treat as another user; folders are handed to it with
// chown, which needs root.
constexpr uid_t kOtherUser = 65534;

using Candidates = QList<AssetFiles::Candidate>;

// Counts regular files under folder at any depth, leaving out paths that end with except; with
// except empty every file counts, since the isEmpty test overrides the always-true endsWith.
int countFiles(const QString& folder, const QString& except = {})
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!it.next().endsWith(except) || except.isEmpty())
            ++count;
    return count;
}

// Bytes this process has read through system calls so far.
qint64 bytesReadByThisProcess()
{
    // Per-process Linux counters; rchar is the total passed to read-like system calls, cached
    // reads included, and -1 means the file or its line was not found.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file of `size` bytes of garbage; holes where the disk allows, so a gigabyte costs nothing.
bool garbageFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Writes seven bytes, then resize extends the file to size; true only if opening, writing and
    // resizing all succeed.
    return file.open(QIODevice::WriteOnly) && file.write("garbage") == 7 && file.resize(size);
}

} // namespace

Q_DECLARE_METATYPE(AssetFiles::Owner)

class TestAssetFiles : public QObject {
    Q_OBJECT
private slots:
    void firstUsable_data();
    void firstUsable();
    void lookupOrder();
    void installedProgramUsesItsOwnAssets();
    void oversizedFileIsRefusedUnread_data();
    void oversizedFileIsRefusedUnread();
    void everyShippedAssetIsWellUnderTheCap();
};

void TestAssetFiles::firstUsable_data()
{
    // Folders by name: "mine" and "mine2" hold assets and are this user's, "empty" holds no
    // assets, "theirs" is another user's, "mixed" is this user's around another user's assets
    // folder, "link" points at "theirs".
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QList<AssetFiles::Owner>>("owners");
    QTest::addColumn<QString>("expected"); // empty: none
    // Rows that hand folders to kOtherUser; they are skipped unless the test runs as root.
    QTest::addColumn<bool>("needsOtherUser");
    using O = AssetFiles::Owner;
    // "empty" has no assets folder and is passed over, and "mine" wins though "mine2" would also
    // qualify: the first usable candidate is taken.
    QTest::newRow("first that holds assets") << QStringList{"empty", "mine", "mine2"}
                                             << QList<O>{O::Anyone, O::Anyone, O::Anyone} << "mine" << false;
    QTest::newRow("own source tree") << QStringList{"empty", "mine"} << QList<O>{O::User, O::User} << "mine"
                                     << false;
    QTest::newRow("own install folder") << QStringList{"mine"} << QList<O>{O::UserOrRoot} << "mine" << false;
    QTest::newRow("none holds assets") << QStringList{"empty"} << QList<O>{O::Anyone} << "" << false;
    QTest::newRow("nothing to search") << QStringList{} << QList<O>{} << "" << false;
    QTest::newRow("another user's source tree is passed over")
        << QStringList{"theirs", "mine"} << QList<O>{O::User, O::User} << "mine" << true;
    QTest::newRow("another user's install folder is passed over")
        << QStringList{"theirs"} << QList<O>{O::UserOrRoot} << "" << true;
    QTest::newRow("another user's assets inside an own folder")
        << QStringList{"mixed", "mine"} << QList<O>{O::User, O::User} << "mine" << true;
    QTest::newRow("a link to another user's folder")
        << QStringList{"link"} << QList<O>{O::User} << "" << true;
    // Owner::Anyone sets ownership aside, so the other user's folder listed first is chosen.
    QTest::newRow("beside the program anyone's will do")
        << QStringList{"theirs", "mine"} << QList<O>{O::Anyone, O::User} << "theirs" << true;
}

void TestAssetFiles::firstUsable()
{
    QFETCH(QStringList, folders);
    QFETCH(QList<AssetFiles::Owner>, owners);
    QFETCH(QString, expected);
    QFETCH(bool, needsOtherUser);
    if (needsOtherUser && ::geteuid() != 0)
        QSKIP("needs root to give folders to another user");

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir base(scratch.path());
    // Every named folder except "empty" gets an assets/sounds tree; the link is made before any
    // chown so it exists in every row.
    for (const char* name : {"mine", "mine2", "theirs", "mixed"})
        QVERIFY(base.mkpath(QString::fromLatin1(name) + QStringLiteral("/assets/sounds")));
    QVERIFY(base.mkpath(QStringLiteral("empty")));
    QVERIFY(QFile::link(base.filePath(QStringLiteral("theirs")), base.filePath(QStringLiteral("link"))));
    if (needsOtherUser) {
        // "mixed" itself stays with this user and only its assets folder changes hands, which is
        // what separates it from "theirs".
        for (const char* path : {"theirs", "theirs/assets", "mixed/assets"})
            QCOMPARE(::chown(QFile::encodeName(base.filePath(QString::fromLatin1(path))).constData(),
                             kOtherUser, kOtherUser),
                     0);
    }

    Candidates candidates;
    for (qsizetype i = 0; i < folders.size(); ++i)
        candidates.append({base.filePath(folders.at(i)), owners.at(i)});
    // Passing over another user's folder must log a warning ending "belongs to another user";
    // ignoreMessage also fails the row if that warning never comes.
    if (needsOtherUser && expected != QLatin1String("theirs"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("belongs to another user$")));
    const QString chosen = AssetFiles::firstUsable(candidates);
    // firstUsable returns a canonical path, so the expected folder goes through canonicalPath too,
    // which resolves any links in the temporary path.
    QCOMPARE(chosen, expected.isEmpty() ? QString() : QDir(base.filePath(expected)).canonicalPath());
}

void TestAssetFiles::lookupOrder()
{
    // Set only around the call and removed at once, so candidates() reads it when called and later
    // tests never see it.
    qputenv("VENDRAL_ASSET_ROOT", "/somewhere/else");
    const Candidates list = AssetFiles::candidates();
    qunsetenv("VENDRAL_ASSET_ROOT");
    const QDir appDir(QCoreApplication::applicationDirPath());
    // Six places in this order: the environment override, the installed layout beside the program,
    // the program's own folder, index 3 (not checked here), the built-in install root, and the
    // source tree last.
    QCOMPARE(list.size(), 6);
    QCOMPARE(list.at(0).folder, QStringLiteral("/somewhere/else"));
    // The installed layout around the program comes before any fixed path.
    QCOMPARE(list.at(1).folder, QDir::cleanPath(appDir.filePath(QStringLiteral("../share/vendral"))));
    QCOMPARE(list.at(1).owner, AssetFiles::Owner::Anyone);
    QCOMPARE(list.at(2).folder, appDir.path());
    QCOMPARE(list.at(4).folder, QString::fromUtf8(vendral::assets::kInstalledAssetRoot));
    QCOMPARE(list.at(4).owner, AssetFiles::Owner::UserOrRoot);
    QCOMPARE(list.at(5).folder, QString::fromUtf8(vendral::assets::kSourceAssetRoot));
    QCOMPARE(list.at(5).owner, AssetFiles::Owner::User);
}

void TestAssetFiles::installedProgramUsesItsOwnAssets()
{
    // The source tree (and the build tree inside it) is covered by an empty folder for the
    // program's run, in a mount namespace of its own: only root may make one.
    if (::geteuid() != 0)
        QSKIP("needs root to hide the source tree from the program");
    // The unshare command gives the program a mount namespace of its own for the hiding below.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is not installed");

    QTemporaryDir prefix(QDir::tempPath() + QStringLiteral("/vendral-install-XXXXXX"));
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vendral-home-XXXXXX"));
    QVERIFY(prefix.isValid() && home.isValid());
    const QString source = QDir(QStringLiteral(VENDRAL_SOURCE_DIR)).canonicalPath();
    // A prefix inside the source tree would be covered by the same empty mount as the sources.
    QVERIFY2(!prefix.path().startsWith(source + QLatin1Char('/')),
             "the prefix must lie outside the source tree");

    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // Installs the configured build into the scratch prefix; on failure the last 2000 bytes of the
    // merged output explain why.
    install.start(QStringLiteral(VENDRAL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VENDRAL_BINARY_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().right(2000).constData());
    const QString program = prefix.filePath(QStringLiteral("bin/vendral"));
    const QString installedAssets = prefix.filePath(QStringLiteral("share/vendral/assets"));
    QVERIFY(QFileInfo(program).isExecutable());
    const int expectedFiles = countFiles(installedAssets);
    // The install must copy every file under the source assets except .desktop files;
    // expectedFiles is later matched against the count the program logs.
    QCOMPARE(expectedFiles, countFiles(source + QStringLiteral("/assets"), QStringLiteral(".desktop")));
    QVERIFY(expectedFiles > 0);

    // Hidden too: the install folder the program was built for, where a copy may lie.
    QStringList hidden{source};
    const QString builtFor = QString::fromUtf8(vendral::assets::kInstalledAssetRoot);
    // Only an existing folder can take a mount, so the built-for root is hidden only where it
    // exists.
    if (QFileInfo(builtFor).isDir())
        hidden << builtFor;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Variables that could steer the program elsewhere or change its logging are dropped;
    // QT_LOGGING_RULES is set again below with the platform plugin's messages off.
    for (const char* name :
         {"VENDRAL_ASSET_ROOT", "XDG_RUNTIME_DIR", "VENDRAL_SERVICE_URL", "QT_LOGGING_RULES"})
        env.remove(QString::fromLatin1(name));
    // Asks for the startup markers that the loop below waits for on standard output.
    env.insert(QStringLiteral("VENDRAL_STARTUP_TIMING"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The offscreen platform and the dummy SDL audio driver let the program run with no display or
    // sound card.
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    // HOME and the XDG folders point into the scratch home, so no settings or data of the user
    // running the test reach the program.
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));

    // sh mounts an empty folder over each hidden path, then becomes the program.
    QStringList arguments{
        QStringLiteral("--mount"),
        QStringLiteral("--propagation"),
        QStringLiteral("private"),
        QStringLiteral("sh"),
        QStringLiteral("-c"),
        QStringLiteral("n=$1; shift; while [ $n -gt 0 ]; do "
                       "mount -t tmpfs -o size=64k,mode=0755 vendral-hidden \"$1\" || exit 97; "
                       "shift; n=$((n-1)); done; exec \"$@\""),
        QStringLiteral("sh"),
        QString::number(hidden.size())};
    // The second "sh" becomes $0, so the count is $1 and the hidden paths follow it; once the loop
    // has shifted them away, the program and its arguments remain for exec, and exit code 97 marks
    // a failed mount.
    arguments << hidden << program << QStringLiteral("--server") << QStringLiteral("http://127.0.0.1:9");

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(unshare, arguments);
    QVERIFY(app.waitForStarted(5000));
    QByteArray out, err;
    QElapsedTimer wall;
    wall.start();
    // Polls every 200 ms for up to 60 s, stopping early once the page-painted marker appears or
    // the program exits; both channels are collected for the messages below.
    while (!out.contains("vendral-startup: page-painted") && wall.elapsed() < 60000 &&
           app.state() != QProcess::NotRunning) {
        app.waitForReadyRead(200);
        out += app.readAllStandardOutput();
        err += app.readAllStandardError();
    }
    const bool reached = out.contains("vendral-startup: page-painted");
    app.kill();
    app.waitForFinished(5000);
    out += app.readAllStandardOutput();
    err += app.readAllStandardError();
    // Exit code 97 from the script, or unshare's own failure message, means this machine refuses
    // the namespace, which skips the test rather than failing it.
    if (app.exitCode() == 97 || err.contains("unshare failed"))
        QSKIP("this machine does not allow a mount namespace here");
    const QString log = QString::fromUtf8(err);
    QVERIFY2(reached, qPrintable(QString::fromUtf8(out.right(1000)) + log.right(3000)));
    QVERIFY2(out.contains("vendral-startup: splash-painted"), out.constData());

    // Every file came from the installed copy, and nothing was missing.
    const QString root = QDir(prefix.filePath(QStringLiteral("share/vendral"))).canonicalPath();
    // The program logs the canonical folder it took and its file count; both must match the
    // installed copy.
    const QString line = QStringLiteral("AssetFiles: assets from %1 (%2 files)").arg(root).arg(expectedFiles);
    QVERIFY2(log.contains(line), qPrintable(line + QStringLiteral("\n---\n") + log.right(3000)));
    for (const char* failure : {"AssetFiles: no such asset", "AssetFiles: cannot read",
                                "AssetFiles: no assets", "AssetFiles: not using", "Failed to load sound",
                                "Some sounds null", "SecureAssetBundle: cannot decode"})
        QVERIFY2(!log.contains(QString::fromLatin1(failure)), qPrintable(log.right(3000)));
}

void TestAssetFiles::oversizedFileIsRefusedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("one byte over the cap") << AssetFiles::kMaxAssetBytes + 1;
    QTest::newRow("64 MB of garbage") << qint64(64) * 1024 * 1024;
    QTest::newRow("1 GiB of garbage") << (qint64(1) << 30);
}

// A file too large to be any asset is refused by its size, with one line however often it is
// asked for, and nothing of it is read; the real files beside it still load.
void TestAssetFiles::oversizedFileIsRefusedUnread()
{
    QFETCH(qint64, size);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A real shipped asset copied beside the oversized one shows that refusing one file spoils
    // nothing else.
    const QString real = QStringLiteral("assets/scans/pearls/pearl_1.webp");
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("assets/scans/pearls"))));
    QVERIFY(QFile::copy(QStringLiteral(VENDRAL_SOURCE_DIR "/") + real, root.filePath(real)));
    const QString huge = QStringLiteral("assets/scans/backs/pearl_back.webp");
    QVERIFY(garbageFile(root.filePath(huge), size));
    // read() resolves asset paths under this root until it is cleared at the end.
    AssetFiles::setRootFolder(root.path());

    // The first refusal must log exactly this line, with the file's size and the cap;
    // failOnWarning then fails the test on any further "refused" warning, so the second read has
    // to stay quiet.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^AssetFiles: refused assets/scans/backs/pearl_back\\.webp "
                                          ".*: %1 bytes, more than any asset \\(%2 bytes\\)$")
                               .arg(size)
                               .arg(AssetFiles::kMaxAssetBytes)));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("refused")));
    // rchar counts bytes this process read through system calls; both refusals together must stay
    // under 64 KiB, a sliver of the 64 MB and 1 GiB rows.
    const qint64 readBefore = bytesReadByThisProcess();
    QVERIFY(readBefore >= 0);
    QVERIFY(!AssetFiles::read(huge));
    QVERIFY(!AssetFiles::read(huge)); // asked again: refused without a second line
    const qint64 read = bytesReadByThisProcess() - readBefore;
    QVERIFY2(read < 64 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));

    const std::optional<QByteArray> bytes = AssetFiles::read(real);
    QVERIFY(bytes);
    QCOMPARE(bytes->size(), QFileInfo(root.filePath(real)).size());
    AssetFiles::setRootFolder({});
}

// The cap sits far above every asset the program ships, so none of them is ever refused.
void TestAssetFiles::everyShippedAssetIsWellUnderTheCap()
{
    const QString source = QStringLiteral(VENDRAL_SOURCE_DIR);
    // With the source folder as root, paths relative to it such as assets/sounds/card_flip.mp3 are
    // asset paths.
    AssetFiles::setRootFolder(source);
    QDirIterator it(source + QStringLiteral("/assets"), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString assetPath = QDir(source).relativeFilePath(path);
        // Each file must be at most a sixteenth of the cap: a 1 MiB file needs a cap of at least
        // 16 MiB.
        QVERIFY2(QFileInfo(path).size() * 16 <= AssetFiles::kMaxAssetBytes, qPrintable(assetPath));
        QVERIFY2(AssetFiles::read(assetPath), qPrintable(assetPath));
        ++files;
    }
    // More than 50 files guards against an empty or misplaced assets folder passing with no checks
    // run.
    QVERIFY(files > 50);
    AssetFiles::setRootFolder({});
}

QTEST_GUILESS_MAIN(TestAssetFiles)
#include "tst_asset_files.moc"
