// How long one large pushed message holds the UI thread, from its WebSocket frame arriving to
// the session client's event handler having run. A WebSocket server speaking Engine.IO by hand
// runs on a thread of its own on 127.0.0.1 and pushes each message once; the main thread, which
// holds the event socket and the session client, runs a 0 ms timer and records the longest gap
// between its turns while the message is received and handled, in this thread's CPU time (and
// in wall time, which on a loaded machine also counts waiting for a core). Then the same frame is taken
// through the socket's steps one at a time, in this thread, to show where the time goes.
// Shapes: one huge string, huge lists of small maps, of empty lists and of numbers, a map of
// many keys, nesting 30 and 1,000 deep, a room with a huge log: each near 1 MB and 10 MB, and each
// as large as the socket's bounds accept; then the largest room a real game sends, and rooms of
// 1,000 chat lines that cost the most to lay out (joined emoji, stacked combining marks). Those
// chats are then shown in the real chat drawer (offscreen): the longest hold of opening it, of
// the same lines pushed again and of one line added.
//
//   bench_socket_message [repeats [message KB ...]]   (1024 and 10240 KB unless given)
//   bench_socket_message chat [repeats]               (the chat drawer only)
//
// Last line: "worst hold: <ms> ms (<shape>)" over the messages the client accepts and the drawer's
// steps.

#include "bench_socket_message_chat.h"
#include "client_event_access.h"
#include "models/game_models.h"
#include "platform/clock.h"
#include "platform/socket/engine_io_packet.h"
#include "platform/socket/event_socket.h"
#include "platform/socket/event_socket_packet.h"
#include "services/session/vendral_client.h"
#include "socketio/bench_full_room.h"
#include "widgets/kit/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// This thread's CPU time: on a loaded machine a wall-clock gap also holds the time the thread
// waited for a core, which no change here can shorten.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Engine.IO and Socket.IO handshakes by hand, then whatever frame `push` is given.
class PushServer : public QObject {
    Q_OBJECT
public:
    PushServer() : m_server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* ws = m_server.nextPendingConnection()) {
                ws->setParent(this);
                m_client = ws;
                ws->setMaxAllowedIncomingMessageSize(1024 * 1024);
                connect(ws, &QWebSocket::textMessageReceived, this, [ws](const QString& m) {
                    if (m.startsWith(QLatin1String("40")))
                        ws->sendTextMessage(QStringLiteral("40{\"sid\":\"bench\"}"));
                    else if (m == QLatin1String("2"))
                        ws->sendTextMessage(QStringLiteral("3"));
                });
                ws->sendTextMessage(QStringLiteral("0{\"sid\":\"b\",\"upgrades\":[],\"pingInterval\":60000,"
                                                   "\"pingTimeout\":60000,\"maxPayload\":1000000}"));
            }
        });
    }
    Q_INVOKABLE void listen()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        port = m_server.serverPort();
    }
    Q_INVOKABLE void push(const QByteArray& frame)
    {
        if (m_client) {
            m_client->sendTextMessage(QString::fromUtf8(frame));
            m_client->flush();
        }
    }

    std::atomic<int> port{0};

private:
    QWebSocketServer m_server;
    QWebSocket* m_client = nullptr;
};

struct Shape {
    QString name;
    QString event;
    QByteArray frame; // the whole Engine.IO text frame, "42[...]"
};

QByteArray frameOf(const QString& event, const QByteArray& argJson)
{
    return "42[\"" + event.toUtf8() + "\"," + argJson + "]";
}

// The most a message may hold, as the socket's own bounds count it.
struct Budget {
    qint64 bytes = 0;
    qint64 values = 0;
};

QByteArray hugeString(const Budget& b)
{
    return '"' + QByteArray(b.bytes, 'a') + '"';
}

// A list of `item(i)` as long as the budget allows; each item holds `valuesEach` values
// (its own brackets and the comma before it).
template <class Item> QByteArray listOf(const Budget& b, qint64 valuesEach, Item item)
{
    QByteArray out = "[";
    qint64 values = 1;
    for (int i = 0;; ++i) {
        const QByteArray next = (i > 0 ? "," : "") + item(i);
        if (out.size() + next.size() + 1 > b.bytes || values + valuesEach > b.values)
            break;
        out += next;
        values += valuesEach;
    }
    return out + ']';
}

QByteArray smallMaps(const Budget& b)
{
    return listOf(b, 6, [](int i) {
        return "{\"userId\":\"u" + QByteArray::number(i) + "\",\"name\":\"Player " + QByteArray::number(i) +
               "\",\"points\":" + QByteArray::number(1000 + i % 977) + ",\"wins\":3,\"games\":9}";
    });
}

QByteArray emptyLists(const Budget& b)
{
    return listOf(b, 2, [](int) { return QByteArray("[]"); });
}

QByteArray flatNumbers(const Budget& b)
{
    return listOf(b, 1, [](int) { return QByteArray("7"); });
}

// One map of as many short keys as fit: the parser sorts a map's keys.
QByteArray wideMap(const Budget& b)
{
    QByteArray list =
        listOf(b, 1, [](int i) { return "\"k" + QByteArray::number((i * 7919) % 1000003) + "\":1"; });
    list[0] = '{';
    list[list.size() - 1] = '}';
    return list;
}

QByteArray deepLists(const Budget& b, int depth)
{
    const QByteArray one = QByteArray(depth, '[') + QByteArray(depth, ']');
    return listOf(b, depth + 1, [&](int) { return one; });
}

QJsonObject logEntry(int i)
{
    return QJsonObject{
        {"key", "logTakePearl"},
        {"params", QJsonObject{{"name", QStringLiteral("Player %1").arg(i % 5)}, {"val", i % 8 + 1}}}};
}

// The largest room a game can send: five players, a hundred spectators, the whole log and chat
// the reader keeps, every chat line as long as the chat input allows.
QByteArray largestRoom(int logEntries = 2000)
{
    QJsonObject room = QJsonDocument::fromJson(benchroom::fullRoomJson()).object();
    QJsonArray log;
    for (int i = 0; i < logEntries; ++i)
        log.append(logEntry(i));
    QJsonArray chat;
    for (int i = 0; i < 1000; ++i)
        chat.append(QJsonObject{{"id", QStringLiteral("chat-%1").arg(i)},
                                {"ts", 1765790000 + i},
                                {"playerId", QStringLiteral("sock-%1-8f2c1a9e").arg(i % 5)},
                                {"name", QStringLiteral("Player %1").arg(i % 5)},
                                {"text", QString(200, QLatin1Char('w'))},
                                {"isSpectator", false}});
    QJsonArray spectators;
    for (int i = 0; i < 100; ++i)
        spectators.append(QJsonObject{
            {"id", QStringLiteral("spec-%1-0123456789abcdef").arg(i)},
            {"userId", QStringLiteral("user-s%1-0123456789abcdef").arg(i)},
            {"name", QStringLiteral("Watcher %1 with a long name").arg(i)},
            {"photoUrl", QStringLiteral("https://images.example.invalid/u/%1/photo.jpg").arg(i)}});
    room.insert("log", log);
    room.insert("chat", chat);
    room.insert("spectators", spectators);
    room.insert("spectatorCount", 100);
    return QJsonDocument(room).toJson(QJsonDocument::Compact);
}

// A room whose log is as long as the budget allows: all of it is parsed, the reader keeps 2,000.
QByteArray hostileRoom(const Budget& b)
{
    const qint64 perEntry = QJsonDocument(QJsonArray{logEntry(1)}).toJson(QJsonDocument::Compact).size();
    const QByteArray plain = largestRoom();
    const qint64 byBytes = 2000 + (b.bytes - plain.size()) / perEntry;
    // An entry is five values: its map, its params map and the commas before and in them.
    const qint64 byValues = 2000 + (b.values - 18372) / 5;
    return largestRoom(int(std::max<qint64>(0, std::min(byBytes, byValues))));
}

// Values in a JSON text (lists, maps and the commas between entries), and how deep its lists
// and maps nest, as the payload's bound counts them.
std::pair<qint64, int> valuesAndDepth(const QByteArray& json)
{
    qint64 values = 0;
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',') {
            ++values;
        } else if (c == '[' || c == '{') {
            ++values;
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {values, deepest};
}

void addShapes(std::vector<Shape>& out, const QString& tag, const Budget& b)
{
    out.push_back({"one string" + tag, "game:message", frameOf("game:message", hugeString(b))});
    out.push_back({"small maps" + tag, "ranking:fullList", frameOf("ranking:fullList", smallMaps(b))});
    out.push_back({"empty lists" + tag, "ranking:fullList", frameOf("ranking:fullList", emptyLists(b))});
    out.push_back({"flat numbers" + tag, "game:message", frameOf("game:message", flatNumbers(b))});
    out.push_back({"wide map" + tag, "game:message", frameOf("game:message", wideMap(b))});
    out.push_back({"nesting 30" + tag, "game:message", frameOf("game:message", deepLists(b, 30))});
    out.push_back({"nesting 1000" + tag, "game:message", frameOf("game:message", deepLists(b, 1000))});
    out.push_back({"hostile room" + tag, "room:update", frameOf("room:update", hostileRoom(b))});
}

// Each shape at the given sizes with no bound of values, then each as large as the socket
// accepts, then the largest room a game sends.
std::vector<Shape> shapes(const std::vector<qint64>& sizes)
{
    std::vector<Shape> out;
    for (const qint64 size : sizes)
        addShapes(out, QStringLiteral(" %1 KB").arg(size >> 10),
                  Budget{size, std::numeric_limits<qint64>::max()});
    // The frame's own "42[...]" and the event's name take a few bytes and values of the budget.
    addShapes(out, QStringLiteral(" at the bounds"),
              Budget{kEngineIoMaxMessageBytes - 64, kEventPayloadShape.maxValues - 4});
    out.push_back({"largest room", "room:update", frameOf("room:update", largestRoom())});
    out.push_back({"joined emoji chat", "room:update",
                   frameOf("room:update", benchchat::chatRoomJson(benchchat::joinedFamilies))});
    out.push_back({"marks chat", "room:update",
                   frameOf("room:update", benchchat::chatRoomJson(benchchat::markedLetter))});
    return out;
}

// Each step the socket takes with the frame, timed alone, in order.
void printSteps(const Shape& shape, VendralClient& client)
{
    auto start = SteadyClock::now();
    const QString text = QString::fromUtf8(shape.frame);
    const double utf8 = msSince(start);
    start = SteadyClock::now();
    const qint64 length = engineIoUtf8Length(text);
    const double measure = msSince(start);
    start = SteadyClock::now();
    const auto engine = EngineIoPacket::decodeText(text);
    const double engineMs = msSince(start);
    start = SteadyClock::now();
    auto socket = EventSocketPacket::decode(engine->text);
    const double socketMs = msSince(start);
    if (!socket) {
        std::printf(
            "  steps: frame text %.1f, length %.1f, engine %.1f, socket decode %.1f ms (payload refused)\n",
            utf8, measure, engineMs, socketMs);
        return;
    }
    start = SteadyClock::now();
    QJsonArray args = socket->data.toArray();
    args.removeFirst();
    const double argsMs = msSince(start);
    start = SteadyClock::now();
    VendralClientTestAccess::handleEvent(client, shape.event, args);
    const double handler = msSince(start);
    start = SteadyClock::now();
    args = {};
    socket.reset();
    const double freeMs = msSince(start);
    std::printf("  steps: frame text %.1f, length %.1f, engine %.1f, socket decode %.1f, args %.1f, "
                "handler %.1f, free %.1f ms (%lld bytes)\n",
                utf8, measure, engineMs, socketMs, argsMs, handler, freeMs, static_cast<long long>(length));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    installAppFonts();
    if (argc > 1 && QByteArray(argv[1]) == "chat") {
        double worst = 0;
        QString worstShape;
        benchchat::printDrawerFigures(argc > 2 ? std::max(1, atoi(argv[2])) : 3, worst, worstShape);
        std::printf("worst hold: %.1f ms CPU (%s)\n", worst, qPrintable(worstShape));
        return 0;
    }
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::vector<qint64> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(qint64(std::max(1, atoi(argv[i]))) * 1024);
    if (sizes.empty())
        sizes = {qint64(1) << 20, qint64(10) << 20};

    QThread serverThread;
    PushServer* server = new PushServer;
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();
    QMetaObject::invokeMethod(server, "listen", Qt::BlockingQueuedConnection);

    ManualClock clock;
    VendralClient client(clock);
    EventSocketOptions options;
    options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->port.load()));
    options.transports = {QStringLiteral("websocket")};
    // A message far past the bound makes the WebSocket layer give up the connection.
    options.reconnectionDelayMs = 50;
    options.reconnectionDelayMaxMs = 50;
    EventSocket socket(options);
    bool connected = false;
    int handled = 0;
    socket.on(QStringLiteral("connect"), [&](const QJsonArray&) { connected = true; });
    const std::vector<Shape> all = shapes(sizes);
    QStringList events;
    for (const Shape& s : all)
        if (!events.contains(s.event))
            events.append(s.event);
    for (const QString& e : events)
        socket.on(e, [&, e](const QJsonArray& args) {
            VendralClientTestAccess::handleEvent(client, e, args);
            ++handled;
        });
    socket.connect();
    QElapsedTimer wait;
    wait.start();
    while (!connected && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!connected) {
        std::fprintf(stderr, "bench_socket_message: no connection\n");
        return 1;
    }

    const auto [roomValues, roomDepth] = valuesAndDepth(all.back().frame.mid(2));
    std::printf("largest room: %lld bytes, %lld values, %d deep\n",
                static_cast<long long>(all.back().frame.size()), static_cast<long long>(roomValues),
                roomDepth);

    double worst = 0;
    QString worstShape;
    for (const Shape& shape : all) {
        double hold = 0;
        double holdWall = 0;
        bool accepted = false;
        bool closed = false;
        for (int r = 0; r < repeats; ++r) {
            const int before = handled;
            double longest = 0;
            double longestWall = 0;
            auto last = SteadyClock::now();
            double lastCpu = threadCpuMs();
            QTimer tick;
            tick.setInterval(0);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const auto now = SteadyClock::now();
                const double cpu = threadCpuMs();
                longestWall =
                    std::max(longestWall, std::chrono::duration<double, std::milli>(now - last).count());
                longest = std::max(longest, cpu - lastCpu);
                last = now;
                lastCpu = cpu;
            });
            tick.start();
            QMetaObject::invokeMethod(server, "push", Qt::QueuedConnection, Q_ARG(QByteArray, shape.frame));
            // Handled, or given up on: a refused message never reaches the handler.
            QElapsedTimer t;
            t.start();
            while (handled == before && t.elapsed() < 1500 && socket.connected())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!socket.connected())
                closed = true;
            const auto settle = SteadyClock::now();
            while (msSince(settle) < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            tick.stop();
            accepted = handled > before;
            hold = std::max(hold, longest);
            holdWall = std::max(holdWall, longestWall);
            // The room's settle and pacing waits run out before the next message.
            for (int guard = 0; guard < 1000 && clock.advanceToNext(); ++guard)
                QCoreApplication::processEvents();
            QElapsedTimer back;
            back.start();
            while (!socket.connected() && back.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        std::printf("%-20s %9lld bytes  %s  longest hold %7.1f ms CPU (%7.1f ms wall)\n",
                    qPrintable(shape.name), static_cast<long long>(shape.frame.size()),
                    accepted ? "handled"
                    : closed ? "closed "
                             : "refused",
                    hold, holdWall);
        printSteps(shape, client);
        if (!socket.connected()) {
            std::fprintf(stderr, "bench_socket_message: the connection did not come back\n");
            return 1;
        }
        if (accepted && hold > worst) {
            worst = hold;
            worstShape = shape.name;
        }
    }
    socket.disconnect();
    serverThread.quit();
    serverThread.wait();

    benchchat::printDrawerFigures(repeats, worst, worstShape);
    std::printf("worst hold: %.1f ms CPU (%s)\n", worst, qPrintable(worstShape));
    return 0;
}

#include "bench_socket_message.moc"
