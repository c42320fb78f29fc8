#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>

#include <optional>

// Diamond steps of a payment: pearl id -> +1 (raise the pearl's value by one) or -1
// (lower it by one). Each step costs one diamond; 0 means no step.
using DiamondAdjustments = QMap<int, int>;

// The player's decision in the activation dialog, handed to the page that sends it.
// Immutable, like the records: set every field when it is made
// (`ActivationPayment{.cardIds = ids, .adjustments = steps}`).
struct ActivationPayment {
    const QList<int> cardIds = {};             // chosen pearl ids, in the order chosen
    const DiamondAdjustments adjustments = {}; // pearl id -> step
    // The target of the character's one-time ability, in the form its dialog builds.
    const std::optional<QJsonObject> redTarget = {};
};
