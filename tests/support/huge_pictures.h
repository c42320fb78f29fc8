#pragma once

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QSize>

// Pictures that are huge in pixels and small on the wire, as a hostile server would send.

// The colour of each quadrant: top left, top right, bottom left, bottom right.
inline const QColor kQuadrantColours[4] = {QColor(0xD0, 0x30, 0x30), QColor(0x30, 0xB0, 0x40),
                                           QColor(0x30, 0x50, 0xD0), QColor(0xE0, 0xC0, 0x20)};

// A picture of width × height pixels in four flat quadrants, encoded in `format` ("png",
// "jpeg"): 5000 × 5000 pixels take under 100 KB.
QByteArray quadrantPicture(const char* format, int width, int height);

// The quadrant (0 to 3) a point of a picture of `size` lies in.
int quadrantAt(const QSize& size, const QPoint& point);

// A small JPEG whose frame header announces width × height pixels: refused by its header,
// it never needs the memory it announces.
QByteArray jpegAnnouncing(int width, int height);
