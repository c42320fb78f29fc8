/*
 * Turns a coach step's target name into a table key and computes, as pure geometry, where the
 * bubble sits beside the target rectangle, which rectangles swallow taps, the zoom window's source
 * strip and height, the pulsing halo's shape and bounds, and how the title, zoom, body and button
 * stack inside the bubble. None of the functions keep state: the overlay calls them with its
 * current target rectangle, area size and step.
 */
#include "widgets/table/motion/coach_layout.h"

#include <QHash>

#include <algorithm>

TableKey coachTargetKey(const QString& target)
{
    using Kind = TableKey::Kind;
    // Built once on the first call; pearl market slots 0 to 3 and character market slots 0 and 1
    // are the only slots a name can reach.
    static const QHash<QString, TableKey> named{
        {QStringLiteral("pearlDeck"), TableKey::of(Kind::PearlDeck)},
        {QStringLiteral("characterDeck"), TableKey::of(Kind::CharacterDeck)},
        {QStringLiteral("marketPearl0"), TableKey::marketPearlSlot(0)},
        {QStringLiteral("marketPearl1"), TableKey::marketPearlSlot(1)},
        {QStringLiteral("marketPearl2"), TableKey::marketPearlSlot(2)},
        {QStringLiteral("marketPearl3"), TableKey::marketPearlSlot(3)},
        {QStringLiteral("marketCharacter0"), TableKey::marketCharacterSlot(0)},
        {QStringLiteral("marketCharacter1"), TableKey::marketCharacterSlot(1)},
        {QStringLiteral("portal"), TableKey::of(Kind::Portal)},
        {QStringLiteral("portalCard"), TableKey::of(Kind::FirstPortalCard)},
        {QStringLiteral("actions"), TableKey::of(Kind::Actions)},
        {QStringLiteral("activated"), TableKey::of(Kind::ActivatedArea)},
        {QStringLiteral("hand"), TableKey::of(Kind::HandArea)},
    };
    // Any name missing from the table falls back to the key for the whole table, so an unknown
    // target still resolves to something.
    return named.value(target, TableKey::of(Kind::Table));
}

CoachBubblePlacement placeCoachBubble(const QRectF& r, QSizeF area, double topInset, double bottomInset,
                                      double h)
{
    const double W = area.width();
    const double H = area.height();
    // The width is capped at 340 but shrinks on narrow areas: an area 300 wide gives 300 - 28 =
    // 272.
    const double w = std::min(W - 2 * kCoachSideMargin, kCoachBubbleMaxWidth);
    const double roomAbove = r.top() - (topInset + kCoachEdgeMargin);
    const double roomBelow = (H - bottomInset - kCoachEdgeMargin) - r.bottom();
    const double needed = h + kCoachBubbleGap;
    // Above wins when it fits, then below when it fits; when neither fits, the side with more room
    // wins, and a tie goes above. Example: h 210 plus gap 14 needs 224; with roomAbove 100 and
    // roomBelow 300, the bubble goes below.
    const bool above = roomAbove >= needed ? true : roomBelow >= needed ? false : roomAbove >= roomBelow;
    // Only the edge away from the target is clamped, so when room is short the bubble may overlap
    // the target but never crosses the safe top or bottom.
    const double top = above ? std::max(topInset + kCoachEdgeMargin, r.top() - h - kCoachBubbleGap)
                             : std::min(r.bottom() + kCoachBubbleGap, H - bottomInset - kCoachEdgeMargin - h);
    // Centred on the target, then clamped; the max comes last, so the left margin wins. W 400, w
    // 340, target centre x 50: 50 - 170 = -120, min with 46 stays -120, max gives 14.
    const double left =
        std::max(kCoachSideMargin, std::min(r.center().x() - w / 2, W - w - kCoachSideMargin));
    return CoachBubblePlacement{QRectF(left, top, w, h), above};
}

double coachBubbleHeightEstimate(const GameCoachStep& step)
{
    // These estimates are used only when the overlay's measurement returns 0 or less.
    if (step.zoomAsset)
        return 480;
    return step.hasAction() ? 210 : 150;
}

QList<QRectF> coachTapBlockers(const QRectF& hole, QSizeF area, bool hasAction)
{
    const double W = area.width();
    const double H = area.height();
    // With a button action every tap is swallowed, so only the button moves the step on.
    if (hasAction)
        return {QRectF(0, 0, W, H)};
    // The hole is clamped into the area first. W 400, H 800, hole (100,200)-(200,300) gives top
    // (0,0,400,200), bottom (0,300,400,500), left (0,200,100,100) and right (200,200,200,100).
    const double l = std::clamp(hole.left(), 0.0, W);
    const double r = std::clamp(hole.right(), 0.0, W);
    const double t = std::clamp(hole.top(), 0.0, H);
    const double b = std::clamp(hole.bottom(), 0.0, H);
    const double tall = std::max(0.0, b - t);
    return {QRectF(0, 0, W, t), QRectF(0, b, W, H - b), QRectF(0, t, l, tall), QRectF(r, t, W - r, tall)};
}

QRectF coachZoomSourceRect(QSizeF image, QPointF alignment, double fraction)
{
    const double h = image.height() * std::clamp(fraction, 0.0, 1.0);
    // A y of -1 puts the strip at the top, 0 centres it and 1 puts it at the bottom: an image 600
    // high at fraction 0.5 gives h 300 and y 0, 150 or 300.
    const double y = (image.height() - h) * (std::clamp(alignment.y(), -1.0, 1.0) + 1) / 2;
    return QRectF(0, y, image.width(), h);
}

double coachZoomHeight(double width, double fraction)
{
    // Uses a 193 by 300 width to height ratio, scaled by fraction: width 312 at 0.5 gives about
    // 242.5.
    return width * 300 / 193 * fraction;
}

CoachHaloShape coachHaloShape(const QRectF& target, double t)
{
    CoachHaloShape s;
    s.outer = target.adjusted(-13, -13, 13, 13);
    s.inner = target.adjusted(-3, -3, 3, 3);
    // t runs from 0 to 1, so glow opacity spans 0.28 to 0.62 and its sigma 12 to 24; light and
    // stroke grow the same way.
    s.glowOpacity = 0.28 + 0.34 * t;
    s.glowSigma = 12 + 12 * t;
    s.lightOpacity = 0.18 + 0.26 * t;
    s.lightSigma = 4 + 5 * t;
    s.strokeWidth = 2.2 + 1.4 * t;
    return s;
}

QRectF coachHaloBounds(const QRectF& target)
{
    // The outer shape and three sigmas of the widest glow.
    const double m = 13 + 3 * 24 + 2;
    // m is 87, so a 100 by 60 target gives bounds 274 by 234.
    return target.adjusted(-m, -m, m, m);
}

CoachBubbleLayout coachBubbleLayout(const GameCoachStep& step, double width, double zoomWidth,
                                    double titleHeight, double bodyHeight, double buttonHeight)
{
    CoachBubbleLayout l;
    const double inner = width - 2 * kCoachBubblePadding;
    double y = kCoachBubblePadding;
    l.title = QRectF(kCoachBubblePadding, y, inner, titleHeight);
    // Gaps are 8 after the title, 10 after the zoom and 12 before the button; parts the step lacks
    // stay empty rectangles.
    y += titleHeight + 8;
    if (step.zoomAsset) {
        l.zoom =
            QRectF(kCoachBubblePadding, y, zoomWidth, coachZoomHeight(zoomWidth, step.zoomVisibleFraction));
        y += l.zoom.height() + 10;
    }
    l.body = QRectF(kCoachBubblePadding, y, inner, bodyHeight);
    y += bodyHeight;
    if (step.hasButton()) {
        y += 12;
        l.button = QRectF(kCoachBubblePadding, y, inner, buttonHeight);
        y += buttonHeight;
    }
    // Example: title 20, no zoom, body 60, button 40 gives 14 + 20 + 8 + 60 + 12 + 40 + 14 = 168.
    l.height = y + kCoachBubblePadding;
    return l;
}
