#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures from outside (a server's card art, people's photos, logos, a picture the user
// picks) are decoded no larger than they are ever shown: a small file may announce a picture
// whose pixels alone take gigabytes.

// What a picture is for; each kind has the square box it is decoded into.
enum class PictureKind {
    // A person's round photo or a logo: at most 88 logical pixels across, 1.5 times that in a
    // dialog, at a device pixel ratio of 2.
    Photo,
    // A character's art: the largest card drawn is the details popup, about 400 logical
    // pixels tall, at a device pixel ratio of 2.
    CardArt,
    // A picture the user chose for the profile, before it is cropped to 512 pixels.
    ChosenPhoto,
};

// The side of the square a decoded picture of `kind` fits in, in pixels.
constexpr int pictureBoxSide(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Photo:
        return 512;
    case PictureKind::CardArt:
        return 1024;
    case PictureKind::ChosenPhoto:
        return 2048;
    }
    return 512;
}

// The box a decoded picture of `kind` fits in, in pixels.
inline QSize pictureBox(PictureKind kind)
{
    return {pictureBoxSide(kind), pictureBoxSide(kind)};
}

// A header that announces more than these is refused before any pixel is decoded.
inline constexpr int kMaxPictureSide = 10000;
inline constexpr qint64 kMaxPicturePixels = 40'000'000;
// The most one decoder may allocate, in megabytes: a full-size 40-megapixel picture at
// 4 bytes a pixel, the most a format without scaled decoding needs before it is scaled.
inline constexpr int kPictureAllocationLimitMegabytes = 160;

// The size a picture of `source` pixels is decoded at for `kind`: fitted into the kind's box
// with its aspect ratio kept, never enlarged, at least 1 × 1.
QSize decodedPictureSize(const QSize& source, PictureKind kind);

struct DecodedPicture {
    QImage image;     // null when the picture was refused or did not decode
    QSize sourceSize; // as its header announced it (invalid when there was no header)
    QString error;    // why the image is null
};

// Decodes a picture from its encoded bytes. Only raster formats are read (PNG, JPEG, WebP,
// GIF, BMP); the dimensions are checked before decoding.
DecodedPicture decodePicture(const QByteArray& bytes, PictureKind kind);

// The same for a regular file of at most `maxBytes` bytes.
DecodedPicture decodePictureFile(const QString& path, PictureKind kind, qint64 maxBytes);
