#include "logic/payment_solver.h"

#include <map>

namespace {

// A multiset of pearl values 1..8 packed as eight 3-bit counts. A fitting payment of a
// fixed-size code holds at most five values, so no count ever reaches 8.
constexpr int kBagBits = 3;
constexpr int kMaxBagSize = 5;

constexpr quint32 bagUnit(int value)
{
    return quint32(1) << (kBagBits * (value - 1));
}

int bagCount(quint32 bag, int value)
{
    return int((bag >> (kBagBits * (value - 1))) & ((1u << kBagBits) - 1));
}

QList<int> bagValues(quint32 bag)
{
    QList<int> values;
    for (int value = 1; value <= 8; ++value) {
        for (int n = bagCount(bag, value); n > 0; --n)
            values.append(value);
    }
    return values;
}

// A wild pearl's options as a set of values 1..8 (bit value-1).
quint8 optionMask(const QList<int>& options)
{
    quint8 mask = 0;
    for (int value : options)
        mask |= quint8(1u << (value - 1));
    return mask;
}

} // namespace

PaymentSolver::PaymentSolver(const CharacterCard& card, const PlayerState& seat)
    : m_costType(card.costType), m_shape(costShapeOf(card.costType)), m_abilities(paymentAbilitiesOf(seat)),
      m_handThreesAsAny(m_abilities.threesAsAny && !m_abilities.fixedWildThree)
      // White space around the code is ignored here as it is by the pattern test.
      ,
      m_extraDiamond(card.costType.trimmed() == QLatin1String("seq222Diamond") ? 1 : 0),
      m_diamonds(seat.diamonds)
{
    if (!m_shape.known)
        return;

    // Wild pearls with the same options are interchangeable: count each kind once.
    std::map<quint8, int> wildKinds;
    for (const QJsonObject& wild : collectActivatedWildPearls(seat)) {
        const quint8 mask = optionMask(wildPearlOptions(wild));
        if (mask != 0) // allows no value: it can only stay out
            ++wildKinds[mask];
    }
    const int maxCount = maxValueCount();

    if (!m_shape.targetSum) {
        // Multisets of wild values of each size up to the code's size. Adding a pearl of a
        // kind that added nothing new adds nothing new again, so a kind stops early.
        const int size = std::min(maxCount, kMaxBagSize);
        m_wildBags[0].insert(0);
        for (const auto& [mask, copies] : wildKinds) {
            for (int copy = 0; copy < std::min(copies, size); ++copy) {
                bool grew = false;
                for (int held = size - 1; held >= 0; --held) {
                    const QSet<quint32> from = m_wildBags[held];
                    for (quint32 bag : from) {
                        for (int value = 1; value <= 8; ++value) {
                            if (!(mask & (1u << (value - 1))))
                                continue;
                            const qsizetype before = m_wildBags[held + 1].size();
                            m_wildBags[held + 1].insert(bag + bagUnit(value));
                            grew = grew || m_wildBags[held + 1].size() != before;
                        }
                    }
                }
                if (!grew)
                    break;
            }
        }
        return;
    }

    // Sums of wild values per number taking part, same early stop per kind.
    m_wildSums.assign(size_t(maxCount) + 1, SumSet());
    m_wildSums[0].set(0);
    for (const auto& [mask, copies] : wildKinds) {
        for (int copy = 0; copy < std::min(copies, maxCount); ++copy) {
            bool grew = false;
            for (int held = maxCount - 1; held >= 0; --held) {
                if (m_wildSums[size_t(held)].none())
                    continue;
                SumSet next = m_wildSums[size_t(held) + 1];
                for (int value = 1; value <= 8; ++value) {
                    if (mask & (1u << (value - 1)))
                        next |= m_wildSums[size_t(held)] << size_t(value);
                }
                grew = grew || next != m_wildSums[size_t(held) + 1];
                m_wildSums[size_t(held) + 1] = next;
            }
            if (!grew)
                break;
        }
    }
    for (const SumSet& sums : m_wildSums)
        m_wildSumsAnyCount |= sums;
}

int PaymentSolver::maxValueCount() const
{
    // Any number of values adding up to the target: each is at least 1.
    if (m_shape.valueCount > 0)
        return m_shape.valueCount;
    return m_shape.targetSum.value_or(0);
}

bool PaymentSolver::countCanFit(qsizetype chosenCount) const
{
    if (!m_shape.known)
        return false;
    const qsizetype leftOut = m_abilities.twosAsDiamonds ? 1 : 0;
    return chosenCount - leftOut <= maxValueCount();
}

bool PaymentSolver::canPay(const QList<PearlPtr>& selected, const DiamondAdjustments& adjustments) const
{
    if (!m_shape.known)
        return false;

    // Every entry counts, chosen pearl or not.
    qint64 stepCost = 0;
    for (int step : adjustments) {
        if (step < -1 || step > 1)
            return false;
        if (step == -1 && !m_abilities.diamondMinusOne)
            return false;
        stepCost += step < 0 ? -step : step;
    }

    QList<int> adjusted;
    adjusted.reserve(selected.size());
    bool hasTwo = false;
    for (const PearlPtr& pearl : selected) {
        if (!pearl || pearl->value < 1) // a hidden face is nothing to pay with
            return false;
        const qint64 value = qint64(pearl->value) + adjustments.value(pearl->id, 0);
        if (value < 1 || value > 8)
            return false;
        adjusted.append(int(value));
        hasTwo = hasTwo || value == 2;
    }

    // At most one 2 leaves the values as a diamond; whatever else is chosen is counted.
    const int twoAsDiamond = m_abilities.twosAsDiamonds && hasTwo ? 1 : 0;
    if (adjusted.size() - twoAsDiamond > maxValueCount())
        return false;
    const qint64 needed = stepCost + m_extraDiamond;
    if (m_diamonds + twoAsDiamond < needed)
        return false;

    if (!m_shape.targetSum)
        return canPayFixedSize(adjusted, needed);
    QList<QList<int>> variants;
    variants.reserve(adjusted.size());
    for (int value : adjusted)
        variants.append(QList<int>{value});
    return canPayBySum(variants, needed);
}

bool PaymentSolver::canPayFixedSize(const QList<int>& adjusted, qint64 needed) const
{
    const int size = m_shape.valueCount;
    if (size < 1 || size > kMaxBagSize)
        return false;
    QList<QList<int>> options;
    options.reserve(adjusted.size());
    for (int value : adjusted)
        options.append(pearlOptionsFor(value, m_abilities.onesAsEights, m_handThreesAsAny));

    // The chosen pearls are at most one more than the code's size here, so the readings
    // are few; many of them give the same multiset.
    QSet<quint32> tried;
    for (const PearlPaymentMode& mode :
         assignPearlPaymentModes(adjusted, options, m_abilities.twosAsDiamonds)) {
        if (m_diamonds + mode.diamondsFromTwos < needed)
            continue;
        if (mode.values.size() > size)
            continue;
        quint32 bag = 0;
        for (int value : mode.values)
            bag += bagUnit(value);
        if (tried.contains(bag))
            continue;
        tried.insert(bag);
        for (quint32 wild : m_wildBags[size_t(size - mode.values.size())]) {
            if (bagFits(bag + wild))
                return true;
        }
    }
    return false;
}

bool PaymentSolver::canPayBySum(const QList<QList<int>>& variants, std::optional<qint64> needed) const
{
    const int target = *m_shape.targetSum;
    const int maxCount = maxValueCount();
    // The sums the pearls read so far can make, per number of values, 2 taken as a
    // diamond (0/1) and 3 read as another value (0/1). Sums above the target fall away
    // or never come back down: every value is at least 1.
    auto at = [](int count, int two, int three) {
        return size_t(count) * 4 + size_t(two) * 2 + size_t(three);
    };
    std::vector<SumSet> states(size_t(maxCount + 1) * 4);
    states[at(0, 0, 0)].set(0);

    for (const QList<int>& values : variants) {
        std::vector<SumSet> next(states.size());
        bool any = false;
        for (int value : values) {
            const QList<int> options = pearlOptionsFor(value, m_abilities.onesAsEights, m_handThreesAsAny);
            for (int count = 0; count <= maxCount; ++count) {
                for (int two = 0; two <= 1; ++two) {
                    for (int three = 0; three <= 1; ++three) {
                        const SumSet& sums = states[at(count, two, three)];
                        if (sums.none())
                            continue;
                        if (count < maxCount) {
                            for (int option : options) {
                                const bool readOther = value == 3 && option != 3;
                                if (readOther && three)
                                    continue;
                                next[at(count + 1, two, readOther ? 1 : three)] |= sums << size_t(option);
                                any = true;
                            }
                        }
                        if (m_abilities.twosAsDiamonds && value == 2 && !two) {
                            next[at(count, 1, three)] |= sums;
                            any = true;
                        }
                    }
                }
            }
        }
        if (!any)
            return false;
        states.swap(next);
    }

    for (int count = 0; count <= maxCount; ++count) {
        const SumSet* wild = &m_wildSumsAnyCount;
        if (m_shape.valueCount > 0)
            wild = &m_wildSums[size_t(m_shape.valueCount - count)];
        for (int two = 0; two <= 1; ++two) {
            if (needed && m_diamonds + two < *needed)
                continue;
            for (int three = 0; three <= 1; ++three) {
                const SumSet& sums = states[at(count, two, three)];
                for (int sum = 0; sum <= target; ++sum) {
                    if (sums.test(size_t(sum)) && wild->test(size_t(target - sum)))
                        return true;
                }
            }
        }
    }
    return false;
}

bool PaymentSolver::someValuesFit(const QList<QList<int>>& variants) const
{
    if (!m_shape.known)
        return false;
    if (!m_shape.targetSum)
        return true; // not narrowed for the fixed-size codes: their searches are small
    for (const QList<int>& values : variants) {
        for (int value : values) {
            if (value < 1 || value > 8)
                return false;
        }
    }
    const int twoAsDiamond = m_abilities.twosAsDiamonds ? 1 : 0;
    if (variants.size() - twoAsDiamond > maxValueCount())
        return false;
    return canPayBySum(variants, std::nullopt);
}

bool PaymentSolver::bagFits(quint32 bag) const
{
    const auto known = m_fitMemo.constFind(bag);
    if (known != m_fitMemo.constEnd())
        return *known;
    const bool fits = matchesAdjustedActivationCost(m_costType, bagValues(bag));
    m_fitMemo.insert(bag, fits);
    return fits;
}
