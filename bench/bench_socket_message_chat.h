#pragma once
// Chats that any player can type and that cost the most to lay out, each line as long as the
// chat input allows: families of people with skin tones joined into one run by zero-width
// joiners, and letters each carrying as many combining marks as fit. Rooms of 1,000 such
// lines, as JSON, and the cost of showing them in the real chat drawer: opened, the same
// lines pushed again, one line added.

#include "models/game_models.h"
#include "widgets/social/chat_drawers.h"
#include "widgets/social/chat_messages_model.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace benchchat {

// Code points a chat line holds at most (the chat input's bound).
constexpr int kLineCodePoints = 200;

// Man, woman, girl, boy, each with a skin tone, joined, and the families joined to each
// other: one run with no place to break.
inline QString joinedFamilies(int codePoints = kLineCodePoints)
{
    static const char32_t people[] = {0x1F468, 0x1F469, 0x1F467, 0x1F466};
    QList<char32_t> points;
    for (int i = 0; points.size() < codePoints; ++i) {
        if (!points.isEmpty())
            points.append(0x200D);
        points.append(people[i % 4]);
        points.append(char32_t(0x1F3FB + i % 5));
    }
    points.resize(codePoints);
    return QString::fromUcs4(points.constData(), points.size());
}

// One letter under all the combining marks that fit.
inline QString markedLetter(int codePoints = kLineCodePoints)
{
    QList<char32_t> points{U'a'};
    for (int m = 1; m < codePoints; ++m)
        points.append(char32_t(0x0300 + (m * 7) % 0x70));
    return QString::fromUcs4(points.constData(), points.size());
}

using LineText = QString (*)(int codePoints);

// A lobby of two players whose chat holds `lines` lines of `text` (the `first`th on), every
// other one the local player's, each its own (its number first) as a player typing them
// would make them; the players' names carry the same characters as far as a name goes.
inline QByteArray chatRoomJson(LineText text, int lines = 1000, int first = 0)
{
    const QString name = text(64);
    const QString lineNames[] = {QStringLiteral("bob"), QStringLiteral("Ana")};
    QJsonArray chat;
    for (int i = first; i < first + lines; ++i)
        chat.append(QJsonObject{{"id", QStringLiteral("chat-%1").arg(i)},
                                {"ts", 1765790000 + i},
                                {"playerId", i % 2 ? "p1" : "p2"},
                                {"name", lineNames[i % 2]},
                                {"text", QString::number(i) + text(kLineCodePoints - 4)},
                                {"isSpectator", false}});
    QJsonArray players{QJsonObject{{"id", "p1"}, {"name", name}, {"connected", true}},
                       QJsonObject{{"id", "p2"}, {"name", name}, {"connected", true}}};
    const QJsonObject room{{"roomCode", "CHAT1"}, {"phase", "lobby"}, {"hostId", "p1"},
                           {"players", players},  {"chat", chat},     {"log", QJsonArray{}}};
    return QJsonDocument(room).toJson(QJsonDocument::Compact);
}

inline RoomPtr chatRoom(LineText text, int lines = 1000, int first = 0)
{
    return RoomState::fromMap(QJsonDocument::fromJson(chatRoomJson(text, lines, first)).object(),
                              QStringLiteral("p1"));
}

inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The longest the UI thread went without a turn of its event loop, in its CPU time, while
// `step` ran and the events it left were handled for `settleMs`.
inline double longestHold(const std::function<void()>& step, int settleMs = 300)
{
    double longest = 0;
    double last = threadCpuMs();
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = threadCpuMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    last = threadCpuMs();
    step();
    const auto settle = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - settle < std::chrono::milliseconds(settleMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, threadCpuMs() - last);
    return longest;
}

struct DrawerFigures {
    double open = 0;
    double sameAgain = 0;
    double oneMore = 0;
    // Rows laid out to be measured by each step.
    int rowsOpen = 0;
    int rowsSameAgain = 0;
    int rowsOneMore = 0;
};

// The lobby's chat drawer in a 1280 x 800 window, opened on 1,000 lines of `text`, given the
// same lines in a new room state, then one more line.
inline DrawerFigures drawerFigures(LineText text)
{
    DrawerFigures out;
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    const RoomPtr room = chatRoom(text);
    ChatDrawerContent* drawer = nullptr;
    out.open = longestHold([&] {
        drawer = new ChatDrawerContent(room, QStringLiteral("p1"), {}, &window);
        drawer->setGeometry(1280 - 360, 0, 360, 800);
        drawer->show();
    });
    auto* bubbles = qobject_cast<ChatBubbleDelegate*>(drawer->panel()->list()->itemDelegate());
    out.rowsOpen = bubbles->linesMeasured();
    const RoomPtr same = chatRoom(text);
    out.sameAgain = longestHold([&] { drawer->setRoom(same, QStringLiteral("p1")); });
    out.rowsSameAgain = bubbles->linesMeasured() - out.rowsOpen;
    const RoomPtr next = chatRoom(text, 1000, 1);
    out.oneMore = longestHold([&] { drawer->setRoom(next, QStringLiteral("p1")); });
    out.rowsOneMore = bubbles->linesMeasured() - out.rowsOpen - out.rowsSameAgain;
    return out;
}

// Prints the drawer's figures for each chat, the worst of `repeats` runs, and raises `worst`
// (naming its step in `worstStep`) to the longest hold among them.
inline void printDrawerFigures(int repeats, double& worst, QString& worstStep)
{
    const std::pair<const char*, LineText> chats[] = {{"joined emoji", joinedFamilies},
                                                      {"marks", markedLetter}};
    for (const auto& [name, text] : chats) {
        DrawerFigures worstOf;
        // The first drawer of a process also loads the emoji font and decodes each emoji's
        // picture for the glyph cache; later ones find both kept.
        double firstOpen = 0;
        double laterOpen = 0;
        for (int r = 0; r < repeats; ++r) {
            const DrawerFigures f = drawerFigures(text);
            if (r == 0)
                firstOpen = f.open;
            else
                laterOpen = std::max(laterOpen, f.open);
            worstOf.open = std::max(worstOf.open, f.open);
            worstOf.sameAgain = std::max(worstOf.sameAgain, f.sameAgain);
            worstOf.oneMore = std::max(worstOf.oneMore, f.oneMore);
            worstOf.rowsOpen = std::max(worstOf.rowsOpen, f.rowsOpen);
            worstOf.rowsSameAgain = std::max(worstOf.rowsSameAgain, f.rowsSameAgain);
            worstOf.rowsOneMore = std::max(worstOf.rowsOneMore, f.rowsOneMore);
        }
        std::printf("chat drawer, %-12s opened %7.1f ms, same lines %7.1f ms, one line more %7.1f ms CPU "
                    "(rows laid out: %d, %d, %d)\n",
                    name, worstOf.open, worstOf.sameAgain, worstOf.oneMore, worstOf.rowsOpen,
                    worstOf.rowsSameAgain, worstOf.rowsOneMore);
        std::printf("  opened first %7.1f ms, again %7.1f ms CPU\n", firstOpen, laterOpen);
        const std::pair<const char*, double> steps[] = {
            {"opened", worstOf.open}, {"same lines", worstOf.sameAgain}, {"one line more", worstOf.oneMore}};
        for (const auto& [step, hold] : steps)
            if (hold > worst) {
                worst = hold;
                worstStep =
                    QStringLiteral("chat drawer, %1, %2").arg(QLatin1String(name), QLatin1String(step));
            }
    }
}

} // namespace benchchat
