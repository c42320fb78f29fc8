/*
 * Builds the short texts the social screens show, such as badges, note and friend notices, ranking
 * rows, chat headers, public-room lines and the speed label. Each is a free function of its inputs
 * and, for translated text, of the language held by AppLocalizations. Most translated pieces go
 * through pickText, whose variants are given as Korean, English, Japanese and Chinese. Sentences
 * whose word order differs by language switch on l10n.language() instead, with English reached
 * after the switch. cutToCodeUnits is the shared truncation used by both the chat notice and emoji
 * insertion.
 */
#include "widgets/social/social_formats.h"

#include "models/server_text.h"

#include <QLocale>

namespace {

// Plain decimal from QString::number, which applies no locale grouping, so 1234 shows as "1234" in
// every language.
QString num(int n)
{
    return QString::number(n);
}

} // namespace

QString countBadgeText(int count)
{
    // Zero and negative counts both give the empty string. The cap starts at 100, so 99 still
    // shows as "99" and 100 becomes "99+".
    if (count <= 0)
        return {};
    if (count > 99)
        return QStringLiteral("99+");
    return num(count);
}

QString noteTimeText(const QDateTime& time)
{
    // Converting first means a timestamp given in UTC or another zone is shown in the device's own
    // zone before the fixed pattern is applied.
    const QDateTime local = time.toLocalTime();
    // Fixed digits in every language, so the C locale formats it.
    return QLocale::c().toString(local, QStringLiteral("MM/dd HH:mm"));
}

// Names and room codes from the server stand as isolated runs in these sentences, so a name in
// another script (or one built to look like one) never reorders the words around it.
QString noteReceivedMessage(const AppLocalizations& l10n, const QString& name)
{
    // The name always comes first, and every language's tail starts with a space, so the isolated
    // name never runs straight into the translated words.
    return isolatedRun(name) +
           pickText(l10n, QStringLiteral(" 님이 쪽지를 보냈습니다"), QStringLiteral(" sent you a note"),
                    QStringLiteral(" からメッセージが届きました"), QStringLiteral(" 给你发来了留言"));
}

QString friendRequestMessage(const AppLocalizations& l10n, const QString& name)
{
    return isolatedRun(name) + pickText(l10n, QStringLiteral(" 님이 친구 요청을 보냈습니다"),
                                        QStringLiteral(" sent you a friend request"),
                                        QStringLiteral(" から友だち申請が届きました"),
                                        QStringLiteral(" 向你发送了好友请求"));
}

QString friendInviteMessage(const AppLocalizations& l10n, const QString& fromName, const QString& code)
{
    const QString name = isolatedRun(fromName);
    const QString roomCode = isolatedRun(code);
    // The room code sits mid-sentence in Korean and Japanese but last in Chinese and English, so a
    // single pickText tail cannot express this sentence. English breaks out of the switch, and the
    // return after the switch also covers any language value not listed.
    switch (l10n.language()) {
    case AppLanguage::Korean:
        return name + QStringLiteral(" 님이 ") + roomCode + QStringLiteral(" 방으로 초대했습니다");
    case AppLanguage::Japanese:
        return name + QStringLiteral(" がルーム ") + roomCode + QStringLiteral(" に招待しました");
    case AppLanguage::Chinese:
        return name + QStringLiteral(" 邀请你加入房间 ") + roomCode;
    case AppLanguage::English:
        break;
    }
    return name + QStringLiteral(" invited you to room ") + roomCode;
}

QString friendOnlineMessage(const AppLocalizations& l10n, const QString& name)
{
    return isolatedRun(name) +
           pickText(l10n, QStringLiteral(" 님이 접속했습니다"), QStringLiteral(" is now online"),
                    QStringLiteral(" がオンラインになりました"), QStringLiteral(" 已上线"));
}

double rankingWinRate(const RankingEntry& entry)
{
    // Without this guard, 0 wins over 0 games would divide zero by zero and give NaN. Example: 2
    // wins in 3 games gives 2 / 3 = 0.666…, times 100 = 66.67.
    if (entry.gamesPlayed == 0)
        return 0.0;
    return (double(entry.wins) / double(entry.gamesPlayed)) * 100.0;
}

QString winRateText(double rate)
{
    // Fixed notation with one decimal: 66.666… becomes "66.7" and 0 becomes "0.0". QString::number
    // ignores the locale, so the separator is always '.'.
    return QString::number(rate, 'f', 1) + QLatin1Char('%');
}

QString rankingMainValue(const AppLocalizations& l10n, RankingCriterion criterion, const RankingEntry& entry)
{
    const AppLanguage lang = l10n.language();
    // Each criterion shows one field: the win rate as a percentage, highScore or gamesPlayed with
    // a counting suffix, or points with "Ven". Korean, Japanese and Chinese suffixes attach
    // directly to the digits, while the English ones begin with a space.
    switch (criterion) {
    case RankingCriterion::WinRate:
        return winRateText(rankingWinRate(entry));
    case RankingCriterion::HighScore:
        return num(entry.highScore) + pickText(l10n, QStringLiteral("점"), QStringLiteral(" pts"),
                                               QStringLiteral("点"), QStringLiteral("点"));
    case RankingCriterion::GamesPlayed:
        return num(entry.gamesPlayed) + pickText(l10n, QStringLiteral("회"), QStringLiteral(" plays"),
                                                 QStringLiteral("回"), QStringLiteral("局"));
    case RankingCriterion::GamePoints:
        // Example: 1200 points gives "1200Ven" in Japanese or Chinese and "1200 Ven" in Korean or
        // English.
        if (lang == AppLanguage::Japanese || lang == AppLanguage::Chinese)
            return num(entry.points) + QStringLiteral("Ven");
        return num(entry.points) + QStringLiteral(" Ven");
    }
    // Reached only for a criterion value outside the four cases, and it yields an empty string.
    return {};
}

QString rankingSubtitle(const AppLocalizations& l10n, RankingCriterion criterion, const RankingEntry& entry)
{
    // High-score rows show the running total underneath. Win-rate and games-played rows share the
    // win/loss record, and point rows have no subtitle. Example: 7 wins and 3 losses in English
    // give "7W 3L", and in Korean "7승 3패".
    switch (criterion) {
    case RankingCriterion::HighScore:
        switch (l10n.language()) {
        case AppLanguage::Korean:
            return QStringLiteral("누적 ") + num(entry.totalScore) + QStringLiteral("점");
        case AppLanguage::Japanese:
            return QStringLiteral("累計 ") + num(entry.totalScore) + QStringLiteral("点");
        case AppLanguage::Chinese:
            return QStringLiteral("累计 ") + num(entry.totalScore) + QStringLiteral("点");
        case AppLanguage::English:
            break;
        }
        return QStringLiteral("Total ") + num(entry.totalScore) + QStringLiteral(" pts");
    case RankingCriterion::WinRate:
    case RankingCriterion::GamesPlayed:
        switch (l10n.language()) {
        case AppLanguage::Korean:
            return num(entry.wins) + QStringLiteral("승 ") + num(entry.losses) + QStringLiteral("패");
        case AppLanguage::Japanese:
            return num(entry.wins) + QStringLiteral("勝 ") + num(entry.losses) + QStringLiteral("敗");
        case AppLanguage::Chinese:
            return num(entry.wins) + QStringLiteral("胜 ") + num(entry.losses) + QStringLiteral("负");
        case AppLanguage::English:
            break;
        }
        return num(entry.wins) + QStringLiteral("W ") + num(entry.losses) + QStringLiteral("L");
    case RankingCriterion::GamePoints:
        return {};
    }
    return {};
}

QString rankingWinRateLine(const AppLocalizations& l10n, RankingCriterion criterion,
                           const RankingEntry& entry)
{
    // The win-rate list already shows the rate as its main value, so repeating it here would
    // duplicate it.
    if (criterion == RankingCriterion::WinRate)
        return {};
    return pickText(l10n, QStringLiteral("승률"), QStringLiteral("Win Rate"), QStringLiteral("勝率"),
                    QStringLiteral("胜率")) +
           QLatin1Char(' ') + winRateText(rankingWinRate(entry));
}

QString rankingGuestName(const AppLocalizations& l10n)
{
    return pickText(l10n, QStringLiteral("방랑자"), QStringLiteral("Wanderer"), QStringLiteral("放浪者"),
                    QStringLiteral("流浪者"));
}

QString cutToCodeUnits(const QString& text, int maxUnits)
{
    // Sizes count UTF-16 code units, so a character outside the Basic Multilingual Plane, such as
    // most emoji, counts as 2.
    if (text.size() <= maxUnits)
        return text;
    // A negative limit is treated as 0 and yields an empty string. Text that already fits was
    // returned above, so a negative limit always ends up here.
    int end = qMax(0, maxUnits);
    // A high surrogate left without its low half is dropped with it.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    // Example: a limit of 3 on "ab" plus a two-unit emoji (4 units in all) would end on the
    // emoji's high surrogate. end drops to 2, and the result is "ab" rather than a broken
    // character.
    return text.left(end);
}

QString chatNoticeText(const QString& text)
{
    constexpr int kMax = 80;
    // The ellipsis is added only when text was actually cut, so text of exactly 80 units comes
    // back whole. If a surrogate pair straddles the limit, the result is 79 units plus the
    // ellipsis.
    if (text.size() <= kMax)
        return text;
    return cutToCodeUnits(text, kMax) + QChar(0x2026);
}

QString chatPlayersHeader(const AppLocalizations& l10n, int count)
{
    switch (l10n.language()) {
    case AppLanguage::Korean:
        return QStringLiteral("참여자 ") + num(count) + QStringLiteral("명");
    case AppLanguage::Japanese:
        return QStringLiteral("参加者 ") + num(count) + QStringLiteral("人");
    case AppLanguage::Chinese:
        return QStringLiteral("参与者 ") + num(count) + QStringLiteral("人");
    case AppLanguage::English:
        break;
    }
    // The count is neither clamped nor pluralised, so 1 reads "1 in this room" and a negative
    // count is printed as given.
    return num(count) + QStringLiteral(" in this room");
}

QString chatSpectatorsHeader(const AppLocalizations& l10n, int count)
{
    switch (l10n.language()) {
    case AppLanguage::Korean:
        return QStringLiteral("구경 ") + num(count) + QStringLiteral("명");
    case AppLanguage::Japanese:
        return QStringLiteral("観戦") + num(count) + QStringLiteral("人");
    case AppLanguage::Chinese:
        return num(count) + QStringLiteral("人观战");
    case AppLanguage::English:
        break;
    }
    return num(count) + QStringLiteral(" watching");
}

EmojiInsertion insertEmoji(const QString& text, int selectionStart, int selectionEnd, const QString& emoji,
                           int maxLength)
{
    // Ordering the two ends first makes a selection made backwards, with the anchor after the
    // cursor, behave like a forward one.
    const int start = qMin(selectionStart, selectionEnd);
    const int end = qMax(selectionStart, selectionEnd);
    QString next;
    int cursor = 0;
    // A negative end, or one past the text, is treated as no usable selection. The emoji is then
    // appended, and the cursor goes to the very end.
    if (start < 0 || end < 0 || end > text.size()) {
        next = text + emoji;
        cursor = next.size();
    } else {
        // Example: "hello" with selection 1..3 and a two-unit emoji gives "h" + emoji + "lo", with
        // the cursor at 1 + 2 = 3.
        next = text.left(start) + emoji + text.mid(end);
        cursor = start + emoji.size();
    }
    // The cut happens after insertion, so near the limit the end of the text, or the emoji itself,
    // may be dropped. The cursor is clamped so it never points past the shortened text.
    next = cutToCodeUnits(next, maxLength);
    return {next, qMin(cursor, int(next.size()))};
}

QString speedLabel(const AppLocalizations& l10n, double factor)
{
    // The thresholds are tested from the highest down. So 0.9 and above gives Normal, from 0.55 up
    // to just below 0.9 gives Fast, and anything lower, including 0 and negatives, gives Very
    // Fast.
    if (factor >= 0.9)
        return pickText(l10n, QStringLiteral("보통"), QStringLiteral("Normal"), QStringLiteral("普通"),
                        QStringLiteral("普通"));
    if (factor >= 0.55)
        return pickText(l10n, QStringLiteral("빠름"), QStringLiteral("Fast"), QStringLiteral("速い"),
                        QStringLiteral("快速"));
    return pickText(l10n, QStringLiteral("매우 빠름"), QStringLiteral("Very Fast"),
                    QStringLiteral("非常に速い"), QStringLiteral("极快"));
}

QString uploadFailedLine(const AppLocalizations& l10n, const QString& detail)
{
    // The detail is appended in parentheses after the sentence in every language, whatever its
    // content, including an empty detail that leaves "()".
    return pickText(l10n, QStringLiteral("이미지 업로드에 실패했습니다."),
                    QStringLiteral("Failed to upload image."),
                    QStringLiteral("画像のアップロードに失敗しました。"), QStringLiteral("图片上传失败。")) +
           QStringLiteral(" (") + detail + QStringLiteral(")");
}

QString publicRoomTitle(const AppLocalizations& l10n, const QString& hostName)
{
    // Same pattern as the note texts: the isolated host name comes first and the translated tail
    // follows. English uses a possessive with no space.
    return isolatedRun(hostName) + pickText(l10n, QStringLiteral(" 님의 방"), QStringLiteral("'s Room"),
                                            QStringLiteral("のルーム"), QStringLiteral("的房间"));
}

QString publicRoomSubtitle(const AppLocalizations& l10n, const QString& roomCode, bool canJoin, int players,
                           int maxPlayers, int spectators)
{
    const QString dot = QStringLiteral(" · ");
    // The code as the server sent it may be of any length and direction.
    const QString code = isolatedRun(serverName(roomCode));
    // A joinable room shows its occupancy. English gets an empty unit from pickText, so it reads
    // "2/5", while the other languages append their counter word.
    if (canJoin) {
        const QString unit =
            pickText(l10n, QStringLiteral("명"), QString(), QStringLiteral("人"), QStringLiteral("人"));
        return code + dot + num(players) + QLatin1Char('/') + num(maxPlayers) + unit;
    }
    QString line = code + dot +
                   pickText(l10n, QStringLiteral("게임 중"), QStringLiteral("In game"),
                            QStringLiteral("ゲーム中"), QStringLiteral("游戏中"));
    // Spectators are mentioned only when there is at least one. The wording reuses
    // chatSpectatorsHeader, so it matches the chat view, e.g. "ABC · In game · 2 watching".
    if (spectators >= 1)
        line += dot + chatSpectatorsHeader(l10n, spectators);
    return line;
}

QString switchRoomMessage(const AppLocalizations& l10n, const QString& roomCode, bool isHost)
{
    // A host gets the longer warning, because leaving hands the host role to another player, or
    // the room is closed when nobody else is in it.
    if (isHost) {
        switch (l10n.language()) {
        case AppLanguage::Korean:
            return QStringLiteral(
                       "방장을 다른 플레이어에게 넘기고 나갑니다. 다른 사람이 없으면 방이 삭제됩니다. ") +
                   roomCode + QStringLiteral(" 방에 참가하시겠습니까?");
        case AppLanguage::Japanese:
            return QStringLiteral(
                       "ホストを他のプレイヤーに譲って退出します。他に誰もいなければルームは削除されます。") +
                   roomCode + QStringLiteral(" に参加しますか？");
        case AppLanguage::Chinese:
            return QStringLiteral("将房主转让给其他玩家后离开。若房间中没有其他玩家，房间将被删除。要加入 ") +
                   roomCode + QStringLiteral(" 吗？");
        case AppLanguage::English:
            break;
        }
        return QStringLiteral("You will leave and transfer host to another player. If no one else is in the "
                              "room, it will be closed. Join ") +
               roomCode + QLatin1Char('?');
    }
    switch (l10n.language()) {
    case AppLanguage::Korean:
        return QStringLiteral("현재 방을 나가고 ") + roomCode + QStringLiteral(" 방에 참가하시겠습니까?");
    case AppLanguage::Japanese:
        return QStringLiteral("現在のルームを出て ") + roomCode + QStringLiteral(" に参加しますか？");
    case AppLanguage::Chinese:
        return QStringLiteral("离开当前房间并加入 ") + roomCode + QStringLiteral(" 吗？");
    case AppLanguage::English:
        break;
    }
    return QStringLiteral("Leave this room and join ") + roomCode + QLatin1Char('?');
}
