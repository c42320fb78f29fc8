#include "widgets/table/game_panel_config.h"

bool tableShowsSame(const GamePanelConfig& a, const GamePanelConfig& b)
{
    if (!a.room || !b.room || a.room->inLobby() || b.room->inLobby())
        return false;
    // A coach step carries its own callback and texts; the practice game sends few of them.
    if (a.coachStep || b.coachStep)
        return false;
    return a.room == b.room && a.me == b.me && a.isSpectator == b.isSpectator &&
           a.suppressEndOfTurnPrompt == b.suppressEndOfTurnPrompt &&
           bool(a.onResolveEndOfTurnPrompt) == bool(b.onResolveEndOfTurnPrompt) &&
           a.voiceController == b.voiceController && a.noTurnTimer == b.noTurnTimer &&
           a.peekPending == b.peekPending && a.publicRoomsSection == b.publicRoomsSection;
}
