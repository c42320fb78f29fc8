#pragma once

#include "models/card_models.h"

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The measures of the card tiles and stacks, as plain functions so that the views, the
// flights and the tests all share one answer.

// Card proportions (width : height), the same in every view and flight.
inline constexpr double kPearlFaceRatio = 43.0 / 69.0;       // market, hand, wild pearl, pearl deck
inline constexpr double kCharacterTileRatio = 193.0 / 300.0; // a character tile or an activated card
inline constexpr double kCharacterDeckRatio = 9.0 / 14.0;    // the character deck, cards in flights
inline constexpr double kPearlBackRatio = 31.0 / 48.0;       // a pearl back in a stack, a diamond card
inline constexpr double kPortalMatRatio = 1361.0 / 1007.0;   // the portal mat
inline constexpr double kCardCornerRadius = 8.0;

// Height of a card of `width` in a proportion.
inline double cardHeightFor(double width, double ratio)
{
    return width / ratio;
}

// The text on a wild-pearl tile: "?" for any value, "2/5" for a choice, else the value.
QString bonusPearlLabel(const QJsonObject& wildPearl);

// Where each card of a stack lies inside the stack's box, painted in list order (later
// cards over earlier ones).
struct StackLayout {
    QSizeF size = {};
    QList<QRectF> cards = {};
    // False when the stack is not a landing place for flights (an empty back stack).
    bool keyed = true;
};

// A hand shown as a vertical stack of overlapping pearls: backs when backCount > 0, else
// one face per pearl of the hand.
StackLayout handPearlLayout(double width, int handCount, int backCount);

// A fan of face-down diamond cards: at most eight drawn; with nothing drawn the box keeps
// the size of the reserve so that a flight can aim at the first card's place.
StackLayout diamondStackLayout(int count, std::optional<int> visibleCount, double cardWidth);

// The hidden hand of another player: at most ten backs drawn; a count below 1 is an empty
// box of one card that is no landing place.
StackLayout pearlBackStackLayout(int count, int drawnCount, double cardWidth, bool horizontal);

// Activated characters in the order they are shown: cards with a lasting ability or a wild
// pearl first, the rest after, each group in its own order.
QList<CharacterPtr> activatedDisplayOrder(const QList<CharacterPtr>& cards);
// The overlapping row of n activated cards.
StackLayout activatedStackLayout(int count, double cardWidth);

// The three copies of a deck's back inside a box of `shape`: lowest first, with the
// offsets and opacities that make the pile.
struct DeckLayer {
    QPointF offset = {};
    double opacity = {};
};
QList<DeckLayer> deckStackLayers();
// How far the lower copies stick out beyond the deck's shape at the lower right.
inline constexpr double kDeckOverhang = 4.0;

// The sizes of a HandPearlTile: the tile is `width` wide; its card sits 4 inside the
// tile, and the picture (43 : 69) fills the card less 5 of padding when selected.
struct HandPearlTileGeometry {
    QSizeF size = {};
    QRectF card = {};
    QRectF picture = {};
};
HandPearlTileGeometry handPearlTileGeometry(double width, bool selected);

// A wild-pearl tile at a scale: 68 × scale wide, its card 4 inside.
HandPearlTileGeometry bonusPearlTileGeometry(double scale);

// Whether a character tile answers taps: only while it holds a card of its own. A market
// slot that became empty keeps its last picture for a flight, but it is not takeable.
bool characterTileTakesTap(bool hasCard, bool hasTapAction);

// The portal mat.
struct PortalSurfaceMetrics {
    double height = {};
    double cornerRadius = {};
    double cardTop = {};
    double markerSide = {};
};
// From the card width and the extra height (c = card width / 150).
PortalSurfaceMetrics portalSurfaceMetrics(double cardWidth, double extraHeight);

struct PortalMatLayout {
    QRectF mat = {};              // centred in the box, 1361 : 1007
    QList<QRectF> cardSlots = {}; // the two card boxes (card width wide), in mat coordinates
    QRectF marker = {};           // in mat coordinates
};
PortalMatLayout portalMatLayout(const QSizeF& box, double cardWidth, double cardTop, double markerSide);

// The horizontal shift that keeps a bubble of `bubbleWidth` 10 from both window edges
// when it is centred over a card (card left and width in window coordinates).
double bubbleShift(double cardLeft, double cardWidth, double bubbleWidth, double windowWidth);

// The portal art a view may draw: the server-named path only when it is a safe local
// asset, else the default mat.
QString safePortalAsset(const QString& portalAsset);
