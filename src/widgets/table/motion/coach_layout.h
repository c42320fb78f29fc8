#pragma once
// Where the coach puts its bubble, which taps it lets through, and what its bubble holds:
// plain functions of the element's rectangle and the area's size.

#include "widgets/table/motion/game_coach_step.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

inline constexpr double kCoachBubbleMaxWidth = 340;
inline constexpr double kCoachBubblePadding = 14;
inline constexpr double kCoachBubbleGap = 14;  // between the element and the bubble
inline constexpr double kCoachEdgeMargin = 10; // to the safe top and bottom
inline constexpr double kCoachSideMargin = 14; // to the left and right edges
inline constexpr double kCoachHoleMargin = 6;  // the element's touchable hole grows by this
inline constexpr double kCoachFallbackZoomWidth = 312;

struct CoachBubblePlacement {
    QRectF bubble;
    bool above = true;
};

// The bubble next to the element `target`: above it when there is room, else below, else on
// the side with more room; clamped into the area and 14 from its sides.
CoachBubblePlacement placeCoachBubble(const QRectF& target, QSizeF area, double topInset, double bottomInset,
                                      double bubbleHeight);

// The height the bubble is placed with before it has been measured.
double coachBubbleHeightEstimate(const GameCoachStep& step);

// The areas that swallow every pointer event: all of the area when the step has a button
// action; otherwise all but `hole` (the element grown by 6, clamped into the area).
QList<QRectF> coachTapBlockers(const QRectF& hole, QSizeF area, bool hasAction);

// The part of the card image (in the image's own coordinates, `imageSize`) that the zoom
// window shows: a strip as wide as the card, `fraction` of its height, placed by `alignment`.
QRectF coachZoomSourceRect(QSizeF imageSize, QPointF alignment, double fraction);
// The zoom window's height for a window `width` wide.
double coachZoomHeight(double width, double fraction);

// The halo around the element at glow value t (eased): its outer shape, the ring's look,
// and the area it paints.
struct CoachHaloShape {
    QRectF outer; // the element grown by 13, corner radius 10
    QRectF inner; // the element grown by 3, corner radius 8: never covered
    double glowOpacity = 0;
    double glowSigma = 0;
    double lightOpacity = 0;
    double lightSigma = 0;
    double strokeWidth = 0;
};
CoachHaloShape coachHaloShape(const QRectF& target, double eased);
QRectF coachHaloBounds(const QRectF& target);

// The inside of a bubble `width` wide, from the top: the title, the zoom window (when the
// step has one), the body and the button (when the step has one).
struct CoachBubbleLayout {
    QRectF title;
    QRectF zoom;
    QRectF body;
    QRectF button;
    double height = 0;
};
CoachBubbleLayout coachBubbleLayout(const GameCoachStep& step, double width, double zoomWidth,
                                    double titleHeight, double bodyHeight, double buttonHeight);
