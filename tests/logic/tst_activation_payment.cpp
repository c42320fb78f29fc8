/*
 * Tests the activation-cost payment logic: whether a chosen set of pearls, per-pearl diamond
 * steps, diamonds, blue abilities and wild pearls can pay a character's cost code, and which steps
 * the automatic search proposes. The helpers at the top build shared const cards, pearls numbered
 * 1, 2, 3, ... and seats, so each row reads as plain value lists. Each data-driven slot pairs an
 * X_data table with an X slot that fetches one row and checks it. Most checks run both the bounded
 * functions from game_logic.h and the plain enumeration from the reference header, and a seeded
 * random sweep compares the two over thousands of cases. Timing and give-up tests guard against
 * searches that grow without bound.
 */
#include "logic/game_logic.h"
#include "tst_activation_payment_reference.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <climits>

using Steps = QMap<int, int>;
using Values = QList<int>;

namespace {

// Builds one pearl as a shared const PearlCard, so it can go straight into the QList<PearlPtr> the
// payment functions take; the id is what step maps are keyed by.
PearlPtr pearl(int id, int value)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value});
}

// Pearls with the given values and ids 1, 2, 3, ...
QList<PearlPtr> pearlsOf(const Values& values)
{
    QList<PearlPtr> pearls;
    // Ids start at 1 so that index i of a step list built by stepsOf refers to the same pearl as
    // index i of the value list.
    for (qsizetype i = 0; i < values.size(); ++i)
        pearls.append(pearl(int(i) + 1, values[i]));
    return pearls;
}

// Steps for pearls 1, 2, 3, ... (0 leaves the pearl out of the map).
Steps stepsOf(const Values& steps)
{
    Steps map;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // A zero is left out rather than stored, so a list of all zeros gives an empty map; the
        // automatic rows expect zero steps to come back dropped in the same way.
        if (steps[i] != 0)
            map.insert(int(i) + 1, steps[i]);
    }
    return map;
}

// Builds a character with only a cost code, an optional blue ability and an optional wild pearl
// description; all other CharacterCard fields keep their defaults.
CharacterPtr character(const QString& cost, std::optional<QString> blue = {},
                       std::optional<QJsonObject> wild = {})
{
    return std::make_shared<const CharacterCard>(
        CharacterCard{.costType = cost, .blueAbility = blue, .wildPearl = wild});
}

// The three wild pearl shapes the tests use: "fixed" carries one "value", "any" carries nothing,
// and "choice" carries a "values" array that may hold non-numbers on purpose.
QJsonObject fixedWild(int value)
{
    return {{"type", "fixed"}, {"value", value}};
}
QJsonObject anyWild()
{
    return {{"type", "any"}};
}
QJsonObject choiceWild(const QJsonArray& values)
{
    return {{"type", "choice"}, {"values", values}};
}

// A seat whose activated characters carry the given blue abilities and wild pearls.
PlayerPtr seat(int diamonds, const QStringList& abilities = {}, const QJsonArray& wilds = {})
{
    // Each ability and each wild pearl sits on its own activated character with cost "seq2",
    // abilities first and wilds after, so the wild pearls keep the order of the given array;
    // collectWildPearls compares them by index.
    QList<CharacterPtr> activated;
    for (const QString& ability : abilities)
        activated.append(character("seq2", ability));
    for (const QJsonValue& wild : wilds)
        activated.append(character("seq2", {}, wild.toObject()));
    // Only the activated list and the diamond count are set; every other PlayerState field keeps
    // its default.
    return std::make_shared<const PlayerState>(PlayerState{.activated = activated, .diamonds = diamonds});
}

// Ability names as they appear in a character's blueAbility; the rows put them on a seat through
// seat().
const QString kMinus = QStringLiteral("diamondMinusOne");
const QString kTwos = QStringLiteral("twosAsDiamonds");
const QString kThrees = QStringLiteral("threesAsAny");
const QString kOnes = QStringLiteral("onesAsEights");

// Renders one random case as a single line for QVERIFY2 failure messages; steps come out in key
// order because QMap iterates sorted by pearl id.
QString describe(const QString& cost, const Values& values, const Steps& steps, int diamonds,
                 const QStringList& abilities, const QJsonArray& wilds)
{
    QStringList stepTexts;
    for (auto it = steps.cbegin(); it != steps.cend(); ++it)
        stepTexts.append(QString("%1:%2").arg(it.key()).arg(it.value()));
    QStringList valueTexts;
    for (int v : values)
        valueTexts.append(QString::number(v));
    QStringList wildTexts;
    for (const QJsonValue& w : wilds)
        wildTexts.append(QString::fromUtf8(QJsonDocument(w.toObject()).toJson(QJsonDocument::Compact)));
    // The multi-argument arg() calls fill several placeholders in one pass, so text inserted for
    // %1 to %3 or %5 to %6 is not scanned again for further placeholders; diamonds fills %4 in
    // between.
    return QString("cost %1 pearls [%2] steps {%3} diamonds %4 abilities [%5] wilds [%6]")
        .arg(cost, valueTexts.join(','), stepTexts.join(','))
        .arg(diamonds)
        .arg(abilities.join(','), wildTexts.join(' '));
}

} // namespace

// Qt Test class whose private slots run in declaration order; each X_data slot defines named rows
// and the matching X slot receives them through QFETCH.
class TestActivationPayment : public QObject {
    Q_OBJECT

private slots:
    // Rows give pearl values and a step list aligned by index with them (0 means no step), the
    // seat's diamonds, its blue abilities, its wild pearls and whether the cost can be paid.
    void canPay_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<Values>("pearls");
        QTest::addColumn<Values>("steps");
        QTest::addColumn<int>("diamonds");
        QTest::addColumn<QStringList>("abilities");
        QTest::addColumn<QJsonArray>("wilds");
        QTest::addColumn<bool>("payable");
        const QStringList none;
        const QJsonArray noWilds;

        // Diamond steps.
        QTest::newRow("-1 with diamondMinusOne")
            << "seq345" << Values{3, 4, 6} << Values{0, 0, -1} << 1 << QStringList{kMinus} << noWilds << true;
        // The ability is what allows a -1: the same row with one diamond but without
        // diamondMinusOne is not payable.
        QTest::newRow("-1 without diamondMinusOne")
            << "seq345" << Values{3, 4, 6} << Values{0, 0, -1} << 1 << none << noWilds << false;
        QTest::newRow("-1 with no diamond") << "seq345" << Values{3, 4, 6} << Values{0, 0, -1} << 0
                                            << QStringList{kMinus} << noWilds << false;
        // 3, 4, 4 does not match seq345 as is; the next row raises the third pearl to 5, which
        // costs the one diamond and pays.
        QTest::newRow("3, 4, 4 unadjusted")
            << "seq345" << Values{3, 4, 4} << Values{} << 1 << none << noWilds << false;
        QTest::newRow("3, 4, 4 third +1")
            << "seq345" << Values{3, 4, 4} << Values{0, 0, 1} << 1 << none << noWilds << true;
        QTest::newRow("+1 with no diamond")
            << "seq345" << Values{3, 4, 4} << Values{0, 0, 1} << 0 << none << noWilds << false;
        // Each non-zero step costs one diamond: raising 2 to 3 and 4 to 5 needs two, so one
        // diamond falls short and two suffice.
        QTest::newRow("two steps, one diamond")
            << "seq345" << Values{2, 4, 4} << Values{1, 0, 1} << 1 << none << noWilds << false;
        QTest::newRow("two steps, two diamonds")
            << "seq345" << Values{2, 4, 4} << Values{1, 0, 1} << 2 << none << noWilds << true;
        // Raising the 8 would give a 9, so the step is refused even with five diamonds; the next
        // row is the same for lowering a 1 to 0.
        QTest::newRow("+1 on an 8 leaves 1..8")
            << "sumCards10" << Values{1, 8} << Values{0, 1} << 5 << none << noWilds << false;
        QTest::newRow("-1 on a 1 leaves 1..8") << "sumCards10" << Values{1, 8, 2} << Values{-1, 0, 0} << 5
                                               << QStringList{kMinus} << noWilds << false;
        // Steps other than -1, 0 and +1 are refused outright: 3 + 2 = 5 would complete 3, 4, 5 but
        // the row is not payable.
        QTest::newRow("step +2") << "seq345" << Values{3, 4, 3} << Values{0, 0, 2} << 5 << none << noWilds
                                 << false;
        QTest::newRow("step -2") << "seq345" << Values{3, 4, 7} << Values{0, 0, -2} << 5
                                 << QStringList{kMinus} << noWilds << false;
        // A diamond count of INT_MAX must still compare correctly with the one diamond needed, so
        // the budget arithmetic may not overflow.
        QTest::newRow("many diamonds, no overflow")
            << "seq345" << Values{3, 4, 4} << Values{0, 0, 1} << INT_MAX << none << noWilds << true;

        // Twos as diamonds.
        QTest::newRow("a 2 pays the step") << "seq345" << Values{3, 4, 4, 2} << Values{0, 0, 1, 0} << 0
                                           << QStringList{kTwos} << noWilds << true;
        // Without twosAsDiamonds the 2 is just a pearl that does not fit, and with no seat
        // diamonds the step cannot be paid.
        QTest::newRow("a 2 pays nothing without the ability")
            << "seq345" << Values{3, 4, 4, 2} << Values{0, 0, 1, 0} << 0 << none << noWilds << false;
        // At most one 2 is read as a diamond: with two 2s and the step needing one diamond, the
        // second 2 is left over and the payment fails.
        QTest::newRow("two 2s are still one diamond")
            << "seq345" << Values{3, 4, 4, 2, 2} << Values{0, 0, 1, 0, 0} << 0 << QStringList{kTwos}
            << noWilds << false;
        // When the code needs 2s, they are used as values rather than spent as diamonds.
        QTest::newRow("2s kept as values first")
            << "seq22" << Values{2, 2} << Values{} << 0 << QStringList{kTwos} << noWilds << true;
        // The step is applied before the 2 is read as a diamond: the seat's own diamond pays the
        // -1 that turns the fourth pearl 3 into a 2, and that 2 then pays the +1 that turns the
        // third pearl 4 into 5.
        QTest::newRow("a 3 stepped to 2 is a 2") << "seq345" << Values{3, 4, 4, 3} << Values{0, 0, 1, -1} << 1
                                                 << QStringList{kTwos, kMinus} << noWilds << true;
        // Raising the 2 to 3 uses the seat's only diamond and the pearl is then no 2, so the +1 on
        // the third pearl is left unpaid.
        QTest::newRow("a 2 stepped to 3 is no 2") << "seq345" << Values{3, 4, 4, 2} << Values{0, 0, 1, 1} << 1
                                                  << QStringList{kTwos} << noWilds << false;

        // The extra diamond of seq222Diamond.
        QTest::newRow("seq222Diamond, no diamond")
            << "seq222Diamond" << Values{2, 2, 2} << Values{} << 0 << none << noWilds << false;
        // seq222Diamond wants a diamond on top of the three 2s: none fails and one pays.
        QTest::newRow("seq222Diamond, one diamond")
            << "seq222Diamond" << Values{2, 2, 2} << Values{} << 1 << none << noWilds << true;
        // With twosAsDiamonds a fourth 2 can stand for that extra diamond, so no seat diamond is
        // needed.
        QTest::newRow("seq222Diamond, a fourth 2 as the diamond")
            << "seq222Diamond" << Values{2, 2, 2, 2} << Values{} << 0 << QStringList{kTwos} << noWilds
            << true;
        // Raising the 1 to 2 costs one diamond and the extra costs another, so one diamond fails
        // and two pay.
        QTest::newRow("seq222Diamond, step and extra")
            << "seq222Diamond" << Values{2, 2, 1} << Values{0, 0, 1} << 1 << none << noWilds << false;
        QTest::newRow("seq222Diamond, step and extra paid")
            << "seq222Diamond" << Values{2, 2, 1} << Values{0, 0, 1} << 2 << none << noWilds << true;
        QTest::newRow("seq222Diamond with white space")
            << " seq222Diamond " << Values{2, 2, 2} << Values{} << 0 << none << noWilds << false;

        // Wild pearls.
        QTest::newRow("wild pearl stays out")
            << "seq33" << Values{3, 3} << Values{} << 0 << none << QJsonArray{fixedWild(5)} << true;
        // The missing 5 of 3, 4, 5 comes from the fixed wild pearl; in the row above, a wild pearl
        // that is not needed simply stays out.
        QTest::newRow("fixed wild completes")
            << "seq345" << Values{3, 4} << Values{} << 0 << none << QJsonArray{fixedWild(5)} << true;
        // A choice wild can only take one of its listed values, and neither 1 nor 8 completes 3,
        // 4, 5.
        QTest::newRow("choice 1/8 cannot be 5")
            << "seq345" << Values{3, 4} << Values{} << 0 << none << QJsonArray{choiceWild({1, 8})} << false;
        // The list still yields a 5: 5.9 is truncated to 5 and the text "x" is skipped, as the
        // wildPearlOptions rows show.
        QTest::newRow("choice with a 5") << "seq345" << Values{3, 4} << Values{} << 0 << none
                                         << QJsonArray{choiceWild({1, 5.9, "x"})} << true;
        // A cost can be paid from wild pearls alone; with neither pearls nor wilds the same code
        // is not payable.
        QTest::newRow("no pearls, wild any")
            << "seq2" << Values{} << Values{} << 0 << none << QJsonArray{anyWild()} << true;
        QTest::newRow("no pearls, nothing")
            << "seq2" << Values{} << Values{} << 0 << none << noWilds << false;
        // Each wild pearl supplies at most one value, so two any wilds are needed for two 8s; the
        // rows below show one fixed 5 cannot cover seq55.
        QTest::newRow("two any wild pearls")
            << "seq88" << Values{} << Values{} << 0 << none << QJsonArray{anyWild(), anyWild()} << true;
        // Three wild pearls alone make 8 + 7 + 5 = 20, with the choice wild taking 5.
        QTest::newRow("wild pearls together")
            << "sumCards20" << Values{} << Values{} << 0 << none
            << QJsonArray{fixedWild(8), fixedWild(7), choiceWild({5, 1})} << true;
        QTest::newRow("one wild pearl, one value")
            << "seq55" << Values{} << Values{} << 0 << none << QJsonArray{fixedWild(5)} << false;
        // The diamond raises the second 3 to 4 and the fixed wild adds the 5, so steps and wild
        // pearls combine.
        QTest::newRow("wild with a step's help")
            << "seq345" << Values{3, 3} << Values{0, 1} << 1 << none << QJsonArray{fixedWild(5)} << true;

        // Threes as any value.
        QTest::newRow("threesAsAny: 3, 3 is not 1, 8")
            << "seq18" << Values{3, 3} << Values{} << 0 << QStringList{kThrees} << noWilds << false;
        // With threesAsAny the 3 can be read as 1, giving 1, 8; the row above fails because 3, 3
        // would need both 3s changed.
        QTest::newRow("threesAsAny: 3, 8 is 1, 8")
            << "seq18" << Values{3, 8} << Values{} << 0 << QStringList{kThrees} << noWilds << true;
        // Only one 3 may be re-read, so 3, 3, 3 can become at most 3, 4 and one more 3, never 3,
        // 4, 5.
        QTest::newRow("threesAsAny: one 3 at most")
            << "seq345" << Values{3, 3, 3} << Values{} << 0 << QStringList{kThrees} << noWilds << false;
        // One 3 reads as 4 and the other stays 3, giving the run 3, 4, 5.
        QTest::newRow("threesAsAny: 3, 3, 5 as a run")
            << "straight3" << Values{3, 3, 5} << Values{} << 0 << QStringList{kThrees} << noWilds << true;
        // The 4 is lowered to 3 with the one diamond and diamondMinusOne, and that 3 is then read
        // as 1.
        QTest::newRow("threesAsAny: a stepped 3") << "seq18" << Values{4, 8} << Values{-1, 0} << 1
                                                  << QStringList{kThrees, kMinus} << noWilds << true;
        // With a fixed wild 3 on the seat, the hand 3 is not re-read as 1, so 3, 8 fails; the next
        // rows show the wild 3 itself becomes any value or stays out.
        QTest::newRow("threesAsAny + wild 3: hand 3 stays")
            << "seq18" << Values{3, 8} << Values{} << 0 << QStringList{kThrees} << QJsonArray{fixedWild(3)}
            << false;
        QTest::newRow("threesAsAny + wild 3: wild is any")
            << "seq18" << Values{8} << Values{} << 0 << QStringList{kThrees} << QJsonArray{fixedWild(3)}
            << true;
        QTest::newRow("threesAsAny + wild 3: wild may stay out")
            << "seq33" << Values{3, 3} << Values{} << 0 << QStringList{kThrees} << QJsonArray{fixedWild(3)}
            << true;
        // Without threesAsAny the fixed wild 3 stays a 3, so 8 alone cannot become 1, 8.
        QTest::newRow("wild 3 without threesAsAny")
            << "seq18" << Values{8} << Values{} << 0 << none << QJsonArray{fixedWild(3)} << false;

        // Ones as eights.
        QTest::newRow("onesAsEights: 1, 1 as 8, 8")
            << "seq88" << Values{1, 1} << Values{} << 0 << QStringList{kOnes} << noWilds << true;
        // Each 1 is read as 1 or as 8 on its own, unlike 3s: 1, 1 can be 8, 8 or 1, 8, and four 1s
        // can be 1, 1, 8, 8.
        QTest::newRow("onesAsEights: 1, 1 as 1, 8")
            << "seq18" << Values{1, 1} << Values{} << 0 << QStringList{kOnes} << noWilds << true;
        QTest::newRow("onesAsEights: 1, 1, 1, 1 as 1, 1, 8, 8")
            << "seq1188" << Values{1, 1, 1, 1} << Values{} << 0 << QStringList{kOnes} << noWilds << true;
        QTest::newRow("without onesAsEights")
            << "seq88" << Values{1, 1} << Values{} << 0 << none << noWilds << false;
        // The 2 is lowered to 1 with the diamond and then read as 8, giving 8, 8.
        QTest::newRow("onesAsEights: a stepped 1")
            << "seq88" << Values{8, 2} << Values{0, -1} << 1 << QStringList{kOnes, kMinus} << noWilds << true;
        // onesAsEights also lets a fixed wild 1 be an 8; without the ability it stays a 1 and the
        // payment fails.
        QTest::newRow("onesAsEights: wild 1 may be 8")
            << "seq88" << Values{8} << Values{} << 0 << QStringList{kOnes} << QJsonArray{fixedWild(1)}
            << true;
        QTest::newRow("wild 1 without onesAsEights")
            << "seq88" << Values{8} << Values{} << 0 << none << QJsonArray{fixedWild(1)} << false;
        // Two 1s stay 1 and the third reads as 8: 1 + 1 + 8 = 10.
        QTest::newRow("onesAsEights in a sum")
            << "sumCards10" << Values{1, 1, 1} << Values{} << 0 << QStringList{kOnes} << noWilds << true;

        // Sums over many pearls.
        QTest::newRow("custom sum, any count") << "sumCustom:0:24" << Values{4, 4, 4, 4, 4, 3}
                                               << Values{0, 0, 0, 0, 0, 1} << 1 << none << noWilds << true;
        // sumCustom:4:12 asks for four pearls totalling 12: the three 3s make 9 and the choice
        // wild adds its 3; without the wild there are only three pearls and the next row fails.
        QTest::newRow("custom sum, exact count") << "sumCustom:4:12" << Values{3, 3, 3} << Values{} << 0
                                                 << none << QJsonArray{choiceWild({2, 3})} << true;
        QTest::newRow("custom sum, count short")
            << "sumCustom:4:12" << Values{3, 3, 3} << Values{} << 0 << none << noWilds << false;
        // The +1 turns 4 into 5 and is paid by the 2 read as a diamond, which then counts no
        // value: 5 + 5 = 10.
        QTest::newRow("sum with a 2 as diamond") << "sumCards10" << Values{5, 4, 2} << Values{0, 1, 0} << 0
                                                 << QStringList{kTwos} << noWilds << true;
        // One 3 reads as 6, giving 6 + 3 + 1 = 10; with 3, 3, 3 one 3 reads as 4 for 4 + 3 + 3 =
        // 10.
        QTest::newRow("sum with a 3 as any")
            << "sumThree10" << Values{3, 3, 1} << Values{} << 0 << QStringList{kThrees} << noWilds << true;
        QTest::newRow("sum: one 3 as any at most")
            << "sumThree10" << Values{3, 3, 3} << Values{} << 0 << QStringList{kThrees} << noWilds << true;
        // Only one 3 is re-read, so three 3s reach at most 8 + 3 + 3 = 14, short of 20.
        QTest::newRow("sum: not two 3s as any")
            << "sumCards20" << Values{3, 3, 3} << Values{} << 0 << QStringList{kThrees} << noWilds << false;
        // 8 plus one 3 read as 8 plus the other 3 gives 19; reaching 20 would need both 3s
        // changed.
        QTest::newRow("sumCards20: two 3s would be needed")
            << "sumCards20" << Values{3, 3, 8} << Values{} << 0 << QStringList{kThrees} << noWilds << false;

        // Bad input.
        QTest::newRow("hidden pearl, stepped up")
            << "seq11" << Values{1, 0} << Values{0, 1} << 1 << none << noWilds << false;
        // A pearl of value 0 is refused even though 5 + 0 = 5; the next row refuses a negative
        // value even though 6 - 1 = 5.
        QTest::newRow("hidden pearl in a sum")
            << "sumCustom:0:5" << Values{5, 0} << Values{} << 0 << none << noWilds << false;
        QTest::newRow("negative pearl")
            << "sumCustom:0:5" << Values{6, -1} << Values{} << 0 << none << noWilds << false;
        // An unknown code is not payable however many diamonds and wild pearls the seat has; the
        // empty code behaves the same.
        QTest::newRow("unknown code")
            << "seq9" << Values{4, 5} << Values{} << 9 << none << QJsonArray{anyWild()} << false;
        QTest::newRow("empty code") << "" << Values{} << Values{} << 0 << none << QJsonArray{anyWild()}
                                    << false;
        // A fixed wild without a value offers nothing, so the second 2 is missing; the next row
        // shows it does not block a payment that does not need it.
        QTest::newRow("fixed wild without a value") << "seq22" << Values{2} << Values{} << 0 << none
                                                    << QJsonArray{QJsonObject{{"type", "fixed"}}} << false;
        QTest::newRow("fixed wild without a value stays out")
            << "seq2" << Values{2} << Values{} << 0 << none << QJsonArray{QJsonObject{{"type", "fixed"}}}
            << true;
        // The value must be a JSON number: the text "2" gives the wild pearl no value at all.
        QTest::newRow("fixed wild with a text value")
            << "seq22" << Values{2} << Values{} << 0 << none
            << QJsonArray{QJsonObject{{"type", "fixed"}, {"value", "2"}}} << false;
        // Wild values outside 1..8 are dropped: a 0 would make three pearls totalling 10 and a 9
        // would make 5 + 9 = 14, yet both rows fail.
        QTest::newRow("fixed wild 0")
            << "sumCustom:3:10" << Values{5, 5} << Values{} << 0 << none << QJsonArray{fixedWild(0)} << false;
        QTest::newRow("fixed wild 9")
            << "sumCustom:2:14" << Values{5} << Values{} << 0 << none << QJsonArray{fixedWild(9)} << false;
        QTest::newRow("wild of an unknown type") << "seq22" << Values{2} << Values{} << 0 << none
                                                 << QJsonArray{QJsonObject{{"type", "strange"}}} << false;
    }
    void canPay()
    {
        QFETCH(QString, cost);
        QFETCH(Values, pearls);
        QFETCH(Values, steps);
        QFETCH(int, diamonds);
        QFETCH(QStringList, abilities);
        QFETCH(QJsonArray, wilds);
        QFETCH(bool, payable);
        // The card under test carries only the cost code; abilities and wild pearls come from the
        // seat's activated characters.
        const CharacterPtr card = character(cost);
        const PlayerPtr player = seat(diamonds, abilities, wilds);
        const QList<PearlPtr> chosen = pearlsOf(pearls);
        const Steps map = stepsOf(steps);
        QCOMPARE(canPayActivationCost(card, player, chosen, map), payable);
        // The plain enumeration agrees (it is exact, just exponential).
        QCOMPARE(referenceCanPay(*card, *player, chosen, map), payable);
    }

    // Steps keyed by a pearl id that is not among the chosen pearls still count: a zero step is
    // free, +1 needs a diamond, -1 needs diamondMinusOne, and +2 is refused.
    void stepsOfPearlsNotChosenCount()
    {
        const CharacterPtr card = character("seq345");
        const QList<PearlPtr> chosen = pearlsOf({3, 4, 5});
        QVERIFY(canPayActivationCost(card, seat(0), chosen, {}));
        QVERIFY(canPayActivationCost(card, seat(0), chosen, {{99, 0}}));
        QVERIFY(!canPayActivationCost(card, seat(0), chosen, {{99, 1}}));
        QVERIFY(canPayActivationCost(card, seat(1), chosen, {{99, 1}}));
        QVERIFY(!canPayActivationCost(card, seat(5), chosen, {{99, -1}}));
        QVERIFY(canPayActivationCost(card, seat(5, {kMinus}), chosen, {{99, -1}}));
        QVERIFY(!canPayActivationCost(card, seat(5), chosen, {{99, 2}}));
    }

    // Null inputs make the check answer false and the search answer nullopt instead of
    // dereferencing; a null player yields no wild pearls.
    void nullsAreNotPayable()
    {
        const CharacterPtr card = character("seq2");
        QVERIFY(!canPayActivationCost(card, seat(0), {pearl(1, 2), nullptr}, {}));
        QVERIFY(!canPayActivationCost(nullptr, seat(0), {pearl(1, 2)}, {}));
        QVERIFY(!canPayActivationCost(card, nullptr, {pearl(1, 2)}, {}));
        QVERIFY(!findAutomaticDiamondAdjustments(card, seat(3), {pearl(1, 1), nullptr}, {}));
        QVERIFY(!findAutomaticDiamondAdjustments(nullptr, seat(3), {pearl(1, 1)}, {}));
        QVERIFY(collectActivatedWildPearls(PlayerPtr()).isEmpty());
        // A null entry among the activated characters is skipped.
        const PlayerPtr withNull = std::make_shared<const PlayerState>(
            PlayerState{.activated = {nullptr, character("seq2", kOnes)}});
        QVERIFY(canPayActivationCost(character("seq88"), withNull, pearlsOf({1, 1}), {}));
    }

    // pearlOptionsFor(value, onesAsEights, threesAsAny) lists the readings of one pearl in
    // ascending order; only the flag matching the value has an effect.
    void pearlOptions_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("onesAsEights");
        QTest::addColumn<bool>("threesAsAny");
        QTest::addColumn<Values>("options");
        // A 3 under threesAsAny may be any value 1..8, including staying a 3; onesAsEights does
        // nothing for a 3, and a 5 has only itself.
        QTest::newRow("3 as any") << 3 << false << true << Values{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("3 plain") << 3 << true << false << Values{3};
        QTest::newRow("1 as 8") << 1 << true << true << Values{1, 8};
        QTest::newRow("1 plain") << 1 << false << true << Values{1};
        QTest::newRow("5") << 5 << true << true << Values{5};
    }
    void pearlOptions()
    {
        QFETCH(int, value);
        QFETCH(bool, onesAsEights);
        QFETCH(bool, threesAsAny);
        QFETCH(Values, options);
        QCOMPARE(pearlOptionsFor(value, onesAsEights, threesAsAny), options);
    }

    // wildPearlOptions reads one wild pearl description into its possible values; each row shows
    // one parsing rule.
    void wildPearlOptions_data()
    {
        QTest::addColumn<QJsonObject>("wild");
        QTest::addColumn<Values>("options");
        // "any" gives 1..8 whatever else the object holds, so its "values" list is ignored.
        QTest::newRow("any") << anyWild() << Values{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("any with values")
            << QJsonObject{{"type", "any"}, {"values", QJsonArray{2}}} << Values{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("fixed") << fixedWild(4) << Values{4};
        // Numbers are truncated toward zero: 4.9 reads as 4.
        QTest::newRow("fixed, truncated") << QJsonObject{{"type", "fixed"}, {"value", 4.9}} << Values{4};
        QTest::newRow("choice in order") << choiceWild({8, 1}) << Values{8, 1};
        // Non-numbers such as "5", true and null are skipped and 2.7 reads as 2, leaving 2, 6 in
        // list order.
        QTest::newRow("choice truncated, non-numbers skipped")
            << choiceWild({2.7, "5", true, QJsonValue(), 6}) << Values{2, 6};
        // A "values" array wins over "value" even when the type is "fixed", and "choice" without
        // an array falls back to "value".
        QTest::newRow("values under another type")
            << QJsonObject{{"type", "fixed"}, {"value", 4}, {"values", QJsonArray{7}}} << Values{7};
        QTest::newRow("choice without a list uses value")
            << QJsonObject{{"type", "choice"}, {"value", 5}} << Values{5};
        QTest::newRow("fixed without value") << QJsonObject{{"type", "fixed"}} << Values{};
        QTest::newRow("text value") << QJsonObject{{"type", "fixed"}, {"value", "5"}} << Values{};
        // A "values" entry that is not an array yields nothing, and does not fall back to anything
        // else.
        QTest::newRow("values not a list") << QJsonObject{{"type", "choice"}, {"values", "1,8"}} << Values{};
        // Range is checked after truncation: 0.5 becomes 0 and is dropped, 8.99 becomes 8 and is
        // kept, and 9, 100 and 1e300 are dropped.
        QTest::newRow("outside 1..8 left out") << choiceWild({0, -3, 9, 100, 1e300, 0.5, 8.99}) << Values{8};
        // Duplicates are removed keeping the first occurrence: 1, 8, 1, 1 (from 1.5), 8 becomes 1,
        // 8.
        QTest::newRow("each value once") << choiceWild({1, 8, 1, 1.5, 8}) << Values{1, 8};
        QTest::newRow("empty map") << QJsonObject{} << Values{};
    }
    void wildPearlOptions()
    {
        QFETCH(QJsonObject, wild);
        QFETCH(Values, options);
        // The global qualifier picks the free function, since this slot has the same name.
        QCOMPARE(::wildPearlOptions(wild), options);
    }

    // collectActivatedWildPearls returns the activated characters' wild pearls in order;
    // threesAsAny turns a fixed 3 into an any wild and onesAsEights turns a fixed 1 into a choice
    // of 1 or 8, leaving all others as they were.
    void collectWildPearls()
    {
        const QJsonArray wilds{fixedWild(3), fixedWild(1), anyWild(), choiceWild({2, 4}), fixedWild(5)};
        const QList<QJsonObject> plain = collectActivatedWildPearls(*seat(0, {}, wilds));
        QCOMPARE(plain.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(plain[i], wilds[i].toObject());

        const QList<QJsonObject> rewritten = collectActivatedWildPearls(*seat(0, {kThrees, kOnes}, wilds));
        QCOMPARE(rewritten.size(), 5);
        QCOMPARE(rewritten[0], anyWild());
        QCOMPARE(rewritten[1], choiceWild({1, 8}));
        QCOMPARE(rewritten[2], anyWild());
        QCOMPARE(rewritten[3], choiceWild({2, 4}));
        QCOMPARE(rewritten[4], fixedWild(5));

        // A fixed 3.5 is not a fixed 3; characters without a wild pearl add none.
        const QJsonObject almostThree{{"type", "fixed"}, {"value", 3.5}};
        const QList<QJsonObject> kept =
            collectActivatedWildPearls(*seat(0, {kThrees, "extraActionEveryTurn"}, {almostThree}));
        QCOMPARE(kept, QList<QJsonObject>{almostThree});
        // fixedWildThree is set only for a fixed wild pearl whose value is exactly 3: 3.5 is not,
        // while 3.0 is, since JSON numbers are doubles.
        QVERIFY(!paymentAbilitiesOf(*seat(0, {kThrees}, {almostThree})).fixedWildThree);
        QVERIFY(paymentAbilitiesOf(*seat(0, {}, {QJsonObject{{"type", "fixed"}, {"value", 3.0}}}))
                    .fixedWildThree);
    }

    // assignWildPearlValues lists every way of using the wild pearls: each one stays out or takes
    // one of its options, starting with none used; the combinations without the first wild come
    // before those using it.
    void wildCombinationOrder()
    {
        const QList<QList<int>> combinations = assignWildPearlValues({fixedWild(5), choiceWild({1, 8})});
        const QList<QList<int>> expected{{}, {1}, {8}, {5}, {5, 1}, {5, 8}};
        QCOMPARE(combinations, expected);
        // No wild pearls still give one combination, the empty one; an any wild has nine choices
        // (out or 1..8) and a fixed 2 has two, so 9 * 9 * 2 = 162.
        QCOMPARE(assignWildPearlValues({}), QList<QList<int>>{{}});
        QCOMPARE(assignWildPearlValues({anyWild(), anyWild(), fixedWild(2)}).size(), 9 * 9 * 2);
        // A wild pearl without a value can only stay out.
        QCOMPARE(assignWildPearlValues({QJsonObject{{"type", "fixed"}}}), QList<QList<int>>{{}});
    }

    void readingOrder()
    {
        // Options first, the diamond branch last, at most one 2 taken.
        const QList<PearlPaymentMode> twos = assignPearlPaymentModes({2, 2}, {{2}, {2}}, true);
        QCOMPARE(twos.size(), 3);
        QCOMPARE(twos[0].values, Values({2, 2}));
        QCOMPARE(twos[0].diamondsFromTwos, 0);
        QCOMPARE(twos[1].values, Values{2});
        QCOMPARE(twos[1].diamondsFromTwos, 1);
        QCOMPARE(twos[2].values, Values{2});
        QCOMPARE(twos[2].diamondsFromTwos, 1);

        // At most one 3 reads as something else.
        const Values any{1, 2, 3, 4, 5, 6, 7, 8};
        // With threesAsAny off in the flag sense only options matter: one mode keeps both 3s, and
        // each 3 alone can take the seven other values, giving 1 + 7 + 7 = 15, each keeping at
        // least one 3.
        const QList<PearlPaymentMode> threes = assignPearlPaymentModes({3, 3}, {any, any}, false);
        QCOMPARE(threes.size(), 1 + 7 + 7);
        QCOMPARE(threes.first().values, Values({1, 3}));
        QCOMPARE(threes.last().values, Values({8, 3}));
        for (const PearlPaymentMode& mode : threes)
            QVERIFY(mode.values.count(3) >= 1);

        // Each 1 chooses between 1 and 8 independently, so two 1s give 2 * 2 = 4 modes; no pearls
        // give exactly one empty mode.
        const QList<PearlPaymentMode> ones = assignPearlPaymentModes({1, 1}, {{1, 8}, {1, 8}}, true);
        QCOMPARE(ones.size(), 4);
        QCOMPARE(ones[1].values, Values({1, 8}));
        QCOMPARE(assignPearlPaymentModes({}, {}, true).size(), 1);
    }

    // canSelectDiamondAdjustment(available, minusOne, current, requested, value, committed)
    // decides whether the dialog may change a pearl's step; in these rows committed already
    // includes the diamond of the current step.
    void canSelect_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("minusOne");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("committed");
        QTest::addColumn<bool>("allowed");
        // Keeping the current step or returning to 0 is always allowed, even for an odd current
        // step or an overspent budget, since neither needs a new diamond.
        QTest::newRow("same step") << 0 << false << 1 << 1 << 8 << 5 << true;
        QTest::newRow("same odd step") << 0 << false << 3 << 3 << 5 << 0 << true;
        QTest::newRow("back to 0") << 0 << false << 1 << 0 << 8 << 9 << true;
        QTest::newRow("+1 with a diamond") << 1 << false << 0 << 1 << 4 << 0 << true;
        QTest::newRow("+1 with no diamond") << 0 << false << 0 << 1 << 4 << 0 << false;
        // Going from 0 to +1 needs a diamond not yet committed: two available with two committed
        // fails, with one committed passes.
        QTest::newRow("+1 all diamonds committed") << 2 << false << 0 << 1 << 4 << 2 << false;
        QTest::newRow("+1 one left") << 2 << false << 0 << 1 << 4 << 1 << true;
        QTest::newRow("+2") << 5 << true << 0 << 2 << 4 << 0 << false;
        QTest::newRow("-2") << 5 << true << 0 << -2 << 4 << 0 << false;
        QTest::newRow("-1 without diamondMinusOne") << 5 << false << 0 << -1 << 4 << 0 << false;
        QTest::newRow("-1 with diamondMinusOne") << 5 << true << 0 << -1 << 4 << 0 << true;
        // The stepped value must stay within 1..8: 8 cannot go up and 1 cannot go down, while 2
        // can go down to 1.
        QTest::newRow("+1 on 8") << 5 << true << 0 << 1 << 8 << 0 << false;
        QTest::newRow("-1 on 1") << 5 << true << 0 << -1 << 1 << 0 << false;
        QTest::newRow("-1 on 2") << 1 << true << 0 << -1 << 2 << 0 << true;
        // Switching between +1 and -1 reuses the diamond already committed, unless the budget is
        // already exceeded, as committed 2 with one available shows.
        QTest::newRow("+1 to -1 needs nothing more") << 1 << true << 1 << -1 << 4 << 1 << true;
        QTest::newRow("-1 to +1 needs nothing more") << 1 << true << -1 << 1 << 4 << 1 << true;
        QTest::newRow("+1 to -1 over budget") << 1 << true << 1 << -1 << 4 << 2 << false;
        // INT_MAX for committed or for the pearl value must not overflow when the next diamond or
        // the stepped value is computed.
        QTest::newRow("huge committed, no overflow") << INT_MAX << false << 0 << 1 << 4 << INT_MAX << false;
        QTest::newRow("huge value, no overflow") << 5 << false << 0 << 1 << INT_MAX << 0 << false;
    }
    void canSelect()
    {
        QFETCH(int, available);
        QFETCH(bool, minusOne);
        QFETCH(int, current);
        QFETCH(int, requested);
        QFETCH(int, value);
        QFETCH(int, committed);
        QFETCH(bool, allowed);
        QCOMPARE(canSelectDiamondAdjustment(available, minusOne, current, requested, value, committed),
                 allowed);
    }

    // Rows give the steps set by hand and, when a payment is found, the complete step map the
    // search returns, hand-set steps included.
    void automatic_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<Values>("pearls");
        QTest::addColumn<Steps>("handSet");
        QTest::addColumn<int>("diamonds");
        QTest::addColumn<QStringList>("abilities");
        QTest::addColumn<bool>("found");
        QTest::addColumn<Steps>("expected");
        const QStringList none;

        QTest::newRow("third pearl +1")
            << "seq345" << Values{3, 4, 4} << Steps{} << 1 << none << true << Steps{{3, 1}};
        // A payment that needs no steps returns an empty map; a payable hand-set map comes back as
        // set.
        QTest::newRow("payable base comes back empty")
            << "seq345" << Values{3, 4, 5} << Steps{} << 0 << none << true << Steps{};
        QTest::newRow("payable base comes back as set") << "seq345" << Values{3, 4, 6} << Steps{{3, -1}} << 1
                                                        << QStringList{kMinus} << true << Steps{{3, -1}};
        // Steps of pearls not chosen and zero steps are not part of the result.
        QTest::newRow("steps of pearls not chosen are dropped")
            << "seq345" << Values{3, 4, 5} << Steps{{99, 1}} << 0 << none << true << Steps{};
        QTest::newRow("zero steps are dropped")
            << "seq345" << Values{3, 4, 5} << Steps{{1, 0}} << 0 << none << true << Steps{};
        // When steps on different pearls would do, the later pearl is changed: lowering either 4
        // gives 3, 4, 5, and the search returns -1 on pearl 2.
        QTest::newRow("earlier pearls stay unadjusted")
            << "seq345" << Values{4, 4, 5} << Steps{} << 1 << QStringList{kMinus} << true << Steps{{2, -1}};
        // In sums as well: 5 + 5 or 4 + 6 both make 10, and the search raises pearl 2.
        QTest::newRow("later pearl first in sums too")
            << "sumCards10" << Values{4, 5} << Steps{} << 1 << none << true << Steps{{2, 1}};
        // On one pearl +1 is tried before -1: 1, 3, 5 is chosen over 1, 3, 3, and -1 is used only
        // when the 8 cannot go up.
        QTest::newRow("+1 before -1")
            << "threeOdd" << Values{1, 3, 4} << Steps{} << 1 << QStringList{kMinus} << true << Steps{{3, 1}};
        QTest::newRow("-1 when +1 does not fit")
            << "threeOdd" << Values{1, 3, 8} << Steps{} << 1 << QStringList{kMinus} << true << Steps{{3, -1}};
        // The hand-set +1 on pearl 1 is kept and the search adds +1 on pearl 3, giving 3, 4, 5 for
        // two diamonds.
        QTest::newRow("hand-set step completed")
            << "seq345" << Values{2, 4, 4} << Steps{{1, 1}} << 2 << none << true << Steps{{1, 1}, {3, 1}};
        // The hand-set +1 makes 4, then pearl 2 goes to 5 and pearl 3 to 3, giving 4, 5, 3 for all
        // three diamonds.
        QTest::newRow("hand-set step kept, others around it")
            << "seq345" << Values{3, 4, 4} << Steps{{1, 1}} << 3 << QStringList{kMinus} << true
            << Steps{{1, 1}, {2, 1}, {3, -1}};
        QTest::newRow("impossible") << "seq345" << Values{1, 1, 1} << Steps{} << 1 << none << false
                                    << Steps{};
        QTest::newRow("not enough diamonds")
            << "seq345" << Values{3, 4, 4} << Steps{} << 0 << none << false << Steps{};
        QTest::newRow("two steps, one diamond")
            << "seq345" << Values{2, 4, 4} << Steps{} << 1 << none << false << Steps{};
        QTest::newRow("two steps, two diamonds")
            << "seq345" << Values{2, 4, 4} << Steps{} << 2 << none << true << Steps{{1, 1}, {3, 1}};
        QTest::newRow("no -1 without the ability")
            << "seq345" << Values{3, 4, 6} << Steps{} << 1 << none << false << Steps{};
        // The step test counts the seat's own diamonds only, so a 2 that could pay the
        // step does not let the search set it (the player can still set it by hand).
        QTest::newRow("a 2 does not let the search step")
            << "seq345" << Values{3, 4, 4, 2} << Steps{} << 0 << QStringList{kTwos} << false << Steps{};
        // With the extra diamond of seq222Diamond the budget, which counts the 2s, decides.
        QTest::newRow("the 2s widen the budget") << "seq222Diamond" << Values{2, 2, 1, 2} << Steps{} << 1
                                                 << QStringList{kTwos} << true << Steps{{3, 1}};
        // Without twosAsDiamonds the fourth 2 is no diamond, so the one seat diamond cannot pay
        // both the +1 on the 1 and the extra.
        QTest::newRow("no 2s, no budget")
            << "seq222Diamond" << Values{2, 2, 1, 2} << Steps{} << 1 << none << false << Steps{};
        QTest::newRow("seq222Diamond without a diamond")
            << "seq222Diamond" << Values{2, 2, 2} << Steps{} << 0 << none << false << Steps{};
        QTest::newRow("seq222Diamond with a diamond")
            << "seq222Diamond" << Values{2, 2, 2} << Steps{} << 1 << none << true << Steps{};
        QTest::newRow("seq222Diamond step and extra")
            << "seq222Diamond" << Values{2, 2, 1} << Steps{} << 2 << none << true << Steps{{3, 1}};
        QTest::newRow("seq222Diamond step without extra")
            << "seq222Diamond" << Values{2, 2, 1} << Steps{} << 1 << none << false << Steps{};
        // An invalid hand-set step makes the search fail rather than correct it: an 8 raised, a
        // +2, or a -1 without the ability.
        QTest::newRow("an 8 is not raised")
            << "seq18" << Values{1, 8} << Steps{{2, 1}} << 5 << none << false << Steps{};
        QTest::newRow("invalid hand-set step")
            << "seq345" << Values{3, 4, 3} << Steps{{3, 2}} << 5 << none << false << Steps{};
        QTest::newRow("hand-set -1 without the ability")
            << "seq345" << Values{3, 4, 6} << Steps{{3, -1}} << 5 << none << false << Steps{};
        // Hidden pearls, unknown codes and an empty choice with no wild pearls give no result at
        // all.
        QTest::newRow("hidden pearl")
            << "seq345" << Values{3, 4, 0} << Steps{} << 5 << none << false << Steps{};
        QTest::newRow("unknown code") << "seq9" << Values{8} << Steps{} << 5 << none << false << Steps{};
        QTest::newRow("no pearls") << "seq2" << Values{} << Steps{} << 5 << none << false << Steps{};
    }
    void automatic()
    {
        QFETCH(QString, cost);
        QFETCH(Values, pearls);
        QFETCH(Steps, handSet);
        QFETCH(int, diamonds);
        QFETCH(QStringList, abilities);
        QFETCH(bool, found);
        QFETCH(Steps, expected);
        const CharacterPtr card = character(cost);
        // These seats have no wild pearls, so only steps, diamonds and abilities drive the search.
        const PlayerPtr player = seat(diamonds, abilities);
        const QList<PearlPtr> chosen = pearlsOf(pearls);
        const std::optional<Steps> result = findAutomaticDiamondAdjustments(card, player, chosen, handSet);
        QCOMPARE(result.has_value(), found);
        if (result) {
            QCOMPARE(*result, expected);
            // A returned step map must actually pay when given back to the check.
            QVERIFY(canPayActivationCost(card, player, chosen, *result));
        }
        // The reference search must agree on both presence and the exact map, so preference order
        // matters as well as success.
        const std::optional<Steps> reference = referenceAutomaticAdjustments(*card, *player, chosen, handSet);
        QCOMPARE(reference.has_value(), found);
        if (reference)
            QCOMPARE(*reference, expected);
    }

    void duplicatePearlIdsShareOneStep()
    {
        // The same pearl twice (a server slip): both copies follow one step.
        const QList<PearlPtr> twice{pearl(1, 3), pearl(2, 4), pearl(2, 4)};
        const std::optional<Steps> steps =
            findAutomaticDiamondAdjustments(character("seq345"), seat(2), twice, {});
        QVERIFY(!steps); // 3, 5, 5 or 3, 4, 4: never 3, 4, 5
        QVERIFY(!canPayActivationCost(character("seq345"), seat(2), twice, {{2, 1}}));
        // One step on pearl id 2 raises both copies, so 3 + 5 + 5 = 13 pays a three-pearl sum to
        // 13.
        QVERIFY(canPayActivationCost(character("sumCustom:3:13"), seat(2), twice, {{2, 1}}));
    }

    // The bounded check and search give what the plain enumeration gives, over random
    // choices of codes, pearls, steps, diamonds, abilities and wild pearls.
    void agreesWithPlainEnumeration()
    {
        // "nonsense" keeps the unknown-code path in the random mix alongside the known codes.
        const QStringList codes = {
            "seq2",           "seq18",          "seq33",         "seq345",        "seq1234",
            "seq1188",        "seq45678",       "seq222Diamond", "anyPlus11",     "triple3or6",
            "same2",          "same3",          "same4",         "sumThree7",     "sumCards10",
            "sumThree10",     "sumCards20",     "threeEven",     "threeOdd",      "pairAndPair6",
            "twoPairs",       "straight3",      "straight5",     "sumCustom:0:9", "sumCustom:3:12",
            "sumCustom:2:16", "sumCustom:0:14", "sumCustom:5:5", "nonsense",
        };
        const QStringList abilityPool = {kMinus, kTwos, kThrees, kOnes};
        // The pool includes wild pearls that offer nothing usable: a valueless fixed, a fixed 9,
        // and a choice with a text entry.
        const QList<QJsonObject> wildPool = {
            fixedWild(3),
            fixedWild(1),
            fixedWild(5),
            anyWild(),
            choiceWild({1, 8}),
            choiceWild({2, 6, "x"}),
            QJsonObject{{"type", "fixed"}},
            fixedWild(9),
        };
        // A fixed seed makes every run produce the same cases, so a failure message describes a
        // case that can be rerun.
        QRandomGenerator random(20261215);
        int payable = 0;
        int found = 0;
        for (int round = 0; round < 6000; ++round) {
            const QString cost = codes[random.bounded(int(codes.size()))];
            Values values;
            Values steps;
            // Up to five pearls; about one pearl in fifty is a hidden 0, and steps are 0 with
            // chance 7/10, +1 with 2/10 and -1 with 1/10.
            const int count = random.bounded(6);
            for (int i = 0; i < count; ++i) {
                values.append(random.bounded(50) == 0 ? 0 : 1 + random.bounded(8));
                const int roll = random.bounded(10);
                steps.append(roll < 7 ? 0 : roll < 9 ? 1 : -1);
            }
            // Half the cases start from values that fit, one of them often nudged by one,
            // so that the steps and the search have something to do.
            if (random.bounded(2) == 0) {
                // Up to 300 random draws look for values matching the code; on success the steps
                // are reset to all zeros, and if none match the earlier random values stay.
                for (int attempt = 0; attempt < 300; ++attempt) {
                    Values candidate;
                    for (int i = random.bounded(1, 6); i > 0; --i)
                        candidate.append(1 + random.bounded(8));
                    if (matchesAdjustedActivationCost(cost, candidate)) {
                        values = candidate;
                        steps = Values(values.size(), 0);
                        break;
                    }
                }
                // Two times in three one value is moved by one and clamped to 1..8, so an 8 pushed
                // up stays 8 and the case may still match.
                if (!values.isEmpty() && random.bounded(3) != 0) {
                    const int at = random.bounded(int(values.size()));
                    values[at] = std::clamp(values[at] + (random.bounded(2) ? 1 : -1), 1, 8);
                }
            }
            QStringList abilities;
            // Each ability is added with chance 1/3; a quarter of the rounds get one or two wild
            // pearls, and diamonds are 0 to 3.
            for (const QString& ability : abilityPool) {
                if (random.bounded(3) == 0)
                    abilities.append(ability);
            }
            QJsonArray wilds;
            for (int i = random.bounded(4) == 0 ? 1 + random.bounded(2) : 0; i > 0; --i)
                wilds.append(wildPool[random.bounded(int(wildPool.size()))]);
            const int diamonds = random.bounded(4);

            const CharacterPtr card = character(cost);
            const PlayerPtr player = seat(diamonds, abilities, wilds);
            const QList<PearlPtr> chosen = pearlsOf(values);
            const Steps map = stepsOf(steps);
            const QString what = describe(cost, values, map, diamonds, abilities, wilds);

            // The reference enumeration is the oracle for both the check and the search.
            const bool expected = referenceCanPay(*card, *player, chosen, map);
            QVERIFY2(canPayActivationCost(card, player, chosen, map) == expected, qPrintable(what));
            payable += expected ? 1 : 0;

            const std::optional<Steps> plain = referenceAutomaticAdjustments(*card, *player, chosen, map);
            const std::optional<Steps> bounded = findAutomaticDiamondAdjustments(card, player, chosen, map);
            QVERIFY2(plain.has_value() == bounded.has_value(), qPrintable(what));
            // The maps are compared in full, so the bounded search must pick the same steps as the
            // plain one.
            if (plain)
                QVERIFY2(*plain == *bounded, qPrintable(what));
            found += plain ? 1 : 0;
        }
        // The random cases must exercise both answers.
        QVERIFY2(payable > 800 && found > 1200, qPrintable(QString("%1 %2").arg(payable).arg(found)));
    }

    void unusualInputsStayFast()
    {
        QElapsedTimer timer;
        timer.start();
        const QStringList everything{kMinus, kTwos, kThrees, kOnes};
        QJsonArray manyWilds;
        for (int i = 0; i < 60; ++i)
            manyWilds.append(i % 3 == 0 ? anyWild() : choiceWild({i % 8 + 1, 8 - i % 8}));
        Values many;
        // Two hundred pearls cycling through 1..8, and seventy-nine 1s for the long sum below.
        for (int i = 0; i < 200; ++i)
            many.append(i % 8 + 1);
        Values ones(79, 1);

        // Too many pearls for any code: answered at once.
        QVERIFY(!canPayActivationCost(character("sumCustom:0:80"), seat(INT_MAX, everything, manyWilds),
                                      pearlsOf(many), {}));
        // The search gives up on the same oversized choice without looking for steps.
        QVERIFY(!findAutomaticDiamondAdjustments(character("sumCustom:0:80"),
                                                 seat(INT_MAX, everything, manyWilds), pearlsOf(many), {}));
        // Many wild pearls of every kind.
        QVERIFY(canPayActivationCost(character("seq45678"), seat(0, everything, manyWilds), {}, {}));
        // The wild pearls do not rescue chosen pearls that do not fit: five 4s fail seq45678
        // although wilds alone pay it.
        QVERIFY(!canPayActivationCost(character("seq45678"), seat(0, everything, manyWilds),
                                      pearlsOf({4, 4, 4, 4, 4}), {}));
        QVERIFY(canPayActivationCost(character("sumCustom:0:80"), seat(0, everything, manyWilds), {}, {}));
        // Six 8s give 48, and six wild pearls must bring the count to 12 and add the remaining 32.
        QVERIFY(canPayActivationCost(character("sumCustom:12:80"), seat(0, {}, manyWilds),
                                     pearlsOf(Values(6, 8)), {}));
        // A long sum: 79 ones, one of them raised, with every ability on.
        QVERIFY(canPayActivationCost(character("sumCustom:0:80"), seat(1, everything), pearlsOf(ones),
                                     stepsOf({1})));
        // Seventy-eight 1s plus one raised to 2 make 80; the search raises the last pearl, id 79,
        // in line with its later-pearl-first order.
        const std::optional<Steps> raised = findAutomaticDiamondAdjustments(
            character("sumCustom:0:80"), seat(3, everything), pearlsOf(ones), {});
        QVERIFY(raised);
        QCOMPARE(*raised, Steps({{79, 1}}));
        // Twelve 5s to 72 needs all twelve raised: found straight away.
        const std::optional<Steps> allRaised = findAutomaticDiamondAdjustments(
            character("sumCustom:12:72"), seat(12, {kMinus}), pearlsOf(Values(12, 5)), {});
        // Twelve 5s make 60, and each of the twelve +1 steps adds one to reach 72, so the map
        // holds twelve entries.
        QVERIFY(allRaised);
        QCOMPARE(allRaised->size(), 12);
        // Unknown codes never search.
        QVERIFY(!findAutomaticDiamondAdjustments(character("mystery"), seat(INT_MAX, everything, manyWilds),
                                                 pearlsOf({1, 2, 3, 4, 5}), {}));
        // Generous: a guard against exponential searches, not a speed target.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    // Eighteen 4s towards 80 with seven diamonds: the values could get there, the diamonds
    // never do, and the tree of ways to try is huge. The search stops, says so, and the
    // dialog falls back to the steps set by hand.
    void searchGivesUpOnAbsurdChoices()
    {
        // The expected warning must appear for the test to pass, so the search is required to
        // report that it stopped.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^PaymentCheck: automatic diamond search stopped after"));
        // Eighteen 4s make 72, and reaching 80 would need eight +1 steps against seven diamonds.
        QVERIFY(!findAutomaticDiamondAdjustments(character("sumCustom:0:80"), seat(7, {kMinus}),
                                                 pearlsOf(Values(18, 4)), {}));
    }

    // ActivationPayment holds the chosen card ids, the step map and an optional red target object;
    // when only cardIds is given the map is empty and redTarget holds no value.
    void paymentRecord()
    {
        const ActivationPayment payment{
            .cardIds = {4, 9}, .adjustments = {{9, -1}}, .redTarget = QJsonObject{{"pearlId", 12}}};
        QCOMPARE(payment.cardIds, QList<int>({4, 9}));
        QCOMPARE(payment.adjustments.value(9), -1);
        QCOMPARE(payment.redTarget->value("pearlId").toInt(), 12);
        const ActivationPayment plain{.cardIds = {1}};
        QVERIFY(plain.adjustments.isEmpty());
        QVERIFY(!plain.redTarget);
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include provides the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestActivationPayment)
#include "tst_activation_payment.moc"
