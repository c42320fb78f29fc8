// How long the activation payment check and the automatic diamond search take on ordinary
// and on unusual choices. Prints one line per case: the answer, calls timed, microseconds
// per call.

#include "logic/game_logic.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTextStream>

#include <functional>

namespace {

// Pearls numbered from 1 in the order of `values`: {3, 4, 4} gives ids 1, 2 and 3 with values 3, 4
// and 4.
QList<PearlPtr> pearlsOf(const QList<int>& values)
{
    QList<PearlPtr> pearls;
    for (qsizetype i = 0; i < values.size(); ++i)
        pearls.append(std::make_shared<const PearlCard>(PearlCard{.id = int(i) + 1, .value = values[i]}));
    return pearls;
}

// A card that has only a cost, and optionally a blue ability and a wild pearl; every other field
// keeps its default.
CharacterPtr character(const QString& cost, std::optional<QString> blue = {},
                       std::optional<QJsonObject> wild = {})
{
    return std::make_shared<const CharacterCard>(
        CharacterCard{.costType = cost, .blueAbility = blue, .wildPearl = wild});
}

// A player holding `diamonds` diamonds and one activated "seq2" card for each ability named,
// followed by `anyWilds` cards whose wild pearl is of type "any". For example, seat(5, all, 3) has
// seven activated cards.
PlayerPtr seat(int diamonds, const QStringList& abilities, int anyWilds = 0)
{
    QList<CharacterPtr> activated;
    for (const QString& ability : abilities)
        activated.append(character("seq2", ability));
    for (int i = 0; i < anyWilds; ++i)
        activated.append(character("seq2", {}, QJsonObject{{"type", "any"}}));
    return std::make_shared<const PlayerState>(PlayerState{.activated = activated, .diamonds = diamonds});
}

QTextStream out(stdout);

// Times one case: the first call's answer is the one printed, then the call repeats until 300 ms
// have passed or 100,000 calls are made, whichever comes first, and the average per call includes
// that first call. Each call builds its card, seat and pearls anew, so the figures include that
// construction as well as the check or search.
void time(const QString& name, const std::function<QString()>& call)
{
    QElapsedTimer timer;
    timer.start();
    QString answer = call();
    int calls = 1;
    // The cap on calls bounds a case whose single call is very quick, and the time limit bounds a
    // case whose single call is slow.
    while (timer.elapsed() < 300 && calls < 100000) {
        call();
        ++calls;
    }
    // Nanoseconds over the whole loop, turned into microseconds and divided by the number of
    // calls. For example, 300,000,000 ns over 1,000 calls gives 300.0 us.
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / calls;
    // Fixed field widths keep each row under the header printed in main: a case name of 58
    // characters, the answer in 16, the calls in 8 and the time per call in 12.
    out << qSetFieldWidth(58) << Qt::left << name << qSetFieldWidth(0) << " " << qSetFieldWidth(16) << answer
        << qSetFieldWidth(8) << Qt::right << calls << qSetFieldWidth(12) << QString::number(micros, 'f', 1)
        << qSetFieldWidth(0) << " us\n";
    out.flush();
}

// The search's answer as text: "none" when it found no set of adjustments, otherwise the number of
// adjustments it returned.
QString steps(const std::optional<DiamondAdjustments>& found)
{
    if (!found)
        return QStringLiteral("none");
    return QStringLiteral("%1 steps").arg(found->size());
}

} // namespace

int main()
{
    // Every ability a seat can hold in these cases, set against a seat that holds only the
    // diamond-minus-one ability.
    const QStringList all{"diamondMinusOne", "twosAsDiamonds", "threesAsAny", "onesAsEights"};
    const QStringList minus{"diamondMinusOne"};

    out << "case                                                       answer           calls   per call\n";
    time("canPay seq345 3,4,4 +1", [] {
        return canPayActivationCost(character("seq345"), seat(1, {}), pearlsOf({3, 4, 4}), {{3, 1}})
                   ? "true"
                   : "false";
    });
    time("canPay straight5, all abilities, 3 any wilds, 6 pearls", [&] {
        return canPayActivationCost(character("straight5"), seat(5, all, 3), pearlsOf({1, 3, 3, 1, 2, 8}), {})
                   ? "true"
                   : "false";
    });
    time("canPay sumCustom:0:80, 79 ones, all abilities, 20 any", [&] {
        return canPayActivationCost(character("sumCustom:0:80"), seat(5, all, 20),
                                    pearlsOf(QList<int>(79, 1)), {})
                   ? "true"
                   : "false";
    });
    time("auto seq345 3,4,4", [] {
        return steps(
            findAutomaticDiamondAdjustments(character("seq345"), seat(1, {}), pearlsOf({3, 4, 4}), {}));
    });
    time("auto seq45678 unpayable, 6 pearls, all, 9 diamonds", [&] {
        return steps(findAutomaticDiamondAdjustments(character("seq45678"), seat(9, all),
                                                     pearlsOf({1, 1, 1, 1, 1, 1}), {}));
    });
    time("auto seq45678 unpayable, 6 pearls, all, 2 any wilds", [&] {
        return steps(findAutomaticDiamondAdjustments(character("seq45678"), seat(9, all, 2),
                                                     pearlsOf({1, 1, 1, 2, 2, 2}), {}));
    });
    time("auto sumCards10, 11 ones, all, 11 diamonds (none)", [&] {
        return steps(findAutomaticDiamondAdjustments(character("sumCards10"), seat(11, all),
                                                     pearlsOf(QList<int>(11, 1)), {}));
    });
    time("auto sumCustom:12:72, twelve 5s, minus, 12 diamonds", [&] {
        return steps(findAutomaticDiamondAdjustments(character("sumCustom:12:72"), seat(12, minus),
                                                     pearlsOf(QList<int>(12, 5)), {}));
    });
    time("auto sumCustom:12:66, twelve 5s, minus, 5 diamonds", [&] {
        return steps(findAutomaticDiamondAdjustments(character("sumCustom:12:66"), seat(5, minus),
                                                     pearlsOf(QList<int>(12, 5)), {}));
    });
    time("auto sumCustom:0:80, 79 ones, all, 3 diamonds", [&] {
        return steps(findAutomaticDiamondAdjustments(character("sumCustom:0:80"), seat(3, all),
                                                     pearlsOf(QList<int>(79, 1)), {}));
    });
    time("auto sumCustom:0:40, 40 ones, minus, 40 diamonds (none)", [&] {
        return steps(findAutomaticDiamondAdjustments(character("sumCustom:0:41"), seat(40, minus),
                                                     pearlsOf(QList<int>(40, 1)), {{1, -1}}));
    });
    time("auto sumCustom:0:50, 40 fives, minus, 40 diamonds", [&] {
        return steps(findAutomaticDiamondAdjustments(character("sumCustom:0:50"), seat(40, minus),
                                                     pearlsOf(QList<int>(10, 5) + QList<int>(30, 1)), {}));
    });
    return 0;
}
