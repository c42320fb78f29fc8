// The friends sheet and the friend notices: which sections and buttons show, what they
// ask for, the Invite that sends nothing once the user left the room, and the sheet
// against a scripted game server.

#include "support/client_session_fixture.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/friend_online_notice.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/notes_friends_sheets.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_person_row.h"

#include <QJsonArray>
#include <QPushButton>

using namespace widgets_test;
using namespace clientfx;
using namespace room_maps;

namespace {

FriendProfilePtr profile(const QString& id, const QString& name, bool online = false)
{
    return std::make_shared<const FriendProfile>(FriendProfile{id, name, std::nullopt, online});
}

QList<FriendProfilePtr> people(const QString& prefix, int count)
{
    QList<FriendProfilePtr> out;
    for (int i = 1; i <= count; ++i)
        out << profile(prefix + QString::number(i), prefix.toUpper() + QString::number(i), i % 2 == 1);
    return out;
}

struct Calls {
    QStringList log; // "accept:id", "invite:id", "note:id", ...
};

FriendsManagementSheet::Callbacks callbacksInto(Calls& calls)
{
    FriendsManagementSheet::Callbacks cb;
    auto into = [&calls](const QString& what) {
        return [&calls, what](const QString& id) { calls.log << what + ":" + id; };
    };
    cb.onRefresh = [&calls] { calls.log << "refresh"; };
    cb.onAccept = into("accept");
    cb.onReject = into("reject");
    cb.onCancel = into("cancel");
    cb.onRemove = into("remove");
    cb.onInvite = into("invite");
    cb.onComposeNote = [&calls](const FriendProfilePtr& f) { calls.log << "note:" + f->userId; };
    return cb;
}

QStringList sectionNames(const QList<FriendsSection>& sections)
{
    QStringList out;
    for (FriendsSection s : sections) {
        switch (s) {
        case FriendsSection::Incoming:
            out << "incoming";
            break;
        case FriendsSection::FriendList:
            out << "list";
            break;
        case FriendsSection::NoFriendsText:
            out << "empty";
            break;
        case FriendsSection::Outgoing:
            out << "outgoing";
            break;
        }
    }
    return out;
}

SnackBarNotice* notice(QWidget* window)
{
    return SnackBarHost::of(window)->current();
}

QAbstractButton* noticeButton(QWidget* window, const QString& text)
{
    SnackBarNotice* n = notice(window);
    if (!n)
        return nullptr;
    for (QAbstractButton* b : n->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A task without a result, as an outcome a test can wait for.
QCoro::Task<std::optional<bool>> wrap(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace

class TestFriendsManagementSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLanguage("en");
        SnackBarHost::setTransitionMs(0);
        AvatarView::setPhotoProvider(
            [](const QString&, QObject*, std::function<void()>) { return QImage(); });
    }

    void sections_data()
    {
        QTest::addColumn<int>("friends");
        QTest::addColumn<int>("incoming");
        QTest::addColumn<int>("outgoing");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("nothing") << 0 << 0 << 0 << QStringList{"list", "empty"};
        QTest::newRow("only an incoming request") << 0 << 1 << 0 << QStringList{"incoming", "list", "empty"};
        QTest::newRow("only a sent request") << 0 << 0 << 1 << QStringList{"list", "outgoing"};
        QTest::newRow("friends only") << 2 << 0 << 0 << QStringList{"list"};
        QTest::newRow("everything") << 1 << 1 << 1 << QStringList{"incoming", "list", "outgoing"};
    }
    void sections()
    {
        QFETCH(int, friends);
        QFETCH(int, incoming);
        QFETCH(int, outgoing);
        QFETCH(QStringList, sections);
        const FriendsManagementSheetData data{people("f", friends), people("i", incoming),
                                              people("o", outgoing), false};
        QCOMPARE(sectionNames(friendsSheetSections(data)), sections);
        Calls calls;
        FriendsManagementSheet sheet(data, callbacksInto(calls));
        QCOMPARE(sheet.findChild<ElidedLabel*>("noFriendsText") != nullptr, sections.contains("empty"));
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("friendRow").size(), friends);
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("incomingRow").size(), incoming);
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("outgoingRow").size(), outgoing);
        // Every row shows the online state, requests too.
        QCOMPARE(sheet.findChildren<ElidedLabel*>("onlineState").size(), friends + incoming + outgoing);
    }

    void inviteButtonFollowsTheRule_data()
    {
        QTest::addColumn<bool>("canInvite");
        QTest::newRow("in a room as a player") << true;
        QTest::newRow("outside or spectating") << false;
    }
    void inviteButtonFollowsTheRule()
    {
        QFETCH(bool, canInvite);
        Calls calls;
        FriendsManagementSheet sheet({people("f", 2), {}, {}, canInvite}, callbacksInto(calls));
        QCOMPARE(sheet.findChildren<SocialIconButton*>("invite").size(), canInvite ? 2 : 0);
        QCOMPARE(sheet.findChildren<SocialIconButton*>("removeFriend").size(), 2);
        sheet.setData({people("f", 2), {}, {}, !canInvite});
        QCOMPARE(sheet.findChildren<SocialIconButton*>("invite").size(), canInvite ? 0 : 2);
    }

    void buttonsAskWithTheRightIds()
    {
        Calls calls;
        FriendsManagementSheet sheet({people("f", 1), people("i", 1), people("o", 1), true},
                                     callbacksInto(calls));
        sheet.resize(520, 700);
        sheet.show();
        auto click = [&](const QString& name) {
            QTest::mouseClick(sheet.findChild<SocialIconButton*>(name), Qt::LeftButton);
        };
        click("accept");
        click("reject");
        click("invite");
        click("removeFriend");
        click("cancelRequest");
        click("refresh");
        QCOMPARE(calls.log,
                 (QStringList{"accept:i1", "reject:i1", "invite:f1", "remove:f1", "cancel:o1", "refresh"}));
        calls.log.clear();
        // A friend's row writes a note; request rows do nothing on a tap.
        QTest::mouseClick(sheet.findChild<SocialPersonRow*>("incomingRow"), Qt::LeftButton, {},
                          QPoint(60, 20));
        QTest::mouseClick(sheet.findChild<SocialPersonRow*>("outgoingRow"), Qt::LeftButton, {},
                          QPoint(60, 20));
        QVERIFY(calls.log.isEmpty());
        QTest::mouseClick(sheet.findChild<SocialPersonRow*>("friendRow"), Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(calls.log, QStringList{"note:f1"});
        QVERIFY(sheet.findChild<ElidedLabel*>("pending"));
    }

    // --- Notices -----------------------------------------------------------------

    void requestNotice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::newRow("accept") << "Accept"
                                << "accept";
        QTest::newRow("reject") << "Reject"
                                << "reject";
    }
    void requestNotice()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        HostWindow window;
        QStringList done;
        showFriendRequestSnackBar(
            &window, [&] { done << "accept"; }, [&] { done << "reject"; }, profile("u7", "Mina"));
        QTRY_VERIFY(notice(&window));
        QCOMPARE(notice(&window)->title(), std::optional<QString>("Incoming requests"));
        QCOMPARE(notice(&window)->message(), QString("\u2068Mina\u2069 sent you a friend request"));
        QCOMPARE(notice(&window)->durationMs(), 12000);
        QTest::mouseClick(noticeButton(&window, button), Qt::LeftButton);
        QCOMPARE(done, QStringList{action});
        QVERIFY(!notice(&window) || notice(&window)->phase() != SnackBarNotice::Phase::Shown);
    }

    void inviteNotice_data()
    {
        QTest::addColumn<bool>("canJoin");
        QTest::addColumn<QString>("label");
        QTest::newRow("joinable") << true << "Join";
        QTest::newRow("running game") << false << "Watch";
    }
    void inviteNotice()
    {
        QFETCH(bool, canJoin);
        QFETCH(QString, label);
        HostWindow window;
        int joins = 0;
        auto invite = std::make_shared<const FriendInvite>(FriendInvite{"QX7P", "Jun", canJoin});
        showFriendInviteSnackBar(&window, invite, [&] { ++joins; });
        QTRY_VERIFY(notice(&window));
        QCOMPARE(notice(&window)->message(), QString("\u2068Jun\u2069 invited you to room \u2068QX7P\u2069"));
        QCOMPARE(notice(&window)->title(), std::optional<QString>("Invite"));
        QTest::mouseClick(noticeButton(&window, label), Qt::LeftButton);
        QCOMPARE(joins, 1);
    }

    void onlineNoticeButton_data()
    {
        QTest::addColumn<bool>("canInvite");
        QTest::addColumn<bool>("actionGiven");
        QTest::addColumn<bool>("button");
        QTest::newRow("allowed with an action") << true << true << true;
        QTest::newRow("not allowed") << false << true << false;
        QTest::newRow("allowed without an action") << true << false << false;
    }
    void onlineNoticeButton()
    {
        QFETCH(bool, canInvite);
        QFETCH(bool, actionGiven);
        QFETCH(bool, button);
        HostWindow window;
        std::function<void()> action;
        if (actionGiven)
            action = [] {};
        showFriendOnlineSnackBar(&window, canInvite, profile("u3", "Bo", true), action);
        QTRY_VERIFY(notice(&window));
        QCOMPARE(notice(&window)->message(), QString("\u2068Bo\u2069 is now online"));
        QCOMPARE(notice(&window)->durationMs(), 8000);
        QCOMPARE(noticeButton(&window, "Invite") != nullptr, button);
    }

    // --- Against the game server -------------------------------------------------

    void sheetAgainstTheServer()
    {
        Session s;
        QVERIFY(s.startPeer());
        QVERIFY(s.connect("Ana", "en", QString("me")));
        HostWindow window;
        QStringList composed;
        auto task = start(wrap(showFriendsManagement(
            &window, s.client.get(), [&](const FriendProfilePtr& f) { composed << f->userId; })));
        QVERIFY(s.nextEvent("friend:list"));
        QTRY_VERIFY(window.findChild<FriendsManagementSheet*>());
        auto* sheet = window.findChild<FriendsManagementSheet*>();
        const QJsonObject lists{
            {"friends", QJsonArray{QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}, {"online", true}}}},
            {"incoming", QJsonArray{QJsonObject{{"userId", "u-cy"}, {"name", "Cy"}}}},
            {"outgoing", QJsonArray{}}};
        s.peer.send({{"cmd", "emit"}, {"name", "friend:list"}, {"args", QJsonArray{lists}}});
        QTRY_COMPARE(sheet->findChildren<SocialPersonRow*>("friendRow").size(), 1);
        QVERIFY(!sheet->findChild<SocialIconButton*>("invite")); // not in a room

        QTest::mouseClick(sheet->findChild<SocialIconButton*>("accept"), Qt::LeftButton);
        auto accepted = s.nextEvent("friend:accept");
        QVERIFY(accepted);
        QCOMPARE(accepted->value("args").toArray().at(0).toObject().value("fromUserId").toString(),
                 QString("u-cy"));
        // The sheet shows the request until the server's next list.
        QVERIFY(sheet->findChild<SocialPersonRow*>("incomingRow"));

        // Entering a room brings the invite buttons.
        QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = *s.client->myPlayerId()}}})));
        s.clock.advance(1000);
        QTRY_VERIFY(sheet->findChild<SocialIconButton*>("invite"));
        QTest::mouseClick(sheet->findChild<SocialIconButton*>("invite"), Qt::LeftButton);
        auto invited = s.nextEvent("friend:invite");
        QVERIFY(invited);
        QCOMPARE(invited->value("args").toArray().at(0).toObject().value("friendUserId").toString(),
                 QString("u-bo"));

        QTest::mouseClick(sheet->findChild<SocialPersonRow*>("friendRow"), Qt::LeftButton, {},
                          QPoint(60, 20));
        QCOMPARE(composed, QStringList{"u-bo"});
        ModalRouteStack::of(&window)->dismissAll();
        QTRY_VERIFY(task->done);
    }

    void onlineInviteAfterLeavingSendsNothing()
    {
        Session s;
        QVERIFY(s.startPeer());
        QVERIFY(s.connect("Ana", "en", QString("me")));
        QVERIFY(s.pushRoom(room({.phase = "lobby", .seats = {{.id = *s.client->myPlayerId()}}})));
        s.clock.advance(1000);
        QTRY_VERIFY(s.client->room());
        HostWindow window;
        VendralClient* client = s.client.get();
        auto showNotice = [&] {
            showFriendOnlineSnackBar(
                &window, friendInvitationAllowedNow(client), profile("u-bo", "Bo", true),
                [client] { inviteFriendIfAllowed(client, "u-bo"); },
                [client] { return friendInvitationAllowedNow(client); });
            QTRY_VERIFY(noticeButton(&window, "Invite"));
        };

        showNotice();
        QTest::mouseClick(noticeButton(&window, "Invite"), Qt::LeftButton);
        QVERIFY(s.nextEvent("friend:invite"));

        showNotice();
        client->leaveRoom();
        QVERIFY(s.nextEvent("room:leave"));
        QTest::mouseClick(noticeButton(&window, "Invite"), Qt::LeftButton);
        QVERIFY(!s.nextEvent("friend:invite", 500));
    }

    // --- Pictures ------------------------------------------------------------------

    void renders_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& l : languages())
            QTest::newRow(qPrintable(l)) << l;
    }
    void renders()
    {
        QFETCH(QString, language);
        setLanguage(language);
        HostWindow window(QSize(760, 860));
        Calls calls;
        const FriendsManagementSheetData data{
            {profile("f1", "Mina", true), profile("f2", "Jun the very long named player")},
            {profile("i1", "Cy")},
            {profile("o1", "Dee")},
            true};
        auto* sheet = new FriendsManagementSheet(data, callbacksInto(calls));
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        QTest::qWait(50);
        savePng(&window, "social", "friends_sheet_" + language);
        ModalRouteStack::of(&window)->dismissAll();
        auto* empty = new FriendsManagementSheet({{}, {}, {}, false}, callbacksInto(calls));
        auto outcome2 = start(showBottomSheet<bool>(&window, empty));
        QTest::qWait(50);
        savePng(&window, "social", "friends_sheet_empty_" + language);
        ModalRouteStack::of(&window)->dismissAll();
        showFriendOnlineSnackBar(&window, true, data.friends[0], [] {});
        QTest::qWait(100);
        savePng(&window, "social", "friend_online_" + language);
        auto invite = std::make_shared<const FriendInvite>(FriendInvite{"QX7P", "Jun", false});
        showFriendInviteSnackBar(&window, invite, [] {});
        QTest::qWait(100);
        savePng(&window, "social", "friend_invite_" + language);
        showFriendRequestSnackBar(
            &window, [] {}, [] {}, data.incoming[0]);
        QTest::qWait(100);
        savePng(&window, "social", "friend_request_" + language);
        setLanguage("en");
    }
};

QTEST_MAIN(TestFriendsManagementSheet)
#include "tst_friends_management_sheet.moc"
