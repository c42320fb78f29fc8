// The notes and friends texts that follow a rule, in the four languages, and the
// invitation rule.

#include "models/game_models.h"
#include "widgets/social/notes_formats.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Returns the localizations for a language code, looked up once per code and then kept in a
// function-local static map for the rest of the run, so every data row that names the same code
// reuses the same object.
const AppLocalizations& lang(const QString& code)
{
    static QMap<QString, AppLocalizationsPtr> cache;
    // contains-then-insert keeps the first lookup for a code; a later call with that code reads
    // the map and never looks it up again.
    if (!cache.contains(code))
        cache.insert(code, lookupAppLocalizations(code));
    return *cache.value(code);
}

} // namespace

class TestNotesFormats : public QObject {
    Q_OBJECT
private slots:
    void flagTexts_data()
    {
        // Each row lists six texts in the order the test builds them: invite button for true then
        // false, online state for true then false, read badge for true then false.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected"); // join, watch, online, offline, read, unread
        QTest::newRow("en") << "en" << QStringList{"Join", "Watch", "Online", "Offline", "Read", "Unread"};
        QTest::newRow("ko") << "ko" << QStringList{"참여", "구경", "온라인", "오프라인", "읽음", "안 읽음"};
        QTest::newRow("ja") << "ja"
                            << QStringList{"参加", "観戦", "オンライン", "オフライン", "既読", "未読"};
        QTest::newRow("zh") << "zh" << QStringList{"加入", "观战", "在线", "离线", "已读", "未读"};
    }
    void flagTexts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        const AppLocalizations& l = lang(language);
        // The true/false pairs are built in the same order as the expected column, so a swapped
        // pair fails as one list mismatch that shows both positions.
        const QStringList got{friendInviteButtonLabel(l, true), friendInviteButtonLabel(l, false),
                              friendOnlineStateText(l, true),   friendOnlineStateText(l, false),
                              noteReadBadgeText(l, true),       noteReadBadgeText(l, false)};
        QCOMPARE(got, expected);
    }

    void notices_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("noFriends");
        QTest::newRow("en") << "en"
                            << "Note sent."
                            << "You have no friends to send a note to.";
        QTest::newRow("ko") << "ko"
                            << "쪽지를 보냈습니다."
                            << "쪽지를 보낼 친구가 없습니다.";
        QTest::newRow("ja") << "ja"
                            << "メッセージを送信しました。"
                            << "メッセージを送る友達がいません。";
        QTest::newRow("zh") << "zh"
                            << "留言已发送。"
                            << "没有可发送留言的好友。";
    }
    void notices()
    {
        QFETCH(QString, language);
        QFETCH(QString, sent);
        QFETCH(QString, noFriends);
        // Only the sent and no-friends notices are compared word for word; the not-sent line below
        // is only required to be non-empty and to differ from the sent text, so any wording
        // passes.
        QCOMPARE(noteSentNotice(lang(language)), sent);
        QCOMPARE(noteNoFriendsNotice(lang(language)), noFriends);
        // The not-sent line is its own sentence in each language, never the success one.
        QVERIFY(!noteNotSentLine(lang(language)).isEmpty());
        QVERIFY(noteNotSentLine(lang(language)) != sent);
    }

    void counter_data()
    {
        // Counts at the empty end, in the middle and at the full end of a 1000 limit; the text is
        // the count, a slash, then the limit, e.g. 12 gives 12/1000.
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << "0/1000";
        QTest::newRow("some") << 12 << "12/1000";
        QTest::newRow("full") << 1000 << "1000/1000";
    }
    void counter()
    {
        QFETCH(int, used);
        QFETCH(QString, text);
        QCOMPARE(noteBodyCounterText(used, 1000), text);
    }

    void invitationAllowed_data()
    {
        // A room is built only for rows with inRoom set, so the first row passes a
        // default-constructed room with an empty phase and must get false; inside a room, lobby or
        // playing both allow the invitation unless the user is a spectator.
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("spectator");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("outside any room") << false << "" << false << false;
        QTest::newRow("player in the lobby") << true << "lobby" << false << true;
        QTest::newRow("player in a running game") << true << "playing" << false << true;
        QTest::newRow("spectating") << true << "playing" << true << false;
    }
    void invitationAllowed()
    {
        QFETCH(bool, inRoom);
        QFETCH(QString, phase);
        QFETCH(bool, spectator);
        QFETCH(bool, allowed);
        RoomPtr room;
        if (inRoom)
            room = RoomState::fromMap(
                QJsonObject{{"roomCode", "ABCD"}, {"phase", phase}, {"isSpectator", spectator}});
        QCOMPARE(friendInvitationAllowed(room), allowed);
    }
};

// QTEST_GUILESS_MAIN runs without a widget application, enough because only texts and the rule are
// checked.
QTEST_GUILESS_MAIN(TestNotesFormats)
#include "tst_notes_formats.moc"
