#pragma once

// The texts of the notes and friends screens that follow a rule, each a plain function
// of the language (the sentences built around a name are in social_formats).

#include "l10n/app_localizations.h"
#include "models/game_models.h"

#include <QString>

// Whether the user may invite friends now: a player (not a spectator) in a room.
bool friendInvitationAllowed(const RoomPtr& room);

// "Join" for a room that can take another player, "Watch" otherwise.
QString friendInviteButtonLabel(const AppLocalizations& l10n, bool canJoin);
// "Online" / "Offline" under a friend's name.
QString friendOnlineStateText(const AppLocalizations& l10n, bool online);
// "Read" / "Unread" on a sent note.
QString noteReadBadgeText(const AppLocalizations& l10n, bool isRead);
// "Note sent."
QString noteSentNotice(const AppLocalizations& l10n);
// The compose dialog's line when the note cannot reach the server now.
QString noteNotSentLine(const AppLocalizations& l10n);
// Said when a friend answer, an invitation or a join could not reach a session.
QString requestNotSentLine(const AppLocalizations& l10n);
// "You have no friends to send a note to."
QString noteNoFriendsNotice(const AppLocalizations& l10n);
// The body's count of characters used: "12/1000".
QString noteBodyCounterText(int used, int max);
