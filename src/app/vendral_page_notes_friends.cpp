// The page's notes and friends: the inbox and the friends sheet wired to the session's
// requests, writing a note, and the notices of arriving notes, friend requests,
// invitations and friends coming online.
#include "app/vendral_page.h"
#include "widgets/kit/palette.h"

#include "app/page/page_session.h"
#include "l10n/app_localizations.h"
#include "platform/socket/event_socket.h"
#include "services/account/auth_service.h"
#include "services/session/vendral_client.h"
#include "services/sound/sound_controller.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/icons.h"
#include "widgets/social/friend_online_notice.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/note_compose_dialog.h"
#include "widgets/social/note_notice.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/notes_inbox_sheet.h"

#include <QPointer>

namespace {

std::optional<QString> signedInId(const PageSession& session)
{
    if (!session.user())
        return std::nullopt;
    return session.user()->id();
}

// Whether a request handed to the session now goes out: connected, with a player id.
bool sessionIsLive(const VendralClient* client)
{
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
    if (!context || !client)
        co_return;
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
    auto* sheet = new NotesInboxSheet(inboxData(*client, myUserId), std::move(callbacks));
    QObject::connect(client, &VendralClient::changed, sheet, [sheet, session, myUserId] {
        if (session)
            sheet->setData(inboxData(*session, myUserId));
    });
    co_await showBottomSheet<bool>(context, sheet);
}

// Asks for the friend list, then opens the friends sheet, following the session at every
// change; resumes when it was closed. `onComposeNote` opens the compose dialog.
QCoro::Task<> openFriendsManagement(QWidget* context, VendralClient* client,
                                    std::function<void(const FriendProfilePtr&)> onComposeNote)
{
    if (!context || !client)
        co_return;
    client->fetchFriendList();
    QPointer<VendralClient> session(client);
    QPointer<QWidget> where(context);
    // An answer pressed while there is no connection is not held for later: the user is
    // told, and may press again once connected.
    auto byId = [session, where](void (VendralClient::*request)(const QString&)) {
        return [session, where, request](const QString& id) {
            if (!sessionIsLive(session)) {
                showRequestNotSent(where);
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
    callbacks.onInvite = [session, where](const QString& id) {
        if (!sessionIsLive(session)) {
            showRequestNotSent(where);
            return;
        }
        inviteFriendIfAllowed(session, id);
    };
    callbacks.onComposeNote = std::move(onComposeNote);
    auto* sheet = new FriendsManagementSheet(friendsData(*client), std::move(callbacks));
    QObject::connect(client, &VendralClient::changed, sheet, [sheet, session] {
        if (session)
            sheet->setData(friendsData(*session));
    });
    co_await showBottomSheet<bool>(context, sheet);
}

} // namespace

void VendralPage::showNotesInbox()
{
    if (m_released || !m_session->user())
        return;
    QCoro::connect(openNotesInbox(this, m_client, signedInId(*m_session)), this, [] {});
}

void VendralPage::composeNoteTo(const QString& userId, const QString& name,
                                const std::optional<QString>& photoUrl)
{
    if (m_released)
        return;
    const auto friendProfile =
        std::make_shared<const FriendProfile>(FriendProfile{userId, name, photoUrl, false});
    const QList<FriendProfilePtr> friends = m_client->friends();
    const std::optional<QString> me = signedInId(*m_session);
    NoteSender sender = clientNoteSender(m_client);
    QCoro::connect(showNoteComposeDialog(this, friends, me, sender, friendProfile), this, [](auto&&) {});
}

void VendralPage::onNoteReceived(const NotePtr& note)
{
    if (m_released || !m_session->user() || !note)
        return;
    VendralSoundController::instance().playMessage();
    QPointer<VendralPage> self(this);
    showNoteReceivedSnackBar(this, note, [self] {
        if (self)
            self->showNotesInbox();
    });
}

void VendralPage::showFriendsManagement()
{
    if (m_released || !m_session->user())
        return;
    QPointer<VendralPage> self(this);
    auto compose = [self](const FriendProfilePtr& f) {
        if (self && f)
            self->composeNoteTo(f->userId, f->name, f->photoUrl);
    };
    QCoro::connect(openFriendsManagement(this, m_client, compose), this, [] {});
}

void VendralPage::onFriendRequest(const FriendProfilePtr& requester)
{
    if (m_released || !m_session->user() || !requester)
        return;
    QPointer<VendralPage> self(this);
    QPointer<VendralClient> client(m_client);
    const QString id = requester->userId;
    auto answer = [self, client, id](void (VendralClient::*request)(const QString&)) {
        return [self, client, id, request] {
            if (!sessionIsLive(client)) {
                showRequestNotSent(self);
                return;
            }
            (client.data()->*request)(id);
        };
    };
    showFriendRequestSnackBar(this, answer(&VendralClient::acceptFriend),
                              answer(&VendralClient::rejectFriend), requester);
}

void VendralPage::onFriendInvite(const FriendInvitePtr& invite)
{
    if (m_released || !m_session->user() || !invite)
        return;
    QPointer<VendralPage> self(this);
    const QString roomCode = invite->roomCode;
    showFriendInviteSnackBar(this, invite, [self, roomCode] {
        if (self)
            QCoro::connect(self->joinInvitedRoom(roomCode), self.data(), [] {});
    });
}

QCoro::Task<> VendralPage::joinInvitedRoom(QString roomCode)
{
    QPointer<VendralPage> self(this);
    QPointer<VendralClient> client(m_client);
    client->clearLocalError();
    if (!client->myPlayerId()) {
        const bool connected = co_await m_session->connectSignedInUser();
        if (!self || !client)
            co_return;
        if (!connected) {
            showRequestNotSent(this);
            co_return;
        }
    }
    // A session between connections would only hold the join: the user is told instead.
    if (!sessionIsLive(client)) {
        showRequestNotSent(this);
        co_return;
    }
    client->joinRoom(roomCode);
}

void VendralPage::onFriendOnline(const FriendProfilePtr& friendProfile)
{
    if (m_released || !m_session->user() || !friendProfile)
        return;
    VendralSoundController::instance().playOnline();
    QPointer<VendralClient> client(m_client);
    const bool allowed = friendInvitationAllowedNow(m_client);
    const QString id = friendProfile->userId;
    std::function<void()> invite;
    QPointer<VendralPage> self(this);
    if (allowed)
        invite = [self, client, id] {
            if (!sessionIsLive(client)) {
                showRequestNotSent(self);
                return;
            }
            inviteFriendIfAllowed(client, id);
        };
    showFriendOnlineSnackBar(this, allowed, friendProfile, invite,
                             [client] { return friendInvitationAllowedNow(client); });
}
