// The webrtcbin peer connections on their own: two connections in this process wired
// to each other directly (no server), a test tone in place of a microphone, ICE on
// 127.0.0.1 only.

#include "platform/webrtc/gst_peer_connection_factory.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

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
    explicit Call(GstVoiceOptions options = loopbackOptions()) : factory(options) {}

    bool open(bool sendFromB = true)
    {
        a.stream = wait(factory.captureAudio()).stream;
        if (sendFromB)
            b.stream = wait(factory.captureAudio()).stream;
        if (!a.stream || (sendFromB && !b.stream))
            return false;
        a.connection = factory.createConnection({});
        b.connection = factory.createConnection({});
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

// Waits until the track's level satisfies `test`.
bool levelBecomes(const std::shared_ptr<AudioTrack>& track, const std::function<bool(double)>& test,
                  int timeoutMs = 4000)
{
    return QTest::qWaitFor([&] { return track && track->levelDb() && test(*track->levelDb()); }, timeoutMs);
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

    // Without an input device the capture sends silence and says it has no input; a
    // source that cannot start fails with a reason.
    void captureWithoutDevice()
    {
        GstVoiceOptions options = loopbackOptions(QString());
        GstPeerConnectionFactory factory(options);
        const CaptureResult r = wait(factory.captureAudio());
        QVERIFY2(r.stream, qPrintable(r.error));
        QCOMPARE(r.stream->tracks().size(), 1);
        // This machine has no microphone; a machine with one opens it.
        if (r.stream->hasInput())
            QSKIP("this machine has an audio input");
        QVERIFY(!r.stream->hasInput());
        r.stream->release();
    }

    void captureThatCannotStart()
    {
        GstVoiceOptions options = loopbackOptions(QStringLiteral("no_such_element_here"));
        GstPeerConnectionFactory factory(options);
        const CaptureResult r = wait(factory.captureAudio());
        QVERIFY(!r.stream);
        QVERIFY(!r.error.isEmpty());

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
