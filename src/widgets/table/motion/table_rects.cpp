/*
 * Computes where single cards sit inside the table's views, as rectangles in window coordinates,
 * so flights know where to start and land. The free functions turn one view's rectangle plus the
 * measures of the last build into the rect of one card. TableRects asks its host for the live view
 * rectangles, remembers the last usable one per key, and passes them to those functions. When a
 * lookup fails it falls back to a remembered rect or a broader view, and toOverlay then moves a
 * result into the flight layer's coordinates.
 */
#include "widgets/table/motion/table_rects.h"

#include "widgets/cards/portal_board.h"

#include <algorithm>
#include <cmath>

QRectF centredRect(QPointF centre, double w, double h)
{
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

int cappedHandSlot(int slot, std::optional<int> handLimit)
{
    // With limit 5, slot 7 becomes 4 and slot 3 stays 3; with no limit or a limit of 0 or less the
    // slot is unchanged.
    return handLimit && *handLimit > 0 && slot >= *handLimit ? *handLimit - 1 : slot;
}

std::optional<QRectF> handSlotRect(const std::optional<QRectF>& hand, int slot, std::optional<int> handLimit,
                                   double wideHandCardWidth)
{
    if (!hand)
        return std::nullopt;
    slot = cappedHandSlot(slot, handLimit);
    const double x = hand->left();
    const double y = hand->top();
    if (wideHandCardWidth > 0) {
        const double w = wideHandCardWidth;
        // Wide board: each slot moves two thirds of a card right, so with w 90 slot 2 starts 120
        // past the hand's left.
        return QRectF(x + slot * 2 * w / 3, y, w, w / kPearlFaceRatio);
    }
    const double w = hand->width();
    const double h = w / kPearlFaceRatio;
    // Narrow board: the card fills the hand's width and each slot moves down 0.33 of the card's
    // height.
    return QRectF(x, y + slot * 0.33 * h, w, h);
}

double opponentPearlCardWidth(const TableMeasures& m)
{
    // With a base of 130 this gives 44.2; with a base of 80, 27.2 is raised to the floor of 31.
    if (m.wideHandCardWidth > 0 && m.roomPlayerCount <= 2)
        return m.wideHandCardWidth * 0.5;
    const double base = m.opponentCardWidth > 0 ? m.opponentCardWidth : 130;
    return std::max(31.0, 0.34 * base);
}

std::optional<QRectF> opponentPearlRect(const std::optional<QRectF>& hand, int handCount, int handLimit,
                                        const TableMeasures& m, const std::optional<QRectF>& elsewhere)
{
    const double a = opponentPearlCardWidth(m);
    const double b = a / kPearlFaceRatio;
    // With no limit (below 1), 5 is used. With limit 5 and 3 pearls, slot is 3 (after the last)
    // and c is 3; with 7 pearls, slot is 4 and c is 5.
    const int limit = handLimit < 1 ? 5 : handLimit;
    const int n = handCount;
    const int c = std::clamp(n, 1, limit);
    const int slot = n < limit ? n : limit - 1;
    // A hand of 4 x 4 or less counts as not laid out, and the pearl goes to the centre of
    // `elsewhere`.
    if (hand && hand->width() > 4 && hand->height() > 4) {
        if (m.wideHandCardWidth > 0 && m.roomPlayerCount <= 2 && hand->width() > 1.8 * hand->height()) {
            // Columns is how many cards fit at a step of 2a/3. With width 300 and a 60 that is
            // 240/40 + 1 = 7, and slot 8 lands in column 1 of row 1, a third of a card lower.
            const int columns = std::max(1, int(std::floor((hand->width() - a) / (2 * a / 3) + 1)));
            return QRectF(hand->left() + (slot % columns) * 2 * a / 3, hand->top() + (slot / columns) * b / 3,
                          a, b);
        }
        // j is capped at c - 1. With 3 pearls it is 2, the last back's place, not the place after
        // it.
        const int j = std::max(0, std::min(slot, c - 1));
        const double step = 0.33 * a;
        // Landscape hands fan right 0.33 of a card per pearl, centred vertically but never above
        // the top. Portrait hands fan downward by the same width-based step.
        if (hand->width() >= hand->height())
            return QRectF(hand->left() + j * step, hand->top() + std::max(0.0, (hand->height() - b) / 2), a,
                          b);
        return QRectF(hand->left(), hand->top() + j * step, a, b);
    }
    if (!elsewhere)
        return std::nullopt;
    return centredRect(elsewhere->center(), a, b);
}

std::optional<QRectF> diamondCardRect(const std::optional<QRectF>& stack, int index, int count)
{
    if (!stack)
        return std::nullopt;
    // Solves w·(1 + (count−1)·10/31) = stack width, so the last card ends at the stack's right
    // edge. For example, width 200 with 4 cards gives about 101.6. A count of 0 or less is treated
    // as 1.
    const double w = stack->width() / (1 + (std::max(count, 1) - 1) * 10.0 / 31.0);
    return QRectF(stack->left() + index * 10 * w / 31, stack->top() + index * 1.5, w, w / kPearlBackRatio);
}

std::optional<QRectF> portalSlotRect(const std::optional<QRectF>& board, int slot, double sw,
                                     double tileTopPadding)
{
    if (!board || slot < 0 || slot > 1)
        return std::nullopt;
    return portalBoardSlotRect(board->size(), sw, tileTopPadding, slot).translated(board->topLeft());
}

OpponentPortalSlot opponentPortalSlot(double c, bool wideBoard, bool largeTable, bool soloOpponent)
{
    // Wide board: the full width with 0.3 of it as padding, so c 100 gives 30. Otherwise a share
    // of c: 0.88 or 0.7 on a large table, 0.7 or 0.6 elsewhere, with the larger share and a
    // padding of 30 for a sole opponent.
    if (wideBoard)
        return {c, std::round(c * 0.3)};
    if (largeTable)
        return {c * (soloOpponent ? 0.88 : 0.7), soloOpponent ? 30.0 : 20.0};
    return {c * (soloOpponent ? 0.7 : 0.6), soloOpponent ? 30.0 : 14.0};
}

std::optional<QRectF> activatedCardRect(const std::optional<QRectF>& area, int cardId,
                                        const QList<CharacterPtr>& activated, const TableMeasures& m)
{
    if (!area)
        return std::nullopt;
    // Narrow board: position within activatedDisplayOrder laid out by activatedStackLayout. Wide
    // board: list order in rows. Either way a card not in the list gets the whole area.
    if (m.wideHandCardWidth <= 0) {
        const QList<CharacterPtr> ordered = activatedDisplayOrder(activated);
        const auto it = std::find_if(ordered.begin(), ordered.end(),
                                     [cardId](const CharacterPtr& c) { return c->id == cardId; });
        if (it == ordered.end())
            return area;
        // The card where the row draws it: tall windows draw larger activated cards than
        // 0.6 of a portal card.
        const double w = m.activatedCardWidth > 0 ? m.activatedCardWidth : 0.6 * m.portalCardWidth;
        const StackLayout row = activatedStackLayout(int(ordered.size()), w);
        return row.cards[int(it - ordered.begin())].translated(area->topLeft());
    }
    const auto it = std::find_if(activated.begin(), activated.end(),
                                 [cardId](const CharacterPtr& c) { return c && c->id == cardId; });
    if (it == activated.end())
        return area;
    const int i = int(it - activated.begin());
    // At least 1 per row keeps the division defined. With 3 per row, card 4 is in column 1 of row
    // 1, and rows are 8 apart beyond the card height.
    const int r = std::max(1, m.wideActivatedPerRow);
    return QRectF(area->left() + (i % r) * m.wideActivatedCardStep,
                  area->top() + (i / r) * (8 + m.wideActivatedCardHeight), m.wideActivatedCardWidth,
                  m.wideActivatedCardHeight);
}

QRectF pearlDeckDrawFallbackSource(QSizeF window)
{
    // Fixed 84 x 56 rects at set fractions of the window, the source on the left and the target on
    // the right.
    return centredRect(QPointF(0.12 * window.width(), 0.52 * window.height()), 84, 56);
}

QRectF pearlDeckDrawFallbackTarget(QSizeF window)
{
    return centredRect(QPointF(0.78 * window.width(), 0.48 * window.height()), 84, 56);
}

// ---------------------------------------------------------------------------

std::optional<QRectF> TableRects::rectFor(const TableKey& key)
{
    // A live rect is returned even when degenerate, but only one larger than 1 x 1 is remembered.
    // The memory is read only when the host gives no rect.
    if (const std::optional<QRectF> r = m_host.elementRect(key)) {
        if (r->width() > 1 && r->height() > 1)
            m_cache.insert(key, *r);
        return r;
    }
    const auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QRectF> TableRects::rectForOpponentHand(const QString& playerId)
{
    const TableKey key = TableKey::handOf(playerId);
    // The memory is updated, but only the live rect is returned, so a hand that is not laid out
    // yields none.
    const std::optional<QRectF> r = m_host.elementRect(key);
    if (r && r->width() > 1 && r->height() > 1)
        m_cache.insert(key, *r);
    return r;
}

std::optional<QRectF> TableRects::rectForPearlDeck()
{
    return firstOf({TableKey::of(TableKey::Kind::PearlDeck), TableKey::of(TableKey::Kind::Table)});
}

std::optional<QRectF> TableRects::handTargetRect(int slot, std::optional<int> handLimit)
{
    // The hand lays its pearls out itself: the wide board's row overlaps closer and then
    // shrinks to end before the page's button, the narrow board's stack scrolls. A card it
    // already draws (hidden until its flight lands) is where the flight must end.
    const TableKey hand = TableKey::of(TableKey::Kind::Hand);
    // A card the hand already draws at the capped slot wins. Otherwise the slot is computed from
    // the hand's rect, and handSlotRect caps it again.
    if (const std::optional<QRectF> drawn = m_host.elementCardRect(hand, cappedHandSlot(slot, handLimit)))
        return drawn;
    return handSlotRect(m_host.elementRect(hand), slot, handLimit, m_host.measures().wideHandCardWidth);
}

std::optional<QRectF> TableRects::opponentPearlTargetRect(const PlayerPtr& player)
{
    if (!player)
        return std::nullopt;
    const std::optional<QRectF> hand = rectForOpponentHand(player->id);
    const TableMeasures m = m_host.measures();
    // Uses the same 4 x 4 test as opponentPearlRect, so the fallback chain (his portal, the
    // opponents strip, the table) is measured only when the hand will not be used.
    const bool fits = hand && hand->width() > 4 && hand->height() > 4;
    const std::optional<QRectF> elsewhere =
        fits ? std::nullopt
             : firstOf({TableKey::portalOf(player->id), TableKey::of(TableKey::Kind::OpponentsStrip),
                        TableKey::of(TableKey::Kind::Table)});
    return opponentPearlRect(hand, player->handCount, player->handLimit, m, elsewhere);
}

std::optional<QRectF> TableRects::diamondCardTargetRect(int index, int count)
{
    return diamondCardRect(m_host.elementRect(TableKey::of(TableKey::Kind::DiamondStack)), index, count);
}

std::optional<QRectF> TableRects::portalTargetRect(int slot)
{
    // The wide board draws my portal like the others'.
    const TableMeasures m = m_host.measures();
    // On the wide board the padding is 0.3 of the portal card width, rounded; on the narrow board
    // it is the measured padding.
    const double padding =
        m.wideHandCardWidth > 0
            ? opponentPortalSlot(m.portalCardWidth, true, m.largeTable, false).tileTopPadding
            : m.portalTileTopPadding;
    return portalSlotRect(m_host.elementRect(TableKey::of(TableKey::Kind::Portal)), slot, m.portalCardWidth,
                          padding);
}

std::optional<QRectF> TableRects::opponentPortalSlotRect(const QString& playerId, int slot)
{
    const TableMeasures m = m_host.measures();
    // He is treated as the sole opponent only in a room of exactly two players.
    const OpponentPortalSlot shape = opponentPortalSlot(m.opponentCardWidth, m.wideHandCardWidth > 0,
                                                        m.largeTable, m.roomPlayerCount == 2);
    return portalSlotRect(m_host.elementRect(TableKey::portalOf(playerId)), slot, shape.cardWidth,
                          shape.tileTopPadding);
}

std::optional<QRectF> TableRects::activatedTargetRect(int cardId, const QList<CharacterPtr>& activated)
{
    // Goes through rectFor, so a panel that is not laid out right now can still give its
    // remembered rect.
    return activatedCardRect(rectFor(TableKey::of(TableKey::Kind::Activated)), cardId, activated,
                             m_host.measures());
}

std::optional<QRectF> TableRects::firstOf(std::initializer_list<TableKey> keys)
{
    for (const TableKey& key : keys) {
        // Keys are tried in the given order, and any remembered rect counts as measurable.
        if (const std::optional<QRectF> r = rectFor(key))
            return r;
    }
    return std::nullopt;
}

QRectF TableRects::toOverlay(const QRectF& rect) const
{
    const std::optional<QPointF> origin = m_host.overlayOrigin();
    // Without an overlay origin the rect is returned unchanged.
    return origin ? rect.translated(-*origin) : rect;
}

QPointF TableRects::toOverlay(QPointF point) const
{
    const std::optional<QPointF> origin = m_host.overlayOrigin();
    return origin ? point - *origin : point;
}
