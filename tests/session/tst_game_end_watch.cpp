// Which room states end a game whose end is still to be told: once per game, whatever way
// the states of its room come, and again for a game the room plays after its lobby.

#include "services/session/game_end_watch.h"
#include "support/room_maps.h"

#include <QTest>

using namespace room_maps;

namespace {

RoomPtr state(const QString& code, const QString& phase)
{
    Room map;
    map.code = code;
    map.phase = phase;
    return RoomState::fromMap(room(map));
}

} // namespace

class TestGameEndWatch : public QObject {
    Q_OBJECT

private slots:
    void endsToldOncePerGame_data()
    {
        QTest::addColumn<QStringList>("states"); // "CODE:phase", "-" for no room
        QTest::addColumn<QList<int>>("told");    // the indexes of the states that end a game
        QTest::newRow("a game played to its end")
            << QStringList{"A:lobby", "A:playing", "A:finished"} << QList<int>{2};
        QTest::newRow("a room first seen finished") << QStringList{"A:finished"} << QList<int>{0};
        QTest::newRow("its end sent again")
            << QStringList{"A:playing", "A:finished", "A:finished"} << QList<int>{1};
        QTest::newRow("a finished room and a running one in turn")
            << QStringList{"A:finished", "B:playing", "A:finished", "B:playing", "A:finished"}
            << QList<int>{0};
        QTest::newRow("one room's play and its end in turn")
            << QStringList{"A:playing", "A:finished", "A:playing", "A:finished"} << QList<int>{1};
        QTest::newRow("one room's lobby and its end in turn")
            << QStringList{"A:lobby", "A:finished", "A:lobby", "A:finished"} << QList<int>{1};
        QTest::newRow("a second game after the lobby")
            << QStringList{"A:playing", "A:finished", "A:lobby", "A:playing", "A:finished"}
            << QList<int>{1, 4};
        QTest::newRow("a second game, then the first's end sent again")
            << QStringList{"A:finished", "A:lobby", "A:playing", "A:finished", "B:playing", "A:finished"}
            << QList<int>{0, 3};
        QTest::newRow("the room left and its end shown again")
            << QStringList{"A:playing", "A:finished", "-", "A:finished"} << QList<int>{1};
        QTest::newRow("the room left before its end")
            << QStringList{"A:playing", "-", "A:finished"} << QList<int>{2};
        QTest::newRow("two finished rooms back to back: no new edge")
            << QStringList{"A:finished", "B:finished", "B:playing", "B:finished"} << QList<int>{0, 3};
        QTest::newRow("a phase the client does not know is play")
            << QStringList{"A:finished", "A:lobby", "A:paused", "A:finished"} << QList<int>{0, 3};
    }
    void endsToldOncePerGame()
    {
        QFETCH(QStringList, states);
        QFETCH(QList<int>, told);
        GameEndWatch watch;
        RoomPtr before;
        QList<int> ends;
        for (int i = 0; i < states.size(); ++i) {
            if (states[i] == "-") {
                before.reset();
                continue;
            }
            const QStringList parts = states[i].split(':');
            const RoomPtr next = state(parts[0], parts[1]);
            if (watch.observe(before.get(), *next))
                ends << i;
            before = next;
        }
        QCOMPARE(ends, told);
    }

    // A server that names a new room with every state costs a few rooms of memory; a room not
    // seen among the latest ones is new again.
    void memoryIsBounded()
    {
        GameEndWatch watch;
        const RoomPtr first = state("FIRST", "finished");
        QVERIFY(watch.observe(nullptr, *first));
        RoomPtr before = first;
        for (int i = 0; i < 10000; ++i) {
            const RoomPtr next = state(QString("R%1").arg(i), i % 2 ? "finished" : "playing");
            watch.observe(before.get(), *next);
            before = next;
            QVERIFY(watch.roomsKept() <= GameEndWatch::kRoomsKept);
        }
        QCOMPARE(watch.roomsKept(), GameEndWatch::kRoomsKept);
        const RoomPtr running = state("X", "playing");
        QVERIFY(!watch.observe(before.get(), *running));
        // The latest finished room is remembered; the first is long forgotten.
        QVERIFY(!watch.observe(running.get(), *state("R9999", "finished")));
        QVERIFY(watch.observe(running.get(), *first));
    }
};

QTEST_MAIN(TestGameEndWatch)
#include "tst_game_end_watch.moc"
