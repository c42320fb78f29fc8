#pragma once

// The records of the signed-in user's social world and of the rankings.

#include "models/format_error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

// Records are immutable, made by fromMap or directly with every field in declaration
// order, and have no value equality (compare the pointers). fromMap throws FormatError
// for a value of the wrong type; the online/read/join flags are true only for the truth
// value true and never fail. Texts are kept as social_text.h cuts them: names as shown
// (serverName), note bodies, ids, room codes and picture addresses to their limits.

struct FriendProfile;
struct FriendInvite;
struct Note;
struct SentNote;
struct RankingEntry;
using FriendProfilePtr = std::shared_ptr<const FriendProfile>;
using FriendInvitePtr = std::shared_ptr<const FriendInvite>;
using NotePtr = std::shared_ptr<const Note>;
using SentNotePtr = std::shared_ptr<const SentNote>;
using RankingEntryPtr = std::shared_ptr<const RankingEntry>;

// A friend or a friend request.
struct FriendProfile {
    const QString userId = {}; // the other user's account id
    const QString name = QStringLiteral("Player");
    const std::optional<QString> photoUrl = {};
    const bool online = false;

    static FriendProfilePtr fromMap(const QJsonObject& map);
};

// A friend's invitation to a room.
struct FriendInvite {
    const QString roomCode = {};
    const QString fromName = QStringLiteral("Player");
    const bool canJoin = false; // the room can take another player

    static FriendInvitePtr fromMap(const QJsonObject& map);
};

// A received note.
struct Note {
    const int id = 0; // the server's id, to mark it read or delete it
    const QString fromName = QStringLiteral("Player");
    const std::optional<QString> fromPhotoUrl = {};
    const QString body = {};
    const bool isRead = false;
    const QDateTime createdAt = {}; // local time

    // "createdAt" is milliseconds since the epoch; anything else gives `readingTime`, or
    // the current time when that is not valid.
    static NotePtr fromMap(const QJsonObject& map, const QDateTime& readingTime = {});
};

// A note the user sent.
struct SentNote {
    const QString toName = QStringLiteral("Player");
    const std::optional<QString> toPhotoUrl = {};
    const QString body = {};
    const bool isRead = false;      // the recipient has read it
    const QDateTime createdAt = {}; // local time

    // As for Note.
    static SentNotePtr fromMap(const QJsonObject& map, const QDateTime& readingTime = {});
};

// One row of a ranking.
struct RankingEntry {
    const QString playerName = QStringLiteral("Unknown");
    const int wins = 0;
    const int losses = 0;
    const int totalScore = 0;
    const int highScore = 0;
    const int gamesPlayed = 0;
    const int points = 0;
    const std::optional<QString> photoUrl = {};

    static RankingEntryPtr fromMap(const QJsonObject& map);
};

// The relation of the signed-in user to another user. (`friend` is a C++ keyword, so the
// values are capitalised; friendRelationName gives the system's own names.)
enum class FriendRelation {
    None = 0,     // no relation, or no user id to look up
    Friend = 1,   // in the friend list
    Outgoing = 2, // this user's friend request waits
    Incoming = 3, // the other user's friend request waits
};

// "FriendRelation.none", "FriendRelation.friend", "FriendRelation.outgoing",
// "FriendRelation.incoming".
QString friendRelationName(FriendRelation relation);
