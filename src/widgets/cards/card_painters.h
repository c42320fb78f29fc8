#pragma once

#include "widgets/cards/card_geometry.h"
#include "widgets/kit/secure_asset_image.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

// Painters of cards, pearls, decks and the portal mat. Every card view and flight draws
// through these, so a card looks the same wherever it is. Pictures come from the
// protected assets (scaled copies cached per size and device pixel ratio) or the remote
// image cache.

// A pearl's face (or its back for a value below 1), fitted inside `box` and clipped to
// rounded corners.
void paintPearlFace(QPainter& painter, const QRectF& box, int value, bool swap,
                    double radius = kCardCornerRadius);

// A card back or any protected picture, clipped to rounded corners.
void paintRoundedAsset(QPainter& painter, const QRectF& box, const QString& path, ImageFit fit, double radius,
                       double opacity = 1.0);

// A character's picture (local asset, remote address, or nothing for none), clipped to
// rounded corners. `repaintTarget` is repainted when a remote picture arrives.
void paintCharacterFace(QPainter& painter, const QRectF& box, const std::optional<QString>& imageAsset,
                        double radius = kCardCornerRadius, ImageFit fit = ImageFit::Fill,
                        QWidget* repaintTarget = nullptr);

// Start preparing, on worker threads, the rounded picture the two painters above copy into a
// box of `box` logical size at `dpr` (the asset decoded and rounded), so that a view showing
// many cards at once waits at its first paint for the slowest of them, not for all in turn.
// What the paint copies is the same picture either way; nothing starts for a remote, refused
// or missing picture, nor for one already held.
void prepareRoundedAsset(const QString& path, const QSizeF& box, qreal dpr, ImageFit fit, double radius);
void preparePearlFace(const QSizeF& box, qreal dpr, int value, bool swap, double radius = kCardCornerRadius);
void prepareCharacterFace(const QSizeF& box, qreal dpr, const std::optional<QString>& imageAsset,
                          double radius = kCardCornerRadius, ImageFit fit = ImageFit::Fill);

// A draw deck: three copies of its back in `shape`, the lower two sticking out at the
// lower right.
void paintDeckStack(QPainter& painter, const QRectF& shape, const QString& backPath);
// A draw deck that ran dry: only the place of its cards, outlined on the felt.
void paintEmptyDeck(QPainter& painter, const QRectF& shape);

// A stack laid out by the geometry functions, each card the given back (cover) with
// rounded corners.
void paintBackStack(QPainter& painter, const StackLayout& layout, const QString& backPath, double radius);

// Start preparing the rounded backs the two painters above copy (see prepareRoundedAsset).
void prepareDeckStack(const QSizeF& shape, const QString& backPath, qreal dpr);
void prepareBackStack(const StackLayout& layout, const QString& backPath, double radius, qreal dpr);

// The pressed look of a tappable card (a dark wash over its shape).
void paintPressedWash(QPainter& painter, const QRectF& box, double radius);

// The speech-bubble outline of a character's info bubble: a rounded box with a tail
// 12 × scale below its bottom edge, tip at the middle plus `tailOffset`.
QPainterPath bubbleOutlinePath(const QSizeF& box, double tailOffset, double scale);
void paintBubbleOutline(QPainter& painter, const QSizeF& box, double tailOffset, double scale);

// The portal art as a mat: fitted inside, enlarged by 1.04 and blurred, clipped to the
// corner radius. The blurred copy is cached per art, size and device pixel ratio.
void paintPortalArt(QPainter& painter, const QRectF& mat, const QString& artPath, double radius);

// Starts making the mat paintPortalArt copies for a mat of `mat` logical size at `dpr` on
// worker threads (the art decoded there too); the same picture the paint makes itself.
void preparePortalArt(const QSizeF& mat, const QString& artPath, double radius, qreal dpr);

// A portal board's surface: the mat of its art over the card shadow under it and, when the
// board is highlighted, within a green glow and a green rim. Composed once per art, size,
// look and device pixel ratio, so that a paint blends one picture.
void paintPortalSurface(QPainter& painter, const QRectF& mat, const QString& artPath, double radius,
                        bool highlighted);

// Text shrunk to fit a box (never grown beyond `font`), centred.
void paintFittedText(QPainter& painter, const QRectF& box, const QString& text, QFont font,
                     const QColor& color);
