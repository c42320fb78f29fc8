// The webrtcbin peer connections on their own: two connections in this process wired
// to each other directly (no server), a test tone in place of a microphone, ICE on
// 127.0.0.1 only.

#include "platform/process_threads.h"
#include "platform/webrtc/gst_peer_connection.h"
#include "platform/webrtc/gst_peer_connection_factory.h"
#include "platform/webrtc/gst_runtime.h"
#include "platform/webrtc/stun_probe.h"

#include <QCoroTask>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>

#include <memory>

namespace {

GstVoiceOptions
loopbackOptions(const QString& source = QStringLiteral(
                    "audiotestsrc is-live=true wave=sine freq=440 volume=0.5 samplesperbuffer=480"))
{
    GstVoiceOptions o;
    o.captureSource = source;
    o.playbackSink = QStringLiteral("fakesink sync=false");
    o.localAddresses = {QStringLiteral("127.0.0.1")};
    o.levelIntervalMs = 50;
    return o;
}

template <class T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// One side of a call: its capture, its connection and what it received.
struct Side {
    LocalAudioStreamPtr stream;
    PeerConnectionPtr connection;
    std::shared_ptr<AudioTrack> received;
    QList<PeerConnectionState> states;
};

// Two connections that hand each other their candidates as they find them.
class Call {
public:
    explicit Call(GstVoiceOptions options = loopbackOptions(), PeerConnectionConfig config = {})
        : factory(options), config(std::move(config))
    {
    }

    bool open(bool sendFromB = true)
    {
        a.stream = wait(factory.captureAudio()).stream;
        if (sendFromB)
            b.stream = wait(factory.captureAudio()).stream;
        if (!a.stream || (sendFromB && !b.stream))
            return false;
        a.connection = factory.createConnection(config);
        b.connection = factory.createConnection(config);
        wire(a, b);
        wire(b, a);
        if (!a.connection->addTrack(a.stream->tracks().first(), a.stream).ok())
            return false;
        if (sendFromB && !b.connection->addTrack(b.stream->tracks().first(), b.stream).ok())
            return false;
        return true;
    }

    bool negotiate()
    {
        const DescriptionResult offer = wait(a.connection->createOffer());
        if (!offer.description)
            return false;
        if (!wait(a.connection->setLocalDescription(*offer.description)).ok())
            return false;
        if (!wait(b.connection->setRemoteDescription(*offer.description)).ok())
            return false;
        const DescriptionResult answer = wait(b.connection->createAnswer());
        if (!answer.description)
            return false;
        if (!wait(b.connection->setLocalDescription(*answer.description)).ok())
            return false;
        return wait(a.connection->setRemoteDescription(*answer.description)).ok();
    }

    bool connected(int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                return a.connection->connectionState() == PeerConnectionState::Connected &&
                       b.connection->connectionState() == PeerConnectionState::Connected;
            },
            timeoutMs);
    }

    GstPeerConnectionFactory factory;
    PeerConnectionConfig config;
    Side a;
    Side b;

private:
    void wire(Side& from, Side& to)
    {
        PeerConnection* target = to.connection.get();
        QObject::connect(from.connection.get(), &PeerConnection::iceCandidate, target,
                         [target](const IceCandidate& c) { QCoro::waitFor(target->addIceCandidate(c)); });
        QObject::connect(from.connection.get(), &PeerConnection::trackReceived, from.connection.get(),
                         [&from](const std::shared_ptr<AudioTrack>& t) { from.received = t; });
        QObject::connect(from.connection.get(), &PeerConnection::connectionStateChanged,
                         from.connection.get(), [&from](PeerConnectionState s) { from.states.append(s); });
    }
};

// A STUN server on a loopback port: it answers each binding request with the sender's
// address, or, when silent, takes the requests and answers none.
class LoopbackStunServer : public QObject {
public:
    explicit LoopbackStunServer(bool answers) : m_answers(answers)
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, this, [this] { serve(); });
    }
    QString address() const { return QStringLiteral("stun:127.0.0.1:%1").arg(m_socket.localPort()); }
    QString url() const { return QStringLiteral("stun://127.0.0.1:%1").arg(m_socket.localPort()); }
    int requests = 0;

private:
    void serve()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram in = m_socket.receiveDatagram();
            const QByteArray request = in.data();
            if (request.size() < 20 || request.at(0) != 0 || request.at(1) != 1)
                continue;
            ++requests;
            if (!m_answers)
                continue;
            QByteArray answer = request.left(20);
            answer[0] = 0x01;
            answer[1] = 0x01;
            answer[3] = 12;
            // XOR-MAPPED-ADDRESS, IPv4: the port and address masked with the magic cookie.
            QByteArray attribute(12, '\0');
            auto* bytes = reinterpret_cast<uchar*>(attribute.data());
            qToBigEndian<quint16>(0x0020, bytes);
            qToBigEndian<quint16>(8, bytes + 2);
            bytes[5] = 0x01;
            qToBigEndian<quint16>(quint16(in.senderPort() ^ 0x2112), bytes + 6);
            qToBigEndian<quint32>(in.senderAddress().toIPv4Address() ^ 0x2112A442u, bytes + 8);
            answer.append(attribute);
            m_socket.writeDatagram(answer, in.senderAddress(), quint16(in.senderPort()));
        }
    }

    QUdpSocket m_socket;
    bool m_answers;
};

// Waits until the track's level satisfies `test`.
bool levelBecomes(const std::shared_ptr<AudioTrack>& track, const std::function<bool(double)>& test,
                  int timeoutMs = 4000)
{
    return QTest::qWaitFor([&] { return track && track->levelDb() && test(*track->levelDb()); }, timeoutMs);
}

// The ICE threads of the connections alive in this process: webrtcbin runs one per
// connection, from its making to its end.
int iceThreads()
{
    return int(processThreadNames().filter(QRegularExpression(QStringLiteral("^webrtcbin\\d*:ice$"))).size());
}

// Lets deferred deletions run: a connection's owner lets it go through the event loop.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

const auto loud = [](double db) { return db > -30.0; };
const auto silent = [](double db) { return db < -90.0; };

} // namespace

class TestPeerConnection : public QObject {
    Q_OBJECT
private slots:
    void toneIsHeardBothWays()
    {
        Call call;
        QVERIFY(call.open());
        QVERIFY(call.negotiate());
        QVERIFY(call.connected());
        QVERIFY(QTest::qWaitFor([&] { return call.a.received && call.b.received; }, 4000));
        QCOMPARE(call.a.received->kind(), QStringLiteral("audio"));
        QVERIFY(levelBecomes(call.b.received, loud));
        QVERIFY(levelBecomes(call.a.received, loud));
        QVERIFY(call.b.received->isSounding());
        QCOMPARE(call.a.connection->signalingState(), std::optional(SignalingState::Stable));
        QCOMPARE(call.a.connection->senderTrackIds(), QStringList{call.a.stream->tracks().first()->id()});
        QVERIFY(call.a.states.contains(PeerConnectionState::Connecting));
        // The sender's own level measures what it sends.
        QVERIFY(levelBecomes(std::shared_ptr<AudioTrack>(call.a.stream->tracks().first(), [](AudioTrack*) {}),
                             loud));
    }

    // A disabled local track sends silence (before the encoder, so the stream keeps
    // flowing); a disabled received track plays silence; both come back.
    void localAndOutputMute()
    {
        Call call;
        QVERIFY(call.open(false));
        QVERIFY(call.negotiate());
        QVERIFY(call.connected());
        QVERIFY(QTest::qWaitFor([&] { return bool(call.b.received); }, 4000));
        QVERIFY(levelBecomes(call.b.received, loud));

        AudioTrack* local = call.a.stream->tracks().first();
        QSignalSpy sounding(call.b.received.get(), &AudioTrack::soundingChanged);
        local->setEnabled(false);
        QVERIFY(!local->enabled());
        QVERIFY(levelBecomes(call.b.received, silent));
        QVERIFY(!call.b.received->isSounding());
        QVERIFY(!sounding.isEmpty());
        local->setEnabled(true);
        QVERIFY(levelBecomes(call.b.received, loud));

        call.b.received->setEnabled(false);
        QVERIFY(levelBecomes(call.b.received, silent));
        call.b.received->setEnabled(true);
        QVERIFY(levelBecomes(call.b.received, loud));
        QCOMPARE(call.a.connection->connectionState(), PeerConnectionState::Connected);
    }

    // An offerer with nothing to send still asks for audio and hears the partner.
    void receiveOnlyOfferer()
    {
        GstPeerConnectionFactory factory(loopbackOptions());
        LocalAudioStreamPtr stream = wait(factory.captureAudio()).stream;
        QVERIFY(stream);
        PeerConnectionPtr a = factory.createConnection({});
        PeerConnectionPtr b = factory.createConnection({});
        std::shared_ptr<AudioTrack> heard;
        QObject::connect(a.get(), &PeerConnection::iceCandidate, b.get(),
                         [&](const IceCandidate& c) { QCoro::waitFor(b->addIceCandidate(c)); });
        QObject::connect(b.get(), &PeerConnection::iceCandidate, a.get(),
                         [&](const IceCandidate& c) { QCoro::waitFor(a->addIceCandidate(c)); });
        QObject::connect(a.get(), &PeerConnection::trackReceived, a.get(),
                         [&](const std::shared_ptr<AudioTrack>& t) { heard = t; });
        QVERIFY(b->addTrack(stream->tracks().first(), stream).ok());
        const DescriptionResult offer = wait(a->createOffer());
        QVERIFY2(offer.description, qPrintable(offer.error));
        QVERIFY(offer.description->sdp.contains(QStringLiteral("m=audio")));
        QVERIFY(wait(a->setLocalDescription(*offer.description)).ok());
        QVERIFY(wait(b->setRemoteDescription(*offer.description)).ok());
        QVERIFY(b->hasRemoteDescription());
        const DescriptionResult answer = wait(b->createAnswer());
        QVERIFY(answer.description);
        QVERIFY(wait(b->setLocalDescription(*answer.description)).ok());
        QVERIFY(wait(a->setRemoteDescription(*answer.description)).ok());
        QVERIFY(levelBecomes(heard, loud, 5000));
    }

    // Candidates name only the loopback address the test allows.
    void candidatesStayOnLoopback()
    {
        Call call;
        QList<IceCandidate> found;
        QVERIFY(call.open(false));
        QObject::connect(call.a.connection.get(), &PeerConnection::iceCandidate, call.a.connection.get(),
                         [&](const IceCandidate& c) { found.append(c); });
        QVERIFY(call.negotiate());
        QVERIFY(call.connected());
        QVERIFY(!found.isEmpty());
        for (const IceCandidate& c : found) {
            QVERIFY2(c.candidate.contains(QStringLiteral(" 127.0.0.1 ")), qPrintable(c.candidate));
            QCOMPARE(c.sdpMLineIndex, std::optional(0));
            QVERIFY(c.sdpMid.has_value());
        }
    }

    void badDescriptionsFail_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sdp");
        QTest::newRow("not sdp") << "offer"
                                 << "hello";
        QTest::newRow("empty") << "offer"
                               << "";
        QTest::newRow("unknown type") << "pranswer"
                                      << "v=0\r\n";
        QTest::newRow("answer without offer")
            << "answer"
            << "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
               "c=IN IP4 0.0.0.0\r\na=mid:0\r\na=rtpmap:111 OPUS/48000/2\r\n";
    }
    void stunAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url"); // empty: not usable
        QTest::newRow("host and port") << "stun:stun.example.org:19302"
                                       << "stun://stun.example.org:19302";
        QTest::newRow("no port: 3478") << "stun:stun.example.org"
                                       << "stun://stun.example.org:3478";
        QTest::newRow("slashes and spaces") << " stun://10.0.0.1:5 "
                                            << "stun://10.0.0.1:5";
        QTest::newRow("IPv6") << "stun:[::1]:3478"
                              << "stun://[::1]:3478";
        QTest::newRow("another scheme") << "turn:stun.example.org:3478"
                                        << "";
        QTest::newRow("no host") << "stun::3478"
                                 << "";
        QTest::newRow("port zero") << "stun:h:0"
                                   << "";
        QTest::newRow("port not a number") << "stun:h:x"
                                           << "";
        QTest::newRow("port too large") << "stun:h:70000"
                                        << "";
        QTest::newRow("open bracket") << "stun:[::1"
                                      << "";
    }
    void stunAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        const std::optional<StunServer> server = parseStunServer(address);
        QCOMPARE(server ? server->url() : QString(), url);
    }

    // webrtcbin takes one STUN server: of the configured ones, a connection is given the
    // first that answers, and the first configured when none does. Every server here is a
    // loopback port of this test.
    void stunServerOfSeveral_data()
    {
        QTest::addColumn<QString>("servers"); // one letter a server: a answers, s stays silent
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("askedEach");
        QTest::newRow("the second answers") << "sa" << 1 << true;
        QTest::newRow("the first answers") << "as" << 0 << true;
        QTest::newRow("the last of four answers") << "sssa" << 3 << true;
        QTest::newRow("none answers: the first") << "ss" << 0 << true;
        QTest::newRow("one server: used as it is") << "s" << 0 << false;
    }
    void stunServerOfSeveral()
    {
        QFETCH(QString, servers);
        QFETCH(int, chosen);
        QFETCH(bool, askedEach);
        std::vector<std::unique_ptr<LoopbackStunServer>> stun;
        PeerConnectionConfig config;
        // Addresses of other schemes or without a host are passed over.
        config.stunServers = {QStringLiteral("turn:127.0.0.1:9"), QStringLiteral("stun:")};
        for (const QChar c : servers) {
            stun.push_back(std::make_unique<LoopbackStunServer>(c == QLatin1Char('a')));
            config.stunServers.append(stun.back()->address());
        }
        GstVoiceOptions options = loopbackOptions();
        options.stunProbeTimeoutMs = 400;
        GstPeerConnectionFactory factory(options);
        PeerConnectionPtr connection = factory.createConnection(config);
        auto* gst = qobject_cast<GstPeerConnection*>(connection.get());
        QVERIFY(gst);
        const DescriptionResult offer = wait(connection->createOffer());
        QVERIFY2(offer.description, qPrintable(offer.error));
        QVERIFY(wait(connection->setLocalDescription(*offer.description)).ok());
        QCOMPARE(gst->stunServer(), stun.at(chosen)->url());
        if (askedEach)
            for (const auto& server : stun)
                QVERIFY(server->requests > 0);
        connection->close();
    }

    // With several STUN servers, one of them silent, a call still connects.
    void callWithSeveralStunServers()
    {
        LoopbackStunServer silentServer(false);
        LoopbackStunServer answering(true);
        PeerConnectionConfig config;
        config.stunServers = {silentServer.address(), answering.address()};
        Call call(loopbackOptions(), config);
        QVERIFY(call.open());
        QVERIFY(call.negotiate());
        QVERIFY(call.connected());
        QVERIFY(levelBecomes(call.b.received, loud));
    }

    void badDescriptionsFail()
    {
        QFETCH(QString, type);
        QFETCH(QString, sdp);
        GstPeerConnectionFactory factory(loopbackOptions());
        PeerConnectionPtr c = factory.createConnection({});
        const RtcResult r = wait(c->setRemoteDescription({type, sdp}));
        QVERIFY(!r.ok());
        QVERIFY(!c->hasRemoteDescription());
        QCOMPARE(c->connectionState(), PeerConnectionState::New);
    }

    // A closed connection reports "closed" once, later; every step then fails at once.
    void closeEndsEverything()
    {
        Call call;
        QVERIFY(call.open(false));
        QVERIFY(call.negotiate());
        QVERIFY(call.connected());
        QSignalSpy states(call.a.connection.get(), &PeerConnection::connectionStateChanged);
        call.a.connection->close();
        QVERIFY(states.isEmpty());
        QVERIFY(states.wait(2000));
        QCOMPARE(states.takeFirst().at(0).value<PeerConnectionState>(), PeerConnectionState::Closed);
        QVERIFY(!wait(call.a.connection->createOffer()).description);
        QVERIFY(!wait(call.a.connection->addIceCandidate({QStringLiteral("candidate:1"), {}, 0})).ok());
        QVERIFY(!call.a.connection->addTrack(call.a.stream->tracks().first(), call.a.stream).ok());
        QTest::qWait(100);
        QVERIFY(states.isEmpty());
    }

    // A connection that was let go leaves nothing running: its pipeline ends with it, and
    // with the pipeline webrtcbin's ICE thread, however far the connection had come.
    void connectionGoneEndsItsThreads_data()
    {
        QTest::addColumn<QString>("reached");
        QTest::newRow("made") << QStringLiteral("made");
        QTest::newRow("with a track") << QStringLiteral("track");
        QTest::newRow("negotiated") << QStringLiteral("negotiated");
        QTest::newRow("connected, audio both ways") << QStringLiteral("connected");
    }
    void connectionGoneEndsItsThreads()
    {
        QFETCH(QString, reached);
        settle();
        const int before = iceThreads();
        {
            Call call;
            if (reached == QLatin1String("made")) {
                call.a.connection = call.factory.createConnection(call.config);
                call.b.connection = call.factory.createConnection(call.config);
            } else {
                QVERIFY(call.open());
                if (reached != QLatin1String("track"))
                    QVERIFY(call.negotiate());
                if (reached == QLatin1String("connected")) {
                    QVERIFY(call.connected());
                    QVERIFY(levelBecomes(call.a.received, loud));
                    QVERIFY(levelBecomes(call.b.received, loud));
                }
            }
            QCOMPARE(iceThreads(), before + 2);
            call.a.connection->close();
            call.b.connection->close();
        }
        settle();
        // The last reference may go on one of GStreamer's threads, just after.
        QVERIFY2(QTest::qWaitFor([&] { return iceThreads() == before; }, 5000),
                 qPrintable(processThreadNames().join(QStringLiteral(", "))));
    }

    // A step still waiting for webrtcbin when the connection closes ends with an error.
    void closeDuringStep()
    {
        GstPeerConnectionFactory factory(loopbackOptions());
        PeerConnectionPtr c = factory.createConnection({});
        auto offer = c->createOffer();
        c->close();
        const DescriptionResult r = QCoro::waitFor(std::move(offer));
        QVERIFY(!r.description);
        QVERIFY(!r.error.isEmpty());
    }

    // Without an input device there is nothing to capture: the capture fails with a reason
    // rather than sending silence in a microphone's place.
    void captureWithoutDevice()
    {
        if (gst_voice::hasDevice("Audio/Source"))
            QSKIP("this machine has an audio input");
        GstPeerConnectionFactory factory(loopbackOptions(QString()));
        const CaptureResult r = wait(factory.captureAudio());
        QVERIFY(!r.stream);
        QCOMPARE(r.error, QStringLiteral("no microphone was found"));
    }

    // A machine without a microphone can be given an input through the environment.
    void captureFromTheEnvironment()
    {
        qputenv("VENDRAL_AUDIO_INPUT", "audiotestsrc is-live=true wave=sine samplesperbuffer=480");
        GstPeerConnectionFactory factory(loopbackOptions(QString()));
        qunsetenv("VENDRAL_AUDIO_INPUT");
        const CaptureResult r = wait(factory.captureAudio());
        QVERIFY2(r.stream, qPrintable(r.error));
        QCOMPARE(r.stream->tracks().size(), 1);
        r.stream->release();
    }

    void captureThatCannotStart()
    {
        // An element that does not exist, and a sound-server input with no server here.
        for (const QString& source : {QStringLiteral("no_such_element_here"), QStringLiteral("pulsesrc")}) {
            GstPeerConnectionFactory factory(loopbackOptions(source));
            const CaptureResult r = wait(factory.captureAudio());
            QVERIFY2(!r.stream, qPrintable(source));
            QVERIFY2(!r.error.isEmpty(), qPrintable(source));
        }
        GstVoiceOptions options = loopbackOptions();

        // A source that runs but never delivers: the wait for its first sound ends.
        options.captureSource =
            QStringLiteral("appsrc is-live=true format=time caps=audio/x-raw,format=S16LE,"
                           "rate=48000,channels=1,layout=interleaved");
        options.captureStartTimeoutMs = 200;
        GstPeerConnectionFactory silentFactory(options);
        const CaptureResult never = wait(silentFactory.captureAudio());
        QVERIFY(!never.stream);
        QVERIFY(!never.error.isEmpty());
    }

    // Connections freed while GStreamer still calls back leave nothing behind that runs.
    void destroyWhileRunning()
    {
        for (int i = 0; i < 3; ++i) {
            Call call;
            QVERIFY(call.open());
            QVERIFY(call.negotiate());
            QTest::qWait(20 * i);
        }
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(TestPeerConnection)
#include "tst_peer_connection.moc"
