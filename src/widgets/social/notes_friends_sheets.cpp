/*
 * Links a VendralClient session to the notes inbox and the friends sheet. Each show function asks
 * the session to fetch and wraps the client in a QPointer, so callbacks do nothing once it is
 * destroyed. It builds the sheet from a snapshot of the client's lists and takes a new snapshot on
 * every changed signal until the bottom sheet closes. Sending a note, the friend answers and
 * invitations check sessionIsLive first. The answers and invitations tell the user through
 * showRequestNotSent; the note sender returns false instead.
 */
#include "widgets/social/notes_friends_sheets.h"

#include "l10n/app_localizations.h"
#include "platform/socket/event_socket.h"
#include "services/vendral_client.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/icons.h"
#include "widgets/social/friends_management_sheet.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/notes_inbox_sheet.h"

#include <QPointer>

namespace {

NotesInboxData inboxData(const VendralClient& client, const std::optional<QString>& myUserId)
{
    // Built anew on each call, so every change signal gives the sheet the session's current lists.
    return NotesInboxData{client.notes(), client.sentNotes(), client.friends(), myUserId};
}

FriendsManagementSheetData friendsData(const VendralClient& client)
{
    // The invitation flag is worked out from the room at snapshot time, so it follows room changes
    // through the changed signal.
    return FriendsManagementSheetData{client.friends(), client.incomingRequests(), client.outgoingRequests(),
                                      friendInvitationAllowed(client.room())};
}

} // namespace

bool sessionIsLive(const VendralClient* client)
{
    // Each link is checked in order, so a null client or socket is never dereferenced. A connected
    // socket with no player id still counts as not live.
    return client && client->socket() && client->socket()->connected() && client->myPlayerId().has_value();
}

void showRequestNotSent(QWidget* context)
{
    if (!context)
        return;
    AppSnackBarOptions options;
    options.icon = MaterialIcon::wifiOff;
    options.iconColor = QColor::fromRgba(0xFFD64545);
    AppSnackBar::show(context, requestNotSentLine(AppLocalizations::of()), options);
}

NoteSender clientNoteSender(VendralClient* client)
{
    // The QPointer becomes null if the client is destroyed, and sessionIsLive then returns false.
    // A sender kept by a dialog that outlives the session therefore just reports failure.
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

void inviteFriendIfAllowed(VendralClient* client, const QString& friendUserId)
{
    // The rule is checked again at call time rather than taken from the sheet's snapshot, since
    // the room may have changed since the sheet was built.
    if (!friendInvitationAllowedNow(client))
        return;
    client->inviteFriend(friendUserId);
}

QCoro::Task<> showNotesInbox(QWidget* context, VendralClient* client, std::optional<QString> myUserId)
{
    if (!context || !client)
        co_return;
    // The sheet opens with whatever the client holds now; later changes reach it through the
    // changed connection below.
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
    // Using the sheet as the context object ties the connection's lifetime to the sheet as well as
    // to the client.
    QObject::connect(client, &VendralClient::changed, sheet, [sheet, session, myUserId] {
        if (session)
            sheet->setData(inboxData(*session, myUserId));
    });
    // Resumes when the bottom sheet is dismissed; its bool result is not used.
    co_await showBottomSheet<bool>(context, sheet);
}

QCoro::Task<> showFriendsManagement(QWidget* context, VendralClient* client,
                                    std::function<void(const FriendProfilePtr&)> onComposeNote)
{
    if (!context || !client)
        co_return;
    client->fetchFriendList();
    QPointer<VendralClient> session(client);
    // If the context widget is destroyed, this becomes null and showRequestNotSent returns without
    // showing anything.
    QPointer<QWidget> where(context);
    // An answer pressed while there is no connection is not held for later: the user is
    // told, and may press again once connected.
    auto byId = [session, where](void (VendralClient::*request)(const QString&)) {
        // Turns a member-function pointer into an id callback, so all four answers share the
        // liveness check and the notice. For example, onAccept(id) calls session->acceptFriend(id)
        // only while the session is live.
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
    // The liveness check here is for the notice. inviteFriendIfAllowed still drops the call
    // silently when the user is not a player in a room.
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
