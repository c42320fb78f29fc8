/*
 * Decodes picture bytes or a file into a QImage no larger than its kind's box, refusing as early
 * as it can. A file must be a regular file within maxBytes, and the data a raster format the
 * reader recognises, with an announced size within the side and pixel limits. Only then is the
 * scaled size set and the pixels read. A refusal carries an error text, plus the source size once
 * the header was read.
 */
#include "services/assets/picture_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

// Formats whose decoders only read pixels: a vector or scripted format could cost any amount of
// work for a few bytes.
bool isRasterFormat(const QByteArray& format)
{
    static const QByteArray formats[] = {"png", "jpeg", "jpg", "webp", "gif", "bmp"};
    return std::find(std::begin(formats), std::end(formats), format.toLower()) != std::end(formats);
}

DecodedPicture refused(QString error, QSize source = {})
{
    DecodedPicture picture;
    picture.sourceSize = source;
    picture.error = std::move(error);
    return picture;
}

DecodedPicture decodeFrom(QIODevice& device, PictureKind kind)
{
    QImageReader reader(&device);
    reader.setAllocationLimit(kPictureAllocationLimitMegabytes);
    // Only a chosen photo follows its orientation tag; the other kinds are decoded as stored.
    reader.setAutoTransform(kind == PictureKind::ChosenPhoto);
    if (!reader.canRead() || !isRasterFormat(reader.format()))
        return refused(QStringLiteral("not a picture"));
    const QSize source = reader.size();
    if (!source.isValid() || source.isEmpty())
        return refused(QStringLiteral("a picture without a size"));
    // Both checks run on the header's size, before any pixel is read. 10000 × 4000 passes both,
    // while 8000 × 6000 passes the side check but its 48 million pixels exceed 40 million.
    if (source.width() > kMaxPictureSide || source.height() > kMaxPictureSide ||
        qint64(source.width()) * source.height() > kMaxPicturePixels) {
        return refused(QStringLiteral("a picture of %1 x %2 pixels is too large")
                           .arg(source.width())
                           .arg(source.height()),
                       source);
    }
    const QSize target = decodedPictureSize(source, kind);
    // Scaling is asked of the reader, so a format that can decode scaled never holds the full-size
    // pixels.
    if (target != source)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return refused(reader.errorString(), source);
    // A turned photo or a decoder that went its own way still ends inside the box.
    const QSize box = pictureBox(kind);
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    DecodedPicture picture;
    picture.image = std::move(image);
    picture.sourceSize = source;
    return picture;
}

} // namespace

QSize decodedPictureSize(const QSize& source, PictureKind kind)
{
    const QSize box = pictureBox(kind);
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    // For example, a 3000 × 1500 Photo fits 512 × 256. A 9000 × 2 strip comes out as 512 × 0 in
    // integer terms and is raised to 512 × 1.
    const QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

DecodedPicture decodePicture(const QByteArray& bytes, PictureKind kind)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("cannot read the picture"));
    return decodeFrom(buffer, kind);
}

DecodedPicture decodePictureFile(const QString& path, PictureKind kind, qint64 maxBytes)
{
    // Only a regular file: a pipe in its place would block the read for ever.
    const QFileInfo info(path);
    if (!info.isFile())
        return refused(QStringLiteral("not a picture file"));
    if (info.size() > maxBytes)
        return refused(QStringLiteral("a picture file of %1 bytes is too large").arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    // Reading one byte past maxBytes catches a file that grew after the size check, without
    // reading all of it.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return refused(QStringLiteral("a picture file over %1 bytes is too large").arg(maxBytes));
    return decodePicture(bytes, kind);
}
