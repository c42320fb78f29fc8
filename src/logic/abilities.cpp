/*
 * Turns the card codes the server sends into display texts for a given language: ability titles,
 * cost labels and a one-line summary of a card's abilities. Static tables built on first use map
 * each code to a LocalizedText, and pickText or pickKoEn chooses one entry. Digit-list costs use a
 * single text for every language. Custom sum costs are not in any table; their numbers are read
 * from the code itself. A code that no table or pattern knows comes back as the code, so a card
 * always shows some text.
 */
#include "logic/abilities.h"

#include "l10n/app_localizations.h"
#include "models/log_entry.h"

#include <QHash>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Texts that were only ever written in Korean and English; the Korean one stands in for
// Japanese and Chinese.
LocalizedText koEn(const QString& ko, const QString& en)
{
    // Field order follows LocalizedText: ko, en, ja, zh.
    return LocalizedText{ko, en, ko, ko};
}

// Cost codes whose label is a digit list, the same in every language.
const QHash<QString, QString>& plainCostLabels()
{
    // Keyed by the trimmed cost code; each label spells out the digits of the code, so seq1188
    // shows "1,1,8,8". The language argument plays no part for these codes.
    static const QHash<QString, QString> labels{
        {u"seq2"_s, u"2"_s},
        {u"seq11"_s, u"1,1"_s},
        {u"seq12"_s, u"1,2"_s},
        {u"seq18"_s, u"1,8"_s},
        {u"seq22"_s, u"2,2"_s},
        {u"seq33"_s, u"3,3"_s},
        {u"seq44"_s, u"4,4"_s},
        {u"seq55"_s, u"5,5"_s},
        {u"seq66"_s, u"6,6"_s},
        {u"seq77"_s, u"7,7"_s},
        {u"seq333"_s, u"3,3,3"_s},
        {u"seq345"_s, u"3,4,5"_s},
        {u"seq357"_s, u"3,5,7"_s},
        {u"seq567"_s, u"5,6,7"_s},
        {u"seq1234"_s, u"1,2,3,4"_s},
        {u"seq1357"_s, u"1,3,5,7"_s},
        {u"seq1188"_s, u"1,1,8,8"_s},
        {u"seq2468"_s, u"2,4,6,8"_s},
        {u"seq6688"_s, u"6,6,8,8"_s},
        {u"seq7788"_s, u"7,7,8,8"_s},
        {u"seq7777"_s, u"7,7,7,7"_s},
        {u"seq8888"_s, u"8,8,8,8"_s},
        {u"seq88"_s, u"8,8"_s},
        {u"seq1111"_s, u"1,1,1,1"_s},
        {u"seq45678"_s, u"4,5,6,7,8"_s},
    };
    return labels;
}

// Cost codes whose label is worded per language.
const QHash<QString, LocalizedText>& wordedCostLabels()
{
    // Checked after plainCostLabels; the two tables share no code. same5 is built with koEn, so
    // Japanese and Chinese users see its Korean wording.
    static const QHash<QString, LocalizedText> labels{
        {u"seq222Diamond"_s,
         {u"2,2,2 + 다이아몬드"_s, u"2,2,2 + Diamond"_s, u"2,2,2 + ダイヤ"_s, u"2,2,2 + 钻石"_s}},
        {u"anyPlus11"_s,
         {u"아무 카드 1장 + 1,1"_s, u"Any card + 1,1"_s, u"任意カード + 1,1"_s, u"任意卡 + 1,1"_s}},
        {u"triple3or6"_s,
         {u"3,3,3 또는 6,6,6"_s, u"3,3,3 or 6,6,6"_s, u"3,3,3 または 6,6,6"_s, u"3,3,3 或 6,6,6"_s}},
        {u"triple4or5"_s,
         {u"4,4,4 또는 5,5,5"_s, u"4,4,4 or 5,5,5"_s, u"4,4,4 または 5,5,5"_s, u"4,4,4 或 5,5,5"_s}},
        {u"same2"_s, {u"같은 숫자 2장"_s, u"2 of a kind"_s, u"同じ数字2枚"_s, u"相同数字2张"_s}},
        {u"same3"_s, {u"같은 숫자 3장"_s, u"3 of a kind"_s, u"同じ数字3枚"_s, u"相同数字3张"_s}},
        {u"same4"_s, {u"같은 숫자 4장"_s, u"4 of a kind"_s, u"同じ数字4枚"_s, u"相同数字4张"_s}},
        {u"same5"_s, koEn(u"같은 숫자 5장"_s, u"5 of a kind"_s)},
        {u"sumThree7"_s, {u"합계 7인 3장"_s, u"Sum 7 (3 cards)"_s, u"合計7（3枚）"_s, u"合计7（3张）"_s}},
        {u"sumCards10"_s, {u"합계 10"_s, u"Sum 10"_s, u"合計10"_s, u"合计10"_s}},
        {u"sumThree10"_s,
         {u"합계 10인 3장"_s, u"Sum 10 (3 cards)"_s, u"合計10（3枚）"_s, u"合计10（3张）"_s}},
        {u"sumCards20"_s, {u"합계 20인 3장"_s, u"3 cards totaling 20"_s, u"合計20の3枚"_s, u"合计20的3张"_s}},
        {u"threeEven"_s, {u"짝수 3장"_s, u"3 Even numbers"_s, u"偶数3枚"_s, u"3张偶数"_s}},
        {u"threeOdd"_s, {u"홀수 3장"_s, u"3 Odd numbers"_s, u"奇数3枚"_s, u"3张奇数"_s}},
        {u"pairAndPair6"_s,
         {u"임의 페어 + 6쌍"_s, u"Any pair + 6s pair"_s, u"任意ペア + 6のペア"_s, u"任意对子 + 6对子"_s}},
        {u"twoPairs"_s, {u"두 페어"_s, u"Two pairs"_s, u"2ペア"_s, u"两对"_s}},
        {u"straight5"_s, {u"연속수 5장"_s, u"Straight of 5"_s, u"5連番"_s, u"5张顺子"_s}},
        {u"straight3"_s, {u"연속수 3장"_s, u"Straight of 3"_s, u"3連番"_s, u"3张顺子"_s}},
    };
    return labels;
}

const QHash<QString, LocalizedText>& abilityTitles()
{
    // Keyed by ability code. redrawAllAtTurnEnd and giveOpponentPortalCharacter are built with
    // koEn, so they show the Korean title in Japanese and Chinese.
    static const QHash<QString, LocalizedText> titles{
        {u"gainThreeActions"_s,
         {u"즉시 행동 3회"_s, u"Gain 3 Actions"_s, u"行動3回獲得"_s, u"获得3次行动"_s}},
        {u"nextPlayerExtraAction"_s,
         {u"턴 종료 시 다음 플레이어 행동 +1"_s, u"Next player +1 action on their turn"_s,
          u"次プレイヤーの次ターン行動+1"_s, u"下回合下一名玩家行动+1"_s}},
        {u"peekOpponentHand"_s,
         {u"상대 손패 1장 가져오기"_s, u"Take 1 from Opponent Hand"_s, u"相手手札から1枚取る"_s,
          u"从对手手牌拿1张"_s}},
        {u"reclaimPearl"_s,
         {u"사용 진주 1장 회수"_s, u"Reclaim 1 used Pearl"_s, u"使用済み真珠1枚回収"_s,
          u"回收1张已用珍珠"_s}},
        {u"stealableActivation"_s,
         {u"양옆 플레이어가 가로챌 수 있음"_s, u"Neighbors can steal activation"_s,
          u"隣のプレイヤーが発動を奪える"_s, u"相邻玩家可夺取激活"_s}},
        {u"discardOpponentPortalCharacter"_s,
         {u"상대 포털 카드 버리기"_s, u"Discard opponent's portal card"_s, u"相手のポータルカードを捨てる"_s,
          u"弃掉对手传送门卡"_s}},
        {u"onesAsEights"_s, {u"1을 8로 사용"_s, u"Use 1s as 8s"_s, u"1を8として使用"_s, u"将1当作8使用"_s}},
        {u"threesAsAny"_s,
         {u"3을 아무 숫자로 사용"_s, u"Use 3s as Any"_s, u"3を任意の数字として使用"_s,
          u"将3当任意数字使用"_s}},
        {u"twosAsDiamonds"_s,
         {u"진주 2를 다이아몬드로 사용"_s, u"Use 2s as Diamonds"_s, u"2をダイヤとして使用"_s,
          u"将2当钻石使用"_s}},
        {u"handLimitPlusOne"_s, {u"손패 제한 +1"_s, u"Hand Limit +1"_s, u"手札上限+1"_s, u"手牌上限+1"_s}},
        {u"extraActionEveryTurn"_s,
         {u"매 턴 행동 +1"_s, u"+1 Action per turn"_s, u"毎ターン行動+1"_s, u"每回合行动+1"_s}},
        {u"swapBeforeFirstAction"_s,
         {u"첫 행동 전 포털 교체"_s, u"Swap portal before 1st action"_s, u"最初の行動前にポータル交換"_s,
          u"首次行动前交换传送门"_s}},
        {u"peekCharacterDeck"_s,
         {u"캐릭터 덱 맨 위 보기"_s, u"Peek top of Character deck"_s, u"キャラクターデッキ上を見る"_s,
          u"查看角色牌堆顶"_s}},
        {u"redrawAfterTurn"_s,
         {u"선택 진주 교체"_s, u"Replace selected pearls"_s, u"選択した真珠を交換"_s, u"替换所选珍珠"_s}},
        {u"redrawAllAtTurnEnd"_s, koEn(u"턴 종료 시 손패 전체 교체"_s, u"Redraw all cards at turn end"_s)},
        {u"giveOpponentPortalCharacter"_s,
         koEn(u"상대 포털에 캐릭터 배치"_s, u"Place character in opponent's portal"_s)},
        {u"diamondMinusOne"_s,
         {u"다이아몬드로 -1 가능"_s, u"Diamond can be used as -1"_s, u"ダイヤを-1として使用可能"_s,
          u"钻石可用于-1"_s}},
        {u"wildPearl1"_s,
         {u"보너스 진주 (1)"_s, u"Bonus Pearl (1)"_s, u"ボーナス真珠 (1)"_s, u"奖励珍珠 (1)"_s}},
        {u"wildPearl2"_s,
         {u"보너스 진주 (2)"_s, u"Bonus Pearl (2)"_s, u"ボーナス真珠 (2)"_s, u"奖励珍珠 (2)"_s}},
        {u"wildPearl3"_s,
         {u"보너스 진주 (3)"_s, u"Bonus Pearl (3)"_s, u"ボーナス真珠 (3)"_s, u"奖励珍珠 (3)"_s}},
        {u"wildPearl4"_s,
         {u"보너스 진주 (4)"_s, u"Bonus Pearl (4)"_s, u"ボーナス真珠 (4)"_s, u"奖励珍珠 (4)"_s}},
        {u"wildPearl5"_s,
         {u"보너스 진주 (5)"_s, u"Bonus Pearl (5)"_s, u"ボーナス真珠 (5)"_s, u"奖励珍珠 (5)"_s}},
        {u"wildPearl6"_s,
         {u"보너스 진주 (6)"_s, u"Bonus Pearl (6)"_s, u"ボーナス真珠 (6)"_s, u"奖励珍珠 (6)"_s}},
        {u"wildPearl7"_s,
         {u"보너스 진주 (7)"_s, u"Bonus Pearl (7)"_s, u"ボーナス真珠 (7)"_s, u"奖励珍珠 (7)"_s}},
        {u"wildPearl8"_s,
         {u"보너스 진주 (8)"_s, u"Bonus Pearl (8)"_s, u"ボーナス真珠 (8)"_s, u"奖励珍珠 (8)"_s}},
        {u"wildPearlAny"_s,
         {u"상시 와일드카드 소지"_s, u"Permanent Wildcard"_s, u"常時ワイルドカード"_s, u"永久万能牌"_s}},
        {u"wildPearlDwarf"_s,
         {u"보너스 진주 (1~7)"_s, u"Bonus Pearl (1–7)"_s, u"ボーナス真珠 (1~7)"_s, u"奖励珍珠 (1~7)"_s}},
        {u"none"_s, {u"능력 없음"_s, u"No Ability"_s, u"能力なし"_s, u"无能力"_s}},
    };
    return titles;
}

// A digit group of a custom sum; one too long for a 64-bit number reads as 0 rather than
// wrapping into a made-up figure.
qint64 parseCostGroup(const QString& digits)
{
    // The regex lets only ASCII digits reach this point, so overflow is the only way toLongLong
    // fails. A 20-digit group therefore reads as 0.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

QString abilityTitle(const QString& code, const AppLocalizations& l10n)
{
    const auto& titles = abilityTitles();
    const auto it = titles.constFind(code);
    // Abilities added on the server later are at least named by their code.
    if (it == titles.constEnd())
        return code;
    return pickText(l10n, *it);
}

QString costLabelForCode(const QString& costType, const AppLocalizations& l10n)
{
    // Trimmed once, so the regex and both tables all see the same key. A code with spaces inside
    // matches nothing and is returned trimmed.
    const QString code = costType.trimmed();

    // ASCII digits only, anchored at both ends (the text is trimmed, so "$" cannot stop
    // before a trailing line break).
    static const QRegularExpression customSum(u"^sumCustom:([0-9]+):([0-9]+)$"_s);
    // For example, "sumCustom:3:12" captures 3 as the card count and 12 as the sum.
    if (const auto match = customSum.match(code); match.hasMatch()) {
        const qint64 count = parseCostGroup(match.captured(1));
        const qint64 sum = parseCostGroup(match.captured(2));
        // The label shows what the card asks even when the payment check would refuse it.
        if (count > 0) {
            // Chained arg fills %1 with the sum and %2 with the count, matching the placeholder
            // order in both languages.
            return pickKoEn(l10n, u"합계 %1인 %2장"_s.arg(sum).arg(count),
                            u"Sum %1 (%2 cards)"_s.arg(sum).arg(count));
        }
        return pickKoEn(l10n, u"합계 %1"_s.arg(sum), u"Sum %1"_s.arg(sum));
    }

    // A digit-list label is returned as it is, whatever the language.
    if (const auto plain = plainCostLabels().constFind(code); plain != plainCostLabels().constEnd())
        return *plain;
    if (const auto worded = wordedCostLabels().constFind(code); worded != wordedCostLabels().constEnd())
        return pickText(l10n, *worded);
    // Also reached by a sumCustom code whose parts are not plain ASCII digits, such as a negative
    // or spaced number.
    return code;
}

QString costLabel(const CharacterCard& card, const AppLocalizations& l10n)
{
    return costLabelForCode(card.costType, l10n);
}

// The prefixes exist only in Korean and English. Japanese and Chinese users therefore see Korean
// prefixes in front of titles in their own language.
QString abilityLabel(const CharacterCard& card, const AppLocalizations& l10n)
{
    // Parts are added in a fixed order: red, blue, wild pearl, special. A card with none of them
    // joins to the empty text.
    QStringList parts;
    if (card.redAbility)
        parts << pickKoEn(l10n, u"일시효과: "_s, u"Red: "_s) + abilityTitle(*card.redAbility, l10n);
    if (card.blueAbility)
        parts << pickKoEn(l10n, u"상시효과: "_s, u"Blue: "_s) + abilityTitle(*card.blueAbility, l10n);
    if (card.wildPearl) {
        const QJsonObject& wild = *card.wildPearl;
        // Compares whole JSON values, so a missing type or one that is not the string "fixed"
        // falls to the wildcard branch.
        if (wild.value(u"type"_s) == QJsonValue(u"fixed"_s)) {
            // Shown as the server sent it, with the log's text form (a missing value reads
            // "null"), so a malformed card is visible rather than silently relabelled.
            const QString value = LogEntry::textForm(wild.value(u"value"_s));
            parts << pickKoEn(l10n, u"상시효과: \""_s + value + u"\" 진주 카드 소지"_s,
                              u"Permanent \""_s + value + u"\" pearl"_s);
        } else {
            parts << pickKoEn(l10n, u"상시효과: \"?\"(와일드카드) 소지"_s, u"Permanent wildcard"_s);
        }
    }
    // Only the willOWisp marker adds a part; any other special value adds nothing.
    if (card.special == u"willOWisp"_s)
        parts << pickKoEn(l10n, u"특수"_s, u"Special"_s);
    return parts.join(u" · "_s);
}
