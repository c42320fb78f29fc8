// Reading friends, invitations, notes and ranking rows, and the friend relation's order.

#include "models/format_error.h"
#include "models/friend_models.h"
#include "models/server_text.h"
#include "models/social_text.h"
#include "support/models_reading_table.h"

#include <QJsonArray>
#include <QTest>

using namespace models_test;

namespace {

QDateTime readingTime()
{
    // A fixed reading time from readingTimeMs keeps rows that depend on the clock the same on
    // every run.
    return QDateTime::fromMSecsSinceEpoch(readingTimeMs());
}

QJsonObject describe(const FriendProfile& f)
{
    QJsonObject o{{"userId", f.userId}, {"name", f.name}, {"online", f.online}};
    put(o, "photoUrl", f.photoUrl);
    return o;
}

QJsonObject describe(const FriendInvite& i)
{
    return QJsonObject{{"roomCode", i.roomCode}, {"fromName", i.fromName}, {"canJoin", i.canJoin}};
}

QJsonObject describe(const Note& n)
{
    QJsonObject o{{"id", n.id},
                  {"fromName", n.fromName},
                  {"body", n.body},
                  {"isRead", n.isRead},
                  {"createdAt", double(n.createdAt.toMSecsSinceEpoch())}};
    put(o, "fromPhotoUrl", n.fromPhotoUrl);
    return o;
}

QJsonObject describe(const SentNote& n)
{
    QJsonObject o{{"toName", n.toName},
                  {"body", n.body},
                  {"isRead", n.isRead},
                  {"createdAt", double(n.createdAt.toMSecsSinceEpoch())}};
    put(o, "toPhotoUrl", n.toPhotoUrl);
    return o;
}

QJsonObject describe(const RankingEntry& r)
{
    QJsonObject o{{"playerName", r.playerName}, {"wins", r.wins},           {"losses", r.losses},
                  {"totalScore", r.totalScore}, {"highScore", r.highScore}, {"gamesPlayed", r.gamesPlayed},
                  {"points", r.points}};
    put(o, "photoUrl", r.photoUrl);
    return o;
}

} // namespace

class TestFriendRecords : public QObject {
    Q_OBJECT

private slots:
    void friendReading_data()
    {
        addTableColumns();
        addRows({
            {"userId", Rule::Text, QString()},
            {"name", Rule::Name, QStringLiteral("Player")},
            {"photoUrl", Rule::OptionalText},
            {"online", Rule::ExactTrue},
        });
    }

    void friendReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*FriendProfile::fromMap(map)); });
    }

    void inviteReading_data()
    {
        addTableColumns();
        // fromUserId and phase have no key in the invite's describe output. Their rows check how
        // those values are read, not a kept value.
        addRows({
            {"roomCode", Rule::Text, QString()},
            {"fromName", Rule::Name, QStringLiteral("Player")},
            {"canJoin", Rule::ExactTrue},
            {"fromUserId", Rule::CheckedText},
            {"phase", Rule::CheckedText},
        });
        // Only ever compared with true: any value reads.
        ok("text", "canSpectate", QStringLiteral("yes"), none());
        // none() as the expected value matches this describe, which has no canSpectate key. Each
        // of the three types must read without failing.
        ok("number", "canSpectate", 1, none());
        ok("list", "canSpectate", QJsonArray{}, none());
    }

    void inviteReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*FriendInvite::fromMap(map)); });
    }

    void noteReading_data()
    {
        addTableColumns();
        addRows({
            {"id", Rule::Whole, 0},
            {"fromName", Rule::Name, QStringLiteral("Player")},
            {"fromPhotoUrl", Rule::OptionalText},
            {"body", Rule::Text, QString()},
            {"isRead", Rule::ExactTrue},
            {"createdAt", Rule::Time},
            {"fromUserId", Rule::CheckedText},
        });
    }

    void noteReading()
    {
        // Note::fromMap takes the fixed reading time as its second argument, as does
        // SentNote::fromMap below.
        checkRow([](const QJsonObject& map) { return describe(*Note::fromMap(map, readingTime())); });
    }

    void sentNoteReading_data()
    {
        addTableColumns();
        addRows({
            {"toName", Rule::Name, QStringLiteral("Player")},
            {"toPhotoUrl", Rule::OptionalText},
            {"body", Rule::Text, QString()},
            {"isRead", Rule::ExactTrue},
            {"createdAt", Rule::Time},
            {"id", Rule::CheckedWhole},
            {"toUserId", Rule::CheckedText},
        });
    }

    void sentNoteReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*SentNote::fromMap(map, readingTime())); });
    }

    void rankingReading_data()
    {
        addTableColumns();
        addRows({
            {"playerName", Rule::Name, QStringLiteral("Unknown")},
            {"wins", Rule::Whole, 0},
            {"losses", Rule::Whole, 0},
            {"totalScore", Rule::Whole, 0},
            {"highScore", Rule::Whole, 0},
            {"gamesPlayed", Rule::Whole, 0},
            {"points", Rule::Whole, 0},
            {"photoUrl", Rule::OptionalText},
        });
    }

    void rankingReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*RankingEntry::fromMap(map)); });
    }

    // A hostile server's megabyte in any text of a record: what the record keeps, and so
    // what any view lays out or any request sends back, stays within its limit.
    void megabyteTextsAreCutWhenRead_data()
    {
        // Each row names a record kind, the key that gets the oversized text, and the longest
        // text, in UTF-16 units, that may be kept.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("maxUnitsKept"); // -1: not kept at all
        const struct {
            const char* record;
            const char* key;
            int maxUnitsKept;
        } rows[] = {
            {"friend", "userId", kServerIdMaxUnits},
            {"friend", "name", kServerNameMaxChars},
            {"friend", "photoUrl", -1},
            {"invite", "roomCode", kServerIdMaxUnits},
            {"invite", "fromName", kServerNameMaxChars},
            {"note", "fromName", kServerNameMaxChars},
            {"note", "fromPhotoUrl", -1},
            {"note", "body", kNoteBodyMaxChars},
            {"sent", "toName", kServerNameMaxChars},
            {"sent", "toPhotoUrl", -1},
            {"sent", "body", kNoteBodyMaxChars},
            {"ranking", "playerName", kServerNameMaxChars},
            {"ranking", "photoUrl", -1},
        };
        // Row names take the form record.key, for example "note.body".
        for (const auto& row : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(row.record, row.key)))
                << QString(row.record) << QString(row.key) << row.maxUnitsKept;
    }
    void megabyteTextsAreCutWhenRead()
    {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(int, maxUnitsKept);
        // The text is an address-like prefix followed by 1 << 20 = 1,048,576 'w' characters, so
        // the photo keys get something that looks like an address.
        const QString megabyte = QStringLiteral("https://example.test/") + QString(1 << 20, QChar('w'));
        const QJsonObject map{{key, megabyte}};
        QJsonObject kept;
        // Any record name other than the four tested falls through to RankingEntry.
        if (record == "friend")
            kept = describe(*FriendProfile::fromMap(map));
        else if (record == "invite")
            kept = describe(*FriendInvite::fromMap(map));
        else if (record == "note")
            kept = describe(*Note::fromMap(map, readingTime()));
        else if (record == "sent")
            kept = describe(*SentNote::fromMap(map, readingTime()));
        else
            kept = describe(*RankingEntry::fromMap(map));
        // The -1 rows, all photo addresses, must be dropped entirely rather than shortened.
        if (maxUnitsKept < 0) {
            QVERIFY2(!kept.contains(key), "an address that long is not kept");
            return;
        }
        const QString text = kept.value(key).toString();
        QVERIFY2(text.size() <= maxUnitsKept, qPrintable(QString::number(text.size())));
        // With a limit of N, the kept text is N or N-1 units long. Only its first N-1 units must
        // match the input, so the last unit may be something that was not sent.
        QVERIFY(text.size() >= maxUnitsKept - 1);
        QVERIFY(megabyte.startsWith(text.left(maxUnitsKept - 1)));
    }

    void noteTimesAreLocal()
    {
        const NotePtr epoch = Note::fromMap(QJsonObject{{"createdAt", 0}}, readingTime());
        // A createdAt of 0 is held in local time, and converting it back to UTC gives the epoch
        // exactly.
        QCOMPARE(epoch->createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(epoch->createdAt.toUTC(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        // 86,400,000 ms is 24 × 60 × 60 × 1000, one day, so the UTC result is the day after the
        // epoch.
        const SentNotePtr sent = SentNote::fromMap(QJsonObject{{"createdAt", 86'400'000}}, readingTime());
        QCOMPARE(sent->createdAt.toUTC(), QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC));
    }

    void noteWithoutReadingTimeUsesNow()
    {
        const QDateTime before = QDateTime::currentDateTime();
        // With no reading time given and createdAt as a text, the note's time falls between the
        // two clock readings taken around the call, so the text is not used as the time.
        const NotePtr note = Note::fromMap(QJsonObject{{"createdAt", "2024-05-01T10:00:00Z"}});
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(note->createdAt >= before && note->createdAt <= after);
    }

    void friendRelationOrder()
    {
        // The numeric values are pinned as well as the names, so any code that stores or compares
        // the enum as an int keeps the same order.
        QCOMPARE(int(FriendRelation::None), 0);
        QCOMPARE(int(FriendRelation::Friend), 1);
        QCOMPARE(int(FriendRelation::Outgoing), 2);
        QCOMPARE(int(FriendRelation::Incoming), 3);
        // Each name is the enum's type name and the lower-case value joined by a dot.
        QCOMPARE(friendRelationName(FriendRelation::None), QStringLiteral("FriendRelation.none"));
        QCOMPARE(friendRelationName(FriendRelation::Friend), QStringLiteral("FriendRelation.friend"));
        QCOMPARE(friendRelationName(FriendRelation::Outgoing), QStringLiteral("FriendRelation.outgoing"));
        QCOMPARE(friendRelationName(FriendRelation::Incoming), QStringLiteral("FriendRelation.incoming"));
    }

    void recordsBuildDirectly()
    {
        const auto invite =
            std::make_shared<const FriendInvite>(FriendInvite{.roomCode = QStringLiteral("AB12")});
        // Fields left out of the designated initialiser take the same fallbacks as reading:
        // "Player" as the name and false for canJoin.
        QCOMPARE(invite->fromName, QStringLiteral("Player"));
        QVERIFY(!invite->canJoin);
        const RankingEntry row{.wins = 3};
        // RankingEntry's name fallback is "Unknown", not the "Player" used by the friend records.
        QCOMPARE(row.playerName, QStringLiteral("Unknown"));
    }
};

QTEST_GUILESS_MAIN(TestFriendRecords)
#include "tst_friend_records.moc"
