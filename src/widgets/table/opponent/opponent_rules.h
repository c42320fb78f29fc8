#pragma once
// The measures and decisions of another player's panel in the opponents strip, as plain
// rules: the card widths (the portal's shared with the flights), the places of the hand and
// the stats, and which portal card answers a tap.

#include "models/game_models.h"

#include <QRectF>
#include <QSizeF>

namespace opponent_rules {

// What the table tells the panel about the room and the window.
struct Shape {
    double cardWidth = 100; // the strip's base card width
    bool large = false;     // the table's size factor is above 1
    bool soloOpponent = false;
    bool manyPlayers = false; // more than two seats
    bool compactStats = false;
    double topInset = 0;
};

// The gap after the last activated card of the row.
inline constexpr double kActivatedTrailingGap = 40;
// The least room above the hand backs: they never touch the window's top edge.
inline constexpr double kHandTopGap = 6;

struct Measures {
    double top = 0;
    double handTop = 0; // the top of the hand backs' box
    double portalCardWidth = 0;
    double backWidth = 0;
    double portalTileTopPadding = 0;
    double portalTopPadding = 0;
    double activatedCardWidth = 0;
    // The box the hand backs sit in: its width and its distance from the right edge.
    double handBoxWidth = 0;
    double handBoxRight = 0;
    bool horizontalBacks = false;
    // The width of the stats column (not compact).
    double statsWidth = 0;
};

Measures measures(const Shape& shape);

// The room kept between the portal and the activated row under it.
inline constexpr double kPortalRowGap = 2;

// Where the portal and the activated row lie in a panel of `panel` size whose lowest
// `bottomReserve` stays free (the strip's page dots run there). The row's cards stand on
// that foot, lifted by their scroll bar when the row scrolls; the portal ends above the
// row, its bar room included whether a bar shows or not, so the portal keeps its size as
// cards come and go. Where the hand's backs (`backs`, at the top right) reach down beside
// the row, the row ends before them.
struct PanelPlaces {
    QRectF portal;
    QRectF activatedCards;
    double rowMaxBottom = 0;
};
PanelPlaces panelPlaces(const Measures& m, QSizeF panel, double bottomReserve, const QRectF& backs = {});

// The strip's base card width (at most `shape.cardWidth`) at which a panel `panelHeight`
// high shows its portal cards whole above its activated row: a low strip narrows the cards
// rather than stack the row over the portal's costs.
double fittedCardWidth(const Shape& shape, double panelHeight, double bottomReserve);

// The backs drawn: the hand less the pearls still flying in, never below 0.
int drawnBacks(int handCount, int incomingHandCount);

// A portal card answers a tap (it starts an activation aimed at its owner) only on my turn,
// only face down, and only when it is a will-o'-wisp.
bool portalCardStartsActivation(const CharacterCard& card, bool isMyTurn, bool connected);

// The portal is keyed for flights unless it is the local player's own.
bool portalKeyed(const PlayerState& player, const PlayerPtr& me);

// Font size of the name and the counters' size factor.
double nameFontSize(double scale);
double statScale(double scale);

} // namespace opponent_rules
