#include "logic/cost_patterns.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <tuple>

namespace {

enum class CostTest {
    Exactly,      // the values, as a multiset, are exactly `digits`
    AnyPlusOnes,  // three values, at least two of them 1
    TripleEither, // exactly a, a, a or exactly b, b, b (a and b in digits)
    Same,         // `count` values, all equal
    SumOfThree,   // three values adding up to `target`
    SumOfAll,     // any number of values adding up to `target`
    ThreeEven,
    ThreeOdd,
    PairAndSixes, // four values: 6, 6, x, x or 6, 6, 6, 6
    TwoPairs,     // four values: two distinct values twice each
    Straight,     // `count` distinct consecutive values
};

struct NamedCost {
    const char* code;
    CostTest test;
    std::array<int, 5> digits; // Exactly: the values; TripleEither: the two choices
    int count;                 // how many values a fitting payment has (0: any)
    int target;                // SumOfThree / SumOfAll
};

// The order is the order of the tests; the codes are distinct, so it only matters for speed.
constexpr NamedCost kNamedCosts[] = {
    {"seq2", CostTest::Exactly, {2}, 1, 0},
    {"seq11", CostTest::Exactly, {1, 1}, 2, 0},
    {"seq12", CostTest::Exactly, {1, 2}, 2, 0},
    {"seq18", CostTest::Exactly, {1, 8}, 2, 0},
    {"seq22", CostTest::Exactly, {2, 2}, 2, 0},
    {"seq33", CostTest::Exactly, {3, 3}, 2, 0},
    {"seq44", CostTest::Exactly, {4, 4}, 2, 0},
    {"seq55", CostTest::Exactly, {5, 5}, 2, 0},
    {"seq66", CostTest::Exactly, {6, 6}, 2, 0},
    {"seq77", CostTest::Exactly, {7, 7}, 2, 0},
    {"seq333", CostTest::Exactly, {3, 3, 3}, 3, 0},
    {"seq345", CostTest::Exactly, {3, 4, 5}, 3, 0},
    {"seq357", CostTest::Exactly, {3, 5, 7}, 3, 0},
    {"seq567", CostTest::Exactly, {5, 6, 7}, 3, 0},
    {"seq1234", CostTest::Exactly, {1, 2, 3, 4}, 4, 0},
    {"seq1357", CostTest::Exactly, {1, 3, 5, 7}, 4, 0},
    {"seq1188", CostTest::Exactly, {1, 1, 8, 8}, 4, 0},
    {"seq2468", CostTest::Exactly, {2, 4, 6, 8}, 4, 0},
    {"seq6688", CostTest::Exactly, {6, 6, 8, 8}, 4, 0},
    {"seq7788", CostTest::Exactly, {7, 7, 8, 8}, 4, 0},
    {"seq7777", CostTest::Exactly, {7, 7, 7, 7}, 4, 0},
    {"seq8888", CostTest::Exactly, {8, 8, 8, 8}, 4, 0},
    {"seq88", CostTest::Exactly, {8, 8}, 2, 0},
    {"seq1111", CostTest::Exactly, {1, 1, 1, 1}, 4, 0},
    {"seq45678", CostTest::Exactly, {4, 5, 6, 7, 8}, 5, 0},
    // The payment check charges one diamond on top for this one.
    {"seq222Diamond", CostTest::Exactly, {2, 2, 2}, 3, 0},
    {"anyPlus11", CostTest::AnyPlusOnes, {}, 3, 0},
    {"triple3or6", CostTest::TripleEither, {3, 6}, 3, 0},
    {"triple4or5", CostTest::TripleEither, {4, 5}, 3, 0},
    {"same2", CostTest::Same, {}, 2, 0},
    {"same3", CostTest::Same, {}, 3, 0},
    {"same4", CostTest::Same, {}, 4, 0},
    {"same5", CostTest::Same, {}, 5, 0},
    {"sumThree7", CostTest::SumOfThree, {}, 3, 7},
    {"sumCards10", CostTest::SumOfAll, {}, 0, 10},
    {"sumThree10", CostTest::SumOfThree, {}, 3, 10},
    {"sumCards20", CostTest::SumOfThree, {}, 3, 20},
    {"threeEven", CostTest::ThreeEven, {}, 3, 0},
    {"threeOdd", CostTest::ThreeOdd, {}, 3, 0},
    {"pairAndPair6", CostTest::PairAndSixes, {}, 4, 0},
    {"twoPairs", CostTest::TwoPairs, {}, 4, 0},
    {"straight5", CostTest::Straight, {}, 5, 0},
    {"straight3", CostTest::Straight, {}, 3, 0},
};

const NamedCost* findNamedCost(const QString& code)
{
    for (const NamedCost& named : kNamedCosts) {
        if (code == QLatin1String(named.code))
            return &named;
    }
    return nullptr;
}

// Multiset equality of v with the digits, by removing each digit's first match from a copy.
bool hasSubsequence(const QList<int>& v, const int* digits, qsizetype digitCount)
{
    if (v.size() != digitCount)
        return false;
    QList<int> rest = v;
    for (qsizetype i = 0; i < digitCount; ++i) {
        const qsizetype at = rest.indexOf(digits[i]);
        if (at < 0)
            return false;
        rest.removeAt(at);
    }
    return true;
}

bool hasSubsequence(const QList<int>& v, std::initializer_list<int> digits)
{
    return hasSubsequence(v, digits.begin(), qsizetype(digits.size()));
}

bool hasSame(const QList<int>& values, int n)
{
    if (values.size() != n)
        return false;
    QHash<int, int> counts;
    for (int value : values) {
        if (++counts[value] >= n)
            return true;
    }
    return false;
}

bool allOf(const QList<int>& values, bool (*pred)(int))
{
    return std::all_of(values.begin(), values.end(), pred);
}

bool matchesNamed(const NamedCost& named, const QList<int>& v)
{
    switch (named.test) {
    case CostTest::Exactly:
        return hasSubsequence(v, named.digits.data(), named.count);
    case CostTest::AnyPlusOnes:
        return v.size() == 3 && v.count(1) >= 2;
    case CostTest::TripleEither: {
        const int a = named.digits[0];
        const int b = named.digits[1];
        return hasSubsequence(v, {a, a, a}) || hasSubsequence(v, {b, b, b});
    }
    case CostTest::Same:
        return hasSame(v, named.count);
    case CostTest::SumOfThree:
        return v.size() == 3 && hasSumExactly(v, named.target, 3);
    case CostTest::SumOfAll:
        // Every value is at least 1 here, so more values than the target never fit (and a
        // long list never reaches the search).
        return v.size() <= named.target && hasSumExactly(v, named.target, int(v.size()));
    case CostTest::ThreeEven:
        return v.size() == 3 && allOf(v, [](int x) { return x % 2 == 0; });
    case CostTest::ThreeOdd:
        return v.size() == 3 && allOf(v, [](int x) { return x % 2 != 0; });
    case CostTest::PairAndSixes:
        return v.size() == 4 && hasPairAndSixes(v);
    case CostTest::TwoPairs:
        return v.size() == 4 && hasTwoPairs(v);
    case CostTest::Straight:
        return v.size() == named.count && hasStraight(v, named.count);
    }
    return false;
}

// A run of ASCII digits as a non-negative int; none when empty, not digits or too long.
std::optional<int> parseDigits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

// The search of hasSumExactly: take or skip each position in turn. Which positions were
// taken does not matter below a position, only the sum and how many, so a state that
// failed once fails again: remembering them keeps the search to positions x count x sums
// instead of every subset.
struct SumSearch {
    const QList<int>& values;
    const int target;
    const int count;
    std::set<std::tuple<qsizetype, int, qint64>> failed;

    bool find(qsizetype position, qint64 sum, int taken)
    {
        if (sum == target && taken == count)
            return true;
        if (position >= values.size() || sum > target)
            return false;
        if (taken >= count)
            return false;
        // Not enough positions left to take the rest.
        if (values.size() - position < count - taken)
            return false;
        const auto state = std::make_tuple(position, taken, sum);
        if (failed.count(state))
            return false;
        if (find(position + 1, sum + values[position], taken + 1) || find(position + 1, sum, taken))
            return true;
        failed.insert(state);
        return false;
    }
};

} // namespace

std::optional<CustomSumCost> parseCustomSumCost(const QString& code)
{
    const QString trimmed = code.trimmed();
    static const QString prefix = QStringLiteral("sumCustom:");
    if (!trimmed.startsWith(prefix)) // case as written
        return std::nullopt;
    const QStringView rest = QStringView(trimmed).mid(prefix.size());
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const std::optional<int> cardCount = parseDigits(rest.left(colon));
    const std::optional<int> targetSum = parseDigits(rest.mid(colon + 1));
    if (!cardCount || !targetSum)
        return std::nullopt;
    if (*cardCount < 0 || *cardCount > 12 || *targetSum < 1 || *targetSum > 80)
        return std::nullopt;
    return CustomSumCost{*cardCount, *targetSum};
}

bool matchesAdjustedActivationCost(const QString& costType, const QList<int>& pearlValues,
                                   const QList<int>& wildValues)
{
    QList<int> v = pearlValues + wildValues;
    // Not a pearl anyone can pay with; see the header.
    if (std::any_of(v.begin(), v.end(), [](int x) { return x < 1; }))
        return false;
    std::sort(v.begin(), v.end());
    const QString code = costType.trimmed();

    if (const std::optional<CustomSumCost> custom = parseCustomSumCost(code)) {
        if (v.isEmpty())
            return false;
        if (custom->cardCount >= 1 && v.size() != custom->cardCount)
            return false;
        qint64 sum = 0;
        for (int x : v)
            sum += x;
        return sum == custom->targetSum;
    }
    if (const NamedCost* named = findNamedCost(code))
        return matchesNamed(*named, v);
    return false;
}

bool hasStraight(const QList<int>& values, int n)
{
    if (n < 1)
        return false;
    QList<int> distinct = values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < n)
        return false;
    qsizetype runLength = 1;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (i > 0)
            runLength = qint64(distinct[i]) - distinct[i - 1] == 1 ? runLength + 1 : 1;
        if (runLength >= n)
            return true;
    }
    return false;
}

bool hasTwoPairs(const QList<int>& values)
{
    QHash<int, int> counts;
    for (int value : values)
        ++counts[value];
    if (counts.size() != 2)
        return false;
    return std::all_of(counts.cbegin(), counts.cend(), [](int c) { return c == 2; });
}

bool hasPairAndSixes(const QList<int>& values)
{
    QHash<int, int> counts;
    for (int value : values)
        ++counts[value];
    const int sixes = counts.value(6);
    if (sixes < 2)
        return false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() != 6 && it.value() >= 2)
            return true;
    }
    return sixes >= 4;
}

bool hasSumExactly(const QList<int>& values, int target, int count)
{
    SumSearch search{values, target, count, {}};
    return search.find(0, 0, 0);
}

CostShape costShapeOf(const QString& costType)
{
    const QString code = costType.trimmed();
    if (const std::optional<CustomSumCost> custom = parseCustomSumCost(code))
        return CostShape{true, custom->cardCount, custom->targetSum};
    if (const NamedCost* named = findNamedCost(code)) {
        const bool bySum = named->test == CostTest::SumOfThree || named->test == CostTest::SumOfAll;
        return CostShape{true, named->count, bySum ? std::optional<int>(named->target) : std::nullopt};
    }
    return CostShape{};
}
