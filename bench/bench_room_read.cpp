// What reading one "room:update" payload costs: the JSON parse alone, and the parse followed by
// RoomState::fromMap (what the session does with every pushed room). The room is a full table
// late in a five-player game, built here as JSON bytes. Prints the median cost per read of
// several timed runs and, last, the ratio of the two.
//
//   bench_room_read [runs] [min-ms-per-run]

#include "models/game_models.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QJsonObject pearl(int id, int value, bool swap = false)
{
    QJsonObject p{{"id", id}, {"value", value}};
    if (swap)
        p.insert("swap", true);
    return p;
}

QJsonObject character(int id, int variant)
{
    static const char* const keys[] = {"fox", "owl", "cat", "bat", "wolf", "crane", "toad", "moth"};
    static const char* const costs[] = {"seq345", "pair", "sum10", "triple", "twoPairs", "seq12", "odd3", "even3"};
    QJsonObject c{
        {"id", id},
        {"key", keys[variant % 8]},
        {"name", QStringLiteral("Character %1").arg(variant % 8)},
        {"costType", costs[variant % 8]},
        {"points", 1 + variant % 5},
        {"diamonds", variant % 3},
        {"redAbility", variant % 2 ? QJsonValue("redraw") : QJsonValue(QJsonValue::Null)},
        {"blueAbility", variant % 3 ? QJsonValue("plusOne") : QJsonValue(QJsonValue::Null)},
        {"special", variant % 7 == 0 ? QJsonValue("willOWisp") : QJsonValue(QJsonValue::Null)},
        {"upsideDown", false},
        {"imageAsset", QStringLiteral("assets/scans/characters/%1.webp").arg(keys[variant % 8])},
    };
    if (variant % 4 == 0)
        c.insert("wildPearl", QJsonObject{{"type", "choice"}, {"values", QJsonArray{2, 5, 7}}});
    else if (variant % 4 == 1)
        c.insert("wildPearl", QJsonObject{{"type", "fixed"}, {"value", 4}});
    return c;
}

QJsonObject player(int seat, int& nextId)
{
    QJsonArray hand;
    for (int i = 0; i < 5; ++i)
        hand.append(pearl(nextId++, seat == 0 ? 1 + (i * 3 + seat) % 8 : 0));
    QJsonArray portal;
    for (int i = 0; i < 3; ++i)
        portal.append(character(nextId++, seat * 3 + i));
    QJsonArray activated;
    for (int i = 0; i < 4; ++i)
        activated.append(character(nextId++, seat * 4 + i + 1));
    QJsonArray diamondCards{character(nextId++, seat + 2)};
    const QString id = QStringLiteral("sock-%1-8f2c1a9e").arg(seat);
    return QJsonObject{
        {"id", id},
        {"userId", seat < 3 ? QJsonValue(QStringLiteral("user-%1-4b7d").arg(seat)) : QJsonValue(QJsonValue::Null)},
        {"photoUrl", seat < 3 ? QJsonValue(QStringLiteral("https://images.example.invalid/u/%1.jpg").arg(seat))
                              : QJsonValue(QJsonValue::Null)},
        {"name", seat < 3 ? QStringLiteral("Player %1").arg(seat) : QStringLiteral("Bot %1").arg(seat)},
        {"isHost", seat == 0},
        {"isBot", seat >= 3},
        {"connected", true},
        {"isReady", true},
        {"handCount", 5},
        {"handLimit", 5},
        {"hand", hand},
        {"portal", portal},
        {"activated", activated},
        {"diamondCards", diamondCards},
        {"portalAsset", QStringLiteral("assets/scans/portals/portal_%1.webp").arg(seat + 1)},
        {"diamonds", seat % 4},
        {"usedRedrawThisTurn", false},
        {"usedPeekCharacterThisTurn", false},
        {"usedSwapPortalThisTurn", false},
        {"turnStartedWithAction", seat == 2},
        {"score", 4 + seat * 3},
        {"isCurrentTurn", seat == 2},
        {"diceRoll", 1 + seat},
        {"points", 1000 + seat * 37},
    };
}

QByteArray fullRoomJson()
{
    int nextId = 1;
    QJsonArray players;
    for (int seat = 0; seat < 5; ++seat)
        players.append(player(seat, nextId));

    static const char* const logKeys[] = {"logTakePearl", "logTakeCharacter", "logActivate", "logEndTurn",
                                          "logRefreshPearls", "logPeek", "logDiamond", "logRoundStart"};
    QJsonArray log;
    for (int i = 0; i < 40; ++i) {
        QJsonObject params{{"name", QStringLiteral("Player %1").arg(i % 5)}};
        if (i % 2 == 0)
            params.insert("val", i % 8 + 1);
        if (i % 3 == 0)
            params.insert("target", QStringLiteral("Character %1").arg(i % 8));
        log.append(QJsonObject{{"key", logKeys[i % 8]}, {"params", params}});
    }

    QJsonArray chat;
    for (int i = 0; i < 12; ++i)
        chat.append(QJsonObject{{"id", QStringLiteral("chat-%1").arg(i)},
                                // Seconds: the reader holds "ts" to the range of int, so a
                                // time in milliseconds would fail the whole room.
                                {"ts", 1765790000 + i * 2},
                                {"playerId", QStringLiteral("sock-%1-8f2c1a9e").arg(i % 5)},
                                {"name", QStringLiteral("Player %1").arg(i % 5)},
                                {"text", QStringLiteral("good luck, nice move number %1").arg(i)},
                                {"isSpectator", false}});

    QJsonArray spectators;
    for (int i = 0; i < 3; ++i)
        spectators.append(QJsonObject{{"id", QStringLiteral("spec-%1").arg(i)},
                                      {"userId", QStringLiteral("user-s%1").arg(i)},
                                      {"name", QStringLiteral("Watcher %1").arg(i)},
                                      {"photoUrl", QJsonValue(QJsonValue::Null)}});

    QJsonArray marketPearls{pearl(900, 3), pearl(901, 8, true), QJsonValue(QJsonValue::Null), pearl(902, 5)};
    QJsonArray marketCharacters{character(910, 1), character(911, 2), character(912, 3), character(913, 4)};

    const QJsonObject room{
        {"roomCode", "QX7M2"},
        {"maxPlayers", 5},
        {"speedFactor", 0.6},
        {"phase", "playing"},
        {"hostId", "sock-0-8f2c1a9e"},
        {"isPublic", true},
        {"marketPearls", marketPearls},
        {"marketCharacters", marketCharacters},
        {"players", players},
        {"turn", QJsonObject{{"currentIndex", 2},
                             {"playerId", "sock-2-8f2c1a9e"},
                             {"actionsLeft", 1},
                             {"round", 7},
                             {"pendingFinalRound", false},
                             {"startingPlayerIndex", 0},
                             {"finalRoundTurnsRemaining", QJsonValue(QJsonValue::Null)},
                             {"peekHandTargetId", QJsonValue(QJsonValue::Null)},
                             {"peekHandScoped", false},
                             {"pendingPortalCard", QJsonValue(QJsonValue::Null)},
                             {"pendingPortalChoice", false}}},
        {"log", log},
        {"chat", chat},
        {"pearlDeckCount", 31},
        {"characterDeckCount", 18},
        {"pearlDiscardCount", 12},
        {"characterDiscardCount", 4},
        {"deckOwnerUserId", "user-0-4b7d"},
        {"deckExtensionCount", 0},
        {"isSpectator", false},
        {"spectatorCount", 3},
        {"spectators", spectators},
    };
    return QJsonDocument(room).toJson(QJsonDocument::Compact);
}

// Keeps the optimiser from dropping the work being timed.
volatile qsizetype g_sink = 0;

struct Figures {
    double medianNs = 0;
    double minNs = 0;
    long iterations = 0;
};

// Runs `body` in batches of `iterations` reads, each batch at least `minMs` long (the
// count found by doubling), and reports the median and the best batch per read.
template <class Body>
Figures measure(Body body, int runs, double minMs)
{
    long iterations = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < iterations; ++i)
            body();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms >= minMs)
            break;
        iterations *= 2;
    }
    std::vector<double> perRead;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        for (long i = 0; i < iterations; ++i)
            body();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        perRead.push_back(ns / double(iterations));
    }
    std::sort(perRead.begin(), perRead.end());
    return Figures{perRead[perRead.size() / 2], perRead.front(), iterations};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 9;
    const double minMs = args.size() > 2 ? std::max(1.0, args.at(2).toDouble()) : 200.0;

    const QByteArray bytes = fullRoomJson();
    const std::optional<QString> me = QStringLiteral("sock-0-8f2c1a9e");

    // Check once that the room reads as intended before timing it.
    const RoomPtr check = RoomState::fromMap(QJsonDocument::fromJson(bytes).object(), me);
    if (check->players.size() != 5 || check->log.size() != 40 || !check->currentPlayer()) {
        std::fprintf(stderr, "bench_room_read: the bench room did not read as built\n");
        return 1;
    }
    std::printf("room: %lld bytes, 5 players, %lld log entries, %lld chat lines, %lld spectators\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(check->log.size()),
                static_cast<long long>(check->chat.size()), static_cast<long long>(check->spectators.size()));

    const Figures parse = measure(
        [&] {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            g_sink = g_sink + doc.object().size();
        },
        runs, minMs);
    const Figures records = measure(
        [&] {
            const RoomPtr room = RoomState::fromMap(QJsonDocument::fromJson(bytes).object(), me);
            g_sink = g_sink + room->players.size();
        },
        runs, minMs);
    // The record step alone, from a document parsed once, to show where the difference sits.
    const QJsonObject parsed = QJsonDocument::fromJson(bytes).object();
    const Figures fromMapOnly = measure(
        [&] {
            const RoomPtr room = RoomState::fromMap(parsed, me);
            g_sink = g_sink + room->players.size();
        },
        runs, minMs);

    auto line = [](const char* what, const Figures& f) {
        std::printf("%-26s median %8.2f us/read  (best %8.2f us, %ld reads per run)\n", what, f.medianNs / 1000.0,
                    f.minNs / 1000.0, f.iterations);
    };
    std::printf("runs: %d of at least %.0f ms each\n", runs, minMs);
    line("parse (fromJson)", parse);
    line("records (parse + fromMap)", records);
    line("fromMap alone", fromMapOnly);
    std::printf("ratio: %.2f\n", records.medianNs / parse.medianNs);
    return 0;
}
