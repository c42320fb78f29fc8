/*
 * Checks the activation cost matcher through table-driven rows, each rerun with the pearl and wild
 * lists swapped and the pearls reversed, so neither order nor the split between hand and wild
 * values may change a result. Further slots test the custom-sum parser, the list helpers behind
 * the matcher, a time bound on 100,000-value lists, and the cost shape the payment check relies
 * on. That shape is compared with the matcher over every multiset of values 1..8 of up to seven
 * values.
 */
#include "logic/cost_patterns.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace {

// Every named code the matcher knows, in its table order.
const QStringList kNamedCodes = {
    "seq2",       "seq11",      "seq12",     "seq18",    "seq22",         "seq33",     "seq44",
    "seq55",      "seq66",      "seq77",     "seq333",   "seq345",        "seq357",    "seq567",
    "seq1234",    "seq1357",    "seq1188",   "seq2468",  "seq6688",       "seq7788",   "seq7777",
    "seq8888",    "seq88",      "seq1111",   "seq45678", "seq222Diamond", "anyPlus11", "triple3or6",
    "triple4or5", "same2",      "same3",     "same4",    "same5",         "sumThree7", "sumCards10",
    "sumThree10", "sumCards20", "threeEven", "threeOdd", "pairAndPair6",  "twoPairs",  "straight5",
    "straight3",
};

// Calls `visit` with every multiset of values 1..8 of the given size, ascending.
void forEachMultiset(int size, const std::function<void(const QList<int>&)>& visit)
{
    // values holds the current prefix; walk(from) appends only values >= from, so each multiset
    // comes once, ascending. Size 2 gives 1 1, 1 2, ..., 8 8: 36 multisets.
    QList<int> values;
    std::function<void(int)> walk = [&](int from) {
        // Size 0 calls visit once with the empty list.
        if (values.size() == size) {
            visit(values);
            return;
        }
        for (int value = from; value <= 8; ++value) {
            values.append(value);
            // Recursing with value rather than value + 1 is what allows repeats.
            walk(value);
            values.removeLast();
        }
    };
    walk(1);
}

} // namespace

class TestCostPatterns : public QObject {
    Q_OBJECT

private:
    // Shared columns let every row group below use checkRow.
    void addColumns()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("pearls");
        QTest::addColumn<QList<int>>("wild");
        QTest::addColumn<bool>("fits");
    }
    void checkRow()
    {
        QFETCH(QString, code);
        QFETCH(QList<int>, pearls);
        QFETCH(QList<int>, wild);
        QFETCH(bool, fits);
        QCOMPARE(matchesAdjustedActivationCost(code, pearls, wild), fits);
        // Order never matters: the same values reversed, pearls and wild pearls swapped.
        QList<int> reversed(pearls.rbegin(), pearls.rend());
        // wild becomes the pearl list and the reversed pearls the wild list, so seq2 with {} and
        // {2} also checks a lone 2 among pearls.
        QCOMPARE(matchesAdjustedActivationCost(code, wild, reversed), fits);
    }
    using L = QList<int>;

private slots:
    void runs_data()
    {
        addColumns();
        // White space around a code, tabs included, is trimmed.
        QTest::newRow("seq345 with white space, unordered") << " seq345\t" << L{5, 3, 4} << L{} << true;
        QTest::newRow("seq345 one value too many") << "seq345" << L{3, 4, 5, 5} << L{} << false;
        // Wild values are fixed values: a wild 6 cannot stand in for 5.
        QTest::newRow("seq345 wild 6 is not 5") << "seq345" << L{3, 4} << L{6} << false;
        QTest::newRow("seq345 completed by wild 5") << "seq345" << L{3, 4} << L{5} << true;
        QTest::newRow("seq2 single 2") << "seq2" << L{2} << L{} << true;
        QTest::newRow("seq2 from a wild pearl alone") << "seq2" << L{} << L{2} << true;
        QTest::newRow("seq2 not 2, 2") << "seq2" << L{2, 2} << L{} << false;
        // seq2 needs exactly one 2 from either list; nothing at all does not fit.
        QTest::newRow("seq2 nothing") << "seq2" << L{} << L{} << false;
        QTest::newRow("seq11") << "seq11" << L{1, 1} << L{} << true;
        QTest::newRow("seq12") << "seq12" << L{2, 1} << L{} << true;
        QTest::newRow("seq12 not 1, 1") << "seq12" << L{1, 1} << L{} << false;
        QTest::newRow("seq18") << "seq18" << L{8, 1} << L{} << true;
        QTest::newRow("seq22") << "seq22" << L{2, 2} << L{} << true;
        QTest::newRow("seq33") << "seq33" << L{3} << L{3} << true;
        QTest::newRow("seq44") << "seq44" << L{4, 4} << L{} << true;
        QTest::newRow("seq55") << "seq55" << L{5, 5} << L{} << true;
        QTest::newRow("seq66") << "seq66" << L{6, 6} << L{} << true;
        QTest::newRow("seq77") << "seq77" << L{7, 7} << L{} << true;
        QTest::newRow("seq88") << "seq88" << L{8, 8} << L{} << true;
        // Named runs need the exact multiset: one value too many fails.
        QTest::newRow("seq88 not 8, 8, 8") << "seq88" << L{8, 8, 8} << L{} << false;
        QTest::newRow("seq333") << "seq333" << L{3, 3, 3} << L{} << true;
        QTest::newRow("seq357") << "seq357" << L{7, 5, 3} << L{} << true;
        QTest::newRow("seq567") << "seq567" << L{6, 7, 5} << L{} << true;
        QTest::newRow("seq567 not 5, 6, 6") << "seq567" << L{5, 6, 6} << L{} << false;
        QTest::newRow("seq1234") << "seq1234" << L{4, 3, 2, 1} << L{} << true;
        QTest::newRow("seq1357") << "seq1357" << L{1, 3, 5} << L{7} << true;
        QTest::newRow("seq1188") << "seq1188" << L{8, 1, 8, 1} << L{} << true;
        QTest::newRow("seq1188 not 1, 8, 8, 8") << "seq1188" << L{1, 8, 8, 8} << L{} << false;
        QTest::newRow("seq2468") << "seq2468" << L{2, 4, 6, 8} << L{} << true;
        QTest::newRow("seq6688") << "seq6688" << L{6, 8, 6, 8} << L{} << true;
        QTest::newRow("seq7788") << "seq7788" << L{7, 7, 8, 8} << L{} << true;
        QTest::newRow("seq7777") << "seq7777" << L{7, 7, 7, 7} << L{} << true;
        QTest::newRow("seq8888") << "seq8888" << L{8, 8, 8, 8} << L{} << true;
        QTest::newRow("seq1111") << "seq1111" << L{1, 1, 1, 1} << L{} << true;
        QTest::newRow("seq1111 not three 1s") << "seq1111" << L{1, 1, 1} << L{} << false;
        QTest::newRow("seq45678") << "seq45678" << L{8, 7, 6, 5, 4} << L{} << true;
        QTest::newRow("seq45678 missing 6") << "seq45678" << L{8, 7, 5, 4, 4} << L{} << false;
        // The matcher sees only values: three 2s fit, and the extra diamond is counted by the
        // payment code.
        QTest::newRow("seq222Diamond") << "seq222Diamond" << L{2, 2, 2} << L{} << true;
        QTest::newRow("seq222Diamond not 2, 2") << "seq222Diamond" << L{2, 2} << L{} << false;
    }
    void runs() { checkRow(); }

    void sets_data()
    {
        addColumns();
        // Two 1s and exactly one more value, which may itself be a 1.
        QTest::newRow("anyPlus11 1, 1, 7") << "anyPlus11" << L{1, 7, 1} << L{} << true;
        QTest::newRow("anyPlus11 1, 1, 1") << "anyPlus11" << L{1, 1, 1} << L{} << true;
        QTest::newRow("anyPlus11 not 1, 7, 8") << "anyPlus11" << L{1, 7, 8} << L{} << false;
        QTest::newRow("anyPlus11 not 1, 1") << "anyPlus11" << L{1, 1} << L{} << false;
        QTest::newRow("anyPlus11 not four values") << "anyPlus11" << L{1, 1, 5, 5} << L{} << false;
        // Three 3s or three 6s, never mixed, and exactly three values.
        QTest::newRow("triple3or6 6, 6, 6") << "triple3or6" << L{6, 6, 6} << L{} << true;
        QTest::newRow("triple3or6 3, 3, 3") << "triple3or6" << L{3, 3} << L{3} << true;
        QTest::newRow("triple3or6 not 3, 3, 6") << "triple3or6" << L{3, 3, 6} << L{} << false;
        QTest::newRow("triple4or5 5, 5, 5") << "triple4or5" << L{5, 5, 5} << L{} << true;
        QTest::newRow("triple4or5 not 4, 4, 4, 4") << "triple4or5" << L{4, 4, 4, 4} << L{} << false;
        QTest::newRow("same2") << "same2" << L{7, 7} << L{} << true;
        QTest::newRow("same2 not 7, 6") << "same2" << L{7, 6} << L{} << false;
        QTest::newRow("same3") << "same3" << L{2, 2, 2} << L{} << true;
        QTest::newRow("same4 5, 5, 5, 5") << "same4" << L{5, 5, 5, 5} << L{} << true;
        QTest::newRow("same4 not 5, 5, 5") << "same4" << L{5, 5, 5} << L{} << false;
        QTest::newRow("same4 not five 5s") << "same4" << L{5, 5, 5, 5, 5} << L{} << false;
        // A wild 1 completes five 1s.
        QTest::newRow("same5") << "same5" << L{1, 1, 1, 1} << L{1} << true;
        QTest::newRow("same5 not 1, 1, 1, 1, 2") << "same5" << L{1, 1, 1, 1, 2} << L{} << false;
    }
    void sets() { checkRow(); }

    void sums_data()
    {
        addColumns();
        QTest::newRow("sumCards10 2, 3, 5") << "sumCards10" << L{2, 3, 5} << L{} << true;
        QTest::newRow("sumCards10 1, 1, 8") << "sumCards10" << L{1, 1, 8} << L{} << true;
        QTest::newRow("sumCards10 2, 8") << "sumCards10" << L{2, 8} << L{} << true;
        // sumCards10 takes any count adding to 10: ten 1s fit, eleven make 11.
        QTest::newRow("sumCards10 ten 1s") << "sumCards10" << L(10, 1) << L{} << true;
        QTest::newRow("sumCards10 not 2, 3, 6") << "sumCards10" << L{2, 3, 6} << L{} << false;
        QTest::newRow("sumCards10 not nothing") << "sumCards10" << L{} << L{} << false;
        QTest::newRow("sumCards10 eleven 1s") << "sumCards10" << L(11, 1) << L{} << false;
        QTest::newRow("sumCards20 8, 8, 4") << "sumCards20" << L{8, 8, 4} << L{} << true;
        QTest::newRow("sumCards20 8, 7, 5") << "sumCards20" << L{8, 7, 5} << L{} << true;
        // Four 5s add to 20 yet fail, so sumCards20 does not accept every count that sums to 20.
        QTest::newRow("sumCards20 not four 5s") << "sumCards20" << L{5, 5, 5, 5} << L{} << false;
        QTest::newRow("sumThree7 1, 2, 4") << "sumThree7" << L{1, 2, 4} << L{} << true;
        QTest::newRow("sumThree7 1, 1, 5") << "sumThree7" << L{1, 1} << L{5} << true;
        QTest::newRow("sumThree7 not 3, 4") << "sumThree7" << L{3, 4} << L{} << false;
        // sumThree7 needs exactly three values: two or four fail even when the sum could reach 7.
        QTest::newRow("sumThree7 not 1, 1, 1, 4") << "sumThree7" << L{1, 1, 1, 4} << L{} << false;
        QTest::newRow("sumThree10 2, 3, 5") << "sumThree10" << L{2, 3, 5} << L{} << true;
        QTest::newRow("sumThree10 not 2, 8") << "sumThree10" << L{2, 8} << L{} << false;
    }
    void sums() { checkRow(); }

    void customSums_data()
    {
        addColumns();
        // sumCustom:<count>:<target>; count 0 means any non-empty number of values, otherwise
        // exactly that many.
        QTest::newRow("count 3 target 15: 4, 5, 6") << "sumCustom:3:15" << L{4, 5, 6} << L{} << true;
        QTest::newRow("count 3 target 15: not 7, 8") << "sumCustom:3:15" << L{7, 8} << L{} << false;
        QTest::newRow("any count target 9: 4, 5") << "sumCustom:0:9" << L{4, 5} << L{} << true;
        QTest::newRow("any count target 9: 1, 8") << "sumCustom:0:9" << L{1} << L{8} << true;
        QTest::newRow("any count target 9: 2, 3, 4") << "sumCustom:0:9" << L{2, 3, 4} << L{} << true;
        QTest::newRow("any count target 9: not empty") << "sumCustom:0:9" << L{} << L{} << false;
        // A count above 12 or a target outside 1..80 makes the code invalid, so nothing fits even
        // when the values add up.
        QTest::newRow("count 13 is above 12") << "sumCustom:13:13" << L(13, 1) << L{} << false;
        QTest::newRow("count 12 is allowed") << "sumCustom:12:12" << L(12, 1) << L{} << true;
        QTest::newRow("target 81 is above 80") << "sumCustom:0:81" << L(10, 8) + L{1} << L{} << false;
        QTest::newRow("target 80 is allowed") << "sumCustom:0:80" << L(10, 8) << L{} << true;
        QTest::newRow("target 0 is below 1") << "sumCustom:0:0" << L{} << L{} << false;
        // The prefix is case-sensitive; leading zeros parse, and white space is trimmed around the
        // whole code but not allowed inside it.
        QTest::newRow("lower-case c") << "sumcustom:3:15" << L{4, 5, 6} << L{} << false;
        QTest::newRow("leading zeros") << "sumCustom:003:015" << L{4, 5, 6} << L{} << true;
        QTest::newRow("white space around") << "  sumCustom:2:9 " << L{4, 5} << L{} << true;
        QTest::newRow("white space inside") << "sumCustom: 2:9" << L{4, 5} << L{} << false;
        // A sign, a third group or an int overflow reject the code.
        QTest::newRow("sign") << "sumCustom:+2:9" << L{4, 5} << L{} << false;
        QTest::newRow("third group") << "sumCustom:2:9:1" << L{4, 5} << L{} << false;
        QTest::newRow("group too long for an int")
            << "sumCustom:2:99999999999999999999" << L{4, 5} << L{} << false;
    }
    void customSums() { checkRow(); }

    void specialCodes_data()
    {
        addColumns();
        QTest::newRow("threeEven 2, 2, 8") << "threeEven" << L{2, 2, 8} << L{} << true;
        QTest::newRow("threeEven not four values") << "threeEven" << L{2, 2, 8, 4} << L{} << false;
        QTest::newRow("threeEven not 2, 3, 8") << "threeEven" << L{2, 3, 8} << L{} << false;
        QTest::newRow("threeOdd 1, 3, 3") << "threeOdd" << L{1, 3, 3} << L{} << true;
        QTest::newRow("threeOdd not four values") << "threeOdd" << L{1, 3, 3, 5} << L{} << false;
        // A pair of 6s and another pair; four 6s serve as both.
        QTest::newRow("pairAndPair6 6, 6, 2, 2") << "pairAndPair6" << L{6, 2, 6, 2} << L{} << true;
        QTest::newRow("pairAndPair6 6, 6, 6, 6") << "pairAndPair6" << L{6, 6, 6, 6} << L{} << true;
        QTest::newRow("pairAndPair6 not 6, 6, 6, 2") << "pairAndPair6" << L{6, 6, 6, 2} << L{} << false;
        QTest::newRow("pairAndPair6 not 6, 2, 2, 2") << "pairAndPair6" << L{6, 2, 2, 2} << L{} << false;
        QTest::newRow("twoPairs 3, 3, 7, 7") << "twoPairs" << L{3, 7, 3, 7} << L{} << true;
        QTest::newRow("twoPairs not 3, 3, 3, 3") << "twoPairs" << L{3, 3, 3, 3} << L{} << false;
        QTest::newRow("twoPairs not 3, 3, 7, 8") << "twoPairs" << L{3, 3, 7, 8} << L{} << false;
        QTest::newRow("straight3 4, 5, 6") << "straight3" << L{6, 4, 5} << L{} << true;
        QTest::newRow("straight3 not 4, 4, 5") << "straight3" << L{4, 4, 5} << L{} << false;
        QTest::newRow("straight3 not 4, 6, 7") << "straight3" << L{4, 6, 7} << L{} << false;
        QTest::newRow("straight5 4, 5, 6, 7, 8") << "straight5" << L{4, 5, 6, 7} << L{8} << true;
        QTest::newRow("straight5 not 1, 2, 3, 4, 6") << "straight5" << L{1, 2, 3, 4, 6} << L{} << false;
    }
    void specialCodes() { checkRow(); }

    void unknownAndBadInput_data()
    {
        addColumns();
        QTest::newRow("empty code") << "" << L{2} << L{} << false;
        QTest::newRow("white space only") << "  " << L{} << L{} << false;
        QTest::newRow("unknown code") << "seq9" << L{9} << L{} << false;
        QTest::newRow("case matters") << "SEQ2" << L{2} << L{} << false;
        QTest::newRow("prefix of a code") << "seq34" << L{3, 4} << L{} << false;
        QTest::newRow("hidden pearl 0 in a sum") << "sumCards10" << L{10, 0} << L{} << false;
        QTest::newRow("hidden pearl 0 in a run") << "seq2" << L{2} << L{0} << false;
        QTest::newRow("negative value in a sum") << "sumCustom:0:9" << L{10, -1} << L{} << false;
        QTest::newRow("negative value in a set") << "same2" << L{-1, -1} << L{} << false;
    }
    void unknownAndBadInput() { checkRow(); }

    void longListsStayFast()
    {
        QElapsedTimer timer;
        timer.start();
        // Every value given must take part: 100,000 ones sum to 100,000, so even sumCustom:0:80
        // rejects them, as every named code does.
        const QList<int> many(100000, 1);
        // The custom codes are the extremes: any count up to target 80, and exactly 12 values.
        for (const QString& code : kNamedCodes + QStringList{"sumCustom:0:80", "sumCustom:12:12"})
            QVERIFY2(!matchesAdjustedActivationCost(code, many), qPrintable(code));
        // Generous: this is a guard against a search over subsets, not a speed target.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    void parseCustomSumCost_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("cardCount");
        QTest::addColumn<int>("targetSum");
        // Same bounds as customSums: count 0..12, target 1..80, ASCII digits only.
        QTest::newRow("plain") << "sumCustom:3:15" << true << 3 << 15;
        QTest::newRow("any count") << "sumCustom:0:9" << true << 0 << 9;
        QTest::newRow("bounds") << "sumCustom:12:80" << true << 12 << 80;
        QTest::newRow("target 1") << "sumCustom:0:1" << true << 0 << 1;
        QTest::newRow("trimmed") << "\n sumCustom:2:7 " << true << 2 << 7;
        QTest::newRow("leading zeros") << "sumCustom:0012:080" << true << 12 << 80;
        QTest::newRow("count 13") << "sumCustom:13:20" << false << 0 << 0;
        QTest::newRow("target 0") << "sumCustom:3:0" << false << 0 << 0;
        QTest::newRow("target 81") << "sumCustom:3:81" << false << 0 << 0;
        QTest::newRow("missing target") << "sumCustom:3:" << false << 0 << 0;
        QTest::newRow("missing count") << "sumCustom::9" << false << 0 << 0;
        QTest::newRow("negative") << "sumCustom:-1:9" << false << 0 << 0;
        QTest::newRow("decimal") << "sumCustom:2:9.0" << false << 0 << 0;
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("sumCustom:\u0663:9") << false << 0 << 0;
        // A count that does not fit in an int is rejected, as in customSums.
        QTest::newRow("overflow") << "sumCustom:4294967299:9" << false << 0 << 0;
        QTest::newRow("named code") << "sumCards10" << false << 0 << 0;
        QTest::newRow("lower case") << "sumcustom:3:15" << false << 0 << 0;
    }
    void parseCustomSumCost()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QFETCH(int, cardCount);
        QFETCH(int, targetSum);
        // The :: names the free function, which the slot of the same name would otherwise hide.
        const std::optional<CustomSumCost> parsed = ::parseCustomSumCost(code);
        QCOMPARE(parsed.has_value(), valid);
        // cardCount and targetSum are compared only when the code parsed.
        if (parsed) {
            QCOMPARE(parsed->cardCount, cardCount);
            QCOMPARE(parsed->targetSum, targetSum);
        }
    }

    void listTests()
    {
        // hasStraight looks for the given number of consecutive distinct values anywhere in the
        // list; duplicates are ignored.
        QVERIFY(hasStraight({1, 2, 2, 3}, 3));    // distinct values 1, 2, 3
        QVERIFY(hasStraight({7, 1, 3, 4, 5}, 3)); // a window inside
        QVERIFY(!hasStraight({1, 2, 4, 5}, 3));
        QVERIFY(!hasStraight({1, 2}, 3));
        // An empty list with length 0 is not a straight.
        QVERIFY(!hasStraight({}, 0));
        QVERIFY(hasTwoPairs({1, 8, 8, 1}));
        // Extra values, a third 8 or a third pair, make hasTwoPairs fail.
        QVERIFY(!hasTwoPairs({1, 1, 8, 8, 8}));
        QVERIFY(!hasTwoPairs({1, 1, 2, 2, 3, 3}));
        QVERIFY(hasPairAndSixes({6, 6, 6, 6}));
        QVERIFY(hasPairAndSixes({6, 1, 6, 1}));
        QVERIFY(!hasPairAndSixes({6, 6, 6, 1}));
        QVERIFY(!hasPairAndSixes({6, 1, 1, 1}));
        // hasSumExactly picks count values by position; count 0 picks none, so it fits only target
        // 0, unlike sumCustom count 0.
        QVERIFY(hasSumExactly({5, 1, 4}, 9, 2)); // 5 + 4 by position
        QVERIFY(!hasSumExactly({5, 1, 4}, 9, 3));
        QVERIFY(hasSumExactly({}, 0, 0));
        QVERIFY(!hasSumExactly({3}, 3, 0));
        // Choosing 20 of 40 would be 10^11 subsets without remembering failed states.
        QVERIFY(!hasSumExactly(QList<int>(40, 1), 21, 20));
        // With a 2 added, nineteen 1s and the 2 make 21.
        QVERIFY(hasSumExactly(QList<int>(40, 1) + QList<int>{2}, 21, 20));
    }

    // The payment check trusts each code's shape (how many values, what sum) to keep its
    // search small; the shape must agree with the matcher for every multiset it could see.
    void shapeAgreesWithMatcher()
    {
        // Two custom codes join the named ones: any count to 9, and exactly three values to 12.
        for (const QString& code : kNamedCodes + QStringList{"sumCustom:0:9", "sumCustom:3:12"}) {
            const CostShape shape = costShapeOf(code);
            // known is false for codes the shape table does not recognise.
            QVERIFY2(shape.known, qPrintable(code));
            int fitting = 0;
            // Sizes 0..7 give 6,435 multisets per code.
            for (int size = 0; size <= 7; ++size) {
                forEachMultiset(size, [&](const QList<int>& values) {
                    const bool fits = matchesAdjustedActivationCost(code, values);
                    int sum = 0;
                    for (int v : values)
                        sum += v;
                    // valueCount 0 means any non-empty count.
                    const bool countOk = shape.valueCount == 0 ? size > 0 : size == shape.valueCount;
                    // Fitting multisets must match the count and any target sum; non-fitting ones
                    // are checked only when a target exists, so a shape with a target is exact and
                    // one without only a necessary condition.
                    if (fits) {
                        ++fitting;
                        QVERIFY2(countOk, qPrintable(code));
                        if (shape.targetSum)
                            QVERIFY2(sum == *shape.targetSum, qPrintable(code));
                    } else if (shape.targetSum) {
                        QVERIFY2(!(countOk && sum == *shape.targetSum), qPrintable(code));
                    }
                });
            }
            // Each code must fit at least one multiset of up to seven values.
            QVERIFY2(fitting > 0, qPrintable(code));
        }
        // An unknown name or an invalid custom sum gives no shape; white space is trimmed here
        // too.
        QVERIFY(!costShapeOf("nope").known);
        QVERIFY(!costShapeOf("sumCustom:13:9").known);
        QCOMPARE(costShapeOf(" sumCards10 ").targetSum, std::optional<int>(10));
        QCOMPARE(costShapeOf("seq45678").valueCount, 5);
    }
};

// QTEST_GUILESS_MAIN builds main without a GUI application object.
QTEST_GUILESS_MAIN(TestCostPatterns)
#include "tst_cost_patterns.moc"
