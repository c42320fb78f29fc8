// Notes and friends inside the real main page, over the scripted game server: a note
// arriving, the inbox and the friends sheet with the requests their buttons send, writing
// to a friend and the refusal while disconnected, the friend notices with their requests,
// and open sheets left alone by changes that do not concern them.

#include "app/page/page_social.h"
#include "platform/socket/event_socket.h"
#include "services/session/vendral_client.h"
#include "support/page_rig.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/note_compose_dialog.h"
#include "widgets/social/notes_inbox_sheet.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_person_row.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace widgets_test;

namespace {

// The page signed in and connected, or signed out with no session.
class Rig : public page_test::PageRig {
public:
    // The signed-in flag also decides whether the rig connects, so `Rig(false)` leaves the page
    // with neither a sign-in nor a connection; every test builds its own Rig, so no state carries
    // over from test to test.
    explicit Rig(bool signedIn = true)
        : page_test::PageRig({.signedIn = signedIn, .connect = signedIn, .instantTransitions = true})
    {
    }
    // The page enters a lobby with the user as its only player.
    bool enterRoom()
    {
        // Reads the player id without a check, so it relies on the rig having connected (`rig.ok`
        // is verified first in every test that calls this).
        const QString me = *page->client().myPlayerId();
        // The lobby state makes the user both host and only player, which is enough for the client
        // to hold a room and for room-only buttons such as Invite to appear.
        emitEvent("room:update",
                  QJsonObject{{"roomCode", "ROOM1"},
                              {"phase", "lobby"},
                              {"hostId", me},
                              {"players", QJsonArray{QJsonObject{{"id", me}, {"name", "Ana"}}}}});
        // Returns false when no room reaches the client within the slow-machine limit, so callers
        // wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return page->client().room() != nullptr; }, page_test::kSlowMachineMs);
    }
};

} // namespace

class TestPageNotesFriends : public QObject {
    Q_OBJECT
private slots:
    // The expected notice and button texts below are the English strings, so the language is fixed
    // once for all tests.
    void initTestCase() { setLanguage("en"); }

    // A received note must raise a notice with an Inbox button. Pressing it must send `note:list`
    // and open the inbox sheet.
    void noteArrivesAndOpensTheInbox()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("note:received",
                      QJsonObject{{"note", QJsonObject{{"id", 5}, {"fromName", "Bo"}, {"body", "x"}}}});
        PAGE_TRY_VERIFY(rig.noticeButton("Inbox"));
        // The sender's name arrives wrapped in Unicode first-strong-isolate and
        // pop-directional-isolate marks, so a right-to-left name cannot reorder the sentence
        // around it.
        QCOMPARE(rig.notice()->message(), QString("\u2068Bo\u2069 sent you a note"));
        rig.noticeButton("Inbox")->click();
        QVERIFY(rig.request("note:list"));
        PAGE_TRY_VERIFY(rig.page->findChild<NotesInboxSheet*>());
    }

    void composeToAFriendAndRefusedWhileDisconnected()
    {
        Rig rig;
        QVERIFY(rig.ok);
        // Opening the dialog for a known friend preselects the recipient, so only the body has to
        // be filled in.
        rig.page->social().composeNoteTo("u-bo", "Bo", std::nullopt);
        PAGE_TRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        auto* dialog = rig.page->findChild<NoteComposeDialog*>();
        QVERIFY(!dialog->recipientBox()); // the friend is preselected
        dialog->bodyField()->setPlainText(" hello ");
        dialog->sendButton()->click();
        const auto sent = rig.request("note:send");
        QVERIFY(sent);
        QCOMPARE(sent->value("toUserId").toString(), QString("u-bo"));
        // The body is trimmed before sending: " hello " goes out as "hello".
        QCOMPARE(sent->value("body").toString(), QString("hello"));
        PAGE_TRY_COMPARE(rig.notice() ? rig.notice()->message() : QString(), QString("Note sent."));

        rig.page->social().composeNoteTo("u-bo", "Bo", std::nullopt);
        PAGE_TRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        dialog = rig.page->findChild<NoteComposeDialog*>();
        // `drop` makes the scripted server cut the socket. The wait that follows makes sure the
        // client has seen the loss before the second send is pressed.
        QVERIFY(rig.peer.request("drop"));
        PAGE_TRY_VERIFY(!rig.page->client().socket()->connected());
        dialog->bodyField()->setPlainText("kept");
        dialog->sendButton()->click();
        // The short wait gives a dialog that wrongly closes time to go, so the checks below mean
        // something.
        QTest::qWait(50);
        QVERIFY(rig.page->findChild<NoteComposeDialog*>());
        // The typed text must survive the refused send, and the dialog must carry an error instead
        // of closing.
        QCOMPARE(dialog->bodyField()->toPlainText(), QString("kept"));
        QVERIFY(dialog->error().has_value());
    }

    // Accept on a friend-request notice must send `friend:accept` naming the requester's user id
    // as `fromUserId`.
    void requestNoticeAccepts()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("friend:request-received", QJsonObject{{"userId", "u-cy"}, {"name", "Cy"}});
        PAGE_TRY_VERIFY(rig.noticeButton("Accept"));
        rig.noticeButton("Accept")->click();
        const auto accepted = rig.request("friend:accept");
        QVERIFY(accepted);
        QCOMPARE(accepted->value("fromUserId").toString(), QString("u-cy"));
    }

    // With `canJoin` false the notice offers Watch rather than Join, yet the press still sends
    // `room:join` with the invitation's room code.
    void inviteNoticeJoins()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("friend:invite-received",
                      QJsonObject{{"roomCode", "QX7P"}, {"fromName", "Jun"}, {"canJoin", false}});
        PAGE_TRY_VERIFY(rig.noticeButton("Watch"));
        rig.noticeButton("Watch")->click();
        const auto join = rig.request("room:join");
        QVERIFY(join);
        QCOMPARE(join->value("roomCode").toString(), QString("QX7P"));
    }

    // A notice's request pressed after the connection is gone (and refused to come back)
    // sends nothing, and the user is told so rather than left to think it went out.
    void noticeRequestsWithoutAConnectionSayNothingWasSent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("inRoom");
        const QJsonObject requester{{"userId", "u-cy"}, {"name", "Cy"}};
        // Each row names the event that raises the notice, its payload, the button pressed and the
        // request that must then stay unsent.
        QTest::newRow("accept a friend") << "friend:request-received" << requester << "Accept"
                                         << "friend:accept" << false;
        QTest::newRow("reject a friend") << "friend:request-received" << requester << "Reject"
                                         << "friend:reject" << false;
        QTest::newRow("join an invitation")
            << "friend:invite-received"
            << QJsonObject{{"roomCode", "QX7P"}, {"fromName", "Jun"}, {"canJoin", true}} << "Join"
            << "room:join" << false;
        // Invite is only offered while the user is in a room, so this row alone enters a lobby
        // first.
        QTest::newRow("invite a friend online")
            << "friend:online" << QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}} << "Invite"
            << "friend:invite" << true;
    }

    void noticeRequestsWithoutAConnectionSayNothingWasSent()
    {
        QFETCH(QString, event);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, button);
        QFETCH(QString, request);
        QFETCH(bool, inRoom);
        Rig rig;
        QVERIFY(rig.ok);
        if (inRoom) {
            const QString me = *rig.page->client().myPlayerId();
            rig.emitEvent("room:update",
                          QJsonObject{{"roomCode", "ROOM1"},
                                      {"phase", "lobby"},
                                      {"hostId", me},
                                      {"players", QJsonArray{QJsonObject{{"id", me}, {"name", "Ana"}}}}});
            PAGE_TRY_VERIFY(rig.page->client().room());
        }
        rig.emitEvent(event, payload);
        PAGE_TRY_VERIFY(rig.noticeButton(button));
        // Rejecting every reconnection (`count` -1) before dropping keeps the client offline when
        // the button is pressed, as the test's comment requires.
        QVERIFY(rig.peer.request("setReject", QJsonObject{{"message", "closed"}, {"count", -1}}));
        QVERIFY(rig.peer.request("drop"));
        // After the drop the client may have no socket at all or a disconnected one; either counts
        // as offline.
        PAGE_TRY_VERIFY(!rig.page->client().socket() || !rig.page->client().socket()->connected());
        // Clearing the reports makes sure that requests sent before the drop cannot satisfy, or
        // spoil, the absence check at the end.
        rig.peer.clearReports();
        rig.noticeButton(button)->click();
        PAGE_TRY_COMPARE(rig.notice() ? rig.notice()->message() : QString(),
                         QString("Not connected to the server. Nothing was sent."));
        // Waits 300 ms for the request and passes only if none arrives.
        QVERIFY(!rig.request(request, 300));
    }

    // Outside a room an online friend's notice carries only the message, with no Invite button.
    void onlineNoticeOutsideARoomHasNoInvite()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("friend:online", QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}});
        PAGE_TRY_VERIFY(rig.notice());
        QCOMPARE(rig.notice()->message(), QString("\u2068Bo\u2069 is now online"));
        QVERIFY(!rig.noticeButton("Invite"));
    }

    // Opening the sheet asks for `friend:list`. Its rows come from the server's answer, and its
    // buttons depend on whether the user is in a room.
    void friendsSheetFollowsTheSessionAndSendsItsRequests()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.page->social().showFriendsManagement();
        QVERIFY(rig.request("friend:list"));
        PAGE_TRY_VERIFY(rig.page->findChild<FriendsManagementSheet*>());
        auto* sheet = rig.page->findChild<FriendsManagementSheet*>();
        const QJsonObject lists{
            {"friends", QJsonArray{QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}, {"online", true}}}},
            {"incoming", QJsonArray{QJsonObject{{"userId", "u-cy"}, {"name", "Cy"}}}},
            {"outgoing", QJsonArray{}}};
        rig.emitEvent("friend:list", lists);
        // One friend in the list gives exactly one `friendRow`; the incoming request is shown as a
        // separate row kind.
        PAGE_TRY_COMPARE(sheet->findChildren<SocialPersonRow*>("friendRow").size(), 1);
        QVERIFY(!sheet->findChild<SocialIconButton*>("invite")); // not in a room

        QVERIFY(tapWhenReachable(sheet->findChild<SocialIconButton*>("accept")));
        const auto accepted = rig.request("friend:accept");
        QVERIFY(accepted);
        QCOMPARE(accepted->value("fromUserId").toString(), QString("u-cy"));
        // The sheet shows the request until the server's next list.
        QVERIFY(sheet->findChild<SocialPersonRow*>("incomingRow"));

        // Entering a room brings the invite buttons.
        QVERIFY(rig.enterRoom());
        // The sheet was opened before the room was entered, so the button appearing here shows
        // that an open sheet follows the room change.
        PAGE_TRY_VERIFY(sheet->findChild<SocialIconButton*>("invite"));
        QVERIFY(tapWhenReachable(sheet->findChild<SocialIconButton*>("invite")));
        const auto invited = rig.request("friend:invite");
        QVERIFY(invited);
        QCOMPARE(invited->value("friendUserId").toString(), QString("u-bo"));

        // A friend's row writes a note to that friend.
        QVERIFY(tapWhenReachable(sheet->findChild<SocialPersonRow*>("friendRow"), QPoint(60, 20)));
        PAGE_TRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        // The compose dialog opened from the row must target that row's friend.
        QCOMPARE(rig.page->findChild<NoteComposeDialog*>()->recipientId(), QString("u-bo"));
    }

    // A first Invite must go out. A second notice's Invite pressed after leaving the room must
    // send nothing.
    void onlineInviteAfterLeavingSendsNothing()
    {
        Rig rig;
        QVERIFY(rig.ok);
        QVERIFY(rig.enterRoom());
        rig.emitEvent("friend:online", QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}});
        PAGE_TRY_VERIFY(rig.noticeButton("Invite"));
        rig.noticeButton("Invite")->click();
        const auto invited = rig.request("friend:invite");
        QVERIFY(invited);
        QCOMPARE(invited->value("friendUserId").toString(), QString("u-bo"));

        rig.emitEvent("friend:online", QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}});
        PAGE_TRY_VERIFY(rig.noticeButton("Invite"));
        // Held by QPointer because leaving the room may delete the notice or its button. The click
        // below only happens if the button still exists.
        QPointer<QAbstractButton> invite = rig.noticeButton("Invite");
        rig.page->client().leaveRoom();
        // Waiting for `room:leave` makes sure the leave was sent before the stale Invite is
        // pressed.
        QVERIFY(rig.request("room:leave"));
        if (invite)
            invite->click();
        // Either way, whether the button was gone or its press was refused, no `friend:invite` may
        // arrive within 500 ms.
        QVERIFY(!rig.request("friend:invite", 500));
    }

    // The inbox asks for both notes and friends on opening, since writing a note needs a
    // recipient. Until the lists arrive, it shows its empty text.
    void inboxFollowsTheSessionAndSendsItsRequests()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.page->social().showNotesInbox();
        QVERIFY(rig.request("note:list"));
        QVERIFY(rig.request("friend:list"));
        PAGE_TRY_VERIFY(rig.page->findChild<NotesInboxSheet*>());
        auto* sheet = rig.page->findChild<NotesInboxSheet*>();
        QVERIFY(sheet->findChild<ElidedLabel*>("emptyText"));

        rig.emitEvent(
            "note:list",
            QJsonObject{{"notes", QJsonArray{QJsonObject{{"id", 41}, {"fromName", "Bo"}, {"body", "hey"}}}},
                        {"sent", QJsonArray{}}});
        rig.emitEvent("friend:list",
                      QJsonObject{{"friends", QJsonArray{QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}}}}});
        PAGE_TRY_COMPARE(sheet->findChildren<SocialPersonRow*>("noteRow").size(), 1);
        // `data().friends` is the friends list the sheet holds; it must reach 1 from the event
        // alone, without reopening the sheet.
        PAGE_TRY_COMPARE(sheet->data().friends.size(), 1);

        // Tapping the note row marks it read: `note:read` carries the note's id, 41 here.
        QVERIFY(tapWhenReachable(sheet->findChild<SocialPersonRow*>("noteRow"), QPoint(60, 20)));
        const auto read = rig.request("note:read");
        QVERIFY(read);
        QCOMPARE(read->value("noteId").toInt(), 41);

        QVERIFY(tapWhenReachable(sheet->findChild<QPushButton*>("writeNote")));
        PAGE_TRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        auto* dialog = rig.page->findChild<NoteComposeDialog*>();
        // Both sides are trimmed: "  see you at nine " is sent as "see you at nine".
        dialog->bodyField()->setPlainText("  see you at nine ");
        QVERIFY(tapWhenReachable(dialog->sendButton()));
        const auto sent = rig.request("note:send");
        QVERIFY(sent);
        QCOMPARE(sent->value("toUserId").toString(), QString("u-bo"));
        QCOMPARE(sent->value("body").toString(), QString("see you at nine"));
        PAGE_TRY_COMPARE(rig.notice() ? rig.notice()->message() : QString(), QString("Note sent."));
    }

    // The notices a sheet raises itself show above the sheet's veil, with the sheet still
    // open under them.
    void sheetNoticesShowAboveTheSheet_data()
    {
        QTest::addColumn<bool>("inbox");
        QTest::addColumn<bool>("sendsANote"); // else: no friend (inbox) or no connection (friends)
        QTest::addColumn<QString>("message");
        // Without any friends, the inbox's write button raises a notice instead of opening a
        // dialog.
        QTest::newRow("inbox, nobody to write to")
            << true << false << "You have no friends to send a note to.";
        QTest::newRow("inbox, note sent") << true << true << "Note sent.";
        QTest::newRow("friends, not connected")
            << false << false << "Not connected to the server. Nothing was sent.";
        QTest::newRow("friends, note sent") << false << true << "Note sent.";
    }
    void sheetNoticesShowAboveTheSheet()
    {
        QFETCH(bool, inbox);
        QFETCH(bool, sendsANote);
        QFETCH(QString, message);
        Rig rig;
        QVERIFY(rig.ok);
        const QJsonObject lists{{"friends", QJsonArray{QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}}}},
                                {"incoming", QJsonArray{QJsonObject{{"userId", "u-cy"}, {"name", "Cy"}}}},
                                {"outgoing", QJsonArray{}}};
        QWidget* sheet = nullptr;
        if (inbox) {
            rig.page->social().showNotesInbox();
            auto* notes = rig.waitForChild<NotesInboxSheet>();
            QVERIFY(notes);
            // The friend list is only sent on the note path, so the other inbox case has nobody to
            // write to.
            if (sendsANote) {
                rig.emitEvent("friend:list", lists);
                PAGE_TRY_COMPARE(notes->data().friends.size(), 1);
            }
            QVERIFY(tapWhenReachable(notes->findChild<QPushButton*>("writeNote")));
            sheet = notes;
        } else {
            rig.page->social().showFriendsManagement();
            auto* friends = rig.waitForChild<FriendsManagementSheet>();
            QVERIFY(friends);
            rig.emitEvent("friend:list", lists);
            PAGE_TRY_VERIFY(friends->findChild<SocialPersonRow*>("friendRow"));
            if (sendsANote) {
                QVERIFY(tapWhenReachable(friends->findChild<SocialPersonRow*>("friendRow"), QPoint(60, 20)));
            } else {
                // The friends-sheet path without a note presses Accept after the server refuses to
                // reconnect, which must raise the "Nothing was sent" notice.
                QVERIFY(rig.peer.request("setReject", QJsonObject{{"message", "closed"}, {"count", -1}}));
                QVERIFY(rig.peer.request("drop"));
                PAGE_TRY_VERIFY(!rig.page->client().socket() || !rig.page->client().socket()->connected());
                QVERIFY(tapWhenReachable(friends->findChild<SocialIconButton*>("accept")));
            }
            sheet = friends;
        }
        if (sendsANote) {
            auto* dialog = rig.waitForChild<NoteComposeDialog>();
            QVERIFY(dialog);
            dialog->bodyField()->setPlainText("see you");
            QVERIFY(tapWhenReachable(dialog->sendButton()));
            QVERIFY(rig.request("note:send"));
        }
        PAGE_TRY_COMPARE(rig.noticeMessage(), message);
        // A QPointer, so a notice that is dismissed and deleted reads as null instead of dangling.
        QPointer<SnackBarNotice> notice = rig.notice();
        // The dialog must have closed before the notice is judged, leaving only the sheet under
        // it.
        PAGE_TRY_VERIFY(!rig.page->findChild<NoteComposeDialog*>());
        PAGE_TRY_VERIFY(notice && notice->phase() == SnackBarNotice::Phase::Shown);
        // The sheet that raised the notice must still be open beneath it.
        QVERIFY(sheet->isVisible());
        QWidget* window = notice->window();
        // The topmost widget at the card's centre must be the notice or one of its children;
        // anything else, such as the sheet's veil, would be covering it.
        const QPoint centre = notice->card()->mapTo(window, notice->card()->rect().center());
        QWidget* hit = window->childAt(centre);
        QVERIFY2(hit == notice || notice->isAncestorOf(hit),
                 qPrintable(QString("covered by %1").arg(hit ? hit->metaObject()->className() : "nothing")));
        savePng(window, "social",
                QString("sheet_notice_%1_%2").arg(inbox ? "inbox" : "friends").arg(sendsANote));
    }

    void sendAfterTheConnectionDroppedSendsNothing()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.page->social().composeNoteTo("u-bo", "Bo", std::nullopt);
        PAGE_TRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        auto* dialog = rig.page->findChild<NoteComposeDialog*>();
        QVERIFY(rig.peer.request("drop"));
        PAGE_TRY_VERIFY(!rig.page->client().socket()->connected());
        dialog->bodyField()->setPlainText("lost?");
        QVERIFY(tapWhenReachable(dialog->sendButton()));
        QTest::qWait(50);
        QVERIFY(rig.page->findChild<NoteComposeDialog*>());
        QCOMPARE(dialog->bodyField()->toPlainText(), QString("lost?"));
        QVERIFY(dialog->error().has_value());
        QVERIFY(!rig.notice() || rig.notice()->message() != "Note sent.");
        QVERIFY(!rig.request("note:send", 500));
    }

    // A session change that does not concern an open sheet leaves its rows the same
    // objects, and the list where the user scrolled it to; the same list from the server
    // again changes nothing either.
    void unrelatedChangesLeaveAnOpenSheetAlone_data()
    {
        QTest::addColumn<bool>("friendsSheet");
        QTest::newRow("friends") << true;
        QTest::newRow("inbox") << false;
    }
    // Twenty-five entries make the list taller than the sheet, so it can scroll. Every child
    // widget is then tracked through a QPointer, so a rebuild, which would delete them, shows up
    // as a null pointer.
    void unrelatedChangesLeaveAnOpenSheetAlone()
    {
        QFETCH(bool, friendsSheet);
        Rig rig;
        QVERIFY(rig.ok);
        QJsonArray friends;
        QJsonArray notes;
        for (int i = 1; i <= 25; ++i) {
            friends << QJsonObject{{"userId", QString("u-%1").arg(i)}, {"name", QString("Friend %1").arg(i)}};
            // `createdAt` values are one minute (60000 ms) apart, so the notes sort in a fixed
            // order.
            notes << QJsonObject{{"id", i},
                                 {"fromName", QString("Sender %1").arg(i)},
                                 {"body", "hi"},
                                 {"createdAt", 1767225600000.0 + i * 60000.0}};
        }
        const QJsonObject friendList{
            {"friends", friends}, {"incoming", QJsonArray{}}, {"outgoing", QJsonArray{}}};
        const QJsonObject noteList{{"notes", notes}, {"sent", QJsonArray{}}};
        QWidget* sheet = nullptr;
        if (friendsSheet) {
            rig.page->social().showFriendsManagement();
            QVERIFY(rig.request("friend:list"));
            PAGE_TRY_VERIFY(sheet = rig.page->findChild<FriendsManagementSheet*>());
            rig.emitEvent("friend:list", friendList);
        } else {
            rig.page->social().showNotesInbox();
            QVERIFY(rig.request("note:list"));
            PAGE_TRY_VERIFY(sheet = rig.page->findChild<NotesInboxSheet*>());
            rig.emitEvent("note:list", noteList);
        }
        PAGE_TRY_COMPARE(sheet->findChildren<SocialPersonRow*>().size(), 25);
        QScrollBar* bar = rig.page->findChild<BottomSheet*>()->scrollArea()->verticalScrollBar();
        // The list must scroll by more than 200 pixels, so a reset to the top would be visible
        // against the middle position set next.
        PAGE_TRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QList<QPointer<QWidget>> widgets;
        for (QWidget* w : sheet->findChildren<QWidget*>())
            widgets << w;

        // What the other sheet shows arrives, then this sheet's own list again.
        if (friendsSheet) {
            // The inbox's data arriving while the friends sheet is open is the unrelated change;
            // the converse holds for the inbox case.
            rig.emitEvent("note:list", noteList);
            PAGE_TRY_COMPARE(rig.page->client().notes().size(), 25);
        } else {
            rig.emitEvent("friend:list", friendList);
            PAGE_TRY_COMPARE(rig.page->client().friends().size(), 25);
        }
        // The first entries are taken before this sheet's own list is resent. The wait below
        // passes only once the client's first entry differs from the one taken, which proves the
        // resent list was applied before the sheet is checked.
        const auto firstFriend = rig.page->client().friends().value(0);
        const auto firstNote = rig.page->client().notes().value(0);
        rig.emitEvent(friendsSheet ? "friend:list" : "note:list", friendsSheet ? friendList : noteList);
        PAGE_TRY_VERIFY(friendsSheet ? rig.page->client().friends().value(0) != firstFriend
                                     : rig.page->client().notes().value(0) != firstNote);
        // The short wait lets any deferred rebuild run before the scroll position and widgets are
        // compared.
        QTest::qWait(50);

        QCOMPARE(bar->value(), scrolled);
        for (const QPointer<QWidget>& w : std::as_const(widgets)) {
            QVERIFY(w);
            QVERIFY(sheet->isAncestorOf(w));
        }
        // An equal child count rules out extra widgets having been added beside the surviving
        // ones.
        QCOMPARE(sheet->findChildren<QWidget*>().size(), widgets.size());
    }

    // Signed out, the social handlers are called directly because no session exists to deliver
    // events. They must raise no notice, and the friends sheet must not open.
    void nothingWhileSignedOut()
    {
        Rig rig(false);
        QVERIFY(rig.ok);
        rig.page->social().onNoteReceived(std::make_shared<const Note>(Note{1, "Bo"}));
        rig.page->social().onFriendRequest(
            std::make_shared<const FriendProfile>(FriendProfile{"u-cy", "Cy"}));
        rig.page->social().showFriendsManagement();
        QTest::qWait(50);
        QVERIFY(!rig.notice());
        QVERIFY(!rig.page->findChild<FriendsManagementSheet*>());
    }
};

// Creates the application object and runs every private slot in order; the moc include after it
// supplies the meta-object code this class needs.
QTEST_MAIN(TestPageNotesFriends)
#include "tst_page_notes_friends.moc"
