// Notes and friends inside the real main page, over the scripted game server: a note
// arriving, writing to a friend and the refusal while disconnected, and the friend
// notices with their requests.

#include "platform/socket/event_socket.h"
#include "services/vendral_client.h"
#include "support/page_rig.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/note_compose_dialog.h"
#include "widgets/social/notes_inbox_sheet.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace widgets_test;

namespace {

// The page signed in and connected, or signed out with no session.
class Rig : public page_test::PageRig {
public:
    explicit Rig(bool signedIn = true)
        : page_test::PageRig({.signedIn = signedIn, .connect = signedIn, .instantTransitions = true})
    {
    }
};

} // namespace

class TestPageNotesFriends : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLanguage("en"); }

    void noteArrivesAndOpensTheInbox()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("note:received",
                      QJsonObject{{"note", QJsonObject{{"id", 5}, {"fromName", "Bo"}, {"body", "x"}}}});
        QTRY_VERIFY(rig.noticeButton("Inbox"));
        QCOMPARE(rig.notice()->message(), QString("\u2068Bo\u2069 sent you a note"));
        rig.noticeButton("Inbox")->click();
        QVERIFY(rig.request("note:list"));
        QTRY_VERIFY(rig.page->findChild<NotesInboxSheet*>());
    }

    void composeToAFriendAndRefusedWhileDisconnected()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.page->composeNoteTo("u-bo", "Bo", std::nullopt);
        QTRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        auto* dialog = rig.page->findChild<NoteComposeDialog*>();
        QVERIFY(!dialog->recipientBox()); // the friend is preselected
        dialog->bodyField()->setPlainText(" hello ");
        dialog->sendButton()->click();
        const auto sent = rig.request("note:send");
        QVERIFY(sent);
        QCOMPARE(sent->value("toUserId").toString(), QString("u-bo"));
        QCOMPARE(sent->value("body").toString(), QString("hello"));
        QTRY_COMPARE(rig.notice() ? rig.notice()->message() : QString(), QString("Note sent."));

        rig.page->composeNoteTo("u-bo", "Bo", std::nullopt);
        QTRY_VERIFY(rig.page->findChild<NoteComposeDialog*>());
        dialog = rig.page->findChild<NoteComposeDialog*>();
        QVERIFY(rig.peer.request("drop"));
        QTRY_VERIFY(!rig.page->client().socket()->connected());
        dialog->bodyField()->setPlainText("kept");
        dialog->sendButton()->click();
        QTest::qWait(50);
        QVERIFY(rig.page->findChild<NoteComposeDialog*>());
        QCOMPARE(dialog->bodyField()->toPlainText(), QString("kept"));
        QVERIFY(dialog->error().has_value());
    }

    void requestNoticeAccepts()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("friend:request-received", QJsonObject{{"userId", "u-cy"}, {"name", "Cy"}});
        QTRY_VERIFY(rig.noticeButton("Accept"));
        rig.noticeButton("Accept")->click();
        const auto accepted = rig.request("friend:accept");
        QVERIFY(accepted);
        QCOMPARE(accepted->value("fromUserId").toString(), QString("u-cy"));
    }

    void inviteNoticeJoins()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("friend:invite-received",
                      QJsonObject{{"roomCode", "QX7P"}, {"fromName", "Jun"}, {"canJoin", false}});
        QTRY_VERIFY(rig.noticeButton("Watch"));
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
        QTest::newRow("accept a friend") << "friend:request-received" << requester << "Accept"
                                         << "friend:accept" << false;
        QTest::newRow("reject a friend") << "friend:request-received" << requester << "Reject"
                                         << "friend:reject" << false;
        QTest::newRow("join an invitation")
            << "friend:invite-received"
            << QJsonObject{{"roomCode", "QX7P"}, {"fromName", "Jun"}, {"canJoin", true}} << "Join"
            << "room:join" << false;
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
            QTRY_VERIFY(rig.page->client().room());
        }
        rig.emitEvent(event, payload);
        QTRY_VERIFY(rig.noticeButton(button));
        QVERIFY(rig.peer.request("setReject", QJsonObject{{"message", "closed"}, {"count", -1}}));
        QVERIFY(rig.peer.request("drop"));
        QTRY_VERIFY(!rig.page->client().socket() || !rig.page->client().socket()->connected());
        rig.peer.clearReports();
        rig.noticeButton(button)->click();
        QTRY_COMPARE(rig.notice() ? rig.notice()->message() : QString(),
                     QString("Not connected to the server. Nothing was sent."));
        QVERIFY(!rig.request(request, 300));
    }

    void onlineNoticeOutsideARoomHasNoInvite()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.emitEvent("friend:online", QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}});
        QTRY_VERIFY(rig.notice());
        QCOMPARE(rig.notice()->message(), QString("\u2068Bo\u2069 is now online"));
        QVERIFY(!rig.noticeButton("Invite"));
    }

    void nothingWhileSignedOut()
    {
        Rig rig(false);
        QVERIFY(rig.ok);
        rig.page->onNoteReceived(std::make_shared<const Note>(Note{1, "Bo"}));
        rig.page->onFriendRequest(std::make_shared<const FriendProfile>(FriendProfile{"u-cy", "Cy"}));
        rig.page->showFriendsManagement();
        QTest::qWait(50);
        QVERIFY(!rig.notice());
        QVERIFY(!rig.page->findChild<FriendsManagementSheet*>());
    }
};

QTEST_MAIN(TestPageNotesFriends)
#include "tst_page_notes_friends.moc"
