#pragma once
// Shared pieces of the session-client tests: a scripted game server (tests/peer/game_peer.js)
// with a client connected to it over a manual clock, and a look at the client's private
// steps where a test needs one. The rooms it pushes are written with support/room_maps.h.

#include "platform/clock.h"
#include "platform/socket/event_socket.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"
#include "support/socketio_peer_process.h"
#include "support/trace_ring.h"
#include "support/vendral_client_test_access.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace clientfx {

// Which transport the session tests run over: WebSocket, or long-polling with
// WebSocket refused by the server.
enum class Transport { WebSocket, Polling };
inline Transport& transport()
{
    static Transport t = Transport::WebSocket;
    return t;
}
inline QString transportName()
{
    return transport() == Transport::WebSocket ? "websocket" : "polling";
}

inline QString compact(const QJsonValue& v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

// A game server and a client of it over a manual clock.
class Session {
public:
    // How long a wait for what the client or the server surely does may take: the
    // sanitizers slow these tests about threefold, and a loaded machine again several times.
    static constexpr int kSlowMachineMs = 20000;

    Session()
    {
        QStandardPaths::setTestModeEnabled(true);
        GameSpeed::resetForTesting();
    }
    ~Session()
    {
        client.reset();
        // Whatever the client left on the clock runs now, while the clock is still here.
        for (int i = 0; i < 10000 && clock.advanceToNext(); ++i) {
        }
        peer.stop();
        Endpoints::clearOverridesForTesting();
        VendralClientTestAccess::setOptionsHook(nullptr);
        trace.printIfFailed();
    }

    bool startPeer(QJsonObject config = {})
    {
        if (transport() == Transport::Polling && !config.contains("transports"))
            config.insert("transports", QJsonArray{"polling"});
        // The server's side of the wire, kept with the client's for a failure to show.
        if (!config.contains("trace"))
            config.insert("trace", true);
        if (!peer.start(config))
            return false;
        return Endpoints::setServiceUrlOverride(peer.url());
    }

    // Restarts the server on the same port (a crashed and restarted server).
    bool restartPeer()
    {
        QJsonObject config = peer.config();
        config.insert("port", int(peer.port()));
        peer.kill();
        return peer.start(config);
    }

    void makeClient() { client = std::make_unique<VendralClient>(clock); }

    // Connects and waits for the server to see the connection and the client
    // its player id.
    std::optional<QJsonObject> connect(const QString& name = "Ana", const QString& locale = "en",
                                       std::optional<QString> userId = std::nullopt,
                                       std::optional<QString> photoUrl = std::nullopt,
                                       std::optional<QString> email = std::nullopt)
    {
        if (!client)
            makeClient();
        auto task = client->connect(locale, name, userId, photoUrl, email);
        Q_UNUSED(task);
        auto conn = peer.waitFor("connection");
        if (!conn)
            return std::nullopt;
        if (!QTest::qWaitFor([&] { return client->myPlayerId().has_value(); }, kSlowMachineMs))
            return std::nullopt;
        return conn;
    }

    // Pushes a room state and waits until the client has it (applied or queued).
    bool pushRoom(const QJsonObject& map)
    {
        const int queuedBefore = client->queuedRoomCount();
        const RoomPtr before = client->room();
        peer.send(QJsonObject{{"cmd", "emit"}, {"name", "room:update"}, {"args", QJsonArray{map}}});
        // A large state read on the socket's worker counts as queued before it has come.
        return QTest::qWaitFor(
            [&] {
                const bool onWorker = client->socket() && client->socket()->readingOnWorker();
                return client->room() != before || (client->queuedRoomCount() != queuedBefore && !onWorker);
            },
            kSlowMachineMs);
    }

    // Waits for the next client event of that name seen by the server.
    std::optional<QJsonObject> nextEvent(const QString& name, int timeoutMs = kSlowMachineMs)
    {
        return peer.waitFor("event", timeoutMs,
                            [name](const QJsonObject& r) { return r.value("name").toString() == name; });
    }

    // First in, last out: it sees the whole session, its end included.
    TraceRing trace;
    ManualClock clock;
    // By absolute path: the support library's own sources may not see where the
    // peer scripts live.
    SocketIoPeerProcess peer{QStringLiteral(VENDRAL_PEER_DIR "/game_peer.js")};
    std::unique_ptr<VendralClient> client;
};

// Counts change notifications.
struct NotifyCounter {
    explicit NotifyCounter(VendralClient& c)
    {
        QObject::connect(&c, &VendralClient::changed, &c, [this] { ++count; });
    }
    int count = 0;
};

// Runs a test class once per transport; the polling run has the server refuse
// WebSocket.
template <class T> int runForEachTransport(int argc, char** argv)
{
    int rc = 0;
    for (Transport t : {Transport::WebSocket, Transport::Polling}) {
        transport() = t;
        qInfo("=== transport: %s ===", qPrintable(transportName()));
        T test;
        rc |= QTest::qExec(&test, argc, argv);
    }
    return rc;
}

} // namespace clientfx

#define CLIENT_SESSION_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        return clientfx::runForEachTransport<TestClass>(argc, argv);                                         \
    }
