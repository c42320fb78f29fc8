/*
 * Builds the tile props for one portal slot from a BoardInputs snapshot, and turns the page's
 * floating controls, which are placed in window coordinates, into a given widget's coordinates.
 * portalCardTile fills the fields every tile has first, then returns early for an empty slot or
 * when it is not my turn, so taps are wired only on my turn. Both rect helpers go through
 * fromWindow.
 */
#include "widgets/table/board_inputs.h"

#include "widgets/table/table_layout_rules.h"
#include "widgets/table/table_lifecycle_rules.h"

CharacterTile::Props portalCardTile(const BoardInputs& in, const PlayerState& owner, int slot, double width,
                                    double topPadding)
{
    CharacterTile::Props tile;
    // QList::value gives a null pointer for a slot out of range, so a bad slot yields an empty
    // tile, not a crash.
    tile.card = owner.portal.value(slot);
    tile.width = width;
    tile.topPadding = topPadding;
    tile.onLongPress = in.actions.showDetails;
    if (!tile.card)
        return tile;
    // marks may be null, as BoardInputs defaults it; then no card counts as hidden.
    const bool hidden = in.marks && in.marks->hiddenPortalCardIds.contains(tile.card->id);
    tile.opacity = hidden ? 0.0 : 1.0;
    if (!in.turn.myTurn)
        return tile;
    // With no local player, every owner counts as an opponent, so only the will-o'-wisp branch can
    // wire a tap.
    const bool mine = in.me && owner.id == in.me->id;
    if (mine) {
        if (auto activate = in.actions.activateMine)
            tile.onTap = [activate, slot] { activate(slot); };
    } else if (tile.card->special && *tile.card->special == QStringLiteral("willOWisp") &&
               tile.card->upsideDown) {
        if (auto activate = in.actions.activateOpponent) {
            // The owner's id is copied into the closure because `owner` is only a reference.
            const QString target = owner.id;
            tile.onTap = [activate, slot, target] { activate(slot, target); };
        }
    }
    return tile;
}

namespace {

// The page floats its controls over the whole window, whatever lies under them.
QRectF fromWindow(const QWidget& widget, const QRectF& inWindow)
{
    // A widget at (100, 50) in its window moves a window rect at (300, 400) to (200, 350).
    return inWindow.translated(-QPointF(widget.mapTo(widget.window(), QPoint(0, 0))));
}

} // namespace

QRectF pageButtonIn(const QWidget& widget)
{
    return fromWindow(widget, pageButtonCorner(QSizeF(widget.window()->size())));
}

QRectF backButtonIn(const QWidget& widget, bool isSpectator)
{
    const QSizeF window(widget.window()->size());
    // An empty QRectF means there is nothing to keep clear of.
    if (!backButtonShown(window, isSpectator))
        return {};
    return fromWindow(widget, QRectF(backButtonRect(window)));
}
