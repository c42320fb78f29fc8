#pragma once
// The blurred portal art behind the players' areas: the art covering the box, enlarged and
// blurred, at an opacity. The blurred picture is made once per art, size, blur and device
// pixel ratio and kept in the painters' shared art cache.

#include <QRectF>
#include <QString>

class QPainter;

// Paints the server-named portal art (the default art when the path is not a safe asset
// path) into `box`, covering it, enlarged by `zoom` and blurred by `sigma`.
void paintBlurredPortalArt(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom,
                           double sigma, double opacity);
// Starts making the blurred art of `box` at `dpr` on worker threads (the art decoded there
// too), for the next paint of either kind to copy, so that a picture of many such boxes is
// made side by side. It is the picture the paint makes itself.
void prepareBlurredPortalArt(const QRectF& box, const QString& portalAsset, double zoom, double sigma,
                             double dpr);
// The same, made afresh and not kept: for a picture composed once and kept itself.
void paintBlurredPortalArtOnce(QPainter& painter, const QRectF& box, const QString& portalAsset, double zoom,
                               double sigma, double opacity);
