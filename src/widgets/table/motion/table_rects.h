#pragma once
// Where a flying card leaves and where it lands: the places of single cards inside the
// table's views, from the views' rectangles and the measures of the last build.

#include "models/game_models.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/table/motion/table_key.h"
#include "widgets/table/motion/table_motion_host.h"

#include <QHash>
#include <QRectF>

#include <optional>

// A slot at or past a positive hand limit is the last slot the limit allows.
int cappedHandSlot(int slot, std::optional<int> handLimit);

// A slot of my hand as a row that never tightens would place it (capped as above): on the wide
// board the pearls lie side by side two thirds of a card apart; on the narrow board they stack
// downwards a third of a card apart.
std::optional<QRectF> handSlotRect(const std::optional<QRectF>& hand, int slot, std::optional<int> handLimit,
                                   double wideHandCardWidth);

// The width of one pearl in another player's hand.
double opponentPearlCardWidth(const TableMeasures& measures);

// Where a pearl lands in (or leaves) another player's hand of `handCount` pearls: the place
// after his last pearl on a wide two-player board, the place of his last back otherwise, never
// past his hand limit. Without a hand rect, a pearl-sized rect centred on `elsewhere`.
std::optional<QRectF> opponentPearlRect(const std::optional<QRectF>& hand, int handCount, int handLimit,
                                        const TableMeasures& measures,
                                        const std::optional<QRectF>& elsewhere);

// Card `index` of my diamond stack of `count` cards: backs fanned to the right by 10/31 of a
// card and 1.5 down each.
std::optional<QRectF> diamondCardRect(const std::optional<QRectF>& stack, int index, int count);

// Slot 0 or 1 of a portal board laid out in `board` with cards `slotWidth` wide whose pictures
// sit `tileTopPadding` below their tiles' tops: where the board draws the card
// (portalBoardSlotRect), moved with the board.
std::optional<QRectF> portalSlotRect(const std::optional<QRectF>& board, int slot, double slotWidth,
                                     double tileTopPadding);

// How another player's portal cards are drawn: on the wide board every portal has the wide
// portal card width (`opponentCardWidth` there) with three tenths of it above each picture; in
// the opponents strip a share of the strip's card width that depends on the window's size and
// on whether he is the only opponent, below a padding of its own. The opponent view and the
// flights both read it.
struct OpponentPortalSlot {
    double cardWidth = 0;
    double tileTopPadding = 0;
};
OpponentPortalSlot opponentPortalSlot(double opponentCardWidth, bool wideBoard, bool largeTable,
                                      bool soloOpponent);

// A card's place in my activated panel (narrow board: cards with a lasting ability or a wild
// pearl first, 0.66 of a card apart; wide board: rows of `wideActivatedPerRow`); the whole
// area when the card is not in the list.
std::optional<QRectF> activatedCardRect(const std::optional<QRectF>& area, int cardId,
                                        const QList<CharacterPtr>& activated, const TableMeasures& measures);

// Places a pearl deck draw flies between when nothing can be measured after its retries.
QRectF pearlDeckDrawFallbackSource(QSizeF window);
QRectF pearlDeckDrawFallbackTarget(QSizeF window);

// A w x h rect centred on `centre`.
QRectF centredRect(QPointF centre, double w, double h);

// The measuring operations over a table, with the memory of each view's last rectangle.
class TableRects {
public:
    explicit TableRects(const TableMotionHost& host) : m_host(host) {}

    // The view's rectangle, else the last one seen larger than 1 x 1, else none. Rectangles
    // are in window coordinates.
    std::optional<QRectF> rectFor(const TableKey& key);
    // An opponent's hand only while it is laid out (never from memory).
    std::optional<QRectF> rectForOpponentHand(const QString& playerId);
    // The pearl deck, else the whole table.
    std::optional<QRectF> rectForPearlDeck();
    // Where my hand draws its card `slot` (capped by the limit); a slot it does not draw (yet)
    // is placed by handSlotRect.
    std::optional<QRectF> handTargetRect(int slot, std::optional<int> handLimit = std::nullopt);
    std::optional<QRectF> opponentPearlTargetRect(const PlayerPtr& player);
    std::optional<QRectF> diamondCardTargetRect(int index, int count);
    std::optional<QRectF> portalTargetRect(int slot);
    std::optional<QRectF> opponentPortalSlotRect(const QString& playerId, int slot);
    std::optional<QRectF> activatedTargetRect(int cardId, const QList<CharacterPtr>& activated);

    // The first rect of `keys` that can be measured (by rectFor).
    std::optional<QRectF> firstOf(std::initializer_list<TableKey> keys);

    // Window coordinates to the flight layer's (unchanged while the layer is not laid out).
    QRectF toOverlay(const QRectF& rect) const;
    QPointF toOverlay(QPointF point) const;

private:
    const TableMotionHost& m_host;
    QHash<TableKey, QRectF> m_cache;
};
