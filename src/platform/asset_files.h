#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The application's own asset files, read by their asset path ("assets/scans/...",
// "assets/sounds/..."). The files live in an "assets" folder looked for, in order: the folder
// named by the environment variable VENDRAL_ASSET_ROOT, beside the executable, one level up
// from it, the install folder, and the source tree the program was built from.
class AssetFiles {
public:
    AssetFiles() = delete;

    // The bytes of the asset, or nothing when the path is not a safe asset path or no such
    // file can be read (a line with the reason goes to the debug console).
    static std::optional<QByteArray> read(const QString& assetPath);

    // The file on disk of an asset path, or empty when the path is unsafe or the file is missing.
    static QString filePath(const QString& assetPath);

    // True for a relative path under "assets/" without a "." or ".." part or a backslash:
    // a path named by the server can never reach outside the asset folder.
    static bool isSafeAssetPath(const QString& assetPath);

    // The folder that holds "assets/" (empty when none was found).
    static QString rootFolder();

    // Replaces the folder searched for "assets/" (empty: search again as at start).
    static void setRootFolder(const QString& folder);
};
