/*
 * Works out what the activation dialog shows from the card, the paying player and the user's
 * choices, as pure functions the dialog calls again after each tap, drop or reclaim pick.
 * deriveActivationView does the core work. It puts the selection in hand order, merges the manual
 * diamond steps with any the logic layer finds automatically, asks the payment check whether the
 * cost is met, and then picks exactly one status. dropAdjustment and droppedDiamond rebuild that
 * view to decide what a dropped diamond does, while toggledPearl only flips the selection.
 * activationPaymentOf turns a view into what Activate hands on, and the metrics and status text
 * supply the sizes and the localized line.
 */
#include "widgets/dialogs/activation_rules.h"

#include "l10n/app_localizations.h"
#include "logic/diamond_adjustments.h"
#include "logic/payment_check.h"
#include "widgets/kit/scale.h"

#include <cstdlib>

namespace {

// Null entries are skipped, and a card without a blue ability never equals `code`, so only a card
// whose ability matches makes this true.
bool hasActivatedBlue(const PlayerState& player, const QString& code)
{
    for (const CharacterPtr& card : player.activated) {
        if (card && card->blueAbility == code) {
            return true;
        }
    }
    return false;
}

// Only an activated card with a wild pearl of type "fixed" and value 3 counts; such a card
// switches threesAsAny off below.
bool hasFixedWildThree(const PlayerState& player)
{
    for (const CharacterPtr& card : player.activated) {
        if (card && card->wildPearl &&
            card->wildPearl->value(QStringLiteral("type")).toString() == QLatin1String("fixed") &&
            card->wildPearl->value(QStringLiteral("value")).toInt() == 3) {
            return true;
        }
    }
    return false;
}

// The loop walks the hand, not the selection, so the result follows hand order. Selected ids not
// in the hand are dropped, and an id listed twice yields one entry.
QList<PearlPtr> selectedInHandOrder(const PlayerState& player, const QList<int>& selection)
{
    QList<PearlPtr> selected;
    for (const PearlPtr& pearl : player.hand) {
        if (pearl && selection.contains(pearl->id)) {
            selected << pearl;
        }
    }
    return selected;
}

// Each step costs its absolute value in diamonds, so steps {+1, -1} on two pearls cost 2.
int stepsCost(const DiamondAdjustments& steps)
{
    int used = 0;
    for (int step : steps) {
        used += std::abs(step);
    }
    return used;
}

} // namespace

// The check reads the value after the step, so a 2 with step -1 reads as 1 and gets the 8 badge
// when onesAsEights is on.
bool ActivationView::readsAsEight(const PearlCard& pearl) const
{
    return onesAsEights && pearl.value + stepOn(pearl.id) == 1;
}

bool ActivationView::readsAsAny(const PearlCard& pearl) const
{
    return threesAsAny && pearl.value + stepOn(pearl.id) == 3;
}

// The result is at most 1 however many chosen pearls read 2. A pearl with no step counts as 0, so
// a 1 stepped +1 also counts.
int diamondFromTwos(bool twosAsDiamonds, const QList<PearlPtr>& chosen, const DiamondAdjustments& steps)
{
    if (!twosAsDiamonds) {
        return 0;
    }
    for (const PearlPtr& pearl : chosen) {
        if (pearl && pearl->value + steps.value(pearl->id, 0) == 2) {
            return 1;
        }
    }
    return 0;
}

ActivationView deriveActivationView(const CharacterCard& card, const PlayerState& player,
                                    const ActivationChoices& choices)
{
    ActivationView view;
    view.selectedPearls = selectedInHandOrder(player, choices.selection);
    // Only the manual steps of selected pearls enter the base. A step left on a deselected pearl
    // stays in the choices but is ignored here.
    DiamondAdjustments base;
    for (const PearlPtr& pearl : view.selectedPearls) {
        const int step = choices.manual.value(pearl->id, 0);
        if (step != 0) {
            base.insert(pearl->id, step);
        }
    }
    view.minusOneAllowed = hasActivatedBlue(player, QStringLiteral("diamondMinusOne"));
    // When the logic layer finds no automatic adjustment, the manual steps stand unchanged.
    view.effectiveAdjustments =
        findAutomaticDiamondAdjustments(card, player, view.selectedPearls, base).value_or(base);
    // A "seq222Diamond" cost consumes one diamond on top of the steps; the code is compared after
    // trimming whitespace.
    view.extraDiamond = card.costType.trimmed() == QLatin1String("seq222Diamond");
    view.usedDiamonds = stepsCost(view.effectiveAdjustments) + (view.extraDiamond ? 1 : 0);
    view.canPay = canPayActivationCost(card, player, view.selectedPearls, view.effectiveAdjustments);

    const bool reclaim = card.redAbility == QLatin1String("reclaimPearl");
    // redTarget is set from any existing pick; targetReady below decides whether that pick is
    // among the chosen pearls.
    if (reclaim && choices.reclaimPearl) {
        view.redTarget = QJsonObject{{QStringLiteral("pearlId"), *choices.reclaimPearl}};
    }
    view.targetReady = true;
    // With a reclaim ability and pearls chosen, the target is ready only when the pick is one of
    // them. With nothing chosen, targetReady stays true.
    if (reclaim && !view.selectedPearls.isEmpty()) {
        view.targetReady = false;
        for (const PearlPtr& pearl : view.selectedPearls) {
            if (choices.reclaimPearl == pearl->id) {
                view.targetReady = true;
            }
        }
    }
    view.onesAsEights = hasActivatedBlue(player, QStringLiteral("onesAsEights"));
    // A fixed wild three among the activated cards turns the "?" reading of threes off even when
    // threesAsAny is active.
    view.threesAsAny = hasActivatedBlue(player, QStringLiteral("threesAsAny")) && !hasFixedWildThree(player);
    view.wildPearls = collectActivatedWildPearls(player);
    view.twosAsDiamonds = hasActivatedBlue(player, QStringLiteral("twosAsDiamonds"));

    const int fromTwos = diamondFromTwos(view.twosAsDiamonds, view.selectedPearls, view.effectiveAdjustments);
    // The checks run in order. A payable choice without a reclaim pick gives ReclaimMissing. An
    // unpayable choice is tested for an empty selection, then a value out of range, then a diamond
    // shortage, else NoMatch. Example: 2 diamonds, steps costing 2, an extra diamond, and one
    // chosen pearl reading 2 with twosAsDiamonds gives 2+1 < 3 false, so NoMatch.
    if (view.canPay && !view.targetReady) {
        view.status = ActivationStatus::ReclaimMissing;
    } else if (!view.canPay) {
        bool outOfRange = false;
        for (const PearlPtr& pearl : view.selectedPearls) {
            const int value = pearl->value + view.effectiveAdjustments.value(pearl->id, 0);
            // Values after their step must lie in 1..8; an 8 stepped +1 reads 9 and sets the flag.
            outOfRange = outOfRange || value < 1 || value > 8;
        }
        if (view.selectedPearls.isEmpty()) {
            view.status = ActivationStatus::NothingSelected;
        } else if (outOfRange) {
            view.status = ActivationStatus::ValueOutOfRange;
        } else if (player.diamonds + fromTwos < view.usedDiamonds) {
            view.status = ActivationStatus::DiamondsShort;
        } else {
            view.status = ActivationStatus::NoMatch;
        }
    } else {
        view.status = ActivationStatus::Ready;
    }

    // This goes negative when the steps cost more than is owned: 1 diamond with steps {+1, +1}
    // gives -1.
    view.diamondCount = player.diamonds + fromTwos - view.usedDiamonds;
    bool handHasTwo = false;
    for (const PearlPtr& pearl : player.hand) {
        handHasTwo = handHasTwo || (pearl && pearl->value == 2);
    }
    // The stack shows whenever diamonds are owned, or when a 2 anywhere in the hand could count as
    // one, chosen or not.
    view.showsDiamondStack = player.diamonds > 0 || (view.twosAsDiamonds && handHasTwo);
    view.showsReclaimPicker = view.canPay && reclaim;
    view.canActivate = view.canPay && view.targetReady;
    return view;
}

std::optional<int> dropAdjustment(const CharacterCard& card, const PlayerState& player,
                                  const ActivationChoices& choices, const PearlCard& pearl)
{
    // The view is built from the choices before the drop, so usedDiamonds excludes the step being
    // tried.
    const ActivationView view = deriveActivationView(card, player, choices);
    QList<int> options{1};
    if (view.minusOneAllowed) {
        options << -1;
    }
    // The pearl counts as chosen for the budget: the drop selects it.
    QList<PearlPtr> chosen = view.selectedPearls;
    bool listed = false;
    for (const PearlPtr& p : chosen) {
        listed = listed || p->id == pearl.id;
    }
    if (!listed) {
        chosen << std::make_shared<const PearlCard>(PearlCard{.id = pearl.id, .value = pearl.value});
    }
    // The manual step already on this pearl goes to the check alongside each option, since a
    // second drop replaces it.
    const int current = choices.manual.value(pearl.id, 0);
    // +1 is tried first, so a drop gives -1 only when +1 is refused. The budget counts twos with
    // the option applied: a 1 stepped +1 reads 2 and can add a diamond.
    for (int option : options) {
        DiamondAdjustments steps = view.effectiveAdjustments;
        steps.insert(pearl.id, option);
        const int available = player.diamonds + diamondFromTwos(view.twosAsDiamonds, chosen, steps);
        if (canSelectDiamondAdjustment(available, view.minusOneAllowed, current, option, pearl.value,
                                       view.usedDiamonds)) {
            return option;
        }
    }
    return std::nullopt;
}

ActivationChoices toggledPearl(ActivationChoices choices, int pearlId)
{
    // removeAll also clears any duplicate ids. The pearl's manual step is left in place, so
    // selecting the pearl again restores it.
    if (choices.selection.contains(pearlId)) {
        choices.selection.removeAll(pearlId);
    } else {
        choices.selection << pearlId;
    }
    return choices;
}

ActivationChoices droppedDiamond(const CharacterCard& card, const PlayerState& player,
                                 ActivationChoices choices, const PearlCard& pearl)
{
    const std::optional<int> step = dropAdjustment(card, player, choices, pearl);
    if (!step) {
        return choices;
    }
    // A drop also selects the pearl. insert overwrites, so a second drop replaces the step instead
    // of adding to it.
    if (!choices.selection.contains(pearl.id)) {
        choices.selection << pearl.id;
    }
    choices.manual.insert(pearl.id, *step);
    return choices;
}

ActivationPayment activationPaymentOf(const ActivationView& view, const ActivationChoices& choices)
{
    // cardIds keep selection order, not hand order. The adjustments include automatic steps as
    // well as manual ones.
    return ActivationPayment{
        .cardIds = choices.selection, .adjustments = view.effectiveAdjustments, .redTarget = view.redTarget};
}

ActivationDialogMetrics activationDialogMetrics(const QSize& window)
{
    const double s = dialogScaleFor(QSizeF(window));
    // A window 500 wide is narrow, giving a dialog 420·s wide and pearls 68·s wide.
    const bool narrow = window.width() < 520;
    return ActivationDialogMetrics{.scale = s,
                                   .narrow = narrow,
                                   .dialogWidth = (narrow ? 420 : 640) * s,
                                   .pearlWidth = (narrow ? 68 : 84) * s,
                                   .pictureWidth = (narrow ? 86 : 130) * s};
}

QString activationStatusText(ActivationStatus status, const QString& label)
{
    // Only NothingSelected and NoMatch show the cost label.
    switch (status) {
    case ActivationStatus::ReclaimMissing:
        return tr4(QStringLiteral("조건 미충족: 회수할 진주를 선택해 주세요."),
                   QStringLiteral("Condition not met: Please select a pearl to reclaim."),
                   QStringLiteral("条件未達成: 回収する真珠を選択してください。"),
                   QStringLiteral("条件未满足：请选择要回收的珍珠。"));
    case ActivationStatus::NothingSelected:
        return tr4(QStringLiteral("조건 미충족: 비용 진주를 선택해 주세요. 필요: ") + label,
                   QStringLiteral("Condition not met: Select cost pearls. Need: ") + label,
                   QStringLiteral("条件未達成: コストの真珠を選択してください。必要: ") + label,
                   QStringLiteral("条件未满足：请选择费用珍珠。需要：") + label);
    case ActivationStatus::ValueOutOfRange:
        return tr4(QStringLiteral("조건 미충족: 다이아 적용 후 진주 값은 1~8이어야 합니다."),
                   QStringLiteral("Condition not met: Pearl value after diamond must be 1-8."),
                   QStringLiteral("条件未達成: ダイヤ適用後の真珠値は1〜8である必要があります。"),
                   QStringLiteral("条件未满足：应用钻石后的珍珠值必须为1到8。"));
    case ActivationStatus::DiamondsShort:
        return tr4(QStringLiteral("조건 미충족: 사용할 다이아몬드가 부족합니다."),
                   QStringLiteral("Condition not met: Not enough diamonds."),
                   QStringLiteral("条件未達成: ダイヤが足りません。"),
                   QStringLiteral("条件未满足：钻石不足。"));
    case ActivationStatus::NoMatch:
        return tr4(QStringLiteral("조건 미충족: 선택한 진주 조합이 비용(") + label +
                       QStringLiteral(")과 맞지 않습니다."),
                   QStringLiteral("Condition not met: Combination doesn't match cost (") + label +
                       QStringLiteral(")."),
                   QStringLiteral("条件未達成: 選択した真珠の組み合わせがコスト(") + label +
                       QStringLiteral(")と一致しません。"),
                   QStringLiteral("条件未满足：所选珍珠组合与费用(") + label + QStringLiteral(")不匹配。"));
    case ActivationStatus::Ready:
        return tr4(QStringLiteral("활성화 가능"), QStringLiteral("Ready to activate"),
                   QStringLiteral("発動可能"), QStringLiteral("可以激活"));
    }
    // Reached only for a value outside the enumerators.
    return {};
}
