// The log entries of one room step, found once and read again by whoever plans that step.

#include "logic/room_log_difference.h"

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

QTEST_GUILESS_MAIN(TestRoomLogDifference)
#include "tst_room_log_difference.moc"
