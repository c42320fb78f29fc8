/*
 * Turns a seat's activated characters into payment abilities and wild-pearl options, and lists the
 * readings a set of pearls allows. Both canPayActivationCost overloads only hand the decision to a
 * PaymentSolver built for the card and seat; the other functions feed that solver with abilities,
 * rewritten wild pearls and per-pearl options. The abilities are gathered over all activated
 * characters before any wild pearl is rewritten, so a rewrite applies whichever character's
 * ability enables it.
 */
#include "logic/payment_check.h"

#include "logic/payment_solver.h"

#include <QJsonArray>
#include <QJsonValue>

#include <functional>

namespace {

// Only a numeric "value" matches: a string "3" or a missing value gives false even when the type
// is "fixed".
bool isFixedWildWithValue(const QJsonObject& wildPearl, double value)
{
    if (wildPearl.value(QLatin1String("type")).toString() != QLatin1String("fixed"))
        return false;
    const QJsonValue fixed = wildPearl.value(QLatin1String("value"));
    return fixed.isDouble() && fixed.toDouble() == value;
}

// A number of a wild-pearl map as a pearl value (truncated), or 0 when it is not a number
// or lies outside 1..8.
int wildValueOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The negated range test also turns NaN away; 8.9 truncates to 8 and 0.5 is rejected.
    if (!(number >= 1.0 && number < 9.0))
        return 0;
    return int(number);
}

} // namespace

PaymentAbilities paymentAbilitiesOf(const PlayerState& seat)
{
    PaymentAbilities abilities;
    for (const CharacterPtr& character : seat.activated) {
        if (!character)
            continue;
        // Flags only accumulate, so the same ability on two characters counts once, and unknown
        // ability codes are ignored.
        if (const std::optional<QString>& blue = character->blueAbility) {
            if (*blue == QLatin1String("threesAsAny"))
                abilities.threesAsAny = true;
            else if (*blue == QLatin1String("onesAsEights"))
                abilities.onesAsEights = true;
            else if (*blue == QLatin1String("twosAsDiamonds"))
                abilities.twosAsDiamonds = true;
            else if (*blue == QLatin1String("diamondMinusOne"))
                abilities.diamondMinusOne = true;
        }
        // Set whether or not threesAsAny is active; the solver uses it to keep the hand's 3s as
        // plain 3s when the wild 3 takes the "any" role.
        if (character->wildPearl && isFixedWildWithValue(*character->wildPearl, 3))
            abilities.fixedWildThree = true;
    }
    return abilities;
}

bool canPayActivationCost(const CharacterCard& card, const PlayerState& seat, const QList<PearlPtr>& selected,
                          const DiamondAdjustments& adjustments)
{
    return PaymentSolver(card, seat).canPay(selected, adjustments);
}

bool canPayActivationCost(const CharacterPtr& card, const PlayerPtr& seat, const QList<PearlPtr>& selected,
                          const DiamondAdjustments& adjustments)
{
    if (!card || !seat)
        return false;
    return canPayActivationCost(*card, *seat, selected, adjustments);
}

QList<int> pearlOptionsFor(int value, bool onesAsEights, bool threesAsAny)
{
    if (value == 3 && threesAsAny)
        return {1, 2, 3, 4, 5, 6, 7, 8};
    if (value == 1 && onesAsEights)
        return {1, 8};
    return {value};
}

QList<QJsonObject> collectActivatedWildPearls(const PlayerState& seat)
{
    const PaymentAbilities abilities = paymentAbilitiesOf(seat);
    QList<QJsonObject> wildPearls;
    for (const CharacterPtr& character : seat.activated) {
        if (!character || !character->wildPearl)
            continue;
        const QJsonObject& wild = *character->wildPearl;
        // A fixed 3 without threesAsAny, or a fixed 1 without onesAsEights, is appended unchanged.
        if (abilities.threesAsAny && isFixedWildWithValue(wild, 3)) {
            wildPearls.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("any")}});
        } else if (abilities.onesAsEights && isFixedWildWithValue(wild, 1)) {
            wildPearls.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("choice")},
                                          {QStringLiteral("values"), QJsonArray{1, 8}}});
        } else {
            wildPearls.append(wild);
        }
    }
    return wildPearls;
}

QList<QJsonObject> collectActivatedWildPearls(const PlayerPtr& seat)
{
    return seat ? collectActivatedWildPearls(*seat) : QList<QJsonObject>{};
}

QList<int> wildPearlOptions(const QJsonObject& wildPearl)
{
    if (wildPearl.value(QLatin1String("type")).toString() == QLatin1String("any"))
        return {1, 2, 3, 4, 5, 6, 7, 8};
    QList<int> options;
    // Duplicates are dropped after truncation: values [8, 8.5, 9, "2"] give just [8], because 8.5
    // becomes a second 8, 9 is out of range and "2" is not a number.
    auto add = [&options](const QJsonValue& item) {
        const int value = wildValueOf(item);
        if (value != 0 && !options.contains(value))
            options.append(value);
    };
    const QJsonValue values = wildPearl.value(QLatin1String("values"));
    if (values.isArray()) {
        for (const QJsonValue& item : values.toArray())
            add(item);
    } else {
        add(wildPearl.value(QLatin1String("value")));
    }
    return options;
}

QList<QList<int>> assignWildPearlValues(const QList<QJsonObject>& wildPearls)
{
    QList<QList<int>> optionsPerPearl;
    for (const QJsonObject& wild : wildPearls)
        optionsPerPearl.append(wildPearlOptions(wild));

    QList<QList<int>> combinations;
    QList<int> current;
    // Each wild pearl first stays out, then tries its values; options [[3], [1, 8]] give [], [1],
    // [8], [3], [3, 1], [3, 8], which is 2 × 3 = 6 combinations.
    std::function<void(qsizetype)> walk = [&](qsizetype index) {
        if (index == optionsPerPearl.size()) {
            combinations.append(current);
            return;
        }
        walk(index + 1); // this wild pearl stays out
        for (int value : optionsPerPearl[index]) {
            current.append(value);
            walk(index + 1);
            current.removeLast();
        }
    };
    walk(0);
    return combinations;
}

QList<PearlPaymentMode> assignPearlPaymentModes(const QList<int>& adjustedValues,
                                                const QList<QList<int>>& options, bool twosAsDiamonds)
{
    QList<PearlPaymentMode> modes;
    QList<int> values;
    // Entries beyond the shorter of the two lists are ignored.
    const qsizetype count = std::min(adjustedValues.size(), options.size());
    std::function<void(qsizetype, int, int)> walk = [&](qsizetype index, int twosTaken, int threesRead) {
        if (index == count) {
            modes.append(PearlPaymentMode{values, twosTaken});
            return;
        }
        const int adjusted = adjustedValues[index];
        for (int option : options[index]) {
            // Only a pearl whose adjusted value is 3 and which reads as something else counts;
            // with adjusted [3, 3] and options 1..8, once the first reads 5 the second may only
            // read 3.
            const bool threeReadOther = adjusted == 3 && option != 3;
            if (threeReadOther && threesRead > 0)
                continue;
            values.append(option);
            walk(index + 1, twosTaken, threesRead + (threeReadOther ? 1 : 0));
            values.removeLast();
        }
        // Tried after the pearl's value readings and only while no 2 has been taken yet: adjusted
        // [2, 2] gives [2, 2] with 0 diamonds, then [2] with 1 twice (the second 2 taken, then the
        // first).
        if (twosAsDiamonds && adjusted == 2 && twosTaken == 0)
            walk(index + 1, twosTaken + 1, threesRead);
    };
    walk(0, 0, 0);
    return modes;
}
