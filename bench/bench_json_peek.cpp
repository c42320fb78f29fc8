// What the peek at a "room:update" list's "phase" costs on the hostile rooms of
// bench_alternating_texts: the fullest room (5 seats, 2,000 log entries, 1,000 chat lines, 100
// spectators) with every name and chat line either a run of emoji joined by zero-width joiners
// or letters under 63 to 199 combining marks, about 2.5 MB of JSON between them, and a third
// room with them all made of quotes and backslashes, which JSON writes escaped. The session
// peeks each such message several times before it reads it. Prints, per kind of room, the
// plain character-by-character scan it replaced, the scan of today and, as the floor, one
// vectorised read of the same text, per call; last, the scan of today on the larger room.
//
//   bench_json_peek [runs] [min-ms-per-run]

#include "batch_timing.h"
#include "platform/socket/json_peek.h"
#include "support/json_peek_reference.h"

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

const char16_t kZwj = 0x200d;
const char32_t kEmoji[] = {0x1F469, 0x1F468, 0x1F467, 0x1F466, 0x1F9D1, 0x1F431, 0x1F525};

QString emojiRun(int count, int seed)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QChar(kZwj);
        const char32_t emoji = kEmoji[(seed + i) % std::size(kEmoji)];
        text += QString::fromUcs4(&emoji, 1);
    }
    return text;
}

// `letters` letters, the k-th of them under 63 to 199 marks of U+0300 to U+036F.
QString markedLetters(int letters, int seed)
{
    QString text;
    for (int i = 0; i < letters; ++i) {
        const int k = seed * 7 + i;
        text += QChar(u'a' + k % 26);
        const int marks = 63 + (k * 41) % (199 - 63 + 1);
        for (int m = 0; m < marks; ++m)
            text += QChar(char16_t(0x300 + (k + m) % 0x70));
    }
    return text;
}

// Quotes and backslashes in turn: in JSON, a text of escapes.
QString escapes(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += i % 2 ? u'\\' : u'"';
    return text;
}

enum class Kind { Emoji, Marks, Escapes };

QString hostile(Kind kind, int emojiCount, int letterCount, int seed)
{
    switch (kind) {
    case Kind::Emoji:
        return emojiRun(emojiCount, seed);
    case Kind::Marks:
        return markedLetters(letterCount, seed);
    default:
        return escapes(3 * emojiCount);
    }
}

QString name(Kind kind, int seed)
{
    return hostile(kind, 8, 1, seed);
}

QJsonObject card(int id)
{
    return {{"id", id},
            {"key", "sage-of-dawn_01"},
            {"name", "Sage of Dawn"},
            {"costType", "seq345"},
            {"points", 3},
            {"diamonds", 1},
            {"imageAsset", "assets/scans/characters/sage-of-dawn_01.webp"}};
}

// The "room:update" list as the socket holds it, the room's every text of `kind`.
QString roomUpdate(Kind kind)
{
    QJsonArray players;
    for (int i = 0; i < 5; ++i) {
        QJsonArray hand, activated;
        for (int h = 0; h < 5; ++h)
            hand.append(QJsonObject{{"id", 100 * (i + 1) + h}, {"value", h % 8 + 1}});
        for (int a = 0; a < 8; ++a)
            activated.append(card(2000 + 20 * i + a));
        players.append(QJsonObject{{"id", QStringLiteral("seat-%1").arg(i)},
                                   {"name", name(kind, i)},
                                   {"isBot", i >= 3},
                                   {"connected", true},
                                   {"handCount", 5},
                                   {"hand", i == 0 ? hand : QJsonArray()},
                                   {"portal", QJsonArray{card(1000 + 10 * i), card(1001 + 10 * i)}},
                                   {"activated", activated},
                                   {"score", 3 * i}});
    }
    QJsonArray log, chat, spectators;
    for (int e = 0; e < 2000; ++e)
        log.append(
            QJsonObject{{"key", "logActionTakeDisplay"},
                        {"params", QJsonObject{{"name", name(kind, e)}, {"val", QString::number(e % 8)}}}});
    for (int c = 0; c < 1000; ++c)
        chat.append(QJsonObject{{"id", QStringLiteral("chat-%1").arg(c)},
                                {"ts", 1765790000 + c},
                                {"playerId", QStringLiteral("seat-%1").arg(c % 5)},
                                {"name", name(kind, c)},
                                {"text", hostile(kind, 60, 3, c)},
                                {"isSpectator", false}});
    for (int s = 0; s < 100; ++s)
        spectators.append(QJsonObject{{"id", QStringLiteral("spec-%1").arg(s)}, {"name", name(kind, s)}});
    const QJsonObject room{{"roomCode", "FULL5"},
                           {"maxPlayers", 5},
                           {"phase", "playing"},
                           {"hostId", "seat-0"},
                           {"players", players},
                           {"turn", QJsonObject{{"currentIndex", 1}, {"playerId", "seat-1"}, {"round", 7}}},
                           {"log", log},
                           {"chat", chat},
                           {"pearlDeckCount", 40},
                           {"spectatorCount", 100},
                           {"spectators", spectators}};
    return QString::fromUtf8(QJsonDocument(QJsonArray{"room:update", room}).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto [runs, minMs] = batch_timing::planFrom(args);
    const QLatin1StringView phase("phase");

    std::printf("runs: %d of at least %.0f ms each\n", runs, minMs);
    Figures headline;
    qsizetype largest = 0;
    for (const Kind kind : {Kind::Emoji, Kind::Marks, Kind::Escapes}) {
        const QString list = roomUpdate(kind);
        const char* what = kind == Kind::Emoji ? "emoji" : kind == Kind::Marks ? "marks" : "escapes";
        const auto peeked = jsonPeekString(list, 1, phase);
        const auto plain = jsonpeekreference::jsonPeekString(list, 1, phase);
        if (!peeked || *peeked != QLatin1StringView("playing") || !plain || plain->data() != peeked->data()) {
            std::fprintf(stderr, "bench_json_peek: the %s room's phase did not peek as built\n", what);
            return 1;
        }
        const Figures before =
            measure([&] { g_sink = g_sink + jsonpeekreference::jsonPeekString(list, 1, phase)->size(); },
                    runs, minMs);
        const Figures after =
            measure([&] { g_sink = g_sink + jsonPeekString(list, 1, phase)->size(); }, runs, minMs);
        // The floor: one vectorised read of the whole text, Qt's search for a character absent from it.
        const Figures floor = measure([&] { g_sink = g_sink + list.indexOf(QChar(0xfffe)); }, runs, minMs);
        const qsizetype bytes = list.toUtf8().size();
        std::printf("%s room: %lld bytes, %lld UTF-16 units\n", what, static_cast<long long>(bytes),
                    static_cast<long long>(list.size()));
        std::printf("  plain scan   median %9.2f us/call  (best %9.2f us)\n", before.medianNs / 1000.0,
                    before.minNs / 1000.0);
        std::printf("  peek         median %9.2f us/call  (best %9.2f us)  %.1fx faster\n",
                    after.medianNs / 1000.0, after.minNs / 1000.0, before.medianNs / after.medianNs);
        std::printf("  text read    median %9.2f us/call  (best %9.2f us)  one indexOf over the text\n",
                    floor.medianNs / 1000.0, floor.minNs / 1000.0);
        if (bytes > largest) {
            largest = bytes;
            headline = after;
        }
    }
    std::printf("peek of \"phase\" on the larger room: %.2f us/call\n", headline.medianNs / 1000.0);
    return 0;
}
