// The log entries of one room step, found once and read again by whoever plans that step.

#include "l10n/app_localizations.h"
#include "logic/room_log_difference.h"
#include "models/room_limits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// A room whose log holds the lines `from`..`to`, newest first.
RoomPtr roomWithLog(int from, int to)
{
    QJsonArray log;
    for (int n = to; n >= from; --n)
        log.append(QStringLiteral("line %1").arg(n)); // a text is a line of its own
    return RoomState::fromMap(QJsonObject{{"roomCode", "AB12"}, {"phase", "playing"}, {"log", log}},
                              QStringLiteral("p1"));
}

QStringList texts(const GameLog& log)
{
    QStringList out;
    for (const LogEntryPtr& e : log)
        out << (e && e->text ? *e->text : QStringLiteral("-"));
    return out;
}

} // namespace

class TestRoomLogDifference : public QObject {
    Q_OBJECT

private slots:
    void foundOnce();
    void readAgainOnlyForItsOwnRooms();
    void hundredThousandEntryLogsCostTheirBound();
};

void TestRoomLogDifference::foundOnce()
{
    const RoomPtr a = roomWithLog(1, 3);
    const RoomPtr b = roomWithLog(1, 5);
    const RoomLogDifferencePtr d = roomLogDifference(a, b);
    QCOMPARE(d->older, a);
    QCOMPARE(d->newer, b);
    QCOMPARE(texts(d->entries), (QStringList{"line 5", "line 4"}));
    // The first room has nothing before it: nothing is new.
    QVERIFY(roomLogDifference(nullptr, b)->entries.isEmpty());
}

void TestRoomLogDifference::readAgainOnlyForItsOwnRooms()
{
    const RoomPtr a = roomWithLog(1, 3);
    const RoomPtr b = roomWithLog(1, 5);
    const RoomPtr c = roomWithLog(1, 6);
    // A difference that says something else than the logs would, to tell which was read.
    const RoomLogDifference known{.older = a, .newer = b, .entries = {}};
    QVERIFY(newLogEntries(a, b, &known).isEmpty());
    // The table skipped a room, or holds a room of its own: the step is found again.
    QCOMPARE(texts(newLogEntries(a, c, &known)), (QStringList{"line 6", "line 5", "line 4"}));
    QCOMPARE(texts(newLogEntries(b, c, &known)), (QStringList{"line 6"}));
    // Equal rooms that are other objects are other states.
    QCOMPARE(texts(newLogEntries(roomWithLog(1, 3), b, &known)), (QStringList{"line 5", "line 4"}));
    QCOMPARE(texts(newLogEntries(a, b, nullptr)), (QStringList{"line 5", "line 4"}));
}

// A room of 100,000 log entries keeps the newest RoomLimits::kMaxLogEntries, so each room
// update compares and renders no more than that, and the step is still found: the older
// log's newest entries reappear in the newer one up to its end, as when the server drops old
// entries itself.
void TestRoomLogDifference::hundredThousandEntryLogsCostTheirBound()
{
    const RoomPtr a = roomWithLog(1, 100000);
    const RoomPtr b = roomWithLog(1, 100003);
    QCOMPARE(a->log.size(), RoomLimits::kMaxLogEntries);
    QCOMPARE(b->log.size(), RoomLimits::kMaxLogEntries);
    QCOMPARE(texts(roomLogDifference(a, b)->entries),
             (QStringList{"line 100003", "line 100002", "line 100001"}));
    // A log whose every entry changed (nothing of the older one is left) gives nothing new.
    QVERIFY(roomLogDifference(a, roomWithLog(200001, 300000))->entries.isEmpty());
    // The log drawer renders every kept entry: as many lines as the bound, not 100,000.
    const AppLocalizationsEn en;
    qsizetype rendered = 0;
    for (const LogEntryPtr& entry : b->log)
        rendered += formatLogEntry(entry, en).isEmpty() ? 0 : 1;
    QCOMPARE(rendered, RoomLimits::kMaxLogEntries);
}

QTEST_GUILESS_MAIN(TestRoomLogDifference)
#include "tst_room_log_difference.moc"
