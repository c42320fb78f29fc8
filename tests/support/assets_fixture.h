#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away asset folder: files written under <root>/assets/..., and AssetFiles pointed at
// it for the fixture's lifetime.
class AssetsFixture {
public:
    AssetsFixture();
    ~AssetsFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    // Writes bytes at an asset path ("assets/scans/x.webp") below the root.
    void write(const QString& assetPath, const QByteArray& bytes) const;

    // A small image encoded in a format (e.g. "webp", "png").
    static QByteArray encodedImage(const char* format, int width = 12, int height = 8);

private:
    QTemporaryDir m_dir;
};

// The checkout's own folder that holds assets/ (defined for test sources only).
#ifdef VENDRAL_SOURCE_DIR
inline QString sourceAssetRoot()
{
    return QStringLiteral(VENDRAL_SOURCE_DIR);
}
#endif
