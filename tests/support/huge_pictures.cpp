#include "support/huge_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

QByteArray quadrantPicture(const char* format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        const int w = width / 2;
        const int h = height / 2;
        painter.fillRect(0, 0, w, h, kQuadrantColours[0]);
        painter.fillRect(w, 0, width - w, h, kQuadrantColours[1]);
        painter.fillRect(0, h, w, height - h, kQuadrantColours[2]);
        painter.fillRect(w, h, width - w, height - h, kQuadrantColours[3]);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // For PNG the quality is the inverse of the compression: 0 packs the flat rows tightest.
    writer.setQuality(QByteArray(format) == "png" ? 0 : 90);
    writer.write(image);
    return bytes;
}

int quadrantAt(const QSize& size, const QPoint& point)
{
    return (point.x() < size.width() / 2 ? 0 : 1) + (point.y() < size.height() / 2 ? 0 : 2);
}

QByteArray jpegAnnouncing(int width, int height)
{
    QByteArray bytes = quadrantPicture("jpeg", 16, 16);
    // The baseline frame header: FF C0, its length (2 bytes), the precision, then the height and
    // the width, each in two bytes, high byte first.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    bytes[frame + 5] = char((height >> 8) & 0xFF);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char((width >> 8) & 0xFF);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}
