/*
 * Reads an opponent's activation payment from a JSON payload: the character card id, the diamonds
 * spent, and the pearls used, sorted by ascending value with ties kept in payload order. A
 * non-number id, a missing array, an entry that is not an object, or a FormatError from the reader
 * gives nullopt rather than a partial payment.
 */
#include "widgets/table/motion/activation_payments.h"

#include "models/format_error.h"
#include "models/record_reader.h"

#include <QJsonArray>

#include <algorithm>

std::optional<std::pair<int, OpponentActivationPayment>> readActivationPayment(const QJsonObject& payload)
{
    try {
        const RecordReader reader(payload);
        if (!payload.value(QLatin1String("characterCardId")).isDouble())
            return std::nullopt;
        const int id = reader.wholeNumber("characterCardId");
        const QJsonValue used = payload.value(QLatin1String("usedPearls"));
        if (!used.isArray())
            return std::nullopt;
        OpponentActivationPayment payment;
        payment.diamonds = reader.wholeNumber("diamondsSpent");
        for (const QJsonValue& item : used.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            payment.pearls.append(PearlCard::fromMap(item.toObject()));
        }
        std::stable_sort(payment.pearls.begin(), payment.pearls.end(),
                         [](const PearlPtr& a, const PearlPtr& b) { return a->value < b->value; });
        return std::make_pair(id, payment);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}
