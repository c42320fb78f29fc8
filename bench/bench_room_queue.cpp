// How fast the session client catches up on a burst of room states: reading
// each map, queuing it and applying it with its pacing decision, with time on
// a manual clock so only the client's own work is measured; then the log difference
// of two 10,000-entry logs, which the pacing takes for every applied state. Prints
// figures; the last line is the log difference of the slowest shape.

#include "logic/game_log.h"
#include "platform/clock.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

// The client names this class as a friend for its tests; the benchmark uses
// the same door to feed states without a server.
class VendralClientTestAccess {
public:
    static void receive(VendralClient& c, const QJsonObject& map) { c.handleRoomUpdate(map); }
    static int pacing(const RoomPtr& a, const RoomPtr& b)
    {
        return VendralClient::pacingDelayMs(a, b, false);
    }
};

namespace {

QJsonObject roomMap(int step, int logLength)
{
    QJsonArray players;
    for (int p = 0; p < 4; ++p) {
        QJsonArray hand;
        for (int h = 0; h < 5; ++h)
            hand.append(QJsonObject{{"id", p * 100 + h}, {"value", 1 + (h + step) % 8}});
        QJsonArray portal{
            QJsonObject{{"id", 900 + p}, {"key", "k"}, {"name", "Char"}, {"costType", "seq345"}}};
        players.append(QJsonObject{{"id", QString("p%1").arg(p)},
                                   {"name", QString("Player %1").arg(p)},
                                   {"isBot", p > 0},
                                   {"isCurrentTurn", p == (step / 3) % 4},
                                   {"handCount", 5},
                                   {"hand", hand},
                                   {"portal", portal}});
    }
    QJsonArray log;
    for (int i = 0; i < logLength; ++i)
        log.append(QJsonObject{{"key", i % 5 == 0 ? "logActionTakeDeck" : "logActionTakePearl"},
                               {"params", QJsonObject{{"name", "P"}, {"val", step + logLength - i}}}});
    return QJsonObject{{"roomCode", "BENCH"}, {"phase", "playing"},
                       {"players", players},  {"turn", QJsonObject{{"actionsLeft", 3 - step % 3}}},
                       {"log", log},          {"speedFactor", 0.6}};
}

LogEntryPtr logLine(const QString& key, const QString& name, int val)
{
    return std::make_shared<const LogEntry>(
        LogEntry{key, QJsonObject{{"name", name}, {"val", val}}, std::nullopt});
}

// Median milliseconds of diffSince over a few runs.
double diffMs(const GameLog& older, const GameLog& newer, qsizetype* found)
{
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        *found = diffSince(older, newer).size();
        runs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    GameSpeed::resetForTesting();

    for (int logLength : {10, 50, 200}) {
        constexpr int kBursts = 40;
        constexpr int kPerBurst = 24;
        QList<QJsonObject> maps;
        for (int i = 0; i < kBursts * kPerBurst; ++i)
            maps.append(roomMap(i, logLength));

        ManualClock clock;
        VendralClient client(clock);
        int applied = 0;
        QObject::connect(&client, &VendralClient::changed, &client, [&] { ++applied; });

        QElapsedTimer t;
        t.start();
        qint64 gameTime = 0;
        for (int b = 0; b < kBursts; ++b) {
            const qint64 before = clock.nowMs();
            for (int i = 0; i < kPerBurst; ++i)
                VendralClientTestAccess::receive(client, maps.at(b * kPerBurst + i));
            while (client.processingQueue())
                clock.advanceToNext();
            gameTime += clock.nowMs() - before;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("log %3d entries: %d states applied in %.1f ms of work (%.3f ms per state); "
                    "paced game time per burst of %d: %.0f ms\n",
                    logLength, applied, ms, ms / applied, kPerBurst, double(gameTime) / kBursts);
    }

    // The pacing decision alone (log difference included).
    const RoomPtr a = RoomState::fromMap(roomMap(0, 200));
    const RoomPtr b = RoomState::fromMap(roomMap(1, 200));
    QElapsedTimer t;
    t.start();
    long sum = 0;
    constexpr int kRounds = 20000;
    for (int i = 0; i < kRounds; ++i)
        sum += VendralClientTestAccess::pacing(a, b);
    std::printf("pacing decision with 200-entry logs: %.2f us each (checksum %ld)\n",
                t.nsecsElapsed() / 1e3 / kRounds, sum);

    // Two logs of 10,000 entries, as a long game leaves them. One line repeated all
    // through is the hardest case for the search: every position starts a possible run.
    constexpr int kLogLength = 10000;
    const LogEntryPtr same = logLine("logActionTakeDeck", "Bot", 0);
    const LogEntryPtr other = logLine("logActionPass", "Bot", 0);
    GameLog repeated(kLogLength, same);
    GameLog middleChanged = repeated;
    middleChanged[kLogLength / 2] = other;
    GameLog varied;
    for (int i = 0; i < kLogLength; ++i)
        varied.append(logLine(i % 5 == 0 ? "logActionTakeDeck" : "logActionTakeDisplay",
                              QString("P%1").arg(i % 4), i % 8));
    const GameLog variedNext = GameLog{logLine("logTurnMsg", "P1", 3), logLine("logActionPass", "P0", 0)} +
                               varied.first(kLogLength - 2);
    GameLog variedMiddle = varied;
    variedMiddle[kLogLength / 2] = other;

    struct Shape {
        const char* what;
        const GameLog& older;
        const GameLog& newer;
    };
    const Shape shapes[] = {
        {"varied lines, two new at the head", varied, variedNext},
        {"varied lines, middle changed", varied, variedMiddle},
        {"one repeated line, unchanged", repeated, repeated},
        {"one repeated line, middle changed", repeated, middleChanged},
    };
    double slowest = 0;
    const char* slowestWhat = "";
    for (const Shape& shape : shapes) {
        qsizetype found = 0;
        const double ms = diffMs(shape.older, shape.newer, &found);
        std::printf("log difference, two %d-entry logs, %s: %.2f ms (%lld new)\n", kLogLength, shape.what, ms,
                    static_cast<long long>(found));
        if (ms > slowest) {
            slowest = ms;
            slowestWhat = shape.what;
        }
    }
    std::printf("log difference of two %d-entry logs, slowest shape (%s): %.2f ms\n", kLogLength, slowestWhat,
                slowest);
    return 0;
}
