// The social screens' texts and numbers: badges, note times, win rates, ranking values,
// friend and note messages, chat headers, the notice cut, emoji insertion, public rooms.

#include "models/server_text.h"
#include "widgets/social/social_formats.h"

#include <QTest>

namespace {

// Checks the text helpers behind the social screens against per-language tables without building
// any widgets. lang caches one localization object per language code for the whole run, and every
// helper call receives one of those objects. isolatedNames and the lambda in messages wrap the
// player name and the room code in isolate marks, which is how the helpers must emit them. entry
// builds a ranking entry from the few counts a test cares about. Each data table lists inputs and
// expected text, and its slot feeds them to one or more helpers.
const AppLocalizations& lang(const QString& code)
{
    static QMap<QString, AppLocalizationsPtr> cache;
    if (!cache.contains(code))
        cache.insert(code, lookupAppLocalizations(code));
    // The returned reference points at the object held in the static map, so it stays usable for
    // the rest of the run.
    return *cache.value(code);
}

// The sentence as written, with the host's name and the room code as isolated runs: the
// application's words around them keep their order whatever the direction of the name.
QString isolatedNames(QString sentence)
{
    // Every occurrence is replaced, so the expected sentences must not contain these strings
    // inside other words.
    sentence.replace(QStringLiteral("Mia"), isolatedRun(QStringLiteral("Mia")));
    sentence.replace(QStringLiteral("AB12"), isolatedRun(QStringLiteral("AB12")));
    return sentence;
}

// Parameters come in a different order from the struct fields: high and total are swapped into
// place, the name is always "P" and the last field is empty. For example, entry(2, 1, 3, 31, 70,
// 420) gives high 31, total 70 and points 420.
RankingEntry entry(int wins, int losses, int games, int high = 0, int total = 0, int points = 0)
{
    return RankingEntry{QStringLiteral("P"), wins, losses, total, high, games, points, std::nullopt};
}

} // namespace

class TestSocialFormats : public QObject {
    Q_OBJECT
private slots:
    // Negative and zero counts give no text, and anything above 99 collapses to "99+".
    void countBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -3 << "";
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("120") << 120 << "99+";
    }
    void countBadge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(countBadgeText(count), text);
    }

    // The format is month/day then 24-hour time, both zero-padded. Seconds are dropped, so
    // 23:59:59 reads 23:59.
    void noteTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning padded") << QDateTime(QDate(2026, 1, 3), QTime(9, 5)) << "01/03 09:05";
        QTest::newRow("year end") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << "12/31 23:59";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 7, 14), QTime(0, 0)) << "07/14 00:00";
        QTest::newRow("afternoon on 24 h clock")
            << QDateTime(QDate(2026, 10, 9), QTime(15, 30)) << "10/09 15:30";
    }
    void noteTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(noteTimeText(time), text);
        // The same moment given in UTC reads as the local time.
        QCOMPARE(noteTimeText(time.toUTC()), text);
    }

    // Rates have one decimal, rounded: 2 of 3 gives 66.7% and 1 of 3 gives 33.3%. No games gives
    // 0.0% instead of a division by zero.
    void winRate_data()
    {
        QTest::addColumn<int>("wins");
        QTest::addColumn<int>("games");
        QTest::addColumn<QString>("text");
        QTest::newRow("no games") << 0 << 0 << "0.0%";
        QTest::newRow("two of three") << 2 << 3 << "66.7%";
        QTest::newRow("one of eight") << 1 << 8 << "12.5%";
        QTest::newRow("all") << 5 << 5 << "100.0%";
        QTest::newRow("one of three") << 1 << 3 << "33.3%";
        QTest::newRow("none won") << 0 << 4 << "0.0%";
    }
    void winRate()
    {
        QFETCH(int, wins);
        QFETCH(int, games);
        QFETCH(QString, text);
        // Losses are derived as games minus wins, so each row only states wins and games.
        QCOMPARE(winRateText(rankingWinRate(entry(wins, games - wins, games))), text);
    }

    // The criterion decides the main value and which secondary lines appear. HighScore shows the
    // high score with the total below it. GamesPlayed shows the play count with wins and losses.
    // GamePoints shows the points with an empty subtitle, spaced in en and ko but not in ja and
    // zh. WinRate shows the rate itself with wins and losses, and no separate rate line.
    void rankingValues_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("rateLine");
        const int hs = int(RankingCriterion::HighScore);
        const int gp = int(RankingCriterion::GamesPlayed);
        const int pts = int(RankingCriterion::GamePoints);
        const int wr = int(RankingCriterion::WinRate);
        // The entry: 2 wins, 1 loss, 3 games, high 31, total 70, points 420.
        QTest::newRow("en high") << "en" << hs << "31 pts"
                                 << "Total 70 pts"
                                 << "Win Rate 66.7%";
        QTest::newRow("ko high") << "ko" << hs << "31점"
                                 << "누적 70점"
                                 << "승률 66.7%";
        QTest::newRow("ja high") << "ja" << hs << "31点"
                                 << "累計 70点"
                                 << "勝率 66.7%";
        QTest::newRow("zh high") << "zh" << hs << "31点"
                                 << "累计 70点"
                                 << "胜率 66.7%";
        QTest::newRow("en games") << "en" << gp << "3 plays"
                                  << "2W 1L"
                                  << "Win Rate 66.7%";
        QTest::newRow("ko games") << "ko" << gp << "3회"
                                  << "2승 1패"
                                  << "승률 66.7%";
        QTest::newRow("ja games") << "ja" << gp << "3回"
                                  << "2勝 1敗"
                                  << "勝率 66.7%";
        QTest::newRow("zh games") << "zh" << gp << "3局"
                                  << "2胜 1负"
                                  << "胜率 66.7%";
        QTest::newRow("en points, blank") << "en" << pts << "420 Ven"
                                          << ""
                                          << "Win Rate 66.7%";
        QTest::newRow("ko points, blank") << "ko" << pts << "420 Ven"
                                          << ""
                                          << "승률 66.7%";
        QTest::newRow("ja points, no blank") << "ja" << pts << "420Ven"
                                             << ""
                                             << "勝率 66.7%";
        QTest::newRow("zh points, no blank") << "zh" << pts << "420Ven"
                                             << ""
                                             << "胜率 66.7%";
        QTest::newRow("en win rate") << "en" << wr << "66.7%"
                                     << "2W 1L"
                                     << "";
        QTest::newRow("ko win rate") << "ko" << wr << "66.7%"
                                     << "2승 1패"
                                     << "";
    }
    void rankingValues()
    {
        QFETCH(QString, code);
        QFETCH(int, criterion);
        QFETCH(QString, main);
        QFETCH(QString, subtitle);
        QFETCH(QString, rateLine);
        // The one shared entry matches the comment in the table: 2 wins, 1 loss, 3 games, high 31,
        // total 70 and points 420.
        const RankingEntry e = entry(2, 1, 3, 31, 70, 420);
        const auto c = RankingCriterion(criterion);
        QCOMPARE(rankingMainValue(lang(code), c, e), main);
        QCOMPARE(rankingSubtitle(lang(code), c, e), subtitle);
        QCOMPARE(rankingWinRateLine(lang(code), c, e), rateLine);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("invite");
        QTest::addColumn<QString>("online");
        QTest::addColumn<QString>("note");
        QTest::newRow("en") << "en"
                            << "Mia sent you a friend request"
                            << "Mia invited you to room AB12"
                            << "Mia is now online"
                            << "Mia sent you a note";
        QTest::newRow("ko") << "ko"
                            << "Mia 님이 친구 요청을 보냈습니다"
                            << "Mia 님이 AB12 방으로 초대했습니다"
                            << "Mia 님이 접속했습니다"
                            << "Mia 님이 쪽지를 보냈습니다";
        QTest::newRow("ja") << "ja"
                            << "Mia から友だち申請が届きました"
                            << "Mia がルーム AB12 に招待しました"
                            << "Mia がオンラインになりました"
                            << "Mia からメッセージが届きました";
        QTest::newRow("zh") << "zh"
                            << "Mia 向你发送了好友请求"
                            << "Mia 邀请你加入房间 AB12"
                            << "Mia 已上线"
                            << "Mia 给你发来了留言";
    }
    void messages()
    {
        QFETCH(QString, code);
        QFETCH(QString, request);
        QFETCH(QString, invite);
        QFETCH(QString, online);
        QFETCH(QString, note);
        const QString name = QStringLiteral("Mia");
        // The name and the room code stand as isolated runs (FSI ... PDI) in each sentence.
        auto isolated = [](QString text) {
            // The marks are spelled out as U+2068 and U+2069 here instead of calling isolatedRun,
            // so this test also pins down which isolate characters the helpers use.
            return text.replace(QStringLiteral("Mia"), QStringLiteral("\u2068Mia\u2069"))
                .replace(QStringLiteral("AB12"), QStringLiteral("\u2068AB12\u2069"));
        };
        QCOMPARE(friendRequestMessage(lang(code), name), isolated(request));
        QCOMPARE(friendInviteMessage(lang(code), name, QStringLiteral("AB12")), isolated(invite));
        QCOMPARE(friendOnlineMessage(lang(code), name), isolated(online));
        QCOMPARE(noteReceivedMessage(lang(code), name), isolated(note));
    }

    // Word order and spacing differ by language: the ja spectator line has no space, and zh puts
    // the count first.
    void chatHeaders_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("players");
        QTest::addColumn<QString>("spectators");
        QTest::newRow("en") << "en"
                            << "3 in this room"
                            << "2 watching";
        QTest::newRow("ko") << "ko"
                            << "참여자 3명"
                            << "구경 2명";
        QTest::newRow("ja") << "ja"
                            << "参加者 3人"
                            << "観戦2人";
        QTest::newRow("zh") << "zh"
                            << "参与者 3人"
                            << "2人观战";
    }
    void chatHeaders()
    {
        QFETCH(QString, code);
        QFETCH(QString, players);
        QFETCH(QString, spectators);
        QCOMPARE(chatPlayersHeader(lang(code), 3), players);
        QCOMPARE(chatSpectatorsHeader(lang(code), 2), spectators);
    }

    // Notices are cut to 80 UTF-16 units plus an ellipsis, and exactly 80 units stay whole. When a
    // surrogate pair straddles the limit the cut falls before it: 79 letters, then the emoji at
    // units 80 and 81, give 79 letters and the ellipsis.
    void noticeCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString a80(80, QLatin1Char('a'));
        QTest::newRow("short") << "hi"
                               << "hi";
        QTest::newRow("exactly 80") << a80 << a80;
        QTest::newRow("100 letters") << QString(100, QLatin1Char('b'))
                                     << QString(80, QLatin1Char('b')) + u'…';
        // An emoji across units 80 and 81 is not split in half.
        QTest::newRow("pair across the cut") << QString(79, QLatin1Char('c')) + QStringLiteral("😀tail")
                                             << QString(79, QLatin1Char('c')) + u'…';
    }
    void noticeCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(chatNoticeText(text), shown);
    }

    // insertEmoji replaces the start..end range and caps the text at 200 units; cursor is the
    // position just after the emoji. For example, "abcdef" with range 1..4 becomes "a👍ef" with
    // cursor 1 + 2 = 3. A start of -1, or an end past the text, appends. At the cap, inserting at
    // the front keeps the emoji and drops the last two letters. With 199 units and one unit free
    // nothing is inserted and the cursor stays at 199, so the pair is never split.
    void emoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");
        const QString e = QStringLiteral("👍"); // two code units
        QTest::newRow("cursor in the middle") << "abcd" << 2 << 2 << e << "ab👍cd" << 4;
        QTest::newRow("range replaced") << "abcdef" << 1 << 4 << e << "a👍ef" << 3;
        QTest::newRow("never focused appends") << "abc" << -1 << -1 << e << "abc👍" << 5;
        QTest::newRow("end beyond text appends") << "abc" << 1 << 9 << e << "abc👍" << 5;
        QTest::newRow("198 + 2 fits") << QString(198, 'x') << 198 << 198 << e << QString(198, 'x') + e << 200;
        QTest::newRow("200 at end unchanged")
            << QString(200, 'x') << 200 << 200 << e << QString(200, 'x') << 200;
        QTest::newRow("200 at start drops two")
            << QString(200, 'x') << 0 << 0 << e << e + QString(198, 'x') << 2;
        QTest::newRow("199 at end drops half")
            << QString(199, 'x') << 199 << 199 << e << QString(199, 'x') << 199;
        QTest::newRow("heart with selector")
            << "" << 0 << 0 << QStringLiteral("❤️") << QStringLiteral("❤️") << 2;
    }
    // Text and cursor are compared separately, so a right text with the cursor in the wrong place
    // still fails.
    void emoji()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, emoji);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        const EmojiInsertion got = insertEmoji(text, start, end, emoji);
        QCOMPARE(got.text, result);
        QCOMPARE(got.cursor, cursor);
    }

    // Labels cover ranges rather than exact values: 0.9 still reads Normal and 0.55 reads Fast.
    void speed_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ko");
        QTest::newRow("1.0") << 1.0 << "Normal"
                             << "보통";
        QTest::newRow("0.9") << 0.9 << "Normal"
                             << "보통";
        QTest::newRow("0.6") << 0.6 << "Fast"
                             << "빠름";
        QTest::newRow("0.55") << 0.55 << "Fast"
                              << "빠름";
        QTest::newRow("0.4") << 0.4 << "Very Fast"
                             << "매우 빠름";
    }
    void speed()
    {
        QFETCH(double, factor);
        QFETCH(QString, en);
        QFETCH(QString, ko);
        // The ja and zh labels are checked once at fixed factors, separately from the table.
        QCOMPARE(speedLabel(lang("en"), factor), en);
        QCOMPARE(speedLabel(lang("ko"), factor), ko);
        QCOMPARE(speedLabel(lang("ja"), 0.4), QStringLiteral("非常に速い"));
        QCOMPARE(speedLabel(lang("zh"), 0.6), QStringLiteral("快速"));
    }

    // The subtitle is the room code, then players/capacity while joinable. Watch-only rooms show
    // an in-game marker instead of the count, and add the spectator count only when someone is
    // watching.
    void publicRooms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("canJoin");
        QTest::addColumn<int>("spectators");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("en joinable") << "en" << true << 0 << "Mia's Room"
                                     << "AB12 · 2/5";
        QTest::newRow("ko joinable") << "ko" << true << 0 << "Mia 님의 방"
                                     << "AB12 · 2/5명";
        QTest::newRow("ja joinable") << "ja" << true << 0 << "Miaのルーム"
                                     << "AB12 · 2/5人";
        QTest::newRow("zh joinable") << "zh" << true << 0 << "Mia的房间"
                                     << "AB12 · 2/5人";
        QTest::newRow("en watch only, nobody watching") << "en" << false << 0 << "Mia's Room"
                                                        << "AB12 · In game";
        QTest::newRow("en watch only, 2 watching") << "en" << false << 2 << "Mia's Room"
                                                   << "AB12 · In game · 2 watching";
        QTest::newRow("ko watch only") << "ko" << false << 1 << "Mia 님의 방"
                                       << "AB12 · 게임 중 · 구경 1명";
        QTest::newRow("zh watch only") << "zh" << false << 3 << "Mia的房间"
                                       << "AB12 · 游戏中 · 3人观战";
    }
    void publicRooms()
    {
        QFETCH(QString, code);
        QFETCH(bool, canJoin);
        QFETCH(int, spectators);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // Both lines are compared with the name and code wrapped as isolated runs, as the helpers
        // emit them.
        QCOMPARE(publicRoomTitle(lang(code), QStringLiteral("Mia")), isolatedNames(title));
        QCOMPARE(publicRoomSubtitle(lang(code), QStringLiteral("AB12"), canJoin, 2, 5, spectators),
                 isolatedNames(subtitle));
    }

    // Only the start and end of the host-transfer wording are pinned, so its middle text can
    // change without breaking the test.
    void switchMessage()
    {
        QCOMPARE(switchRoomMessage(lang("en"), "ZZ9", false),
                 QStringLiteral("Leave this room and join ZZ9?"));
        QVERIFY(switchRoomMessage(lang("en"), "ZZ9", true).startsWith("You will leave and transfer host"));
        QVERIFY(switchRoomMessage(lang("en"), "ZZ9", true).endsWith("Join ZZ9?"));
        QCOMPARE(switchRoomMessage(lang("ko"), "ZZ9", false),
                 QStringLiteral("현재 방을 나가고 ZZ9 방에 참가하시겠습니까?"));
        QCOMPARE(switchRoomMessage(lang("ja"), "ZZ9", false),
                 QStringLiteral("現在のルームを出て ZZ9 に参加しますか？"));
        QCOMPARE(switchRoomMessage(lang("zh"), "ZZ9", false), QStringLiteral("离开当前房间并加入 ZZ9 吗？"));
    }

    // The raw reason string is appended in parentheses without translation. The guest name in
    // ranking lists is checked for ja and zh.
    void uploadLine()
    {
        QCOMPARE(uploadFailedLine(lang("en"), "upload_failed (500)"),
                 QStringLiteral("Failed to upload image. (upload_failed (500))"));
        QCOMPARE(uploadFailedLine(lang("ko"), "x"), QStringLiteral("이미지 업로드에 실패했습니다. (x)"));
        QCOMPARE(rankingGuestName(lang("ja")), QStringLiteral("放浪者"));
        QCOMPARE(rankingGuestName(lang("zh")), QStringLiteral("流浪者"));
    }
};

// QTEST_GUILESS_MAIN runs with a core application only, enough because these tests create no
// widgets.
QTEST_GUILESS_MAIN(TestSocialFormats)
#include "tst_social_formats.moc"
