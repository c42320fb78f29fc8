#pragma once

#include "widgets/kit/palette.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Shared painting helpers: soft shadows, rounded panels, blurs and avatars. Views
// compose these and do not paint their own copies.

// One drop shadow of a box, as a design tool describes it.
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0; // the blur's extent; sigma is half of it
    double spread = 0;
};

// The shadow of a surface lifted to a Material elevation, tinted by `shadowColor`
// (its alpha is the shadow's strength).
QList<BoxShadow> elevationShadows(double elevation,
                                  const QColor& shadowColor = QColor::fromRgba(Palette::shade(97)));

// Paints the shadows of a rounded box (the box itself is not filled). The blurred
// masks are made once per size, radius, blur, colour and device pixel ratio.
void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow);
// Where paintBoxShadow draws the shadow of `box` on a device of that pixel ratio.
QRectF boxShadowRect(const QRectF& box, const BoxShadow& shadow, double devicePixelRatio);
void paintBoxShadows(QPainter& painter, const QRectF& box, double radius, const QList<BoxShadow>& shadows);

// A rounded panel with fill, border and shadows.
struct PanelStyle {
    QColor fill;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    double radius = 0;
    QList<BoxShadow> shadows;
};

// Paints the shadows, the fill and the border (drawn inside the box).
void paintPanel(QPainter& painter, const QRectF& box, const PanelStyle& style);

// The card of a dialog: cream with a one-pixel tan border, no shadow (the modal barrier
// behind it does the lifting).
void paintCreamPanel(QPainter& painter, const QRectF& box, double radius);

// A colour with its opacity replaced by `opacity` (0..1), as in "white at 70 %".
QColor withOpacity(const QColor& color, double opacity);
// A colour from a 32-bit ARGB value such as 0xEEFFFBF5.
inline QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// A Gaussian blur of sigma `sigma` pixels in both directions; edge pixels are
// repeated outward, so the borders do not darken. Returns a premultiplied image.
// Taken by value: a picture handed over (a temporary, std::move) is let go as soon as its
// reduced copy is made, so a large blur never holds its source and its result at once.
QImage gaussianBlurred(QImage image, double sigma);

// `small` enlarged to `full` (aspect not kept) with bilinear filtering, premultiplied. The
// image scaler's smooth filter is an area filter made for shrinking: enlarging a blurred
// window-sized picture four times with it takes tens of milliseconds.
QImage enlargedSmoothly(const QImage& small, const QSize& full);

// `image` scaled to cover `target` (cropped to fill, aspect kept), enlarged by `zoom`
// about its centre, with smooth filtering. Returns an image of exactly `target`.
QImage coverScaled(const QImage& image, const QSize& target, double zoom = 1.0);

// The initial of a name for notes, friends and notices: the first UTF-16 code unit in
// upper case ("bob" gives "B", "über" gives "Ü", "민수" gives "민"), "?" for an empty
// name. The name is not trimmed. A name that starts with a character outside the
// basic plane keeps that whole character, since half of it cannot be drawn.
QString avatarInitial(const QString& name);

// The first user-perceived character of a name, unchanged (chat participant chips);
// "?" for an empty name.
QString firstUserPerceivedCharacter(const QString& name);

// A round avatar: the disc, then the photo (cropped to the circle) when `photo` is not
// null, else `initial` centred in `textColor` with `font`.
void paintAvatar(QPainter& painter, const QRectF& disc, const QColor& discColor, const QImage& photo,
                 const QString& initial, const QColor& textColor, const QFont& font);

// The online dot: a filled circle of `diameter` with a `ring`-pixel ring of `ringColor`
// (the ring is part of the diameter), its lower right corner at `bottomRight`.
void paintStatusDot(QPainter& painter, const QPointF& bottomRight, double diameter, const QColor& fill,
                    double ring, const QColor& ringColor);
