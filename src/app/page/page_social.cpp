/*
 * Runs the page's social screens: the settings menu and what it leads to (profile edit, notes
 * inbox, friends, about, guide, practice game, account deletion), the rankings, and the notices
 * the session raises for notes, friend requests, invites and friends coming online. Each screen is
 * a coroutine started with QCoro::connect on this object that awaits a bottom sheet, dialog or
 * modal route over m_context. After each wait, QPointer guards for the page and the client are
 * checked before anything else runs. A request for the server first passes sessionIsLive; when it
 * fails, the user gets the no-connection notice and nothing is queued. Open sheets follow
 * VendralClient::changed and take fresh data at every change.
 */
#include "app/page/page_social.h"

#include "app/page/page_session.h"
#include "l10n/app_localizations.h"
#include "platform/app_version.h"
#include "platform/socket/event_socket.h"
#include "services/account/auth_service.h"
#include "services/assets/image_upload_service.h"
#include "services/session/vendral_client.h"
#include "services/sound/sound_controller.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/palette.h"
#include "widgets/social/about_dialog.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/friend_online_notice.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/note_compose_dialog.h"
#include "widgets/social/note_notice.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/notes_inbox_sheet.h"
#include "widgets/social/profile_edit_dialog.h"
#include "widgets/social/ranking_screen.h"
#include "widgets/social/settings_menu.h"
#include "widgets/social/social_formats.h"

#include <QPointer>
#include <QTimer>

namespace {

// None while signed out; otherwise the signed-in user's id.
std::optional<QString> signedInId(const PageSession& session)
{
    if (!session.user())
        return std::nullopt;
    return session.user()->id();
}

// Whether a request handed to the session now goes out: connected, with a player id.
bool sessionIsLive(const VendralClient* client)
{
    // Each check short-circuits, so a null client or socket is never dereferenced.
    return client && client->socket() && client->socket()->connected() && client->myPlayerId().has_value();
}

// Tells the user, in a notice over the window of `context`, that a request was not sent
// because there is no connection.
void showRequestNotSent(QWidget* context)
{
    if (!context)
        return;
    AppSnackBarOptions options;
    options.icon = MaterialIcon::wifiOff;
    options.iconColor = QColor::fromRgba(Palette::badgeRed);
    AppSnackBar::show(context, requestNotSentLine(AppLocalizations::of()), options);
}

// Hands a note over only while the session is connected with a player id, and says
// whether it did.
NoteSender clientNoteSender(VendralClient* client)
{
    // Held weakly: once the client is gone the pointer is null, sessionIsLive reads it as not
    // live, and the sender returns false.
    QPointer<VendralClient> session(client);
    return [session](const QString& toUserId, const QString& body) {
        if (!sessionIsLive(session))
            return false;
        session->sendNote(toUserId, body);
        return true;
    };
}

bool friendInvitationAllowedNow(const VendralClient* client)
{
    // No client counts as not allowed; otherwise the room's own rule decides.
    return client && friendInvitationAllowed(client->room());
}

// Sends nothing unless the user is a player in a room at the time of the call.
void inviteFriendIfAllowed(VendralClient* client, const QString& friendUserId)
{
    if (!friendInvitationAllowedNow(client))
        return;
    client->inviteFriend(friendUserId);
}

NotesInboxData inboxData(const VendralClient& client, const std::optional<QString>& myUserId)
{
    // A snapshot of the client's lists at the time of the call; the sheet gets a new one at every
    // change.
    return NotesInboxData{client.notes(), client.sentNotes(), client.friends(), myUserId};
}

FriendsManagementSheetData friendsData(const VendralClient& client)
{
    return FriendsManagementSheetData{client.friends(), client.incomingRequests(), client.outgoingRequests(),
                                      friendInvitationAllowed(client.room())};
}

// Asks for the notes and friends, then opens the inbox over the window of `context`,
// following the session at every change; resumes when it was closed.
QCoro::Task<> openNotesInbox(QWidget* context, VendralClient* client, std::optional<QString> myUserId)
{
    // Without a window or a client, nothing opens.
    if (!context || !client)
        co_return;
    // Asked for before the sheet opens; the answers arrive through changed and replace the sheet's
    // data.
    client->fetchNotes();
    client->fetchFriendList();
    QPointer<VendralClient> session(client);
    NotesInboxSheet::Callbacks callbacks;
    callbacks.onRefresh = [session] {
        if (session)
            session->fetchNotes();
    };
    callbacks.onMarkRead = [session](int id) {
        if (session)
            session->markNoteRead(id);
    };
    callbacks.onMarkAllRead = [session] {
        if (session)
            session->markAllNotesRead();
    };
    callbacks.onDelete = [session](int id) {
        if (session)
            session->deleteNote(id);
    };
    callbacks.onSend = clientNoteSender(client);
    // Opens with the lists already held, which may be empty until the answers arrive.
    auto* sheet = new NotesInboxSheet(inboxData(*client, myUserId), std::move(callbacks));
    // The sheet is the connection's context, so the connection ends when the sheet is destroyed.
    QObject::connect(client, &VendralClient::changed, sheet, [sheet, session, myUserId] {
        if (session)
            sheet->setData(inboxData(*session, myUserId));
    });
    // The sheet's result is not used; the wait only lasts until it closes.
    co_await showBottomSheet<bool>(context, sheet);
}

// Asks for the friend list, then opens the friends sheet, following the session at every
// change; resumes when it was closed. `onComposeNote` opens the compose dialog over the
// sheet it is given.
QCoro::Task<> openFriendsManagement(QWidget* context, VendralClient* client,
                                    std::function<void(const FriendProfilePtr&, QWidget*)> onComposeNote)
{
    if (!context || !client)
        co_return;
    client->fetchFriendList();
    QPointer<VendralClient> session(client);
    // The sheet's notices are raised from the sheet, so they show above its veil; once it
    // has gone, from the page.
    auto sheetHolder = std::make_shared<QPointer<QWidget>>();
    QPointer<QWidget> page(context);
    // The sheet while it lives, else the page, else null, for which showRequestNotSent shows
    // nothing.
    auto where = [sheetHolder, page]() -> QWidget* {
        if (*sheetHolder)
            return sheetHolder->data();
        return page.data();
    };
    // An answer pressed while there is no connection is not held for later: the user is
    // told, and may press again once connected.
    auto byId = [session, where](void (VendralClient::*request)(const QString&)) {
        return [session, where, request](const QString& id) {
            if (!sessionIsLive(session)) {
                showRequestNotSent(where());
                return;
            }
            (session.data()->*request)(id);
        };
    };
    FriendsManagementSheet::Callbacks callbacks;
    callbacks.onRefresh = [session] {
        if (session)
            session->fetchFriendList();
    };
    callbacks.onAccept = byId(&VendralClient::acceptFriend);
    callbacks.onReject = byId(&VendralClient::rejectFriend);
    callbacks.onCancel = byId(&VendralClient::cancelFriend);
    callbacks.onRemove = byId(&VendralClient::removeFriend);
    // The liveness check comes first; inviteFriendIfAllowed then checks the room at the moment of
    // the press, so an invite pressed after leaving the room sends nothing.
    callbacks.onInvite = [session, where](const QString& id) {
        if (!sessionIsLive(session)) {
            showRequestNotSent(where());
            return;
        }
        inviteFriendIfAllowed(session, id);
    };
    // The compose dialog opens over the sheet, or over the page once the sheet has gone (null
    // `over`).
    callbacks.onComposeNote = [onComposeNote, sheetHolder](const FriendProfilePtr& f) {
        if (onComposeNote)
            onComposeNote(f, sheetHolder->data());
    };
    auto* sheet = new FriendsManagementSheet(friendsData(*client), std::move(callbacks));
    *sheetHolder = sheet;
    QObject::connect(client, &VendralClient::changed, sheet, [sheet, session] {
        if (session)
            sheet->setData(friendsData(*session));
    });
    co_await showBottomSheet<bool>(context, sheet);
}

RankingScreen::Props rankingProps(VendralClient* client, QWidget* screen)
{
    RankingScreen::Props props;
    props.rankings = client->rankings();
    props.winRateRankings = client->winRateRankings();
    // Waiting shows only while no rankings were received and the client has an info message.
    props.waiting = client->rankings().isEmpty() && client->infoMessage().has_value();
    QPointer<QWidget> guarded(screen);
    // Closes the route holding this screen; a destroyed screen is skipped.
    props.onBack = [guarded] {
        if (guarded)
            dismissModalRoute(guarded);
    };
    return props;
}

} // namespace

// The page widget is the parent, so this object is destroyed together with it.
PageSocial::PageSocial(VendralClient* client, AuthService* auth, PageSession* session, PageSocialHooks hooks,
                       QWidget* context)
    : QObject(context), m_context(context), m_client(client), m_auth(auth), m_session(session),
      m_hooks(std::move(hooks))
{
}

// --- Settings -----------------------------------------------------------------------------

void PageSocial::showSettings()
{
    // Runs on its own; the empty continuation is bound to this object.
    QCoro::connect(runSettings(), this, [] {});
}

QCoro::Task<> PageSocial::runSettings()
{
    QPointer<PageSocial> self(this);
    QPointer<VendralClient> client(m_client);
    SettingsMenu::Props props;
    props.signedIn = m_session->signedIn();
    props.unreadCount = m_client->unreadCount();
    // Read each time the menu calls it, so it shows the room as it is then; out of a room the
    // default state is returned, and host requires a player id equal to the room's hostId.
    props.readSpeed = [client]() {
        SpeedSectionState state;
        if (client && client->room()) {
            state.inRoom = true;
            state.isHost = client->myPlayerId() && client->room()->hostId == *client->myPlayerId();
            state.roomSpeed = client->room()->speedFactor;
        }
        return state;
    };
    props.onRoomSpeed = [client](double factor) {
        if (client)
            client->setRoomSpeed(factor);
    };
    // The menu opens in the language in scope and follows it while open.
    auto* menu = new SettingsMenu(props, LocalizationScope::instance().currentPtr());
    const std::optional<SettingsMenuAction> action =
        co_await showBottomSheet<SettingsMenuAction>(m_context, menu);
    // Nothing more when the menu closed without a choice or the page went away while it was open.
    if (!self || !action)
        co_return;
    // The menu has already closed; each choice starts its own screen or task.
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
        // No hook set leaves this choice doing nothing.
        if (m_hooks.playPracticeGame)
            m_hooks.playPracticeGame();
        break;
    case SettingsMenuAction::DeleteAccount:
        QCoro::connect(confirmDeleteAccount(), this, [] {});
        break;
    }
}

QCoro::Task<> PageSocial::openGuideAgain()
{
    auto* guide = new TutorialScreen;
    guide->setObjectName(QStringLiteral("settingsGuide"));
    TutorialScreenProps props;
    // The guide's start button only closes the route here.
    props.onStart = [guide] { dismissModalRoute(guide); };
    guide->setProps(std::move(props));
    const ModalRouteOptions options = ModalRouteOptions::fullPage();
    co_await showModalRoute<bool>(m_context, static_cast<QWidget*>(guide), options);
}

// --- Profile ------------------------------------------------------------------------------

QCoro::Task<> PageSocial::editProfile()
{
    // Only a signed-in user has a profile to edit.
    if (!m_session->user())
        co_return;
    QPointer<PageSocial> self(this);
    const SignedInUserPtr user = m_session->user();
    // Shared, so the uploader lives as long as the onUpload callback that the dialog keeps.
    auto uploader = std::make_shared<ImageUploadService>();
    const QString userId = user->id();
    ProfileEditDialog::Props props;
    props.playerName = user->playerName();
    props.photoUrl = user->photoUrl();
    props.picker = desktopProfileImagePicker();
    props.onUpload = [uploader, userId](QString path) { return uploader->uploadProfileImage(path, userId); };
    // Saved without a connection too: the saved user keeps the change, and the next
    // handshake carries the new name and picture.
    const std::optional<ProfileEditResult> result = co_await showProfileEditDialog(m_context, props);
    // The user may have signed out while the dialog was open; then the result is dropped.
    if (!self || !result || !m_session->user())
        co_return;
    // The updated user replaces the session's one first, so the rebuild and the server update both
    // use the new name and photo.
    const SignedInUserPtr updated =
        m_auth->updateProfile(m_session->user(), result->removePhoto, result->name, result->photoUrl);
    m_session->setUser(updated);
    if (m_hooks.rebuild)
        m_hooks.rebuild();
    m_client->updateProfile(updated->playerName(), updated->photoUrl());
    AppSnackBarOptions options;
    options.icon = MaterialIcon::checkCircleOutline;
    AppSnackBar::show(m_context,
                      tr4(QStringLiteral("프로필이 저장되었습니다."), QStringLiteral("Profile saved."),
                          QStringLiteral("プロフィールを保存しました。"), QStringLiteral("资料已保存。")),
                      options);
}

// --- About and deletion -----------------------------------------------------------------

QCoro::Task<> PageSocial::openAboutDialog()
{
    // An unreadable version opens the dialog with an empty one rather than not at all.
    const QString version = applicationVersion();
    co_await showAboutDialog(m_context, version, VendralSoundController::instance().diagnostics());
}

QCoro::Task<> PageSocial::confirmDeleteAccount()
{
    QPointer<PageSocial> self(this);
    const ConfirmDialog::Props props = deleteAccountConfirmProps(AppLocalizations::of());
    // Declining or closing the dialog gives false and ends here.
    const bool yes = co_await showConfirmDialog(m_context, props);
    if (!self || !yes)
        co_return;
    // Without a player id the signed-in user's connection is opened first.
    if (!m_client->myPlayerId()) {
        co_await m_session->connectSignedInUser();
        if (!self)
            co_return;
    }
    m_client->deleteAccount();
}

// --- Rankings -----------------------------------------------------------------------------

void PageSocial::showRankings()
{
    QCoro::connect(openRankings(), this, [] {});
}

QCoro::Task<> PageSocial::openRankings()
{
    // A released page opens no rankings.
    if (m_released)
        co_return;
    QPointer<PageSocial> self(this);
    // Rankings need a connection: a signed-out user connects as a guest under a localized guest
    // name, a signed-in one through the session.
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
    // Created empty because rankingProps needs the screen's own pointer for onBack.
    auto* screen = new RankingScreen({});
    screen->setProps(rankingProps(m_client, screen));
    QPointer<VendralClient> client(m_client);
    connect(m_client, &VendralClient::changed, screen, [screen, client] {
        if (client)
            screen->setProps(rankingProps(client, screen));
    });
    // Fetched after the first frame of the screen.
    QTimer::singleShot(0, screen, [client] {
        if (client)
            client->fetchRankings();
    });
    const ModalRouteOptions options = ModalRouteOptions::fullPage();
    co_await showModalRoute<bool>(m_context, static_cast<QWidget*>(screen), options);
}

// --- Notes and friends --------------------------------------------------------------------

void PageSocial::showNotesInbox()
{
    // Notes belong to a signed-in user; without one, or once released, nothing opens.
    if (m_released || !m_session->user())
        return;
    QCoro::connect(openNotesInbox(m_context, m_client, signedInId(*m_session)), this, [] {});
}

void PageSocial::composeNoteTo(const QString& userId, const QString& name,
                               const std::optional<QString>& photoUrl, QWidget* over)
{
    if (m_released)
        return;
    // A profile built from the given fields, so a note can go to someone missing from the friend
    // list.
    const auto friendProfile =
        std::make_shared<const FriendProfile>(FriendProfile{userId, name, photoUrl, false});
    const QList<FriendProfilePtr> friends = m_client->friends();
    const std::optional<QString> me = signedInId(*m_session);
    NoteSender sender = clientNoteSender(m_client);
    // Over the friends sheet when it is given, else over the page.
    QWidget* context = over ? over : m_context;
    QCoro::connect(showNoteComposeDialog(context, friends, me, sender, friendProfile), this, [](auto&&) {});
}

void PageSocial::showFriendsManagement()
{
    if (m_released || !m_session->user())
        return;
    QPointer<PageSocial> self(this);
    // Guarded, so a press in the sheet after the page went away does nothing.
    auto compose = [self](const FriendProfilePtr& f, QWidget* sheet) {
        if (self && f)
            self->composeNoteTo(f->userId, f->name, f->photoUrl, sheet);
    };
    QCoro::connect(openFriendsManagement(m_context, m_client, compose), this, [] {});
}

QCoro::Task<> PageSocial::joinInvitedRoom(QString roomCode)
{
    QPointer<PageSocial> self(this);
    QPointer<VendralClient> client(m_client);
    // Cleared first, so an error left from before does not stay next to this join.
    client->clearLocalError();
    if (!client->myPlayerId()) {
        const bool connected = co_await m_session->connectSignedInUser();
        if (!self || !client)
            co_return;
        // A failed connection ends in the no-connection notice instead of a join.
        if (!connected) {
            showRequestNotSent(m_context);
            co_return;
        }
    }
    // A session between connections would only hold the join: the user is told instead.
    if (!sessionIsLive(client)) {
        showRequestNotSent(m_context);
        co_return;
    }
    client->joinRoom(roomCode);
}

// --- The session's notices ------------------------------------------------------------------

void PageSocial::onNoteReceived(const NotePtr& note)
{
    if (m_released || !m_session->user() || !note)
        return;
    // The sound plays first; tapping the notice opens the inbox if the page still exists.
    VendralSoundController::instance().playMessage();
    QPointer<PageSocial> self(this);
    showNoteReceivedSnackBar(m_context, note, [self] {
        if (self)
            self->showNotesInbox();
    });
}

void PageSocial::onFriendRequest(const FriendProfilePtr& requester)
{
    if (m_released || !m_session->user() || !requester)
        return;
    QPointer<QWidget> where(m_context);
    QPointer<VendralClient> client(m_client);
    const QString id = requester->userId;
    // Builds the accept and reject handlers; each checks the connection at the time of the press
    // and shows the notice over the page when it is not live.
    auto answer = [where, client, id](void (VendralClient::*request)(const QString&)) {
        return [where, client, id, request] {
            if (!sessionIsLive(client)) {
                showRequestNotSent(where);
                return;
            }
            (client.data()->*request)(id);
        };
    };
    showFriendRequestSnackBar(m_context, answer(&VendralClient::acceptFriend),
                              answer(&VendralClient::rejectFriend), requester);
}

void PageSocial::onFriendInvite(const FriendInvitePtr& invite)
{
    if (m_released || !m_session->user() || !invite)
        return;
    QPointer<PageSocial> self(this);
    const QString roomCode = invite->roomCode;
    showFriendInviteSnackBar(m_context, invite, [self, roomCode] {
        if (self)
            QCoro::connect(self->joinInvitedRoom(roomCode), self.data(), [] {});
    });
}

void PageSocial::onFriendOnline(const FriendProfilePtr& friendProfile)
{
    if (m_released || !m_session->user() || !friendProfile)
        return;
    VendralSoundController::instance().playOnline();
    QPointer<VendralClient> client(m_client);
    // Decided now: when inviting is not allowed, the notice gets no invite handler, and the
    // predicate lets it check again later.
    const bool allowed = friendInvitationAllowedNow(m_client);
    const QString id = friendProfile->userId;
    std::function<void()> invite;
    QPointer<QWidget> where(m_context);
    if (allowed)
        invite = [where, client, id] {
            if (!sessionIsLive(client)) {
                showRequestNotSent(where);
                return;
            }
            // Rechecks the room at the time of the press, as the notice may be tapped after the
            // user left it.
            inviteFriendIfAllowed(client, id);
        };
    showFriendOnlineSnackBar(m_context, allowed, friendProfile, invite,
                             [client] { return friendInvitationAllowedNow(client); });
}
