#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The application's own asset files, read by their asset path ("assets/scans/...",
// "assets/sounds/..."). The files live in an "assets" folder looked for, in order: the folder
// named by the environment variable VENDRAL_ASSET_ROOT, the install layout around the
// executable ("<exe>/../share/vendral"), beside the executable and one level up from it, the
// install folder the program was built for, and the source tree it was built from. The last
// two are fixed paths that may not exist on this machine, so whoever makes them could feed
// the program art and sounds: the install folder is used only when it belongs to this user or
// to root, the source tree only when it belongs to this user.
class AssetFiles {
public:
    AssetFiles() = delete;

    // Who must own a candidate folder (and its "assets" folder) for it to be used.
    enum class Owner { Anyone, UserOrRoot, User };
    struct Candidate {
        QString folder;
        Owner owner = Owner::Anyone;
    };

    // The largest asset file read. The largest the program ships is its 72 KB icon and card
    // art takes about 20 KB, so a file past this is not one of them: it is refused by its size
    // before any of it is read, and the start never waits for megabytes of garbage.
    static constexpr qint64 kMaxAssetBytes = 4 * 1024 * 1024;

    // The bytes of the asset, or nothing when the path is not a safe asset path, no such
    // file can be read, or the file is larger than kMaxAssetBytes (a line with the reason
    // goes to the debug console; an oversized file is named once per run however often it
    // is asked for).
    static std::optional<QByteArray> read(const QString& assetPath);

    // The file on disk of an asset path, or empty when the path is unsafe or the file is missing.
    static QString filePath(const QString& assetPath);

    // True for a relative path under "assets/" without a "." or ".." part or a backslash:
    // a path named by the server can never reach outside the asset folder.
    static bool isSafeAssetPath(const QString& assetPath);

    // The folder that holds "assets/" (empty when none was found). The first lookup writes
    // the folder and the number of files in it to the debug console.
    static QString rootFolder();

    // Replaces the folder searched for "assets/" (empty: search again as at start).
    static void setRootFolder(const QString& folder);

    // The places searched, in order, for this run.
    static QList<Candidate> candidates();
    // The first candidate that holds an "assets" folder and is owned as it must be, in
    // canonical form; empty when none is. A candidate passed over for its owner is named on
    // the debug console.
    static QString firstUsable(const QList<Candidate>& candidates);
};
