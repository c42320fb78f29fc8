/*
 * Builds the two constant lists of catalogue rows that the catalogue columns read, and maps an
 * ability type to its palette colour. Each row is made by row() from positional arguments plus a
 * Descriptions of four translations, with picture paths built by character() or characterExt().
 * buildAbilityCatalogue() also patches the Dwarf row's cost labels after the list is built.
 * abilityCatalogue() and scoreCatalogue() run their builder once on first call and keep the result
 * in a function-local static, so every later call returns the same list.
 */
#include "widgets/catalogue/character_catalogue_data.h"

#include "widgets/kit/palette.h"

using namespace Qt::StringLiterals;

namespace {

// The four translations of one description. The rows fill it by position, so each brace list in
// the catalogues must stay in the order Korean, English, Japanese, Chinese.
struct Descriptions {
    QString ko;
    QString en;
    QString ja;
    QString zh;
};

// Copies each argument into the field of the same meaning and leaves the four cost labels unset,
// so localizedCost() works the label out from costType unless a label is set afterwards, as for
// the Dwarf. points, diamonds and copies are all int, so swapping two of them still compiles; for
// example, Bat Monkey's "1, 0, 3" means 1 point, no diamond and 3 copies.
AbilityCardData row(const QString& name, AbilityType type, const QString& abilityId, const QString& costType,
                    int points, int diamonds, int copies, const QString& imageAsset, const Descriptions& text)
{
    AbilityCardData data;
    data.name = name;
    data.type = type;
    data.abilityId = abilityId;
    data.costType = costType;
    data.points = points;
    data.diamonds = diamonds;
    data.copies = copies;
    data.imageAsset = imageAsset;
    data.textKo = text.ko;
    data.textEn = text.en;
    data.textJa = text.ja;
    data.textZh = text.zh;
    return data;
}

// Joins the main scan folder with a file name, for example "alchemist_01.webp" gives
// "assets/scans/characters/alchemist_01.webp". The name is read as Latin-1, so file names here
// must use only those characters.
QString character(const char* file)
{
    return u"assets/scans/characters/"_s + QLatin1String(file);
}

// The same join for the second scan folder. Only the second Grim Reaper, the second Archmage and
// the no-ability Tree Giant take their picture from it.
QString characterExt(const char* file)
{
    return u"assets/scans/characters_ext/"_s + QLatin1String(file);
}

// Rows 1.18/1.19 and 1.20/1.21 are two cost variants of one character and share their text.
const Descriptions kThreeActions{
    u"즉시 행동을 3회 더 얻습니다."_s,
    u"Gives you 3 extra actions immediately."_s,
    u"すぐに行動を3回追加で得ます。"_s,
    u"立即获得3次额外行动。"_s,
};

// Shared by the two Will-o'-the-Wisp rows, which differ only in cost code and picture.
const Descriptions kStealable{
    u"점수가 높지만, 조건을 만족한 상대가 활성화를 가로챌 수 있습니다."_s,
    u"High points, but opponents can steal the activation if they meet the criteria."_s,
    u"得点は高いですが、条件を満たした相手に発動を奪われることがあります。"_s,
    u"分数很高，但满足条件的对手可以夺取这次激活。"_s,
};

// Lists the rows in catalogue order: thirteen blue, nine red and a last Tree Giant of type None.
// abilityColumnRows() keeps only Blue and Red rows, so that last row stays out of the column. Some
// names appear twice, as separate rows with their own ability or cost code and picture.
QList<AbilityCardData> buildAbilityCatalogue()
{
    const auto blue = AbilityType::Blue;
    const auto red = AbilityType::Red;
    // Not const, because the Dwarf row is changed after the list is built.
    QList<AbilityCardData> rows{
        row(u"Sage of Dawn"_s, blue, u"onesAsEights"_s, u"sumThree10"_s, 1, 0, 1,
            character("sage-of-dawn_01.webp"),
            {u"활성화한 뒤에는 1 진주를 8 진주처럼 사용할 수 있습니다. 보너스 진주 1과 함께면 그 진주는 1 또는 8로 쓸 수 있으며, 한 번에 하나만 적용됩니다."_s,
             u"After activation, you can use 1 Pearls as 8 Pearls. With Bonus Pearl 1, that pearl may be spent as 1 or 8, but not both at once."_s,
             u"発動後、1の真珠を8の真珠として使えます。ボーナス真珠1と一緒なら、その真珠は1か8のどちらか一方として使えます。"_s,
             u"激活后，可以将1珍珠当作8珍珠使用。与奖励珍珠1同时存在时，该珍珠可当作1或8使用，但一次只能选一种。"_s}),
        row(u"Fire Goblin"_s, blue, u"threesAsAny"_s, u"seq333"_s, 1, 0, 1, character("fire-goblin_01.webp"),
            {u"활성화한 뒤에는 3 진주를 아무 숫자로나 사용할 수 있습니다."_s,
             u"After activation, you can use 3 Pearls as any number."_s,
             u"発動後、3の真珠を任意の数字として使えます。"_s, u"激活后，可以将3珍珠当作任意数字使用。"_s}),
        row(u"Alchemist"_s, blue, u"diamondMinusOne"_s, u"seq357"_s, 1, 1, 1, character("alchemist_01.webp"),
            {u"다이아몬드를 사용해 진주의 숫자를 1 낮출 수 있습니다."_s,
             u"Allows using a diamond to decrease a Pearl value by 1."_s,
             u"ダイヤを使って真珠の数字を1下げられます。"_s, u"可以使用钻石将珍珠的数字减1。"_s}),
        row(u"Snow Princess"_s, blue, u"twosAsDiamonds"_s, u"seq2"_s, 0, 1, 1,
            character("snow-princess_01.webp"),
            {u"활성화 비용을 맞출 때 2 진주를 다이아몬드로 사용할 수 있습니다."_s,
             u"You can use 2 Pearls as diamonds to meet activation costs."_s,
             u"発動コストを満たすとき、2の真珠をダイヤとして使えます。"_s,
             u"满足激活费用时，可以将2珍珠当作钻石使用。"_s}),
        row(u"Mad Hatter"_s, blue, u"swapBeforeFirstAction"_s, u"straight5"_s, 2, 0, 1,
            character("mad-hatter_01.webp"),
            {u"매 턴 첫 행동 전에 포털의 캐릭터를 교체할 수 있습니다."_s,
             u"Allows swapping a portal character before your first action each turn."_s,
             u"毎ターン最初の行動の前に、ポータルのキャラクターを交換できます。"_s,
             u"每回合首次行动前，可以交换传送门中的角色。"_s}),
        row(u"Bandana Scout"_s, blue, u"extraActionEveryTurn"_s, u"seq45678"_s, 1, 0, 1,
            character("bandana-scout_01.webp"),
            {u"매 턴 할 수 있는 행동 횟수가 1 늘어납니다."_s,
             u"Increases the number of actions you can perform each turn by 1."_s,
             u"毎ターン行える行動の回数が1増えます。"_s, u"每回合可执行的行动次数增加1次。"_s}),
        row(u"Grim Reaper"_s, blue, u"redrawAllAtTurnEnd"_s, u"seq18"_s, 1, 0, 1,
            character("grim-reaper_01.webp"),
            {u"내 턴이 끝날 때 손패의 진주 카드를 모두 교체합니다."_s,
             u"At the end of your turn, replace all Pearl cards in your hand."_s,
             u"自分のターンの終わりに、手札の真珠カードをすべて交換します。"_s,
             u"在你的回合结束时，替换手牌中所有的珍珠卡。"_s}),
        row(u"Grim Reaper"_s, blue, u"redrawAfterTurn"_s, u"seq1188"_s, 1, 0, 1,
            characterExt("grim-reaper_ext.webp"),
            {u"내 턴이 끝날 때 선택한 진주 카드를 새 카드로 교체합니다."_s,
             u"At the end of your turn, replace selected Pearl cards with new ones."_s,
             u"自分のターンの終わりに、選んだ真珠カードを新しいカードと交換します。"_s,
             u"在你的回合结束时，将所选的珍珠卡换成新卡。"_s}),
        row(u"Bat Monkey"_s, blue, u"handLimitPlusOne"_s, u"sumCards10"_s, 1, 0, 3,
            character("bat-monkey_01.webp"),
            {u"손패 제한이 1 늘어납니다."_s, u"Increases your hand limit by 1."_s,
             u"手札の上限が1増えます。"_s, u"手牌上限增加1。"_s}),
        row(u"Wizard"_s, blue, u"peekCharacterDeck"_s, u"straight3"_s, 1, 0, 1,
            character("wizard-double-one_01.webp"),
            {u"캐릭터 덱의 맨 위 카드를 미리 볼 수 있습니다."_s,
             u"Allows peeking at the top card of the character deck."_s,
             u"キャラクターデッキの一番上のカードを見られます。"_s, u"可以查看角色牌堆顶部的一张牌。"_s}),
        row(u"Dwarf (Bonus Pearl 1–7)"_s, blue, QLatin1String(kDwarfAbilityId), u"seq11"_s, 1, 0, 7,
            character("bonus-pearl-dwarf-4_01.webp"),
            {u"활성화 시 해당 드워프의 숫자(1~7) 보너스 진주를 영구적으로 얻습니다. 비용은 숫자마다 같은 수의 쌍(1+1, 2+2 … 7+7)입니다."_s,
             u"Grants a permanent bonus Pearl matching the Dwarf's number (1–7). Each costs that number as a pair (1+1, 2+2 … 7+7)."_s,
             u"発動時、そのドワーフの数字(1~7)のボーナス真珠を永久に得ます。コストは数字ごとに同じ数のペアです。"_s,
             u"激活后永久获得对应矮人数字(1~7)的奖励珍珠。每种费用为同数字的对子(1+1、2+2 … 7+7)。"_s}),
        row(u"Phoenix (Bonus Pearl)"_s, blue, u"wildPearl8"_s, u"seq88"_s, 0, 0, 2,
            character("bonus-pearl-phoenix-8_01.webp"),
            {u"숫자 8 진주 카드를 영구적으로 얻습니다."_s, u"Gives you a permanent number 8 Pearl card."_s,
             u"数字8の真珠カードを永久に得ます。"_s, u"永久获得一张数字8的珍珠卡。"_s}),
        row(u"White Dragon"_s, blue, u"wildPearlAny"_s, u"seq1111"_s, 0, 0, 1,
            character("white-dragon_01.webp"),
            {u"와일드카드 진주를 영구적으로 얻습니다."_s, u"Gives you a permanent Wildcard Pearl."_s,
             u"ワイルドカードの真珠を永久に得ます。"_s, u"永久获得一张万能珍珠。"_s}),
        row(u"Archmage"_s, red, u"discardOpponentPortalCharacter"_s, u"sumThree7"_s, 1, 0, 2,
            character("archmage_01.webp"),
            {u"상대 포털에 있는 캐릭터 1장을 버릴 수 있습니다."_s,
             u"Allows discarding 1 character from an opponent's portal."_s,
             u"相手のポータルにいるキャラクターを1枚捨てられます。"_s, u"可以弃掉对手传送门中的1张角色。"_s}),
        row(u"Archmage"_s, red, u"giveOpponentPortalCharacter"_s, u"sumCustom:3:9"_s, 1, 0, 1,
            characterExt("archmage_05.webp"),
            {u"공개된 마켓이나 덱의 캐릭터 한 장을 상대의 포털에 놓습니다."_s,
             u"Place a character from the open market or deck onto an opponent's portal."_s,
             u"公開マーケットかデッキのキャラクターを1枚、相手のポータルに置きます。"_s,
             u"从公开市场或牌堆中选一张角色，放到对手的传送门上。"_s}),
        row(u"Shadow Thief"_s, red, u"nextPlayerExtraAction"_s, u"twoPairs"_s, 2, 0, 1,
            character("shadow-thief_01.webp"),
            {u"내 턴이 끝나면 다음 플레이어가 자신의 다음 턴에 행동을 1회 더 얻습니다."_s,
             u"At the end of your turn, the next player gets one additional action on their next turn."_s,
             u"自分のターンの終わりに、次のプレイヤーは次のターンに行動を1回多く得ます。"_s,
             u"在你的回合结束时，下一名玩家在其下个回合获得1次额外行动。"_s}),
        row(u"Mind Witch"_s, red, u"peekOpponentHand"_s, u"seq567"_s, 1, 0, 2,
            character("mind-witch_01.webp"),
            {u"상대의 손패를 보고 진주 카드 1장을 가져올 수 있습니다."_s,
             u"Allows peeking at an opponent's hand and taking 1 Pearl card."_s,
             u"相手の手札を見て、真珠カードを1枚取れます。"_s, u"可以查看对手的手牌并拿走1张珍珠卡。"_s}),
        row(u"Stone Golem"_s, red, u"gainThreeActions"_s, u"seq1357"_s, 2, 0, 1,
            character("stone-golem_01.webp"), kThreeActions),
        row(u"Stone Golem"_s, red, u"gainThreeActions"_s, u"seq2468"_s, 2, 0, 1,
            character("stone-golem_02.webp"), kThreeActions),
        row(u"Will-o'-the-Wisp"_s, red, u"stealableActivation"_s, u"triple4or5"_s, 3, 0, 1,
            character("will-o-wisp_01.webp"), kStealable),
        row(u"Will-o'-the-Wisp"_s, red, u"stealableActivation"_s, u"triple3or6"_s, 3, 0, 1,
            character("will-o-wisp_02.webp"), kStealable),
        row(u"Cat Trickster"_s, red, u"reclaimPearl"_s, u"seq345"_s, 1, 0, 1,
            character("cat-trickster_01.webp"),
            {u"이번 활성화에 사용한 진주 카드 1장을 되돌려 받을 수 있습니다."_s,
             u"Allows reclaiming 1 Pearl card used for this activation."_s,
             u"この発動に使った真珠カードを1枚回収できます。"_s, u"可以回收本次激活所用的1张珍珠卡。"_s}),
        row(u"Tree Giant"_s, AbilityType::None, u"none"_s, u"same5"_s, 5, 0, 1,
            characterExt("tree-giant_02.webp"),
            {u"능력이 없습니다. 같은 숫자 5장이 있어야 활성화할 수 있습니다."_s,
             u"No ability. Requires 5 cards of the same number to activate."_s,
             u"能力なし。発動には同じ数字5枚が必要です。"_s, u"无能力。需要5张相同数字的牌才能激活。"_s}),
    };
    // The Dwarf stands for seven cards with seven costs, so no single cost code names it.
    AbilityCardData& dwarf = rows[10];
    // The Dwarf is found by its position, 10, counted from Sage of Dawn at 0. Adding or removing a
    // row above it would put these labels on another character. localizedCost() uses costLabel for
    // any language other than English, Japanese and Chinese. Japanese and Chinese fall back to the
    // English label, then to this one. Because all four are set here, each language gets its own
    // label.
    dwarf.costLabel = u"1~7 쌍"_s;
    dwarf.costLabelEn = u"1–7 pairs"_s;
    dwarf.costLabelJa = u"1~7ペア"_s;
    dwarf.costLabelZh = u"1~7对子"_s;
    return rows;
}

// Fourteen rows, all of type Score with ability code "none". scoreColumnRows() returns them
// unfiltered. This Tree Giant is another row than the one at the end of the ability catalogue: it
// costs "same4" for 3 points, the other "same5" for 5 points. In this list only Even Trio, Odd
// Trio, Pair and Sixes, Little Red Riding Hood and Unicorn have a nonzero diamond count, so only
// they get a diamond chip through showsDiamondChip().
QList<AbilityCardData> buildScoreCatalogue()
{
    const auto score = AbilityType::Score;
    return {
        row(u"Goblin Pair"_s, score, u"none"_s, u"same2"_s, 1, 0, 3, character("goblin-pair_01.webp"),
            {u"특수 능력 없이 점수만 얻는 카드입니다. 같은 숫자 2장으로 활성화합니다."_s,
             u"No special ability — score only. Activate with two cards of the same number."_s,
             u"特殊能力なしの得点専用カード。同じ数字2枚で発動します。"_s,
             u"无特殊技能，仅获得分数。用两张相同数字的牌激活。"_s}),
        row(u"Same Three"_s, score, u"none"_s, u"same3"_s, 2, 0, 2, character("same-three_01.webp"),
            {u"특수 능력 없이 점수만 얻는 카드입니다. 같은 숫자 3장으로 활성화합니다."_s,
             u"No special ability — score only. Activate with three cards of the same number."_s,
             u"特殊能力なしの得点専用カード。同じ数字3枚で発動します。"_s,
             u"无特殊技能，仅获得分数。用三张相同数字的牌激活。"_s}),
        row(u"Tree Giant"_s, score, u"none"_s, u"same4"_s, 3, 0, 1, character("tree-giant_01.webp"),
            {u"특수 능력 없이 점수만 얻는 카드입니다. 같은 숫자 4장으로 활성화합니다."_s,
             u"No special ability — score only. Activate with four cards of the same number."_s,
             u"特殊能力なしの得点専用カード。同じ数字4枚で発動します。"_s,
             u"无特殊技能，仅获得分数。用四张相同数字的牌激活。"_s}),
        row(u"Even Trio"_s, score, u"none"_s, u"threeEven"_s, 1, 1, 1, character("even-trio_01.webp"),
            {u"특수 능력이 없습니다. 짝수 진주 3장으로 활성화하면 점수와 다이아몬드 1개를 얻습니다."_s,
             u"No special ability. Activate with three even-number Pearls for points and a diamond."_s,
             u"特殊能力なし。偶数の真珠3枚で発動すると、得点とダイヤ1個を得ます。"_s,
             u"无特殊技能。用三张偶数珍珠激活，可获得分数和1颗钻石。"_s}),
        row(u"Odd Trio"_s, score, u"none"_s, u"threeOdd"_s, 1, 1, 1, character("odd-trio_01.webp"),
            {u"특수 능력이 없습니다. 홀수 진주 3장으로 활성화하면 점수와 다이아몬드 1개를 얻습니다."_s,
             u"No special ability. Activate with three odd-number Pearls for points and a diamond."_s,
             u"特殊能力なし。奇数の真珠3枚で発動すると、得点とダイヤ1個を得ます。"_s,
             u"无特殊技能。用三张奇数珍珠激活，可获得分数和1颗钻石。"_s}),
        row(u"Pair and Sixes"_s, score, u"none"_s, u"pairAndPair6"_s, 2, 1, 2,
            character("pair-and-sixes_01.webp"),
            {u"특수 능력이 없습니다. 아무 페어 하나와 6 두 장으로 활성화합니다."_s,
             u"No special ability. Activate with one pair plus two 6s."_s,
             u"特殊能力なし。任意のペア1組と6を2枚で発動します。"_s,
             u"无特殊技能。用任意一对加两张6激活。"_s}),
        row(u"Conan: Sum 20"_s, score, u"none"_s, u"sumCards20"_s, 2, 0, 1, character("conan-sum-20_01.webp"),
            {u"특수 능력 없이 점수만 얻는 카드입니다. 합이 20인 진주 3장으로 활성화합니다."_s,
             u"No special ability — score only. Activate with three Pearls summing to 20."_s,
             u"特殊能力なしの得点専用カード。合計20になる真珠3枚で発動します。"_s,
             u"无特殊技能，仅获得分数。用三张合计为20的珍珠激活。"_s}),
        row(u"Ugly Giant"_s, score, u"none"_s, u"seq6688"_s, 3, 0, 3, character("ugly-giant_01.webp"),
            {u"특수 능력 없이 높은 점수만 얻는 카드입니다. 6, 6, 8, 8 순서로 활성화합니다."_s,
             u"No special ability — high score only. Activate with 6, 6, 8, 8 in order."_s,
             u"特殊能力なしの高得点専用カード。6、6、8、8の順で発動します。"_s,
             u"无特殊技能，仅获得高分。按6、6、8、8的顺序激活。"_s}),
        row(u"Little Red Riding Hood"_s, score, u"none"_s, u"seq7788"_s, 3, 1, 2,
            character("little-red-riding-hood_01.webp"),
            {u"특수 능력이 없습니다. 7, 7, 8, 8 순서로 활성화합니다."_s,
             u"No special ability. Activate with 7, 7, 8, 8 in order."_s,
             u"特殊能力なし。7、7、8、8の順で発動します。"_s, u"无特殊技能。按7、7、8、8的顺序激活。"_s}),
        row(u"Falcon Lord"_s, score, u"none"_s, u"seq7777"_s, 4, 0, 2, character("falcon-lord_01.webp"),
            {u"특수 능력 없이 높은 점수만 얻는 카드입니다. 7 네 장으로 활성화합니다."_s,
             u"No special ability — high score only. Activate with four 7s."_s,
             u"特殊能力なしの高得点専用カード。7を4枚で発動します。"_s,
             u"无特殊技能，仅获得高分。用四张7激活。"_s}),
        row(u"Twin Sentinels"_s, score, u"none"_s, u"seq88"_s, 2, 0, 2, character("twin-sentinels_01.webp"),
            {u"특수 능력 없이 점수만 얻는 카드입니다. 8 두 장으로 활성화합니다."_s,
             u"No special ability — score only. Activate with two 8s."_s,
             u"特殊能力なしの得点専用カード。8を2枚で発動します。"_s,
             u"无特殊技能，仅获得分数。用两张8激活。"_s}),
        row(u"Lion King"_s, score, u"none"_s, u"seq8888"_s, 5, 0, 1, character("lion-king_01.webp"),
            {u"특수 능력은 없지만 가장 높은 점수 중 하나입니다. 8 네 장으로 활성화합니다."_s,
             u"No special ability — one of the highest scores. Activate with four 8s."_s,
             u"特殊能力なし、最高クラスの得点。8を4枚で発動します。"_s,
             u"无特殊技能，是分数最高的卡之一。用四张8激活。"_s}),
        row(u"Unicorn"_s, score, u"none"_s, u"seq1234"_s, 1, 2, 1, character("unicorn_01.webp"),
            {u"특수 능력이 없습니다. 1, 2, 3, 4 순서로 활성화하면 점수와 다이아몬드 2개를 얻습니다."_s,
             u"No special ability. Activate with 1, 2, 3, 4 in order for points and 2 diamonds."_s,
             u"特殊能力なし。1、2、3、4の順で発動すると、得点とダイヤ2個を得ます。"_s,
             u"无特殊技能。按1、2、3、4的顺序激活，可获得分数和2颗钻石。"_s}),
        row(u"Hook Captain"_s, score, u"none"_s, u"seq222Diamond"_s, 3, 0, 1,
            character("hook-captain_01.webp"),
            {u"특수 능력 없이 점수만 얻는 카드입니다. 2 세 장과 다이아몬드 1개로 활성화합니다."_s,
             u"No special ability — score only. Activate with three 2s and one diamond."_s,
             u"特殊能力なしの得点専用カード。2を3枚とダイヤ1個で発動します。"_s,
             u"无特殊技能，仅获得分数。用三张2和1颗钻石激活。"_s}),
    };
}

} // namespace

// Maps each of Blue, Red and Score to its own palette entry. None breaks out of the switch to the
// return after it, which also serves any value outside the four enumerators, so such a value gets
// the no-ability colour rather than an invalid one.
QColor abilityTypeColor(AbilityType type)
{
    switch (type) {
    case AbilityType::Blue:
        // The palette values are read as RGBA, so their alpha channel carries through to the
        // colour.
        return QColor::fromRgba(Palette::abilityBlue);
    case AbilityType::Red:
        return QColor::fromRgba(Palette::abilityRed);
    case AbilityType::Score:
        return QColor::fromRgba(Palette::abilityScore);
    case AbilityType::None:
        break;
    }
    return QColor::fromRgba(Palette::abilityNone);
}

// The static is initialised once, on the first call, and the language guarantees that this happens
// only once even if threads race. The returned reference stays valid for the rest of the program.
// Callers that need a filtered or changed list copy rows out of it, as abilityColumnRows() does.
const QList<AbilityCardData>& abilityCatalogue()
{
    static const QList<AbilityCardData> rows = buildAbilityCatalogue();
    return rows;
}

// Built once on first call, like abilityCatalogue(). scoreColumnRows() returns a copy of this
// list.
const QList<AbilityCardData>& scoreCatalogue()
{
    static const QList<AbilityCardData> rows = buildScoreCatalogue();
    return rows;
}
