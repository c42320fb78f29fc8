// The social screens inside the real main page, over the scripted game server: the
// settings menu's entries, account deletion, the profile save, also while disconnected,
// chat from the lobby drawer and the notice of an incoming line.

#include "app/page/page_chat.h"
#include "app/page/page_public_rooms.h"
#include "app/page/page_social.h"
#include "app/vendral_page.h"
#include "models/server_text.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "support/page_rig.h"
#include "support/socketio_peer_process.h"
#include "support/widgets_test_support.h"
#include "widgets/frame/chat_button.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/styled_text_field.h"
#include "widgets/social/animated_chat_badge.h"
#include "widgets/social/chat_drawers.h"
#include "widgets/social/chat_messages_model.h"
#include "widgets/social/chat_panel.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/profile_edit_dialog.h"
#include "widgets/social/public_rooms_section.h"
#include "widgets/social/ranking_screen.h"
#include "widgets/social/settings_action_tile.h"
#include "widgets/social/settings_menu.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace widgets_test;

namespace {

// The page signed in, connected unless asked not to be.
class PageRig : public page_test::PageRig {
public:
    explicit PageRig(bool connect = true)
        : page_test::PageRig({.signedIn = true, .connect = connect, .instantTransitions = true})
    {
    }

    // Pushes a room in `phase` with this user as its host and `chatLines` lines of chat,
    // "hi <firstLine>" and on (a full chat that moved on starts later).
    void pushRoom(const QString& phase, int chatLines = 1, int firstLine = 0)
    {
        const QString me = *page->client().myPlayerId();
        QJsonArray chat;
        for (int i = firstLine; i < firstLine + chatLines; ++i)
            chat.append(QJsonObject{{"playerId", "x"}, {"name", "Bo"}, {"text", QString("hi %1").arg(i)}});
        emitEvent(
            "room:update",
            QJsonObject{{"roomCode", "ROOM1"},
                        {"phase", phase},
                        {"hostId", me},
                        {"players", QJsonArray{QJsonObject{{"id", me}, {"name", "Ana"}, {"isHost", true}},
                                               QJsonObject{{"id", "x"}, {"name", "Bo"}}}},
                        {"chat", chat}});
    }
    SettingsMenu* openSettings()
    {
        page->social().showSettings();
        return waitForChild<SettingsMenu>();
    }
};

QCoro::Task<> noPracticeGame()
{
    co_return;
}

// Whether a widget of class `className` is shown anywhere under `root`.
bool showsWidgetOf(QWidget* root, const QString& className)
{
    for (QWidget* w : root->findChildren<QWidget*>())
        if (QString::fromLatin1(w->metaObject()->className()) == className && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestPageSocial : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLanguage("en"); }

    // Each entry of the menu opens its own screen over the page; the practice game starts
    // with the page as its window.
    void settingsEntriesOpenTheirScreens_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("request");
        QTest::newRow("inbox") << int(SettingsMenuAction::Inbox) << "NotesInboxSheet"
                               << "note:list";
        QTest::newRow("friends") << int(SettingsMenuAction::Friends) << "FriendsManagementSheet"
                                 << "friend:list";
        QTest::newRow("about") << int(SettingsMenuAction::About) << "AboutDialog" << QString();
        QTest::newRow("guide") << int(SettingsMenuAction::Guide) << "TutorialScreen" << QString();
        QTest::newRow("practice game") << int(SettingsMenuAction::PracticeGame) << QString() << QString();
    }
    void settingsEntriesOpenTheirScreens()
    {
        QFETCH(int, action);
        QFETCH(QString, opens);
        QFETCH(QString, request);
        PageRig rig;
        QVERIFY(rig.ok);
        QPointer<QWidget> practiceWindow;
        int practiceStarts = 0;
        rig.page->setPracticeGame([&practiceWindow, &practiceStarts](QWidget* context) {
            practiceWindow = context;
            ++practiceStarts;
            return noPracticeGame();
        });
        SettingsMenu* menu = rig.openSettings();
        QVERIFY(menu);
        QVERIFY(menu->tile(SettingsMenuAction(action)));
        QTest::mouseClick(menu->tile(SettingsMenuAction(action)), Qt::LeftButton);
        PAGE_TRY_VERIFY(!rig.page->findChild<SettingsMenu*>());
        if (opens.isEmpty()) {
            PAGE_TRY_COMPARE(practiceStarts, 1);
            QCOMPARE(practiceWindow.data(), static_cast<QWidget*>(rig.page.get()));
            return;
        }
        QTRY_VERIFY2(showsWidgetOf(rig.page.get(), opens), qPrintable(opens));
        if (!request.isEmpty())
            QVERIFY(rig.request(request));
        QCOMPARE(practiceStarts, 0);
    }

    void deleteAccountAfterConfirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("delete") << true;
        QTest::newRow("cancel sends nothing") << false;
    }
    void deleteAccountAfterConfirmation()
    {
        QFETCH(bool, confirm);
        PageRig rig;
        QVERIFY(rig.ok);
        SettingsMenu* menu = rig.openSettings();
        QVERIFY(menu);
        QTest::mouseClick(menu->tile(SettingsMenuAction::DeleteAccount), Qt::LeftButton);
        auto* dialog = rig.waitForChild<ConfirmDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (confirm) {
            QVERIFY(rig.request("account:delete"));
            rig.emitEvent("account:deleted", QJsonValue());
            PAGE_TRY_COMPARE(rig.page->session().user(), SignedInUserPtr());
        } else {
            QTest::qWait(200);
            QVERIFY(!rig.sawRequest("account:delete"));
            QVERIFY(rig.page->session().user());
        }
    }

    void profileSavedWhenConnected()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        SettingsMenu* menu = rig.openSettings();
        QTest::mouseClick(menu->tile(SettingsMenuAction::EditProfile), Qt::LeftButton);
        auto* dialog = rig.waitForChild<ProfileEditDialog>();
        QVERIFY(dialog);
        dialog->nameField()->lineEdit()->setText(QStringLiteral("  Anabel "));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        const auto update = rig.request("profile:update");
        QVERIFY(update);
        QCOMPARE(update->value("name").toString(), QStringLiteral("Anabel"));
        QVERIFY(update->value("photoUrl").isNull());
        QCOMPARE(rig.page->session().user()->playerName(), QStringLiteral("Anabel"));
        PAGE_TRY_COMPARE(rig.noticeMessage(), QStringLiteral("Profile saved."));
    }

    // Saved while there is no connection: the saved user takes the change at once, and the
    // next handshake carries it to the server.
    void profileSavedWhileDisconnectedReachesTheNextConnection()
    {
        PageRig rig(false);
        QVERIFY(rig.ok);
        SettingsMenu* menu = rig.openSettings();
        QTest::mouseClick(menu->tile(SettingsMenuAction::EditProfile), Qt::LeftButton);
        auto* dialog = rig.waitForChild<ProfileEditDialog>();
        QVERIFY(dialog);
        dialog->nameField()->lineEdit()->setText(QStringLiteral("Newname"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        PAGE_TRY_COMPARE(rig.noticeMessage(), QStringLiteral("Profile saved."));
        QCOMPARE(rig.page->session().user()->playerName(), QStringLiteral("Newname"));
        QVERIFY(!rig.request("profile:update", 200));
        auto connected = rig.page->session().connectSignedInUser();
        const auto connection = rig.peer.waitFor(QStringLiteral("connection"));
        QVERIFY(connection);
        QCOMPARE(connection->value("query").toObject().value("name").toString(), QStringLiteral("Newname"));
        PAGE_TRY_VERIFY(connected.isReady());
    }

    void publicRoomsFetchIsSingleFlight()
    {
        PageRig rig(false);
        QVERIFY(rig.ok);
        SocketIoPeerProcess web(QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js"));
        QVERIFY(web.start());
        QVERIFY(Endpoints::setServiceUrlOverride(web.url()));
        QVERIFY(web.request("answer", {{"path", "/rooms"},
                                       {"status", 200},
                                       {"headDelayMs", 400},
                                       {"rawBody", "{\"rooms\":[{\"roomCode\":\"R1\",\"canJoin\":true},"
                                                   "{\"roomCode\":\"R2\"}]}"}}));
        PAGE_TRY_VERIFY(!rig.page->publicRooms().loading());
        web.clearReports();
        QVERIFY(rig.page->publicRooms().rooms().isEmpty());
        rig.page->refreshPublicRooms();
        QVERIFY(rig.page->publicRooms().loading());
        rig.page->refreshPublicRooms(); // dropped while the first waits
        QVERIFY(web.waitFor("rooms"));
        PAGE_TRY_VERIFY(!rig.page->publicRooms().loading());
        QCOMPARE(rig.page->publicRooms().rooms().size(), 1);
        QCOMPARE(web.reports("rooms").size(), 1); // no second request
        // A refused answer keeps the list.
        QVERIFY(web.request("answer", {{"path", "/rooms"}, {"status", 500}, {"rawBody", "{}"}}));
        rig.page->refreshPublicRooms();
        QVERIFY(web.waitFor("rooms"));
        PAGE_TRY_VERIFY(!rig.page->publicRooms().loading());
        QCOMPARE(rig.page->publicRooms().rooms().size(), 1);
        web.stop();
    }

    // The page's size factor reaches both sections, and follows a resize of the window:
    // 1.35 when the body's shorter side is 900 or more.
    void publicRoomsTakeThePageScale()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        SocketIoPeerProcess web(QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js"));
        QVERIFY(web.start());
        QVERIFY(Endpoints::setServiceUrlOverride(web.url()));
        QVERIFY(
            web.request("answer", {{"path", "/rooms"},
                                   {"status", 200},
                                   {"rawBody", "{\"rooms\":[{\"roomCode\":\"OTHER\",\"canJoin\":true}]}"}}));
        // A fetch already on its way (the sign-in's) would drop this one.
        PAGE_TRY_VERIFY(!rig.page->publicRooms().loading());
        rig.page->refreshPublicRooms();
        PAGE_TRY_COMPARE(rig.page->publicRooms().rooms().size(), 1);
        rig.page->resize(1000, 950);
        rig.page->client().setLocalError(QStringLiteral("rebuild"));
        PublicRoomsSection* home = nullptr;
        PAGE_TRY_VERIFY((home = rig.page->findChild<PublicRoomsSection*>("homePublicRooms")) != nullptr);
        PAGE_TRY_COMPARE(home->scale(), 1.35);
        rig.page->client().clearLocalError();
        // The column around it makes room for the larger rows.
        PAGE_TRY_COMPARE(home->height(), home->heightForWidth(home->width()));
        savePng(rig.page.get(), "app", "home_public_rooms_large");
        rig.page->resize(1000, 760);
        QCOMPARE(home->scale(), 1.0);

        const QString me = *rig.page->client().myPlayerId();
        rig.emitEvent(
            "room:update",
            QJsonObject{{"roomCode", "ROOM1"},
                        {"phase", "lobby"},
                        {"hostId", me},
                        {"players", QJsonArray{QJsonObject{{"id", me}, {"name", "Ana"}, {"isHost", true}}}}});
        PAGE_TRY_VERIFY(rig.page->client().room());
        PublicRoomsSection* lobby = nullptr;
        PAGE_TRY_VERIFY((lobby = rig.page->findChild<PublicRoomsSection*>("lobbyPublicRooms")) != nullptr);
        PAGE_TRY_VERIFY(lobby->isVisible());
        QCOMPARE(lobby->scale(), 1.0);
        QCOMPARE(lobby->rowSubtitles(), QStringList{isolatedRun("OTHER") + " · 0/5"});
        rig.page->resize(1000, 950);
        QCOMPARE(lobby->scale(), 1.35);
        QVERIFY(QFontInfo(lobby->titleLabel()->textFont()).pixelSize() > 16);
        savePng(rig.page.get(), "app", "lobby_public_rooms_large");
    }

    // A list that cannot be read is said so on the home screen, not passed off as no rooms;
    // the next good answer brings the usual line back.
    void unreadableRoomsListIsSaidSo()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        SocketIoPeerProcess web(QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js"));
        QVERIFY(web.start());
        QVERIFY(Endpoints::setServiceUrlOverride(web.url()));
        QVERIFY(
            web.request("answer", {{"path", "/rooms"}, {"status", 200}, {"rawBody", "<html>busy</html>"}}));
        PAGE_TRY_VERIFY(!rig.page->publicRooms().loading());
        rig.page->refreshPublicRooms();
        PAGE_TRY_VERIFY(rig.page->publicRooms().lastFetchFailed());
        PublicRoomsSection* home = nullptr;
        PAGE_TRY_VERIFY((home = rig.page->findChild<PublicRoomsSection*>("homePublicRooms")) != nullptr);
        PAGE_TRY_COMPARE(home->emptyText(), QStringLiteral("The public rooms list could not be read."));
        savePng(rig.page.get(), "app", "home_public_rooms_unreadable");

        QVERIFY(web.request("answer", {{"path", "/rooms"}, {"status", 200}, {"rawBody", "{\"rooms\":[]}"}}));
        rig.page->refreshPublicRooms();
        PAGE_TRY_VERIFY(!rig.page->publicRooms().lastFetchFailed());
        PAGE_TRY_COMPARE(home->emptyText(), QStringLiteral("No open public rooms right now."));
        web.stop();
    }

    // A server line of megabytes is cut before the home screen lays it out.
    void hugeErrorLineIsCutBeforeLayout()
    {
        PageRig rig(false);
        QVERIFY(rig.ok);
        QElapsedTimer timer;
        timer.start();
        rig.page->client().setLocalError(QString(8 * 1024 * 1024, QLatin1Char('x')) +
                                         QStringLiteral("\nsecond"));
        auto* home = rig.page->findChild<HomeScreen*>();
        QVERIFY(home);
        PAGE_TRY_VERIFY(home->controls()->errorLabel()->isVisible());
        const QString shown = home->controls()->errorLabel()->text();
        QCOMPARE(shown.size(), 300);
        QVERIFY(!shown.contains(QLatin1Char('\n')));
        qInfo("8 MB line shown in %lld ms", timer.elapsed());
    }

    void rankingsAsAGuest()
    {
        PageRig rig(false);
        QVERIFY(rig.ok);
        rig.page->session().setUser(nullptr);
        rig.page->social().showRankings();
        const auto connection = rig.peer.waitFor(QStringLiteral("connection"));
        QVERIFY(connection);
        QVERIFY2(QJsonDocument(connection->value("query").toObject()).toJson().contains("Wanderer"),
                 "the guest name of the language");
        QVERIFY(rig.request("ranking:get"));
        QVERIFY(rig.waitForChild<RankingScreen>());
        rig.emitEvent("ranking:list",
                      QJsonArray{QJsonObject{{"playerName", "Mia"}, {"gamesPlayed", 3}, {"wins", 2}}});
        PAGE_TRY_COMPARE(rig.page->findChild<RankingScreen*>()->model(0)->rowCount(), 1);
    }

    void chatFromTheLobbyDrawer()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        const QString me = *rig.page->client().myPlayerId();
        rig.emitEvent(
            "room:update",
            QJsonObject{
                {"roomCode", "ROOM1"},
                {"phase", "lobby"},
                {"hostId", me},
                {"players", QJsonArray{QJsonObject{{"id", me}, {"name", "Ana"}, {"isHost", true}}}},
                {"chat", QJsonArray{QJsonObject{{"playerId", "x"}, {"name", "Bo"}, {"text", "hi"}}}}});
        PAGE_TRY_VERIFY(rig.page->client().room());
        rig.page->openEndDrawer();
        auto* drawer = rig.waitForChild<ChatDrawerContent>();
        QVERIFY(drawer);
        drawer->panel()->input()->setText(QStringLiteral("  hello there "));
        drawer->panel()->send(true);
        QCOMPARE(rig.request("chat:send")->value("text").toString(), QStringLiteral("hello there"));
    }

    // A line arriving while the chat is hidden shows a notice with the sender's name; its
    // button opens the drawer at the chat, also when the game log was the chosen tab.
    void incomingLineNoticeOpensTheChat_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("lobby") << "lobby";
        QTest::newRow("game, log tab chosen") << "playing";
    }
    void incomingLineNoticeOpensTheChat()
    {
        QFETCH(QString, phase);
        PageRig rig;
        QVERIFY(rig.ok);
        rig.pushRoom(phase, 1);
        PAGE_TRY_VERIFY(rig.page->client().room());
        if (phase != "lobby")
            rig.page->onGameDrawerTabChanged(1);
        rig.pushRoom(phase, 2);
        PAGE_TRY_VERIFY(rig.noticeButton("Chat"));
        QCOMPARE(rig.notice()->title().value_or(QString()), QStringLiteral("Bo"));
        QVERIFY(!rig.page->isEndDrawerOpen());
        rig.noticeButton("Chat")->click();
        PAGE_TRY_VERIFY(rig.page->isEndDrawerOpen());
        QCOMPARE(rig.page->chat().drawerTab(), 0);
        if (phase == "lobby") {
            PAGE_TRY_VERIFY(qobject_cast<ChatDrawerContent*>(rig.page->endDrawer()->content()));
        } else {
            auto* game = rig.waitForChild<GameLogChatDrawerContent>();
            QVERIFY(game);
            QCOMPARE(game->currentTab(), 0);
        }
        PAGE_TRY_VERIFY(!rig.notice());
    }

    // The server keeps the newest 1,000 lines, so a full chat keeps its length while
    // messages arrive: each still brings its notice and a count on the chat button, the
    // same chat again brings neither, and the open drawer shows the newest line.
    void fullChatStillAnnouncesNewLines_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("lobby") << "lobby";
        QTest::newRow("game, log tab chosen") << "playing";
    }
    void fullChatStillAnnouncesNewLines()
    {
        QFETCH(QString, phase);
        PageRig rig;
        QVERIFY(rig.ok);
        rig.pushRoom(phase, 999);
        PAGE_TRY_VERIFY(rig.page->client().room());
        AnimatedChatBadge* badge = rig.page->chatBadge();
        QCOMPARE(badge->count(), 99); // a room entered: its lines are unread, not announced
        QVERIFY(!rig.notice());
        rig.page->openEndDrawer();
        PAGE_TRY_VERIFY(rig.page->isEndDrawerOpen());
        QCOMPARE(badge->count(), 0);
        if (phase != "lobby")
            rig.page->onGameDrawerTabChanged(1);
        else
            rig.page->closeEndDrawer();
        PAGE_TRY_VERIFY(!rig.page->isChatVisible(*rig.page->client().room()));
        // The 1,000th line, then the 1,001st and the 1,002nd in one room state.
        struct Arrival {
            int first;
            int count;
            QString newest;
        };
        const QList<Arrival> arrivals{{0, 1000, "hi 999"}, {2, 1000, "hi 1001"}};
        int unread = 0;
        for (const Arrival& a : arrivals) {
            rig.pushRoom(phase, a.count, a.first);
            PAGE_TRY_COMPARE(rig.noticeMessage(), a.newest);
            unread += a.first == 0 ? 1 : 2;
            QCOMPARE(badge->count(), unread);
            AppSnackBar::hideCurrent(rig.page.get());
            PAGE_TRY_VERIFY(!rig.notice());
        }
        // A reconnect resends the same chat: no notice, the count stays.
        rig.pushRoom(phase, 1000, 2);
        QTest::qWait(300);
        QVERIFY(!rig.notice());
        QCOMPARE(badge->count(), unread);
        // The chat in view counts as read and follows the full chat.
        if (phase != "lobby")
            rig.page->onGameDrawerTabChanged(0);
        else
            rig.page->openEndDrawer();
        PAGE_TRY_COMPARE(badge->count(), 0);
        rig.pushRoom(phase, 1000, 3);
        ChatPanel* panel = nullptr;
        PAGE_TRY_VERIFY((panel = rig.page->endDrawer()->content()->findChild<ChatPanel*>()));
        const auto lastText = [panel] {
            const QAbstractItemModel* model = panel->model();
            return model->index(model->rowCount() - 1, 0).data().toString();
        };
        PAGE_TRY_COMPARE(lastText(), QStringLiteral("hi 1002"));
        QCOMPARE(panel->model()->rowCount(), 1000);
        QCOMPARE(badge->count(), 0);
        QTest::qWait(300);
        QVERIFY(!rig.notice());
    }

    // The chat while the connection is down, the drawer that follows the phase, the chat
    // button under the drawer with its badge, and the leave questions.
    void chatNotSentWhileTheConnectionIsDown()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        rig.pushRoom("lobby");
        PAGE_TRY_VERIFY(rig.page->client().room());
        rig.page->openEndDrawer();
        auto* drawer = rig.waitForChild<ChatDrawerContent>();
        QVERIFY(drawer);
        rig.peer.send(QJsonObject{{"cmd", "holdConnect"}, {"on", true}});
        rig.peer.send(QJsonObject{{"cmd", "drop"}});
        PAGE_TRY_VERIFY(!rig.page->sessionConnected());
        drawer = rig.page->findChild<ChatDrawerContent*>();
        QVERIFY2(drawer, "the drawer stays while the connection comes back");
        drawer->panel()->input()->setText(QStringLiteral("still here?"));
        drawer->panel()->send(true);
        QCOMPARE(drawer->panel()->input()->text(), QStringLiteral("still here?"));
        QCOMPARE(drawer->panel()->errorText(), chatNotSentLine(AppLocalizations::of()));
        QVERIFY(!rig.request("chat:send", 300));
    }

    // The open drawer changes its kind with the phase: the lobby's chat becomes chat and
    // game log when the game starts, and back.
    void drawerFollowsThePhase()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        rig.pushRoom("lobby");
        PAGE_TRY_VERIFY(rig.page->client().room());
        rig.page->openEndDrawer();
        QVERIFY(rig.waitForChild<ChatDrawerContent>());
        rig.pushRoom("playing");
        PAGE_TRY_VERIFY(rig.page->findChild<GameLogChatDrawerContent*>());
        QVERIFY(rig.page->endDrawer()->isOpen());
        auto* game = rig.page->findChild<GameLogChatDrawerContent*>();
        QCOMPARE(rig.page->endDrawer()->content(), game);
        QCOMPARE(game->currentTab(), 0);
        game->selectTab(1);
        PAGE_TRY_COMPARE(rig.page->chat().drawerTab(), 1);
        rig.pushRoom("lobby");
        PAGE_TRY_VERIFY(qobject_cast<ChatDrawerContent*>(rig.page->endDrawer()->content()));
        QVERIFY(rig.page->endDrawer()->isOpen());
        PAGE_TRY_VERIFY(!rig.page->findChild<GameLogChatDrawerContent*>());
    }

    // The chat button sits in the unread badge and stays under an open drawer, whatever
    // rebuilds happen while it is open. The badge comes with the room: a room entered shows
    // the count of the lines it brings at rest, as a room entered again does; a line that
    // arrives then pops it.
    void chatButtonUnderTheDrawer()
    {
        PageRig rig;
        QVERIFY(rig.ok);
        AnimationDriver::instance().setInstant(false); // the badge's pop in its own time
        rig.pushRoom("playing", 3);
        PAGE_TRY_VERIFY(rig.page->client().room());
        AnimatedChatBadge* badge = rig.page->chatBadge();
        QVERIFY(badge);
        PAGE_TRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->child(), rig.page->chatButton());
        QCOMPARE(badge->count(), 3);
        QVERIFY(!badge->popping());
        rig.pushRoom("playing", 4);
        PAGE_TRY_COMPARE(badge->count(), 4);
        QVERIFY(badge->popping());
        PAGE_TRY_VERIFY(!badge->popping());
        AppSnackBar::hideCurrent(rig.page.get()); // the line's notice
        PAGE_TRY_VERIFY(!rig.notice());
        rig.page->client().leaveRoom();
        PAGE_TRY_VERIFY(!rig.page->client().room());
        QVERIFY(!badge->isVisible());
        rig.pushRoom("playing", 5);
        PAGE_TRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->count(), 5);
        QVERIFY(!badge->popping());
        AnimationDriver::instance().setInstant(true);
        savePng(badge, "app", "chat_button_badge");
        rig.page->openEndDrawer();
        auto* drawer = rig.waitForChild<GameLogChatDrawerContent>();
        QVERIFY(drawer);
        QCOMPARE(drawer->currentTab(), 0);
        rig.pushRoom("playing", 6); // a rebuild while the drawer is open
        PAGE_TRY_COMPARE(drawer->panel()->model()->rowCount(), 6);
        QCOMPARE(badge->count(), 0); // the chat is in view
        QWidget* page = rig.page.get();
        const QPoint fab = badge->mapTo(page, badge->rect().center());
        QWidget* top = page->childAt(fab);
        QString chain;
        for (QWidget* w = top; w; w = w->parentWidget())
            chain += QString::fromLatin1(w->metaObject()->className()) + "/" + w->objectName() + " < ";
        QVERIFY2(top && rig.page->endDrawer()->isAncestorOf(top), qPrintable(chain));
        savePng(page, "app", "drawer_over_chat_button");
        rig.page->closeEndDrawer();
        PAGE_TRY_VERIFY(!rig.page->endDrawer()->isShown());
        QCOMPARE(page->childAt(fab) == rig.page->chatButton() || badge->isAncestorOf(page->childAt(fab)),
                 true);
    }

    // The page's leave and exit questions: a brown confirm button and a title at 700.
    void leaveQuestionsLook_data()
    {
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("switchRoom");
        QTest::addColumn<QString>("title");
        QTest::newRow("exit the app") << false << false << "Exit App";
        QTest::newRow("leave the lobby") << true << false << "Leave Lobby";
        QTest::newRow("switch rooms") << true << true << "Switch to another open room";
    }
    void leaveQuestionsLook()
    {
        QFETCH(bool, inRoom);
        QFETCH(bool, switchRoom);
        QFETCH(QString, title);
        PageRig rig;
        QVERIFY(rig.ok);
        if (inRoom) {
            rig.pushRoom("lobby");
            PAGE_TRY_VERIFY(rig.page->client().room());
        }
        if (switchRoom)
            QCoro::connect(rig.page->askSwitchToPublicRoom(QStringLiteral("ROOM2")), rig.page.get(), [] {});
        else
            rig.page->handleBackRequest();
        auto* dialog = rig.waitForChild<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), title);
        QCOMPARE(dialog->titleLabel()->textFont().weight(), QFont::Weight(700));
        QVERIFY2(dialog->confirmButton()->styleSheet().contains(QStringLiteral("#8a4b2d")),
                 qPrintable(dialog->confirmButton()->styleSheet()));
        QTest::qWait(20);
        savePng(rig.page.get(), "app",
                QStringLiteral("leave_question_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        PAGE_TRY_VERIFY(!rig.page->findChild<ConfirmDialog*>());
    }
};

QTEST_MAIN(TestPageSocial)
#include "tst_page_social.moc"
