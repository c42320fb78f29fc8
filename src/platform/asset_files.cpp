/*
 * Finds the folder that holds the application's assets and reads files from it by asset path.
 * rootFolder returns the override set through setRootFolder; without one, it returns the result of
 * a single search that walks candidates() in order through firstUsable and logs how many files the
 * chosen folder holds. filePath and read take only paths that isSafeAssetPath accepts and join
 * them to that root. read then refuses files larger than kMaxAssetBytes, and a process-wide set
 * makes sure each refused file is logged only once.
 */
#include "platform/asset_files.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <vendral/asset_settings.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& overrideRoot()
{
    // Empty means no override; rootFolder checks this on every call, before it uses the cached
    // search result.
    static QString root;
    return root;
}

bool holdsAssets(const QString& folder)
{
    // An empty folder is refused first, because QDir with an empty path means the current
    // directory, and "./assets" would otherwise be checked.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("assets"))).isDir();
}

// The owner of a path as it is (a link is judged as the link).
std::optional<uid_t> ownerOf(const QString& path)
{
    struct stat info {};
    // A path that cannot be examined has no owner, so ownedAsRequired treats it as owned by the
    // wrong user.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_uid;
}

bool ownedAsRequired(const QString& path, AssetFiles::Owner owner)
{
    if (owner == AssetFiles::Owner::Anyone)
        return true;
    const std::optional<uid_t> uid = ownerOf(path);
    if (!uid)
        return false;
    // With Owner::User the folder must belong to the effective user; UserOrRoot also accepts uid
    // 0. Anyone returns before anything is examined on disk.
    return *uid == ::geteuid() || (owner == AssetFiles::Owner::UserOrRoot && *uid == 0);
}

int countFiles(const QString& folder)
{
    int count = 0;
    // Counts files in every subfolder and leaves out folders; the count appears only in the log
    // line.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QString searchRoot()
{
    const QString root = AssetFiles::firstUsable(AssetFiles::candidates());
    if (root.isEmpty())
        qWarning() << "AssetFiles: no assets folder found";
    else
        qDebug().noquote() << QStringLiteral("AssetFiles: assets from %1 (%2 files)")
                                  .arg(root)
                                  .arg(countFiles(root + QStringLiteral("/assets")));
    return root;
}

// Files refused for their size this run: a view or a sound that asks again is refused
// without another line.
QSet<QString>& oversizedReported()
{
    // Keyed by the file path on disk, so two asset paths that reach one file share a single log
    // line.
    static QSet<QString> paths;
    return paths;
}

void refuseOversized(const QString& assetPath, const QString& filePath, qint64 size)
{
    if (oversizedReported().contains(filePath))
        return;
    oversizedReported().insert(filePath);
    qWarning().noquote() << QStringLiteral(
                                "AssetFiles: refused %1 (%2): %3 bytes, more than any asset (%4 bytes)")
                                .arg(assetPath, filePath)
                                .arg(size)
                                .arg(AssetFiles::kMaxAssetBytes);
}

} // namespace

QList<AssetFiles::Candidate> AssetFiles::candidates()
{
    QList<Candidate> list;
    // Named by whoever started the program.
    const QString fromEnv = qEnvironmentVariable("VENDRAL_ASSET_ROOT");
    if (!fromEnv.isEmpty())
        list.append({fromEnv, Owner::Anyone});
    // Found through the program itself: as trusted as the program's own file.
    if (QCoreApplication::instance()) {
        const QDir appDir(QCoreApplication::applicationDirPath());
        // For example, an executable in /opt/app/bin gives the install folder under /opt/app, then
        // /opt/app/bin itself, then /opt/app.
        list.append({QDir::cleanPath(appDir.filePath(QStringLiteral("../") +
                                                     QString::fromUtf8(vendral::assets::kAssetInstallDir))),
                     Owner::Anyone});
        list.append({appDir.path(), Owner::Anyone});
        list.append({QDir::cleanPath(appDir.filePath(QStringLiteral(".."))), Owner::Anyone});
    }
    // Fixed at build time, and perhaps made by someone else since.
    list.append({QString::fromUtf8(vendral::assets::kInstalledAssetRoot), Owner::UserOrRoot});
    list.append({QString::fromUtf8(vendral::assets::kSourceAssetRoot), Owner::User});
    return list;
}

QString AssetFiles::firstUsable(const QList<Candidate>& candidates)
{
    for (const Candidate& c : candidates) {
        if (!holdsAssets(c.folder))
            continue;
        // The canonical path resolves links and ".." parts, so ownership is judged on the real
        // folder. Its "assets" entry is checked too, and if that entry is a link, the link itself
        // is judged.
        const QString root = QDir(c.folder).canonicalPath();
        if (!ownedAsRequired(root, c.owner) || !ownedAsRequired(root + QStringLiteral("/assets"), c.owner)) {
            qWarning().noquote() << "AssetFiles: not using the assets in" << root
                                 << "- the folder belongs to another user";
            continue;
        }
        return root;
    }
    return {};
}

bool AssetFiles::isSafeAssetPath(const QString& assetPath)
{
    if (!assetPath.startsWith(QLatin1String("assets/")) || assetPath.contains(QLatin1Char('\\')) ||
        assetPath.contains(QChar(u'\0')))
        return false;
    // A path such as "assets/../x" is refused because of its ".." part. "assets/" splits into
    // "assets" and an empty last part, so it is refused as well.
    const QStringList parts = assetPath.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    }
    return parts.size() >= 2 && !parts.last().isEmpty();
}

QString AssetFiles::rootFolder()
{
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    // The search runs once per process; later calls without an override return this same result.
    static const QString found = searchRoot();
    return found;
}

void AssetFiles::setRootFolder(const QString& folder)
{
    overrideRoot() = folder;
}

QString AssetFiles::filePath(const QString& assetPath)
{
    if (!isSafeAssetPath(assetPath))
        return {};
    const QString root = rootFolder();
    if (root.isEmpty())
        return {};
    const QString path = QDir(root).filePath(assetPath);
    // Returns empty for a folder, so read reports it as a missing asset.
    return QFileInfo(path).isFile() ? path : QString();
}

std::optional<QByteArray> AssetFiles::read(const QString& assetPath)
{
    // The path is checked here as well as in filePath so the log can tell an unsafe path from a
    // missing file.
    if (!isSafeAssetPath(assetPath)) {
        qWarning().noquote() << "AssetFiles: refused asset path outside assets/:" << assetPath;
        return std::nullopt;
    }
    const QString path = filePath(assetPath);
    if (path.isEmpty()) {
        qWarning().noquote() << "AssetFiles: no such asset:" << assetPath;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "AssetFiles: cannot read" << assetPath << ":" << file.errorString();
        return std::nullopt;
    }
    // The size of the opened file, before anything is read; a file that grows meanwhile is
    // still read no further than one byte past the cap.
    if (file.size() > kMaxAssetBytes) {
        refuseOversized(assetPath, path, file.size());
        return std::nullopt;
    }
    // The cap is 4194304 bytes, so at most 4194305 are read; reading that many means the file grew
    // past the cap after its size was checked.
    QByteArray bytes = file.read(kMaxAssetBytes + 1);
    if (bytes.size() > kMaxAssetBytes) {
        refuseOversized(assetPath, path, bytes.size());
        return std::nullopt;
    }
    return bytes;
}
