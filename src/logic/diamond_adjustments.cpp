/*
 * Finds diamond steps, +1 or -1 on a pearl id, under which a chosen set of pearls pays a
 * character's cost, and holds the per-step budget rule that the search shares with hand changes.
 * findAutomaticDiamondAdjustments drops unusable hand-set steps and tries the rest as they are
 * with a PaymentSolver. Only when that fails does it run AutomaticSearch, a depth-first walk over
 * the chosen pearls that asks the same solver to check each complete assignment. The walk edits
 * one shared map, inserting a step on the way down and removing it on the way back. It stops at
 * the first payable map, or when a visit, check or look-ahead counter passes its limit.
 */
#include "logic/diamond_adjustments.h"

#include "logic/payment_solver.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// The diamonds a step costs: +1 and -1 both cost one, and 0 costs nothing.
qint64 stepSize(qint64 step)
{
    return step < 0 ? -step : step;
}

// Keeps references to the solver and the pearl list, so it must not outlive the call that builds
// it.
class AutomaticSearch {
public:
    AutomaticSearch(const PaymentSolver& solver, const QList<PearlPtr>& selected,
                    const DiamondAdjustments& base, qint64 budget)
        : m_solver(solver), m_selected(selected), m_map(base), m_budget(budget)
    {
    }

    // `used` is what the kept hand-set steps already spend. The result is empty when no payable
    // map was found, whether or not the walk gave up.
    std::optional<DiamondAdjustments> run(qint64 used)
    {
        visit(0, used);
        return m_result;
    }
    bool gaveUp() const { return m_gaveUp; }
    int checks() const { return m_checks; }
    int visits() const { return m_visits; }

private:
    // True once a map is found or a limit is passed; every level checks it, so the whole walk
    // unwinds without further work.
    bool done() const { return m_result.has_value() || m_gaveUp; }

    void visit(qsizetype index, qint64 used)
    {
        // Steps only raise `used`, so once the steps plus extraDiamond() exceed the budget,
        // nothing below this node can fit.
        if (done() || m_budget < used + m_solver.extraDiamond())
            return;
        // Every node is counted, including ones cut off right after, so the walk is capped even
        // when few complete assignments are reached.
        if (++m_visits > kMaxAutomaticSearchVisits) {
            m_gaveUp = true;
            return;
        }
        if (index == m_selected.size()) {
            // An empty map is the same as the hand-set steps alone, which the caller has already
            // tried without success.
            if (m_map.isEmpty())
                return;
            if (++m_checks > kMaxAutomaticPaymentChecks) {
                m_gaveUp = true;
                return;
            }
            if (m_solver.canPay(m_selected, m_map))
                m_result = m_map;
            return;
        }
        // For the sum codes, a branch whose remaining variants can no longer fit is cut. The
        // look-ahead is charged to m_work before it runs, so long choices still end.
        if (m_solver.fitsBySum()) {
            // Each look-ahead walks every pearl over every count the sum allows.
            m_work += qint64(m_selected.size() + 1) * (m_solver.maxValueCount() + 1);
            if (m_work > kMaxAutomaticSearchWork) {
                m_gaveUp = true;
                return;
            }
            if (!m_solver.someValuesFit(variantsFrom(index)))
                return;
        }
        const PearlCard& pearl = *m_selected[index];
        // A hand-set step is kept; so is one set on an earlier pearl of the same id.
        if (m_map.contains(pearl.id)) {
            visit(index + 1, used);
            return;
        }
        // This order decides which map is returned: unadjusted first, then +1, then -1.
        visit(index + 1, used);
        const bool minusOne = m_solver.abilities().diamondMinusOne;
        for (int step : {+1, -1}) {
            if (done())
                return;
            if (step == -1 && !minusOne)
                continue;
            // The step test counts the seat's own diamonds, not the 2s it could give.
            if (!canSelectDiamondAdjustment(int(std::min<qint64>(m_solver.diamonds(), INT_MAX)), minusOne, 0,
                                            step, pearl.value, int(std::min<qint64>(used, INT_MAX))))
                continue;
            // The remove after the recursive call puts m_map back as it was on entry, so sibling
            // branches and later pearls never see this step.
            m_map.insert(pearl.id, step);
            visit(index + 1, used + 1);
            m_map.remove(pearl.id);
        }
    }

    // The values each pearl may still end up with: decided pearls their stepped value, the
    // others also one step up or (with "diamondMinusOne") down.
    QList<QList<int>> variantsFrom(qsizetype index) const
    {
        const bool minusOne = m_solver.abilities().diamondMinusOne;
        QList<QList<int>> variants;
        variants.reserve(m_selected.size());
        for (qsizetype i = 0; i < m_selected.size(); ++i) {
            const PearlCard& pearl = *m_selected[i];
            if (i < index || m_map.contains(pearl.id)) {
                // Out of 1..8 stays out of range (and then fits nothing).
                const qint64 stepped = qint64(pearl.value) + m_map.value(pearl.id);
                // Example: a kept +1 on an 8 gives 9 and a -1 on a 1 gives 0. The clamp only
                // bounds larger hand-set steps before the cast to int.
                variants.append(QList<int>{int(std::clamp<qint64>(stepped, 0, 9))});
                continue;
            }
            QList<int> values{pearl.value};
            // Undecided pearls list only the values canSelectDiamondAdjustment would allow them,
            // within 1..8.
            if (pearl.value + 1 <= 8)
                values.append(pearl.value + 1);
            if (minusOne && pearl.value - 1 >= 1)
                values.append(pearl.value - 1);
            variants.append(values);
        }
        return variants;
    }

    const PaymentSolver& m_solver;
    const QList<PearlPtr>& m_selected;
    DiamondAdjustments m_map;
    // The seat's own diamonds plus, with twosAsDiamonds, the number of chosen 2s; fixed for the
    // whole walk.
    const qint64 m_budget;
    int m_checks = 0;
    int m_visits = 0;
    // Look-ahead units spent so far, compared against kMaxAutomaticSearchWork.
    qint64 m_work = 0;
    bool m_gaveUp = false;
    std::optional<DiamondAdjustments> m_result;
};

} // namespace

// `committed` already includes the current step, so the new total is committed + |requested| -
// |current|. Example: available 2, committed 2 with a current +1, request -1: 2 >= 2 + 1 - 1
// holds, so flipping the sign costs nothing extra.
bool canSelectDiamondAdjustment(int available, bool minusOneAllowed, int currentStep, int requestedStep,
                                int pearlValue, int committed)
{
    // Tested before the range checks, so a step already in place is always allowed to stay.
    if (requestedStep == currentStep)
        return true;
    if (requestedStep == 0)
        return true;
    if (requestedStep != 1 && requestedStep != -1)
        return false;
    if (requestedStep == -1 && !minusOneAllowed)
        return false;
    const qint64 stepped = qint64(pearlValue) + requestedStep;
    if (stepped < 1 || stepped > 8)
        return false;
    return qint64(available) >= qint64(committed) + stepSize(requestedStep) - stepSize(currentStep);
}

std::optional<DiamondAdjustments> findAutomaticDiamondAdjustments(const CharacterCard& card,
                                                                  const PlayerState& seat,
                                                                  const QList<PearlPtr>& selected,
                                                                  const DiamondAdjustments& handSet)
{
    // A null pearl ends the search at once; the ids collected here filter the hand-set map.
    QSet<int> chosenIds;
    for (const PearlPtr& pearl : selected) {
        if (!pearl)
            return std::nullopt;
        chosenIds.insert(pearl->id);
    }
    DiamondAdjustments base;
    for (auto it = handSet.cbegin(); it != handSet.cend(); ++it) {
        // Zero steps and steps on pearls not chosen are dropped, so they neither spend the budget
        // nor stop the search from stepping that pearl.
        if (it.value() != 0 && chosenIds.contains(it.key()))
            base.insert(it.key(), it.value());
    }

    const PaymentSolver solver(card, seat);
    // Hand-set steps that already pay win as they are, even when empty, before any search.
    if (solver.canPay(selected, base))
        return base;

    // Choices no steps can make payable: nothing to search.
    if (!solver.countCanFit(selected.size()))
        return std::nullopt;
    qint64 used = 0;
    for (int step : base) {
        if (step < -1 || step > 1 || (step == -1 && !solver.abilities().diamondMinusOne))
            return std::nullopt; // kept in every map the search could return
        used += stepSize(step);
    }
    qint64 twos = 0;
    for (const PearlPtr& pearl : selected) {
        // A value below 1 is a hidden pearl, which fits no code whatever the steps.
        if (pearl->value < 1)
            return std::nullopt;
        if (pearl->value == 2)
            ++twos;
    }
    // Example: 3 own diamonds and two chosen 2s give a budget of 5 with twosAsDiamonds and 3
    // without.
    const qint64 budget = solver.diamonds() + (solver.abilities().twosAsDiamonds ? twos : 0);

    AutomaticSearch search(solver, selected, base, budget);
    std::optional<DiamondAdjustments> found = search.run(used);
    // Only a search cut off by a limit is logged; an ordinary failure stays silent.
    if (search.gaveUp()) {
        qWarning().noquote() << "PaymentCheck: automatic diamond search stopped after" << search.visits()
                             << "steps and" << search.checks() << "payment checks for" << selected.size()
                             << "pearls and cost" << card.costType;
    }
    return found;
}

std::optional<DiamondAdjustments> findAutomaticDiamondAdjustments(const CharacterPtr& card,
                                                                  const PlayerPtr& seat,
                                                                  const QList<PearlPtr>& selected,
                                                                  const DiamondAdjustments& handSet)
{
    // A null card or seat gives no answer instead of a dereference.
    if (!card || !seat)
        return std::nullopt;
    return findAutomaticDiamondAdjustments(*card, *seat, selected, handSet);
}
