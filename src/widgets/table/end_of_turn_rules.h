#pragma once
// The words of the table's end-of-turn prompt for what its press opens first. What must be
// settled, and in which order, is the rule in logic/turn_obligations.h that the turn flow
// follows too.

#include "l10n/app_localizations.h"
#include "logic/turn_obligations.h"
#include "models/game_models.h"

#include <QString>

struct EndOfTurnPromptCopy {
    QString title;
    QString message;
    QString confirmLabel;
};

// The prompt's words for what its press will open. Asked only when
// needsEndOfTurnResolution holds for the same player and room.
EndOfTurnPromptCopy endOfTurnPromptCopy(const PlayerState& player, const RoomState& room,
                                        const AppLocalizations& localizations);
