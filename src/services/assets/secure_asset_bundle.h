#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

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

    // Empties the decoded-image cache and forgets the failed keys.
    void clearCache() const;

    // What the decoded-image cache holds now, in bytes.
    qsizetype cachedBytes() const;

    // Upper bound of the decoded-image cache in kilobytes.
    static constexpr int kCacheKilobytes = 96 * 1024;
};

// The one bundle of the program, made at first use.
SecureAssetBundle& secureImageBundle();
