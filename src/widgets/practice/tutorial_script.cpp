/*
 * Holds the practice lesson as three tables indexed by step, each with kTutorialStepCount entries:
 * localized titles and bodies, the action each step expects, and the element each step highlights
 * with whether it shows a button. buildTutorialScript joins them index by index into steps in the
 * active language and adds a card zoom to three of them, while tutorialActionAt gives the game
 * each step's action without localization. The tables match only by position, so a step added,
 * removed or moved changes all three at the same index, and the zoom indices 2, 10 and 15 with
 * them.
 */
#include "widgets/practice/tutorial_script.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// One step's title and body, each a LocalizedText with the four language variants that pickText
// chooses between.
struct StepTexts {
    LocalizedText title;
    LocalizedText body;
};

// Titles and bodies of the eighteen steps, in script order ({ko, en, ja, zh}).
const std::array<StepTexts, kTutorialStepCount>& stepTexts()
{
    // Built once, on the first call, as a function-local static; entry i must hold the texts for
    // the action at index i of kActions, as the numbered comments inside record.
    static const std::array<StepTexts, kTutorialStepCount> texts{
        {
            // 0 intro
            {{u"내 차례와 '행동'"_s, u"Your Turn & 'Actions'"_s, u"自分のターンと「行動」"_s,
              u"你的回合与「行动」"_s},
             {u"직접 해보며 배우는 연습이에요. 내 차례에는 '행동'을 사용해 카드를 가져오거나 활성화합니다. 빛나는 칸에 켜진 초록 불빛의 개수가 이번 차례에 남은 행동 횟수예요. 안내를 읽고 화면에서 빛나는 곳을 직접 누르거나, 아래 '다음'을 누르면 진행됩니다."_s,
              u"This is hands-on practice. On your turn you spend 'actions' to take or activate cards. The lit green dots in the glowing box show how many actions you have left this turn. Read each tip and tap the glowing spot on screen, or tap 'Next' below to continue."_s,
              u"実際に触れながら学ぶ練習です。自分のターンには「行動」を使ってカードを取ったり起動したりします。光っている枠の中で点灯している緑のランプの数が、このターンの残り行動回数です。説明を読んで画面の光っている場所を直接タップするか、下の「次へ」を押すと進みます。"_s,
              u"这是边玩边学的练习。轮到你时，用「行动」来取得或激活卡牌。发光方框中亮起的绿色圆点数量，就是本回合剩余的行动次数。读完提示后直接点击屏幕上发光的位置，或点击下方「下一步」即可继续。"_s}},
            // 1 takeAlchemist
            {{u"캐릭터 카드 가져오기"_s, u"Take a Character Card"_s, u"キャラクターカードを取る"_s,
              u"取得角色卡牌"_s},
             {u"가운데 줄에서 빛나는 카드가 '캐릭터 카드'예요. 점수를 얻으려면 이 카드를 나중에 '활성화'해야 합니다. 지금은 빛나는 카드를 손가락으로 직접 눌러, 내 앞의 보관 자리(포털)에 올려두세요."_s,
              u"The glowing card in the middle row is a 'character card'. To earn points you'll later 'activate' it. For now, tap the glowing card directly to place it in your holding area (the portal) in front of you."_s,
              u"真ん中の列で光っているカードが「キャラクターカード」です。得点を得るには後で「起動」する必要があります。今は光っているカードを直接タップして、自分の前の保管場所（ポータル）に置きましょう。"_s,
              u"中间一行发光的卡牌就是「角色卡牌」。想得分，稍后需要「激活」它。现在请直接点击发光的卡牌，把它放到你面前的存放区（传送门）里。"_s}},
            // 2 explainCost
            {{u"활성화에 필요한 '진주'"_s, u"The 'Pearls' Needed to Activate"_s, u"起動に必要な「真珠」"_s,
              u"激活所需的「珍珠」"_s},
             {u"방금 올린 카드의 위쪽에 그려진 숫자(여기서는 3·5·7)가, 이 카드를 활성화하는 데 필요한 '진주'예요. 진주는 카드를 활성화할 때 쓰는 재료 카드입니다. 이제 이 숫자에 맞는 진주를 모아볼게요.\n\n팁: 카드를 길게 누르면 그 카드의 자세한 설명을 볼 수 있어요."_s,
              u"The numbers at the top of the card you just placed (here 3·5·7) are the 'pearls' needed to activate it. Pearls are the material cards you spend to activate characters. Let's gather pearls matching those numbers.\n\nTip: press and hold any card to see its detailed description."_s,
              u"今置いたカードの上部に描かれた数字（ここでは3・5・7）が、このカードの起動に必要な「真珠」です。真珠はキャラクターを起動するときに使う材料カードです。では、この数字に合う真珠を集めましょう。\n\nヒント：カードを長押しすると、そのカードの詳しい説明が見られます。"_s,
              u"你刚放下的卡牌上方画的数字（这里是 3·5·7），就是激活它所需的「珍珠」。珍珠是用来激活角色的材料卡。现在我们来收集符合这些数字的珍珠。\n\n提示：长按任意卡牌即可查看该卡的详细说明。"_s}},
            // 3 takePearl3
            {{u"진주 가져오기 (3)"_s, u"Take a Pearl (3)"_s, u"真珠を取る（3）"_s, u"取得珍珠（3）"_s},
             {u"필요한 진주는 3·5·7이에요. 먼저 빛나는 '3' 진주 카드를 직접 누르세요. 진주를 한 장 가져올 때마다 행동을 1번 사용합니다."_s,
              u"You need pearls 3·5·7. First, tap the glowing '3' pearl card directly. Each pearl you take uses 1 action."_s,
              u"必要な真珠は3・5・7です。まず光っている「3」の真珠カードを直接タップしてください。真珠を1枚取るごとに行動を1回使います。"_s,
              u"需要的珍珠是 3·5·7。先直接点击发光的「3」号珍珠卡。每取一颗珍珠会消耗 1 次行动。"_s}},
            // 4 takePearl5
            {{u"진주 가져오기 (5)"_s, u"Take a Pearl (5)"_s, u"真珠を取る（5）"_s, u"取得珍珠（5）"_s},
             {u"이번엔 빛나는 '5' 진주 카드를 직접 누르세요. 가져온 진주는 화면 아래 내 손패에 모입니다."_s,
              u"Now tap the glowing '5' pearl card directly. Pearls you take collect in your hand at the bottom of the screen."_s,
              u"次は光っている「5」の真珠カードを直接タップしてください。取った真珠は画面下の手札に集まります。"_s,
              u"现在直接点击发光的「5」号珍珠卡。取得的珍珠会收集到屏幕下方你的手牌中。"_s}},
            // 5 endFirstTurn
            {{u"내 차례 끝내기"_s, u"End Your Turn"_s, u"自分のターンを終える"_s, u"结束你的回合"_s},
             {u"이번 차례의 행동을 모두 썼어요. 아래 '다음'을 누르면 내 차례를 마치고 상대 차례로 넘어갑니다."_s,
              u"You've used all your actions this turn. Tap 'Next' below to end your turn and pass to your opponent."_s,
              u"このターンの行動をすべて使いました。下の「次へ」を押すと自分のターンを終え、相手のターンに移ります。"_s,
              u"本回合的行动都用完了。点击下方「下一步」即可结束你的回合，轮到对手。"_s}},
            // 6 opponentTurn
            {{u"상대 차례"_s, u"Opponent's Turn"_s, u"相手のターン"_s, u"对手的回合"_s},
             {u"상대도 나와 같은 방식으로 자기 차례에 카드를 가져갑니다. 아래 '다음'을 누르면 상대의 행동이 진행돼요."_s,
              u"Your opponent takes cards on their turn the same way you do. Tap 'Next' below to run the opponent's actions."_s,
              u"相手も自分と同じように自分のターンにカードを取ります。下の「次へ」を押すと相手の行動が進みます。"_s,
              u"对手也会像你一样在自己的回合取卡。点击下方「下一步」，对手的行动就会进行。"_s}},
            // 7 takePearl7
            {{u"진주 가져오기 (7)"_s, u"Take a Pearl (7)"_s, u"真珠を取る（7）"_s, u"取得珍珠（7）"_s},
             {u"다시 내 차례예요. 마지막으로 빛나는 '7' 진주 카드를 직접 누르면 3·5·7 진주가 모두 모입니다."_s,
              u"It's your turn again. Tap the glowing '7' pearl card directly to complete your 3·5·7 set."_s,
              u"また自分のターンです。最後に光っている「7」の真珠カードを直接タップすると3・5・7がそろいます。"_s,
              u"又轮到你了。最后直接点击发光的「7」号珍珠卡，3·5·7 就凑齐了。"_s}},
            // 8 explainActivation
            {{u"'활성화'란?"_s, u"What is 'Activation'?"_s, u"「起動」とは？"_s, u"什么是「激活」？"_s},
             {u"필요한 진주(3·5·7)를 모두 모았어요! '활성화'는 모은 진주를 사용해 포털의 캐릭터를 내 점수로 확정하고, 그 카드의 효과를 얻는 것이에요. 아래 '다음'을 누른 뒤, 포털에서 빛나는 카드를 눌러 활성화해 봅시다."_s, u"You've gathered all the pearls you need (3·5·7)! 'Activating' means spending those pearls to lock in the portal character as your points and gain its effect. Tap 'Next', then tap the glowing card in your portal to activate it."_s,
              u"必要な真珠（3・5・7）がすべてそろいました！「起動」とは、集めた真珠を使ってポータルのキャラクターを自分の得点として確定し、そのカードの効果を得ることです。下の「次へ」を押してから、ポータルで光っているカードをタップして起動しましょう。"_s,
              u"需要的珍珠（3·5·7）都凑齐了！「激活」就是用收集的珍珠，把传送门里的角色确定为你的得分，并获得它的效果。点击下方「下一步」，然后点击传送门里发光的卡牌来激活它。"_s}},
            // 9 activateAlchemist
            {{u"캐릭터 활성화하기"_s, u"Activate the Character"_s, u"キャラクターを起動する"_s,
              u"激活角色"_s},
             {u"포털에서 빛나는 캐릭터 카드를 직접 누르세요. 팝업이 열리면 손패에서 3·5·7 진주를 선택한 뒤 활성화 버튼을 누릅니다."_s,
              u"Tap the glowing character card in your portal directly. When the popup opens, select pearls 3·5·7 from your hand and press the Activate button."_s,
              u"ポータルで光っているキャラクターカードを直接タップしてください。ポップアップが開いたら手札から3・5・7の真珠を選び、起動ボタンを押します。"_s,
              u"直接点击传送门里发光的角色卡。弹窗打开后，从手牌中选择 3·5·7 珍珠，再点激活按钮。"_s}},
            // 10 explainScore
            {{u"활성화하면 점수가 돼요"_s, u"Activating Earns Points"_s, u"起動すると得点になります"_s,
              u"激活就会得分"_s},
             {u"활성화된 캐릭터는 점수가 됩니다. 카드의 아래쪽에 그려진 숫자가 그 카드로 얻는 점수예요(아래 확대 그림 참고). 가장 먼저 12점에 도달하면 마지막 라운드 뒤 게임이 끝나고, 점수가 가장 높은 사람이 이깁니다.\n\n또한 방금 이 카드를 활성화하면서 '다이아몬드'를 1개 받았어요. 다이아몬드는 활성화 비용을 맞출 때 진주 카드의 숫자를 +1 올려서 사용할 수 있게 해주는 보석이에요. 또, 특정 효과가 발동되면 숫자를 -1로 조정할 수도 있어요. 보유한 다이아몬드 수는 내 정보 칸에서 볼 수 있어요."_s,
              u"Activated characters become your score. The number at the bottom of the card is the points it earns (see the zoom below). The first player to reach 12 points triggers a final round, and the highest score wins.\n\nYou also just gained 1 'diamond' by activating this card. A diamond lets you raise a pearl card's number by +1 to meet an activation cost. And when a certain effect is active, it can adjust a number by -1 instead. Your diamond count is shown in your info panel."_s, u"起動したキャラクターは得点になります。カード下部に描かれた数字が、そのカードで得られる得点です（下の拡大図を参照）。最初に12点に達すると最終ラウンドの後にゲームが終わり、得点が最も高い人が勝ちます。\n\nまた、今このカードを起動して「ダイヤモンド」を1個獲得しました。ダイヤモンドは、起動コストを満たすために真珠カードの数字を+1できる宝石です。さらに、特定の効果が発動しているときは数字を-1に調整することもできます。所持しているダイヤモンドの数は自分の情報欄で確認できます。"_s,
              u"激活的角色会变成你的得分。卡牌底部画的数字，就是这张卡能得到的分数（见下方放大图）。最先达到 12 分的人会触发最后一轮，分数最高者获胜。\n\n另外，你刚刚激活这张卡时获得了 1 颗「钻石」。钻石可以让你把珍珠卡的数字 +1，以凑齐激活费用。当特定效果发动时，还能把数字 -1。你拥有的钻石数量会显示在你的信息栏中。"_s}},
            // 11 takePearl4
            {{u"다음 카드 준비 (4)"_s, u"Prepare the Next Card (4)"_s, u"次のカードの準備（4）"_s,
              u"准备下一张卡（4）"_s},
             {u"이번엔 다른 캐릭터를 노려볼게요. 그 카드는 '가진 진주 숫자의 합이 10'이면 활성화돼요. 먼저 빛나는 '4' 진주 카드를 직접 누르세요."_s,
              u"Now let's aim for a different character. That card activates when 'your pearls add up to 10'. First, tap the glowing '4' pearl card directly."_s,
              u"今度は別のキャラクターを狙いましょう。そのカードは「持っている真珠の合計が10」になると起動します。まず光っている「4」の真珠カードを直接タップしてください。"_s,
              u"这次我们瞄准另一个角色。那张卡在「拥有的珍珠数字之和为 10」时激活。先直接点击发光的「4」号珍珠卡。"_s}},
            // 12 endSecondTurn
            {{u"다음 차례로"_s, u"Next Turn"_s, u"次のターンへ"_s, u"进入下一回合"_s},
             {u"또 행동을 모두 썼어요. 아래 '다음'을 누르면 내 다음 차례가 시작됩니다."_s,
              u"You've used all your actions again. Tap 'Next' below to start your next turn."_s,
              u"また行動をすべて使いました。下の「次へ」を押すと次の自分のターンが始まります。"_s,
              u"又把行动用完了。点击下方「下一步」开始你的下一个回合。"_s}},
            // 13 takePearl6
            {{u"진주 가져오기 (6)"_s, u"Take a Pearl (6)"_s, u"真珠を取る（6）"_s, u"取得珍珠（6）"_s},
             {u"4와 6을 더하면 10이에요. 빛나는 '6' 진주 카드를 직접 누르세요."_s,
              u"4 plus 6 equals 10. Tap the glowing '6' pearl card directly."_s,
              u"4と6を足すと10です。光っている「6」の真珠カードを直接タップしてください。"_s,
              u"4 加 6 等于 10。直接点击发光的「6」号珍珠卡。"_s}},
            // 14 takeBatMonkey
            {{u"캐릭터 카드 가져오기"_s, u"Take a Character Card"_s, u"キャラクターカードを取る"_s,
              u"取得角色卡牌"_s},
             {u"이제 '진주 합이 10'이면 활성화되는, 빛나는 캐릭터 카드를 직접 눌러 포털에 올리세요."_s,
              u"Now tap the glowing character card that activates with 'pearls summing to 10', and place it in your portal."_s,
              u"今度は「真珠の合計が10」で起動する、光っているキャラクターカードを直接タップしてポータルに置きましょう。"_s,
              u"现在直接点击那张在「珍珠之和为 10」时激活、正在发光的角色卡，把它放进传送门。"_s}},
            // 15 explainAbility
            {{u"카드의 '효과' 보기"_s, u"See the Card's 'Effect'"_s, u"カードの「効果」を見る"_s,
              u"查看卡牌的「效果」"_s},
             {u"캐릭터마다 특별한 효과가 있어요. 카드 가운데 아래쪽의 아이콘과 문구가 그 효과입니다. 파란색은 활성화한 뒤 계속 적용되는 '상시 효과', 빨간색은 활성화할 때 딱 한 번 적용되는 '일시 효과'예요. 효과 없이 점수만 있는 카드도 있습니다. 지금 이 카드는 파란색 상시 효과(손에 들 수 있는 진주 수 +1)를 가졌어요.\n\n팁: 카드를 길게 누르면 효과 설명을 자세히 볼 수 있어요."_s,
              u"Each character has a special effect. The icon and text near the center-bottom of the card is that effect. Blue is a permanent effect that keeps working after activation; red is a one-time effect applied only when you activate. Some cards have no effect—just points. This card has a blue permanent effect (+1 to the pearls you can hold).\n\nTip: press and hold a card to read its effect in detail."_s,
              u"キャラクターにはそれぞれ特別な効果があります。カード中央下のアイコンと文章がその効果です。青は起動後もずっと適用される「常時効果」、赤は起動時に一度だけ適用される「一時効果」です。効果がなく得点だけのカードもあります。このカードは青の常時効果（手札に持てる真珠の数+1）を持っています。\n\nヒント：カードを長押しすると効果の説明を詳しく見られます。"_s,
              u"每个角色都有特殊效果。卡牌中央偏下的图标和文字就是它的效果。蓝色是激活后持续生效的「常驻效果」，红色是激活时只生效一次的「临时效果」。也有些卡没有效果，只有分数。这张卡拥有蓝色常驻效果（可持有的珍珠数 +1）。\n\n提示：长按卡牌可详细查看其效果说明。"_s}},
            // 16 activateBatMonkey
            {{u"진주 합 10으로 활성화"_s, u"Activate with Sum 10"_s, u"真珠の合計10で起動"_s,
              u"用珍珠之和 10 激活"_s},
             {u"포털에서 빛나는 캐릭터 카드를 직접 누른 뒤, 팝업에서 4와 6 진주를 선택해 활성화하세요."_s,
              u"Tap the glowing character card in your portal directly, then select pearls 4 and 6 in the popup to activate it."_s,
              u"ポータルで光っているキャラクターカードを直接タップし、ポップアップで4と6の真珠を選んで起動してください。"_s,
              u"直接点击传送门里发光的角色卡，然后在弹窗中选择 4 和 6 珍珠来激活。"_s}},
            // 17 finish
            {{u"연습 완료!"_s, u"Practice Complete!"_s, u"練習完了！"_s, u"练习完成！"_s},
             {u"진주 가져오기 → 포털에 올리기 → 활성화로 점수 얻기까지 해봤어요. 카드를 길게 누르면 언제든 그 카드의 설명을 볼 수 있다는 것도 기억하세요. 이제 실제 게임을 즐겨보세요!"_s,
              u"You've taken pearls, placed a character in your portal, and activated it for points. Remember: press and hold any card to see its description. Now go enjoy a real game!"_s, u"真珠を取る→ポータルに置く→起動して得点を得る、までやってみました。カードを長押しすればいつでもそのカードの説明が見られることも覚えておきましょう。さあ、実際のゲームを楽しんでください！"_s,
              u"你已经体验了取珍珠 → 放进传送门 → 激活得分。别忘了：长按任意卡牌随时都能查看它的说明。现在去享受真正的对局吧！"_s}},
        }};
    // A reference to the static table is returned, so every caller shares one instance and none
    // copies the eighteen entries.
    return texts;
}

// The action expected at each step, read by step number: step 5, for example, is EndFirstTurn, and
// its shape in buildTutorialScript is the actions target with a button, while steps 3, 4, 7, 11
// and 13 wait for pearl taps on their market slots.
constexpr std::array<TutorialAction, kTutorialStepCount> kActions{
    TutorialAction::Intro,
    TutorialAction::TakeAlchemist,
    TutorialAction::ExplainCost,
    TutorialAction::TakePearl3,
    TutorialAction::TakePearl5,
    TutorialAction::EndFirstTurn,
    TutorialAction::OpponentTurn,
    TutorialAction::TakePearl7,
    TutorialAction::ExplainActivation,
    TutorialAction::ActivateAlchemist,
    TutorialAction::ExplainScore,
    TutorialAction::TakePearl4,
    TutorialAction::EndSecondTurn,
    TutorialAction::TakePearl6,
    TutorialAction::TakeBatMonkey,
    TutorialAction::ExplainAbility,
    TutorialAction::ActivateBatMonkey,
    TutorialAction::Finish,
};

// Card scans used for zooms: the alchemist for steps 2 and 10, the bat-monkey for step 15,
// matching the TakeAlchemist and TakeBatMonkey steps before them.
const QString kAlchemistImage = u"assets/scans/characters/alchemist_01.webp"_s;
const QString kBatMonkeyImage = u"assets/scans/characters/bat-monkey_01.webp"_s;

} // namespace

// The step is clamped into 0..kTutorialStepCount-1 before indexing, so an out-of-range step never
// reads past the table: with eighteen steps, -1 gives Intro and 18 or more gives Finish.
TutorialAction tutorialActionAt(int step)
{
    return kActions[std::size_t(std::clamp(step, 0, kTutorialStepCount - 1))];
}

// Rebuilt in full on every call, and the play screen calls it on every table rebuild, so a
// language change shows at once; the result has exactly kTutorialStepCount steps, step i made from
// entry i of each table.
QList<TutorialScriptStep> buildTutorialScript(const AppLocalizations& l10n)
{
    // The element each step points at, whether it explains (a button) or waits for a tap.
    struct Shape {
        // Name of the table element the step highlights; it is copied into the step as a QString.
        const char* target;
        // True for a step read and left with its button; false for a step that gets no label and
        // so, in the play screen's coachStepOf, no button action, leaving a tap on the target as
        // the only way on.
        bool button;
    };
    // Nine of the eighteen shapes have a button: steps 0, 2, 5, 6, 8, 10, 12, 15 and 17.
    // Explaining steps point at what they describe, and step 6 points at market character 1 while
    // its button runs the opponent's turn.
    static constexpr std::array<Shape, kTutorialStepCount> shapes{{
        {"actions", true},
        {"marketCharacter0", false},
        {"portalCard", true},
        {"marketPearl0", false},
        {"marketPearl1", false},
        {"actions", true},
        {"marketCharacter1", true},
        {"marketPearl2", false},
        {"portalCard", true},
        {"portalCard", false},
        {"activated", true},
        {"marketPearl0", false},
        {"actions", true},
        {"marketPearl1", false},
        {"marketCharacter0", false},
        {"portalCard", true},
        {"portalCard", false},
        {"activated", true},
    }};

    QList<TutorialScriptStep> script;
    script.reserve(kTutorialStepCount);
    for (int i = 0; i < kTutorialStepCount; ++i) {
        TutorialScriptStep step;
        // Latin-1 conversion is enough for these plain ASCII element names.
        step.target = QString::fromLatin1(shapes[std::size_t(i)].target);
        // pickText chooses the variant for the language of l10n; stepTexts() returns the same
        // static table each time, so calling it twice per step builds nothing anew.
        step.title = pickText(l10n, stepTexts()[std::size_t(i)].title);
        step.body = pickText(l10n, stepTexts()[std::size_t(i)].body);
        // Only button steps get a label: the Finish step, 17, gets the Done label and the other
        // eight button steps get Next. A buttonless step keeps actionLabel unset, which is what
        // coachStepOf tests before attaching its callback.
        if (shapes[std::size_t(i)].button)
            step.actionLabel = kActions[std::size_t(i)] == TutorialAction::Finish ? practiceDoneLabel(l10n)
                                                                                  : practiceNextLabel(l10n);
        // Appended in index order, so script[i] is step i, which the play screen relies on when it
        // indexes the list by the game's step.
        script.append(step);
    }
    // Glimpses of a card: its cost along the top, its points along the bottom, its effect
    // halfway down.
    script[2].zoomAsset = kAlchemistImage;
    // Steps 2 and 10 zoom into the same alchemist scan and differ only in alignment and visible
    // fraction; each of the three zoomed steps sets all three zoom fields together, and every
    // other step keeps the defaults.
    script[2].zoomAlignment = QPointF(0, -1);
    script[2].zoomVisibleFraction = 0.17;
    script[10].zoomAsset = kAlchemistImage;
    script[10].zoomAlignment = QPointF(0, 1);
    script[10].zoomVisibleFraction = 0.15;
    // Step 15 uses the bat-monkey scan with the largest visible fraction of the three, 0.22
    // against 0.17 and 0.15.
    script[15].zoomAsset = kBatMonkeyImage;
    script[15].zoomAlignment = QPointF(0, 0.5);
    script[15].zoomVisibleFraction = 0.22;
    return script;
}

// Seat name for me in the language of l10n; the practice game's header gives my log entries this
// name.
QString practiceSeatName(const AppLocalizations& l10n)
{
    return pickText(l10n, u"나 (연습)"_s, u"Me (Practice)"_s, u"わたし（練習）"_s, u"我（练习）"_s);
}

// The opponent's seat name, chosen from the same four variants in the same way.
QString practiceOpponentName(const AppLocalizations& l10n)
{
    return pickText(l10n, u"연습 상대"_s, u"Practice Opponent"_s, u"練習相手"_s, u"练习对手"_s);
}

// Passed as the table's activationHint by the play screen's buildConfig, telling the player which
// taps complete a payment in the activation dialog.
QString practiceActivationHint(const AppLocalizations& l10n)
{
    return pickText(
        l10n,
        u"아래 손패에서 필요한 진주 카드를 직접 눌러 선택한 뒤, 오른쪽 아래의 활성화 버튼을 누르세요."_s,
        u"Tap the pearl cards you need in your hand below to select them, then tap the Activate button at the bottom right."_s,
        u"下の手札から必要な真珠カードを直接タップして選び、右下の起動ボタンを押してください。"_s,
        u"直接点击下方手牌中需要的珍珠卡进行选择，然后点击右下角的激活按钮。"_s);
}

// Label of every button step except the last.
QString practiceNextLabel(const AppLocalizations& l10n)
{
    return pickText(l10n, u"다음"_s, u"Next"_s, u"次へ"_s, u"下一步"_s);
}

// Label of the Finish step's button, the last step, whose press asks the practice screen to close.
QString practiceDoneLabel(const AppLocalizations& l10n)
{
    return pickText(l10n, u"완료"_s, u"Done"_s, u"完了"_s, u"完成"_s);
}
