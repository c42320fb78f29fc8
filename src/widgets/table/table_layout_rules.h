#pragma once
// The measures of the game table for an area: which arrangement it takes, how big each piece
// is and how the opponents are paged. Plain functions of the area's logical size, the number
// of opponents and whether there is a local seat, so that the table, the motion and the tests
// share one answer.

#include "models/game_models.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <limits>

// The smallest window the program allows. Down to it the market band of either board holds
// every control (in its compact frame); below it the strips and my area leave the band no
// room for them at all.
inline constexpr QSize kLeastWindowSize{360, 480};

// Size classes of an area of width w and height h.
bool isWideTableSize(QSizeF size);            // w > h and w >= 760
bool isLargeTabletLayoutSize(QSizeF size);    // the shorter side >= 900
bool isTabletPortraitLayoutSize(QSizeF size); // 600 <= w <= 1024 and w < h
bool isPhonePortraitLayoutSize(QSizeF size);  // w < 600 and w < h
bool isFoldLayoutSize(QSizeF size);           // w < 720 and h > 600
bool isCompactSpacingSize(QSizeF size);       // wide, fold or tablet portrait
bool isTallLayoutSize(QSizeF size);           // h / max(w, 1) >= 2.2
// 0 below 600 high, 1 above 900, linear between.
double portraitRoominess(QSizeF size);
// 1.35 on a large area, else 1.
double tableSizeFactor(QSizeF size);

// The local player's area height of the narrow board.
double playerAreaHeightFor(QSizeF size);

inline constexpr double kUnlimited = std::numeric_limits<double>::infinity();

// The narrow board: the opponents strip on top, the market band in the middle, my area at
// the bottom.
struct NarrowBoardMeasures {
    double scale = 1;                 // the table's size factor
    double stripHeight = 0;           // S
    double myAreaHeight = 0;          // M
    double marketReferenceHeight = 0; // C: what the market rows are sized against
    // A: the opponents strip's base card width. The strip may narrow it (its panels fit their
    // height with it, and the flights into them read it), so what my area takes from A is
    // kept apart: the hand pearl width and the activated row's trailing gap.
    double opponentCardWidth = 0;
    double activatedTrailingGap = 0; // 0.85 A, after my activated cards
    double portalCardWidth = 0;      // P
    double handPearlWidth = 0;
    double handAreaHeight = 0;
    int handCount = 0;             // the pearls the hand box is sized for
    double activatedCardWidth = 0; // K
    double activatedCardHeight = 0;
    double diamondCardWidth = 0;
    double portalLift = 0;
    double activatedAreaHeight = 0; // K's height plus 24 of top padding
    double activatedAreaBottom = 0; // its bottom edge, above the bottom of my area
    double marketRowHeightLimit = kUnlimited;
    double characterCardWidth = 0;
    double pearlCardWidth = 0;
    double deckGap = 0;       // after a deck and between the two market rows
    double marketCardGap = 0; // after each market card
    double actionsGap = 0;    // before the actions column
    double infoColumnWidth = 0;
    // A large tablet-portrait area: the hand stands apart at the right and the info column
    // and fonts grow.
    bool largeTabletPortrait = false;
    // Top padding of my portal tiles.
    double portalTileTopPadding = 4;
};

// `hasMe`: there is a local seat (my area is drawn); `handCount`: pearls in my hand.
NarrowBoardMeasures narrowBoardMeasures(QSizeF size, bool hasMe, int handCount);

// The room between my activated band and my portal, and between the band's cards and the
// portal when the band's scroll bar lies between them.
inline constexpr double kActivatedBandGap = 2;

// My area's portal and activated band stacked in its height: the band's cards, with room for
// their scroll bar, stand above the portal inside my area. Where the area is too low for
// both, the portal card width (and the activated cards, diamond cards and band with it)
// shrinks by one factor until they fit; a band clamped down over the portal would hide my
// cards' costs. Where they fit, the measures are unchanged.
NarrowBoardMeasures fitMyAreaHeight(const NarrowBoardMeasures& m);

// The page's floating chat-and-menu button in the bottom right corner of a window of
// `window` size, the room of its unread badge included: my hand keeps clear of it.
QRectF pageButtonCorner(QSizeF window);
// The room kept between my hand and that button.
inline constexpr double kPageButtonGap = 4;

// The places inside my area of the narrow board (`area`, its own coordinates). `button` is
// the page's button in the same coordinates (empty: none over the area).
struct NarrowMyAreaPlaces {
    QRectF info;   // the info column, its content pushed to its bottom
    QRectF portal; // the portal view's box
    // The hand box: above the page's button where its column lies under it; narrower than
    // the column (centred in it) where the pearls narrow to show the whole stack.
    QRectF hand;
    double handPearlWidth = 0;
    QRectF band;             // the activated band over the portal's column, its 24 of top padding included
    QRectF cards;            // the band's cards, at its foot
    double rowMaxBottom = 0; // how low the cards' scroll bar may reach
};
NarrowMyAreaPlaces narrowMyAreaPlaces(QSizeF area, const NarrowBoardMeasures& m, const QRectF& button);

// The top a column of the board takes below a control the page floats over it (the back
// button): the control's bottom and a gap where the control stands over the column, else
// the column's own top.
inline constexpr double kFloatingControlGap = 2;
double topClearOf(const QRectF& column, const QRectF& control);
// The same for a column that moves right of the control.
double leftClearOf(const QRectF& column, const QRectF& control);

// The page dots at the foot of the opponents strip (two pages or more): the room they take
// there, which the panels' cards keep free.
inline constexpr double kPageDotSize = 6;
inline constexpr double kPageDotMargin = 3;
inline constexpr double kPageDotsBottom = 4; // below the dots' cells
double pageDotsReserve(int pageCount);

// What the market band holds besides its cards: the gaps, the actions column beside the
// characters, and the Refresh and Peek buttons that straddle the decks' edges.
struct MarketBandFrame {
    double deckGap = 0;    // after each deck
    double cardGap = 0;    // after each market card
    double rowGap = 0;     // between the two rows
    double actionsGap = 0; // before the actions column
    double actionsWidth = 0;
    double actionsHeight = 0;
    double refreshHeight = 0; // half of it hangs below the pearl deck
    double peekHeight = 0;    // half of it stands above the character deck
    bool wideBoard = false;   // the wide board's last character stands alone before the column
};

struct MarketCardWidths {
    double pearl = 0;
    double character = 0;
};

// The size of the band's two rows with cards of these widths; the room for both buttons is
// always counted, so that the cards keep their size when the Peek button comes and goes.
QSizeF marketBandContentSize(MarketCardWidths cards, const MarketBandFrame& frame);

// The card widths that let every control of the band lie inside `band`: the widths given
// when they fit, else both shrunk by one factor until the rows fit in height and in width.
// A band that the sizes of a board leave too small must never push a deck, a card, a lamp
// or a button under my area or past the window's edge.
MarketCardWidths fitMarketCards(MarketCardWidths cards, const MarketBandFrame& frame, QSizeF band);

// A low band's compact frame: the voice buttons stand beside the name and the lamps instead
// of under them, the Refresh and Peek buttons keep three quarters of their size and the rows
// half their gap. On a low window the fixed height of the usual frame alone fills the band.
inline constexpr double kCompactButtonShare = 0.75;
inline constexpr double kCompactRowGapShare = 0.5;
// The cards give up at most this share of their widths to the usual frame; beyond it the
// compact frame is taken, when it leaves them larger.
inline constexpr double kLeastCardShareOfUsualFrame = 0.8;

struct MarketBandFit {
    MarketCardWidths cards = {};
    bool compact = false;
};

// The frame and the card widths of a band: the usual frame while the cards keep at least
// kLeastCardShareOfUsualFrame of their widths in it, else whichever frame leaves them larger.
MarketBandFit fitMarketBand(MarketCardWidths cards, const MarketBandFrame& usual,
                            const MarketBandFrame& compact, QSizeF band);

// The wide board: a top strip of opponents, the market band, a bottom strip of mine.
struct WideBoardMeasures {
    double scale = 1;           // the table's size factor
    double stripHeight = 0;     // Mw: each strip's height
    double portalCardWidth = 0; // Pw
    double handPearlWidth = 0;  // Hw
    double handPearlHeight = 0;
    double handPearlStep = 0;   // two thirds of Hw
    double referenceWidth = 0;  // 0.92 Mw
    double marketRowHeight = 0; // r
    double characterCardWidth = 0;
    double pearlCardWidth = 0;
    double activatedCardWidth = 0; // g
    double activatedCardHeight = 0;
    double activatedCardStep = 0;  // 2g/3
    double portalSectionWidth = 0; // v
    double myPortalInfoWidth = 0;  // l = 105 + v
    double sideColumnWidth = 0;    // o
    int myActivatedPerRow = 1;     // k
};

WideBoardMeasures wideBoardMeasures(QSizeF size);

// Which board the running table shows: the wide one needs a wide area, a local seat and at
// least one opponent.
bool usesWideBoard(QSizeF size, bool hasMe, int opponentCount);

// The opponents in strip order: the seats after mine, wrapping round, without me; every seat
// unchanged when there is no local seat or it is not among the players.
QList<PlayerPtr> orderedOpponents(const QList<PlayerPtr>& players, const PlayerPtr& me);

// Opponents per strip page: all of them on a wide area (at least 1); 2 on a fold or
// tablet-portrait area with two or more; else 1.
int opponentsPerPage(QSizeF size, int opponentCount);
// Pages of the strip (0 without opponents).
int opponentPageCount(int opponentCount, int perPage);

// Placement of one opponent's columns in the wide board's top strip.
struct WideOpponentCell {
    double left = 0;       // the cell's left edge
    double width = 0;      // the cell's width
    double portalLeft = 0; // inside the cell
    double portalWidth = 0;
    double handWidth = 0;     // the hand column, from the cell's left
    double activatedLeft = 0; // inside the cell
    double activatedWidth = 0;
    double activatedHeight = 0; // for a lone opponent it reaches down into the market band
    double handScale = 0.5;
    double activatedScale = 0.5;
    bool tightStacking = false;
};
// The least widths of the columns of a crowded cell: what their labels need whole, with their
// padding. Several opponents share the strip, and their share of a hand column is then
// narrower than the word "Hand" and one back; each column takes at least its least width,
// from the portal section beside it.
struct WideColumnNeeds {
    double hand = 0;
    double activated = 0;
};
QList<WideOpponentCell> wideOpponentCells(QSizeF size, int opponentCount, WideColumnNeeds needs = {});

// A grid of overlapping cards, painted from the last row to the first so the first row lies
// on top, left to right within a row.
struct CardGrid {
    QSizeF size = {};
    QList<QRectF> cards = {}; // in card order
    int perRow = 1;
    int rows = 0;
};

// My hand on the wide board: one overlapping row, each pearl two thirds past the last; a row
// wider than `maxWidth` overlaps closer, down to the third of each pearl that shows its value,
// and past that its pearls narrow.
inline constexpr double kWideHandStep = 2.0 / 3.0;
inline constexpr double kWideHandTightestStep = 1.0 / 3.0;
CardGrid wideMyHandRow(int count, double pearlWidth, double maxWidth = kUnlimited);
// The width my hand's row may take in my hand area of the wide board (the row starts
// `rowLeft` inside it): up to the page's round button where that stands over the area.
double wideHandRowRoom(const QRectF& handArea, double rowLeft, const QRectF& button);
// An opponent's hand of backs on the wide board, fitted to `areaWidth` (unbounded: <= 0).
CardGrid wideOpponentHandGrid(int count, double pearlWidth, double areaWidth);
// A player's activated cards on the wide board.
CardGrid wideActivatedGrid(int count, double cardWidth, double panelWidth, bool tight);
