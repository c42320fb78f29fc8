#pragma once

// The texts and numbers that the social screens show, each computed by a plain function
// so the rule can be checked on its own. Every function takes the language to write in.

#include "l10n/app_localizations.h"
#include "models/friend_models.h"

#include <QDateTime>
#include <QString>

// --- Counts and badges ----------------------------------------------------------------

// The count of a red badge: "" for 0 or less (no badge), "99+" above 99, else the number.
QString countBadgeText(int count);

// --- Notes ----------------------------------------------------------------------------

// "MM/DD HH:mm" in local time, 24-hour clock, no year, no seconds.
QString noteTimeText(const QDateTime& time);
// Name + the language's "sent you a note".
QString noteReceivedMessage(const AppLocalizations& l10n, const QString& name);

// --- Friends --------------------------------------------------------------------------

QString friendRequestMessage(const AppLocalizations& l10n, const QString& name);
QString friendInviteMessage(const AppLocalizations& l10n, const QString& name, const QString& roomCode);
QString friendOnlineMessage(const AppLocalizations& l10n, const QString& name);

// --- Rankings -------------------------------------------------------------------------

// The kinds of ranking rows, in the order the system declares them.
enum class RankingCriterion { WinRate, HighScore, GamesPlayed, GamePoints };

// 0 without games, else wins / games × 100 (divided first).
double rankingWinRate(const RankingEntry& entry);
// One decimal, to the nearest tenth, then "%": "66.7%".
QString winRateText(double rate);
// The big value at the right of a row.
QString rankingMainValue(const AppLocalizations& l10n, RankingCriterion criterion, const RankingEntry& entry);
// The line under the name.
QString rankingSubtitle(const AppLocalizations& l10n, RankingCriterion criterion, const RankingEntry& entry);
// The small line under the main value ("Win Rate 66.7%"); empty for the win-rate list.
QString rankingWinRateLine(const AppLocalizations& l10n, RankingCriterion criterion,
                           const RankingEntry& entry);
QString rankingGuestName(const AppLocalizations& l10n);

// --- Chat -----------------------------------------------------------------------------

// The text of the incoming-line notice: at most 80 UTF-16 code units, then "…". A cut
// that would split a surrogate pair drops the lone half.
QString chatNoticeText(const QString& text);
// "N in this room" and its translations.
QString chatPlayersHeader(const AppLocalizations& l10n, int count);
QString chatSpectatorsHeader(const AppLocalizations& l10n, int count);

// The input after an emoji tap: the selection [start, end) replaced (or the emoji
// appended when the selection is invalid or beyond the text), cut to `maxLength` code
// units without leaving half a character, the cursor after the emoji and within the text.
struct EmojiInsertion {
    QString text;
    int cursor = 0;
};
EmojiInsertion insertEmoji(const QString& text, int selectionStart, int selectionEnd, const QString& emoji,
                           int maxLength = 200);

// `text` cut to at most `maxUnits` code units; a cut inside a surrogate pair drops the
// high half as well.
QString cutToCodeUnits(const QString& text, int maxUnits);

// --- Settings -------------------------------------------------------------------------

// "Normal" from 0.9, "Fast" from 0.55, else "Very Fast".
QString speedLabel(const AppLocalizations& l10n, double factor);

// --- Profile --------------------------------------------------------------------------

// "Failed to upload image. (detail)".
QString uploadFailedLine(const AppLocalizations& l10n, const QString& detail);

// --- Public rooms ---------------------------------------------------------------------

// H, "'s Room" and its translations; the name is an isolated run, so a name written right
// to left (or carrying direction controls) cannot reorder the words around it.
QString publicRoomTitle(const AppLocalizations& l10n, const QString& hostName);
// "CODE · 2/5" (with the language's unit) for a joinable room; "CODE · In game" and,
// with spectators, " · 2 watching" otherwise.
QString publicRoomSubtitle(const AppLocalizations& l10n, const QString& roomCode, bool canJoin, int players,
                           int maxPlayers, int spectators);
QString switchRoomMessage(const AppLocalizations& l10n, const QString& roomCode, bool isHost);
