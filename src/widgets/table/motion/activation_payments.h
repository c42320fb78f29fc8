#pragma once

#include "models/card_models.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <optional>
#include <utility>

// What another player paid for one activation, as the server reports it just before the
// room state that shows the activation: the pearls (lowest value first) and the diamonds.
struct OpponentActivationPayment {
    int diamonds = 0;
    QList<PearlPtr> pearls = {};
};

// Payments by activated character id. An entry is used (and taken out) when the activation
// of another player that it describes is drawn; a later report for the same card replaces
// the earlier one.
using ActivationPaymentStore = QHash<int, OpponentActivationPayment>;

// Reads one "activation:pearls-used" payload: "characterCardId" (a number, made whole),
// "usedPearls" (a list of pearl maps) and "diamondsSpent" (a number; absent or null is 0).
// Anything missing or of another type gives nothing: such a payload is dropped.
std::optional<std::pair<int, OpponentActivationPayment>> readActivationPayment(const QJsonObject& payload);
