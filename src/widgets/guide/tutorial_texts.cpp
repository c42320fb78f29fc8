/*
 * Holds every string the guide shows, one LocalizedText per text with a version for each of the
 * four languages, and two helpers for the footer's labels. Widgets refer to these constants and
 * turn them into text again on each language change, through tr4 or pickText. The header reads the
 * title and summary, and the rule grid reaches its titles and bodies through ruleSpec.
 */
#include "widgets/guide/tutorial_texts.h"

namespace TutorialTexts {
// Fields in the order ko, en, ja, zh. The guide's Korean spells portal 포탈.
const LocalizedText title{QStringLiteral("Orvanta 가이드"), QStringLiteral("Orvanta Guide"),
                          QStringLiteral("Vendralの門ガイド"), QStringLiteral("Vendral之门指南")};
const LocalizedText summary{QStringLiteral("카드를 고르고, 포탈에 올리고, 진주로 활성화하세요."),
                            QStringLiteral("Pick cards, place them in portals, and activate with pearls."),
                            QStringLiteral("カードを選び、ポータルに置き、真珠で発動しましょう。"),
                            QStringLiteral("选择卡牌，放入传送门，再用珍珠激活。")};
// One name for each value of TutorialMarker: Cost, Effect and Score.
const LocalizedText markerCost{QStringLiteral("비용"), QStringLiteral("Cost"), QStringLiteral("コスト"),
                               QStringLiteral("费用")};
const LocalizedText markerEffect{QStringLiteral("효과"), QStringLiteral("Effect"), QStringLiteral("効果"),
                                 QStringLiteral("效果")};
const LocalizedText markerScore{QStringLiteral("점수"), QStringLiteral("Score"), QStringLiteral("得点"),
                                QStringLiteral("分数")};
// Legend titles and texts come in pairs, one pair for each TutorialLegendItem, declared in the
// order that tutorialLegendOrder lists them.
const LocalizedText legendTopTitle{QStringLiteral("상단 숫자"), QStringLiteral("Top Numbers"),
                                   QStringLiteral("上部の数字"), QStringLiteral("顶部数字")};
const LocalizedText legendTopText{QStringLiteral("활성화할 때 필요한 진주 조합입니다."),
                                  QStringLiteral("The pearl combination required for activation."),
                                  QStringLiteral("発動に必要な真珠の組み合わせです。"),
                                  QStringLiteral("激活所需的珍珠组合。")};
const LocalizedText legendCenterTitle{QStringLiteral("가운데 효과"), QStringLiteral("Center Effect"),
                                      QStringLiteral("中央の効果"), QStringLiteral("中间效果")};
// The blue and red colours named here are part of the text only; nothing in this file ties them to
// a colour value.
const LocalizedText legendCenterText{
    QStringLiteral("활성화 후 적용되는 특수 능력입니다. 파란색은 상시, 빨간색은 일시 효과예요."),
    QStringLiteral("A special ability applied after activation. Blue is permanent, red is one-time."),
    QStringLiteral("起動後に適用される特殊能力です。青は常時、赤は一時的な効果です。"),
    QStringLiteral("激活后生效的特殊能力。蓝色为常驻，红色为一次性效果。")};
const LocalizedText legendBottomTitle{QStringLiteral("하단 보상"), QStringLiteral("Bottom Rewards"),
                                      QStringLiteral("下部の報酬"), QStringLiteral("底部奖励")};
const LocalizedText legendBottomText{QStringLiteral("점수와 다이아몬드 획득 여부를 확인하세요."),
                                     QStringLiteral("Check the points and diamond rewards here."),
                                     QStringLiteral("得点とダイヤ報酬を確認できます。"),
                                     QStringLiteral("在这里查看分数和钻石奖励。")};
const LocalizedText legendExamineTitle{QStringLiteral("카드 확인"), QStringLiteral("Examine Card"),
                                       QStringLiteral("カード確認"), QStringLiteral("查看卡牌")};
const LocalizedText legendExamineText{
    QStringLiteral("캐릭터 카드는 길게 눌러 자세한 능력을 볼 수 있습니다."),
    QStringLiteral("Long press character cards to see detailed abilities."),
    QStringLiteral("キャラクターカードを長押しすると詳しい能力を確認できます。"),
    QStringLiteral("长按角色卡可以查看详细能力。")};
// Rule titles and texts come in pairs, one for each TutorialRule; ruleSpec in the rule grid picks
// them by address.
const LocalizedText ruleActionsTitle{QStringLiteral("한 턴 3행동"), QStringLiteral("3 Actions Per Turn"),
                                     QStringLiteral("1ターン3行動"), QStringLiteral("每回合3次行动")};
const LocalizedText ruleActionsText{
    QStringLiteral("카드 가져오기와 활성화가 모두 행동에 포함됩니다."),
    QStringLiteral("Taking cards and activating characters both count as actions."),
    QStringLiteral("カード獲得とキャラクター発動はいずれも行動に数えます。"),
    QStringLiteral("拿牌和激活角色都会消耗行动。")};
const LocalizedText rulePortalTitle{QStringLiteral("포탈 준비"), QStringLiteral("Portal Preparation"),
                                    QStringLiteral("ポータル準備"), QStringLiteral("准备传送门")};
const LocalizedText rulePortalText{
    QStringLiteral("캐릭터를 포탈에 올린 뒤 비용을 맞춰 활성화합니다."),
    QStringLiteral("Place characters in your portal first, then match cost to activate."),
    QStringLiteral("まずキャラクターをポータルに置き、コストをそろえて発動します。"),
    QStringLiteral("先把角色放入传送门，再匹配费用进行激活。")};
const LocalizedText ruleWinTitle{QStringLiteral("승리 조건"), QStringLiteral("Win Condition"),
                                 QStringLiteral("勝利条件"), QStringLiteral("胜利条件")};
// All four languages state the same 12-point threshold, so a change to it must be made in every
// version.
const LocalizedText ruleWinText{
    QStringLiteral("12점 이상을 만든 뒤 한 턴이 더 돌면 게임이 끝납니다."),
    QStringLiteral("Game ends after one last round when someone reaches 12+ points."),
    QStringLiteral("誰かが12点以上に到達した後、最後の1ラウンドでゲームが終わります。"),
    QStringLiteral("有人达到12分以上后，再进行最后一轮，游戏结束。")};
// The fallback for the footer's main button when the caller gives no label.
const LocalizedText startGame{QStringLiteral("게임 시작"), QStringLiteral("Start Game"),
                              QStringLiteral("ゲーム開始"), QStringLiteral("开始游戏")};
// The label for the footer's Skip button, which is shown only when a Skip action is given.
const LocalizedText skip{QStringLiteral("건너뛰기"), QStringLiteral("Skip"), QStringLiteral("スキップ"),
                         QStringLiteral("跳过")};
// Read only through tutorialLearnByPlayingLabel below.
const LocalizedText learnByPlaying{QStringLiteral("직접 해보며 배우기"), QStringLiteral("Learn by playing"),
                                   QStringLiteral("実際にプレイして学ぶ"), QStringLiteral("边玩边学")};
} // namespace TutorialTexts

QString tutorialStartLabel(const AppLocalizations& l10n, const std::optional<QString>& startLabel)
{
    // Any label the caller set is used as it stands, in every language, and does not follow later
    // language changes; only an empty optional falls back to the text picked for l10n.
    return startLabel ? *startLabel : pickText(l10n, TutorialTexts::startGame);
}

QString tutorialLearnByPlayingLabel(const AppLocalizations& l10n)
{
    // The same lookup as the start label, but with no caller override.
    return pickText(l10n, TutorialTexts::learnByPlaying);
}
