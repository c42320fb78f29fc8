/*
 * Points AssetFiles at a temporary folder for the fixture's lifetime, writes asset files into it,
 * and encodes small test images in any format QImageWriter can write.
 */
#include "support/assets_fixture.h"

#include "platform/asset_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

AssetsFixture::AssetsFixture()
{
    AssetFiles::setRootFolder(m_dir.path());
}

AssetsFixture::~AssetsFixture()
{
    AssetFiles::setRootFolder(QString());
}

void AssetsFixture::write(const QString& assetPath, const QByteArray& bytes) const
{
    const QString path = QDir(m_dir.path()).filePath(assetPath);
    // Missing parent folders are created first; a file that cannot be opened is skipped without
    // any error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray AssetsFixture::encodedImage(const char* format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xC0));
    // The yellow top row keeps the image from being one flat colour.
    for (int x = 0; x < width; ++x)
        image.setPixelColor(x, 0, Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}
