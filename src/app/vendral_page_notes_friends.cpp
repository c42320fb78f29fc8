// The page's notes and friends: the inbox, writing a note, and the notices of arriving
// notes, friend requests, invitations and friends coming online.
#include "app/vendral_page.h"

#include "services/auth_service.h"
#include "services/sound_controller.h"
#include "services/vendral_client.h"
#include "widgets/social/friend_online_notice.h"
#include "widgets/social/note_compose_dialog.h"
#include "widgets/social/note_notice.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/notes_friends_sheets.h"

#include <QPointer>

namespace {

std::optional<QString> signedInId(const VendralPageState& state)
{
    if (!state.user)
        return std::nullopt;
    return state.user->id();
}

} // namespace

void VendralPage::showNotesInbox()
{
    if (m_released || !m_s.user)
        return;
    QCoro::connect(::showNotesInbox(this, m_client, signedInId(m_s)), this, [] {});
}

void VendralPage::composeNoteTo(const QString& userId, const QString& name,
                                const std::optional<QString>& photoUrl)
{
    if (m_released)
        return;
    const auto friendProfile =
        std::make_shared<const FriendProfile>(FriendProfile{userId, name, photoUrl, false});
    const QList<FriendProfilePtr> friends = m_client->friends();
    const std::optional<QString> me = signedInId(m_s);
    NoteSender sender = clientNoteSender(m_client);
    QCoro::connect(showNoteComposeDialog(this, friends, me, sender, friendProfile), this, [](auto&&) {});
}

void VendralPage::onNoteReceived(const NotePtr& note)
{
    if (m_released || !m_s.user || !note)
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
    if (m_released || !m_s.user)
        return;
    QPointer<VendralPage> self(this);
    auto compose = [self](const FriendProfilePtr& f) {
        if (self && f)
            self->composeNoteTo(f->userId, f->name, f->photoUrl);
    };
    QCoro::connect(::showFriendsManagement(this, m_client, compose), this, [] {});
}

void VendralPage::onFriendRequest(const FriendProfilePtr& requester)
{
    if (m_released || !m_s.user || !requester)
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
    if (m_released || !m_s.user || !invite)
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
        const bool connected = co_await connectSignedInUser();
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
    if (m_released || !m_s.user || !friendProfile)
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
