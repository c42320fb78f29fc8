#pragma once

#include "logic/activation_payment.h"
#include "models/game_models.h"

#include <QList>

#include <optional>

// Whether one pearl's step may be changed from `currentStep` to `requestedStep` within the
// diamond budget: `available` diamonds, `committed` of them already spent on steps
// (including this pearl's current one). Going back to 0 or keeping the step is always
// allowed; -1 only with "diamondMinusOne"; the stepped value must stay within 1..8.
bool canSelectDiamondAdjustment(int available, bool minusOneAllowed, int currentStep, int requestedStep,
                                int pearlValue, int committed);

// Steps under which the chosen pearls pay the character's cost, completing the steps the
// player set by hand (entries of pearls not chosen, and zero steps, are dropped; the rest
// are never changed). When the hand-set steps already pay they come back as they are, even
// empty. Otherwise the first payable non-empty map in depth-first order over the chosen
// pearls, each tried unadjusted, then +1, then -1 (with "diamondMinusOne"); none when
// there is none.
//
// Bounded for any input: choices that no steps can make fit (too many pearls for the code,
// a hidden pearl, an invalid hand-set step, an unknown code) end at once; for the sum codes,
// whose choices can be long, branches whose values can no longer reach the sum are cut;
// and the search gives up with none (and a warning) after kMaxAutomaticPaymentChecks
// complete assignments, kMaxAutomaticSearchVisits steps or kMaxAutomaticSearchWork units
// of look-ahead (pearls x counts per step, about half a second), which only absurd choices
// reach (a fixed-size code takes at most six pearls: 3^6 assignments).
std::optional<DiamondAdjustments> findAutomaticDiamondAdjustments(const CharacterCard& card,
                                                                  const PlayerState& seat,
                                                                  const QList<PearlPtr>& selected,
                                                                  const DiamondAdjustments& handSet);
std::optional<DiamondAdjustments> findAutomaticDiamondAdjustments(const CharacterPtr& card,
                                                                  const PlayerPtr& seat,
                                                                  const QList<PearlPtr>& selected,
                                                                  const DiamondAdjustments& handSet);

inline constexpr int kMaxAutomaticPaymentChecks = 20000;
inline constexpr int kMaxAutomaticSearchVisits = 200000;
inline constexpr qint64 kMaxAutomaticSearchWork = 30'000'000;
