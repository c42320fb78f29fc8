// The friends sheet and the friend notices: which sections and buttons show, what they
// ask for, and what a change of the lists makes again and what it keeps.

#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/friend_online_notice.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_person_row.h"

#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace widgets_test;

namespace {

// Tests the friends sheet and the three friend notices: request, invite and online. Helpers build
// profile lists and a callback set that writes each request into a Calls log as "what:id", so
// tests can compare the log against the expected order. Section tests check what
// friendsSheetSections returns and which widgets the sheet builds from the same data. Update tests
// call setData and compare rows through rowsByKey, whose QPointer values go null when a row is
// deleted, to tell kept rows from remade ones. Notice tests read the current snack bar from the
// window's SnackBarHost and click its buttons by their text.
FriendProfilePtr profile(const QString& id, const QString& name, bool online = false)
{
    return std::make_shared<const FriendProfile>(FriendProfile{id, name, std::nullopt, online});
}

// Ids are prefix plus 1..count, and names are the uppercased prefix plus the number. Odd numbers
// are online, so people("f", 3) gives f1/F1 online, f2/F2 offline and f3/F3 online. A count of 0
// gives an empty list.
QList<FriendProfilePtr> people(const QString& prefix, int count)
{
    QList<FriendProfilePtr> out;
    for (int i = 1; i <= count; ++i)
        out << profile(prefix + QString::number(i), prefix.toUpper() + QString::number(i), i % 2 == 1);
    return out;
}

// The callbacks capture this by reference, so it has to outlive every sheet built with
// callbacksInto.
struct Calls {
    QStringList log; // "accept:id", "invite:id", "note:id", ...
};

// Every callback except onRefresh logs the action word with an id. onComposeNote gets a whole
// profile and logs its userId under "note".
FriendsManagementSheet::Callbacks callbacksInto(Calls& calls)
{
    FriendsManagementSheet::Callbacks cb;
    // calls is captured by reference, but the returned lambda copies what, because what is a
    // parameter of into and ends when into returns.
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

// Turns each enum into a short word so the data rows can list the expected sections as plain
// strings, in the same order.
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

// The sheet's rows by kind and shown name.
QHash<QString, QPointer<SocialPersonRow>> rowsByKey(QWidget* sheet)
{
    // Keys look like "friendRow:F2". Two rows of the same kind with the same shown name would
    // share a key, and only the last one inserted would stay.
    QHash<QString, QPointer<SocialPersonRow>> out;
    for (SocialPersonRow* row : sheet->findChildren<SocialPersonRow*>())
        out.insert(row->objectName() + ":" + row->findChild<ElidedLabel*>("friendName")->text(), row);
    return out;
}

// Can be null, which is why noticeButton checks before searching.
SnackBarNotice* notice(QWidget* window)
{
    return SnackBarHost::of(window)->current();
}

// Matches the button text exactly. It returns nullptr both when no notice is current and when no
// button has that text, so tests can compare against nullptr to check that a button is absent.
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

} // namespace

// Each private slot is a test, and every slot ending in _data supplies the rows for the slot of
// the same name.
class TestFriendsManagementSheet : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. English makes the exact message strings below match, and the
    // photo provider returns an empty image for every avatar.
    void initTestCase()
    {
        setLanguage("en");
        AnimationDriver::instance().setInstant(true);
        AvatarView::setPhotoProvider(
            [](const QString&, QObject*, std::function<void()>) { return QImage(); });
    }

    // Per these rows, the friend list section is always there, and the empty text appears only
    // when there are neither friends nor sent requests.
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
        // The fourth field is canInvite, which is false here and does not change the sections.
        const FriendsManagementSheetData data{people("f", friends), people("i", incoming),
                                              people("o", outgoing), false};
        // The pure section function is checked first, then the widgets the sheet builds from the
        // same data.
        QCOMPARE(sectionNames(friendsSheetSections(data)), sections);
        Calls calls;
        FriendsManagementSheet sheet(data, callbacksInto(calls));
        // The empty text widget exists exactly when the expected sections include "empty".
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
    // Invite buttons follow canInvite, while remove buttons are always present, one per friend.
    void inviteButtonFollowsTheRule()
    {
        QFETCH(bool, canInvite);
        Calls calls;
        FriendsManagementSheet sheet({people("f", 2), {}, {}, canInvite}, callbacksInto(calls));
        QCOMPARE(sheet.findChildren<SocialIconButton*>("invite").size(), canInvite ? 2 : 0);
        QCOMPARE(sheet.findChildren<SocialIconButton*>("removeFriend").size(), 2);
        // Flipping canInvite with setData on the same sheet swaps the invite count, from 2 to 0 or
        // from 0 to 2.
        sheet.setData({people("f", 2), {}, {}, !canInvite});
        QCOMPARE(sheet.findChildren<SocialIconButton*>("invite").size(), canInvite ? 0 : 2);
    }

    // With one row of each kind, every button name is unique, so findChild reaches the only one.
    // The expected ids i1, f1 and o1 come from people().
    void buttonsAskWithTheRightIds()
    {
        Calls calls;
        FriendsManagementSheet sheet({people("f", 1), people("i", 1), people("o", 1), true},
                                     callbacksInto(calls));
        sheet.resize(520, 700);
        sheet.show();
        // Clicks go to the first child with that object name.
        auto click = [&](const QString& name) {
            QTest::mouseClick(sheet.findChild<SocialIconButton*>(name), Qt::LeftButton);
        };
        click("accept");
        click("reject");
        click("invite");
        click("removeFriend");
        click("cancelRequest");
        click("refresh");
        // The log keeps click order, and each id belongs to the row whose button was clicked.
        QCOMPARE(calls.log,
                 (QStringList{"accept:i1", "reject:i1", "invite:f1", "remove:f1", "cancel:o1", "refresh"}));
        // Cleared so the row taps below are judged on their own.
        calls.log.clear();
        // A friend's row writes a note; request rows do nothing on a tap.
        QTest::mouseClick(sheet.findChild<SocialPersonRow*>("incomingRow"), Qt::LeftButton, {},
                          QPoint(60, 20));
        QTest::mouseClick(sheet.findChild<SocialPersonRow*>("outgoingRow"), Qt::LeftButton, {},
                          QPoint(60, 20));
        QVERIFY(calls.log.isEmpty());
        QTest::mouseClick(sheet.findChild<SocialPersonRow*>("friendRow"), Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(calls.log, QStringList{"note:f1"});
        // This sheet has requests, and a label named pending exists in it.
        QVERIFY(sheet.findChild<ElidedLabel*>("pending"));
    }

    // --- Notices -----------------------------------------------------------------

    void requestNotice_data()
    {
        // Each row pairs a button text on the notice with the callback expected to run.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::newRow("accept") << "Accept"
                                << "accept";
        QTest::newRow("reject") << "Reject"
                                << "reject";
    }
    // Only the callback of the clicked button runs. The other one adds nothing to done.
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
        // U+2068 and U+2069 are Unicode directional isolate marks around the name, which keep the
        // name's direction apart from the sentence around it.
        QCOMPARE(notice(&window)->message(), QString("\u2068Mina\u2069 sent you a friend request"));
        // The request notice stays 12000 ms, while the online notice below stays 8000 ms.
        QCOMPARE(notice(&window)->durationMs(), 12000);
        QTest::mouseClick(noticeButton(&window, button), Qt::LeftButton);
        QCOMPARE(done, QStringList{action});
        // After the click, either no notice is current or the current one is no longer in the
        // Shown phase.
        QVERIFY(!notice(&window) || notice(&window)->phase() != SnackBarNotice::Phase::Shown);
    }

    void inviteNotice_data()
    {
        QTest::addColumn<bool>("canJoin");
        QTest::addColumn<QString>("label");
        QTest::newRow("joinable") << true << "Join";
        QTest::newRow("running game") << false << "Watch";
    }
    // The button label depends on canJoin, Join or Watch, but either button runs the same join
    // callback exactly once.
    void inviteNotice()
    {
        QFETCH(bool, canJoin);
        QFETCH(QString, label);
        HostWindow window;
        int joins = 0;
        auto invite = std::make_shared<const FriendInvite>(FriendInvite{"QX7P", "Jun", canJoin});
        showFriendInviteSnackBar(&window, invite, [&] { ++joins; });
        QTRY_VERIFY(notice(&window));
        // Both the name and the room code are wrapped in isolate marks.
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
    // Per these rows, the Invite button appears only when canInvite is true and a non-empty action
    // is given.
    void onlineNoticeButton()
    {
        QFETCH(bool, canInvite);
        QFETCH(bool, actionGiven);
        QFETCH(bool, button);
        HostWindow window;
        // A default-constructed std::function is empty, and it is set only when actionGiven is
        // true.
        std::function<void()> action;
        if (actionGiven)
            action = [] {};
        showFriendOnlineSnackBar(&window, canInvite, profile("u3", "Bo", true), action);
        QTRY_VERIFY(notice(&window));
        QCOMPARE(notice(&window)->message(), QString("\u2068Bo\u2069 is now online"));
        QCOMPARE(notice(&window)->durationMs(), 8000);
        QCOMPARE(noticeButton(&window, "Invite") != nullptr, button);
    }

    // --- Updates in place ------------------------------------------------------

    void changesRemakeOnlyTheirRows_data()
    {
        // remade lists the rows expected to be new objects or gone. after lists the keys present
        // after setData, sorted.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("remade"); // rows made again or gone
        QTest::addColumn<QStringList>("after");
        // Already sorted as QStringList::sort orders them: friendRow, then incomingRow, then
        // outgoingRow.
        const QStringList all{"friendRow:F1", "friendRow:F2", "friendRow:F3", "incomingRow:I1",
                              "outgoingRow:O1"};
        // people() makes new shared pointers with the same content, and no row is remade for them.
        QTest::newRow("same lists, new records") << "same" << QStringList{} << all;
        QTest::newRow("a friend comes online") << "online" << QStringList{"friendRow:F2"} << all;
        QTest::newRow("in a room now")
            << "room" << QStringList{"friendRow:F1", "friendRow:F2", "friendRow:F3"} << all;
        QTest::newRow("a request accepted")
            << "accepted" << QStringList{"incomingRow:I1"}
            << QStringList{"friendRow:F1", "friendRow:F2", "friendRow:F3", "friendRow:I1", "outgoingRow:O1"};
        QTest::newRow("a friend removed")
            << "removed" << QStringList{"friendRow:F3"}
            << QStringList{"friendRow:F1", "friendRow:F2", "incomingRow:I1", "outgoingRow:O1"};
    }
    void changesRemakeOnlyTheirRows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, remade);
        QFETCH(QStringList, after);
        Calls calls;
        FriendsManagementSheet sheet({people("f", 3), people("i", 1), people("o", 1), false},
                                     callbacksInto(calls));
        // A snapshot of guarded pointers, so a deleted old row would read as null.
        const QHash<QString, QPointer<SocialPersonRow>> before = rowsByKey(&sheet);
        QCOMPARE(before.size(), 5);
        // Kept to check that the header's refresh button is not rebuilt.
        QPointer<QWidget> header = sheet.findChild<SocialIconButton*>("refresh");
        FriendsManagementSheetData next{people("f", 3), people("i", 1), people("o", 1), false};
        // "same" leaves next equal in content to the first data. Each other case changes one
        // thing.
        if (change == "online")
            next.friends[1] = profile("f2", "F2", true);
        else if (change == "room")
            next.canInvite = true;
        else if (change == "accepted")
            next = {people("f", 3) << profile("i1", "I1", true), {}, people("o", 1), false};
        else if (change == "removed")
            next.friends.removeLast();
        sheet.setData(next);
        const QHash<QString, QPointer<SocialPersonRow>> now = rowsByKey(&sheet);
        QStringList keys = now.keys();
        keys.sort();
        // Keys are sorted so the hash order does not matter.
        QCOMPARE(keys, after);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const bool stays = !remade.contains(it.key());
            // Every old row still exists right after setData, remade ones included. Remade rows
            // are only taken out of the sheet.
            QVERIFY2(it.value(), qPrintable(it.key()));
            // A kept row is the same object under the same key. A remade row's key maps to a
            // different object or is absent.
            QCOMPARE(now.value(it.key()) == it.value(), stays);
            // What was made again is out of the sheet at once.
            QCOMPARE(sheet.isAncestorOf(it.value()), stays);
        }
        // The same refresh button object, so the header was not remade by any change.
        QCOMPARE(sheet.findChild<SocialIconButton*>("refresh"), header.data());
        // Three invite buttons only in the "room" case, one per friend.
        QCOMPARE(sheet.findChildren<SocialIconButton*>("invite").size(), change == "room" ? 3 : 0);
        // The rows made again still ask for their own people.
        sheet.resize(520, 700);
        sheet.show();
        // after.first() is friendRow:F1 in every row, so the click must log remove:f1 even when
        // that row was remade.
        QTest::mouseClick(now.value(after.first())->findChild<SocialIconButton*>("removeFriend"),
                          Qt::LeftButton);
        QCOMPARE(calls.log, QStringList{"remove:f1"});
    }

    // What the user sees kept across a session change: where the list was scrolled to and
    // the button that had the focus, also when that button's row is made again.
    void updatesKeepScrollAndFocus()
    {
        HostWindow window(QSize(600, 420));
        window.activateWindow();
        // The window is active so that setFocus below can give the button real focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Calls calls;
        auto* sheet = new FriendsManagementSheet({people("f", 20), {}, {}, false}, callbacksInto(calls));
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        QTRY_VERIFY(window.findChild<BottomSheet*>());
        QScrollBar* bar = window.findChild<BottomSheet*>()->scrollArea()->verticalScrollBar();
        // Waits until 20 rows make the content more than 200 pixels taller than the viewport, so a
        // mid position is not at either end.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // F10 is index 9 and offline, per people().
        QPointer<SocialPersonRow> tenth = rowsByKey(sheet).value("friendRow:F10");
        QVERIFY(tenth);
        auto* remove = tenth->findChild<SocialIconButton*>("removeFriend");
        remove->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), remove);

        // Same content, so no row is remade: the scroll value and the focused button object are
        // unchanged.
        sheet->setData({people("f", 20), {}, {}, false});
        QTest::qWait(20);
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(QApplication::focusWidget(), remove);

        QList<FriendProfilePtr> friends = people("f", 20);
        // Marking f10 online remakes only that row, as the previous test showed.
        friends[9] = profile("f10", "F10", true);
        sheet->setData({friends, {}, {}, false});
        QTest::qWait(20);
        QCOMPARE(bar->value(), scrolled);
        QVERIFY(!sheet->isAncestorOf(tenth));
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // Focus moves to the remove button of the new F10 row, not to some other widget.
        QCOMPARE(focused->objectName(), QString("removeFriend"));
        QVERIFY(rowsByKey(sheet).value("friendRow:F10")->isAncestorOf(focused));

        // Every row made again at once (the user entered a room) keeps the place too.
        sheet->setData({friends, {}, {}, true});
        QTest::qWait(20);
        // Twenty invite buttons confirm that every row was remade.
        QCOMPARE(sheet->findChildren<SocialIconButton*>("invite").size(), 20);
        QCOMPARE(bar->value(), scrolled);
        // Closes the shown sheet at the end of the test.
        ModalRouteStack::of(&window)->dismissAll();
    }

    // --- Pictures ------------------------------------------------------------------

    void renders_data()
    {
        // One row per language that languages() returns.
        QTest::addColumn<QString>("language");
        for (const QString& l : languages())
            QTest::newRow(qPrintable(l)) << l;
    }
    // Every row drawn inside the sheet with its name whole, the empty sheet's text, and each
    // notice with its friend's name and its buttons.
    void renders()
    {
        // The language is switched per row and set back to English at the end.
        QFETCH(QString, language);
        setLanguage(language);
        HostWindow window(QSize(760, 860));
        Calls calls;
        // The long name exercises the cut-text check, and canInvite true puts invite buttons into
        // the picture.
        const FriendsManagementSheetData data{
            {profile("f1", "Mina", true), profile("f2", "Jun the very long named player")},
            {profile("i1", "Cy")},
            {profile("o1", "Dee")},
            true};
        // failures gets a name that includes the language plus the list of problems. An empty
        // result means the check passed.
        auto check = [&](const QString& name, const QStringList& problems) {
            const QString failed = picture_checks::failures(name + "_" + language, problems);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        };
        auto* sheet = new FriendsManagementSheet(data, callbacksInto(calls));
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        // Gives the sheet time to lay out before the picture is saved and checked.
        QTest::qWait(50);
        savePng(&window, "social", "friends_sheet_" + language);
        QList<QWidget*> rows;
        for (SocialPersonRow* row : sheet->findChildren<SocialPersonRow*>())
            rows << row;
        // Two friends, one incoming and one outgoing request.
        QCOMPARE(rows.size(), 4);
        // Each picture check returns a QStringList of problems, and they are joined with + into
        // one list.
        check("friends_sheet", picture_checks::outsideTheWindow(&window) +
                                   picture_checks::outsideThePanel(sheet) + picture_checks::cutTexts(sheet) +
                                   picture_checks::missingTexts(
                                       sheet, {"Mina", "Jun the very long named player", "Cy", "Dee"}) +
                                   picture_checks::blankWidgets(&window, rows));
        ModalRouteStack::of(&window)->dismissAll();
        auto* empty = new FriendsManagementSheet({{}, {}, {}, false}, callbacksInto(calls));
        auto outcome2 = start(showBottomSheet<bool>(&window, empty));
        QTest::qWait(50);
        savePng(&window, "social", "friends_sheet_empty_" + language);
        auto* noFriends = empty->findChild<QWidget*>("noFriendsText");
        // The empty sheet must show its no-friends text, as the sections test expects.
        QVERIFY(noFriends && noFriends->isVisible());
        check("friends_sheet_empty",
              picture_checks::outsideThePanel(empty) + picture_checks::cutTexts(empty) +
                  picture_checks::missingTexts(empty, {picture_checks::textOf(noFriends)}) +
                  picture_checks::blankWidgets(&window, {noFriends}));
        ModalRouteStack::of(&window)->dismissAll();
        // Returns a single problem when the current notice's message lacks the given text, and
        // nothing otherwise.
        auto noticeNames = [&](const QString& who) {
            SnackBarNotice* n = notice(&window);
            return n && n->message().contains(who)
                       ? QStringList()
                       : QStringList{QStringLiteral("the notice does not name ") + who};
        };
        showFriendOnlineSnackBar(&window, true, data.friends[0], [] {});
        QTest::qWait(100);
        savePng(&window, "social", "friend_online_" + language);
        // The count passed is 1 here and for the invite notice, and 2 for the request notice,
        // which has Accept and Reject.
        check("friend_online", picture_checks::noticeProblems(&window, {}, 1) + noticeNames("Mina"));
        // canJoin is false, so this notice's button reads Watch.
        auto invite = std::make_shared<const FriendInvite>(FriendInvite{"QX7P", "Jun", false});
        showFriendInviteSnackBar(&window, invite, [] {});
        QTest::qWait(100);
        savePng(&window, "social", "friend_invite_" + language);
        check("friend_invite",
              picture_checks::noticeProblems(&window, {}, 1) + noticeNames("Jun") + noticeNames("QX7P"));
        showFriendRequestSnackBar(
            &window, [] {}, [] {}, data.incoming[0]);
        QTest::qWait(100);
        savePng(&window, "social", "friend_request_" + language);
        check("friend_request", picture_checks::noticeProblems(&window, {}, 2) + noticeNames("Cy"));
        setLanguage("en");
    }
};

QTEST_MAIN(TestFriendsManagementSheet)
#include "tst_friends_management_sheet.moc"
