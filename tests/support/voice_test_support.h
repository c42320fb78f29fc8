#pragma once
// Shared pieces of the voice tests: the scripted voice server (tests/peer/voice_peer.js),
// players that each hold a session client connected to it and a voice controller over
// it, and room states pushed so every controller knows its room peers.

#include "platform/clock.h"
#include "platform/webrtc/gst_peer_connection_factory.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"
#include "services/voice/voice_controller.h"
#include "support/socketio_peer_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTimer>

#include <deque>
#include <functional>
#include <memory>

// Reaches the controller's private steps where a test needs one.
class VoiceControllerTestAccess {
public:
    static PeerConnectionPtr connection(VoiceController& c, const QString& id)
    {
        auto it = c.m_peerConnections.find(id);
        return it == c.m_peerConnections.end() ? nullptr : it->second;
    }
    static QList<std::shared_ptr<AudioTrack>> remoteTracks(VoiceController& c, const QString& id)
    {
        return c.m_remoteTracks.value(id);
    }
    static LocalAudioStreamPtr localStream(VoiceController& c) { return c.m_localStream; }
    static int earlySignalCount(VoiceController& c, const QString& id) { return c.m_earlySignals.count(id); }
    static bool isSessionPeer(VoiceController& c, const QString& id) { return c.m_sessionPeers.contains(id); }
    static void addSessionPeer(VoiceController& c, const QString& id) { c.m_sessionPeers.insert(id); }
    static QCoro::Task<> createOffer(VoiceController& c, const QString& id) { return c.createOffer(id); }
    static int recoveryCount(VoiceController& c, const QString& id) { return c.m_recoveryAttempts.count(id); }
};

namespace voicefx {

// Options of the GStreamer stack for tests: a test tone in place of a microphone, a
// discarding sink, ICE on 127.0.0.1 only, fine level measures.
inline GstVoiceOptions loopbackOptions(double toneVolume = 0.5)
{
    GstVoiceOptions o;
    o.captureSource =
        QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 samplesperbuffer=480 volume=%1")
            .arg(toneVolume);
    o.playbackSink = QStringLiteral("fakesink sync=false");
    o.localAddresses = {QStringLiteral("127.0.0.1")};
    o.levelIntervalMs = 50;
    return o;
}

struct Player {
    QString name;
    QString locale = QStringLiteral("en");
    std::optional<QString> none;
    std::unique_ptr<VendralClient> client;
    std::unique_ptr<VoiceController> voice;
    QString id() const { return client && client->myPlayerId() ? *client->myPlayerId() : QString(); }
    // What the request callback answers; none leaves the question open until `answer`.
    std::optional<bool> autoAnswer = true;
    QList<VoiceRequestInfo> asked;
    QList<QStringList> rejected;
    std::function<void(bool)> pendingAnswer;
    int changes = 0;
};

// The request callback of a test player: its set answer, or a question left open until
// the test calls `pendingAnswer`.
inline QCoro::Task<bool> askPlayer(Player* player, VoiceRequestInfo info)
{
    player->asked.append(info);
    if (player->autoAnswer)
        co_return *player->autoAnswer;
    auto answered = std::make_shared<bool>(false);
    QTimer relay;
    relay.setSingleShot(true);
    player->pendingAnswer = [answered, &relay](bool a) {
        *answered = a;
        relay.start(0);
    };
    co_await qCoro(&relay, &QTimer::timeout);
    co_return *answered;
}

// The voice server and its players.
class Room {
public:
    explicit Room(PeerConnectionFactory* factory) : m_factory(factory)
    {
        QStandardPaths::setTestModeEnabled(true);
        GameSpeed::resetForTesting();
    }
    ~Room()
    {
        clearPlayers();
        peer.stop();
        Endpoints::clearOverridesForTesting();
    }

    // Lets the players go (the server stays, for the next test) and forgets the reports.
    void clearPlayers()
    {
        for (auto& p : players) {
            if (p->voice)
                p->voice->dispose();
            p->voice.reset();
            p->client.reset();
        }
        players.clear();
        peer.clearReports();
    }

    bool start()
    {
        if (!peer.start())
            return false;
        return Endpoints::setServiceUrlOverride(peer.url());
    }

    // A connected player with its controller (initialised when asked).
    Player* addPlayer(const QString& name, PeerConnectionFactory* factory = nullptr)
    {
        auto p = std::make_unique<Player>();
        p->name = name;
        p->client = std::make_unique<VendralClient>(clientClock);
        // The connect step takes its texts by reference and reads them after its waits:
        // they live in the player.
        auto task = p->client->connect(p->locale, p->name, p->none, p->none, p->none);
        Q_UNUSED(task);
        if (!peer.waitFor(QStringLiteral("connection")))
            return nullptr;
        if (!QTest::qWaitFor([&] { return p->client->myPlayerId().has_value(); }, 5000))
            return nullptr;
        VoiceController::Options options;
        options.factory = factory ? factory : m_factory;
        options.stunServers = QStringList{};
        options.clock = &voiceClock;
        p->voice = std::make_unique<VoiceController>(*p->client, options);
        Player* raw = p.get();
        QObject::connect(p->voice.get(), &VoiceController::changed, p->voice.get(),
                         [raw] { ++raw->changes; });
        p->voice->setOnIncomingVoiceRequest([raw](VoiceRequestInfo info) { return askPlayer(raw, info); });
        p->voice->setOnVoiceRejected([raw](QStringList names) { raw->rejected.append(names); });
        players.push_back(std::move(p));
        return raw;
    }

    // Puts these players (and `extra` seats that have no client) into one room, pushes
    // its state to them, and gives every controller its room peers.
    bool seat(const QList<Player*>& seated, const QJsonArray& extra = {}, bool sync = true)
    {
        QJsonArray seats = extra;
        for (Player* p : seated)
            seats.append(QJsonObject{{"id", p->id()}, {"name", p->name}});
        QList<RoomPtr> before;
        for (Player* p : seated)
            before.append(p->client->room());
        if (!peer.request(QStringLiteral("room"), {{"players", seats}}))
            return false;
        for (int i = 0; i < seated.size(); ++i) {
            Player* p = seated.at(i);
            if (!QTest::qWaitFor(
                    [&] {
                        clientClock.advance(5000);
                        return p->client->room() != before.at(i) && p->client->room() &&
                               p->client->room()->players.size() == seats.size();
                    },
                    5000))
                return false;
        }
        // As the page does on each session change in a room.
        if (sync)
            for (Player* p : seated) {
                p->voice->initialize();
                p->voice->syncPeers(peerIds(p, seated, extra));
            }
        return true;
    }

    static QStringList peerIds(Player* self, const QList<Player*>& seated, const QJsonArray& extra = {})
    {
        QStringList ids;
        for (const QJsonValue& v : extra)
            if (!v.toObject().value("isBot").toBool())
                ids.append(v.toObject().value("id").toString());
        for (Player* p : seated)
            if (p != self)
                ids.append(p->id());
        return ids;
    }

    // Voice messages the server saw, optionally of one type from one sender to another.
    QList<QJsonObject> signals_(const QString& type = {}, const QString& from = {},
                                const QString& to = {}) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& r : peer.reports(QStringLiteral("signal"))) {
            if (!type.isEmpty() && r.value("type").toString() != type)
                continue;
            if (!from.isEmpty() && r.value("from").toString() != from)
                continue;
            if (!to.isEmpty() && r.value("to").toString() != to)
                continue;
            out.append(r);
        }
        return out;
    }

    // Delivers a voice message to `to` that claims to come from `senderId`.
    bool inject(Player* to, const QString& senderId, const QJsonObject& data)
    {
        return peer.request(QStringLiteral("inject"),
                            {{"id", to->id()}, {"senderId", senderId}, {"data", data}});
    }
    // The same with data[key] set to `chars` characters by the server itself, so a huge
    // message costs the test nothing to send.
    bool injectPadded(Player* to, const QString& senderId, const QJsonObject& data, const QString& key,
                      qsizetype chars)
    {
        return peer.request(QStringLiteral("inject"), {{"id", to->id()},
                                                       {"senderId", senderId},
                                                       {"data", data},
                                                       {"pad", QJsonObject{{"key", key}, {"chars", chars}}}});
    }

    ManualClock clientClock;
    ManualClock voiceClock;
    SocketIoPeerProcess peer{QStringLiteral(VENDRAL_PEER_DIR "/voice_peer.js")};
    std::deque<std::unique_ptr<Player>> players;

private:
    PeerConnectionFactory* m_factory;
};

} // namespace voicefx
