/*
 * Rebuilds the payment check and the automatic diamond-step search from the game logic's own
 * pieces (payment abilities, per-pearl value options, payment modes, wild-pearl combinations and
 * the cost matcher) with no pruning beyond the diamond budget. referenceCanPay validates the steps
 * and adjusted values, then tries each payment mode against each wild combination.
 * referenceAutomaticAdjustments keeps the hand-set steps on chosen pearls and, only if those do
 * not pay, walks the remaining pearls through no step, +1 and -1 until referenceCanPay accepts a
 * map.
 */
#pragma once

#include "logic/game_logic.h"

#include <QSet>

#include <cstdlib>
#include <functional>
#include <optional>

// The payment check and the automatic search written the plain way: every reading of the
// chosen pearls against every wild combination, and the depth-first search calling that
// check at every complete assignment. Exponential, so only for the small random cases the
// tests compare the real (bounded) implementation against. Header-only: every tst_*.cpp
// in this folder is a test executable of its own.
inline bool referenceCanPay(const CharacterCard& card, const PlayerState& seat,
                            const QList<PearlPtr>& selected, const DiamondAdjustments& adjustments)
{
    const PaymentAbilities abilities = paymentAbilitiesOf(seat);
    // A fixed wild three switches off the any-value reading for threes in hand, so pearlOptionsFor
    // then gets false.
    const bool handThreesAsAny = abilities.threesAsAny && !abilities.fixedWildThree;

    int stepCost = 0;
    // A step may be -1 only with diamondMinusOne; each non-zero step costs one diamond, so {7: +1,
    // 9: -1} gives stepCost 2.
    for (int step : adjustments) {
        if (step < -1 || step > 1 || (step == -1 && !abilities.diamondMinusOne))
            return false;
        stepCost += std::abs(step);
    }
    QList<int> adjusted;
    QList<QList<int>> options;
    for (const PearlPtr& pearl : selected) {
        // A null pearl or a value below 1 makes the whole selection unpayable rather than being
        // skipped.
        if (!pearl || pearl->value < 1)
            return false;
        const int value = pearl->value + adjustments.value(pearl->id, 0);
        // A pearl missing from the map keeps its printed value; an 8 stepped to 9 or a 1 stepped
        // to 0 fails.
        if (value < 1 || value > 8)
            return false;
        adjusted.append(value);
        options.append(pearlOptionsFor(value, abilities.onesAsEights, handThreesAsAny));
    }
    // seq222Diamond needs one diamond more than the steps cost.
    const int extra = card.costType.trimmed() == QLatin1String("seq222Diamond") ? 1 : 0;
    // Computed once and reused for every payment mode.
    const QList<QList<int>> combinations = assignWildPearlValues(collectActivatedWildPearls(seat));
    for (const PearlPaymentMode& mode :
         assignPearlPaymentModes(adjusted, options, abilities.twosAsDiamonds)) {
        for (const QList<int>& combination : combinations) {
            // Widened to qint64 before adding. Example: 1 diamond, one 2 spent as a diamond,
            // stepCost 1, seq222Diamond: 1 + 1 >= 1 + 1 passes.
            if (qint64(seat.diamonds) + mode.diamondsFromTwos >= stepCost + extra &&
                matchesAdjustedActivationCost(card.costType, mode.values, combination))
                return true;
        }
    }
    return false;
}

inline std::optional<DiamondAdjustments> referenceAutomaticAdjustments(const CharacterCard& card,
                                                                       const PlayerState& seat,
                                                                       const QList<PearlPtr>& selected,
                                                                       const DiamondAdjustments& handSet)
{
    QSet<int> chosen;
    for (const PearlPtr& pearl : selected)
        chosen.insert(pearl->id);
    DiamondAdjustments base;
    // Hand-set steps survive only when non-zero and on a pearl that is still selected.
    for (auto it = handSet.cbegin(); it != handSet.cend(); ++it) {
        if (it.value() != 0 && chosen.contains(it.key()))
            base.insert(it.key(), it.value());
    }
    // The player's own steps are returned as they are when they already pay, even if the map is
    // empty.
    if (referenceCanPay(card, seat, selected, base))
        return base;

    const PaymentAbilities abilities = paymentAbilitiesOf(seat);
    int twos = 0;
    for (const PearlPtr& pearl : selected)
        twos += pearl->value == 2 ? 1 : 0;
    // Example: 2 diamonds and two selected 2s with twosAsDiamonds give a budget of 4.
    const int budget = seat.diamonds + (abilities.twosAsDiamonds ? twos : 0);
    const int extra = card.costType.trimmed() == QLatin1String("seq222Diamond") ? 1 : 0;
    int used = 0;
    for (int step : base)
        used += std::abs(step);

    std::optional<DiamondAdjustments> result;
    DiamondAdjustments map = base;
    // Depth-first over pearls in selection order; map is shared across branches and the first
    // payable map stops all further work.
    std::function<void(qsizetype, int)> visit = [&](qsizetype index, int usedSoFar) {
        if (result || budget < usedSoFar + extra)
            return;
        if (index == selected.size()) {
            // An empty map equals base, which was already tested, so only maps with a step are
            // checked.
            if (!map.isEmpty() && referenceCanPay(card, seat, selected, map))
                result = map;
            return;
        }
        const PearlCard& pearl = *selected[index];
        // Hand-set steps are never changed by the search.
        if (map.contains(pearl.id)) {
            visit(index + 1, usedSoFar);
            return;
        }
        // The unstepped branch comes first, then +1, then -1.
        visit(index + 1, usedSoFar);
        for (int step : {+1, -1}) {
            if (result)
                return;
            if (step == -1 && !abilities.diamondMinusOne)
                continue;
            // Reuses the real implementation's gate, so both search the same allowed steps.
            if (!canSelectDiamondAdjustment(seat.diamonds, abilities.diamondMinusOne, 0, step, pearl.value,
                                            usedSoFar))
                continue;
            // Insert, recurse, remove: map is restored before the next step is tried.
            map.insert(pearl.id, step);
            visit(index + 1, usedSoFar + 1);
            map.remove(pearl.id);
        }
    };
    visit(0, used);
    return result;
}
