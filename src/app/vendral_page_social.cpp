// The page's social screens: the chat drawers and the incoming-line notice, the settings
// menu with the profile editor, the about dialog, account deletion and the guide.
#include "app/vendral_page.h"

#include "app/page/page_chat.h"
#include "app/page/page_public_rooms.h"
#include "app/page/page_session.h"
#include "platform/app_version.h"
#include "platform/socket/event_socket.h"
#include "services/account/auth_service.h"
#include "services/assets/image_upload_service.h"
#include "services/session/public_rooms.h"
#include "services/session/vendral_client.h"
#include "services/sound/sound_controller.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/scale.h"
#include "widgets/social/about_dialog.h"
#include "widgets/social/chat_drawers.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/profile_edit_dialog.h"
#include "widgets/social/public_rooms_section.h"
#include "widgets/social/ranking_screen.h"
#include "widgets/social/settings_menu.h"
#include "widgets/social/social_formats.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Keeps a full-page view at the size of the route it is shown in.
class FullPage : public QObject {
public:
    // The filter is a child of the page, so it is deleted with it and m_page stays valid while the
    // filter lives.
    explicit FullPage(QWidget* page) : QObject(page), m_page(page) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // When the page gets a new parent or is shown, that parent also gets the filter, and the
        // page is sized to fill it.
        if (watched == m_page && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
            if (QWidget* route = m_page->parentWidget()) {
                route->installEventFilter(this);
                m_page->setGeometry(route->rect());
            }
        } else if (m_page && watched == m_page->parentWidget() && event->type() == QEvent::Resize) {
            m_page->setGeometry(m_page->parentWidget()->rect());
        }
        // False lets every event continue to its target, so the filter only watches.
        return false;
    }

private:
    QWidget* m_page;
};

std::function<void(const QString&)> chatSender(VendralClient* client)
{
    // Once the client is destroyed, the returned sender silently drops any text.
    QPointer<VendralClient> guarded(client);
    return [guarded](const QString& text) {
        if (guarded)
            guarded->sendChat(text);
    };
}

} // namespace

bool VendralPage::sessionConnected() const
{
    return m_client && m_client->socket() && m_client->socket()->connected();
}

// --- Drawers ------------------------------------------------------------------------------

QWidget* VendralPage::buildEndDrawerContent(const RoomPtr& room)
{
    QPointer<VendralPage> self(this);
    // The connected state is asked each time the drawer calls this, not fixed when the drawer is
    // built.
    const auto connected = [self] { return self && self->sessionConnected(); };
    if (room->inLobby())
        return new ChatDrawerContent(room, m_client->myPlayerId(), chatSender(m_client), nullptr, connected);
    // In a game, the drawer gets the current drawer tab and reports tab changes to
    // onGameDrawerTabChanged.
    GameLogChatDrawerContent::Props props{room,
                                          m_client->myPlayerId(),
                                          chatSender(m_client),
                                          m_chat->drawerTab(),
                                          [this](int index) { onGameDrawerTabChanged(index); },
                                          connected};
    return new GameLogChatDrawerContent(props);
}

void VendralPage::updateEndDrawerContent(const RoomPtr& room)
{
    QWidget* content = m_drawer ? m_drawer->content() : nullptr;
    if (!content || !room)
        return;
    // The drawer follows the phase: the lobby's chat, or chat and game log in a game.
    const bool lobbyDrawer = qobject_cast<ChatDrawerContent*>(content) != nullptr;
    // When the kind of drawer no longer matches the phase, for example a lobby chat after the game
    // started, the drawer rebuilds its whole content and nothing is updated in place.
    if (lobbyDrawer != room->inLobby()) {
        m_drawer->rebuildContent();
        return;
    }
    QPointer<VendralPage> self(this);
    const auto connected = [self] { return self && self->sessionConnected(); };
    if (auto* lobby = qobject_cast<ChatDrawerContent*>(content)) {
        // The lobby drawer only gets the new room and id; its sender and connected check stay as
        // they were when it was built.
        lobby->setRoom(room, m_client->myPlayerId());
    } else if (auto* game = qobject_cast<GameLogChatDrawerContent*>(content)) {
        // The game drawer's props are replaced as a whole, including the current drawer tab.
        game->setProps({room, m_client->myPlayerId(), chatSender(m_client), m_chat->drawerTab(),
                        [this](int index) { onGameDrawerTabChanged(index); }, connected});
    }
}

void VendralPage::notifyIncomingChat(const RoomPtr& room)
{
    // Without a room or without chat lines there is nothing to announce.
    if (!room || room->chat.isEmpty())
        return;
    const ChatMessagePtr last = room->chat.last();
    // Both sounds play before the release check, so they also play on a released page.
    VendralSoundController::instance().playChime();
    VendralSoundController::instance().playMessage();
    if (m_released)
        return;
    // The phase is captured now, and the notice's button acts on it later even if the phase has
    // changed since.
    const bool inLobby = room->inLobby();
    QPointer<VendralPage> self(this);
    const QString label = tr4(QStringLiteral("채팅"), QStringLiteral("Chat"), QStringLiteral("チャット"),
                              QStringLiteral("聊天"));
    AppSnackBarOptions options;
    // The notice disappears after 3000 ms, titled with the sender's name.
    options.durationMs = 3000;
    options.title = last->name;
    options.icon = MaterialIcon::chatBubble;
    // The button hides the notice, and in a game it first returns the drawer to tab 0 and
    // rebuilds. It then opens the drawer if there is one.
    options.footer = AppSnackBar::filledAction(label, [self, inLobby] {
        if (!self)
            return;
        AppSnackBar::hideCurrent(self);
        if (!inLobby) {
            self->m_chat->setDrawerTab(0);
            self->rebuild();
        }
        if (self->m_drawer)
            self->openEndDrawer();
    });
    AppSnackBar::show(this, chatNoticeText(last->text), options);
}

// --- Settings -----------------------------------------------------------------------------

void VendralPage::showSettings()
{
    // The settings coroutine is tied to the page and dropped with it.
    QCoro::connect(runSettings(), this, [] {});
}

QCoro::Task<> VendralPage::runSettings()
{
    QPointer<VendralPage> self(this);
    QPointer<VendralClient> client(m_client);
    SettingsMenu::Props props;
    // The sign-in state and unread count are read once, when the menu opens.
    props.signedIn = m_session->signedIn();
    props.unreadCount = m_client->unreadCount();
    // The speed state is read from the client's current room each time the menu asks for it. With
    // no room, or once the client is gone, the default state is returned.
    props.readSpeed = [client]() {
        SpeedSectionState state;
        if (client && client->room()) {
            state.inRoom = true;
            // The user counts as host only with a player id equal to the room's host id.
            state.isHost = client->myPlayerId() && client->room()->hostId == *client->myPlayerId();
            state.roomSpeed = client->room()->speedFactor;
        }
        return state;
    };
    props.onRoomSpeed = [client](double factor) {
        if (client)
            client->setRoomSpeed(factor);
    };
    // The menu keeps the language it was opened in.
    auto* menu = new SettingsMenu(props, LocalizationScope::instance().currentPtr());
    // The optional is empty when the sheet is closed without a choice, and then nothing follows.
    const std::optional<SettingsMenuAction> action = co_await showBottomSheet<SettingsMenuAction>(this, menu);
    if (!self || !action)
        co_return;
    // Each action starts its own task or opens its own screen, and the settings task ends right
    // after.
    switch (*action) {
    case SettingsMenuAction::EditProfile:
        QCoro::connect(editProfile(), this, [] {});
        break;
    case SettingsMenuAction::Inbox:
        showNotesInbox();
        break;
    case SettingsMenuAction::Friends:
        showFriendsManagement();
        break;
    case SettingsMenuAction::About:
        QCoro::connect(openAboutDialog(), this, [] {});
        break;
    case SettingsMenuAction::Guide:
        QCoro::connect(openGuideAgain(), this, [] {});
        break;
    case SettingsMenuAction::PracticeGame:
        m_onboarding->playPracticeGame();
        break;
    case SettingsMenuAction::DeleteAccount:
        QCoro::connect(confirmDeleteAccount(), this, [] {});
        break;
    }
}

QCoro::Task<> VendralPage::openGuideAgain()
{
    auto* guide = new TutorialScreen;
    guide->setObjectName(QStringLiteral("settingsGuide"));
    TutorialScreenProps props;
    // Pressing start in the guide dismisses its route.
    props.onStart = [guide] { dismissModalRoute(guide); };
    guide->setProps(std::move(props));
    // The FullPage belongs to the guide and keeps it at the size of its route.
    new FullPage(guide);
    ModalRouteOptions options;
    options.barrierDismissible = false;
    options.escapeDismisses = true;
    // With a transparent barrier and free placement, the guide itself covers the route, sized by
    // FullPage.
    options.barrierColor = Qt::transparent;
    options.placement = ModalRouteOptions::Placement::Free;
    co_await showModalRoute<bool>(this, static_cast<QWidget*>(guide), options);
}

// --- Profile ------------------------------------------------------------------------------

QCoro::Task<> VendralPage::editProfile()
{
    // Only a signed-in user can edit a profile.
    if (!m_session->user())
        co_return;
    QPointer<VendralPage> self(this);
    const SignedInUserPtr user = m_session->user();
    // The uploader is shared with the upload callback, so it lives as long as any copy of the
    // props.
    auto uploader = std::make_shared<ImageUploadService>();
    const QString userId = user->id();
    ProfileEditDialog::Props props;
    props.playerName = user->playerName();
    props.photoUrl = user->photoUrl();
    props.picker = desktopProfileImagePicker();
    // The upload uses the user id taken when the dialog opened.
    props.onUpload = [uploader, userId](QString path) { return uploader->uploadProfileImage(path, userId); };
    // Saved without a connection too: the saved user keeps the change, and the next
    // handshake carries the new name and picture.
    const std::optional<ProfileEditResult> result = co_await showProfileEditDialog(this, props);
    // The user is checked again after the dialog. If the user signed out meanwhile, nothing is
    // saved.
    if (!self || !result || !m_session->user())
        co_return;
    // The update applies to the current user, not to the one read when the dialog opened.
    const SignedInUserPtr updated =
        m_auth->updateProfile(m_session->user(), result->removePhoto, result->name, result->photoUrl);
    // The local user is replaced and shown first, and only then is the change handed to the
    // client.
    m_session->setUser(updated);
    rebuild();
    m_client->updateProfile(updated->playerName(), updated->photoUrl());
    AppSnackBarOptions options;
    options.icon = MaterialIcon::checkCircleOutline;
    AppSnackBar::show(this,
                      tr4(QStringLiteral("프로필이 저장되었습니다."), QStringLiteral("Profile saved."),
                          QStringLiteral("プロフィールを保存しました。"), QStringLiteral("资料已保存。")),
                      options);
}

// --- About and deletion -----------------------------------------------------------------

QCoro::Task<> VendralPage::openAboutDialog()
{
    // An unreadable version opens the dialog with an empty one rather than not at all.
    const QString version = applicationVersion();
    // The sound controller's diagnostics are passed to the dialog along with the version.
    co_await showAboutDialog(this, version, VendralSoundController::instance().diagnostics());
}

QCoro::Task<> VendralPage::confirmDeleteAccount()
{
    QPointer<VendralPage> self(this);
    const ConfirmDialog::Props props = deleteAccountConfirmProps(AppLocalizations::of());
    // Nothing is sent unless the user confirms and the page still exists.
    const bool yes = co_await showConfirmDialog(this, props);
    if (!self || !yes)
        co_return;
    // Without a player id the session connects first. The page is checked again after that wait,
    // before the delete request goes out.
    if (!m_client->myPlayerId()) {
        co_await m_session->connectSignedInUser();
        if (!self)
            co_return;
    }
    m_client->deleteAccount();
}

// --- Public rooms -------------------------------------------------------------------------

void VendralPage::refreshPublicRooms()
{
    // This asks the public room list to fetch again; the sections are updated from it elsewhere.
    m_publicRooms->refresh();
}

void VendralPage::updateHomePublicRooms()
{
    // This returns when the home widget is not a HomeScreen.
    auto* home = qobject_cast<HomeScreen*>(m_home);
    if (!home)
        return;
    QPointer<VendralPage> self(this);
    PublicRoomsSection::Props props;
    props.rooms = m_publicRooms->rooms();
    // Every callback checks the guarded page pointer before calling back into it.
    props.onRefresh = [self] {
        if (self)
            self->refreshPublicRooms();
    };
    // Join and Watch send the same request; the room state tells where the user sits.
    props.onJoin = [self](const QString& code, bool) {
        // Joining and watching take the same path: connect, then join.
        if (self)
            QCoro::connect(self->joinPublicRoom(code), self.data(), [] {});
    };
    props.connecting = m_client->isConnecting();
    props.scale = publicRoomsScale();
    // A section found under the home screen by this name is updated; otherwise a new one replaces
    // the old one, which is deleted.
    auto* section = home->findChild<PublicRoomsSection*>(QStringLiteral("homePublicRooms"));
    if (!section) {
        section = new PublicRoomsSection(props);
        section->setObjectName(QStringLiteral("homePublicRooms"));
        delete home->setPublicRoomsSection(section);
    } else {
        section->setProps(props);
    }
}

double VendralPage::publicRoomsScale() const
{
    // The scale follows the scaffold's size, so it changes with the window.
    return tableScaleFor(QSizeF(m_scaffold->size()));
}

void VendralPage::rescalePublicRooms()
{
    const double scale = publicRoomsScale();
    // Only sections whose scale differs are given new props, and only their scale changes.
    for (PublicRoomsSection* section : findChildren<PublicRoomsSection*>()) {
        if (qFuzzyCompare(section->scale(), scale))
            continue;
        PublicRoomsSection::Props props = section->props();
        props.scale = scale;
        section->setProps(std::move(props));
    }
}

QCoro::Task<> VendralPage::joinPublicRoom(QString roomCode)
{
    QPointer<VendralPage> self(this);
    // The error line is cleared before the connect, so a new failure can show.
    m_client->clearLocalError();
    const bool connected = co_await m_session->connectSignedInUser();
    // A failed connect or a destroyed page ends the join without a request.
    if (!self || !connected)
        co_return;
    m_client->joinRoom(roomCode);
}

QWidget* VendralPage::lobbyPublicRoomsSection(const QString& ownRoomCode)
{
    QPointer<VendralPage> self(this);
    PublicRoomsSection::Props props;
    props.rooms = m_publicRooms->rooms();
    props.onRefresh = [self] {
        if (self)
            self->refreshPublicRooms();
    };
    // The press is honoured only when the row reports that the room can be joined.
    props.onJoin = [self](const QString& code, bool canJoin) {
        if (self && canJoin)
            self->switchToPublicRoom(code);
    };
    props.connecting = m_client->isConnecting();
    props.scale = publicRoomsScale();
    // The own room code is left out of the list, and only joinable rooms are kept.
    props.excludeRoomCode = ownRoomCode;
    props.joinableOnly = true;
    // One section while the lobby shows it: the lobby takes it into its column, so it is
    // looked for wherever it stands under the page.
    auto* section = findChild<PublicRoomsSection*>(QStringLiteral("lobbyPublicRooms"));
    if (!section) {
        // The section is created hidden, with the page as its parent, until the lobby takes it in.
        section = new PublicRoomsSection(props, this);
        section->setObjectName(QStringLiteral("lobbyPublicRooms"));
        section->hide();
    } else {
        section->setProps(props);
    }
    return section;
}

void VendralPage::switchToPublicRoom(const QString& roomCode)
{
    // The dialog runs in a coroutine tied to the page.
    QCoro::connect(askSwitchToPublicRoom(roomCode), this, [] {});
}

QCoro::Task<> VendralPage::askSwitchToPublicRoom(QString roomCode)
{
    const RoomPtr room = m_client->room();
    // There is nothing to switch from unless the user is in a room's lobby.
    if (!room || !room->inLobby())
        co_return;
    QPointer<VendralPage> self(this);
    // The host flag is derived from the player id and the room's host id; without an id it is
    // false.
    const bool host = m_client->myPlayerId() && room->hostId == *m_client->myPlayerId();
    const auto message = [&](const char* code) {
        return switchRoomMessage(*lookupAppLocalizations(QString::fromLatin1(code)), roomCode, host);
    };
    const LocalizedText title{QStringLiteral("다른 공개방으로 이동"),
                              QStringLiteral("Switch to another open room"),
                              QStringLiteral("別の公開ルームへ移動"), QStringLiteral("切换到其他公开房间")};
    const LocalizedText text{message("ko"), message("en"), message("ja"), message("zh")};
    const LocalizedText confirm{QStringLiteral("참여"), QStringLiteral("Join"), QStringLiteral("参加"),
                                QStringLiteral("加入")};
    // The page pointer is checked after the dialog closes, and only a yes goes on.
    const bool yes = co_await showExitDialog(title, text, confirm);
    if (!self || !yes)
        co_return;
    m_client->clearLocalError();
    // The user leaves the current room, then joins the chosen one.
    m_client->leaveRoom();
    m_client->joinRoom(roomCode);
}

// --- Rankings -----------------------------------------------------------------------------

void VendralPage::showRankings()
{
    // The rankings open in a coroutine tied to the page.
    QCoro::connect(openRankings(), this, [] {});
}

namespace {

RankingScreen::Props rankingProps(VendralClient* client, QWidget* screen)
{
    RankingScreen::Props props;
    props.rankings = client->rankings();
    props.winRateRankings = client->winRateRankings();
    // The screen waits while no rankings are held but an info message is present.
    props.waiting = client->rankings().isEmpty() && client->infoMessage().has_value();
    QPointer<QWidget> guarded(screen);
    // Back dismisses the screen's route, but only while the screen still exists.
    props.onBack = [guarded] {
        if (guarded)
            dismissModalRoute(guarded);
    };
    return props;
}

} // namespace

QCoro::Task<> VendralPage::openRankings()
{
    if (m_released)
        co_return;
    QPointer<VendralPage> self(this);
    // Without a player id, a signed-out user connects as a guest with only a locale and guest
    // name, and a signed-in user connects under their account. The screen opens whatever the
    // connect returned.
    if (!m_client->myPlayerId()) {
        if (!m_session->user()) {
            const QString locale = AppLocalizations::of().localeName();
            const QString guest = rankingGuestName(AppLocalizations::of());
            co_await m_client->connect(locale, guest);
        } else {
            co_await m_session->connectSignedInUser();
        }
        if (!self)
            co_return;
    }
    // The screen starts with empty props because the back callback needs the screen's own pointer.
    auto* screen = new RankingScreen({});
    screen->setProps(rankingProps(m_client, screen));
    QPointer<VendralClient> client(m_client);
    // The screen is the context, so the updates end when the screen is destroyed.
    connect(m_client, &VendralClient::changed, screen, [screen, client] {
        if (client)
            screen->setProps(rankingProps(client, screen));
    });
    // Fetched after the first frame of the screen.
    QTimer::singleShot(0, screen, [client] {
        if (client)
            client->fetchRankings();
    });
    // FullPage keeps the screen at the size of the route it is shown in.
    new FullPage(screen);
    ModalRouteOptions options;
    options.barrierDismissible = false;
    options.escapeDismisses = true;
    options.barrierColor = Qt::transparent;
    options.placement = ModalRouteOptions::Placement::Free;
    // The task resumes only when the route closes.
    co_await showModalRoute<bool>(this, static_cast<QWidget*>(screen), options);
}
