#pragma once

#include "catalogue.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

// Where a character face shows what, in the face's pixels (kCardW × kCardH). Players read
// a card from the top down: the cost to pay, the name, the figure, the ability in the lower
// middle and the points with the diamonds at the foot. The guide's markers and the
// practice's zooms point at these places, so they stay fixed for every card.
struct CardFaceLayout {
    QRectF card;
    QRectF cost;                  // the strip with the cost tokens
    QRectF name;                  // the name banner
    QRectF art;                   // the figure's window
    QRectF emblem;                // the figure inside the window
    QRectF ability;               // the ribbon with the ability, over the foot of the window
    QRectF rewards;               // the strip with the points and the diamonds
    QRectF points;                // the points medallion
    QList<QRectF> costTokens;     // each cost token's box, left to right
    QList<QRectF> diamonds;       // each diamond's box
    qreal costWordPixelSize = 30; // the words among the cost tokens
};

// A cost as a row of tokens: an int is a pearl chip, a text is a word, "<>" a diamond.
QList<QVariant> costTokens(const CardFace& face);

CardFaceLayout characterFaceLayout(const CardFace& face);
