/*
 * Turns game log entries into lines in the reader's language. Each known key maps to one
 * LocalizedText with one template per language. The templates hold the slots "{name}", "{val}" and
 * "{target}". formatLogEntry reads those three parameters and wraps text parameters as isolated
 * runs, putting the unnamed-player name in place of blank player names. formatLogKey then picks
 * the active language's template through pickText and fills the slots in one pass. Raw entries
 * skip the table, an unknown key renders as itself, and isKnownLogKey and knownLogKeys read the
 * same table.
 */
#include "logic/game_log.h"

#include "l10n/app_localizations.h"
#include "models/server_text.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Each language's line for one key. A template holds the parameter slots "{name}", "{val}"
// and "{target}"; everything else is copied exactly, spaces included, because the server's
// players read these lines next to the ones other clients show.
const QHash<QString, LocalizedText>& logTemplates()
{
    // Built once on first use and never changed afterwards; C++ makes the initialization of a
    // function-local static thread-safe, so callers on any thread only read it. A template may use
    // any subset of the slots, and parameters it lacks are ignored: logGameStarted uses none.
    static const QHash<QString, LocalizedText> templates{
        {u"logLobbyJoined"_s,
         {u"{name} 님이 포털에 입장했습니다."_s, u"{name} joined the portal."_s,
          u"{name}がポータルに入りました。"_s, u"{name}进入了传送门。"_s}},
        {u"logLobbyLeft"_s,
         {u"{name} 님이 방을 나갔습니다."_s, u"{name} left the room."_s, u"{name}がルームを出ました。"_s,
          u"{name}离开了房间。"_s}},
        {u"logSpectatorJoined"_s,
         {u"{name} 님이 구경을 시작했습니다."_s, u"{name} started spectating."_s,
          u"{name}が観戦を始めました。"_s, u"{name}开始观战。"_s}},
        {u"logSpectatorLeft"_s,
         {u"{name} 님이 구경을 종료했습니다."_s, u"{name} stopped spectating."_s,
          u"{name}が観戦をやめました。"_s, u"{name}结束观战。"_s}},
        {u"logReadyOn"_s,
         {u"{name} 님이 준비 완료 상태가 되었습니다."_s, u"{name} is ready."_s,
          u"{name}が準備完了しました。"_s, u"{name}已准备。"_s}},
        {u"logReadyOff"_s,
         {u"{name} 님이 준비 해제 상태가 되었습니다."_s, u"{name} is not ready."_s,
          u"{name}が準備を解除しました。"_s, u"{name}取消了准备。"_s}},
        {u"logDiceRoll"_s,
         {u"{name} 님이 주사위를 굴려 {val}이(가) 나왔습니다."_s, u"{name} rolled a {val}."_s,
          u"{name}がダイスを振って{val}を出しました。"_s, u"{name}掷出了{val}。"_s}},
        {u"logGameStarted"_s,
         {u"게임이 시작되었습니다. 각 플레이어는 네 가지 행동 중 세 가지를 수행합니다."_s,
          u"Game started. Each player takes 3 actions per turn."_s,
          u"ゲーム開始。各プレイヤーは1ターンに3回行動します。"_s,
          u"游戏开始。每名玩家每回合进行3次行动。"_s}},
        {u"logTurnMsg"_s,
         {u"{name} 님의 턴입니다. 행동 {val}회."_s, u"{name}'s turn. {val} actions left."_s,
          u"{name}の番です。残り行動{val}回。"_s, u"{name}的回合。剩余行动{val}次。"_s}},
        {u"logActionTakeDeck"_s,
         {u"{name} 님이 진주 카드 덱에서 1장을 가져갔습니다."_s, u"{name} drew a Pearl from the deck."_s,
          u"{name}がデッキから真珠を1枚引きました。"_s, u"{name}从牌堆抽取了一张珍珠。"_s}},
        {u"logActionTakeDisplay"_s,
         {u"{name} 님이 바닥에서 {val}을(를) 가져갔습니다."_s,
          u"{name} took a Pearl {val} from the market."_s, u"{name}がマーケットから真珠{val}を取りました。"_s,
          u"{name}从市场拿取了珍珠{val}。"_s}},
        {u"logActionRefreshPearls"_s,
         {u"{name} 님이 바닥 카드 4장을 모두 교체했습니다."_s,
          u"{name} refreshed all 4 Pearls in the market."_s,
          u"{name}がマーケットの真珠4枚をすべて交換しました。"_s, u"{name}替换了市场中的4张珍珠。"_s}},
        {u"logActionTakeCharDeck"_s,
         {u"{name} 님이 캐릭터 덱에서 {val} 카드를 포털에 배치했습니다."_s,
          u"{name} placed {val} from the deck into their portal."_s,
          u"{name}がデッキから{val}をポータルに置きました。"_s, u"{name}从牌堆将{val}放入传送门。"_s}},
        {u"logActionTakeChar"_s,
         {u"{name} 님이 {val} 카드를 포털에 배치했습니다."_s, u"{name} placed {val} into their portal."_s,
          u"{name}が{val}をポータルに置きました。"_s, u"{name}将{val}放入传送门。"_s}},
        {u"logActionActivate"_s,
         {u"{name} 님이 {val} 카드를 활성화했습니다."_s, u"{name} activated {val}."_s,
          u"{name}が{val}を発動しました。"_s, u"{name}激活了{val}。"_s}},
        {u"logActionSteal"_s,
         {u"{name} 님이 {target} 님의 {val} 카드를 가로채 활성화했습니다."_s,
          u"{name} stole and activated {target}'s {val}."_s,
          u"{name}が{target}の{val}を奪って発動しました。"_s, u"{name}夺取并激活了{target}的{val}。"_s}},
        {u"logActionDiscardHand"_s,
         {u"{name} 님이 손패 제한에 맞춰 진주 카드 {val}장을 버렸습니다."_s,
          u"{name} discarded {val} Pearls to meet hand limit."_s,
          u"{name}が手札上限に合わせて真珠を{val}枚捨てました。"_s,
          u"{name}为满足手牌上限弃掉了{val}张珍珠。"_s}},
        {u"logActionRedraw"_s,
         {u"{name} 님이 진주 카드 {val}장을 교체했습니다."_s, u"{name} replaced {val} Pearl cards."_s,
          u"{name}が真珠カードを{val}枚交換しました。"_s, u"{name}替换了{val}张珍珠卡。"_s}},
        {u"logActionSwap"_s,
         {u"{name} 님이 포털 카드와 바닥의 캐릭터 카드를 교체했습니다."_s,
          u"{name} swapped a portal character with a market character."_s,
          u"{name}がポータルのキャラクターとマーケットのキャラクターを交換しました。"_s,
          u"{name}交换了传送门角色和市场角色。"_s}},
        {u"logActionPass"_s,
         {u"{name} 님이 액션을 넘겼습니다."_s, u"{name} passed an action."_s,
          u"{name}がアクションをパスしました。"_s, u"{name}跳过了一个行动。"_s}},
        {u"logWinner12pts"_s,
         {u"{name} 님이 12점에 도달했습니다. 현재 라운드 종료 후 마지막 라운드가 진행됩니다."_s,
          u"{name} reached 12 points. Final round will begin after this round."_s,
          u"{name}が12点に到達しました。このラウンド後に最終ラウンドが始まります。"_s,
          u"{name}达到了12分。本轮结束后将进入最终轮。"_s}},
        {u"logFinalRound"_s,
         {u"마지막 라운드가 시작되었습니다. 각 플레이어는 한 턴씩만 더 진행합니다."_s,
          u"Final round started. Each player has one last turn."_s,
          u"最終ラウンド開始。各プレイヤーはあと1ターンだけ行います。"_s,
          u"最终轮开始。每名玩家还剩最后一个回合。"_s}},
        {u"logGameFinished"_s,
         {u"게임 종료. 승자는 {name} 님입니다."_s, u"Game over. Winner is {name}."_s,
          u"ゲーム終了。勝者は{name}です。"_s, u"游戏结束。胜者是{name}。"_s}},
        {u"logReturnLobby"_s,
         {u"게임이 종료되어 대기실로 돌아왔습니다."_s, u"Game ended. Returned to lobby."_s,
          u"ゲームが終了し、ロビーに戻りました。"_s, u"游戏结束，已返回大厅。"_s}},
        {u"logChallengeSpectators"_s,
         {u"컴퓨터 플레이어를 모두 내보내고 관전자와 새 게임을 시작합니다."_s,
          u"Removed all computer players and started a new game with the spectators."_s,
          u"コンピュータープレイヤーを全員退出させ、観戦者と新しいゲームを開始します。"_s,
          u"已请出所有电脑玩家，与观战者开始新的一局。"_s}},
        {u"logNewHost"_s,
         {u"{name} 님이 새 방장이 되었습니다."_s, u"{name} is the new host."_s,
          u"{name}が新しいホストになりました。"_s, u"{name}成为了新房主。"_s}},
        {u"logDisconnectedWait"_s,
         {u"{name} 님의 연결이 끊어졌습니다. 1분 동안 재접속을 기다립니다."_s,
          u"{name} disconnected. Waiting 1 minute for reconnection."_s,
          u"{name}の接続が切れました。1分間再接続を待ちます。"_s, u"{name}断开连接。等待1分钟重新连接。"_s}},
        {u"logRemovedTimeout"_s,
         {u"{name} 님이 1분 안에 재접속하지 않아 방에서 제외되었습니다."_s,
          u"{name} removed due to timeout."_s, u"{name}は時間内に戻らなかったため退出しました。"_s,
          u"{name}因超时被移出房间。"_s}},
        {u"logBotTakingOver"_s,
         {u"{name} 님이 남은 게임을 대신 진행합니다."_s, u"{name} is taking over the game."_s,
          u"{name}がゲームを引き継ぎます。"_s, u"{name}将接管游戏。"_s}},
        {u"logSwapPearlMarket"_s,
         {u"바닥교체 진주카드가 열리면서 바닥 캐릭터가 모두 교체되었습니다."_s,
          u"Swap Pearl revealed: Character market refreshed."_s,
          u"交換真珠が公開され、キャラクターマーケットが更新されました。"_s,
          u"替换珍珠公开：角色市场已刷新。"_s}},
        {u"logReclaimPearl"_s,
         {u"{name} 님이 사용한 진주 카드 {val} 한 장을 되돌려 받았습니다."_s,
          u"{name} reclaimed one used Pearl card {val}."_s,
          u"{name}が使用済み真珠カード{val}を1枚回収しました。"_s,
          u"{name}回收了一张已使用的珍珠卡{val}。"_s}},
        {u"logGainActions"_s,
         {u"{name} 님이 즉시 행동 {val}회를 추가로 얻었습니다."_s, u"{name} gained {val} extra actions."_s,
          u"{name}が追加行動{val}回を獲得しました。"_s, u"{name}获得了{val}次额外行动。"_s}},
        {u"logNextPlayerBonus"_s,
         {u"다음 플레이어는 다음 턴에 행동 1회를 추가로 얻습니다."_s,
          u"Next player gains +1 action next turn."_s, u"次のプレイヤーは次ターンに行動+1を得ます。"_s,
          u"下一名玩家下回合行动+1。"_s}},
        {u"logActionDiscardOpp"_s,
         {u"{name} 님이 {target} 님의 {val} 카드를 버렸습니다."_s, u"{name} discarded {target}'s {val}."_s,
          u"{name}が{target}の{val}を捨てました。"_s, u"{name}弃掉了{target}的{val}。"_s}},
        {u"logActionGivePortal"_s,
         {u"{name} 님이 {target} 님의 포털에 {val} 카드를 올렸습니다."_s,
          u"{name} placed {val} on {target}'s portal."_s,
          u"{name}が{target}のポータルに{val}を置きました。"_s,
          u"{name}将{val}放到了{target}的传送门上。"_s}},
        {u"logAbilityPortalFull"_s,
         {u"{name} 님의 포털 배치 효과: 상대 포털이 모두 차 있어 발동되지 않았습니다."_s,
          u"{name}'s portal placement effect did not trigger: all opponent portals are full."_s,
          u"{name}のポータル配置効果は発動しませんでした（相手のポータルが満杯）。"_s,
          u"{name}的传送门放置效果未触发：对手传送门已满。"_s}},
        {u"logActionStealPearl"_s,
         {u"{name} 님이 {target} 님의 손패에서 진주 카드 {val}을(를) 가져왔습니다."_s,
          u"{name} stole a Pearl {val} from {target}'s hand."_s,
          u"{name}が{target}の手札から真珠{val}を奪いました。"_s,
          u"{name}从{target}的手牌中夺取了珍珠{val}。"_s}},
    };
    // A reference to the static is returned, so no lookup copies the table.
    return templates;
}

// Fills the slots in one pass over the template, so that a player's name which happens to
// contain "{val}" or "{target}" is shown as typed and never expanded itself.
QString fillTemplate(const QString& pattern, const QString& name, const QString& val, const QString& target)
{
    // Static so the slot texts are built once, not on every call.
    static const QString nameSlot = u"{name}"_s;
    static const QString valSlot = u"{val}"_s;
    static const QString targetSlot = u"{target}"_s;

    QString out;
    // Covers the usual case of each slot appearing at most once; more uses only make the string
    // grow.
    out.reserve(pattern.size() + name.size() + val.size() + target.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        // Slots are only looked for in the template, never in text already inserted, because i
        // only moves over the template. Example: pattern "{name} rolled a {val}." with name
        // "{val}" and val "3" gives "{val} rolled a 3.".
        const QStringView rest = QStringView(pattern).mid(i);
        // The three slots already differ at their second character, so the order of these tests
        // cannot change which one matches.
        if (rest.startsWith(nameSlot)) {
            out += name;
            i += nameSlot.size();
        } else if (rest.startsWith(valSlot)) {
            out += val;
            i += valSlot.size();
        } else if (rest.startsWith(targetSlot)) {
            out += target;
            i += targetSlot.size();
        } else {
            // A brace that opens no slot is copied as plain text, one UTF-16 unit at a time; a
            // surrogate pair is copied in two steps and stays whole.
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

} // namespace

// An absent key and an explicit JSON null both read as nothing, so a missing val turns "{name}
// rolled a {val}." into a line ending "rolled a .".
QString logParamText(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return QString();
    return LogEntry::textForm(value);
}

namespace {

// A parameter as it goes into one of this program's sentences. A text is a player's or a
// card's name, and goes in as an isolated run: a right-to-left name, or one that carries
// its own direction controls, must not turn the words around it ("EVIL rolled a 3." read
// backwards). A number goes in as it is.
QString sentenceParam(const QJsonValue& value)
{
    // Example: the number 3 goes in as "3", while a string value is wrapped by isolatedRun. An
    // empty string is not wrapped, so an empty slot stays truly empty instead of holding only
    // direction controls.
    const QString text = logParamText(value);
    return value.isString() && !text.isEmpty() ? isolatedRun(text) : text;
}

// A player's name ("name", "target") as it goes into a sentence. One of blanks and invisible
// characters only would leave a gap where the player is meant ("  rolled a 3."), so it reads
// as such a name reads wherever a person's name is shown (personName); an empty one stays empty.
QString playerParam(const QJsonValue& value)
{
    // The visibility test reads the raw string, before isolatedRun adds its own invisible
    // controls. The substitute name is wrapped too, so it is isolated like any other name. A
    // non-string "name" skips this test and goes through sentenceParam unchanged.
    if (value.isString() && !value.toString().isEmpty() && !hasVisibleCharacter(value.toString()))
        return isolatedRun(unnamedPlayerName());
    return sentenceParam(value);
}

} // namespace

QString formatLogEntry(const LogEntry& entry, const AppLocalizations& l10n)
{
    // A plain text entry is shown as the server wrote it, in whatever language that was.
    if (entry.key == u"raw"_s)
        return entry.text.value_or(QString());
    // Only "name", "val" and "target" are read, and other parameters of the entry never show.
    // "name" and "target" get the blank-name substitute; "val" goes through sentenceParam alone.
    return formatLogKey(entry.key, playerParam(entry.params.value(u"name"_s)),
                        sentenceParam(entry.params.value(u"val"_s)),
                        playerParam(entry.params.value(u"target"_s)), l10n);
}

QString formatLogEntry(const LogEntryPtr& entry, const AppLocalizations& l10n)
{
    // A null pointer yields the empty line instead of a dereference.
    return entry ? formatLogEntry(*entry, l10n) : QString();
}

QString formatLogKey(const QString& key, const QString& name, const QString& val, const QString& target,
                     const AppLocalizations& l10n)
{
    const auto& templates = logTemplates();
    // One lookup serves both the known-key test and the template fetch.
    const auto it = templates.constFind(key);
    // A key the server added after this client shipped still tells the reader something.
    if (it == templates.constEnd())
        return key;
    // pickText selects the template for the language set in l10n. The parameters arrive already
    // prepared by the caller, so fillTemplate inserts them exactly as given.
    return fillTemplate(pickText(l10n, *it), name, val, target);
}

bool isKnownLogKey(const QString& key)
{
    return logTemplates().contains(key);
}

QStringList knownLogKeys()
{
    // QHash keys come out in an order that can differ between runs, so sorting gives callers a
    // stable list.
    QStringList keys = logTemplates().keys();
    keys.sort();
    return keys;
}
