/*
 * Computes the boxes and sizes of card tiles, stacks and the portal mat, a bubble's sideways
 * shift, and the label of a wild pearl, each as a pure function of its arguments. None keeps
 * state, so callers may call them in any order and repeat them freely; the widgets recompute a
 * stack's layout at each paint and hit test instead of caching it.
 */
#include "widgets/cards/card_geometry.h"

#include "services/assets/asset_service.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The text form of a JSON value as a label shows it (whole numbers without a fraction).
QString jsonText(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers under 1e15 in size print as integers, so 5.0 shows "5"; fractional, huge
        // or non-finite numbers use QString::number's default form, so 2.5 shows "2.5".
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        return QString::number(number);
    }
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Arrays, objects, null and undefined all print "null".
    return QStringLiteral("null");
}

} // namespace

QString bonusPearlLabel(const QJsonObject& wildPearl)
{
    // A missing or non-string type reads as empty and falls through to the value field.
    const QString type = wildPearl.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("any")) {
        return QStringLiteral("?");
    }
    if (type == QStringLiteral("choice")) {
        const QJsonValue values = wildPearl.value(QStringLiteral("values"));
        // A choice whose values are not an array also falls back to the value field; values [2, 5]
        // give "2/5".
        if (values.isArray()) {
            QStringList parts;
            for (const QJsonValue& v : values.toArray()) {
                parts << jsonText(v);
            }
            return parts.join(QLatin1Char('/'));
        }
    }
    return jsonText(wildPearl.value(QStringLiteral("value")));
}

StackLayout handPearlLayout(double width, int handCount, int backCount)
{
    StackLayout layout;
    // backCount wins when positive; otherwise the hand count, with a negative count treated as 0.
    const int n = backCount > 0 ? backCount : std::max(0, handCount);
    if (n == 0) {
        layout.size = QSizeF(0, 0);
        return layout;
    }
    const double h = cardHeightFor(width, kPearlFaceRatio);
    // Each pearl starts a third of a card height below the previous: width 43 gives height 69,
    // step 22.77, and three pearls fill 43 × 114.54.
    const double step = 0.33 * h;
    for (int i = 0; i < n; ++i) {
        layout.cards << QRectF(0, i * step, width, h);
    }
    layout.size = QSizeF(width, h + (n - 1) * step);
    return layout;
}

StackLayout diamondStackLayout(int count, std::optional<int> visibleCount, double cardWidth)
{
    StackLayout layout;
    const double w = cardWidth;
    const double h = 48.0 * w / 31.0;
    const double step = 10.0 * w / 31.0;
    // k, the drawn count, is clamped to 0..8; r, used only when nothing is drawn, counts at least
    // one card.
    const int k = std::clamp(visibleCount.value_or(count), 0, 8);
    const int r = std::clamp(count, 1, 8);
    if (k == 0) {
        layout.size = QSizeF(w + (r - 1) * step, h + 1.5 * r);
        return layout;
    }
    for (int i = 0; i < k; ++i) {
        // Each card steps right by 10/31 of a width and down by 1.5: width 62 and two cards give a
        // box of 82 × 99.
        layout.cards << QRectF(i * step, 1.5 * i, w, h);
    }
    layout.size = QSizeF(w + (k - 1) * step, h + 1.5 * k);
    return layout;
}

StackLayout pearlBackStackLayout(int count, int drawnCount, double cardWidth, bool horizontal)
{
    StackLayout layout;
    const double w = cardWidth;
    const double h = 48.0 * w / 31.0;
    if (count < 1) {
        layout.size = QSizeF(w, h);
        // Clears the default true so views can tell the empty box from a real stack.
        layout.keyed = false;
        return layout;
    }
    const double step = horizontal ? 0.33 * w : 0.33 * h;
    // At most ten backs are placed; the box grows with the drawn backs, not with count.
    const int g = std::clamp(drawnCount, 0, 10);
    for (int i = 0; i < g; ++i) {
        layout.cards << (horizontal ? QRectF(i * step, 0, w, h) : QRectF(0, i * step, w, h));
    }
    // With no backs drawn the box is still one card.
    const double extra = std::max(g - 1, 0) * step;
    layout.size = horizontal ? QSizeF(w + extra, h) : QSizeF(w, h + extra);
    return layout;
}

QList<CharacterPtr> activatedDisplayOrder(const QList<CharacterPtr>& cards)
{
    QList<CharacterPtr> lasting;
    QList<CharacterPtr> plain;
    for (const CharacterPtr& card : cards) {
        if (!card) {
            continue;
        }
        // Cards with a blue ability or a wild pearl go first, null entries are dropped, and each
        // group keeps its input order.
        if (card->blueAbility.has_value() || card->wildPearl.has_value()) {
            lasting << card;
        } else {
            plain << card;
        }
    }
    return lasting + plain;
}

StackLayout activatedStackLayout(int count, double cardWidth)
{
    StackLayout layout;
    if (count <= 0) {
        layout.size = QSizeF(0, 0);
        return layout;
    }
    const double step = 0.66 * cardWidth;
    // Each card starts 0.66 of a width after the previous, at top 0, with height from 1120 : 720;
    // width 60 and three cards give 139.2 × 93.33.
    const double height = cardWidth * 1120.0 / 720.0;
    for (int i = 0; i < count; ++i) {
        layout.cards << QRectF(i * step, 0, cardWidth, height);
    }
    layout.size = QSizeF((count - 1) * step + cardWidth, height);
    return layout;
}

QList<DeckLayer> deckStackLayers()
{
    // Lowest first: two copies offset down-right at reduced opacity, then the full deck at the
    // origin; the largest offset, 4, equals kDeckOverhang.
    return {{QPointF(4, 4), 0.3}, {QPointF(2, 2), 0.45}, {QPointF(0, 0), 1.0}};
}

namespace {
constexpr double kTileMargin = 4;
constexpr double kSelectedPadding = 5;
} // namespace

HandPearlTileGeometry handPearlTileGeometry(double width, bool selected)
{
    HandPearlTileGeometry g;
    // The tile keeps the height of its unselected form, so selecting a pearl never moves
    // the tiles around it.
    const double cardWidth = std::max(0.0, width - 2 * kTileMargin);
    const double cardHeight = cardHeightFor(cardWidth, kPearlFaceRatio);
    // Example: width 51 gives a 43 × 69 card and a 51 × 77 tile.
    g.size = QSizeF(width, cardHeight + 2 * kTileMargin);
    g.card = QRectF(kTileMargin, kTileMargin, cardWidth, cardHeight);
    if (!selected) {
        g.picture = g.card;
        return g;
    }
    const QRectF inner =
        g.card.adjusted(kSelectedPadding, kSelectedPadding, -kSelectedPadding, -kSelectedPadding);
    // The picture keeps its shape inside the padded card.
    QSizeF picture(inner.width(), cardHeightFor(inner.width(), kPearlFaceRatio));
    // If fitting the inner width makes the picture too tall, it is fitted to the inner height
    // instead; width 51 selected gives a 33-wide inner box and a 33 × 52.95 picture, which fits
    // the 59 height.
    if (picture.height() > inner.height()) {
        picture = QSizeF(inner.height() * kPearlFaceRatio, inner.height());
    }
    g.picture = QRectF(inner.center().x() - picture.width() / 2, inner.center().y() - picture.height() / 2,
                       picture.width(), picture.height());
    return g;
}

HandPearlTileGeometry bonusPearlTileGeometry(double scale)
{
    // At scale 1 the tile is 68 wide and its card 60.
    return handPearlTileGeometry(68.0 * scale, false);
}

bool characterTileTakesTap(bool hasCard, bool hasTapAction)
{
    return hasCard && hasTapAction;
}

PortalSurfaceMetrics portalSurfaceMetrics(double cardWidth, double extraHeight)
{
    // Everything scales with c except the 4 subtracted from cardTop and markerSide's two fixed
    // values: width 150 gives height 320 + extra, radius 24, cardTop 0 and marker 32.
    const double c = cardWidth / 150.0;
    return PortalSurfaceMetrics{
        .height = 320.0 * c + extraHeight,
        .cornerRadius = 24.0 * c,
        .cardTop = 4.0 * c - 4.0,
        .markerSide = c > 0.8 ? 32.0 : 25.6,
    };
}

PortalMatLayout portalMatLayout(const QSizeF& box, double cardWidth, double cardTop, double markerSide)
{
    PortalMatLayout layout;
    // a is the mat width: the full box width, or less when the box is too short for the ratio, and
    // never negative.
    const double a = std::max(0.0, std::min(box.width(), box.height() * kPortalMatRatio));
    const double matHeight = a / kPortalMatRatio;
    layout.mat = QRectF((box.width() - a) / 2.0, (box.height() - matHeight) / 2.0, a, matHeight);
    // m centres two card-wide slots with a 16 gap across the mat width; it goes negative when the
    // cards are wider than the mat.
    const double m = (a - (2 * cardWidth + 16)) / 2.0;
    const double slotHeight = std::max(0.0, matHeight - cardTop);
    layout.cardSlots << QRectF(m, cardTop, cardWidth, slotHeight)
                     << QRectF(m + cardWidth + 16, cardTop, cardWidth, slotHeight);
    // The marker sits 6 in from the mat's top left.
    layout.marker = QRectF(6, 6, markerSide, markerSide);
    return layout;
}

double bubbleShift(double cardLeft, double cardWidth, double bubbleWidth, double windowWidth)
{
    // x is the bubble's left edge when centred on the card: a card at 0 width 40 and a bubble 100
    // wide give x −30, so a shift of 40.
    const double x = cardLeft + cardWidth / 2.0 - bubbleWidth / 2.0;
    if (x < 10) {
        return 10 - x;
    }
    // The left-edge check comes first, so a bubble wider than the window minus 20 is pushed to the
    // left margin.
    if (x + bubbleWidth > windowWidth - 10) {
        return (windowWidth - 10) - (x + bubbleWidth);
    }
    return 0;
}

QString safePortalAsset(const QString& portalAsset)
{
    // Any path that AssetService::isSafeLocalAsset rejects is replaced by the default portal.
    return AssetService::isSafeLocalAsset(portalAsset) ? portalAsset : AssetService::kDefaultPortal;
}
