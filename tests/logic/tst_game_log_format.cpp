/*
 * Checks how formatLogEntry turns a log entry and a localization into the text of one line, mostly
 * by comparing whole lines. The table kLines fixes the expected text of every known key in Korean,
 * English, Japanese and Chinese; data slots turn it and hand-built JSON items into rows, and each
 * test slot builds an entry either directly with keyed or by reading JSON through
 * LogEntry::fromMixed, then formats it. Expected lines are written as plain text and then have
 * each string parameter wrapped with isolatedRun, because the formatter puts string values in as
 * isolated runs while numbers go in bare. On the path through fromMixed, names also lose direction
 * controls, are cut to kServerNameMaxChars and, when nothing of them would show, read "Player";
 * entries built with keyed keep their names as given.
 */
#include "l10n/app_localizations.h"
#include "logic/game_log.h"
#include "models/log_entry.h"
#include "models/server_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One expected line: plain literals, so the whole table is a static array and needs no QString
// construction until a row is made from it.
struct ExpectedLine {
    const char16_t* key;
    // Only ASCII codes are used here, which is why the data slot reads it with fromLatin1 while
    // key and text are read as UTF-16.
    const char* language;
    const char16_t* text;
};

// Every key in every language with the parameters name "Mina", val 7 (a number) and
// target "Jun"; keys without one of them leave it out of their line.
const ExpectedLine kLines[] = {
    {u"logLobbyJoined", "ko", u"Mina 님이 포털에 입장했습니다."},
    {u"logLobbyJoined", "en", u"Mina joined the portal."},
    {u"logLobbyJoined", "ja", u"Minaがポータルに入りました。"},
    {u"logLobbyJoined", "zh", u"Mina进入了传送门。"},
    {u"logLobbyLeft", "ko", u"Mina 님이 방을 나갔습니다."},
    {u"logLobbyLeft", "en", u"Mina left the room."},
    {u"logLobbyLeft", "ja", u"Minaがルームを出ました。"},
    {u"logLobbyLeft", "zh", u"Mina离开了房间。"},
    {u"logSpectatorJoined", "ko", u"Mina 님이 구경을 시작했습니다."},
    {u"logSpectatorJoined", "en", u"Mina started spectating."},
    {u"logSpectatorJoined", "ja", u"Minaが観戦を始めました。"},
    {u"logSpectatorJoined", "zh", u"Mina开始观战。"},
    {u"logSpectatorLeft", "ko", u"Mina 님이 구경을 종료했습니다."},
    {u"logSpectatorLeft", "en", u"Mina stopped spectating."},
    {u"logSpectatorLeft", "ja", u"Minaが観戦をやめました。"},
    {u"logSpectatorLeft", "zh", u"Mina结束观战。"},
    {u"logReadyOn", "ko", u"Mina 님이 준비 완료 상태가 되었습니다."},
    {u"logReadyOn", "en", u"Mina is ready."},
    {u"logReadyOn", "ja", u"Minaが準備完了しました。"},
    {u"logReadyOn", "zh", u"Mina已准备。"},
    {u"logReadyOff", "ko", u"Mina 님이 준비 해제 상태가 되었습니다."},
    {u"logReadyOff", "en", u"Mina is not ready."},
    {u"logReadyOff", "ja", u"Minaが準備を解除しました。"},
    {u"logReadyOff", "zh", u"Mina取消了准备。"},
    {u"logDiceRoll", "ko", u"Mina 님이 주사위를 굴려 7이(가) 나왔습니다."},
    {u"logDiceRoll", "en", u"Mina rolled a 7."},
    {u"logDiceRoll", "ja", u"Minaがダイスを振って7を出しました。"},
    {u"logDiceRoll", "zh", u"Mina掷出了7。"},
    {u"logGameStarted", "ko", u"게임이 시작되었습니다. 각 플레이어는 네 가지 행동 중 세 가지를 수행합니다."},
    {u"logGameStarted", "en", u"Game started. Each player takes 3 actions per turn."},
    {u"logGameStarted", "ja", u"ゲーム開始。各プレイヤーは1ターンに3回行動します。"},
    {u"logGameStarted", "zh", u"游戏开始。每名玩家每回合进行3次行动。"},
    {u"logTurnMsg", "ko", u"Mina 님의 턴입니다. 행동 7회."},
    {u"logTurnMsg", "en", u"Mina's turn. 7 actions left."},
    {u"logTurnMsg", "ja", u"Minaの番です。残り行動7回。"},
    {u"logTurnMsg", "zh", u"Mina的回合。剩余行动7次。"},
    {u"logActionTakeDeck", "ko", u"Mina 님이 진주 카드 덱에서 1장을 가져갔습니다."},
    {u"logActionTakeDeck", "en", u"Mina drew a Pearl from the deck."},
    {u"logActionTakeDeck", "ja", u"Minaがデッキから真珠を1枚引きました。"},
    {u"logActionTakeDeck", "zh", u"Mina从牌堆抽取了一张珍珠。"},
    {u"logActionTakeDisplay", "ko", u"Mina 님이 바닥에서 7을(를) 가져갔습니다."},
    {u"logActionTakeDisplay", "en", u"Mina took a Pearl 7 from the market."},
    {u"logActionTakeDisplay", "ja", u"Minaがマーケットから真珠7を取りました。"},
    {u"logActionTakeDisplay", "zh", u"Mina从市场拿取了珍珠7。"},
    {u"logActionRefreshPearls", "ko", u"Mina 님이 바닥 카드 4장을 모두 교체했습니다."},
    {u"logActionRefreshPearls", "en", u"Mina refreshed all 4 Pearls in the market."},
    {u"logActionRefreshPearls", "ja", u"Minaがマーケットの真珠4枚をすべて交換しました。"},
    {u"logActionRefreshPearls", "zh", u"Mina替换了市场中的4张珍珠。"},
    {u"logActionTakeCharDeck", "ko", u"Mina 님이 캐릭터 덱에서 7 카드를 포털에 배치했습니다."},
    {u"logActionTakeCharDeck", "en", u"Mina placed 7 from the deck into their portal."},
    {u"logActionTakeCharDeck", "ja", u"Minaがデッキから7をポータルに置きました。"},
    {u"logActionTakeCharDeck", "zh", u"Mina从牌堆将7放入传送门。"},
    {u"logActionTakeChar", "ko", u"Mina 님이 7 카드를 포털에 배치했습니다."},
    {u"logActionTakeChar", "en", u"Mina placed 7 into their portal."},
    {u"logActionTakeChar", "ja", u"Minaが7をポータルに置きました。"},
    {u"logActionTakeChar", "zh", u"Mina将7放入传送门。"},
    {u"logActionActivate", "ko", u"Mina 님이 7 카드를 활성화했습니다."},
    {u"logActionActivate", "en", u"Mina activated 7."},
    {u"logActionActivate", "ja", u"Minaが7を発動しました。"},
    {u"logActionActivate", "zh", u"Mina激活了7。"},
    {u"logActionSteal", "ko", u"Mina 님이 Jun 님의 7 카드를 가로채 활성화했습니다."},
    {u"logActionSteal", "en", u"Mina stole and activated Jun's 7."},
    {u"logActionSteal", "ja", u"MinaがJunの7を奪って発動しました。"},
    {u"logActionSteal", "zh", u"Mina夺取并激活了Jun的7。"},
    {u"logActionDiscardHand", "ko", u"Mina 님이 손패 제한에 맞춰 진주 카드 7장을 버렸습니다."},
    {u"logActionDiscardHand", "en", u"Mina discarded 7 Pearls to meet hand limit."},
    {u"logActionDiscardHand", "ja", u"Minaが手札上限に合わせて真珠を7枚捨てました。"},
    {u"logActionDiscardHand", "zh", u"Mina为满足手牌上限弃掉了7张珍珠。"},
    {u"logActionRedraw", "ko", u"Mina 님이 진주 카드 7장을 교체했습니다."},
    {u"logActionRedraw", "en", u"Mina replaced 7 Pearl cards."},
    {u"logActionRedraw", "ja", u"Minaが真珠カードを7枚交換しました。"},
    {u"logActionRedraw", "zh", u"Mina替换了7张珍珠卡。"},
    {u"logActionSwap", "ko", u"Mina 님이 포털 카드와 바닥의 캐릭터 카드를 교체했습니다."},
    {u"logActionSwap", "en", u"Mina swapped a portal character with a market character."},
    {u"logActionSwap", "ja", u"Minaがポータルのキャラクターとマーケットのキャラクターを交換しました。"},
    {u"logActionSwap", "zh", u"Mina交换了传送门角色和市场角色。"},
    {u"logActionPass", "ko", u"Mina 님이 액션을 넘겼습니다."},
    {u"logActionPass", "en", u"Mina passed an action."},
    {u"logActionPass", "ja", u"Minaがアクションをパスしました。"},
    {u"logActionPass", "zh", u"Mina跳过了一个行动。"},
    {u"logWinner12pts", "ko",
     u"Mina 님이 12점에 도달했습니다. 현재 라운드 종료 후 마지막 라운드가 진행됩니다."},
    {u"logWinner12pts", "en", u"Mina reached 12 points. Final round will begin after this round."},
    {u"logWinner12pts", "ja", u"Minaが12点に到達しました。このラウンド後に最終ラウンドが始まります。"},
    {u"logWinner12pts", "zh", u"Mina达到了12分。本轮结束后将进入最终轮。"},
    {u"logFinalRound", "ko", u"마지막 라운드가 시작되었습니다. 각 플레이어는 한 턴씩만 더 진행합니다."},
    {u"logFinalRound", "en", u"Final round started. Each player has one last turn."},
    {u"logFinalRound", "ja", u"最終ラウンド開始。各プレイヤーはあと1ターンだけ行います。"},
    {u"logFinalRound", "zh", u"最终轮开始。每名玩家还剩最后一个回合。"},
    {u"logGameFinished", "ko", u"게임 종료. 승자는 Mina 님입니다."},
    {u"logGameFinished", "en", u"Game over. Winner is Mina."},
    {u"logGameFinished", "ja", u"ゲーム終了。勝者はMinaです。"},
    {u"logGameFinished", "zh", u"游戏结束。胜者是Mina。"},
    {u"logReturnLobby", "ko", u"게임이 종료되어 대기실로 돌아왔습니다."},
    {u"logReturnLobby", "en", u"Game ended. Returned to lobby."},
    {u"logReturnLobby", "ja", u"ゲームが終了し、ロビーに戻りました。"},
    {u"logReturnLobby", "zh", u"游戏结束，已返回大厅。"},
    {u"logChallengeSpectators", "ko", u"컴퓨터 플레이어를 모두 내보내고 관전자와 새 게임을 시작합니다."},
    {u"logChallengeSpectators", "en",
     u"Removed all computer players and started a new game with the spectators."},
    {u"logChallengeSpectators", "ja",
     u"コンピュータープレイヤーを全員退出させ、観戦者と新しいゲームを開始します。"},
    {u"logChallengeSpectators", "zh", u"已请出所有电脑玩家，与观战者开始新的一局。"},
    {u"logNewHost", "ko", u"Mina 님이 새 방장이 되었습니다."},
    {u"logNewHost", "en", u"Mina is the new host."},
    {u"logNewHost", "ja", u"Minaが新しいホストになりました。"},
    {u"logNewHost", "zh", u"Mina成为了新房主。"},
    {u"logDisconnectedWait", "ko", u"Mina 님의 연결이 끊어졌습니다. 1분 동안 재접속을 기다립니다."},
    {u"logDisconnectedWait", "en", u"Mina disconnected. Waiting 1 minute for reconnection."},
    {u"logDisconnectedWait", "ja", u"Minaの接続が切れました。1分間再接続を待ちます。"},
    {u"logDisconnectedWait", "zh", u"Mina断开连接。等待1分钟重新连接。"},
    {u"logRemovedTimeout", "ko", u"Mina 님이 1분 안에 재접속하지 않아 방에서 제외되었습니다."},
    {u"logRemovedTimeout", "en", u"Mina removed due to timeout."},
    {u"logRemovedTimeout", "ja", u"Minaは時間内に戻らなかったため退出しました。"},
    {u"logRemovedTimeout", "zh", u"Mina因超时被移出房间。"},
    {u"logBotTakingOver", "ko", u"Mina 님이 남은 게임을 대신 진행합니다."},
    {u"logBotTakingOver", "en", u"Mina is taking over the game."},
    {u"logBotTakingOver", "ja", u"Minaがゲームを引き継ぎます。"},
    {u"logBotTakingOver", "zh", u"Mina将接管游戏。"},
    {u"logSwapPearlMarket", "ko", u"바닥교체 진주카드가 열리면서 바닥 캐릭터가 모두 교체되었습니다."},
    {u"logSwapPearlMarket", "en", u"Swap Pearl revealed: Character market refreshed."},
    {u"logSwapPearlMarket", "ja", u"交換真珠が公開され、キャラクターマーケットが更新されました。"},
    {u"logSwapPearlMarket", "zh", u"替换珍珠公开：角色市场已刷新。"},
    {u"logReclaimPearl", "ko", u"Mina 님이 사용한 진주 카드 7 한 장을 되돌려 받았습니다."},
    {u"logReclaimPearl", "en", u"Mina reclaimed one used Pearl card 7."},
    {u"logReclaimPearl", "ja", u"Minaが使用済み真珠カード7を1枚回収しました。"},
    {u"logReclaimPearl", "zh", u"Mina回收了一张已使用的珍珠卡7。"},
    {u"logGainActions", "ko", u"Mina 님이 즉시 행동 7회를 추가로 얻었습니다."},
    {u"logGainActions", "en", u"Mina gained 7 extra actions."},
    {u"logGainActions", "ja", u"Minaが追加行動7回を獲得しました。"},
    {u"logGainActions", "zh", u"Mina获得了7次额外行动。"},
    {u"logNextPlayerBonus", "ko", u"다음 플레이어는 다음 턴에 행동 1회를 추가로 얻습니다."},
    {u"logNextPlayerBonus", "en", u"Next player gains +1 action next turn."},
    {u"logNextPlayerBonus", "ja", u"次のプレイヤーは次ターンに行動+1を得ます。"},
    {u"logNextPlayerBonus", "zh", u"下一名玩家下回合行动+1。"},
    {u"logActionDiscardOpp", "ko", u"Mina 님이 Jun 님의 7 카드를 버렸습니다."},
    {u"logActionDiscardOpp", "en", u"Mina discarded Jun's 7."},
    {u"logActionDiscardOpp", "ja", u"MinaがJunの7を捨てました。"},
    {u"logActionDiscardOpp", "zh", u"Mina弃掉了Jun的7。"},
    {u"logActionGivePortal", "ko", u"Mina 님이 Jun 님의 포털에 7 카드를 올렸습니다."},
    {u"logActionGivePortal", "en", u"Mina placed 7 on Jun's portal."},
    {u"logActionGivePortal", "ja", u"MinaがJunのポータルに7を置きました。"},
    {u"logActionGivePortal", "zh", u"Mina将7放到了Jun的传送门上。"},
    {u"logAbilityPortalFull", "ko",
     u"Mina 님의 포털 배치 효과: 상대 포털이 모두 차 있어 발동되지 않았습니다."},
    {u"logAbilityPortalFull", "en",
     u"Mina's portal placement effect did not trigger: all opponent portals are full."},
    {u"logAbilityPortalFull", "ja", u"Minaのポータル配置効果は発動しませんでした（相手のポータルが満杯）。"},
    {u"logAbilityPortalFull", "zh", u"Mina的传送门放置效果未触发：对手传送门已满。"},
    {u"logActionStealPearl", "ko", u"Mina 님이 Jun 님의 손패에서 진주 카드 7을(를) 가져왔습니다."},
    {u"logActionStealPearl", "en", u"Mina stole a Pearl 7 from Jun's hand."},
    {u"logActionStealPearl", "ja", u"MinaがJunの手札から真珠7を奪いました。"},
    {u"logActionStealPearl", "zh", u"Mina从Jun的手牌中夺取了珍珠7。"},
};

// Builds an entry directly, without the reading step of LogEntry::fromMixed, so names keep any
// controls or invisible characters they carry and no "Player" stands in for them.
LogEntry keyed(const QString& key, const QJsonObject& params)
{
    // The third member stays empty: the raw-entry tests show it is the text a "raw" entry
    // displays, and a keyed entry has none.
    return LogEntry{key, params, std::nullopt};
}

// Only name and target are strings, so only they come out as isolated runs; the number 7 is placed
// bare, which is why the table's lines need just "Mina" and "Jun" wrapped.
const QJsonObject kParams{{u"name"_s, u"Mina"_s}, {u"val"_s, 7}, {u"target"_s, u"Jun"_s}};

// A line as shown: the names in it are isolated runs, so that none can turn the words
// around it.
QString withIsolatedNames(QString line, const QStringList& names)
{
    // replace wraps every occurrence of the name. For "Mina rolled a 7." this gives
    // isolatedRun("Mina") + " rolled a 7."; "Mina" and "Jun" share no letters, so neither
    // replacement touches the other's text.
    for (const QString& name : names)
        line.replace(name, isolatedRun(name));
    return line;
}

// Shorthand for the hand-written expectations below, where a line is built piece by piece instead
// of by replacing names in a finished text.
QString iso(const QString& name)
{
    return isolatedRun(name);
}

} // namespace

// Each slot pairs a way of building an entry (the kLines table, JSON read by LogEntry::fromMixed,
// or keyed) with a language and compares the whole formatted line, so any change of wording,
// spacing or isolation shows up as a failed row.
class TestGameLogFormat : public QObject {
    Q_OBJECT

private slots:
    void everyKeyInEveryLanguage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        for (const ExpectedLine& line : kLines) {
            const QString key = QString::fromUtf16(line.key);
            // Rows are named key/language, for example "logDiceRoll/en", so a failure names the
            // exact line and a single row can be run by that name.
            QTest::addRow("%s/%s", qPrintable(key), line.language)
                << key << QString::fromLatin1(line.language) << QString::fromUtf16(line.text);
        }
    }
    void everyKeyInEveryLanguage()
    {
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The table's language codes go through the same lookup the program uses, so a code
        // without a localization fails here and not just a wrong string.
        const auto l10n = lookupAppLocalizations(language);
        QCOMPARE(formatLogEntry(keyed(key, kParams), *l10n),
                 withIsolatedNames(expected, {u"Mina"_s, u"Jun"_s}));
    }

    void tableCoversTheKnownKeys()
    {
        QSet<QString> tested;
        for (const ExpectedLine& line : kLines)
            tested.insert(QString::fromUtf16(line.key));
        // Thirty-seven distinct keys, each listed in four languages; the count fails when a key is
        // added to the table without being added to the known keys, or dropped from both.
        QCOMPARE(tested.size(), 37);
        const QStringList known = knownLogKeys();
        // Set equality checks both directions: a known key without table rows fails, and so does a
        // table key the formatter does not know.
        QCOMPARE(QSet<QString>(known.begin(), known.end()), tested);
        for (const QString& key : known)
            QVERIFY(isKnownLogKey(key));
        // "raw" is a key the formatter handles but not a known log key: its text comes from the
        // entry itself, not from the localization.
        QVERIFY(!isKnownLogKey(u"raw"_s));
        QVERIFY(!isKnownLogKey(u"unknown"_s));
    }

    // The Korean log speaks Korean: no English word is left in a line (the names given
    // to it aside).
    void koreanLinesHaveNoEnglishWords()
    {
        // Two or more ASCII letters in a row count as an English word, so a lone Latin letter,
        // digits and punctuation still pass.
        static const QRegularExpression word(u"[A-Za-z]{2,}"_s);
        // Hangul names keep the names themselves from matching the word pattern, so any match
        // points at the localized wording.
        const QJsonObject hangulParams{{u"name"_s, u"민수"_s}, {u"val"_s, 7}, {u"target"_s, u"지우"_s}};
        const auto ko = lookupAppLocalizations(u"ko"_s);
        for (const QString& key : knownLogKeys()) {
            // keyed is used so the names go in unchanged; going through fromMixed would not change
            // them either, as they are visible and hold no controls.
            const QString line = formatLogEntry(keyed(key, hangulParams), *ko);
            QVERIFY2(!word.match(line).hasMatch(), qPrintable(key + u": "_s + line));
        }
    }

    void otherEntries_data()
    {
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");

        // The dice key is shared by the rows below that test missing or odd parameters, each for
        // one language only.
        const QString diceKey = u"logDiceRoll"_s;
        for (const char* language : {"ko", "en", "ja", "zh"}) {
            const QString lang = QString::fromLatin1(language);
            // A plain text item is shown as sent: the braces are not read as a slot, and no
            // language changes it.
            QTest::addRow("text item/%s", language)
                << QJsonValue(u"Welcome, 플레이어 {name}!"_s) << lang << u"Welcome, 플레이어 {name}!"_s;
            // Items that are not text and carry no key render as "unknown" in every language, the
            // same word regardless of the localization.
            QTest::addRow("map without key/%s", language)
                << QJsonValue(QJsonObject{}) << lang << u"unknown"_s;
            QTest::addRow("null item/%s", language) << QJsonValue() << lang << u"unknown"_s;
            QTest::addRow("number item/%s", language) << QJsonValue(42) << lang << u"unknown"_s;
            QTest::addRow("list item/%s", language) << QJsonValue(QJsonArray{1, 2}) << lang << u"unknown"_s;
            // A key the formatter does not know shows the key itself, with its parameters ignored.
            QTest::addRow("key added later/%s", language)
                << QJsonValue(QJsonObject{{u"key"_s, u"logSomethingNew"_s}, {u"params"_s, kParams}}) << lang
                << u"logSomethingNew"_s;
            // A keyed map under "raw" carries no text of its own.
            QTest::addRow("raw key without text/%s", language)
                << QJsonValue(QJsonObject{{u"key"_s, u"raw"_s}, {u"params"_s, kParams}}) << lang << QString();
        }

        // Missing parameters become empty texts; nothing is dropped around them.
        QTest::newRow("dice roll without val")
            << QJsonValue(
                   QJsonObject{{u"key"_s, diceKey}, {u"params"_s, QJsonObject{{u"name"_s, u"Mina"_s}}}})
            << u"en"_s << iso(u"Mina"_s) + u" rolled a ."_s;
        // With no params at all, both name and val are empty; the Korean line then starts with the
        // space that followed the name.
        QTest::newRow("dice roll without params") << QJsonValue(QJsonObject{{u"key"_s, diceKey}}) << u"ko"_s
                                                  << u" 님이 주사위를 굴려 이(가) 나왔습니다."_s;
        // A null params value is handled as missing params, with the same empty slots.
        QTest::newRow("null params") << QJsonValue(
                                            QJsonObject{{u"key"_s, diceKey}, {u"params"_s, QJsonValue()}})
                                     << u"en"_s << u" rolled a ."_s;
        // A null name gives an empty slot with no isolated run around it, while the number 4 is
        // still filled in.
        QTest::newRow("null name")
            << QJsonValue(QJsonObject{{u"key"_s, diceKey},
                                      {u"params"_s, QJsonObject{{u"name"_s, QJsonValue()}, {u"val"_s, 4}}}})
            << u"en"_s << u" rolled a 4."_s;
        // The missing target leaves its slot empty between the surrounding Chinese words; the card
        // name, a string, is still isolated.
        QTest::newRow("steal without target")
            << QJsonValue(
                   QJsonObject{{u"key"_s, u"logActionSteal"_s},
                               {u"params"_s, QJsonObject{{u"name"_s, u"Mina"_s}, {u"val"_s, u"Owl"_s}}}})
            << u"zh"_s << iso(u"Mina"_s) + u"夺取并激活了的"_s + iso(u"Owl"_s) + u"。"_s;

        // Numbers are shown in decimal, whole ones without a fraction.
        QTest::newRow("whole number sent as real")
            << QJsonValue(QJsonObject{{u"key"_s, u"logTurnMsg"_s},
                                      {u"params"_s, QJsonObject{{u"name"_s, u"Jun"_s}, {u"val"_s, 3.0}}}})
            << u"en"_s << iso(u"Jun"_s) + u"'s turn. 3 actions left."_s;
        // A fraction is kept in decimal form, so 2.5 is not rounded to a whole count.
        QTest::newRow("fractional number")
            << QJsonValue(QJsonObject{{u"key"_s, u"logGainActions"_s},
                                      {u"params"_s, QJsonObject{{u"name"_s, u"Jun"_s}, {u"val"_s, 2.5}}}})
            << u"en"_s << iso(u"Jun"_s) + u" gained 2.5 extra actions."_s;
        // A number given as a name is placed bare, without an isolated run, as other numbers are.
        QTest::newRow("number as name")
            << QJsonValue(
                   QJsonObject{{u"key"_s, u"logNewHost"_s}, {u"params"_s, QJsonObject{{u"name"_s, 12}}}})
            << u"ja"_s << u"12が新しいホストになりました。"_s;

        // A name that looks like a slot is shown as typed and never filled in.
        QTest::newRow("name holding a slot")
            << QJsonValue(
                   QJsonObject{{u"key"_s, diceKey},
                               {u"params"_s, QJsonObject{{u"name"_s, u"{val}{target}"_s}, {u"val"_s, 6}}}})
            << u"en"_s << iso(u"{val}{target}"_s) + u" rolled a 6."_s;
        // Extra parameters sent with a key whose line uses none of them do not appear anywhere in
        // the text.
        QTest::newRow("keys without parameters ignore extra ones")
            << QJsonValue(QJsonObject{{u"key"_s, u"logFinalRound"_s}, {u"params"_s, kParams}}) << u"en"_s
            << u"Final round started. Each player has one last turn."_s;
    }
    void otherEntries()
    {
        QFETCH(QJsonValue, item);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // fromMixed returns an entry for every item in these rows, null, number and list included,
        // so the check on the pointer must hold before it is dereferenced.
        const LogEntryPtr entry = LogEntry::fromMixed(item);
        QVERIFY(entry);
        QCOMPARE(formatLogEntry(entry, *lookupAppLocalizations(language)), expected);
    }

    void rawEntryShowsItsTextInEveryLanguage()
    {
        // The parameters are ignored for a raw entry; only its own text is shown, the same in all
        // four languages.
        const LogEntry raw{u"raw"_s, kParams, u"Server restarting"_s};
        for (const char* language : {"ko", "en", "ja", "zh"})
            QCOMPARE(formatLogEntry(raw, *lookupAppLocalizations(QString::fromLatin1(language))),
                     u"Server restarting"_s);
        const LogEntry rawWithoutText{u"raw"_s, {}, std::nullopt};
        // A concrete localization class can be used in place of the lookup, for a language the
        // test fixes.
        QCOMPARE(formatLogEntry(rawWithoutText, AppLocalizationsEn()), QString());
    }

    // A null pointer renders as an empty line, not as "unknown", so holes in a log show nothing.
    void nullEntryRendersEmpty() { QCOMPARE(formatLogEntry(LogEntryPtr(), AppLocalizationsKo()), QString()); }

    void practiceGameLines()
    {
        // The practice game writes these itself; its texts must read as in a real game.
        const AppLocalizationsEn en;
        // val here is a card name, a string, so it is isolated like the player's name, unlike the
        // numbers in the table.
        const QJsonObject params{{u"name"_s, u"You"_s}, {u"val"_s, u"Owl"_s}};
        QCOMPARE(formatLogEntry(keyed(u"logGameStarted"_s, {}), en),
                 u"Game started. Each player takes 3 actions per turn."_s);
        QCOMPARE(formatLogEntry(keyed(u"logActionTakeDisplay"_s, params), en),
                 withIsolatedNames(u"You took a Pearl Owl from the market."_s, {u"You"_s, u"Owl"_s}));
        QCOMPARE(formatLogEntry(keyed(u"logActionTakeChar"_s, params), en),
                 withIsolatedNames(u"You placed Owl into their portal."_s, {u"You"_s, u"Owl"_s}));
        QCOMPARE(formatLogEntry(keyed(u"logActionActivate"_s, params), en),
                 withIsolatedNames(u"You activated Owl."_s, {u"You"_s, u"Owl"_s}));
    }

    // A name of any direction goes into the line as an isolated run: the program's own words
    // keep their order around it ("LIVE rolled a 3.", never ".3 a dellor EVIL"). Names read
    // from the server also lose their direction controls and their length.
    void namesCannotTurnTheLine_data()
    {
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // The right-to-left and left-to-right overrides, pop directional formatting and the
        // right-to-left isolate: all are removed from names read from the server.
        const QChar rlo(0x202E), lro(0x202D), pdf(0x202C), rli(0x2067);
        const QString arabic = u"\u0645\u064A\u0627"_s;
        // Builds a dice-roll item around a given name, so each row differs only in the name.
        auto dice = [](const QJsonValue& name) {
            return QJsonValue(QJsonObject{{u"key"_s, u"logDiceRoll"_s},
                                          {u"params"_s, QJsonObject{{u"name"_s, name}, {u"val"_s, 3}}}});
        };
        QTest::newRow("right-to-left override")
            << dice(QString(rlo) + u"LIVE"_s) << u"en"_s << iso(u"LIVE"_s) + u" rolled a 3."_s;
        // Both the opening override and its closing pop go, leaving only the letters inside the
        // isolate.
        QTest::newRow("left-to-right override and pop")
            << dice(QString(lro) + u"Mia"_s + pdf) << u"en"_s << iso(u"Mia"_s) + u" rolled a 3."_s;
        // The isolate is never closed in the sent name; removing it keeps it from reaching the
        // Korean words after the name.
        QTest::newRow("unclosed right-to-left isolate")
            << dice(QString(rli) + u"Bo"_s) << u"ko"_s
            << iso(u"Bo"_s) + u" 님이 주사위를 굴려 3이(가) 나왔습니다."_s;
        // A name with no controls in it is kept whole; the isolated run alone keeps its direction
        // from reordering the English around it.
        QTest::newRow("arabic name") << dice(arabic) << u"en"_s << iso(arabic) + u" rolled a 3."_s;
        // A name of 1,048,576 characters is cut to kServerNameMaxChars characters: the first
        // kServerNameMaxChars - 1 of them followed by a horizontal ellipsis.
        QTest::newRow("1 MB name") << dice(QString(1 << 20, u'n')) << u"en"_s
                                   << iso(QString(kServerNameMaxChars - 1, u'n') + QChar(0x2026)) +
                                          u" rolled a 3."_s;
        // Only the override is stripped; the characters after it stay in the order sent, so "lwO"
        // and "nuJ" are shown as those letters, each in its own isolated run.
        QTest::newRow("override in the target and the card")
            << QJsonValue(QJsonObject{{u"key"_s, u"logActionSteal"_s},
                                      {u"params"_s, QJsonObject{{u"name"_s, u"Mina"_s},
                                                                {u"val"_s, QString(rlo) + u"lwO"_s},
                                                                {u"target"_s, QString(rlo) + u"nuJ"_s}}}})
            << u"en"_s
            << iso(u"Mina"_s) + u" stole and activated "_s + iso(u"nuJ"_s) + u"'s "_s + iso(u"lwO"_s) +
                   u"."_s;
    }
    void namesCannotTurnTheLine()
    {
        QFETCH(QJsonValue, item);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(formatLogEntry(LogEntry::fromMixed(item), *lookupAppLocalizations(language)), expected);
    }

    // A player's name that would show nothing reads "Player", as it does wherever a player is
    // read; an empty one stays empty, a card's name stays as sent.
    void invisibleNamesReadAsPlayer_data()
    {
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // Two zero-width spaces: a name of real characters of which none shows.
        const QString zeroWidth = u"\u200B\u200B"_s;
        auto dice = [](const QJsonValue& name) {
            return QJsonValue(QJsonObject{{u"key"_s, u"logDiceRoll"_s},
                                          {u"params"_s, QJsonObject{{u"name"_s, name}, {u"val"_s, 3}}}});
        };
        auto steal = [](const QString& name, const QString& card, const QString& target) {
            return QJsonValue(QJsonObject{
                {u"key"_s, u"logActionSteal"_s},
                {u"params"_s, QJsonObject{{u"name"_s, name}, {u"val"_s, card}, {u"target"_s, target}}}});
        };
        // An invisible name becomes the English "Player" and is then isolated like any other name.
        QTest::newRow("zero-width spaces")
            << dice(zeroWidth) << u"en"_s << iso(u"Player"_s) + u" rolled a 3."_s;
        // "Player" stays English in a Japanese line.
        QTest::newRow("blanks") << dice(u"   "_s) << u"ja"_s
                                << iso(u"Player"_s) + u"がダイスを振って3を出しました。"_s;
        QTest::newRow("hangul fillers") << dice(u"\u3164\u115F"_s) << u"ko"_s
                                        << iso(u"Player"_s) + u" 님이 주사위를 굴려 3이(가) 나왔습니다."_s;
        // An empty name is left empty, not replaced by "Player", and gets no isolated run around
        // it.
        QTest::newRow("empty name stays empty") << dice(u""_s) << u"en"_s << u" rolled a 3."_s;
        // One visible character is enough for the name to be kept as sent, its invisible
        // characters included.
        QTest::newRow("one visible character among invisible ones")
            << dice(u"\u200Bx\u200B"_s) << u"en"_s << iso(u"\u200Bx\u200B"_s) + u" rolled a 3."_s;
        // The target is a player too, so an invisible target also reads "Player".
        QTest::newRow("target of invisible characters")
            << steal(u"Mina"_s, u"Owl"_s, zeroWidth) << u"en"_s
            << iso(u"Mina"_s) + u" stole and activated "_s + iso(u"Player"_s) + u"'s "_s + iso(u"Owl"_s) +
                   u"."_s;
        // val holds a card's name, which is shown as sent even when nothing of it would show; only
        // player names are replaced.
        QTest::newRow("a card's name is not a player's")
            << steal(u"Mina"_s, zeroWidth, u"Jun"_s) << u"en"_s
            << iso(u"Mina"_s) + u" stole and activated "_s + iso(u"Jun"_s) + u"'s "_s + iso(zeroWidth) +
                   u"."_s;
    }
    void invisibleNamesReadAsPlayer()
    {
        QFETCH(QJsonValue, item);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(formatLogEntry(LogEntry::fromMixed(item), *lookupAppLocalizations(language)), expected);
    }

    // An entry built here rather than read keeps its name as given; the isolate still holds
    // whatever controls it carries inside the name.
    void builtEntriesAreIsolatedToo()
    {
        // Starts with a right-to-left override that would reverse the text if it were placed bare.
        const QString hostile = QString(QChar(0x202E)) + u"LIVE"_s;
        const QString line = formatLogEntry(
            keyed(u"logDiceRoll"_s, QJsonObject{{u"name"_s, hostile}, {u"val"_s, 3}}), AppLocalizationsEn());
        // Built with keyed, the name keeps the override, so the whole of it, control included,
        // sits inside the isolated run.
        QCOMPARE(line, isolatedRun(hostile) + u" rolled a 3."_s);
    }
};

// Runs the slots without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGameLogFormat)
#include "tst_game_log_format.moc"
