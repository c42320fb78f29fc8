#pragma once
// What the local player must settle before his turn can end (a hand above its limit, a
// redraw ability not yet used, a character to place on an opponent's portal), and the words
// of the prompt that asks for it. Used by the table's prompt card and countdown and by the
// main page.

#include "l10n/app_localizations.h"
#include "models/game_models.h"

#include <QString>

// The obligation the prompt stands for, in the order the main page settles them.
enum class EndOfTurnObligation { none, handLimit, chooseRedraw, redrawAll, portalPlacement };

// Whether `player` must resolve something before the turn in `room` can end.
bool needsEndOfTurnResolution(const PlayerState& player, const RoomState& room);

// Which obligation the press of the prompt opens first: a hand above its limit, then a
// redraw that picks pearls, then a redraw of the whole hand, then a portal placement (the
// main page's resolver settles them in this order). none when nothing needs resolution.
EndOfTurnObligation firstEndOfTurnObligation(const PlayerState& player, const RoomState& room);

struct EndOfTurnPromptCopy {
    QString title;
    QString message;
    QString confirmLabel;
};

// The prompt's words for what its press will open. Asked only when
// needsEndOfTurnResolution holds for the same player and room.
EndOfTurnPromptCopy endOfTurnPromptCopy(const PlayerState& player, const RoomState& room,
                                        const AppLocalizations& localizations);
