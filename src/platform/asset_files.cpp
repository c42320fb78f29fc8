#include "platform/asset_files.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vendral/asset_settings.h>

namespace {

QString& overrideRoot()
{
    static QString root;
    return root;
}

bool holdsAssets(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("assets"))).isDir();
}

QString searchRoot()
{
    QStringList candidates;
    const QString fromEnv = qEnvironmentVariable("VENDRAL_ASSET_ROOT");
    if (!fromEnv.isEmpty())
        candidates << fromEnv;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        candidates << appDir << QDir(appDir).filePath(QStringLiteral(".."));
    }
    candidates << QString::fromUtf8(vendral::assets::kInstalledAssetRoot)
               << QString::fromUtf8(vendral::assets::kSourceAssetRoot);
    for (const QString& c : candidates) {
        if (holdsAssets(c))
            return QDir(c).canonicalPath();
    }
    return {};
}

} // namespace

bool AssetFiles::isSafeAssetPath(const QString& assetPath)
{
    if (!assetPath.startsWith(QLatin1String("assets/")) || assetPath.contains(QLatin1Char('\\')) ||
        assetPath.contains(QChar(u'\0')))
        return false;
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
    return QFileInfo(path).isFile() ? path : QString();
}

std::optional<QByteArray> AssetFiles::read(const QString& assetPath)
{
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
    return file.readAll();
}
