#pragma once

#include "models/friend_models.h"
#include "widgets/social/note_compose_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VendralClient;

// Whether a request handed to the session now goes out: connected, with a player id.
bool sessionIsLive(const VendralClient* client);

// Tells the user, in a notice over the window of `context`, that a request was not sent
// because there is no connection.
void showRequestNotSent(QWidget* context);

// The note sender of a session: hands the note over only while the session is
// connected with a player id, and says whether it did.
NoteSender clientNoteSender(VendralClient* client);

// The invitation rule for the session's current room.
bool friendInvitationAllowedNow(const VendralClient* client);

// Invites a friend into the room the user is in; sends nothing unless the user is a
// player in a room at the time of the call.
void inviteFriendIfAllowed(VendralClient* client, const QString& friendUserId);

// Asks for the notes and friends, then opens the inbox over the window of `context`,
// rebuilt from the session at every change; resumes when it was closed.
QCoro::Task<> showNotesInbox(QWidget* context, VendralClient* client, std::optional<QString> myUserId);

// Asks for the friend list, then opens the friends sheet, rebuilt from the session at
// every change; resumes when it was closed. `onComposeNote` opens the compose dialog.
QCoro::Task<> showFriendsManagement(QWidget* context, VendralClient* client,
                                    std::function<void(const FriendProfilePtr&)> onComposeNote);
