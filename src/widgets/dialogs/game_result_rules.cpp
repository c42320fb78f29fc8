/*
 * Holds the rules behind the result dialog, none of which keep state between calls.
 * rankPlayersForResult orders the players, and summarizeResult turns each ranked player into a row
 * with its rank and Ven change. It also finds the winner and whether the local player won. The
 * remaining functions give the localized headline and labels, the width of the ranking column and
 * the placement of a row's parts. resultButton decides the one button's text and state from
 * whether the room moved on, the seat and the countdown.
 */
#include "widgets/dialogs/game_result_rules.h"

#include "l10n/app_localizations.h"
#include "models/server_text.h"
#include "widgets/kit/scale.h"

#include <algorithm>
#include <cmath>

QList<PlayerPtr> rankPlayersForResult(const QList<PlayerPtr>& players)
{
    QList<PlayerPtr> ranked;
    // Null entries are dropped, so the comparator can dereference every player.
    for (const PlayerPtr& p : players) {
        if (p) {
            ranked << p;
        }
    }
    // Higher score first, then more diamonds, then more cards in hand; the stable sort keeps the
    // seat order of players tied on all three.
    std::stable_sort(ranked.begin(), ranked.end(), [](const PlayerPtr& a, const PlayerPtr& b) {
        if (a->score != b->score) {
            return a->score > b->score;
        }
        if (a->diamonds != b->diamonds) {
            return a->diamonds > b->diamonds;
        }
        return a->handCount > b->handCount;
    });
    return ranked;
}

ResultSummary summarizeResult(const RoomState& room)
{
    ResultSummary summary;
    summary.spectator = room.isSpectator;
    const QList<PlayerPtr> ranked = rankPlayersForResult(room.players);
    if (ranked.isEmpty()) {
        return summary;
    }
    summary.winner = ranked.first();
    // The first ranked player is the winner even on a tie; the local player wins only when seated
    // and that player.
    summary.localPlayerWon = !room.isSpectator && room.myPlayerId && summary.winner->id == *room.myPlayerId;
    int winnerGain = 0;
    // The winner gains the sum of its leads over each other player and every other player loses
    // its gap to the winner, so the changes add to zero. E.g. scores 15, 12 and 9: +9 for the
    // winner, then −3 and −6.
    for (int i = 1; i < ranked.size(); ++i) {
        winnerGain += summary.winner->score - ranked[i]->score;
    }
    for (int i = 0; i < ranked.size(); ++i) {
        const PlayerPtr& p = ranked[i];
        ResultRow row;
        row.player = p;
        row.rank = i + 1;
        row.isMe = room.myPlayerId && p->id == *room.myPlayerId;
        row.venChange = i == 0 ? winnerGain : p->score - summary.winner->score;
        // Ven is shown only for a human with a non-empty user id.
        row.showsVen = !p->isBot && p->userId.has_value() && !p->userId->isEmpty();
        summary.rows << row;
    }
    return summary;
}

bool shouldDelayLobbyButton(const RoomState& room)
{
    int humans = 0;
    for (const PlayerPtr& p : room.players) {
        // Null entries count as no one.
        humans += p && !p->isBot ? 1 : 0;
    }
    return humans > 1;
}

QString resultHeadline(const ResultSummary& s)
{
    if (s.spectator) {
        const QString name = isolatedRun(s.winner ? s.winner->name : QString());
        return tr4(QStringLiteral("게임 종료. 승자는 ") + name + QStringLiteral(" 님입니다."),
                   QStringLiteral("Game over. Winner is ") + name + QStringLiteral("."),
                   QStringLiteral("ゲーム終了。勝者は") + name + QStringLiteral("です。"),
                   QStringLiteral("游戏结束。胜者是") + name + QStringLiteral("。"));
    }
    if (s.localPlayerWon) {
        return tr4(QStringLiteral("승리했습니다!"), QStringLiteral("You Won!"), QStringLiteral("勝利！"),
                   QStringLiteral("你赢了！"));
    }
    return tr4(QStringLiteral("아쉽게 패배했습니다"), QStringLiteral("You Lost"), QStringLiteral("敗北"),
               QStringLiteral("你输了"));
}

QString resultRankLabel(int n)
{
    const QString v = QString::number(n);
    return tr4(v + QStringLiteral("위"), QStringLiteral("Rank ") + v, v + QStringLiteral("位"),
               QStringLiteral("第 ") + v + QStringLiteral(" 名"));
}

QString resultScoreText(int n)
{
    const QString v = QString::number(n);
    return tr4(v + QStringLiteral(" 점"), v + QStringLiteral(" pts"), v + QStringLiteral("点"),
               v + QStringLiteral("分"));
}

QString resultVenText(int d)
{
    // Zero and gains get a plus sign: 0 gives +0, 5 gives +5, −3 stays −3.
    const QString v = d < 0 ? QString::number(d) : QStringLiteral("+") + QString::number(d);
    return tr4(v + QStringLiteral(" Ven"), v + QStringLiteral(" Ven"), v + QStringLiteral("Ven"),
               v + QStringLiteral("Ven"));
}

QString resultTotalLine(int p)
{
    const QString v = QString::number(p);
    return tr4(QStringLiteral("누적 ") + v + QStringLiteral(" Ven"),
               QStringLiteral("Total ") + v + QStringLiteral(" Ven"),
               QStringLiteral("累計 ") + v + QStringLiteral("Ven"),
               QStringLiteral("累计 ") + v + QStringLiteral("Ven"));
}

QString resultOwnSuffix()
{
    return QStringLiteral(" (") +
           tr4(QStringLiteral("나"), QStringLiteral("Me"), QStringLiteral("自分"), QStringLiteral("我")) +
           QStringLiteral(")");
}

namespace {

// Measures of a ranking row and the dialog around it, before scaling.
constexpr double kColumnWidth = 320;
constexpr double kDialogInset = 40; // unscaled: the window's room around a standard alert
constexpr double kDialogPadding = 24;
constexpr double kRankGap = 12;
constexpr double kScoreGap = 8;
constexpr double kChipGap = 8;
constexpr double kTotalIndent = 28;
constexpr double kNameLeastWidth = 72;

} // namespace

double resultColumnWidth(const QSize& window)
{
    // 320 × s, cut to what the window leaves after 40 px on each side and the rounded padding on
    // both sides, never below zero. E.g. at s = 1 and 400 wide: 400 − 80 − 48 = 272.
    const double s = dialogScaleFor(QSizeF(window));
    return std::max(0.0, std::min(kColumnWidth * s,
                                  window.width() - 2 * kDialogInset - 2 * std::round(kDialogPadding * s)));
}

double resultNameLeastWidth(double naturalWidth, double s)
{
    // A name narrower than 72 × s needs no more than its own width.
    return std::min(naturalWidth, kNameLeastWidth * s);
}

ResultRowLayout layoutResultRow(double width, const ResultRowParts& parts, double s)
{
    const double least = resultNameLeastWidth(parts.name, s);
    const double rankGap = kRankGap * s;
    const double scoreGap = kScoreGap * s;
    const double chipGap = kChipGap * s;
    const bool hasChip = parts.chip > 0;
    // The room the chip takes at the end of the first line, gap included; zero without a chip.
    const double chipRoom = hasChip ? chipGap + parts.chip : 0;
    ResultRowLayout row;
    row.totalX = kTotalIndent * s;
    row.nameX = parts.rank + rankGap;
    // The first line without the name: the rank, the gaps and the score.
    const double fixed = parts.rank + rankGap + scoreGap + parts.score;
    // Below the first line, the chip goes to the end of the total line when both fit there.
    const auto chipBelow = [&] {
        const bool withTotal = parts.total > 0 && row.totalX + parts.total + chipGap + parts.chip <= width;
        return withTotal ? ResultChipPlace::WithTotal : ResultChipPlace::OwnLine;
    };
    // Three cases, from widest to narrowest. E.g. s = 1, rank 20, score 40, chip 50, name 100:
    // fixed = 80 and chipRoom = 58. At width 300 the name gets 162 beside the chip. At width 200
    // only 62 is left, below the least of 72, so the chip moves below and the name gets 120.
    if (width - fixed - chipRoom >= least) {
        row.nameWidth = width - fixed - chipRoom;
        row.scoreX = width - chipRoom - parts.score;
        row.chip = hasChip ? ResultChipPlace::AfterScore : ResultChipPlace::None;
    } else if (width - fixed >= least) {
        row.nameWidth = width - fixed;
        row.scoreX = width - parts.score;
        row.chip = chipBelow();
    } else {
        // Not even the name's least width beside the rank and the score: the name goes
        // under them, from its column where that leaves it the room, else from the start.
        row.nameOnOwnLine = true;
        // The name keeps its column when width − least allows it there, else moves left, never
        // before 0.
        row.nameX = std::max(0.0, std::min(row.nameX, width - least));
        row.nameWidth = std::max(0.0, width - row.nameX);
        // The chip stays on the first line when the rank, the rank gap, the score and the chip
        // room fit there.
        const bool chipFits = hasChip && parts.rank + rankGap + parts.score + chipRoom <= width;
        row.scoreX = width - (chipFits ? chipRoom : 0) - parts.score;
        row.chip = !hasChip ? ResultChipPlace::None : chipFits ? ResultChipPlace::AfterScore : chipBelow();
    }
    if (row.chip == ResultChipPlace::None) {
        row.chipX = 0;
    } else {
        // Wherever the chip goes, it ends at the row's right edge.
        row.chipX = width - parts.chip;
    }
    return row;
}

ResultButton resultButton(bool roomMovedOn, bool spectator, bool lobbyReady, int seconds)
{
    ResultButton button;
    // A spectator or a room that moved on only closes, whatever the countdown.
    button.closeOnly = roomMovedOn || spectator;
    if (button.closeOnly) {
        button.label = tr4(QStringLiteral("닫기"), QStringLiteral("Close"), QStringLiteral("閉じる"),
                           QStringLiteral("关闭"));
        button.enabled = true;
        return button;
    }
    if (lobbyReady) {
        button.label = tr4(QStringLiteral("대기실로 나가기"), QStringLiteral("Exit to Lobby"),
                           QStringLiteral("ロビーへ戻る"), QStringLiteral("返回大厅"));
        button.enabled = true;
        return button;
    }
    // While counting down, the label shows the seconds left and the button stays disabled.
    const QString n = QString::number(seconds);
    button.label = tr4(QStringLiteral("대기실로 나가기 (") + n + QStringLiteral("초)"),
                       QStringLiteral("Exit to Lobby (") + n + QStringLiteral("s)"),
                       QStringLiteral("ロビーへ戻る（") + n + QStringLiteral("秒）"),
                       QStringLiteral("返回大厅（") + n + QStringLiteral("秒）"));
    button.enabled = false;
    return button;
}
