/*
 * Tests the page's pure rule functions, which take a room and a few flags and return a verdict,
 * with no page or widgets involved. Rooms are built by `room()` from compact JSON fixtures; most
 * tests are data-driven, with each `_data` slot filling a QtTest table and its test slot passing
 * one row through a single call. The chat test differs: it feeds one `PageChat` a sequence of
 * rooms and checks its announce flag and unread count after each step. The local player is "p1"
 * throughout, and only `choosingMessage` sets a language, because it compares English text.
 */
#include "app/page/page_chat.h"
#include "app/page_rules.h"
#include "l10n/app_localizations.h"
#include "logic/turn_obligations.h"
#include "models/server_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A room from a compact JSON text (single quotes stand for double quotes).
RoomPtr room(const char* json, const std::optional<QString>& me = QStringLiteral("p1"))
{
    // The fixture is copied so its quotes can be swapped, e.g. {'id':1} becomes {"id":1}; as a
    // result a fixture cannot carry a literal apostrophe in a value.
    QByteArray text(json);
    text.replace('\'', '"');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // A fixture that fails to parse ends the whole run with `qFatal`, not just the current row.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    // `me` defaults to "p1", so every `room(json)` call treats the seat with id "p1", if any, as
    // the local player.
    return RoomState::fromMap(doc.object(), me);
}

// One session change of the chat: the room (empty: none) with lines "m<first>" on, then
// `tail`; whether the chat shows; what the page should make of it.
struct ChatStep {
    // An empty string makes the step pass a null room, as when the session has left every room.
    QString room;
    // The text number of the first generated line; with first 3 and count 1000 the lines are m3 to
    // m1002.
    int first = 0;
    int count = 0;
    // Lines appended after the generated run, with exactly these texts, used to repeat a text or
    // add one past a trimmed start.
    QStringList tail;
    bool visible = false;
    // The value `follow` must return for this step: whether a new message should be announced.
    bool announce = false;
    // The expected unread count after the step, compared against 0 when there is no room.
    int unread = 0;
};

// A card whose blue ability is `redrawAfterTurn`, in the fixtures' single-quote form so it can be
// spliced into an `activated` array before `room()` converts it.
const char* kRedraw = "{'id':9,'name':'R','costType':'seq345','blueAbility':'redrawAfterTurn'}";
} // namespace

// Both types must be registered metatypes before `addColumn` and `QFETCH` can use them as test
// data.
Q_DECLARE_METATYPE(LeaveQuestion)
Q_DECLARE_METATYPE(ChatStep)

class TestPageRules : public QObject {
    Q_OBJECT
private slots:
    void abandoned_data();
    void abandoned();
    void voicePeers();
    void endOfTurnResolution_data();
    void endOfTurnResolution();
    void unread_data();
    void unread();
    void chatFollowsTheLines_data();
    void chatFollowsTheLines();
    void choosingMessage_data();
    void choosingMessage();
    void challengeBanner_data();
    void challengeBanner();
    void backRequest_data();
    void backRequest();
    void leaveButton_data();
    void leaveButton();
    void confirmActions();
    void escapeKey();
    void localSeat_data();
    void localSeat();
    void turnTimer_data();
    void turnTimer();
    void roomsPoll_data();
    void roomsPoll();
};

void TestPageRules::abandoned_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("expected");
    // A seated player is never an abandoned spectator, even at a table of bots only.
    QTest::newRow("player, not a spectator")
        << "{'phase':'playing','players':[{'id':'b','isBot':true}]}" << false;
    QTest::newRow("spectator in the lobby")
        << "{'phase':'lobby','isSpectator':true,'players':[{'id':'b','isBot':true}]}" << false;
    QTest::newRow("spectator, only bots")
        << "{'phase':'playing','isSpectator':true,'players':[{'id':'b','isBot':true}]}" << true;
    QTest::newRow("spectator, humans disconnected") << "{'phase':'finished','isSpectator':true,'players':[{'"
                                                       "id':'h','connected':false},{'id':'b','isBot':true}]}"
                                                    << true;
    QTest::newRow("spectator, one human connected")
        << "{'phase':'playing','isSpectator':true,'players':[{'id':'h'},{'id':'b','isBot':true}]}" << false;
    // A spectator watching a room with no seats at all counts as abandoned.
    QTest::newRow("spectator, no seats") << "{'phase':'playing','isSpectator':true,'players':[]}" << true;
}

void TestPageRules::abandoned()
{
    QFETCH(QString, json);
    QFETCH(bool, expected);
    // `room()` takes bytes, so the QString fixture is converted to UTF-8 first.
    QCOMPARE(spectatorRoomAbandoned(*room(json.toUtf8().constData())), expected);
}

void TestPageRules::voicePeers()
{
    const RoomPtr r =
        room("{'players':[{'id':'a'},{'id':'b','isBot':true},{'id':'c','connected':false},{'id':'d'}]}");
    // Peers leave out bots and seats marked `connected:false`; a seat without the field counts as
    // connected, and seat order is kept.
    QCOMPARE(voicePeerIds(*r), QStringList({"a", "d"}));
}

void TestPageRules::endOfTurnResolution_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("expected");
    // The placeholders are %1 phase, %2 actionsLeft, %3 extra turn fields, %4 isCurrentTurn, %5
    // hand cards, %6 activated cards and %7 extra player fields, filled in order by the
    // multi-argument `arg`.
    const QString base = "{'phase':'%1','turn':{'playerId':'p1','actionsLeft':%2%3},'players':[{'id':'p1',"
                         "'isCurrentTurn':%4,'handLimit':2,'hand':[%5],'activated':[%6]%7}]}";
    // Two cards match `handLimit` 2, and three exceed it by one.
    const QString two = "{'id':1,'value':1},{'id':2,'value':2}";
    const QString three = two + ",{'id':3,'value':3}";
    QTest::newRow("nothing to settle") << base.arg("playing", "0", "", "true", two, "", "") << false;
    QTest::newRow("over the hand limit") << base.arg("playing", "0", "", "true", three, "", "") << true;
    // Being over the limit needs settling only once no actions are left.
    QTest::newRow("actions left") << base.arg("playing", "1", "", "true", three, "", "") << false;
    QTest::newRow("not my turn") << base.arg("playing", "0", "", "false", three, "", "") << false;
    QTest::newRow("lobby") << base.arg("lobby", "0", "", "true", three, "", "") << false;
    // A redraw card alone needs settling; it does not once used this turn, or when the hand is
    // empty.
    QTest::newRow("redraw offered") << base.arg("playing", "0", "", "true", two, kRedraw, "") << true;
    QTest::newRow("redraw used") << base.arg("playing", "0", "", "true", two, kRedraw,
                                             ",'usedRedrawThisTurn':true")
                                 << false;
    QTest::newRow("redraw with empty hand") << base.arg("playing", "0", "", "true", "", kRedraw, "") << false;
    // A pending portal choice needs settling even when the hand is within its limit.
    QTest::newRow("portal choice") << base.arg("playing", "0", ",'pendingPortalChoice':true", "true", two, "",
                                               "")
                                   << true;
}

void TestPageRules::endOfTurnResolution()
{
    QFETCH(QString, json);
    QFETCH(bool, expected);
    const RoomPtr r = room(json.toUtf8().constData());
    // Guards the dereference below: each row seats "p1", which is `me`.
    QVERIFY(r->currentPlayer());
    QCOMPARE(needsEndOfTurnResolution(*r->currentPlayer(), *r), expected);
}

void TestPageRules::unread_data()
{
    QTest::addColumn<bool>("drawerOpen");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("chat");
    QTest::addColumn<int>("unreadLines");
    QTest::addColumn<int>("expected");
    // Tab 0 is the chat and tab 1 the log; with the drawer closed, 3 unread of 5 lines stay 3.
    QTest::newRow("closed drawer") << false << "playing" << 0 << 5 << 3 << 3;
    // The count is capped at 99: 150 unread lines show as 99.
    QTest::newRow("150 unread show 99") << false << "playing" << 0 << 150 << 150 << 99;
    QTest::newRow("drawer on chat tab") << true << "playing" << 0 << 5 << 3 << 0;
    QTest::newRow("drawer on log tab") << true << "playing" << 1 << 5 << 3 << 3;
    // In the lobby the open drawer shows the chat whatever the tab, so nothing is unread.
    QTest::newRow("lobby drawer is all chat") << true << "lobby" << 1 << 5 << 3 << 0;
    // The count never exceeds the lines the chat holds: 5 unread lines with only 2 held give 2.
    QTest::newRow("never more than the chat holds") << false << "lobby" << 0 << 2 << 5 << 2;
}

void TestPageRules::unread()
{
    QFETCH(bool, drawerOpen);
    QFETCH(QString, phase);
    QFETCH(int, tab);
    QFETCH(int, chat);
    QFETCH(int, unreadLines);
    QFETCH(int, expected);
    // `chatVisible` turns drawer, phase and tab into one flag, and a visible chat leaves 0 unread.
    QCOMPARE(unreadChatCount(unreadLines, chat, chatVisible(drawerOpen, phase, tab)), expected);
}

void TestPageRules::chatFollowsTheLines_data()
{
    QTest::addColumn<QList<ChatStep>>("steps");
    // Read, then the 999th, 1,000th and 1,001st lines and more while the full chat keeps
    // its length; a resent chat (a reconnect) and the opened chat bring nothing.
    QTest::newRow("across the 1,000 kept lines")
        << QList<ChatStep>{{"A", 0, 998, {}, true, false, 0},  {"A", 0, 999, {}, false, true, 1},
                           {"A", 0, 1000, {}, false, true, 2}, {"A", 1, 1000, {}, false, true, 3},
                           {"A", 3, 1000, {}, false, true, 5}, {"A", 3, 1000, {}, false, false, 5},
                           {"A", 3, 1000, {}, true, false, 0}, {"A", 4, 1000, {}, true, false, 0},
                           {"A", 5, 1000, {}, false, true, 1}};
    // Two messages with the same sender and text are two lines, also in a full chat.
    QTest::newRow("the same text sent again")
        << QList<ChatStep>{{"A", 0, 1000, {}, true, false, 0},
                           {"A", 1, 999, {"m999"}, false, true, 1},
                           {"A", 2, 998, {"m999", "m999"}, false, true, 2},
                           {"A", 2, 998, {"m999", "m999"}, false, false, 2}};
    // A room entered brings no message to announce; its lines are all unread.
    QTest::newRow("another room") << QList<ChatStep>{
        {"A", 0, 1000, {}, true, false, 0},  {"B", 0, 1000, {}, false, false, 99},
        {"B", 1, 1000, {}, false, true, 99}, {"", 0, 0, {}, false, false, 0},
        {"A", 0, 3, {}, false, false, 3},    {"A", 0, 4, {}, false, true, 4}};
    // Unread lines the server dropped from the start cannot be read any more.
    QTest::newRow("trimmed and shorter") << QList<ChatStep>{{"A", 0, 6, {}, true, false, 0},
                                                            {"A", 0, 10, {}, false, true, 4},
                                                            {"A", 7, 3, {}, false, false, 3},
                                                            {"A", 7, 3, {"x"}, false, true, 4}};
}

void TestPageRules::chatFollowsTheLines()
{
    QFETCH(QList<ChatStep>, steps);
    PageChat chat;
    int i = 0;
    for (const ChatStep& step : steps) {
        const QString where = QStringLiteral("step %1").arg(i++);
        QJsonArray lines;
        for (int n = step.first; n < step.first + step.count; ++n)
            lines.append(
                QJsonObject{{"playerId", "p2"}, {"name", "Bo"}, {"text", QStringLiteral("m%1").arg(n)}});
        for (const QString& text : step.tail)
            lines.append(QJsonObject{{"playerId", "p2"}, {"name", "Bo"}, {"text", text}});
        // Each step's room holds only its code and its chat lines.
        const RoomPtr r = step.room.isEmpty()
                              ? nullptr
                              : RoomState::fromMap(QJsonObject{{"roomCode", step.room}, {"chat", lines}});
        // Every step calls `follow` before `rememberRoom`, and the expected values are written for
        // that order.
        QVERIFY2(chat.follow(r, step.visible) == step.announce, qPrintable(where));
        chat.rememberRoom(r);
        // The unread count is computed a second time only to put the actual value in the failure
        // message.
        QVERIFY2(
            (r ? chat.unread(*r, step.visible) : 0) == step.unread,
            qPrintable(where + QStringLiteral(": %1 unread").arg(r ? chat.unread(*r, step.visible) : 0)));
    }
}

void TestPageRules::choosingMessage_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // The placeholders are %1 phase, %2 actionsLeft, %3 extra turn fields, %4 handCount, %5 extra
    // fields on p2 and %6 p2's name; p2 holds the turn and "p1" is the local player.
    const QString base = "{'phase':'%1','turn':{'playerId':'p2','actionsLeft':%2%3},'players':[{'id':'p1'},"
                         "{'id':'p2','name':'%6','isCurrentTurn':true,'handCount':%4,'handLimit':5%5}]}";
    // The name stands in the sentence as an isolated run, so one written right to left
    // cannot carry the words after it along.
    const QString mina = isolatedRun(QStringLiteral("Mina"));
    // A handCount of 7 over a limit of 5, with no actions left, means choosing discards.
    QTest::newRow("over the limit") << base.arg("playing", "0", "", "7", "", "Mina")
                                    << mina + " is choosing cards to discard.";
    QTest::newRow("redraw") << base.arg("playing", "0", "", "3", QString(",'activated':[") + kRedraw + "]",
                                        "Mina")
                            << mina + " is choosing cards to replace.";
    // A pending portal choice gives the plain "is choosing..." line even with 2 actions left.
    QTest::newRow("portal choice") << base.arg("playing", "2", ",'pendingPortalChoice':true", "3", "", "Mina")
                                   << mina + " is choosing...";
    QTest::newRow("a name written right to left")
        << base.arg("playing", "2", ",'pendingPortalChoice':true", "3", "", u"\u05D0\u05D1\u05D9 7"_s)
        << isolatedRun(u"\u05D0\u05D1\u05D9 7"_s) + " is choosing...";
    // When both apply, the discard message is the one shown.
    QTest::newRow("over the limit wins over portal")
        << base.arg("playing", "0", ",'pendingPortalChoice':true", "7", "", "Mina")
        << mina + " is choosing cards to discard.";
    QTest::newRow("nothing to decide") << base.arg("playing", "0", "", "3", "", "Mina") << "";
    QTest::newRow("lobby") << base.arg("lobby", "0", "", "7", "", "Mina") << "";
    QTest::newRow("finished") << base.arg("finished", "0", "", "7", "", "Mina") << "";
    QTest::newRow("a bot decides") << base.arg("playing", "0", "", "7", ",'isBot':true", "Mina") << "";
    // The local player is the one deciding, so no message is expected, here with no playerId in
    // the turn.
    QTest::newRow("I decide") << QString("{'phase':'playing','turn':{'actionsLeft':0},'players':[{'id':'p1',"
                                         "'isCurrentTurn':true,'handCount':9,'handLimit':5}]}")
                              << "";
}

void TestPageRules::choosingMessage()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const RoomPtr r = room(json.toUtf8().constData());
    // The expected sentences are English, so English is set before the message is built.
    LocalizationScope::instance().setCurrent(lookupAppLocalizations(QStringLiteral("en")));
    // An empty optional becomes an empty string, so the "" rows mean no message at all.
    QCOMPARE(playerChoosingMessage(*r, QStringLiteral("p1")).value_or(QString()), expected);
}

void TestPageRules::challengeBanner_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("expected");
    // The placeholders are %1 phase, %2 hostId, %3 spectatorCount, %4 isSpectator and %5 whether
    // seat "b" is a bot.
    const QString base = "{'phase':'%1','hostId':'%2','spectatorCount':%3,'isSpectator':%4,"
                         "'players':[{'id':'p1'},{'id':'b','isBot':%5}]}";
    // The banner needs all of these: playing, "p1" as host, at least one watcher, a bot, and the
    // host not watching; each later row breaks one of them.
    QTest::newRow("host, watchers, a bot") << base.arg("playing", "p1", "1", "false", "true") << true;
    QTest::newRow("lobby") << base.arg("lobby", "p1", "1", "false", "true") << false;
    QTest::newRow("not the host") << base.arg("playing", "p2", "1", "false", "true") << false;
    QTest::newRow("no watchers") << base.arg("playing", "p1", "0", "false", "true") << false;
    QTest::newRow("no bots") << base.arg("playing", "p1", "1", "false", "false") << false;
    QTest::newRow("the host watches") << base.arg("playing", "p1", "1", "true", "true") << false;
}

void TestPageRules::challengeBanner()
{
    QFETCH(QString, json);
    QFETCH(bool, expected);
    QCOMPARE(showChallengeBanner(*room(json.toUtf8().constData())), expected);
}

void TestPageRules::backRequest_data()
{
    QTest::addColumn<bool>("drawerOpen");
    QTest::addColumn<QString>("json"); // empty: no room
    QTest::addColumn<bool>("resultShown");
    QTest::addColumn<LeaveQuestion>("expected");
    const QString twoHumans =
        "{'phase':'%1','hostId':'%2','isSpectator':%3,'players':[{'id':'p1'},{'id':'p2'}]}";
    const QString oneHuman = "{'phase':'%1','hostId':'%2','players':[{'id':'p1'},{'id':'b','isBot':true}]}";
    // An open drawer takes precedence over any room and over the home screen.
    QTest::newRow("drawer open closes only the drawer")
        << true << twoHumans.arg("playing", "p2", "false") << false << LeaveQuestion::CloseDrawer;
    QTest::newRow("home screen") << false << "" << false << LeaveQuestion::ExitApp;
    QTest::newRow("drawer open at home") << true << "" << false << LeaveQuestion::CloseDrawer;
    QTest::newRow("lobby") << false << twoHumans.arg("lobby", "p2", "false") << false
                           << LeaveQuestion::LeaveLobby;
    QTest::newRow("spectator in the lobby")
        << false << twoHumans.arg("lobby", "p2", "true") << false << LeaveQuestion::LeaveLobby;
    QTest::newRow("spectator in a game")
        << false << twoHumans.arg("playing", "p2", "true") << false << LeaveQuestion::StopWatching;
    QTest::newRow("host in a game") << false << twoHumans.arg("playing", "p1", "false") << false
                                    << LeaveQuestion::EndGameHost;
    QTest::newRow("player in a game")
        << false << twoHumans.arg("playing", "p2", "false") << false << LeaveQuestion::LeaveRunning;
    QTest::newRow("finished, not host")
        << false << twoHumans.arg("finished", "p2", "false") << false << LeaveQuestion::EndGameFinished;
    // A finished game with the result shown asks nothing when only humans are seated.
    QTest::newRow("finished with humans, result shown")
        << false << twoHumans.arg("finished", "p1", "false") << true << LeaveQuestion::None;
    // With a bot seated, the same situation still asks to end the finished game.
    QTest::newRow("finished with bots, result shown")
        << false << oneHuman.arg("finished", "p2") << true << LeaveQuestion::EndGameFinished;
}

void TestPageRules::backRequest()
{
    QFETCH(bool, drawerOpen);
    QFETCH(QString, json);
    QFETCH(bool, resultShown);
    QFETCH(LeaveQuestion, expected);
    const RoomPtr r = json.isEmpty() ? nullptr : room(json.toUtf8().constData());
    // A null pointer stands for no room, and "p1" is the player asking.
    QCOMPARE(backRequestQuestion(drawerOpen, r.get(), QStringLiteral("p1"), resultShown), expected);
}

void TestPageRules::leaveButton_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("resultShown");
    QTest::addColumn<LeaveQuestion>("expected");
    const QString twoHumans =
        "{'phase':'%1','hostId':'%2','isSpectator':%3,'players':[{'id':'p1'},{'id':'p2'}]}";
    // With no room the leave button asks nothing, while a back request on the home screen asks to
    // exit the app.
    QTest::newRow("no room") << "" << false << LeaveQuestion::None;
    // A spectator in the lobby is asked to stop watching here, whereas the back request asks
    // `LeaveLobby` (row 445).
    QTest::newRow("spectator in the lobby asks to stop watching")
        << twoHumans.arg("lobby", "p2", "true") << false << LeaveQuestion::StopWatching;
    QTest::newRow("lobby") << twoHumans.arg("lobby", "p2", "false") << false << LeaveQuestion::LeaveLobby;
    QTest::newRow("finished, result shown")
        << twoHumans.arg("finished", "p2", "false") << true << LeaveQuestion::None;
    QTest::newRow("running") << twoHumans.arg("playing", "p2", "false") << false
                             << LeaveQuestion::LeaveRunning;
}

void TestPageRules::leaveButton()
{
    QFETCH(QString, json);
    QFETCH(bool, resultShown);
    QFETCH(LeaveQuestion, expected);
    const RoomPtr r = json.isEmpty() ? nullptr : room(json.toUtf8().constData());
    QCOMPARE(leaveRoomQuestion(r.get(), QStringLiteral("p1"), resultShown), expected);
}

void TestPageRules::confirmActions()
{
    QCOMPARE(actionOnConfirm(LeaveQuestion::ExitApp), LeaveAction::CloseApp);
    QCOMPARE(actionOnConfirm(LeaveQuestion::LeaveLobby), LeaveAction::LeaveRoom);
    QCOMPARE(actionOnConfirm(LeaveQuestion::StopWatching), LeaveAction::LeaveRoom);
    QCOMPARE(actionOnConfirm(LeaveQuestion::LeaveRunning), LeaveAction::LeaveRoom);
    // A non-host who ends a finished game goes back to the lobby, not out of the room.
    QCOMPARE(actionOnConfirm(LeaveQuestion::EndGameFinished), LeaveAction::ReturnToLobby);
    QCOMPARE(actionOnConfirm(LeaveQuestion::EndGameHost), LeaveAction::ReturnToLobby);
    QCOMPARE(actionOnConfirm(LeaveQuestion::None), LeaveAction::Nothing);
}

void TestPageRules::escapeKey()
{
    // Escape asks what a back request asks, except the host's end of the game and a player's
    // leaving of a running one.
    for (LeaveQuestion q : {LeaveQuestion::ExitApp, LeaveQuestion::LeaveLobby, LeaveQuestion::StopWatching,
                            LeaveQuestion::EndGameFinished})
        QVERIFY(escapeKeyAsks(q));
    // Escape does not ask the questions that end or leave a running game.
    QVERIFY(!escapeKeyAsks(LeaveQuestion::EndGameHost));
    QVERIFY(!escapeKeyAsks(LeaveQuestion::LeaveRunning));
}

void TestPageRules::localSeat_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // A player's seat is their own "p1", even when the host is "p2".
    QTest::newRow("player") << "{'hostId':'p2','players':[{'id':'p2'},{'id':'p1'}]}"
                            << "p1";
    // A spectator sits at the host's seat when the host is seated.
    QTest::newRow("spectator sees the host")
        << "{'hostId':'p3','isSpectator':true,'players':[{'id':'p2'},{'id':'p3'}]}"
        << "p3";
    // When the host is not among the seats, the spectator falls back to the first seat, "p2".
    QTest::newRow("spectator, host left")
        << "{'hostId':'gone','isSpectator':true,'players':[{'id':'p2'},{'id':'p3'}]}"
        << "p2";
    QTest::newRow("spectator, no seats") << "{'hostId':'x','isSpectator':true,'players':[]}"
                                         << "";
    // A player whose id is not among the seats has no local seat.
    QTest::newRow("player without a seat") << "{'hostId':'p2','players':[{'id':'p2'}]}"
                                           << "";
}

void TestPageRules::localSeat()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const PlayerPtr seat = tableLocalSeat(*room(json.toUtf8().constData()));
    // A missing seat compares as an empty id.
    QCOMPARE(seat ? seat->id : QString(), expected);
}

void TestPageRules::turnTimer_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("noTimer");
    // One human playing against bots gets no turn timer.
    QTest::newRow("one human and bots")
        << "{'players':[{'id':'p1','isCurrentTurn':true},{'id':'b','isBot':true}]}" << true;
    QTest::newRow("two humans, a human's turn")
        << "{'players':[{'id':'p1','isCurrentTurn':true},{'id':'p2'},{'id':'b','isBot':true}]}" << false;
    QTest::newRow("two humans, a bot's turn")
        << "{'players':[{'id':'p1'},{'id':'p2'},{'id':'b','isBot':true,'isCurrentTurn':true}]}" << true;
    // With two humans and no current turn, the timer is kept.
    QTest::newRow("two humans, nobody's turn") << "{'players':[{'id':'p1'},{'id':'p2'}]}" << false;
    // A spectator never gets a turn timer.
    QTest::newRow("spectator")
        << "{'isSpectator':true,'players':[{'id':'p1','isCurrentTurn':true},{'id':'p2'}]}" << true;
}

void TestPageRules::turnTimer()
{
    QFETCH(QString, json);
    QFETCH(bool, noTimer);
    QCOMPARE(tableNoTurnTimer(*room(json.toUtf8().constData())), noTimer);
}

void TestPageRules::roomsPoll_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("fetch");
    // Fetching the room list is expected only when signed in and either in no room or in one's own
    // lobby.
    QTest::newRow("signed out") << false << "" << false;
    QTest::newRow("signed in, no room") << true << "" << true;
    QTest::newRow("own lobby") << true << "{'phase':'lobby'}" << true;
    QTest::newRow("watching a lobby") << true << "{'phase':'lobby','isSpectator':true}" << false;
    QTest::newRow("playing") << true << "{'phase':'playing'}" << false;
    QTest::newRow("signed out in a lobby") << false << "{'phase':'lobby'}" << false;
}

void TestPageRules::roomsPoll()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, json);
    QFETCH(bool, fetch);
    const RoomPtr r = json.isEmpty() ? nullptr : room(json.toUtf8().constData());
    QCOMPARE(roomsPollShouldFetch(signedIn, r.get()), fetch);
}

// The rules need an event loop but no widgets, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestPageRules)
#include "tst_page_rules.moc"
