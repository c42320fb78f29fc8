// What the activation dialog derives from the card, the seat and the user's choices: the
// status line, the automatic diamond steps, the diamond count, the drop rule, the badges
// and the reclaim picker.

#include "support/card_fixtures.h"
#include "support/widgets_test_support.h"
#include "widgets/dialogs/activation_rules.h"

#include <QtTest>

using namespace card_fixtures;

namespace {

// Every card built here has id 100 and differs only in its cost type and optional red ability; the
// remaining CharacterSpec fields keep their defaults.
CharacterPtr card(const QString& cost, std::optional<QString> red = {})
{
    CharacterSpec spec;
    spec.id = 100;
    spec.costType = cost;
    spec.red = std::move(red);
    return character(spec);
}

// Builds a character that carries only a blue ability. The tests put these on a seat's activated
// list to switch on rules such as diamondMinusOne, twosAsDiamonds, onesAsEights or threesAsAny.
CharacterPtr blue(int id, const QString& ability)
{
    CharacterSpec spec;
    spec.id = id;
    spec.blue = ability;
    return character(spec);
}

// A seat with just a hand, a diamond count and activated characters; everything else in Seat keeps
// its default, so each test's outcome turns on these three alone.
PlayerPtr payer(QList<PearlPtr> hand, int diamonds, QList<CharacterPtr> activated = {})
{
    Seat spec;
    spec.hand = std::move(hand);
    spec.diamonds = diamonds;
    spec.activated = std::move(activated);
    return seat(spec);
}

} // namespace

// QTest::addColumn and QFETCH need their types registered with the meta-type system; without these
// declarations the tables that carry an ActivationStatus or an optional step would not compile.
Q_DECLARE_METATYPE(ActivationStatus)
Q_DECLARE_METATYPE(std::optional<int>)

class TestActivationRules : public QObject {
    Q_OBJECT

private slots:
    // Status texts are compared in English, and statusTexts switches back to English at the end of
    // each of its rows so later slots see it again.
    void initTestCase() { widgets_test::setLanguage(QStringLiteral("en")); }
    void status_data();
    void status();
    void automaticStepIsShownAndPaid();
    void dropsOnPearls();
    void dropOnAnEight_data();
    void dropOnAnEight();
    void extraDiamondCardWithoutDiamonds();
    void twoAsDiamondCountsOnceAfterItsStep();
    void twoAsDiamondDropBudget();
    void reclaimPicker();
    void otherRedAbilitiesHaveNoPicker_data();
    void otherRedAbilitiesHaveNoPicker();
    void valueBadges();
    void statusTexts_data();
    void statusTexts();
    void dialogMetrics_data();
    void dialogMetrics();
};

// Each row gives a cost type, pearl values in hand order, the selected pearl ids, manual steps as
// pearl id to step, the seat's diamonds, and the status and activatability the view must derive.
void TestActivationRules::status_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<DiamondAdjustments>("manual");
    QTest::addColumn<int>("diamonds");
    QTest::addColumn<ActivationStatus>("status");
    QTest::addColumn<bool>("canActivate");
    // Pearl ids are 1, 2, 3 ... in hand order.
    QTest::newRow("nothing selected")
        << "seq345" << QList<int>{3, 4, 5} << QList<int>{} << DiamondAdjustments{} << 0
        << ActivationStatus::NothingSelected << false;
    // Values 3, 4, 5, all selected, meet seq345 as they are, so no step and no diamond is needed
    // and the card can activate.
    QTest::newRow("exact run") << "seq345" << QList<int>{3, 4, 5} << QList<int>{1, 2, 3}
                               << DiamondAdjustments{} << 0 << ActivationStatus::Ready << true;
    // 3, 4, 7 cannot form 3, 4, 5 with no diamonds to spend, so the view reports the combination,
    // not the diamonds.
    QTest::newRow("no match") << "seq345" << QList<int>{3, 4, 7} << QList<int>{1, 2, 3}
                              << DiamondAdjustments{} << 0 << ActivationStatus::NoMatch << false;
    // Both pearls are 8; a manual +1 on pearl 1 would make it 9, which the view rejects as out of
    // range even though the two diamonds could pay for the step.
    QTest::newRow("a step past 8") << "seq88" << QList<int>{8, 8} << QList<int>{1, 2}
                                   << DiamondAdjustments{{1, 1}} << 2 << ActivationStatus::ValueOutOfRange
                                   << false;
    // A +1 on each of 2, 3, 4 does give 3, 4, 5, but three steps against one diamond leave two
    // short, so the status names the diamonds and not the combination.
    QTest::newRow("steps beyond the diamonds")
        << "seq345" << QList<int>{2, 3, 4} << QList<int>{1, 2, 3}
        << DiamondAdjustments{{1, 1}, {2, 1}, {3, 1}} << 1 << ActivationStatus::DiamondsShort << false;
}

// The hand is built so pearl i + 1 holds values[i], the id order the data rows rely on; none of
// these cards has a red ability, so the reclaim picker must stay hidden in every row.
void TestActivationRules::status()
{
    QFETCH(QString, cost);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, selected);
    QFETCH(DiamondAdjustments, manual);
    QFETCH(int, diamonds);
    QFETCH(ActivationStatus, status);
    QFETCH(bool, canActivate);
    QList<PearlPtr> hand;
    for (int i = 0; i < values.size(); ++i) {
        hand << pearl(i + 1, values[i]);
    }
    const ActivationView view =
        deriveActivationView(*card(cost), *payer(hand, diamonds), {.selection = selected, .manual = manual});
    QCOMPARE(view.status, status);
    QCOMPARE(view.canActivate, canActivate);
    QVERIFY(!view.showsReclaimPicker);
}

// Hand 3, 4, 4 with one diamond and no manual step: the view itself raises pearl 3 from 4 to 5 to
// complete seq345. It lists that +1 as an effective adjustment, shows it as the pearl's step and
// spends the diamond, leaving diamondCount at 1 − 1 = 0.
void TestActivationRules::automaticStepIsShownAndPaid()
{
    const PlayerPtr player = payer({pearl(1, 3), pearl(2, 4), pearl(3, 4)}, 1);
    const CharacterPtr c = card(QStringLiteral("seq345"));
    const ActivationChoices choices{.selection = {1, 2, 3}};
    const ActivationView view = deriveActivationView(*c, *player, choices);
    QVERIFY(view.canPay);
    QCOMPARE(view.status, ActivationStatus::Ready);
    QCOMPARE(view.effectiveAdjustments, (DiamondAdjustments{{3, 1}}));
    QCOMPARE(view.stepOn(3), 1);
    QCOMPARE(view.diamondCount, 0);
    QVERIFY(view.showsDiamondStack);
    // The payment carries the automatic step although choices.manual is empty, so it is built from
    // the view's effective adjustments and not from the manual ones alone.
    const ActivationPayment payment = activationPaymentOf(view, choices);
    QCOMPARE(payment.cardIds, (QList<int>{1, 2, 3}));
    QCOMPARE(payment.adjustments, (DiamondAdjustments{{3, 1}}));
    QVERIFY(!payment.redTarget);
}

// Hand 3, 5 with three diamonds against seq345; hand[0] is pearl id 1, value 3.
void TestActivationRules::dropsOnPearls()
{
    const PlayerPtr player = payer({pearl(1, 3), pearl(2, 5)}, 3);
    const CharacterPtr c = card(QStringLiteral("seq345"));
    ActivationChoices choices;
    // A drop on an unselected pearl selects it with +1.
    choices = droppedDiamond(*c, *player, choices, *player->hand[0]);
    QCOMPARE(choices.selection, QList<int>{1});
    QCOMPARE(choices.manual.value(1), 1);
    QCOMPARE(deriveActivationView(*c, *player, choices).stepOn(1), 1);
    // A second drop on it changes nothing.
    const ActivationChoices again = droppedDiamond(*c, *player, choices, *player->hand[0]);
    QCOMPARE(again.selection, choices.selection);
    QCOMPARE(again.manual, choices.manual);
    // A tap deselects it and its badge goes; the step is kept for the next selection.
    choices = toggledPearl(choices, 1);
    QVERIFY(choices.selection.isEmpty());
    // The manual +1 for id 1 is still stored after the deselection; stepOn reports it only while
    // the pearl is selected.
    QCOMPARE(deriveActivationView(*c, *player, choices).stepOn(1), 0);
    choices = toggledPearl(choices, 1);
    QCOMPARE(deriveActivationView(*c, *player, choices).stepOn(1), 1);
}

// Rows: whether the seat holds a diamondMinusOne ability, and what a drop on an 8 is expected to
// give, where an empty optional means the drop is refused.
void TestActivationRules::dropOnAnEight_data()
{
    QTest::addColumn<bool>("minusOne");
    QTest::addColumn<std::optional<int>>("step");
    QTest::newRow("with diamondMinusOne") << true << std::optional<int>(-1);
    QTest::newRow("without it nothing") << false << std::optional<int>();
}

// An 8 cannot take a +1 step. Against seq77 a drop on it yields −1 (8 to 7) only when the seat has
// diamondMinusOne; otherwise dropAdjustment gives nothing and droppedDiamond leaves the selection
// empty.
void TestActivationRules::dropOnAnEight()
{
    QFETCH(bool, minusOne);
    QFETCH(std::optional<int>, step);
    QList<CharacterPtr> activated;
    if (minusOne) {
        activated << blue(50, QStringLiteral("diamondMinusOne"));
    }
    const PlayerPtr player = payer({pearl(1, 8)}, 2, activated);
    const CharacterPtr c = card(QStringLiteral("seq77"));
    QCOMPARE(dropAdjustment(*c, *player, {}, *player->hand[0]), step);
    const ActivationChoices after = droppedDiamond(*c, *player, {}, *player->hand[0]);
    QCOMPARE(after.selection.isEmpty(), !step.has_value());
}

// With zero diamonds diamondCount is −1 before any pearl is chosen, so the seq222Diamond cost
// itself takes a diamond. Three 2s then match but stay DiamondsShort with the stack hidden, while
// one diamond on the same hand makes the same choice Ready.
void TestActivationRules::extraDiamondCardWithoutDiamonds()
{
    const PlayerPtr player = payer({pearl(1, 2), pearl(2, 2), pearl(3, 2)}, 0);
    const CharacterPtr c = card(QStringLiteral("seq222Diamond"));
    QCOMPARE(deriveActivationView(*c, *player, {}).diamondCount, -1);
    const ActivationView view = deriveActivationView(*c, *player, {.selection = {1, 2, 3}});
    QCOMPARE(view.status, ActivationStatus::DiamondsShort);
    QVERIFY(!view.showsDiamondStack);
    // payer(player->hand, 1) reuses the same pearl objects, so only the diamond count differs.
    QCOMPARE(deriveActivationView(*c, *payer(player->hand, 1), {.selection = {1, 2, 3}}).status,
             ActivationStatus::Ready);
}

void TestActivationRules::twoAsDiamondCountsOnceAfterItsStep()
{
    // Three 2s, two of them raised to 3 by hand: the steps cost two diamonds, and the one 2
    // left can stand for one. The payment check says no, and so must the status line: it is
    // the diamonds that are short, not the combination.
    const PlayerPtr player =
        payer({pearl(1, 2), pearl(2, 2), pearl(3, 2)}, 0, {blue(60, QStringLiteral("twosAsDiamonds"))});
    const CharacterPtr c = card(QStringLiteral("seq33"));
    const ActivationChoices choices{.selection = {1, 2, 3}, .manual = {{1, 1}, {2, 1}}};
    const ActivationView view = deriveActivationView(*c, *player, choices);
    QVERIFY(!view.canPay);
    QCOMPARE(view.status, ActivationStatus::DiamondsShort);
    // The count is own diamonds plus the one 2 still worth a diamond, minus the two steps: 0 + 1 −
    // 2 = −1.
    QCOMPARE(view.diamondCount, 0 + 1 - 2);
    // A 2 counts only while it still is a 2 after its step.
    QCOMPARE(diamondFromTwos(true, player->hand, {{1, 1}, {2, 1}}), 1);
    QCOMPARE(diamondFromTwos(true, player->hand, {{1, 1}, {2, 1}, {3, 1}}), 0);
    // With the ability off no 2 counts, whatever the hand.
    QCOMPARE(diamondFromTwos(false, player->hand, {}), 0);
    // With one diamond of its own the same choice pays: one step from the diamond, one from
    // the 2 (the third pearl is taken as that diamond).
    const ActivationView paid = deriveActivationView(*c, *payer(player->hand, 1, player->activated), choices);
    QVERIFY(paid.canPay);
    // One own diamond plus the 2 left over, against two steps: 1 + 1 − 2 = 0.
    QCOMPARE(paid.diamondCount, 0);
}

void TestActivationRules::twoAsDiamondDropBudget()
{
    // No diamonds of its own: a drop that turns the only 2 into a 3 would leave nothing to
    // pay the step with, so it is refused; with another 2 chosen it is accepted.
    const QList<CharacterPtr> ability{blue(60, QStringLiteral("twosAsDiamonds"))};
    const PlayerPtr lone = payer({pearl(1, 2)}, 0, ability);
    const CharacterPtr c = card(QStringLiteral("seq33"));
    // The only 2 is the pearl being raised, so after the +1 no 2 remains to stand for the diamond,
    // and dropAdjustment gives an empty optional.
    QCOMPARE(dropAdjustment(*c, *lone, {}, *lone->hand[0]), std::optional<int>());
    const PlayerPtr two = payer({pearl(1, 2), pearl(2, 2)}, 0, ability);
    // Pearl 2 is selected and unstepped, so it still counts as a diamond and pays for the +1 on
    // pearl 1.
    QCOMPARE(dropAdjustment(*c, *two, {.selection = {2}}, *two->hand[0]), std::optional<int>(1));
    // The stack is offered with no diamonds when the hand holds a 2.
    QVERIFY(deriveActivationView(*c, *lone, {}).showsDiamondStack);
    // A lone selected 2 with no step adds one to the count: 0 own + 1 = 1.
    QCOMPARE(deriveActivationView(*c, *lone, {.selection = {1}}).diamondCount, 1);
}

void TestActivationRules::reclaimPicker()
{
    // Hand 3, 4, 5, 6 with no diamonds, and the card's red ability is reclaimPearl.
    const PlayerPtr player = payer({pearl(1, 3), pearl(2, 4), pearl(3, 5), pearl(4, 6)}, 0);
    const CharacterPtr c = card(QStringLiteral("seq345"), QStringLiteral("reclaimPearl"));
    ActivationChoices choices{.selection = {1, 2}};
    ActivationView view = deriveActivationView(*c, *player, choices);
    QVERIFY(!view.showsReclaimPicker); // only once the choice pays
    QCOMPARE(view.status, ActivationStatus::NoMatch);
    // Adding pearl 3 completes 3, 4, 5, so the picker appears, but activation waits on a reclaim
    // choice.
    choices.selection << 3;
    view = deriveActivationView(*c, *player, choices);
    QVERIFY(view.showsReclaimPicker);
    QCOMPARE(view.status, ActivationStatus::ReclaimMissing);
    QVERIFY(!view.canActivate);
    // Choosing pearl 2 makes the status Ready and puts the choice into the payment as a JSON
    // object holding its pearlId.
    choices.reclaimPearl = 2;
    view = deriveActivationView(*c, *player, choices);
    QCOMPARE(view.status, ActivationStatus::Ready);
    QCOMPARE(activationPaymentOf(view, choices).redTarget, (QJsonObject{{"pearlId", 2}}));
    // The chosen pearl leaves the payment while it still pays (6 is taken instead): the
    // reclaim pearl must be chosen again.
    const PlayerPtr wide = payer({pearl(1, 3), pearl(2, 4), pearl(3, 5), pearl(4, 4)}, 0);
    // Values here are 3, 4, 5, 4. Deselecting pearl 2 leaves ids 1, 3, 4 with values 3, 5, 4,
    // which still pay seq345, while the stored reclaim id 2 no longer stands.
    ActivationChoices swapped{.selection = {1, 2, 3, 4}, .reclaimPearl = 2};
    swapped = toggledPearl(swapped, 2);
    view = deriveActivationView(*c, *wide, swapped);
    QVERIFY(view.canPay);
    QCOMPARE(view.status, ActivationStatus::ReclaimMissing);
    QVERIFY(!view.canActivate);
}

// Red ability ids other than reclaimPearl, one per row.
void TestActivationRules::otherRedAbilitiesHaveNoPicker_data()
{
    QTest::addColumn<QString>("red");
    QTest::newRow("peek") << "peekOpponentHand";
    QTest::newRow("give") << "giveOpponentPortalCharacter";
    QTest::newRow("discard") << "discardOpponentPortalCharacter";
}

// Each of these on a paying seq345 choice leaves the card activatable at once, with no picker and
// no redTarget in the payment.
void TestActivationRules::otherRedAbilitiesHaveNoPicker()
{
    QFETCH(QString, red);
    const PlayerPtr player = payer({pearl(1, 3), pearl(2, 4), pearl(3, 5)}, 0);
    const ActivationChoices choices{.selection = {1, 2, 3}};
    const ActivationView view = deriveActivationView(*card(QStringLiteral("seq345"), red), *player, choices);
    QVERIFY(view.canActivate);
    QVERIFY(!view.showsReclaimPicker);
    QVERIFY(!activationPaymentOf(view, choices).redTarget);
}

// Hand 1, 3, 2 with two diamonds and the onesAsEights and threesAsAny abilities. The readsAs
// checks are asked of the view, which knows the seat's abilities and steps, not of the pearl
// alone.
void TestActivationRules::valueBadges()
{
    const PlayerPtr player =
        payer({pearl(1, 1), pearl(2, 3), pearl(3, 2)}, 2,
              {blue(70, QStringLiteral("onesAsEights")), blue(71, QStringLiteral("threesAsAny"))});
    const CharacterPtr c = card(QStringLiteral("seq88"));
    const ActivationView plain = deriveActivationView(*c, *player, {});
    QVERIFY(plain.readsAsEight(*player->hand[0]));
    QVERIFY(plain.readsAsAny(*player->hand[1]));
    // The 2 reads as any value only once it has a step.
    QVERIFY(!plain.readsAsAny(*player->hand[2]));
    // A 2 stepped up to 3 reads as any value too.
    const ActivationView stepped = deriveActivationView(*c, *player, {.selection = {3}, .manual = {{3, 1}}});
    QVERIFY(stepped.readsAsAny(*player->hand[2]));
    // A fixed wild 3 on the seat turns "threesAsAny" off for the hand.
    CharacterSpec wild;
    wild.id = 72;
    // wildFixed(3) gives the character a wild value fixed at 3.
    wild.wild = wildFixed(3);
    const PlayerPtr fixed =
        payer(player->hand, 2, {blue(71, QStringLiteral("threesAsAny")), character(wild)});
    // Same hand and threesAsAny, plus that fixed wild: the 3 in hand no longer reads as any, and
    // the view lists one wild pearl.
    QVERIFY(!deriveActivationView(*c, *fixed, {}).readsAsAny(*player->hand[1]));
    QCOMPARE(deriveActivationView(*c, *fixed, {}).wildPearls.size(), 1);
}

// Rows pair a language and a status with the exact text expected when the cost is given as 3,4,5;
// of these rows only the NothingSelected and NoMatch texts show the cost.
void TestActivationRules::statusTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<ActivationStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("en need") << "en" << ActivationStatus::NothingSelected
                             << "Condition not met: Select cost pearls. Need: 3,4,5";
    QTest::newRow("ko mismatch") << "ko" << ActivationStatus::NoMatch
                                 << "조건 미충족: 선택한 진주 조합이 비용(3,4,5)과 맞지 않습니다.";
    QTest::newRow("ja ready") << "ja" << ActivationStatus::Ready << "発動可能";
    QTest::newRow("zh short") << "zh" << ActivationStatus::DiamondsShort << "条件未满足：钻石不足。";
}

void TestActivationRules::statusTexts()
{
    QFETCH(QString, language);
    QFETCH(ActivationStatus, status);
    QFETCH(QString, text);
    widgets_test::setLanguage(language);
    // The cost comes in already formatted, and the expected texts carry it unchanged.
    QCOMPARE(activationStatusText(status, QStringLiteral("3,4,5")), text);
    widgets_test::setLanguage(QStringLiteral("en"));
}

// Window size to dialog, pearl and picture widths: under 520 wide the narrow set 420, 68, 86
// applies, from 520 the set 640, 84, 130. At 1920 × 1080 each is scaled by 1.5, to 960, 126 and
// 195.
void TestActivationRules::dialogMetrics_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("pearl");
    QTest::addColumn<double>("picture");
    QTest::newRow("narrow") << QSize(500, 800) << 420.0 << 68.0 << 86.0;
    QTest::newRow("just under 520") << QSize(519, 800) << 420.0 << 68.0 << 86.0;
    QTest::newRow("520 is not narrow") << QSize(520, 800) << 640.0 << 84.0 << 130.0;
    QTest::newRow("desktop") << QSize(1000, 700) << 640.0 << 84.0 << 130.0;
    QTest::newRow("large") << QSize(1920, 1080) << 960.0 << 126.0 << 195.0;
}

void TestActivationRules::dialogMetrics()
{
    QFETCH(QSize, window);
    QFETCH(double, width);
    QFETCH(double, pearl);
    QFETCH(double, picture);
    const ActivationDialogMetrics metrics = activationDialogMetrics(window);
    QCOMPARE(metrics.dialogWidth, width);
    QCOMPARE(metrics.pearlWidth, pearl);
    QCOMPARE(metrics.pictureWidth, picture);
}

// QTEST_MAIN supplies main and runs the private slots in declaration order; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestActivationRules)
#include "tst_activation_rules.moc"
