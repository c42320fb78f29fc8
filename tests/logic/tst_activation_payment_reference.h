#pragma once

#include "logic/game_logic.h"

#include <optional>

// The payment check and the automatic search written the plain way: every reading of the
// chosen pearls against every wild combination, and the depth-first search calling that
// check at every complete assignment. Exponential, so only for the small random cases the
// tests compare the real (bounded) implementation against.
bool referenceCanPay(const CharacterCard& card, const PlayerState& seat,
                     const QList<PearlPtr>& selected, const DiamondAdjustments& adjustments);

std::optional<DiamondAdjustments> referenceAutomaticAdjustments(
    const CharacterCard& card, const PlayerState& seat, const QList<PearlPtr>& selected,
    const DiamondAdjustments& handSet);
