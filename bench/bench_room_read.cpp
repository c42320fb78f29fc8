// What reading one "room:update" payload costs: the JSON parse alone, and the parse followed by
// RoomState::fromMap (what the session does with every pushed room). The room is a full table
// late in a five-player game, built as JSON bytes by socketio/bench_full_room.h (the Socket.IO
// bench pushes the same room). Prints the median cost per read of several timed runs, the
// record step alone, the shape check the socket runs before parsing, the whole read as the
// socket and the session run it and, last, the ratio of the two reads.
//
// The headline ratio is (parse + fromMap) / parse, both from the payload's UTF-8 bytes, the
// parsed document and the room freed in each read. It leaves out what the socket does before
// the parse (the shape check over the text, the text made UTF-8, the event's list around the
// room): those are in the "socket read" figure and the ratio printed before the headline.
//
//   bench_room_read [runs] [min-ms-per-run]

#include "batch_timing.h"
#include "models/game_models.h"
#include "platform/socket/event_socket_packet.h"
#include "socketio/bench_full_room.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

using batch_timing::Figures;
using batch_timing::measure;

// Keeps the optimiser from dropping the work being timed.
volatile qsizetype g_sink = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto [runs, minMs] = batch_timing::planFrom(args);

    const QByteArray bytes = benchroom::fullRoomJson();
    const std::optional<QString> me = QString::fromLatin1(benchroom::kMySeatId);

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

    // The shape check the socket runs over every payload before parsing it, on the text as it
    // arrives; shown apart (and not in the ratio) since the parse above starts from bytes.
    const QString text = QString::fromUtf8(bytes);
    if (jsonShapeRefusal(text, kEventPayloadShape)) {
        std::fprintf(stderr, "bench_room_read: the bench room is refused by the shape check\n");
        return 1;
    }
    const Figures shape = measure(
        [&] {
            const auto refusal = jsonShapeRefusal(text, kEventPayloadShape);
            g_sink = g_sink + (refusal ? 1 : 0);
        },
        runs, minMs);

    // The whole read as a pushed room takes it: the socket decodes the event packet as it came
    // (shape check, UTF-8, parse), and the session reads the room from the event's list.
    // An EVENT packet as the Engine.IO message carries it, its "4" taken off.
    const QString packet = QStringLiteral("2[\"room:update\",") + text + QLatin1Char(']');
    const auto decodedOnce = EventSocketPacket::decode(packet);
    if (!decodedOnce || !decodedOnce->data.toArray().at(1).isObject()) {
        std::fprintf(stderr, "bench_room_read: the room's event packet did not decode\n");
        return 1;
    }
    const Figures socketRead = measure(
        [&] {
            const auto decoded = EventSocketPacket::decode(packet);
            const RoomPtr room = RoomState::fromMap(decoded->data.toArray().at(1).toObject(), me);
            g_sink = g_sink + room->players.size();
        },
        runs, minMs);

    auto line = [](const char* what, const Figures& f) {
        std::printf("%-31s median %8.2f us/read  (best %8.2f us, %ld reads per run)\n", what,
                    f.medianNs / 1000.0, f.minNs / 1000.0, f.iterations);
    };
    std::printf("runs: %d of at least %.0f ms each\n", runs, minMs);
    line("parse (fromJson)", parse);
    line("records (parse + fromMap)", records);
    line("fromMap alone", fromMapOnly);
    line("shape check", shape);
    line("socket read (decode + fromMap)", socketRead);
    std::printf("shape check against parse: %.3f\n", shape.medianNs / parse.medianNs);
    std::printf("socket read against parse (the shape check, UTF-8 and the event's list too): %.2f\n",
                socketRead.medianNs / parse.medianNs);
    std::printf("ratio is records against parse: the parse and fromMap, without the shape check\n");
    std::printf("ratio: %.2f\n", records.medianNs / parse.medianNs);
    return 0;
}
