// The dialogs of a room inside the real main page: whichever way the room goes (a link into
// another room, leaving, a kick, the room closing, the reconnection given up), every
// dialog, prompt and popup of that room closes and nothing is sent for it; sheets that are
// not about the room stay. Every request is read at the scripted server.

#include "app/page/page_social.h"
#include "app/turn_flow/room_dialogs.h"
#include "app/turn_flow/turn_flow.h"
#include "platform/asset_files.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "services/session/vendral_client.h"
#include "support/assets_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/hand_dialogs.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/peek_dialog.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/table/game_panel.h"
#include "widgets/voice/voice_chat_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace room_maps;

namespace {

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// One manual clock for the whole run: process-wide services keep the clock they were made with.
ManualClock& testClock()
{
    static ManualClock clock;
    return clock;
}

// My turn at 0 actions with two pearls over the limit: the discard question is due.
Room overTheLimit()
{
    Room room;
    room.seats = {Seat{.id = "p1", .name = "Ana", .current = true, .hand = handOf(7)},
                  Seat{.id = "p2", .name = "Bo", .handCount = 3}};
    room.turn.actionsLeft = 0;
    return room;
}

Room otherLobby()
{
    Room room;
    room.code = QStringLiteral("ROOM2");
    room.phase = QStringLiteral("lobby");
    room.seats = {Seat{.id = "p1", .name = "Ana"}, Seat{.id = "p3", .name = "Cy"}};
    return room;
}

class Rig : public page_test::PageRig {
public:
    Rig() : page_test::PageRig({.signedIn = true, .connect = true, .size = QSize(1000, 700)}) {}

    bool apply(const Room& room)
    {
        QJsonObject map = mapAs(room, me);
        map.insert("pearlDeckCount", ++sequence);
        emitEvent(QStringLiteral("room:update"), map);
        return settle([&] {
            const RoomPtr now = page->client().room();
            return now && now->pearlDeckCount == sequence;
        });
    }

    // Lets the session's pacing run until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300; ++i) {
            if (done()) {
                QTest::qWait(5);
                return true;
            }
            clock.advance(500);
            QTest::qWait(2);
        }
        return false;
    }

    ManualClock& clock = testClock();
    int sequence = 0;
};

// One step of a test on the rig: a way out of the room (taken by the user, the server or a
// link), or a dialog opened over the room.
using RigStep = std::function<void(Rig&)>;
using Leave = RigStep;
using OpenPageDialog = RigStep;

} // namespace

Q_DECLARE_METATYPE(RigStep)

class TestPageRoomDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        Clock::setInstance(&testClock());
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void init() { DeepLinkSource::instance().resetForTesting(); }

    void discardQuestionGoesWithTheRoom_data();
    void discardQuestionGoesWithTheRoom();
    void answerGivenAsTheRoomGoesIsNotSent();
    void pageDialogsGoWithTheRoom_data();
    void pageDialogsGoWithTheRoom();
    void voiceQuestionsOpenOneAtATime();
    void escapeAsksNoGameQuestion_data();
    void escapeAsksNoGameQuestion();
};

void TestPageRoomDialogs::discardQuestionGoesWithTheRoom_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<QString>("roomAfter"); // empty: the home screen

    auto server = [](const char* name, QJsonValue payload) -> Leave {
        const QString event = QString::fromLatin1(name);
        return [event, payload](Rig& rig) { rig.emitEvent(event, payload); };
    };
    QTest::newRow("an invitation link") << Leave([](Rig& rig) {
        // The server answers the join with the other room, as the real one does.
        QJsonObject joined = mapAs(otherLobby(), rig.me);
        joined.insert("pearlDeckCount", ++rig.sequence);
        const QJsonObject answer{{"name", "room:update"}, {"args", QJsonArray{joined}}};
        if (!rig.peer.request(QStringLiteral("reply"), {{"on", "room:join"}, {"emits", QJsonArray{answer}}}))
            qWarning("the scripted server took no reply");
        DeepLinkSource::instance().deliver(QUrl(QStringLiteral("vendral://room/ROOM2")));
        // The game is left only after the question the back arrow asks.
        auto* question = rig.top<ConfirmDialog>();
        if (!question || question->titleLabel()->text() != QStringLiteral("Leave Game")) {
            qWarning("no question before leaving the game");
            return;
        }
        question->confirmButton()->click();
    }) << "ROOM2";
    QTest::newRow("leaving") << Leave([](Rig& rig) { rig.page->client().leaveRoom(); }) << QString();
    QTest::newRow("a kick") << server("room:forced-leave", QJsonObject{{"message", "Removed by the host"}})
                            << QString();
    QTest::newRow("the room closed") << server("room:update", QJsonValue()) << QString();
    QTest::newRow("the reconnection given up") << server("session:no-room", QJsonValue()) << QString();
}

// The discard question of a game stays on screen over whatever comes next, and its button
// would send a discard for the game that was left.
void TestPageRoomDialogs::discardQuestionGoesWithTheRoom()
{
    QFETCH(Leave, leave);
    QFETCH(QString, roomAfter);
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(overTheLimit()));
    QVERIFY(rig.top<HandLimitDiscardDialog>() != nullptr);
    QVERIFY(rig.page->turnFlow().promptFlags().handLimit);

    leave(rig);
    QVERIFY(rig.settle([&] {
        const RoomPtr now = rig.page->client().room();
        return roomAfter.isEmpty() ? now == nullptr : now && now->roomCode == roomAfter;
    }));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QTest::qWait(20); // the closed question's opener resumes
    QVERIFY(!rig.received(QStringLiteral("turn:discard-hand")));
    QVERIFY(!rig.received(QStringLiteral("turn:end")));
    QVERIFY(!rig.page->turnFlow().promptFlags().any());
    QVERIFY(!rig.page->turnFlow().hidesEndOfTurnCard());
    QCOMPARE(rig.depth(), 0);
}

// The answer is given, and the room goes before the answer reaches its opener.
void TestPageRoomDialogs::answerGivenAsTheRoomGoesIsNotSent()
{
    Rig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.apply(overTheLimit()));
    auto* dialog = rig.top<HandLimitDiscardDialog>();
    QVERIFY(dialog != nullptr);
    click(dialog->grid()->tile(10));
    click(dialog->grid()->tile(12));
    click(dialog->discardButton());
    rig.page->client().leaveRoom();
    QVERIFY(rig.request(QStringLiteral("room:leave")));
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QTest::qWait(20);
    QVERIFY(!rig.received(QStringLiteral("turn:discard-hand")));
}

void TestPageRoomDialogs::pageDialogsGoWithTheRoom_data()
{
    QTest::addColumn<OpenPageDialog>("open");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("neverSent");

    QTest::newRow("the leave question") << OpenPageDialog([](Rig& rig) {
        auto task = rig.page->handleLeaveRoom();
        Q_UNUSED(task);
    }) << true << "room:leave";
    QTest::newRow("a peeked card") << OpenPageDialog([](Rig& rig) {
        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
    }) << true << QString();
    // What the table opens over the room, as its detail popups do.
    QTest::newRow("an in-game popup") << OpenPageDialog([](Rig& rig) {
        auto* panel =
            new DraggablePeekDialog(new QLabel(QStringLiteral("Bo")), new QLabel(QStringLiteral("3")));
        auto task = showModalRoute<bool>(rig.page.get(), panel, peekThroughRouteOptions(true));
        Q_UNUSED(task);
    }) << true << QString();
    // Not about the room: a sheet the user opened stays as it is.
    QTest::newRow("the settings menu")
        << OpenPageDialog([](Rig& rig) { rig.page->social().showSettings(); }) << false << QString();
}

void TestPageRoomDialogs::pageDialogsGoWithTheRoom()
{
    QFETCH(OpenPageDialog, open);
    QFETCH(bool, closes);
    QFETCH(QString, neverSent);
    Rig rig;
    QVERIFY(rig.ok);
    Room room = overTheLimit();
    room.turn.actionsLeft = 2;
    QVERIFY(rig.apply(room));
    QCOMPARE(rig.depth(), 0);
    open(rig);
    PAGE_TRY_COMPARE(rig.depth(), 1);
    const QString code = rig.page->roomDialogs().roomCode();
    QCOMPARE(code, QStringLiteral("ROOM1"));
    QCOMPARE(rig.page->roomDialogs().routesOf(code).size(), closes ? 1 : 0);

    rig.emitEvent(QStringLiteral("room:forced-leave"), QJsonObject{{"message", "Removed by the host"}});
    PAGE_TRY_VERIFY(rig.page->client().room() == nullptr);
    QTest::qWait(20);
    QCOMPARE(rig.depth(), closes ? 0 : 1);
    if (!neverSent.isEmpty())
        QVERIFY(!rig.received(neverSent));
}

// Every other player of a full room asking for voice at once: the page shows one question,
// and the next only once the user answered it. The figure: one dialog open at most.
void TestPageRoomDialogs::voiceQuestionsOpenOneAtATime()
{
    Rig rig;
    QVERIFY(rig.ok);
    Room room = otherLobby();
    room.seats = {Seat{.id = "p1", .name = "Ana"}, Seat{.id = "p2", .name = "Bo"},
                  Seat{.id = "p3", .name = "Cy"}, Seat{.id = "p4", .name = "Di"},
                  Seat{.id = "p5", .name = "Ed"}};
    QVERIFY(rig.apply(room));
    const QStringList askers{"p2", "p3", "p4", "p5"};
    for (int round = 0; round < 3; ++round)
        for (const QString& id : askers)
            rig.emitEvent(
                QStringLiteral("voice:signaling"),
                QJsonObject{{"senderId", id},
                            {"data", QJsonObject{{"type", "voice-request"},
                                                 {"requestId", QStringLiteral("%1-%2").arg(id).arg(round)},
                                                 {"name", id}}}});
    QStringList asked;
    for (int i = 0; i < askers.size(); ++i) {
        auto* question = page_test::topDialog<VoiceChatRequestDialog>(rig.page.get());
        QVERIFY(question);
        QTest::qWait(50);
        QCOMPARE(rig.depth(), 1);
        asked.append(question->bodyLabel()->text());
        click(question->declineButton());
        PAGE_TRY_VERIFY(page_test::topDialogContent(rig.page.get()) != question);
    }
    QTest::qWait(50);
    QCOMPARE(rig.depth(), 0);
    // Each player once, in the order they asked, by the name of the seat.
    const QStringList names{"Bo", "Cy", "Di", "Ed"};
    QCOMPARE(asked.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(asked.at(i).contains(names.at(i)), qPrintable(asked.at(i)));
}

QTEST_MAIN(TestPageRoomDialogs)
#include "tst_page_room_dialogs.moc"

// Escape pressed in passing never asks to end or leave a running game; the table's back
// arrow still asks, and Escape still asks to leave a lobby.
void TestPageRoomDialogs::escapeAsksNoGameQuestion_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("host");
    QTest::addColumn<QString>("escapeTitle"); // empty: Escape opens nothing
    QTest::addColumn<QString>("arrowTitle");
    QTest::newRow("host in a game") << "playing" << true << QString() << "End Game";
    QTest::newRow("player in a game") << "playing" << false << QString() << "Leave Game";
    QTest::newRow("lobby") << "lobby" << true << "Leave Lobby"
                           << "Leave Lobby";
}

void TestPageRoomDialogs::escapeAsksNoGameQuestion()
{
    QFETCH(QString, phase);
    QFETCH(bool, host);
    QFETCH(QString, escapeTitle);
    QFETCH(QString, arrowTitle);
    Rig rig;
    QVERIFY(rig.ok);
    Room room = overTheLimit();
    room.turn.actionsLeft = 2;
    room.phase = phase;
    QJsonObject map = mapAs(room, rig.me);
    map.insert("hostId", host ? rig.me : QStringLiteral("p2"));
    rig.emitEvent(QStringLiteral("room:update"), map);
    GamePanel* table = nullptr;
    QVERIFY(rig.settle([&] {
        table = rig.page->findChild<GamePanel*>();
        return table && table->backButton()->isVisible();
    }));
    const auto title = [&] {
        auto* dialog = rig.top<ConfirmDialog>();
        return dialog ? dialog->titleLabel()->text() : QString();
    };

    QTest::keyClick(rig.page.get(), Qt::Key_Escape);
    if (escapeTitle.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(rig.depth(), 0);
    } else {
        QCOMPARE(title(), escapeTitle);
        rig.top<ConfirmDialog>()->cancelButton()->click();
        PAGE_TRY_COMPARE(rig.depth(), 0);
    }

    click(table->backButton());
    QCOMPARE(title(), arrowTitle);
    rig.top<ConfirmDialog>()->cancelButton()->click();
    PAGE_TRY_COMPARE(rig.depth(), 0);
    QVERIFY(!rig.received(QStringLiteral("room:leave")));
    QVERIFY(!rig.received(QStringLiteral("room:return-lobby")));
}
