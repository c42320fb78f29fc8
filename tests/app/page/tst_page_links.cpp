// Invitation links and the sign-in around them in the real main page over the scripted
// game server: a link that waits for the sign-in, a later link replacing it, a link a
// second start hands over while the splash or the update dialog shows, a link that comes
// while the user is in a room, a sign-in tap while one is under way, and the sign-out of
// each provider.

#include "app/page/page_home_form.h"
#include "app/page/page_links.h"
#include "app/page/page_session.h"
#include "app/start_up.h"
#include "app/vendral_app.h"
#include "platform/deep_link_source.h"
#include "platform/single_instance.h"
#include "services/account/auth_service.h"
#include "services/account/google_account_client.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/scripted_google_client.h"
#include "support/widgets_test_support.h"
#include "widgets/frame/deep_link_joining_overlay.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/startup/lottie_splash_screen.h"
#include "widgets/startup/update_dialog.h"

#include <QCoroSignal>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Every user built here is named Ana with both optional fields left empty; only the provider and
// the id vary between tests, and the provider is what decides whether signOut asks a provider
// client.
SignedInUserPtr userOf(const QString& provider, const QString& id)
{
    return std::make_shared<const SignedInUser>(provider, id, QStringLiteral("Ana"), std::nullopt,
                                                std::nullopt);
}

// A provider that answers at once with that user.
PageSession::SignInProvider answering(SignedInUserPtr user)
{
    // The lambda captures the shared pointer by value, so the user stays alive for as long as the
    // provider does, and the coroutine returns it without awaiting anything.
    return [user]() -> QCoro::Task<SignedInUserPtr> { co_return user; };
}

// Gives an empty string when no join request was seen, so a comparison with a code fails cleanly;
// a request carrying {roomCode: "ABCD"} gives "ABCD".
QString roomCodeOf(const std::optional<QJsonObject>& join)
{
    return join ? join->value(QStringLiteral("roomCode")).toString() : QString();
}

// An absent error message reads as an empty string, which the data rows use to mean that no error
// line is shown.
QString errorLine(VendralPage& page)
{
    return page.client().errorMessage().value_or(QString());
}

// Where the user is when a link comes.
enum class Place { Home, Lobby, LobbyHost, Watching, WatchingLobby, Playing, Hosting, Finished };

// The room of `place` as the server sends it to the seat `me` ("p1" in the room).
QJsonObject roomAt(Place place, const QString& me)
{
    using namespace room_maps;
    // Starts from a two-seat room coded MINE1 in which p1 (Ana) is the current seat; the switch
    // below changes only the phase, the spectator flag, the seats and who hosts.
    Room room;
    room.code = QStringLiteral("MINE1");
    room.seats = {Seat{.id = "p1", .name = "Ana", .current = true}, Seat{.id = "p2", .name = "Bo"}};
    bool host = false;
    // Home, Playing and Hosting set no phase and keep the one Room starts with; the rows below
    // expect Playing and Hosting to ask as a running game, so that starting phase counts as one.
    switch (place) {
    case Place::Home:
        break;
    // LobbyHost falls through to Lobby, so it gets the lobby phase and is also the host.
    case Place::LobbyHost:
        host = true;
        [[fallthrough]];
    case Place::Lobby:
        room.phase = QStringLiteral("lobby");
        break;
    // WatchingLobby falls through to Watching, so it is a watched room in the lobby phase.
    case Place::WatchingLobby:
        room.phase = QStringLiteral("lobby");
        [[fallthrough]];
    case Place::Watching:
        room.spectator = true;
        // The seat list leaves out p1, the seat that stands for `me`, so the user has no seat in
        // the room being watched.
        room.seats = {Seat{.id = "p2", .name = "Bo", .current = true}, Seat{.id = "p3", .name = "Cy"}};
        break;
    case Place::Hosting:
        host = true;
        break;
    case Place::Playing:
        break;
    case Place::Finished:
        room.phase = QStringLiteral("finished");
        break;
    }
    QJsonObject map = mapAs(room, me);
    // hostId is `me` for LobbyHost and Hosting and p2 (Bo) otherwise; in the watched rooms p2 is a
    // seated player, so someone else always hosts there.
    map.insert(QStringLiteral("hostId"), host ? me : QStringLiteral("p2"));
    return map;
}

} // namespace

// Lets QTest::addColumn<Place> and QFETCH carry the enum in the data rows.
Q_DECLARE_METATYPE(Place)

class TestPageLinks : public QObject {
    Q_OBJECT
private slots:
    // The expected texts are English unless a row sets another language.
    void initTestCase() { widgets_test::setLanguage(QStringLiteral("en")); }
    // Each page takes the links source once.
    void init() { DeepLinkSource::instance().resetForTesting(); }
    // Resets the link source and the language after each test too, so a waiting link or a language
    // set by one row does not reach the next test.
    void cleanup()
    {
        DeepLinkSource::instance().resetForTesting();
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    void startLinkWaitsForTheSavedSignIn_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("a saved user: joined when the restore ends") << true;
        QTest::newRow("nobody saved: waits for the next sign-in") << false;
    }
    // The initial link is set before the rig starts the page, so the page reads it as the link the
    // app was opened with; the code is upper-cased in the home form either way, "abcd" becoming
    // "ABCD".
    void startLinkWaitsForTheSavedSignIn()
    {
        QFETCH(bool, saved);
        page_test::PageRig rig;
        // Saved before the page starts, so the page's restore of the saved sign-in finds this
        // user.
        if (saved)
            AuthService::saveUser(*userOf(QStringLiteral("Google"), QStringLiteral("u-1")));
        DeepLinkSource::instance().setInitialLink(QUrl(QStringLiteral("vendral://invite/abcd")));
        QVERIFY(rig.start({.signedIn = false, .connect = false}));
        VendralPage& page = *rig.page;
        QCOMPARE(page.homeForm().roomCodeField(), QStringLiteral("ABCD"));

        // With a saved user the join goes out as soon as the restore ends, and nothing is left
        // pending.
        if (saved) {
            QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("ABCD"));
            QVERIFY(!page.links().pendingInvite());
            QVERIFY(page.links().joining());
            return;
        }
        // Without one, the code is kept as pending, the error line asks for a sign-in, and no
        // connection reaches the scripted server within 200 ms.
        QVERIFY(!page.links().joining());
        QCOMPARE(page.links().pendingInvite(), std::optional<QString>(QStringLiteral("ABCD")));
        QCOMPARE(errorLine(page), QStringLiteral("Please login first to enter room ABCD."));
        QVERIFY(!rig.peer.waitFor(QStringLiteral("connection"), 200));

        // The provider differs from anything saved; any sign-in sends the pending code and clears
        // it.
        page.session().signIn(answering(userOf(QStringLiteral("Apple"), QStringLiteral("a-1"))));
        QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("ABCD"));
        QVERIFY(!page.links().pendingInvite());
    }

    void laterLinkReplacesTheWaitingOne()
    {
        page_test::PageRig rig;
        DeepLinkSource::instance().setInitialLink(QUrl(QStringLiteral("vendral://invite/abcd")));
        QVERIFY(rig.start({.signedIn = false, .connect = false}));
        VendralPage& page = *rig.page;
        // Both the invite and the room path carry a code; EFGH replaces ABCD as the pending code,
        // in the form field and in the error line alike.
        DeepLinkSource::instance().deliver(QUrl(QStringLiteral("vendral://room/efgh")));
        QCOMPARE(page.links().pendingInvite(), std::optional<QString>(QStringLiteral("EFGH")));
        QCOMPARE(page.homeForm().roomCodeField(), QStringLiteral("EFGH"));
        QCOMPARE(errorLine(page), QStringLiteral("Please login first to enter room EFGH."));
        // A link without a code changes nothing.
        DeepLinkSource::instance().deliver(QUrl(QStringLiteral("vendral://invite")));
        QCOMPARE(page.links().pendingInvite(), std::optional<QString>(QStringLiteral("EFGH")));

        // Only the newest code is joined; the check after the request shows that no second
        // room:join came for ABCD.
        page.session().signIn(answering(userOf(QStringLiteral("Google"), QStringLiteral("u-1"))));
        QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("EFGH"));
        QVERIFY(!rig.received(QStringLiteral("room:join"))); // the first code is not joined too
    }

    void linkHandedOverDuringStartUpReachesThePage_data()
    {
        QTest::addColumn<bool>("updateDialog");
        QTest::newRow("over the splash") << false;
        QTest::newRow("over the update dialog") << true;
    }
    void linkHandedOverDuringStartUpReachesThePage()
    {
        QFETCH(bool, updateDialog);
        SettingsTestStore store;
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
        // A temporary folder gives a socket name that no other run shares, and listen must succeed
        // for the handover later on to reach this instance.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = folder.filePath(QStringLiteral("vendral-links"));
        SingleInstance running(name);
        QVERIFY(running.listen());
        // Routes what other starts hand over to the deep link source the page will read.
        forwardHandedLinks(running, DeepLinkSource::instance());

        // An optional update makes the start-up show the update dialog, which has a later button
        // to go on past it.
        std::optional<UpdateInfo> update;
        if (updateDialog)
            update = UpdateInfo{UpdateStatus::Optional, QStringLiteral("https://store.example.org/vendral"),
                                QStringLiteral("9.9.9")};
        VendralAppOptions options;
        // The app's update check answers at once with `update` (nullopt in the splash row).
        options.updateCheck = [update]() -> QCoro::Task<std::optional<UpdateInfo>> { co_return update; };
        VendralApp app(std::move(options));
        app.show();
        if (updateDialog) {
            // Ending the splash early brings up the update dialog, which is then the only route on
            // the modal stack.
            app.splash()->jumpTo(1.0);
            PAGE_TRY_VERIFY(ModalRouteStack::of(&app)->depth() == 1);
        }
        // No page exists yet, so the handed-over link has to wait in the source.
        QVERIFY(!app.page());

        // A second start hands its link over.
        QVERIFY(SingleInstance(name).handOver({QStringLiteral("vendral://invite/join42")}));
        PAGE_TRY_VERIFY(DeepLinkSource::instance().waitingLink().has_value());

        // Leaving the dialog or ending the splash is what lets the page be built and take the
        // waiting link.
        if (updateDialog) {
            auto* dialog = qobject_cast<UpdateDialog*>(ModalRouteStack::of(&app)->top()->content());
            QVERIFY(dialog);
            dialog->laterButton()->click();
        } else {
            app.splash()->jumpTo(1.0);
        }
        PAGE_TRY_VERIFY(app.page());
        VendralPage& page = *app.page();
        // The restore finds nobody saved, so the link stays pending behind a sign-in.
        PAGE_TRY_VERIFY(!page.session().checkingSavedLogin());
        QCOMPARE(page.links().pendingInvite(), std::optional<QString>(QStringLiteral("JOIN42")));
        QCOMPARE(page.homeForm().roomCodeField(), QStringLiteral("JOIN42"));
        QCOMPARE(errorLine(page), QStringLiteral("Please login first to enter room JOIN42."));
        // Once the page has taken the link, the source holds none.
        QVERIFY(!DeepLinkSource::instance().waitingLink());
    }

    // Links that cannot reach the page say so on its error line: the instance could not
    // listen (told before the page came), or a later start handed over something else.
    void lostLinksShowTheErrorLine_data()
    {
        QTest::addColumn<bool>("listens");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("cannot listen") << false << "en"
                                       << "Failed to open invite link.";
        QTest::newRow("cannot listen, Korean") << false << "ko"
                                               << "초대 링크를 열지 못했습니다.";
        QTest::newRow("handed over no link") << true << "en"
                                             << "Failed to open invite link.";
        QTest::newRow("handed over no link, Japanese") << true << "ja"
                                                       << "招待リンクを開けませんでした。";
        QTest::newRow("handed over no link, Chinese") << true << "zh"
                                                      << "无法打开邀请链接。";
    }
    void lostLinksShowTheErrorLine()
    {
        QFETCH(bool, listens);
        QFETCH(QString, language);
        QFETCH(QString, line);
        widgets_test::setLanguage(language);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A folder that is not there takes no socket.
        const QString name = folder.filePath(listens ? QStringLiteral("vendral-links")
                                                     : QStringLiteral("missing/vendral-links"));
        SingleInstance running(name);
        // listen fails where the folder is missing; the row's `listens` says which case is
        // expected.
        QCOMPARE(running.listen(), listens);
        forwardHandedLinks(running, DeepLinkSource::instance());

        // The page starts after the listen already failed, so the error has to be kept and shown
        // when the page comes.
        page_test::PageRig rig;
        QVERIFY(rig.start({.signedIn = false, .connect = false}));
        VendralPage& page = *rig.page;
        // With a listening instance the line starts empty, and only the handed-over text that is
        // not a link puts the error there.
        if (listens) {
            QCOMPARE(errorLine(page), QString());
            QVERIFY(SingleInstance(name).handOver({QStringLiteral("not a link at all")}));
        }
        // Retried, since the handed-over text arrives through the socket some time after handOver
        // returns.
        PAGE_TRY_COMPARE(errorLine(page), line);
        // A link that failed leaves no pending invite behind.
        QVERIFY(!page.links().pendingInvite());
    }

    // Leaving for a link's room asks only where the back arrow asks about a game of one's own.
    void inviteLeaveQuestionByPlace_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("question"); // a LeaveQuestion
        QTest::newRow("at home") << Place::Home << int(LeaveQuestion::None);
        QTest::newRow("in a lobby") << Place::Lobby << int(LeaveQuestion::None);
        QTest::newRow("hosting a lobby") << Place::LobbyHost << int(LeaveQuestion::None);
        QTest::newRow("watching a game") << Place::Watching << int(LeaveQuestion::None);
        QTest::newRow("watching a lobby") << Place::WatchingLobby << int(LeaveQuestion::None);
        QTest::newRow("in a finished game") << Place::Finished << int(LeaveQuestion::None);
        QTest::newRow("playing") << Place::Playing << int(LeaveQuestion::LeaveRunning);
        QTest::newRow("hosting a game") << Place::Hosting << int(LeaveQuestion::EndGameHost);
    }
    void inviteLeaveQuestionByPlace()
    {
        QFETCH(Place, place);
        QFETCH(int, question);
        const QString me = QStringLiteral("me-1");
        // At home there is no room, so a null room is passed.
        const RoomPtr room = place == Place::Home ? nullptr : RoomState::fromMap(roomAt(place, me), me);
        // Compared as ints, the way the column stores the LeaveQuestion.
        QCOMPARE(int(inviteLeaveQuestion(room.get(), me)), question);
    }

    // A link that comes while the user is in a room: it joins at once from the home screen, a
    // lobby, a watched room or a finished game (the server moves the user), and from a running
    // game of the user's own only after the back arrow's question and its yes.
    void linkWhileInARoom_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("title"); // of the question asked; empty: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("sentOnYes"); // before the join; empty: nothing
        QTest::newRow("at home") << Place::Home << QString() << QString() << false << QString();
        QTest::newRow("in a lobby") << Place::Lobby << QString() << QString() << false << QString();
        QTest::newRow("watching a game") << Place::Watching << QString() << QString() << false << QString();
        QTest::newRow("watching a lobby")
            << Place::WatchingLobby << QString() << QString() << false << QString();
        QTest::newRow("in a finished game")
            << Place::Finished << QString() << QString() << false << QString();
        const QString running =
            QStringLiteral("If you leave, a bot will play in your place. Do you want to leave?");
        QTest::newRow("playing, no") << Place::Playing << "Leave Game" << running << false << QString();
        QTest::newRow("playing, yes") << Place::Playing << "Leave Game" << running << true << "room:leave";
        const QString host = QStringLiteral("End the game and return all players to the lobby?");
        QTest::newRow("hosting, no") << Place::Hosting << "End Game" << host << false << QString();
        QTest::newRow("hosting, yes") << Place::Hosting << "End Game" << host << true << "room:return-lobby";
    }
    void linkWhileInARoom()
    {
        QFETCH(Place, place);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, yes);
        QFETCH(QString, sentOnYes);
        // Signed in and connected, so a join can be sent at once.
        page_test::PageRig rig({.signedIn = true, .connect = true});
        QVERIFY(rig.ok);
        VendralPage& page = *rig.page;
        // The room arrives as a server update, and the test waits until the client holds it.
        if (place != Place::Home) {
            rig.emitEvent(QStringLiteral("room:update"), roomAt(place, rig.me));
            PAGE_TRY_VERIFY(page.client().room());
        }
        // Kept so that after a no the room can be checked to be the very same object.
        const RoomPtr before = page.client().room();
        // The result of a finished game opens first; a link never answers for it.
        const int dialogsBefore = place == Place::Finished ? 1 : 0;
        PAGE_TRY_COMPARE(rig.depth(), dialogsBefore);

        DeepLinkSource::instance().deliver(QUrl(QStringLiteral("vendral://invite/abcd")));
        // The form shows the code even when a question stands before the join.
        QCOMPARE(page.homeForm().roomCodeField(), QStringLiteral("ABCD"));
        if (title.isEmpty()) {
            QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("ABCD"));
            // Joining at once adds no dialog to the ones already shown.
            QCOMPARE(rig.depth(), dialogsBefore);
            QVERIFY(!rig.received(QStringLiteral("room:leave")));
            return;
        }
        // The question is the topmost modal route.
        auto* question = rig.top<ConfirmDialog>();
        QVERIFY(question);
        QCOMPARE(question->titleLabel()->text(), title);
        // The dialog's labels must read the title and then the message, and nothing else.
        QStringList texts;
        for (const ElidedLabel* label : question->findChildren<ElidedLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{title, message}));
        // Nothing is joined while the question is open.
        QVERIFY(!rig.received(QStringLiteral("room:join")));
        // The file name comes from the data tag, so "playing, no" is saved as
        // "link_asks_playing_no".
        widgets_test::savePng(&page, QStringLiteral("page_links"),
                              QStringLiteral("link_asks_") + QString::fromLatin1(QTest::currentDataTag())
                                                                 .replace(QLatin1Char(' '), QLatin1Char('_'))
                                                                 .remove(QLatin1Char(',')));
        if (!yes) {
            question->cancelButton()->click();
            PAGE_TRY_COMPARE(rig.depth(), 0);
            QTest::qWait(20); // the question's opener resumes
            QVERIFY(!rig.received(QStringLiteral("room:join")));
            QVERIFY(!rig.received(QStringLiteral("room:leave")));
            QVERIFY(!rig.received(QStringLiteral("room:return-lobby")));
            // After a no, the user stays in the same room and no join is under way.
            QCOMPARE(page.client().room(), before);
            QVERIFY(!page.links().joining());
            return;
        }
        question->confirmButton()->click();
        // The yes first sends room:leave for a player or room:return-lobby for the host, and only
        // then the join.
        QVERIFY(rig.request(sentOnYes));
        QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("ABCD"));
        // The page remembers the code it is joining, ABCD here.
        QVERIFY(page.links().joining());
        QCOMPARE(page.links().joiningCode(), QStringLiteral("ABCD"));
        if (sentOnYes == QStringLiteral("room:leave")) {
            // Out of the game, the joining veil stands until the friend's room comes.
            QVERIFY(!page.client().room());
            PAGE_TRY_VERIFY(page.joiningOverlay()->isVisible());
            widgets_test::savePng(&page, QStringLiteral("page_links"),
                                  QStringLiteral("joining_after_leaving"));
        }
    }

    // The question goes with the game it asked about: when the room goes under it, the link is
    // joined from where the session is; a link that comes while it is asked is the one a yes
    // joins.
    void questionWhileTheRoomChanges_data()
    {
        QTest::addColumn<bool>("roomCloses");
        QTest::newRow("the server closes the room") << true;
        QTest::newRow("a second link, then yes") << false;
    }
    void questionWhileTheRoomChanges()
    {
        QFETCH(bool, roomCloses);
        page_test::PageRig rig({.signedIn = true, .connect = true});
        QVERIFY(rig.ok);
        VendralPage& page = *rig.page;
        // A running game where the user plays, so the link asks the leave question.
        rig.emitEvent(QStringLiteral("room:update"), roomAt(Place::Playing, rig.me));
        PAGE_TRY_VERIFY(page.client().room());
        DeepLinkSource::instance().deliver(QUrl(QStringLiteral("vendral://invite/abcd")));
        auto* question = rig.top<ConfirmDialog>();
        QVERIFY(question);
        if (roomCloses) {
            // A null room update is the server closing the room; the question closes with it and
            // the link is joined at once, without any room:leave.
            rig.emitEvent(QStringLiteral("room:update"), QJsonValue());
            QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("ABCD"));
            QCOMPARE(rig.depth(), 0);
            QVERIFY(!rig.received(QStringLiteral("room:leave")));
            return;
        }
        // A second link while the question is open replaces the code in the form and adds no
        // second question.
        DeepLinkSource::instance().deliver(QUrl(QStringLiteral("vendral://room/efgh")));
        QCOMPARE(page.homeForm().roomCodeField(), QStringLiteral("EFGH"));
        QCOMPARE(rig.depth(), 1); // one question for both
        // The yes leaves the game and joins EFGH, the newest code; no room:join for ABCD follows.
        question->confirmButton()->click();
        QVERIFY(rig.request(QStringLiteral("room:leave")));
        QCOMPARE(roomCodeOf(rig.request(QStringLiteral("room:join"))), QStringLiteral("EFGH"));
        QVERIFY(!rig.received(QStringLiteral("room:join")));
        QCOMPARE(rig.depth(), 0);
    }

    void signInTapWhileBusyDoesNothing_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::newRow("while the saved sign-in is restored") << true;
        QTest::newRow("while a sign-in runs") << false;
    }
    void signInTapWhileBusyDoesNothing()
    {
        QFETCH(bool, restoring);
        // A page on its own, without the rig, over settings kept for this test only, so no user is
        // saved.
        SettingsTestStore store;
        VendralPage page;
        // Counts how often the second provider is actually asked.
        int asked = 0;
        PageSession::SignInProvider counting = [&asked]() -> QCoro::Task<SignedInUserPtr> {
            ++asked;
            co_return userOf(QStringLiteral("Google"), QStringLiteral("u-2"));
        };
        // During the restore a tap is dropped rather than queued: the provider is never called,
        // and with nobody saved no user results.
        if (restoring) {
            // The restore ends on the page's first turn of the event loop.
            QVERIFY(page.session().checkingSavedLogin());
            page.session().signIn(counting);
            PAGE_TRY_VERIFY(!page.session().checkingSavedLogin());
            QCOMPARE(asked, 0);
            QVERIFY(!page.session().signingIn());
            QVERIFY(!page.session().user());
            return;
        }
        PAGE_TRY_VERIFY(!page.session().checkingSavedLogin());
        // The timer keeps the first sign-in open until it fires.
        QTimer answer;
        answer.setSingleShot(true);
        PageSession::SignInProvider slow = [&answer]() -> QCoro::Task<SignedInUserPtr> {
            co_await qCoro(&answer, &QTimer::timeout);
            co_return userOf(QStringLiteral("Apple"), QStringLiteral("a-1"));
        };
        page.session().signIn(slow);
        QVERIFY(page.session().signingIn());
        // A second tap while the first sign-in runs is ignored.
        page.session().signIn(counting);
        QCOMPARE(asked, 0);
        // Fires on the next turn of the event loop and lets the first sign-in finish.
        answer.start(0);
        PAGE_TRY_VERIFY(!page.session().signingIn());
        // The user is the one from the first provider; the second one never ran.
        QCOMPARE(page.session().user()->id(), QStringLiteral("a-1"));
    }

    void signOut_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("initFailure");
        QTest::addColumn<QString>("signOutFailure");
        QTest::addColumn<int>("signOuts");
        QTest::addColumn<QString>("error"); // the error line afterwards, empty: none
        // The rows run from Apple, which has no provider sign-out, through a Google sign-out that
        // works, one that fails, and one where the Google client cannot be set up; signOuts counts
        // calls to the scripted client.
        QTest::newRow("Apple: no provider sign-out") << "Apple" << QString() << QString() << 0 << QString();
        QTest::newRow("Google") << "Google" << QString() << QString() << 1 << QString();
        QTest::newRow("Google, the sign-out fails")
            << "Google" << QString() << "network down" << 1 << "Error occurred during logout: network down";
        QTest::newRow("Google, no account client here")
            << "Google"
            << "no Google client" << QString() << 0 << "Error occurred during logout: no Google client";
    }
    void signOut()
    {
        QFETCH(QString, provider);
        QFETCH(QString, initFailure);
        QFETCH(QString, signOutFailure);
        QFETCH(int, signOuts);
        QFETCH(QString, error);
        page_test::PageRig rig({.signedIn = true, .connect = true});
        QVERIFY(rig.ok);
        VendralPage& page = *rig.page;
        const SignedInUserPtr user = userOf(provider, QStringLiteral("u-1"));
        // The user is both in the session and saved, so signing out has to clear both.
        page.session().setUser(user);
        AuthService::saveUser(*user);
        // The scripted client fails at set-up or at sign-out with the given messages, or succeeds
        // where these are empty.
        ScriptedGoogleClient google;
        google.initFailure = initFailure.toStdString();
        google.signOutFailure = signOutFailure.toStdString();
        page.authService().setGoogleAccountClient(&google);

        page.session().signOut();
        // Apple never reaches the Google client, and a client that fails at set-up is never asked
        // to sign out.
        QCOMPARE(google.signOuts, signOuts);
        // Signed out in every case: forgotten, and the session closed.
        QVERIFY(!page.session().user());
        QVERIFY(!page.authService().restoreSavedUser());
        QVERIFY(!page.client().myPlayerId());
        // Closing the session shows as a disconnect at the scripted server.
        QVERIFY(rig.peer.waitFor(QStringLiteral("disconnect"), 5000));
        QCOMPARE(errorLine(page), error);
        // Detaches the scripted client before it goes: `google` is declared after the rig and so
        // is destroyed before the page.
        page.authService().setGoogleAccountClient(nullptr);
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test.
QTEST_MAIN(TestPageLinks)
#include "tst_page_links.moc"
