#pragma once

#include "logic/activation_payment.h"
#include "logic/cost_patterns.h"
#include "logic/payment_check.h"

#include <QHash>
#include <QSet>

#include <array>
#include <bitset>
#include <optional>
#include <vector>

// The payment check for one character and one seat, made once and asked for many choices
// of pearls and steps (the automatic diamond search asks it at every complete assignment).
//
// It answers exactly what trying every reading of the chosen pearls against every wild
// combination would answer, without enumerating the wild combinations: a fitting payment
// of a fixed-size code has at most five values, so the values the wild pearls can add are
// gathered once as small multisets; the sum codes only look at how many values there are
// and what they add up to, so pearls and wild pearls are folded into (count, sum) tables.
// Either way the work stays small however many pearls or wild pearls the seat brings.
class PaymentSolver {
public:
    PaymentSolver(const CharacterCard& card, const PlayerState& seat);

    bool canPay(const QList<PearlPtr>& selected, const DiamondAdjustments& adjustments) const;

    const PaymentAbilities& abilities() const { return m_abilities; }
    qint64 diamonds() const { return m_diamonds; }
    int extraDiamond() const { return m_extraDiamond; }
    // False when no steps whatever can make this many chosen pearls fit the code.
    bool countCanFit(qsizetype chosenCount) const;
    // Whether the code could fit if pearl i had one of the values `variants[i]`, diamonds
    // aside: false only when it surely cannot. Narrows the automatic search for the sum
    // codes, whose choices can be long; for the fixed-size codes it always says true.
    bool someValuesFit(const QList<QList<int>>& variants) const;
    bool fitsBySum() const { return m_shape.targetSum.has_value(); }

    // Largest sum a sum code can ask for (custom sums go up to 80).
    static constexpr int kMaxSum = 80;
    using SumSet = std::bitset<kMaxSum + 1>;

    // The most values a fitting payment can have (a sum of any count: its target).
    int maxValueCount() const;

private:
    bool canPayFixedSize(const QList<int>& adjusted, qint64 needed) const;
    // `variants[i]`: the values pearl i may have after its step; `needed`: the diamonds the
    // steps and the cost ask for, none to leave diamonds out of the question.
    bool canPayBySum(const QList<QList<int>>& variants, std::optional<qint64> needed) const;
    bool bagFits(quint32 bag) const;

    QString m_costType;
    CostShape m_shape;
    PaymentAbilities m_abilities;
    bool m_handThreesAsAny = false;
    int m_extraDiamond = 0;
    qint64 m_diamonds = 0;

    // Fixed-size codes: the multisets of wild values, by how many values they hold.
    std::array<QSet<quint32>, 6> m_wildBags;
    // Sum codes: per number of wild values taking part, the sums they can make, and the
    // sums of any number of them.
    std::vector<SumSet> m_wildSums;
    SumSet m_wildSumsAnyCount;

    mutable QHash<quint32, bool> m_fitMemo;
};
