/*
 * Pins down the card texts the game shows in each of the four app languages. Each *_data slot
 * expands tables of (code, language, text) entries, plus edge cases, into QTest rows named
 * code/language. The matching slot then looks up that language's localization object and compares
 * the result. Cost labels come from a card's cost code and titles from an ability code, while
 * abilityLabel joins a card's red, blue, wild-pearl and special parts with " · ". The expected
 * texts show where Japanese and Chinese fall back to Korean: every label prefix, custom sums and a
 * few titles.
 */
#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "models/card_models.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One expected text. The char16_t literals hold the Korean, Japanese and Chinese texts as UTF-16
// for QString::fromUtf16. The language stays a plain char string so it can also go straight into
// the %s of a row name.
struct ExpectedText {
    // A cost or ability code, kept as UTF-16 like the text.
    const char16_t* code;
    const char* language;
    // The exact text the label function must return for this code and language.
    const char16_t* text;
};

// Every cost code appears once per language, in kLanguages order. Plain digit sequences read the
// same in all four languages, joined by commas with no spaces. Only codes with words differ by
// language, and same5 expects the Korean text in Japanese and Chinese too.
const ExpectedText kCostLabels[] = {
    {u"seq2", "ko", u"2"},
    {u"seq2", "en", u"2"},
    {u"seq2", "ja", u"2"},
    {u"seq2", "zh", u"2"},
    {u"seq11", "ko", u"1,1"},
    {u"seq11", "en", u"1,1"},
    {u"seq11", "ja", u"1,1"},
    {u"seq11", "zh", u"1,1"},
    {u"seq12", "ko", u"1,2"},
    {u"seq12", "en", u"1,2"},
    {u"seq12", "ja", u"1,2"},
    {u"seq12", "zh", u"1,2"},
    {u"seq18", "ko", u"1,8"},
    {u"seq18", "en", u"1,8"},
    {u"seq18", "ja", u"1,8"},
    {u"seq18", "zh", u"1,8"},
    {u"seq22", "ko", u"2,2"},
    {u"seq22", "en", u"2,2"},
    {u"seq22", "ja", u"2,2"},
    {u"seq22", "zh", u"2,2"},
    {u"seq33", "ko", u"3,3"},
    {u"seq33", "en", u"3,3"},
    {u"seq33", "ja", u"3,3"},
    {u"seq33", "zh", u"3,3"},
    {u"seq44", "ko", u"4,4"},
    {u"seq44", "en", u"4,4"},
    {u"seq44", "ja", u"4,4"},
    {u"seq44", "zh", u"4,4"},
    {u"seq55", "ko", u"5,5"},
    {u"seq55", "en", u"5,5"},
    {u"seq55", "ja", u"5,5"},
    {u"seq55", "zh", u"5,5"},
    {u"seq66", "ko", u"6,6"},
    {u"seq66", "en", u"6,6"},
    {u"seq66", "ja", u"6,6"},
    {u"seq66", "zh", u"6,6"},
    {u"seq77", "ko", u"7,7"},
    {u"seq77", "en", u"7,7"},
    {u"seq77", "ja", u"7,7"},
    {u"seq77", "zh", u"7,7"},
    {u"seq333", "ko", u"3,3,3"},
    {u"seq333", "en", u"3,3,3"},
    {u"seq333", "ja", u"3,3,3"},
    {u"seq333", "zh", u"3,3,3"},
    {u"seq345", "ko", u"3,4,5"},
    {u"seq345", "en", u"3,4,5"},
    {u"seq345", "ja", u"3,4,5"},
    {u"seq345", "zh", u"3,4,5"},
    {u"seq357", "ko", u"3,5,7"},
    {u"seq357", "en", u"3,5,7"},
    {u"seq357", "ja", u"3,5,7"},
    {u"seq357", "zh", u"3,5,7"},
    {u"seq567", "ko", u"5,6,7"},
    {u"seq567", "en", u"5,6,7"},
    {u"seq567", "ja", u"5,6,7"},
    {u"seq567", "zh", u"5,6,7"},
    {u"seq1234", "ko", u"1,2,3,4"},
    {u"seq1234", "en", u"1,2,3,4"},
    {u"seq1234", "ja", u"1,2,3,4"},
    {u"seq1234", "zh", u"1,2,3,4"},
    {u"seq1357", "ko", u"1,3,5,7"},
    {u"seq1357", "en", u"1,3,5,7"},
    {u"seq1357", "ja", u"1,3,5,7"},
    {u"seq1357", "zh", u"1,3,5,7"},
    {u"seq1188", "ko", u"1,1,8,8"},
    {u"seq1188", "en", u"1,1,8,8"},
    {u"seq1188", "ja", u"1,1,8,8"},
    {u"seq1188", "zh", u"1,1,8,8"},
    {u"seq2468", "ko", u"2,4,6,8"},
    {u"seq2468", "en", u"2,4,6,8"},
    {u"seq2468", "ja", u"2,4,6,8"},
    {u"seq2468", "zh", u"2,4,6,8"},
    {u"seq6688", "ko", u"6,6,8,8"},
    {u"seq6688", "en", u"6,6,8,8"},
    {u"seq6688", "ja", u"6,6,8,8"},
    {u"seq6688", "zh", u"6,6,8,8"},
    {u"seq7788", "ko", u"7,7,8,8"},
    {u"seq7788", "en", u"7,7,8,8"},
    {u"seq7788", "ja", u"7,7,8,8"},
    {u"seq7788", "zh", u"7,7,8,8"},
    {u"seq7777", "ko", u"7,7,7,7"},
    {u"seq7777", "en", u"7,7,7,7"},
    {u"seq7777", "ja", u"7,7,7,7"},
    {u"seq7777", "zh", u"7,7,7,7"},
    {u"seq8888", "ko", u"8,8,8,8"},
    {u"seq8888", "en", u"8,8,8,8"},
    {u"seq8888", "ja", u"8,8,8,8"},
    {u"seq8888", "zh", u"8,8,8,8"},
    {u"seq88", "ko", u"8,8"},
    {u"seq88", "en", u"8,8"},
    {u"seq88", "ja", u"8,8"},
    {u"seq88", "zh", u"8,8"},
    {u"seq1111", "ko", u"1,1,1,1"},
    {u"seq1111", "en", u"1,1,1,1"},
    {u"seq1111", "ja", u"1,1,1,1"},
    {u"seq1111", "zh", u"1,1,1,1"},
    {u"seq45678", "ko", u"4,5,6,7,8"},
    {u"seq45678", "en", u"4,5,6,7,8"},
    {u"seq45678", "ja", u"4,5,6,7,8"},
    {u"seq45678", "zh", u"4,5,6,7,8"},
    {u"seq222Diamond", "ko", u"2,2,2 + 다이아몬드"},
    {u"seq222Diamond", "en", u"2,2,2 + Diamond"},
    {u"seq222Diamond", "ja", u"2,2,2 + ダイヤ"},
    {u"seq222Diamond", "zh", u"2,2,2 + 钻石"},
    {u"anyPlus11", "ko", u"아무 카드 1장 + 1,1"},
    {u"anyPlus11", "en", u"Any card + 1,1"},
    {u"anyPlus11", "ja", u"任意カード + 1,1"},
    {u"anyPlus11", "zh", u"任意卡 + 1,1"},
    {u"triple3or6", "ko", u"3,3,3 또는 6,6,6"},
    {u"triple3or6", "en", u"3,3,3 or 6,6,6"},
    {u"triple3or6", "ja", u"3,3,3 または 6,6,6"},
    {u"triple3or6", "zh", u"3,3,3 或 6,6,6"},
    {u"triple4or5", "ko", u"4,4,4 또는 5,5,5"},
    {u"triple4or5", "en", u"4,4,4 or 5,5,5"},
    {u"triple4or5", "ja", u"4,4,4 または 5,5,5"},
    {u"triple4or5", "zh", u"4,4,4 或 5,5,5"},
    {u"same2", "ko", u"같은 숫자 2장"},
    {u"same2", "en", u"2 of a kind"},
    {u"same2", "ja", u"同じ数字2枚"},
    {u"same2", "zh", u"相同数字2张"},
    {u"same3", "ko", u"같은 숫자 3장"},
    {u"same3", "en", u"3 of a kind"},
    {u"same3", "ja", u"同じ数字3枚"},
    {u"same3", "zh", u"相同数字3张"},
    {u"same4", "ko", u"같은 숫자 4장"},
    {u"same4", "en", u"4 of a kind"},
    {u"same4", "ja", u"同じ数字4枚"},
    {u"same4", "zh", u"相同数字4张"},
    {u"same5", "ko", u"같은 숫자 5장"},
    {u"same5", "en", u"5 of a kind"},
    {u"same5", "ja", u"같은 숫자 5장"},
    {u"same5", "zh", u"같은 숫자 5장"},
    {u"sumThree7", "ko", u"합계 7인 3장"},
    {u"sumThree7", "en", u"Sum 7 (3 cards)"},
    {u"sumThree7", "ja", u"合計7（3枚）"},
    {u"sumThree7", "zh", u"合计7（3张）"},
    {u"sumCards10", "ko", u"합계 10"},
    {u"sumCards10", "en", u"Sum 10"},
    {u"sumCards10", "ja", u"合計10"},
    {u"sumCards10", "zh", u"合计10"},
    {u"sumThree10", "ko", u"합계 10인 3장"},
    {u"sumThree10", "en", u"Sum 10 (3 cards)"},
    {u"sumThree10", "ja", u"合計10（3枚）"},
    {u"sumThree10", "zh", u"合计10（3张）"},
    {u"sumCards20", "ko", u"합계 20인 3장"},
    {u"sumCards20", "en", u"3 cards totaling 20"},
    {u"sumCards20", "ja", u"合計20の3枚"},
    {u"sumCards20", "zh", u"合计20的3张"},
    {u"threeEven", "ko", u"짝수 3장"},
    {u"threeEven", "en", u"3 Even numbers"},
    {u"threeEven", "ja", u"偶数3枚"},
    {u"threeEven", "zh", u"3张偶数"},
    {u"threeOdd", "ko", u"홀수 3장"},
    {u"threeOdd", "en", u"3 Odd numbers"},
    {u"threeOdd", "ja", u"奇数3枚"},
    {u"threeOdd", "zh", u"3张奇数"},
    {u"pairAndPair6", "ko", u"임의 페어 + 6쌍"},
    {u"pairAndPair6", "en", u"Any pair + 6s pair"},
    {u"pairAndPair6", "ja", u"任意ペア + 6のペア"},
    {u"pairAndPair6", "zh", u"任意对子 + 6对子"},
    {u"twoPairs", "ko", u"두 페어"},
    {u"twoPairs", "en", u"Two pairs"},
    {u"twoPairs", "ja", u"2ペア"},
    {u"twoPairs", "zh", u"两对"},
    {u"straight5", "ko", u"연속수 5장"},
    {u"straight5", "en", u"Straight of 5"},
    {u"straight5", "ja", u"5連番"},
    {u"straight5", "zh", u"5张顺子"},
    {u"straight3", "ko", u"연속수 3장"},
    {u"straight3", "en", u"Straight of 3"},
    {u"straight3", "ja", u"3連番"},
    {u"straight3", "zh", u"3张顺子"},
};

// Ability titles, four rows per code. redrawAllAtTurnEnd and giveOpponentPortalCharacter expect
// the Korean title in Japanese and Chinese, which abilityLabels_data relies on in its Korean-only
// title row.
const ExpectedText kAbilityTitles[] = {
    {u"gainThreeActions", "ko", u"즉시 행동 3회"},
    {u"gainThreeActions", "en", u"Gain 3 Actions"},
    {u"gainThreeActions", "ja", u"行動3回獲得"},
    {u"gainThreeActions", "zh", u"获得3次行动"},
    {u"nextPlayerExtraAction", "ko", u"턴 종료 시 다음 플레이어 행동 +1"},
    {u"nextPlayerExtraAction", "en", u"Next player +1 action on their turn"},
    {u"nextPlayerExtraAction", "ja", u"次プレイヤーの次ターン行動+1"},
    {u"nextPlayerExtraAction", "zh", u"下回合下一名玩家行动+1"},
    {u"peekOpponentHand", "ko", u"상대 손패 1장 가져오기"},
    {u"peekOpponentHand", "en", u"Take 1 from Opponent Hand"},
    {u"peekOpponentHand", "ja", u"相手手札から1枚取る"},
    {u"peekOpponentHand", "zh", u"从对手手牌拿1张"},
    {u"reclaimPearl", "ko", u"사용 진주 1장 회수"},
    {u"reclaimPearl", "en", u"Reclaim 1 used Pearl"},
    {u"reclaimPearl", "ja", u"使用済み真珠1枚回収"},
    {u"reclaimPearl", "zh", u"回收1张已用珍珠"},
    {u"stealableActivation", "ko", u"양옆 플레이어가 가로챌 수 있음"},
    {u"stealableActivation", "en", u"Neighbors can steal activation"},
    {u"stealableActivation", "ja", u"隣のプレイヤーが発動を奪える"},
    {u"stealableActivation", "zh", u"相邻玩家可夺取激活"},
    {u"discardOpponentPortalCharacter", "ko", u"상대 포털 카드 버리기"},
    {u"discardOpponentPortalCharacter", "en", u"Discard opponent's portal card"},
    {u"discardOpponentPortalCharacter", "ja", u"相手のポータルカードを捨てる"},
    {u"discardOpponentPortalCharacter", "zh", u"弃掉对手传送门卡"},
    {u"onesAsEights", "ko", u"1을 8로 사용"},
    {u"onesAsEights", "en", u"Use 1s as 8s"},
    {u"onesAsEights", "ja", u"1を8として使用"},
    {u"onesAsEights", "zh", u"将1当作8使用"},
    {u"threesAsAny", "ko", u"3을 아무 숫자로 사용"},
    {u"threesAsAny", "en", u"Use 3s as Any"},
    {u"threesAsAny", "ja", u"3を任意の数字として使用"},
    {u"threesAsAny", "zh", u"将3当任意数字使用"},
    {u"twosAsDiamonds", "ko", u"진주 2를 다이아몬드로 사용"},
    {u"twosAsDiamonds", "en", u"Use 2s as Diamonds"},
    {u"twosAsDiamonds", "ja", u"2をダイヤとして使用"},
    {u"twosAsDiamonds", "zh", u"将2当钻石使用"},
    {u"handLimitPlusOne", "ko", u"손패 제한 +1"},
    {u"handLimitPlusOne", "en", u"Hand Limit +1"},
    {u"handLimitPlusOne", "ja", u"手札上限+1"},
    {u"handLimitPlusOne", "zh", u"手牌上限+1"},
    {u"extraActionEveryTurn", "ko", u"매 턴 행동 +1"},
    {u"extraActionEveryTurn", "en", u"+1 Action per turn"},
    {u"extraActionEveryTurn", "ja", u"毎ターン行動+1"},
    {u"extraActionEveryTurn", "zh", u"每回合行动+1"},
    {u"swapBeforeFirstAction", "ko", u"첫 행동 전 포털 교체"},
    {u"swapBeforeFirstAction", "en", u"Swap portal before 1st action"},
    {u"swapBeforeFirstAction", "ja", u"最初の行動前にポータル交換"},
    {u"swapBeforeFirstAction", "zh", u"首次行动前交换传送门"},
    {u"peekCharacterDeck", "ko", u"캐릭터 덱 맨 위 보기"},
    {u"peekCharacterDeck", "en", u"Peek top of Character deck"},
    {u"peekCharacterDeck", "ja", u"キャラクターデッキ上を見る"},
    {u"peekCharacterDeck", "zh", u"查看角色牌堆顶"},
    {u"redrawAfterTurn", "ko", u"선택 진주 교체"},
    {u"redrawAfterTurn", "en", u"Replace selected pearls"},
    {u"redrawAfterTurn", "ja", u"選択した真珠を交換"},
    {u"redrawAfterTurn", "zh", u"替换所选珍珠"},
    {u"redrawAllAtTurnEnd", "ko", u"턴 종료 시 손패 전체 교체"},
    {u"redrawAllAtTurnEnd", "en", u"Redraw all cards at turn end"},
    {u"redrawAllAtTurnEnd", "ja", u"턴 종료 시 손패 전체 교체"},
    {u"redrawAllAtTurnEnd", "zh", u"턴 종료 시 손패 전체 교체"},
    {u"giveOpponentPortalCharacter", "ko", u"상대 포털에 캐릭터 배치"},
    {u"giveOpponentPortalCharacter", "en", u"Place character in opponent's portal"},
    {u"giveOpponentPortalCharacter", "ja", u"상대 포털에 캐릭터 배치"},
    {u"giveOpponentPortalCharacter", "zh", u"상대 포털에 캐릭터 배치"},
    {u"diamondMinusOne", "ko", u"다이아몬드로 -1 가능"},
    {u"diamondMinusOne", "en", u"Diamond can be used as -1"},
    {u"diamondMinusOne", "ja", u"ダイヤを-1として使用可能"},
    {u"diamondMinusOne", "zh", u"钻石可用于-1"},
    {u"wildPearl1", "ko", u"보너스 진주 (1)"},
    {u"wildPearl1", "en", u"Bonus Pearl (1)"},
    {u"wildPearl1", "ja", u"ボーナス真珠 (1)"},
    {u"wildPearl1", "zh", u"奖励珍珠 (1)"},
    {u"wildPearl2", "ko", u"보너스 진주 (2)"},
    {u"wildPearl2", "en", u"Bonus Pearl (2)"},
    {u"wildPearl2", "ja", u"ボーナス真珠 (2)"},
    {u"wildPearl2", "zh", u"奖励珍珠 (2)"},
    {u"wildPearl3", "ko", u"보너스 진주 (3)"},
    {u"wildPearl3", "en", u"Bonus Pearl (3)"},
    {u"wildPearl3", "ja", u"ボーナス真珠 (3)"},
    {u"wildPearl3", "zh", u"奖励珍珠 (3)"},
    {u"wildPearl4", "ko", u"보너스 진주 (4)"},
    {u"wildPearl4", "en", u"Bonus Pearl (4)"},
    {u"wildPearl4", "ja", u"ボーナス真珠 (4)"},
    {u"wildPearl4", "zh", u"奖励珍珠 (4)"},
    {u"wildPearl5", "ko", u"보너스 진주 (5)"},
    {u"wildPearl5", "en", u"Bonus Pearl (5)"},
    {u"wildPearl5", "ja", u"ボーナス真珠 (5)"},
    {u"wildPearl5", "zh", u"奖励珍珠 (5)"},
    {u"wildPearl6", "ko", u"보너스 진주 (6)"},
    {u"wildPearl6", "en", u"Bonus Pearl (6)"},
    {u"wildPearl6", "ja", u"ボーナス真珠 (6)"},
    {u"wildPearl6", "zh", u"奖励珍珠 (6)"},
    {u"wildPearl7", "ko", u"보너스 진주 (7)"},
    {u"wildPearl7", "en", u"Bonus Pearl (7)"},
    {u"wildPearl7", "ja", u"ボーナス真珠 (7)"},
    {u"wildPearl7", "zh", u"奖励珍珠 (7)"},
    {u"wildPearl8", "ko", u"보너스 진주 (8)"},
    {u"wildPearl8", "en", u"Bonus Pearl (8)"},
    {u"wildPearl8", "ja", u"ボーナス真珠 (8)"},
    {u"wildPearl8", "zh", u"奖励珍珠 (8)"},
    {u"wildPearlAny", "ko", u"상시 와일드카드 소지"},
    {u"wildPearlAny", "en", u"Permanent Wildcard"},
    {u"wildPearlAny", "ja", u"常時ワイルドカード"},
    {u"wildPearlAny", "zh", u"永久万能牌"},
    {u"wildPearlDwarf", "ko", u"보너스 진주 (1~7)"},
    {u"wildPearlDwarf", "en", u"Bonus Pearl (1–7)"},
    {u"wildPearlDwarf", "ja", u"ボーナス真珠 (1~7)"},
    {u"wildPearlDwarf", "zh", u"奖励珍珠 (1~7)"},
    {u"none", "ko", u"능력 없음"},
    {u"none", "en", u"No Ability"},
    {u"none", "ja", u"能力なし"},
    {u"none", "zh", u"无能力"},
};

// The language order shared by the helpers below, and the same order supportedLanguageCodes is
// checked against.
const char* const kLanguages[] = {"ko", "en", "ja", "zh"};

// Names the row code/language, for example seq345/ja, so a failure points at one entry. qPrintable
// is needed because the %s format takes a char pointer.
void addExpected(const ExpectedText& row)
{
    // The row's three values match the code, language and expected columns in that order.
    QTest::addRow("%s/%s", qPrintable(QString::fromUtf16(row.code)), row.language)
        << QString::fromUtf16(row.code) << QString::fromLatin1(row.language) << QString::fromUtf16(row.text);
}

// Adds one row per language, all with the same expected text, for codes whose label does not
// depend on the language.
void addInAllLanguages(const char* name, const QString& code, const QString& expected)
{
    for (const char* language : kLanguages)
        QTest::addRow("%s/%s", name, language) << code << QString::fromLatin1(language) << expected;
}

// The Korean text for the three Asian languages, the English one otherwise.
void addKoEn(const char* name, const QString& code, const QString& ko, const QString& en)
{
    // For example, for sumCustom:3:15 the en row expects Sum 15 (3 cards), while the ko, ja and zh
    // rows all expect the Korean text.
    for (const char* language : kLanguages) {
        const QString lang = QString::fromLatin1(language);
        QTest::addRow("%s/%s", name, language) << code << lang << (lang == u"en"_s ? en : ko);
    }
}

// Builds a card with only the four ability fields set and the others left at their defaults.
// Designated initializers must follow declaration order, so the list keeps red, blue, special,
// then wildPearl, the order CharacterCard declares them in.
CharacterCard cardWith(std::optional<QString> red, std::optional<QString> blue,
                       std::optional<QJsonObject> wild, std::optional<QString> special)
{
    return CharacterCard{.redAbility = std::move(red),
                         .blueAbility = std::move(blue),
                         .special = std::move(special),
                         .wildPearl = std::move(wild)};
}

} // namespace

// Each test function takes its language from a row and looks up a fresh localization object for
// it.
class TestAbilities : public QObject {
    Q_OBJECT

private slots:
    void costLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // The table rows come first; the hand-made edge cases follow.
        for (const ExpectedText& row : kCostLabels)
            addExpected(row);

        // Codes are trimmed before lookup, so the tab and spaces around seq345 still give 3,4,5 in
        // every language.
        addInAllLanguages("spaces around", u"  seq345\t"_s, u"3,4,5"_s);
        // Trimming covers worded codes as well, and a leading line break counts as space.
        addKoEn("worded with spaces", u"\nsame5 "_s, u"같은 숫자 5장"_s, u"5 of a kind"_s);

        // Custom sums: Korean wording in every language but English; no bounds here.
        addKoEn("custom sum", u"sumCustom:3:15"_s, u"합계 15인 3장"_s, u"Sum 15 (3 cards)"_s);
        // A count of 0 means no count: the label drops the (N cards) part.
        addKoEn("custom sum, no count", u"sumCustom:0:15"_s, u"합계 15"_s, u"Sum 15"_s);
        // The label shows the count as given, even one of 20 that a payment would refuse.
        addKoEn("custom sum, count the payment refuses", u"sumCustom:20:15"_s, u"합계 15인 20장"_s,
                u"Sum 15 (20 cards)"_s);
        addKoEn("custom sum, spaces around", u" sumCustom:2:9 "_s, u"합계 9인 2장"_s, u"Sum 9 (2 cards)"_s);
        // Leading zeros are read as numbers, so 03 and 015 show as 3 and 15.
        addKoEn("custom sum, leading zeros", u"sumCustom:03:015"_s, u"합계 15인 3장"_s,
                u"Sum 15 (3 cards)"_s);
        // A count too long to read is shown as if it were 0, which leaves only the sum.
        addKoEn("custom sum, count too long", u"sumCustom:99999999999999999999:15"_s, u"합계 15"_s,
                u"Sum 15"_s);
        // A sum too long to read shows as 0, while the count of 3 stays.
        addKoEn("custom sum, sum too long", u"sumCustom:3:99999999999999999999"_s, u"합계 0인 3장"_s,
                u"Sum 0 (3 cards)"_s);

        // Codes without a label are shown as they are (trimmed).
        addInAllLanguages("empty", QString(), QString());
        // A code of only spaces trims to empty, so the label is empty.
        addInAllLanguages("only spaces", u"   "_s, QString());
        // An unknown code comes back trimmed: seq999 without its spaces.
        addInAllLanguages("unknown", u" seq999 "_s, u"seq999"_s);
        // Lookup is case-sensitive: SEQ345 matches nothing and is shown as is.
        addInAllLanguages("case differs", u"SEQ345"_s, u"SEQ345"_s);
        // A minus sign, a third group or a missing group each stop the custom-sum pattern from
        // matching, so the code comes back as given.
        addInAllLanguages("custom sum, negative", u"sumCustom:-3:15"_s, u"sumCustom:-3:15"_s);
        addInAllLanguages("custom sum, extra group", u"sumCustom:3:15:1"_s, u"sumCustom:3:15:1"_s);
        addInAllLanguages("custom sum, missing group", u"sumCustom:3"_s, u"sumCustom:3"_s);
        // Only ASCII digits count: the full-width digit fails the match.
        addInAllLanguages("custom sum, wide digits", u"sumCustom:３:15"_s, u"sumCustom:３:15"_s);
        // Trimming removes only the ends, so the inner line break stays and the pattern fails.
        addInAllLanguages("custom sum, inner line break", u"sumCustom:3:15\nx"_s, u"sumCustom:3:15\nx"_s);
    }
    void costLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The lookup returns a pointer-like object, which is dereferenced for the label calls.
        const auto l10n = lookupAppLocalizations(language);
        // Both forms must agree for every row, including the unknown and malformed codes.
        QCOMPARE(costLabelForCode(code, *l10n), expected);
        // The card form reads the card's code and nothing else.
        QCOMPARE(costLabel(CharacterCard{.costType = code}, *l10n), expected);
    }

    void abilityTitles_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        for (const ExpectedText& row : kAbilityTitles)
            addExpected(row);
        // An ability code missing from the table is returned unchanged in every language.
        addInAllLanguages("added later", u"summonDragon"_s, u"summonDragon"_s);
        // An empty code gives an empty title.
        addInAllLanguages("empty", QString(), QString());
        // Titles are looked up exactly: spaces are part of an unknown code.
        addInAllLanguages("spaces around", u" none "_s, u" none "_s);
    }
    void abilityTitles()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The localization object is a temporary held only for this call.
        QCOMPARE(abilityTitle(code, *lookupAppLocalizations(language)), expected);
    }

    void abilityLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<QString>>("red");
        QTest::addColumn<std::optional<QString>>("blue");
        QTest::addColumn<std::optional<QJsonObject>>("wild");
        QTest::addColumn<std::optional<QString>>("special");
        QTest::addColumn<QString>("expected");

        // These empty optionals stand for a card field that is missing, which is not the same as
        // one present but empty.
        const std::optional<QString> none;
        const std::optional<QJsonObject> noWild;
        // Builds a present ability code; the same helper also fills the blue and special columns.
        const auto red = [](const char* code) { return std::optional<QString>(QString::fromLatin1(code)); };
        const QJsonObject fixed5{{u"type"_s, u"fixed"_s}, {u"value"_s, 5}};

        // A card with no parts gives an empty label in every language, with no separator.
        for (const char* language : kLanguages)
            QTest::addRow("nothing/%s", language)
                << QString::fromLatin1(language) << none << none << noWild << none << QString();

        // Each ability part gets a prefix; English uses Red: and Blue:.
        QTest::newRow("red only/en") << u"en"_s << red("reclaimPearl") << none << noWild << none
                                     << u"Red: Reclaim 1 used Pearl"_s;
        // Parts are joined with " · ", red before blue.
        QTest::newRow("red and blue/en")
            << u"en"_s << red("reclaimPearl") << red("handLimitPlusOne") << noWild << none
            << u"Red: Reclaim 1 used Pearl · Blue: Hand Limit +1"_s;
        // Korean uses its own prefixes in place of Red: and Blue:.
        QTest::newRow("red and blue/ko")
            << u"ko"_s << red("reclaimPearl") << red("handLimitPlusOne") << noWild << none
            << u"일시효과: 사용 진주 1장 회수 · 상시효과: 손패 제한 +1"_s;
        // The prefixes are Korean in Japanese and Chinese, the titles their own.
        QTest::newRow("red and blue/ja")
            << u"ja"_s << red("reclaimPearl") << red("handLimitPlusOne") << noWild << none
            << u"일시효과: 使用済み真珠1枚回収 · 상시효과: 手札上限+1"_s;
        QTest::newRow("red and blue/zh")
            << u"zh"_s << red("reclaimPearl") << red("handLimitPlusOne") << noWild << none
            << u"일시효과: 回收1张已用珍珠 · 상시효과: 手牌上限+1"_s;
        // The Korean-only title flows through, so Japanese shows both the Korean prefix and the
        // Korean title.
        QTest::newRow("Korean-only title/ja") << u"ja"_s << none << red("redrawAllAtTurnEnd") << noWild
                                              << none << u"상시효과: 턴 종료 시 손패 전체 교체"_s;
        // Unknown codes are shown raw after their prefixes.
        QTest::newRow("unknown codes/en") << u"en"_s << red("futureRed") << red("futureBlue") << noWild
                                          << none << u"Red: futureRed · Blue: futureBlue"_s;
        QTest::newRow("unknown code/zh")
            << u"zh"_s << red("futureRed") << none << noWild << none << u"일시효과: futureRed"_s;
        // An empty but present code still yields its prefix, with nothing after it.
        QTest::newRow("empty code/en") << u"en"_s << red("") << none << noWild << none << u"Red: "_s;

        // A fixed wild pearl quotes its value: a value of 5 gives Permanent "5" pearl in English,
        // with no prefix. Korean, Japanese and Chinese all use the Korean prefixed wording.
        QTest::newRow("fixed wild pearl/en")
            << u"en"_s << none << none << std::optional(fixed5) << none << u"Permanent \"5\" pearl"_s;
        for (const char* language : {"ko", "ja", "zh"})
            QTest::addRow("fixed wild pearl/%s", language)
                << QString::fromLatin1(language) << none << none << std::optional(fixed5) << none
                << u"상시효과: \"5\" 진주 카드 소지"_s;
        // A real 3.0 is printed as 3, the same as an integer.
        QTest::newRow("fixed wild pearl, real value/en")
            << u"en"_s << none << none
            << std::optional(QJsonObject{{u"type"_s, u"fixed"_s}, {u"value"_s, 3.0}}) << none
            << u"Permanent \"3\" pearl"_s;
        // A text value is printed as given inside the quotes.
        QTest::newRow("fixed wild pearl, text value/en")
            << u"en"_s << none << none
            << std::optional(QJsonObject{{u"type"_s, u"fixed"_s}, {u"value"_s, u"7"_s}}) << none
            << u"Permanent \"7\" pearl"_s;
        // A missing value and a JSON null both print null inside the quotes.
        QTest::newRow("fixed wild pearl without value/en")
            << u"en"_s << none << none << std::optional(QJsonObject{{u"type"_s, u"fixed"_s}}) << none
            << u"Permanent \"null\" pearl"_s;
        QTest::newRow("fixed wild pearl, null value/ko")
            << u"ko"_s << none << none
            << std::optional(QJsonObject{{u"type"_s, u"fixed"_s}, {u"value"_s, QJsonValue()}}) << none
            << u"상시효과: \"null\" 진주 카드 소지"_s;

        const QJsonObject any{{u"type"_s, u"any"_s}};
        // A choice pearl carries a values list, but the label does not show it.
        const QJsonObject choice{{u"type"_s, u"choice"_s}, {u"values"_s, QJsonArray{1, 7}}};
        // Any type other than the text fixed gives the wildcard text. That includes choice, a
        // missing type and a numeric type, where the value of 5 beside it is ignored.
        QTest::newRow("any wild pearl/en")
            << u"en"_s << none << none << std::optional(any) << none << u"Permanent wildcard"_s;
        QTest::newRow("choice wild pearl/en")
            << u"en"_s << none << none << std::optional(choice) << none << u"Permanent wildcard"_s;
        QTest::newRow("wild pearl without type/en")
            << u"en"_s << none << none << std::optional(QJsonObject{}) << none << u"Permanent wildcard"_s;
        QTest::newRow("wild pearl, type not a text/en")
            << u"en"_s << none << none << std::optional(QJsonObject{{u"type"_s, 1}, {u"value"_s, 5}}) << none
            << u"Permanent wildcard"_s;
        // Korean, Japanese and Chinese share the Korean wildcard wording.
        for (const char* language : {"ko", "ja", "zh"})
            QTest::addRow("any wild pearl/%s", language)
                << QString::fromLatin1(language) << none << none << std::optional(any) << none
                << u"상시효과: \"?\"(와일드카드) 소지"_s;

        // Only willOWisp yields a special part here: Special in English, 특수 in the other
        // languages.
        QTest::newRow("special/en") << u"en"_s << none << none << noWild << red("willOWisp") << u"Special"_s;
        for (const char* language : {"ko", "ja", "zh"})
            QTest::addRow("special/%s", language)
                << QString::fromLatin1(language) << none << none << noWild << red("willOWisp") << u"특수"_s;
        // Another special code adds no part, so the label is empty.
        QTest::newRow("other special/en") << u"en"_s << none << none << noWild << red("goblin") << QString();

        // The parts always come in the order red, blue, wild pearl, special.
        QTest::newRow("everything/en")
            << u"en"_s << red("gainThreeActions") << red("wildPearlDwarf") << std::optional(choice)
            << red("willOWisp")
            << u"Red: Gain 3 Actions · Blue: Bonus Pearl (1–7) · Permanent wildcard · Special"_s;
        // The blue title wildPearl3 and the fixed pearl of 3 stay separate parts, each with its
        // own prefix.
        QTest::newRow("everything/ko")
            << u"ko"_s << red("gainThreeActions") << red("wildPearl3")
            << std::optional(QJsonObject{{u"type"_s, u"fixed"_s}, {u"value"_s, 3}}) << red("willOWisp")
            << u"일시효과: 즉시 행동 3회 · 상시효과: 보너스 진주 (3) · 상시효과: \"3\" 진주 카드 소지 · 특수"_s;
    }
    void abilityLabels()
    {
        QFETCH(QString, language);
        QFETCH(std::optional<QString>, red);
        QFETCH(std::optional<QString>, blue);
        QFETCH(std::optional<QJsonObject>, wild);
        QFETCH(std::optional<QString>, special);
        QFETCH(QString, expected);
        // The card holds only the row's four fields.
        QCOMPARE(abilityLabel(cardWith(red, blue, wild, special), *lookupAppLocalizations(language)),
                 expected);
    }

    void labelsOfAReadCard()
    {
        // Reads a card from JSON, so the keys costType, redAbility and wildPearl must land in the
        // fields the labels read.
        const CharacterPtr card =
            CharacterCard::fromMap(QJsonObject{{u"costType"_s, u"twoPairs"_s},
                                               {u"redAbility"_s, u"peekOpponentHand"_s},
                                               {u"wildPearl"_s, QJsonObject{{u"type"_s, u"any"_s}}}});
        // The English localization is built directly rather than looked up by code.
        const AppLocalizationsEn en;
        QCOMPARE(costLabel(*card, en), u"Two pairs"_s);
        QCOMPARE(abilityLabel(*card, en), u"Red: Take 1 from Opponent Hand · Permanent wildcard"_s);
        // A card read from an empty object has no cost code and no ability parts, so both labels
        // are empty.
        QCOMPARE(costLabel(*CharacterCard::fromMap({}), en), QString());
        QCOMPARE(abilityLabel(*CharacterCard::fromMap({}), en), QString());
    }
};

// Only label strings are checked, so a core application is enough.
QTEST_GUILESS_MAIN(TestAbilities)
#include "tst_abilities.moc"
