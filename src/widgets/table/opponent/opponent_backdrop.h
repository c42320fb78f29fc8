#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The backdrop of another player's panel: his portal art covering the panel, enlarged by
// 1.05, blurred and faint. Only safe local art paths are drawn (else the default art); the
// blurred copy is cached per art, size and device pixel ratio.
void paintOpponentBackdrop(QPainter& painter, const QRectF& box, const QString& portalAsset);
