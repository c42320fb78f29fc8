// The table's wiring inside the real main page: the dialog of a peeked character opens once
// per card and hands the card back when confirmed, and a seat's friend button sends what
// the relation calls for; every request is read at the scripted server.

#include "app/page/page_public_rooms.h"
#include "app/page/page_table.h"
#include "platform/asset_files.h"
#include "platform/deep_link_source.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "support/assets_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/character_tile.h"
#include "widgets/kit/elided_label.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/public_rooms_section.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/market_band.h"
#include "widgets/table/motion/motion_layer.h"

#include <QPushButton>
#include <QtTest>

using namespace room_maps;

namespace {

// A game on my turn: my seat p1 holds handOf(3), Bo holds three cards, and two actions are left.
Room runningGame()
{
    Room room;
    room.seats = {Seat{.id = "p1", .current = true, .hand = handOf(3)},
                  Seat{.id = "p2", .name = "Bo", .handCount = 3}};
    room.turn.actionsLeft = 2;
    return room;
}

// A lobby map as the server sends it, each seat with its start roll and ready.
QJsonObject lobbyWithRolls(const Room& room, const QString& me, const QHash<QString, int>& rolls)
{
    // mapAs gives my seat my own id, which differs from p1, so the loop maps it back to p1 and the
    // rolls can be keyed by the room's seat ids throughout the tests.
    QJsonObject map = mapAs(room, me);
    QJsonArray players = map.value("players").toArray();
    for (int i = 0; i < players.size(); ++i) {
        QJsonObject seat = players[i].toObject();
        const QString id =
            seat.value("id").toString() == me ? QStringLiteral("p1") : seat.value("id").toString();
        // A seat missing from rolls gets 0, the QHash default, so with rolls {{"p1", 4}, {"p2",
        // 2}} my seat gets 4, Bo gets 2 and any third seat gets 0.
        seat.insert("diceRoll", rolls.value(id));
        seat.insert("isReady", true);
        // QJsonArray hands out copies, so the changed seat is written back here and the array put
        // back into the map below; without both, the rolls would never reach the emitted map.
        players[i] = seat;
    }
    map.insert("players", players);
    return map;
}

// Looks the button up by its object name; null for a null dialog or one without that child, which
// the caller checks before clicking.
QPushButton* peekConfirm(QWidget* dialog)
{
    return dialog ? dialog->findChild<QPushButton*>(QStringLiteral("PeekConfirm")) : nullptr;
}

} // namespace

// Each slot builds its own PageRig, so no page, room or dialog carries over between slots.
class TestPageTable : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole test run; the dialog titles compared below are the English ones, so
    // the language must be set before any page is built.
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    // Each page takes the links source once.
    void init() { DeepLinkSource::instance().resetForTesting(); }

    // The same card peeked again while its dialog is up must not stack a second dialog, and
    // confirming must clear every trace of the peek.
    void peekedCardOpensItsDialogOnce()
    {
        page_test::PageRig rig({.signedIn = false, .connect = true});
        QVERIFY(rig.ok);
        rig.emitEvent(QStringLiteral("room:update"), mapAs(runningGame(), rig.me));
        PAGE_TRY_VERIFY(rig.page->client().room() != nullptr);

        // Card 77 opens one peek dialog and the table records 77 as the card shown.
        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
        auto* dialog = rig.top<DraggablePeekDialog>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(rig.page->table().shownPeekCardId(), std::optional<int>(77));
        // The same card again and a new room state leave the one dialog as it is.
        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
        Room later = runningGame();
        later.turn.actionsLeft = 1;
        rig.emitEvent(QStringLiteral("room:update"), mapAs(later, rig.me));
        // Waits until the second room state has been taken in, so the depth check below counts
        // after the update, with a short wait for anything it might open late.
        PAGE_TRY_COMPARE(rig.page->client().room()->turn->actionsLeft, 1);
        QTest::qWait(20);
        QCOMPARE(rig.depth(), 1);

        QPushButton* confirm = peekConfirm(dialog);
        QVERIFY(confirm != nullptr);
        // Confirming closes the route and clears the client's peeked card, the table's shown id
        // and the pending flag.
        confirm->click();
        PAGE_TRY_COMPARE(rig.depth(), 0);
        PAGE_TRY_VERIFY(rig.page->client().peekedCharacter() == nullptr);
        QVERIFY(!rig.page->table().shownPeekCardId().has_value());
        QVERIFY(!rig.page->table().config(rig.page->client().room()).peekPending);

        // A later peek of the same card is a new look at it.
        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
        QVERIFY(rig.top<DraggablePeekDialog>() != nullptr);
        QCOMPARE(rig.depth(), 1);
    }

    // Another room entered from inside a room (a link, a friend's room) is a table with no
    // history: nothing of the old room is played as a change, and no guard of it holds.
    void anotherRoomStartsAFreshTable_data()
    {
        QTest::addColumn<bool>("inGame");
        QTest::newRow("lobby") << false;
        QTest::newRow("game") << true;
    }
    void anotherRoomStartsAFreshTable()
    {
        QFETCH(bool, inGame);
        page_test::PageRig rig({.signedIn = false, .connect = true});
        QVERIFY(rig.ok);
        // The two rooms differ in market, turn and seats, so any change played from the first to
        // the second would show in the checks after the switch.
        Room first = runningGame();
        first.market = characters(50, 2);
        Room second = runningGame();
        second.code = QStringLiteral("ROOM2");
        // Someone else's turn, another market and a newcomer: as a change of the first room
        // this would be a turn banner, card flights and a join dice.
        second.seats = {Seat{.id = "p1", .hand = handOf(2)}, Seat{.id = "p2", .name = "Bo", .current = true},
                        Seat{.id = "p3", .name = "Cy"}};
        second.turn.playerId = QStringLiteral("p2");
        second.turn.currentIndex = 1;
        second.market = characters(60, 1);
        if (!inGame) {
            // Both rooms as lobbies, with rolls so that each lobby shows its dice; the second adds
            // p3 with a roll of 6.
            first.phase = second.phase = QStringLiteral("lobby");
            rig.emitEvent(QStringLiteral("room:update"),
                          lobbyWithRolls(first, rig.me, {{"p1", 4}, {"p2", 2}}));
        } else {
            rig.emitEvent(QStringLiteral("room:update"), mapAs(first, rig.me));
        }
        GamePanel* table = nullptr;
        PAGE_TRY_VERIFY((table = rig.page->findChild<GamePanel*>()) != nullptr);
        // Turns null once the first table is deleted, which the end of the test waits for.
        QPointer<GamePanel> old(table);
        if (inGame) {
            // A market take in flight: its guard holds the market.
            PAGE_TRY_VERIFY(table->marketBand() && table->marketBand()->characterTile(0)->hasTapAction());
            // Tapping the first market tile sets the table's display guard and sends the take
            // request; the new room below must not inherit that guard.
            CharacterTile* slot = table->marketBand()->characterTile(0);
            QTest::mouseClick(slot, Qt::LeftButton, {}, slot->rect().center());
            QVERIFY(table->displayBusy());
            QVERIFY(rig.request(QStringLiteral("turn:take-character")));
        }

        if (!inGame)
            rig.emitEvent(QStringLiteral("room:update"),
                          lobbyWithRolls(second, rig.me, {{"p1", 3}, {"p2", 2}, {"p3", 6}}));
        else
            rig.emitEvent(QStringLiteral("room:update"), mapAs(second, rig.me));
        PAGE_TRY_COMPARE(rig.page->client().room()->roomCode, QStringLiteral("ROOM2"));
        PAGE_TRY_VERIFY((table = rig.page->findChild<GamePanel*>()) != nullptr &&
                        table->config().room->roomCode == QLatin1String("ROOM2"));
        // Checked at once after the switch and again after 300 ms, so an animation started late
        // from the old room's state would still be caught.
        QVERIFY(table->tableMarks().settled());
        QVERIFY(!table->banner().has_value());
        QVERIFY(!table->diceValue().has_value());
        QVERIFY(!table->displayBusy());
        QVERIFY(!table->deckBusy());
        QTest::qWait(300);
        QCOMPARE(table->motionLayer()->itemCount(), 0);
        QVERIFY(table->tableMarks().settled());
        QVERIFY(!table->banner().has_value());
        // The old table is gone with its room.
        QTRY_VERIFY(!old);
        // Exactly one table is left: the new room's.
        QCOMPARE(rig.page->findChildren<GamePanel*>().size(), 1);
    }

    void switchToPublicRoomFromTheLobby_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("yes") << true;
        QTest::newRow("cancel") << false;
    }
    void switchToPublicRoomFromTheLobby()
    {
        QFETCH(bool, confirm);
        page_test::PageRig rig({.signedIn = true, .connect = true, .size = QSize(1366, 768)});
        QVERIFY(rig.ok);
        Room own = runningGame();
        own.phase = QStringLiteral("lobby");
        QJsonObject map = lobbyWithRolls(own, rig.me, {{"p1", 4}, {"p2", 2}});
        map.insert("hostId", rig.me);
        rig.emitEvent(QStringLiteral("room:update"), map);
        PAGE_TRY_VERIFY(rig.page->client().room() != nullptr);
        QPointer<GamePanel> ownTable;
        PAGE_TRY_VERIFY((ownTable = rig.page->findChild<GamePanel*>()) != nullptr);

        // The maker's list: the own room (not shown in the own lobby) and one to join.
        SocketIoPeerProcess web(QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js"));
        QVERIFY(web.start());
        QVERIFY(Endpoints::setServiceUrlOverride(web.url()));
        // Two rooms are listed: ROOM1, my own, and ROOM2 hosted by Cy.
        QVERIFY(web.request(
            "answer", {{"path", "/rooms"},
                       {"status", 200},
                       {"rawBody", "{\"rooms\":[{\"roomCode\":\"ROOM1\",\"canJoin\":true},"
                                   "{\"roomCode\":\"ROOM2\",\"hostName\":\"Cy\",\"canJoin\":true}]}"}}));
        // The refresh is made only after any load already under way has ended, so the list read
        // next is the scripted one.
        PAGE_TRY_VERIFY(!rig.page->publicRooms().loading());
        rig.page->refreshPublicRooms();
        PAGE_TRY_COMPARE(rig.page->publicRooms().rooms().size(), 2);
        PublicRoomsSection* section = nullptr;
        // Of the two listed rooms only Cy's is shown, since the own room is left out in the own
        // lobby.
        PAGE_TRY_VERIFY(
            (section = rig.page->findChild<PublicRoomsSection*>(QStringLiteral("lobbyPublicRooms"))) &&
            section->isVisible() && section->rowTitles().size() == 1 &&
            section->rowTitles().first().contains(QStringLiteral("Cy")));
        // The rows are drawn by a list view, so the click goes to its viewport at the row's
        // button.
        QTest::mouseClick(section->listView()->viewport(), Qt::LeftButton, {},
                          section->buttonRect(0).center());

        auto* question = rig.top<ConfirmDialog>();
        QVERIFY(question);
        QCOMPARE(question->titleLabel()->text(), QStringLiteral("Switch to another open room"));
        // Nothing is sent before the user answers the question.
        QVERIFY(!rig.sawRequest(QStringLiteral("room:leave")));
        // On cancel nothing is sent, the room stays ROOM1 and its table lives on; the helper
        // server is stopped before the early return.
        if (!confirm) {
            question->cancelButton()->click();
            PAGE_TRY_COMPARE(rig.depth(), 0);
            QVERIFY(!rig.received(QStringLiteral("room:leave")));
            QVERIFY(!rig.received(QStringLiteral("room:join")));
            QCOMPARE(rig.page->client().room()->roomCode, QStringLiteral("ROOM1"));
            QVERIFY(ownTable);
            web.stop();
            return;
        }
        question->confirmButton()->click();
        // Out of the room at once, the leave first and the join after it.
        PAGE_TRY_VERIFY(rig.page->client().room() == nullptr);
        // Waits for whichever of leave and join reaches the server first; it must be the leave.
        const auto first =
            rig.peer.waitFor(QStringLiteral("event"), page_test::kSlowMachineMs, [](const QJsonObject& r) {
                const QString name = r.value("name").toString();
                return name == QLatin1String("room:leave") || name == QLatin1String("room:join");
            });
        QVERIFY(first);
        QCOMPARE(first->value("name").toString(), QStringLiteral("room:leave"));
        // The join names the room picked from the list.
        const auto join = rig.request(QStringLiteral("room:join"));
        QVERIFY(join);
        QCOMPARE(join->value("roomCode").toString(), QStringLiteral("ROOM2"));
        QTRY_VERIFY(!ownTable);

        Room listed = runningGame();
        listed.code = QStringLiteral("ROOM2");
        listed.phase = QStringLiteral("lobby");
        // The server's answer to the join: ROOM2 as a lobby, which the new table shows without a
        // dice value.
        rig.emitEvent(QStringLiteral("room:update"), lobbyWithRolls(listed, rig.me, {{"p1", 5}, {"p2", 1}}));
        GamePanel* table = nullptr;
        PAGE_TRY_VERIFY((table = rig.page->findChild<GamePanel*>()) != nullptr &&
                        table->config().room->roomCode == QLatin1String("ROOM2"));
        QVERIFY(table->lobbyShown());
        QVERIFY(!table->diceValue().has_value());
        web.stop();
    }

    void friendButtonSendsByRelation_data()
    {
        // A guest gets no friend action at all, whatever the relation.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("relation");
        QTest::addColumn<QString>("request"); // empty: nothing is sent
        QTest::newRow("none: a request")
            << true << int(FriendRelation::None) << QStringLiteral("friend:request");
        QTest::newRow("outgoing: cancelled")
            << true << int(FriendRelation::Outgoing) << QStringLiteral("friend:cancel");
        QTest::newRow("incoming: accepted")
            << true << int(FriendRelation::Incoming) << QStringLiteral("friend:accept");
        QTest::newRow("friend: nothing") << true << int(FriendRelation::Friend) << QString();
        QTest::newRow("guest: no friend buttons") << false << int(FriendRelation::None) << QString();
    }
    void friendButtonSendsByRelation()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, relation);
        QFETCH(QString, request);
        page_test::PageRig rig({.signedIn = signedIn, .connect = true});
        QVERIFY(rig.ok);
        // The table config is read straight from the page, with no room update sent; only a
        // signed-in page gives it a friend action.
        const GamePanelConfig config = rig.page->table().config(rig.page->client().room());
        QCOMPARE(bool(config.onFriendAction), signedIn);
        if (config.onFriendAction)
            config.onFriendAction(QStringLiteral("u-bo"), FriendRelation(relation));
        const QStringList all{QStringLiteral("friend:request"), QStringLiteral("friend:cancel"),
                              QStringLiteral("friend:accept")};
        if (!request.isEmpty()) {
            const auto sent = rig.request(request);
            QVERIFY(sent);
            // An accept names the other user in fromUserId, the other requests in targetUserId.
            QCOMPARE(sent->value(request == QLatin1String("friend:accept") ? "fromUserId" : "targetUserId")
                         .toString(),
                     QStringLiteral("u-bo"));
        }
        // For the Friend and guest rows, where no request is expected, this shows that none of the
        // three friend events was sent.
        for (const QString& name : all)
            QVERIFY2(!rig.received(name), qPrintable(name));
    }
};

// Builds the application object Qt widgets need and runs every private slot in declared order,
// each row of a data slot as its own run.
QTEST_MAIN(TestPageTable)
#include "tst_page_table.moc"
