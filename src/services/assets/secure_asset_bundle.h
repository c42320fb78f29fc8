#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the application's asset files and turns the protected files under "assets/scans/"
// back into plain image bytes; everything else passes untouched. Decoded images are kept in a
// bounded cache by key, so a file is read and deciphered again only after it left the cache.
class SecureAssetBundle {
public:
    // The asset's bytes: deciphered when the key lies under "assets/scans/" and the file is in
    // the protected form, else the raw bytes. Nothing when the asset cannot be read.
    std::optional<QByteArray> load(const QString& key) const;

    // The decoded image of the asset, or a null image when it cannot be read or decoded
    // (one line to the debug console per failing key; a failed key is not tried again until
    // clearCache).
    QImage loadImage(const QString& key) const;

    // Starts decoding the assets on worker threads, so that a paint about to show many of
    // them finds them decoded (or waits only for the rest) instead of decoding each in turn.
    // The files are read here; a key held, failed or under way is left as it is. The cache
    // takes each image when the UI thread next reads the bundle.
    void prefetch(const QStringList& keys) const;

    // The decoded image of the asset for work off the UI thread: finished at once when the
    // image is held (a null one when the key failed), else the decode under way (started now).
    QFuture<QImage> imageFuture(const QString& key) const;

    // How many decodes were started and not yet taken into the cache.
    int pendingDecodes() const;

    // Empties the decoded-image cache and forgets the failed keys and the decodes under way
    // (their images are dropped when they end).
    void clearCache() const;

    // What the decoded-image cache holds now, in bytes.
    qsizetype cachedBytes() const;

    // Upper bound of the decoded-image cache in kilobytes.
    static constexpr int kCacheKilobytes = 96 * 1024;
};

// The one bundle of the program, made at first use.
SecureAssetBundle& secureImageBundle();
