#pragma once

#include "logic/activation_payment.h"
#include "models/game_models.h"

#include <QJsonObject>
#include <QList>

// Whether a choice of pearls, with its diamond steps, pays a character's activation cost
// for a given seat. The lasting (blue) abilities of the seat's activated characters change
// what the chosen pearls and the seat's wild pearls can stand for:
//   "threesAsAny"     a chosen 3 may count as any value 1..8, at most one per reading; with
//                     a fixed wild 3 on the seat, that wild pearl becomes "any" instead and
//                     the hand's 3s stay 3
//   "onesAsEights"    a chosen 1 may count as 8 (any number of them); a fixed wild 1 becomes
//                     a choice of 1 or 8
//   "twosAsDiamonds"  one chosen 2 may be taken as a diamond instead of a value
//   "diamondMinusOne" steps of -1 are allowed (otherwise only +1)
// The cost "seq222Diamond" needs one diamond on top of the steps. The server decides the
// real outcome; this only lets the dialog enable its confirm button.
//
// Bad input answers false, never a crash or a long search: a null card, seat or pearl, a
// chosen pearl whose value is 0 or below (a hidden face), a wild pearl without a usable
// value (it can then only stay out) and an unknown cost code. Wild values outside 1..8 are
// not pearl values and are ignored.

// The lasting abilities of a seat that change how it pays.
struct PaymentAbilities {
    bool threesAsAny = false;
    bool onesAsEights = false;
    bool twosAsDiamonds = false;
    bool diamondMinusOne = false;
    bool fixedWildThree = false; // an activated character's wild pearl is a fixed 3
};
PaymentAbilities paymentAbilitiesOf(const PlayerState& seat);

// One reading of the chosen pearls: the value each counts as (leaving out a 2 taken as a
// diamond) and how many 2s were taken as diamonds (0 or 1).
struct PearlPaymentMode {
    QList<int> values;
    int diamondsFromTwos = 0;
};

bool canPayActivationCost(const CharacterCard& card, const PlayerState& seat, const QList<PearlPtr>& selected,
                          const DiamondAdjustments& adjustments);
bool canPayActivationCost(const CharacterPtr& card, const PlayerPtr& seat, const QList<PearlPtr>& selected,
                          const DiamondAdjustments& adjustments);

// The values one chosen pearl (value after its step) may count as.
QList<int> pearlOptionsFor(int value, bool onesAsEights, bool threesAsAny);

// The seat's wild pearls, one map per activated character that has one, in activation
// order, after the ability rewrites ("threesAsAny": fixed 3 -> {"type": "any"};
// "onesAsEights": fixed 1 -> {"type": "choice", "values": [1, 8]}).
QList<QJsonObject> collectActivatedWildPearls(const PlayerState& seat);
QList<QJsonObject> collectActivatedWildPearls(const PlayerPtr& seat); // none for a null seat

// The values one wild pearl allows, in order, each once: 1..8 for "any"; else the numbers
// of a "values" list (truncated); else the number under "value" (truncated). Values
// outside 1..8 are left out; a map without a usable value allows none.
QList<int> wildPearlOptions(const QJsonObject& wildPearl);

// Every wild combination: each wild pearl stays out or takes one of its values, depth-first
// from the first wild pearl with "out" before its values. A combination lists the values
// of the pearls that take part, in wild-pearl order; no wild pearls give one empty
// combination. The count is the product of (1 + options) over the wild pearls, so this is
// for a handful of them; the payment check itself does not enumerate combinations.
QList<QList<int>> assignWildPearlValues(const QList<QJsonObject>& wildPearls);

// Every reading of the chosen pearls, depth-first in pearl order, a pearl's options before
// taking it as a diamond: `adjustedValues[i]` is pearl i's value after its step and
// `options[i]` what it may count as. At most one 3 reads as another value and at most one
// 2 is taken as a diamond per reading. Exponential in the 1s and 3s with options; the
// payment check uses it only for the few pearls a fixed-size code can take.
QList<PearlPaymentMode> assignPearlPaymentModes(const QList<int>& adjustedValues,
                                                const QList<QList<int>>& options, bool twosAsDiamonds);
