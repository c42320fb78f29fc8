#pragma once

#include "catalogue.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdint>

// Small deterministic generator: the art is the same on every run.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : _s(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next()
    {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return _s;
    }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    std::uint32_t _s;
};

std::uint32_t hashText(const QString& text);

// The hue of a pearl value 1..8, shared by the pearls and the cost chips on the cards.
QColor pearlColor(int value);
QColor kindColor(CardKind kind);

QPainterPath starPath(QPointF centre, qreal outer, qreal inner, int points, qreal rotationDeg = -90);
QPainterPath diamondGemPath(QPointF centre, qreal width, qreal height);

// Text with a dark outline, centred in rect, shrunk until it fits.
void drawOutlinedText(QPainter& p, const QRectF& rect, const QString& text, QFont font, QColor fill,
                      QColor outline, qreal outlineWidth, int flags = Qt::AlignCenter);
QFont fittedFont(QFont font, const QString& text, const QRectF& rect, int flags, qreal minPixelSize);

void drawGem(QPainter& p, QPointF centre, qreal size);
void drawPearlOrb(QPainter& p, QPointF centre, qreal radius, QColor hue);

// Card faces and table pieces, each returning the finished image.
QImage drawCharacterFace(const CardFace& face);
void drawEmblem(QPainter& p, const CardFace& face, const QRectF& box);

QImage drawPearl(int value, bool swap);
QImage drawPearlBack();
QImage drawCharacterBack();
QImage drawTableBack();
QImage drawPortal(int number);
QImage drawFirstPlayerMarker();
QImage drawAppIcon(int size);

// Standard pixel sizes (drawn for a device pixel ratio of 2).
inline constexpr int kCardW = 360, kCardH = 560;           // 9 : 14
inline constexpr int kPearlW = 172, kPearlH = 276;         // 43 : 69
inline constexpr int kPearlBackW = 186, kPearlBackH = 288; // 31 : 48
inline constexpr int kPortalW = 816, kPortalH = 604;       // 1361 : 1007
