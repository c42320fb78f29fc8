// Two and three voice controllers in this process, each over its own session client
// connected to the voice server (tests/peer/voice_peer.js), with real webrtcbin peers:
// a test tone in place of each microphone, ICE on 127.0.0.1 only.

#include "support/voice_test_support.h"

#include "platform/webrtc/gst_runtime.h"

#include <QRegularExpression>
#include <QTest>

using voicefx::Player;

namespace {

constexpr int kConnectMs = 8000;

bool loud(double db)
{
    return db > -30.0;
}
bool silent(double db)
{
    return db < -90.0;
}

} // namespace

class TestVoiceMesh : public QObject {
    Q_OBJECT
private:
    GstPeerConnectionFactory m_factory{voicefx::loopbackOptions()};
    std::unique_ptr<voicefx::Room> m_room;

    // The audio `listener` receives from `speaker`, measured after its volume.
    static std::shared_ptr<AudioTrack> heardFrom(Player* listener, Player* speaker)
    {
        const auto tracks = VoiceControllerTestAccess::remoteTracks(*listener->voice, speaker->id());
        return tracks.isEmpty() ? nullptr : tracks.first();
    }
    static bool hears(Player* listener, Player* speaker, const std::function<bool(double)>& test)
    {
        return QTest::qWaitFor(
            [&] {
                const auto track = heardFrom(listener, speaker);
                return track && track->levelDb() && test(*track->levelDb());
            },
            kConnectMs);
    }
    static bool online(Player* a, Player* b)
    {
        return QTest::qWaitFor([&] { return a->voice->isOnline(b->id()) && b->voice->isOnline(a->id()); },
                               kConnectMs);
    }

    QList<Player*> players(int n)
    {
        QList<Player*> out;
        const QStringList names{QStringLiteral("Ana"), QStringLiteral("Bo"), QStringLiteral("Cy")};
        for (int i = 0; i < n; ++i)
            out.append(m_room->addPlayer(names.at(i)));
        // Ordered by id, so the first of two offers to the second.
        std::sort(out.begin(), out.end(), [](Player* x, Player* y) { return x->id() < y->id(); });
        return out;
    }

private slots:
    void initTestCase()
    {
        m_room = std::make_unique<voicefx::Room>(&m_factory);
        QVERIFY(m_room->start());
    }
    void cleanupTestCase() { m_room.reset(); }
    void cleanup() { m_room->clearPlayers(); }

    // A presses, B accepts: B hears A at once, A goes live on B's answer; B is heard
    // only after pressing itself, which asks nobody.
    void twoPlayersRequestConsentAndSession()
    {
        const auto p = players(2);
        Player* a = p.at(0);
        Player* b = p.at(1);
        QVERIFY(m_room->seat({a, b}));
        b->voice->initialize();
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(a->voice->requestPending());
        QVERIFY(QTest::qWaitFor([&] { return !a->voice->requestPending(); }, kConnectMs));
        QCOMPARE(b->asked.size(), 1);
        QCOMPARE(b->asked.first().name, a->name);
        QVERIFY(!a->voice->muted());
        QVERIFY(b->voice->muted());
        QVERIFY(online(a, b));
        QVERIFY(QTest::qWaitFor([&] { return b->voice->isTalking(a->id()); }, kConnectMs));
        QVERIFY(!a->voice->isTalking(b->id()));
        // The tone A sends is heard at B; B's disabled microphone sends silence.
        QVERIFY(hears(b, a, loud));
        QVERIFY(hears(a, b, silent));
        // Only the smaller id offered.
        QVERIFY(!m_room->signals_(voice::kOffer, a->id(), b->id()).isEmpty());
        QVERIFY(m_room->signals_(voice::kOffer, b->id(), a->id()).isEmpty());
        QVERIFY(!m_room->signals_(voice::kCandidate, b->id(), a->id()).isEmpty());

        const int requests = m_room->signals_(voice::kVoiceRequest).size();
        QCoro::waitFor(b->voice->toggleMute());
        QVERIFY(!b->voice->muted());
        QCOMPARE(m_room->signals_(voice::kVoiceRequest).size(), requests);
        QVERIFY(hears(a, b, loud));
        QVERIFY(QTest::qWaitFor([&] { return a->voice->isTalking(b->id()); }, kConnectMs));
    }

    void muteAndOutputMute()
    {
        const auto p = players(2);
        Player* a = p.at(0);
        Player* b = p.at(1);
        QVERIFY(m_room->seat({a, b}));
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(online(a, b));
        QVERIFY(hears(b, a, loud));

        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(a->voice->muted());
        QVERIFY(hears(b, a, silent));
        QVERIFY(QTest::qWaitFor([&] { return !b->voice->isTalking(a->id()); }, kConnectMs));
        QVERIFY(!b->voice->anyRemoteTalking());
        // Unmuting asks nobody: everyone in the room is in the session.
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(!a->voice->muted());
        QVERIFY(hears(b, a, loud));

        b->voice->toggleOutputMute();
        QVERIFY(b->voice->outputMuted());
        QVERIFY(hears(b, a, silent));
        // The connection stays up and the partner is still told as talking.
        QVERIFY(b->voice->isOnline(a->id()));
        QVERIFY(b->voice->isTalking(a->id()));
        b->voice->toggleOutputMute();
        QVERIFY(hears(b, a, loud));
    }

    // A asks B and C; both accept; B and C learn of each other through the session
    // announcements and connect too. Everyone hears C once C presses.
    void threePlayersFormAFullMesh()
    {
        const auto p = players(3);
        Player* a = p.at(0);
        Player* b = p.at(1);
        Player* c = p.at(2);
        QVERIFY(m_room->seat({a, b, c}));
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(QTest::qWaitFor([&] { return !a->voice->requestPending(); }, kConnectMs));
        QVERIFY(!a->voice->muted());
        QVERIFY(online(a, b));
        QVERIFY(online(a, c));
        QVERIFY(online(b, c));
        QVERIFY(VoiceControllerTestAccess::isSessionPeer(*b->voice, c->id()));
        // B and C were never asked about each other.
        QCOMPARE(b->asked.size(), 1);
        QCOMPARE(c->asked.size(), 1);
        QVERIFY(hears(b, a, loud));
        QVERIFY(hears(c, a, loud));

        QCoro::waitFor(c->voice->toggleMute());
        QVERIFY(!c->voice->muted());
        QVERIFY(hears(a, c, loud));
        QVERIFY(hears(b, c, loud));
        QVERIFY(hears(a, b, silent));
        // C leaving the room ends its links on both others.
        a->voice->syncPeers({b->id()});
        b->voice->syncPeers({a->id()});
        QVERIFY(!a->voice->isOnline(c->id()));
        QVERIFY(!VoiceControllerTestAccess::connection(*b->voice, c->id()));
        QVERIFY(b->voice->isOnline(a->id()));
    }

    // Both sides offer at once on new connections (as when the ids were not known): the
    // impolite side ignores the partner's offer, the polite side gives way, rebuilds and
    // answers, and the link comes up.
    void offersCollide()
    {
        const auto p = players(2);
        Player* a = p.at(0);
        Player* b = p.at(1);
        QVERIFY(m_room->seat({a, b}));
        VoiceControllerTestAccess::addSessionPeer(*a->voice, b->id());
        VoiceControllerTestAccess::addSessionPeer(*b->voice, a->id());
        // Both offers are on the wire before either arrives: otherwise a slow side may get
        // the other's offer before its own is made, and it simply answers with no collision.
        QVERIFY(m_room->peer.request(QStringLiteral("hold"), {{"types", QJsonArray{voice::kOffer}}}));
        auto fromA = VoiceControllerTestAccess::createOffer(*a->voice, b->id());
        auto fromB = VoiceControllerTestAccess::createOffer(*b->voice, a->id());
        Q_UNUSED(fromA);
        Q_UNUSED(fromB);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !m_room->signals_(voice::kOffer, b->id(), a->id()).isEmpty() &&
                       !m_room->signals_(voice::kOffer, a->id(), b->id()).isEmpty();
            },
            kConnectMs));
        QVERIFY(m_room->peer.request(QStringLiteral("release")));
        QVERIFY(online(a, b));
        // Only the polite side answered.
        QVERIFY(!m_room->signals_(voice::kAnswer, b->id(), a->id()).isEmpty());
        QVERIFY(m_room->signals_(voice::kAnswer, a->id(), b->id()).isEmpty());
        QVERIFY(hears(b, a, silent));
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(hears(b, a, loud));
    }

    // A connection that fails is rebuilt through a new negotiation (the offering side
    // offers, the other says "ready"), and audio flows again.
    void failedConnectionRecovers()
    {
        const auto p = players(2);
        Player* a = p.at(0);
        Player* b = p.at(1);
        QVERIFY(m_room->seat({a, b}));
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(online(a, b));
        PeerConnectionPtr before = VoiceControllerTestAccess::connection(*b->voice, a->id());
        PeerConnectionPtr beforeA = VoiceControllerTestAccess::connection(*a->voice, b->id());
        const int offers = m_room->signals_(voice::kOffer, a->id(), b->id()).size();
        // Both ends see the link fail, as they do when the network between them goes.
        emit before->connectionStateChanged(PeerConnectionState::Failed);
        emit beforeA->connectionStateChanged(PeerConnectionState::Failed);
        QVERIFY(VoiceControllerTestAccess::connection(*b->voice, a->id()) != before);
        QCOMPARE(VoiceControllerTestAccess::recoveryCount(*b->voice, a->id()), 1);
        // B gives way (greater id): it says "ready" and A offers anew.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_room->signals_(voice::kOffer, a->id(), b->id()).size() > offers; }, kConnectMs));
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto now = VoiceControllerTestAccess::connection(*b->voice, a->id());
                return now && now->connectionState() == PeerConnectionState::Connected;
            },
            kConnectMs));
        QVERIFY(hears(b, a, loud));
        QCOMPARE(VoiceControllerTestAccess::recoveryCount(*b->voice, a->id()), 0);
    }

    // B's user leaves A's question open; A's request ends by its timer, and A asks again:
    // B is not asked a second time, and the open question answers A's newer request, the
    // one A waits for.
    void repeatWhileTheQuestionIsOpen()
    {
        const auto p = players(2);
        Player* a = p.at(0);
        Player* b = p.at(1);
        QVERIFY(m_room->seat({a, b}));
        b->autoAnswer.reset();
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(QTest::qWaitFor([&] { return b->asked.size() == 1; }, kConnectMs));
        m_room->voiceClock.advance(45000);
        QVERIFY(!a->voice->requestPending());
        QVERIFY(a->rejected.isEmpty());

        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(a->voice->requestPending());
        QVERIFY(QTest::qWaitFor(
            [&] { return m_room->signals_(voice::kVoiceRequest, a->id(), b->id()).size() == 2; },
            kConnectMs));
        QTest::qWait(200);
        QCOMPARE(b->asked.size(), 1);
        QVERIFY(a->voice->requestPending());
        QVERIFY(b->pendingAnswer);
        b->pendingAnswer(true);
        QVERIFY(QTest::qWaitFor([&] { return !a->voice->requestPending(); }, kConnectMs));
        QVERIFY(!a->voice->muted());
        QVERIFY(a->rejected.isEmpty());
    }

    // A player whose microphone cannot be opened (this machine has none; an input that
    // fails to start): its press changes nothing and asks nobody, it answers a request no,
    // and no partner ever sees it talking or gets a connection from it.
    void withoutAMicrophone_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("no device on this machine") << QString();
        QTest::newRow("an input that fails to start") << QStringLiteral("pulsesrc");
    }
    void withoutAMicrophone()
    {
        QFETCH(QString, input);
        if (input.isEmpty() && gst_voice::hasDevice("Audio/Source"))
            QSKIP("this machine has an audio input");
        GstVoiceOptions options = voicefx::loopbackOptions();
        options.captureSource = input;
        GstPeerConnectionFactory machine(options);
        Player* a = m_room->addPlayer(QStringLiteral("Ana"));
        Player* b = m_room->addPlayer(QStringLiteral("Bo"), &machine);
        QVERIFY(m_room->seat({a, b}));
        const QRegularExpression failed(QStringLiteral("^VoiceController: getUserMedia failed: .+"));

        QTest::ignoreMessage(QtWarningMsg, failed);
        QCoro::waitFor(b->voice->toggleMute());
        QVERIFY(b->voice->initialized());
        QVERIFY(b->voice->muted());
        QVERIFY(!b->voice->requestPending());
        QVERIFY(m_room->signals_(voice::kVoiceRequest, b->id()).isEmpty());

        // A asks; B's user accepts, but B has nothing to send: the answer is no.
        QTest::ignoreMessage(QtWarningMsg, failed);
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(QTest::qWaitFor([&] { return !a->voice->requestPending(); }, kConnectMs));
        QCOMPARE(b->asked.size(), 1);
        QCOMPARE(a->rejected, QList<QStringList>{QStringList{QStringLiteral("Bo")}});
        QVERIFY(a->voice->muted());
        QTest::qWait(300);
        QVERIFY(!VoiceControllerTestAccess::connection(*a->voice, b->id()));
        QVERIFY(!VoiceControllerTestAccess::connection(*b->voice, a->id()));
        QVERIFY(!a->voice->isTalking(b->id()));
        for (const QJsonObject& s : m_room->signals_(voice::kMute, b->id()))
            QCOMPARE(s.value("data").toObject().value("muted"), QJsonValue(true));
    }

    // A and B talk; C joins the room and asks both. B accepts at once and announces C to
    // A; C then signals A before A has an announcement naming C: A keeps those signals
    // and replays them when the announcement arrives.
    void earlySignalsAreReplayed()
    {
        const auto p = players(3);
        Player* a = p.at(0);
        Player* b = p.at(1);
        Player* c = p.at(2);
        QVERIFY(m_room->seat({a, b}));
        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(online(a, b));

        QVERIFY(m_room->seat({a, b, c}));
        a->autoAnswer.reset();
        QVERIFY(m_room->peer.request(QStringLiteral("hold"),
                                     {{"types", QJsonArray{"voice-session"}}, {"to", a->id()}}));
        QCoro::waitFor(c->voice->toggleMute());
        QVERIFY(QTest::qWaitFor(
            [&] { return VoiceControllerTestAccess::earlySignalCount(*a->voice, c->id()) > 0; }, kConnectMs));
        QVERIFY(!VoiceControllerTestAccess::connection(*a->voice, c->id()));
        QVERIFY(m_room->peer.request(QStringLiteral("release")));
        QVERIFY(online(a, c));
        QCOMPARE(VoiceControllerTestAccess::earlySignalCount(*a->voice, c->id()), 0);
        QVERIFY(hears(a, c, silent) || hears(a, c, loud));
        // A's user still answers the open question; the answer changes nothing now.
        QVERIFY(a->pendingAnswer);
        a->pendingAnswer(true);
        QVERIFY(QTest::qWaitFor([&] { return !c->voice->requestPending(); }, kConnectMs));
        QVERIFY(!c->voice->muted());
        QVERIFY(hears(a, c, loud));
    }
};

QTEST_GUILESS_MAIN(TestVoiceMesh)
#include "tst_voice_mesh.moc"
