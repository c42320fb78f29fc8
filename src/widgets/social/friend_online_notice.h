#pragma once

#include "models/friend_models.h"

#include <QWidget>

#include <functional>

// The notices of pushed friend events. Each button dismisses the notice first, then acts.

// "Incoming requests": Reject and Accept side by side, 12 seconds.
void showFriendRequestSnackBar(QWidget* context, std::function<void()> onAccept,
                               std::function<void()> onReject, const FriendProfilePtr& requester);

// "Invite": "Join" for a joinable room, "Watch" otherwise (the same action), 12 seconds.
void showFriendInviteSnackBar(QWidget* context, const FriendInvitePtr& invite, std::function<void()> onJoin);

// "Online": the friend's avatar with the online dot, 8 seconds. The Invite button shows
// only when invitation is allowed and `onInvite` is given. `stillAllowed` is asked when
// it is pressed: once the user is no longer a player in a room the press sends nothing.
void showFriendOnlineSnackBar(QWidget* context, bool canInvite, const FriendProfilePtr& friendProfile,
                              std::function<void()> onInvite, std::function<bool()> stillAllowed = {});
