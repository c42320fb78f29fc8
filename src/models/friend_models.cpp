/*
 * Reads the social and ranking records from server maps into new immutable shared records, passing
 * ids, names, bodies and picture addresses through the social_text helpers. Keys that are sent but
 * not stored are still read, so a wrong type there still raises FormatError for the whole record.
 */
#include "models/friend_models.h"

#include "models/record_reader.h"
#include "models/social_text.h"

namespace {

// An invalid time is replaced by the clock at this moment; this includes the default-constructed
// one fromMap gets when no reading time is passed.
QDateTime orNow(const QDateTime& readingTime)
{
    return readingTime.isValid() ? readingTime : QDateTime::currentDateTime();
}

} // namespace

FriendProfilePtr FriendProfile::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    return std::make_shared<const FriendProfile>(FriendProfile{
        .userId = serverId(r.text("userId")),
        .name = r.name("name", QStringLiteral("Player")),
        .photoUrl = photoAddress(r.optionalText("photoUrl")),
        .online = r.exactTrue("online"),
    });
}

FriendInvitePtr FriendInvite::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    // Carried but not kept; "canSpectate" is only ever compared with true, so it cannot fail.
    r.requireTextOrNull("fromUserId");
    r.requireTextOrNull("phase");
    return std::make_shared<const FriendInvite>(FriendInvite{
        .roomCode = serverId(r.text("roomCode")),
        .fromName = r.name("fromName", QStringLiteral("Player")),
        .canJoin = r.exactTrue("canJoin"),
    });
}

NotePtr Note::fromMap(const QJsonObject& map, const QDateTime& readingTime)
{
    const RecordReader r(map);
    // The sender's id is checked for type only; a received note keeps just the sender's name and
    // picture.
    r.requireTextOrNull("fromUserId");
    // orNow is evaluated as an argument before the time is read, so the clock is consulted
    // whenever the reading time is invalid, even when createdAt itself is valid.
    return std::make_shared<const Note>(Note{
        .id = r.wholeNumber("id"),
        .fromName = r.name("fromName", QStringLiteral("Player")),
        .fromPhotoUrl = photoAddress(r.optionalText("fromPhotoUrl")),
        .body = noteBody(r.text("body")),
        .isRead = r.exactTrue("isRead"),
        .createdAt = r.time("createdAt", orNow(readingTime)),
    });
}

SentNotePtr SentNote::fromMap(const QJsonObject& map, const QDateTime& readingTime)
{
    const RecordReader r(map);
    // The value is dropped: a SentNote has no id field, so this call only checks the type.
    r.wholeNumber("id");
    r.requireTextOrNull("toUserId");
    return std::make_shared<const SentNote>(SentNote{
        .toName = r.name("toName", QStringLiteral("Player")),
        .toPhotoUrl = photoAddress(r.optionalText("toPhotoUrl")),
        .body = noteBody(r.text("body")),
        .isRead = r.exactTrue("isRead"),
        .createdAt = r.time("createdAt", orNow(readingTime)),
    });
}

// Every count is read with wholeNumber; the name falls back to "Unknown", not "Player" as in the
// other records.
RankingEntryPtr RankingEntry::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    return std::make_shared<const RankingEntry>(RankingEntry{
        .playerName = r.name("playerName", QStringLiteral("Unknown")),
        .wins = r.wholeNumber("wins"),
        .losses = r.wholeNumber("losses"),
        .totalScore = r.wholeNumber("totalScore"),
        .highScore = r.wholeNumber("highScore"),
        .gamesPlayed = r.wholeNumber("gamesPlayed"),
        .points = r.wholeNumber("points"),
        .photoUrl = photoAddress(r.optionalText("photoUrl")),
    });
}

QString friendRelationName(FriendRelation relation)
{
    switch (relation) {
    case FriendRelation::None:
        return QStringLiteral("FriendRelation.none");
    case FriendRelation::Friend:
        return QStringLiteral("FriendRelation.friend");
    case FriendRelation::Outgoing:
        return QStringLiteral("FriendRelation.outgoing");
    case FriendRelation::Incoming:
        return QStringLiteral("FriendRelation.incoming");
    }
    // Reached only by a value outside the four enumerators; it is named as None.
    return QStringLiteral("FriendRelation.none");
}
