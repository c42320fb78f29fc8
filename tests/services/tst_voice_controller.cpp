// The voice controller's consent, dispatcher, early queue, negotiation order and
// recovery, over a scripted peer-connection stack. The controller's session client is
// real (connected to tests/peer/voice_peer.js); the other players are seats whose
// messages the server delivers on the test's word.

#include "tst_voice_controller_fakes.h"

#include "support/voice_test_support.h"

#include "platform/webrtc/stun_probe.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoroSignal>

#include <algorithm>
#include <functional>
#include <memory>

using voicefx::Player;

namespace {

// Seat ids that sort before and after every socket id.
const QString kLow = QStringLiteral("!low");
const QString kHigh = QStringLiteral("~high");
const QString kStranger = QStringLiteral("~stranger");

QJsonObject seat(const QString& id, const QString& name)
{
    return QJsonObject{{"id", id}, {"name", name}};
}

QJsonObject candidateMessage(const QString& text)
{
    return voice::candidate(IceCandidate{text, QStringLiteral("0"), 0});
}

} // namespace

class TestVoiceController : public QObject {
    Q_OBJECT
private:
    // The room's controllers reach each test's own scripted stack through this.
    struct FactoryHandle : PeerConnectionFactory {
        void prepare() override { target->prepare(); }
        QCoro::Task<CaptureResult> captureAudio() override { return target->captureAudio(); }
        PeerConnectionPtr createConnection(const PeerConnectionConfig& c) override
        {
            return target->createConnection(c);
        }
        FakeFactory* target = nullptr;
    };
    FactoryHandle m_factoryHandle;
    std::unique_ptr<voicefx::Room> m_room;
    std::unique_ptr<FakeFactory> m_factory;
    Player* m_me = nullptr;

    VoiceController& voice() { return *m_me->voice; }

    // Seats the local player with the given other seats.
    void seatWith(const QJsonArray& others) { QVERIFY(m_room->seat({m_me}, others)); }

    bool deliver(const QString& from, const QJsonObject& data) { return m_room->inject(m_me, from, data); }

    // Waits until the server saw `count` messages of `type` from the local player to `to`.
    bool sent(const QString& type, const QString& to, int count = 1)
    {
        return QTest::qWaitFor([&] { return m_room->signals_(type, m_me->id(), to).size() >= count; }, 3000);
    }
    int sentCount(const QString& type, const QString& to)
    {
        return m_room->signals_(type, m_me->id(), to).size();
    }

    FakeConnection* connectionTo(int index = -1)
    {
        if (m_factory->created.isEmpty())
            return nullptr;
        return index < 0 ? m_factory->created.last().data() : m_factory->created.at(index).data();
    }

    // Lets every queued step run.
    void settle(int ms = 50) { QTest::qWait(ms); }

    // The local player in a session with `peer` (the peer asked and the user accepted).
    void joinSessionWith(const QString& peer, bool waitForAnnouncement = true)
    {
        m_me->autoAnswer = true;
        QVERIFY(deliver(peer, voice::voiceRequest(QStringLiteral("r-1"), QStringLiteral("x"))));
        QVERIFY(sent(voice::kVoiceResponse, peer));
        if (waitForAnnouncement)
            QVERIFY(sent(voice::kVoiceSession, peer));
    }

private slots:
    void initTestCase()
    {
        m_room = std::make_unique<voicefx::Room>(&m_factoryHandle);
        QVERIFY(m_room->start());
    }
    void cleanupTestCase() { m_room.reset(); }

    void init()
    {
        m_factory = std::make_unique<FakeFactory>();
        m_factoryHandle.target = m_factory.get();
        m_me = m_room->addPlayer(QStringLiteral("Mia"));
        QVERIFY(m_me);
        // The fixed seat ids must sort around the socket id for the ordering cases.
        QVERIFY(kLow < m_me->id() && m_me->id() < kHigh);
    }
    void cleanup()
    {
        m_room->clearPlayers();
        // Steps still under way end against the old factory before it goes.
        QTest::qWait(20);
        m_factory.reset();
        m_factoryHandle.target = nullptr;
        m_me = nullptr;
    }

    // A burst of requests from one player while the question is open asks once and sends
    // nothing until the user answers; the answer goes to the newest request, the one the
    // requester waits for. Once answered, a new request asks again.
    void oneOpenQuestionPerPeer()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        m_me->autoAnswer = std::nullopt;
        for (int i = 0; i < 21; ++i)
            QVERIFY(
                deliver(kHigh, voice::voiceRequest(QStringLiteral("r-%1").arg(i), QStringLiteral("Hana"))));
        settle(200);
        QCOMPARE(m_me->asked.size(), 1);
        QCOMPARE(sentCount(voice::kVoiceResponse, kHigh), 0);
        auto answers = [&] {
            QList<std::pair<QString, QJsonValue>> out;
            for (const QJsonObject& s : m_room->signals_(voice::kVoiceResponse, m_me->id(), kHigh)) {
                const QJsonObject data = s.value("data").toObject();
                out.append({data.value("requestId").toString(), data.value("accepted")});
            }
            return out;
        };

        QVERIFY(m_me->pendingAnswer);
        m_me->pendingAnswer(false);
        QVERIFY(sent(voice::kVoiceResponse, kHigh, 1));
        settle(100);
        QCOMPARE(answers(),
                 (QList<std::pair<QString, QJsonValue>>{{QStringLiteral("r-20"), QJsonValue(false)}}));
        QCOMPARE(m_me->asked.size(), 1);
        m_me->autoAnswer = false;
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("r-again"), QStringLiteral("Hana"))));
        QVERIFY(sent(voice::kVoiceResponse, kHigh, 2));
        QCOMPARE(m_me->asked.size(), 2);
    }

    // Every player of a full room asking at once, some twice: one question is open at any
    // time, each player is asked once, in the order they asked, and each gets one answer
    // for its newest request. The figure: at most one question open.
    void aRoomAskingAtOnceIsAskedOneAtATime()
    {
        constexpr int kAsking = 40;
        QStringList ids;
        for (int i = 0; i < kAsking; ++i)
            ids.append(QStringLiteral("~p%1").arg(i, 2, 10, QLatin1Char('0')));
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        // The room peers straight from the test: a room map may not hold this many seats.
        voice().syncPeers(ids);

        int open = 0;
        int mostOpen = 0;
        QList<std::function<void(bool)>> answerOpen;
        QStringList askedNames;
        voice().setOnIncomingVoiceRequest([&](VoiceRequestInfo info) -> QCoro::Task<bool> {
            askedNames.append(info.name);
            mostOpen = std::max(mostOpen, ++open);
            auto answer = std::make_shared<bool>(false);
            QTimer relay;
            relay.setSingleShot(true);
            answerOpen.append([answer, &relay](bool a) {
                *answer = a;
                relay.start(0);
            });
            co_await qCoro(&relay, &QTimer::timeout);
            --open;
            co_return *answer;
        });

        for (int i = 0; i < kAsking; ++i)
            QVERIFY(deliver(ids.at(i), voice::voiceRequest(QStringLiteral("first"), QStringLiteral("x"))));
        for (int i = 0; i < kAsking; i += 2)
            QVERIFY(deliver(ids.at(i), voice::voiceRequest(QStringLiteral("second"), QStringLiteral("x"))));
        settle(200);
        QCOMPARE(open, 1);

        for (int i = 0; i < kAsking; ++i) {
            QVERIFY(QTest::qWaitFor([&] { return answerOpen.size() == i + 1; }, 3000));
            QCOMPARE(open, 1);
            answerOpen.at(i)(false);
            QVERIFY(sent(voice::kVoiceResponse, ids.at(i)));
        }
        settle(100);
        QCOMPARE(mostOpen, 1);
        QCOMPARE(open, 0);
        QCOMPARE(askedNames.size(), kAsking);
        for (int i = 0; i < kAsking; ++i) {
            const QList<QJsonObject> replies = m_room->signals_(voice::kVoiceResponse, m_me->id(), ids.at(i));
            QCOMPARE(replies.size(), 1);
            QCOMPARE(replies.first().value("data").toObject().value("requestId").toString(),
                     i % 2 == 0 ? QStringLiteral("second") : QStringLiteral("first"));
        }
    }

    // What changed while a request waited for its question: a requester who left is not
    // asked, one who joined the session meanwhile is answered yes without asking, and one
    // that waited past the requester's own time is dropped unasked.
    void waitingRequestsFollowTheRoom()
    {
        const QString kMid = QStringLiteral("~mid");
        const QString kLate = QStringLiteral("~late");
        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kLow, QStringLiteral("Lee")),
                  seat(kMid, QStringLiteral("Max")), seat(kLate, QStringLiteral("Liv"))});
        m_me->autoAnswer = std::nullopt;
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("h"), QStringLiteral("x"))));
        QVERIFY(QTest::qWaitFor([&] { return m_me->asked.size() == 1; }, 3000));
        QVERIFY(deliver(kLow, voice::voiceRequest(QStringLiteral("l"), QStringLiteral("x"))));
        QVERIFY(deliver(kMid, voice::voiceRequest(QStringLiteral("m"), QStringLiteral("x"))));
        settle(100);
        // Max leaves the room.
        voice().syncPeers({kHigh, kLow, kLate});
        // The user asks too, and Lee accepts: Lee is a partner before his question comes up.
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(sent(voice::kVoiceRequest, kLow));
        const QString mine = m_room->signals_(voice::kVoiceRequest, m_me->id(), kLow)
                                 .first()
                                 .value("data")
                                 .toObject()
                                 .value("requestId")
                                 .toString();
        QVERIFY(deliver(kLow, voice::voiceResponse(mine, true, QStringLiteral("Lee"))));
        QVERIFY(
            QTest::qWaitFor([&] { return VoiceControllerTestAccess::isSessionPeer(voice(), kLow); }, 3000));
        m_me->pendingAnswer(false);
        QVERIFY(sent(voice::kVoiceResponse, kHigh));
        QVERIFY(sent(voice::kVoiceResponse, kLow));
        const QJsonObject toLee =
            m_room->signals_(voice::kVoiceResponse, m_me->id(), kLow).first().value("data").toObject();
        QCOMPARE(toLee.value("requestId").toString(), QStringLiteral("l"));
        QCOMPARE(toLee.value("accepted"), QJsonValue(true));
        settle(100);
        QCOMPARE(m_me->asked.size(), 1);
        QCOMPARE(sentCount(voice::kVoiceResponse, kMid), 0);

        // Liv asks while another question is open, and waits longer than her own timer.
        voice().syncPeers({kHigh, kLow, kLate, kStranger});
        QVERIFY(deliver(kStranger, voice::voiceRequest(QStringLiteral("s"), QStringLiteral("x"))));
        QVERIFY(QTest::qWaitFor([&] { return m_me->asked.size() == 2; }, 3000));
        QVERIFY(deliver(kLate, voice::voiceRequest(QStringLiteral("late"), QStringLiteral("x"))));
        settle(100);
        m_room->voiceClock.advance(voice::kRequestTimeoutMs + 1);
        m_me->pendingAnswer(false);
        QVERIFY(sent(voice::kVoiceResponse, kStranger));
        settle(200);
        QCOMPARE(m_me->asked.size(), 2);
        QCOMPARE(sentCount(voice::kVoiceResponse, kLate), 0);
    }

    void requestsOnlyFromRoomPeersWithTheSeatName()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        // Not a seat of this room: no question, no answer.
        QVERIFY(deliver(kStranger, voice::voiceRequest(QStringLiteral("r-0"), QStringLiteral("Hana"))));
        settle(200);
        QVERIFY(m_me->asked.isEmpty());
        QCOMPARE(m_room->signals_({}, m_me->id(), kStranger).size(), 0);

        // A seat of the room: the dialog names the seat, not what the message claims.
        m_me->autoAnswer = false;
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("r-1"), QStringLiteral("Admin"))));
        QVERIFY(sent(voice::kVoiceResponse, kHigh));
        QCOMPARE(m_me->asked.size(), 1);
        QCOMPARE(m_me->asked.first().name, QStringLiteral("Hana"));
        const QJsonObject response =
            m_room->signals_(voice::kVoiceResponse, m_me->id(), kHigh).first().value("data").toObject();
        QCOMPARE(response.value("accepted").toBool(true), false);
        QCOMPARE(response.value("requestId").toString(), QStringLiteral("r-1"));
        QCOMPARE(response.value("name").toString(), QStringLiteral("Mia"));
        // Declining opens nothing.
        QCOMPARE(m_factory->captures, 0);
        QVERIFY(m_factory->created.isEmpty());
    }

    // A player who just joined asks before the room state that seats him comes: his request
    // waits for the seat and is asked about then, under the seat's name, and answered. A
    // sender who takes no seat within the hold is never asked: when the hold ends his request
    // is answered no, so he does not wait out his request's time, and a seat taken later
    // asks nothing.
    void requestBeforeTheSeatWaitsForIt()
    {
        const QString kLate = QStringLiteral("~late");
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        m_me->autoAnswer = false;
        QVERIFY(deliver(kLate, voice::voiceRequest(QStringLiteral("early"), QStringLiteral("x"))));
        QVERIFY(deliver(kStranger, voice::voiceRequest(QStringLiteral("never"), QStringLiteral("x"))));
        settle(200);
        QVERIFY(m_me->asked.isEmpty());
        QCOMPARE(sentCount(voice::kVoiceResponse, kLate), 0);

        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kLate, QStringLiteral("Liv"))});
        QVERIFY(sent(voice::kVoiceResponse, kLate));
        QCOMPARE(m_me->asked.size(), 1);
        QCOMPARE(m_me->asked.first().name, QStringLiteral("Liv"));
        const QJsonObject answer =
            m_room->signals_(voice::kVoiceResponse, m_me->id(), kLate).first().value("data").toObject();
        QCOMPARE(answer.value("requestId").toString(), QStringLiteral("early"));
        QCOMPARE(answer.value("accepted"), QJsonValue(false));

        m_room->voiceClock.advance(voice::kHeldRequestMs - 300);
        settle(100);
        QCOMPARE(m_room->signals_({}, m_me->id(), kStranger).size(), 0);
        // The hold ends on its own, with no room state to look at it.
        m_room->voiceClock.advance(301);
        QVERIFY(sent(voice::kVoiceResponse, kStranger));
        const QList<QJsonObject> toStranger = m_room->signals_({}, m_me->id(), kStranger);
        QCOMPARE(toStranger.size(), 1);
        const QJsonObject declined = toStranger.first().value("data").toObject();
        QCOMPARE(declined.value("type").toString(), voice::kVoiceResponse);
        QCOMPARE(declined.value("requestId").toString(), QStringLiteral("never"));
        QCOMPARE(declined.value("accepted"), QJsonValue(false));
        QCOMPARE(declined.value("name").toString(), QStringLiteral("Mia"));

        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kLate, QStringLiteral("Liv")),
                  seat(kStranger, QStringLiteral("Sam"))});
        settle(200);
        QCOMPARE(m_me->asked.size(), 1);
        QCOMPARE(m_room->signals_({}, m_me->id(), kStranger).size(), 1);
    }

    void acceptingJoinsButKeepsTheMicrophoneOff()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kHigh);
        QVERIFY(voice().initialized());
        QVERIFY(voice().muted());
        QCOMPARE(m_factory->created.size(), 1);
        // The local side offers to the greater id.
        QVERIFY(sent(voice::kOffer, kHigh));
        QVERIFY(!m_factory->stream->track().enabled());
        const QJsonObject session =
            m_room->signals_(voice::kVoiceSession, m_me->id(), kHigh).first().value("data").toObject();
        QCOMPARE(session.value("members").toArray(), (QJsonArray{m_me->id(), kHigh}));
        // A second request from a session peer is accepted without asking.
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("r-2"), QStringLiteral("x"))));
        QVERIFY(sent(voice::kVoiceResponse, kHigh, 2));
        QCOMPARE(m_me->asked.size(), 1);
    }

    void answersToARequest_data()
    {
        QTest::addColumn<QJsonArray>("answers"); // [from, requestId ("" = the pending one), accepted value]
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QStringList>("rejected");
        auto a = [](const QString& from, const QString& id, const QJsonValue& accepted) {
            return QJsonArray{from, id, accepted};
        };
        QTest::newRow("both accept") << QJsonArray{a(kLow, "", true), a(kHigh, "", true)} << false << false
                                     << QStringList{};
        QTest::newRow("one accepts") << QJsonArray{a(kLow, "", false), a(kHigh, "", true)} << false << false
                                     << QStringList{"Lee"};
        QTest::newRow("both decline") << QJsonArray{a(kLow, "", false), a(kHigh, "", false)} << false << true
                                      << QStringList{"Lee", "Hana"};
        QTest::newRow("text true is a no") << QJsonArray{a(kLow, "", "true"), a(kHigh, "", 1)} << false
                                           << true << QStringList{"Lee", "Hana"};
        QTest::newRow("other request ignored")
            << QJsonArray{a(kLow, "old", true), a(kHigh, "", true)} << true << true << QStringList{};
        QTest::newRow("second answer ignored")
            << QJsonArray{a(kLow, "", false), a(kLow, "", true)} << true << true << QStringList{};
        QTest::newRow("not asked ignored")
            << QJsonArray{a(kStranger, "", true), a(kLow, "", true)} << true << true << QStringList{};
    }
    void answersToARequest()
    {
        QFETCH(QJsonArray, answers);
        QFETCH(bool, pending);
        QFETCH(bool, muted);
        QFETCH(QStringList, rejected);
        seatWith({seat(kLow, QStringLiteral("Lee")), seat(kHigh, QStringLiteral("Hana")),
                  seat(kStranger, QStringLiteral("Sam"))});
        // The stranger has a seat but is not among the room peers the page gives.
        voice().syncPeers({kLow, kHigh});
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().requestPending());
        QVERIFY(sent(voice::kVoiceRequest, kLow));
        QVERIFY(sent(voice::kVoiceRequest, kHigh));
        const QString requestId = m_room->signals_(voice::kVoiceRequest, m_me->id(), kLow)
                                      .first()
                                      .value("data")
                                      .toObject()
                                      .value("requestId")
                                      .toString();
        QVERIFY(requestId.contains(QLatin1Char('-')));
        for (const QJsonValue& v : answers) {
            const QJsonArray row = v.toArray();
            const QString id = row.at(1).toString().isEmpty() ? requestId : row.at(1).toString();
            QJsonObject data = voice::voiceResponse(id, false, QStringLiteral("whoever"));
            data.insert("accepted", row.at(2));
            QVERIFY(deliver(row.at(0).toString(), data));
        }
        settle(300);
        QCOMPARE(voice().requestPending(), pending);
        QCOMPARE(voice().muted(), muted);
        QCOMPARE(m_me->rejected.isEmpty() ? QStringList{} : m_me->rejected.first(), rejected);
        if (!muted)
            QVERIFY(sent(voice::kMute, kHigh));
    }

    // One acceptance, one silence: live only when the 45-second timer ends the request.
    void silenceEndsByTheTimer()
    {
        seatWith({seat(kLow, QStringLiteral("Lee")), seat(kHigh, QStringLiteral("Hana"))});
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(sent(voice::kVoiceRequest, kHigh));
        const QString requestId = m_room->signals_(voice::kVoiceRequest, m_me->id(), kHigh)
                                      .first()
                                      .value("data")
                                      .toObject()
                                      .value("requestId")
                                      .toString();
        QVERIFY(deliver(kHigh, voice::voiceResponse(requestId, true, QStringLiteral("Hana"))));
        QVERIFY(sent(voice::kOffer, kHigh));
        QVERIFY(voice().requestPending());
        m_room->voiceClock.advance(44999);
        QVERIFY(voice().requestPending());
        m_room->voiceClock.advance(1);
        QVERIFY(!voice().requestPending());
        QVERIFY(!voice().muted());
        QVERIFY(m_factory->stream->track().enabled());
        QVERIFY(m_me->rejected.isEmpty());
        // A late answer changes nothing.
        QVERIFY(deliver(kLow, voice::voiceResponse(requestId, false, QStringLiteral("Lee"))));
        settle(200);
        QVERIFY(m_me->rejected.isEmpty());
    }

    void roomEmptiesDuringARequest()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().requestPending());
        QVERIFY(sent(voice::kVoiceRequest, kHigh));
        const QString requestId = m_room->signals_(voice::kVoiceRequest, m_me->id(), kHigh)
                                      .first()
                                      .value("data")
                                      .toObject()
                                      .value("requestId")
                                      .toString();
        QSignalSpy told(&voice(), &VoiceController::changed);
        voice().syncPeers({});
        QVERIFY(!voice().requestPending());
        QVERIFY(voice().muted());
        QVERIFY(!told.isEmpty()); // the microphone button leaves "Requesting voice chat…"
        m_room->voiceClock.advance(60000);
        QVERIFY(deliver(kHigh, voice::voiceResponse(requestId, false, QStringLiteral("Hana"))));
        settle(200);
        QVERIFY(m_me->rejected.isEmpty());
        QVERIFY(voice().muted());
    }

    // Bots only (or the practice game): the press goes live at once; the next room
    // change switches it off again.
    void nobodyToAsk()
    {
        voice().syncPeers({});
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().initialized());
        QVERIFY(!voice().muted());
        QVERIFY(!voice().requestPending());
        QVERIFY(m_room->signals_().isEmpty());
        QSignalSpy told(&voice(), &VoiceController::changed);
        voice().syncPeers({});
        QVERIFY(voice().muted());
        QVERIFY(!told.isEmpty()); // the button no longer shows the live microphone
        QVERIFY(!m_factory->stream->track().enabled());
        // Another press while live switches off and tells nobody.
        QCoro::waitFor(voice().toggleMute());
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().muted());
    }

    // The stack loads what a connection needs once the room has somebody to talk to; alone,
    // or with bots only, it never pays for it.
    void theStackLoadsAheadWithSomebodyToTalkTo()
    {
        voice().initialize();
        voice().syncPeers({m_me->id()});
        QCOMPARE(m_factory->preparations, 0);
        voice().syncPeers({m_me->id(), kHigh});
        QCOMPARE(m_factory->preparations, 1);
    }

    // In a session and muted, a newcomer joined: only the newcomer is asked.
    void onlyPlayersOutsideTheSessionAreAsked()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kLow, QStringLiteral("Lee"))});
        joinSessionWith(kHigh);
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().requestPending());
        QVERIFY(sent(voice::kVoiceRequest, kLow));
        QCOMPARE(sentCount(voice::kVoiceRequest, kHigh), 0);
        const QString requestId = m_room->signals_(voice::kVoiceRequest, m_me->id(), kLow)
                                      .first()
                                      .value("data")
                                      .toObject()
                                      .value("requestId")
                                      .toString();
        QVERIFY(deliver(kLow, voice::voiceResponse(requestId, false, QStringLiteral("Lee"))));
        QVERIFY(QTest::qWaitFor([&] { return !voice().requestPending(); }, 2000));
        QVERIFY(voice().muted());
        QCOMPARE(m_me->rejected, (QList<QStringList>{{QStringLiteral("Lee")}}));
        // A press while the request waits does nothing.
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().requestPending());
        const int requests = m_room->signals_(voice::kVoiceRequest).size();
        QCoro::waitFor(voice().toggleMute());
        QCOMPARE(m_room->signals_(voice::kVoiceRequest).size(), requests);
    }

    void sessionAnnouncementsTakeOnlyRoomPeers()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kLow, QStringLiteral("Lee"))});
        joinSessionWith(kHigh);
        const int before = m_factory->created.size();
        QVERIFY(deliver(kHigh, voice::voiceSession({kHigh, m_me->id(), kStranger, kLow, QString()})));
        // The room peer joins: the local side gives way to the smaller id and says ready.
        QVERIFY(sent(voice::kReady, kLow));
        QCOMPARE(m_factory->created.size(), before + 1);
        QCOMPARE(sentCount(voice::kReady, kStranger), 0);
        QVERIFY(sent(voice::kVoiceSession, kLow));
        const QJsonObject announced =
            m_room->signals_(voice::kVoiceSession, m_me->id(), kLow).last().value("data").toObject();
        QCOMPARE(announced.value("members").toArray(), (QJsonArray{m_me->id(), kHigh, kLow}));
        // An announcement from outside the session is queued or dropped, never taken.
        QVERIFY(deliver(kStranger, voice::voiceSession({kStranger, m_me->id()})));
        settle(200);
        QCOMPARE(m_factory->created.size(), before + 1);
    }

    void earlySignalsWaitForTheSession()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kLow, QStringLiteral("Lee"))});
        voice().initialize();
        // In no session: an offer from a room peer is dropped.
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("sdp-dropped"))));
        settle(150);
        joinSessionWith(kHigh);
        // In a session with somebody else: kept, with its candidates, in order.
        QVERIFY(deliver(kLow, candidateMessage(QStringLiteral("cand-a"))));
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("sdp-kept"))));
        QVERIFY(deliver(kLow, candidateMessage(QStringLiteral("cand-b"))));
        settle(150);
        const int before = m_factory->created.size();
        QVERIFY(deliver(kHigh, voice::voiceSession({kHigh, m_me->id(), kLow})));
        QVERIFY(sent(voice::kAnswer, kLow));
        FakeConnection* low = connectionTo();
        QCOMPARE(m_factory->created.size(), before + 1);
        QCOMPARE(low->entries(QStringLiteral("setRemote")),
                 QStringList{QStringLiteral("setRemote offer sdp-kept")});
        QCOMPARE(low->entries(QStringLiteral("addIce")),
                 (QStringList{QStringLiteral("addIce cand-a"), QStringLiteral("addIce cand-b")}));
        // Candidates were handed over only after the offer became the remote description.
        QVERIFY(low->log.indexOf(QStringLiteral("addIce cand-a")) >
                low->log.indexOf(QStringLiteral("setRemote offer sdp-kept")));
    }

    // Candidates before the remote description wait, at most 32 of them: the first 32
    // are kept (the partner's host candidates come first), later ones are left out.
    void waitingCandidatesAreCapped()
    {
        seatWith({seat(kLow, QStringLiteral("Lee"))});
        voice().initialize();
        QVERIFY(deliver(kLow, voice::voiceRequest(QStringLiteral("r"), QStringLiteral("Lee"))));
        QVERIFY(sent(voice::kReady, kLow));
        for (int i = 0; i < 40; ++i)
            QVERIFY(deliver(kLow, candidateMessage(QStringLiteral("c%1").arg(i))));
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("sdp"))));
        QVERIFY(sent(voice::kAnswer, kLow));
        QStringList expected;
        for (int i = 0; i < 32; ++i)
            expected.append(QStringLiteral("addIce c%1").arg(i));
        QCOMPARE(connectionTo()->entries(QStringLiteral("addIce")), expected);
        // Once the description is set, a candidate goes straight in; bad shapes are ignored.
        QVERIFY(deliver(kLow, candidateMessage(QStringLiteral("late"))));
        QJsonObject bad = voice::candidate(IceCandidate{QStringLiteral("bad"), {}, {}});
        bad.insert("candidate", QJsonObject{{"candidate", "bad"}, {"sdpMLineIndex", "0"}});
        QVERIFY(deliver(kLow, bad));
        QVERIFY(QTest::qWaitFor([&] { return connectionTo()->entries("addIce").size() == 33; }, 2000));
        settle(100);
        QCOMPARE(connectionTo()->entries(QStringLiteral("addIce")).last(), QStringLiteral("addIce late"));
    }

    // An offer meeting an offer of this side in progress: the impolite side ignores it,
    // the polite side rebuilds and answers.
    void offerCollision_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("polite");
        QTest::newRow("impolite (smaller id)") << kHigh << false;
        QTest::newRow("polite (greater id)") << kLow << true;
    }
    void offerCollision()
    {
        QFETCH(QString, peer);
        QFETCH(bool, polite);
        seatWith({seat(peer, QStringLiteral("Pat"))});
        voice().initialize();
        m_factory->holdOffers = true;
        // An offer held open never ends the joining step, so its announcement waits too.
        joinSessionWith(peer, polite);
        FakeConnection* first = connectionTo();
        if (polite) {
            // The polite side offers only when asked for it by its own state: force one.
            QVERIFY(sent(voice::kReady, peer));
            first->state = SignalingState::HaveLocalOffer;
        } else {
            QVERIFY(QTest::qWaitFor([&] { return first->entries("createOffer").size() == 1; }, 2000));
        }
        QVERIFY(deliver(peer, voice::offer(QStringLiteral("their-offer"))));
        settle(300);
        if (polite) {
            QVERIFY(first->closed);
            FakeConnection* second = connectionTo();
            QVERIFY(second != first);
            QCOMPARE(second->entries("setRemote"), QStringList{"setRemote offer their-offer"});
            QVERIFY(sent(voice::kAnswer, peer));
        } else {
            QVERIFY(!first->closed);
            QVERIFY(first->entries("setRemote").isEmpty());
            QCOMPARE(m_factory->created.size(), 1);
            QCOMPARE(sentCount(voice::kAnswer, peer), 0);
            // "ready" while the offer is in progress: a mute reply and no second offer.
            const int mutes = sentCount(voice::kMute, peer);
            QVERIFY(deliver(peer, voice::ready()));
            QVERIFY(sent(voice::kMute, peer, mutes + 1));
            QCOMPARE(first->entries("createOffer").size(), 1);
            first->releaseHeld();
            QVERIFY(sent(voice::kOffer, peer));
        }
    }

    void connectionStatesAndRecovery()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kHigh);
        QVERIFY(sent(voice::kOffer, kHigh));
        FakeConnection* c = connectionTo();
        const int mutes = sentCount(voice::kMute, kHigh);
        c->raise(PeerConnectionState::Connected);
        QVERIFY(voice().isOnline(kHigh));
        QVERIFY(sent(voice::kMute, kHigh, mutes + 1));
        QVERIFY(deliver(kHigh, voice::mute(false)));
        QVERIFY(QTest::qWaitFor([&] { return voice().isTalking(kHigh); }, 2000));
        QVERIFY(voice().anyRemoteTalking());
        c->raise(PeerConnectionState::Disconnected);
        QVERIFY(!voice().isOnline(kHigh));
        QVERIFY(!voice().isTalking(kHigh));

        // Three failures in a row are rebuilt (each a new offer); the fourth is not.
        for (int i = 1; i <= 4; ++i) {
            const int made = m_factory->created.size();
            connectionTo()->raise(PeerConnectionState::Failed);
            settle(100);
            QCOMPARE(m_factory->created.size(), i <= 3 ? made + 1 : made);
        }
        QVERIFY(sent(voice::kOffer, kHigh, 4));
        // A partner's "ready" ensures a connection again; a connected one starts afresh.
        QVERIFY(deliver(kHigh, voice::ready()));
        settle(200);
        QVERIFY(connectionTo());
        connectionTo()->raise(PeerConnectionState::Connected);
        const int made = m_factory->created.size();
        connectionTo()->raise(PeerConnectionState::Failed);
        settle(100);
        QCOMPARE(m_factory->created.size(), made + 1);
    }

    // The "closed" report of a replaced connection leaves its successor alone.
    void closedOfAReplacedConnection()
    {
        seatWith({seat(kLow, QStringLiteral("Lee"))});
        joinSessionWith(kLow);
        FakeConnection* first = connectionTo();
        first->state = SignalingState::HaveLocalOffer; // makes the next offer a collision
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("o"))));
        QVERIFY(sent(voice::kAnswer, kLow));
        FakeConnection* second = connectionTo();
        QVERIFY(first->closed && second != first);
        first->raise(PeerConnectionState::Closed);
        settle(50);
        QVERIFY(!second->closed);
        second->raise(PeerConnectionState::Connected);
        QVERIFY(voice().isOnline(kLow));
    }

    void receivedTracks()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kHigh);
        FakeConnection* c = connectionTo();
        c->receive(QStringLiteral("video"), QStringLiteral("v1"));
        QVERIFY(!voice().isOnline(kHigh));
        // With the output muted a new track is disabled and does not make the partner online.
        voice().toggleOutputMute();
        QVERIFY(voice().outputMuted());
        c->receive(QStringLiteral("audio"), QStringLiteral("a1"));
        QVERIFY(!c->received.last()->enabled());
        QVERIFY(!voice().isOnline(kHigh));
        voice().toggleOutputMute();
        QVERIFY(c->received.last()->enabled());
        c->receive(QStringLiteral("audio"), QStringLiteral("a2"));
        QVERIFY(voice().isOnline(kHigh));
        voice().toggleOutputMute();
        QVERIFY(!c->received.at(1)->enabled() && !c->received.at(2)->enabled());
        // Leaving the room drops the partner with all it had.
        voice().syncPeers({});
        QVERIFY(c->closed);
        QVERIFY(!voice().isOnline(kHigh));
    }

    void captureFailure()
    {
        m_factory->failCapture = true;
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        QTest::ignoreMessage(QtWarningMsg, "VoiceController: getUserMedia failed: no device");
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().muted());
        QVERIFY(!voice().requestPending());
        QCOMPARE(sentCount(voice::kVoiceRequest, kHigh), 0);
        // An accepted request without a capture is answered no.
        QTest::ignoreMessage(QtWarningMsg, "VoiceController: getUserMedia failed: no device");
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("r"), QStringLiteral("Hana"))));
        QVERIFY(sent(voice::kVoiceResponse, kHigh));
        QCOMPARE(m_room->signals_(voice::kVoiceResponse, m_me->id(), kHigh)
                     .first()
                     .value("data")
                     .toObject()
                     .value("accepted"),
                 QJsonValue(false));
        QVERIFY(m_factory->created.isEmpty());
    }

    // Without a capture the microphone never goes on: each press tries again and changes
    // nothing, a session partner's "ready" makes no connection, and no message ever tells a
    // partner that this player's microphone is on.
    void withoutACaptureNothingSaysLive()
    {
        m_factory->failCapture = true;
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        VoiceControllerTestAccess::addSessionPeer(voice(), kHigh);
        for (int press = 1; press <= 2; ++press) {
            QTest::ignoreMessage(QtWarningMsg, "VoiceController: getUserMedia failed: no device");
            QCoro::waitFor(voice().toggleMute());
            QCOMPARE(m_factory->captures, press);
            QVERIFY(voice().initialized());
            QVERIFY(voice().muted());
            QVERIFY(!voice().requestPending());
        }
        QTest::ignoreMessage(QtWarningMsg, "VoiceController: getUserMedia failed: no device");
        QVERIFY(deliver(kHigh, voice::ready()));
        QVERIFY(sent(voice::kMute, kHigh));
        settle(100);
        QVERIFY(m_factory->created.isEmpty());
        QCOMPARE(sentCount(voice::kVoiceRequest, kHigh), 0);
        for (const QJsonObject& s : m_room->signals_(voice::kMute, m_me->id(), kHigh))
            QCOMPARE(s.value("data").toObject().value("muted"), QJsonValue(true));
    }

    // A message past the size limit is refused before it is read: a 10 MB offer from a
    // partner never reaches the stack, nor waits in the early queue, nor has its request
    // id sent back; a real one right after is taken. The figure: nothing of it handed to
    // the stack, nothing of it kept.
    void oversizeMessagesAreRefused()
    {
        seatWith({seat(kLow, QStringLiteral("Lee")), seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kLow);
        QVERIFY(sent(voice::kReady, kLow));
        // Well past the controller's own limit, yet small enough for the socket to carry.
        const qsizetype oneMegabyte = 1024 * 1024;
        const QRegularExpression refused(QStringLiteral("^VoiceController: a voice message larger than 65536 "
                                                        "characters was refused$"));
        QTest::ignoreMessage(QtWarningMsg, refused);
        QVERIFY(
            m_room->injectPadded(m_me, kLow, voice::offer(QString()), QStringLiteral("sdp"), oneMegabyte));
        // From a room peer outside the session: not queued either.
        QTest::ignoreMessage(QtWarningMsg, refused);
        QVERIFY(
            m_room->injectPadded(m_me, kHigh, voice::offer(QString()), QStringLiteral("sdp"), oneMegabyte));
        QTest::ignoreMessage(QtWarningMsg, refused);
        QVERIFY(m_room->injectPadded(m_me, kHigh, voice::voiceRequest(QString(), QStringLiteral("x")),
                                     QStringLiteral("requestId"), oneMegabyte));
        settle(300);
        FakeConnection* low = connectionTo();
        QVERIFY(low);
        QVERIFY(low->entries(QStringLiteral("setRemote")).isEmpty());
        QCOMPARE(VoiceControllerTestAccess::earlySignalCount(voice(), kHigh), 0);
        QCOMPARE(sentCount(voice::kVoiceResponse, kHigh), 0);
        QVERIFY(m_me->asked.size() <= 1); // the one of joining
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("sdp-real"))));
        QVERIFY(sent(voice::kAnswer, kLow));
        QCOMPARE(low->entries(QStringLiteral("setRemote")),
                 QStringList{QStringLiteral("setRemote offer sdp-real")});
    }

    // A partner's candidates are taken up to a count per connection, waiting ones
    // included; the rest are dropped with one line. A new connection starts the count anew.
    void candidatesAreCountedPerConnection()
    {
        seatWith({seat(kLow, QStringLiteral("Lee"))});
        joinSessionWith(kLow);
        QVERIFY(sent(voice::kReady, kLow));
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("sdp"))));
        QVERIFY(sent(voice::kAnswer, kLow));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^VoiceController: .* sent more than 64 "
                                                               "candidates; the rest are dropped$")));
        for (int i = 0; i < 100; ++i)
            QVERIFY(deliver(kLow, candidateMessage(QStringLiteral("c%1").arg(i))));
        settle(300);
        FakeConnection* first = connectionTo();
        QCOMPARE(first->entries(QStringLiteral("addIce")).size(), voice::kRemoteCandidateCap);
        QCOMPARE(first->entries(QStringLiteral("addIce")).last(), QStringLiteral("addIce c63"));

        first->raise(PeerConnectionState::Failed);
        QVERIFY(QTest::qWaitFor([&] { return m_factory->created.size() == 2; }, 2000));
        QVERIFY(deliver(kLow, voice::offer(QStringLiteral("sdp-2"))));
        QVERIFY(sent(voice::kAnswer, kLow, 2));
        QVERIFY(deliver(kLow, candidateMessage(QStringLiteral("after"))));
        QVERIFY(QTest::qWaitFor([&] { return !connectionTo()->entries(QStringLiteral("addIce")).isEmpty(); },
                                2000));
        QCOMPARE(connectionTo()->entries(QStringLiteral("addIce")),
                 QStringList{QStringLiteral("addIce after")});
    }

    void malformedMessagesAreIgnored_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::newRow("no type") << QJsonObject{{"sdp", "x"}};
        QTest::newRow("type not text") << QJsonObject{{"type", 3}};
        QTest::newRow("offer sdp not text") << QJsonObject{{"type", "offer"}, {"sdp", 5}};
        QTest::newRow("answer without sdp") << QJsonObject{{"type", "answer"}};
        QTest::newRow("candidate not a map") << QJsonObject{{"type", "candidate"}, {"candidate", "c"}};
        QTest::newRow("empty candidate")
            << QJsonObject{{"type", "candidate"}, {"candidate", QJsonObject{{"candidate", ""}}}};
        QTest::newRow("request id not text") << QJsonObject{{"type", "voice-request"}, {"requestId", 1}};
        QTest::newRow("members not a list") << QJsonObject{{"type", "voice-session"}, {"members", "x"}};
        QTest::newRow("unknown type") << QJsonObject{{"type", "dance"}};
    }
    void malformedMessagesAreIgnored()
    {
        QFETCH(QJsonObject, data);
        seatWith({seat(kLow, QStringLiteral("Lee")), seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kHigh);
        const int made = m_factory->created.size();
        const int sentBefore = m_room->signals_().size();
        QVERIFY(deliver(kHigh, data));
        QVERIFY(deliver(kLow, data));
        QVERIFY(m_room->peer.request(QStringLiteral("emit"),
                                     {{"name", "voice:signaling"},
                                      {"id", m_me->id()},
                                      {"args", QJsonArray{QJsonObject{{"senderId", 7}, {"data", data}}}}}));
        settle(200);
        QCOMPARE(m_factory->created.size(), made);
        QCOMPARE(m_room->signals_().size(), sentBefore);
        QVERIFY(m_me->asked.size() <= 1);
    }

    // Leaving the room ends its voice chat: the partner's connection closes, the capture is let
    // go, the microphone is off, nobody is marked; the player whose question is on screen is
    // answered by that question (no, and no capture is opened for him), and whoever waits
    // behind it or for a seat is answered no at once. A pending request ends without a dialog.
    void leavingTheRoomEndsItsVoiceChat()
    {
        const QString kMid = QStringLiteral("~mid");
        seatWith({seat(kHigh, QStringLiteral("Hana")), seat(kMid, QStringLiteral("Liv")),
                  seat(kLow, QStringLiteral("Lee"))});
        joinSessionWith(kHigh);
        QVERIFY(sent(voice::kOffer, kHigh));
        FakeConnection* c = connectionTo();
        c->raise(PeerConnectionState::Connected);
        QVERIFY(deliver(kHigh, voice::mute(false)));
        QVERIFY(QTest::qWaitFor([&] { return voice().isTalking(kHigh); }, 3000));
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().requestPending());
        m_me->autoAnswer = std::nullopt;
        QVERIFY(deliver(kMid, voice::voiceRequest(QStringLiteral("open"), QStringLiteral("x"))));
        QVERIFY(deliver(kLow, voice::voiceRequest(QStringLiteral("waiting"), QStringLiteral("x"))));
        QVERIFY(deliver(kStranger, voice::voiceRequest(QStringLiteral("held"), QStringLiteral("x"))));
        QVERIFY(QTest::qWaitFor([&] { return bool(m_me->pendingAnswer); }, 3000));
        settle(100);
        const int captures = m_factory->captures;

        QSignalSpy told(&voice(), &VoiceController::changed);
        voice().leaveRoom();
        QCOMPARE(told.size(), 1);
        QVERIFY(c->closed);
        QVERIFY(m_factory->stream->released);
        QVERIFY(!VoiceControllerTestAccess::localStream(voice()));
        QVERIFY(!VoiceControllerTestAccess::connection(voice(), kHigh));
        QVERIFY(!VoiceControllerTestAccess::isSessionPeer(voice(), kHigh));
        QVERIFY(voice().muted());
        QVERIFY(!voice().requestPending());
        QVERIFY(!voice().isOnline(kHigh));
        QVERIFY(!voice().anyRemoteTalking());
        QVERIFY(voice().initialized());
        const auto answerTo = [&](const QString& id) {
            const QList<QJsonObject> answers = m_room->signals_(voice::kVoiceResponse, m_me->id(), id);
            return answers.isEmpty() ? QJsonObject() : answers.last().value("data").toObject();
        };
        QVERIFY(sent(voice::kVoiceResponse, kLow));
        QVERIFY(sent(voice::kVoiceResponse, kStranger));
        QCOMPARE(answerTo(kLow).value("requestId").toString(), QStringLiteral("waiting"));
        QCOMPARE(answerTo(kLow).value("accepted"), QJsonValue(false));
        QCOMPARE(answerTo(kStranger).value("requestId").toString(), QStringLiteral("held"));
        QCOMPARE(answerTo(kStranger).value("accepted"), QJsonValue(false));
        QCOMPARE(sentCount(voice::kVoiceResponse, kMid), 0);

        m_me->pendingAnswer(true);
        QVERIFY(sent(voice::kVoiceResponse, kMid));
        QCOMPARE(answerTo(kMid).value("accepted"), QJsonValue(false));
        settle(100);
        QCOMPARE(m_factory->captures, captures);
        QCOMPARE(m_factory->created.size(), 1);
        QVERIFY(m_me->rejected.isEmpty());
        QVERIFY(voice().muted());
        // The hold's end answers nobody twice.
        m_room->voiceClock.advance(voice::kHeldRequestMs + 1);
        settle(50);
        QCOMPARE(sentCount(voice::kVoiceResponse, kStranger), 1);
    }

    // A capture that finishes opening after the room went is let go at once: nothing of the
    // press goes on in the next room, neither the microphone nor a request.
    void aCaptureOpeningAsTheRoomGoesIsLetGo()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        QCoro::Task<VoiceController::PressResult> press = voice().toggleMute();
        voice().leaveRoom();
        QCOMPARE(QCoro::waitFor(press), VoiceController::PressResult::Done);
        QVERIFY(m_factory->stream);
        QVERIFY(m_factory->stream->released);
        QVERIFY(!VoiceControllerTestAccess::localStream(voice()));
        QVERIFY(voice().muted());
        QVERIFY(!voice().requestPending());
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        settle(100);
        QCOMPARE(sentCount(voice::kVoiceRequest, kHigh), 0);
        // The next press opens a capture of its own and asks.
        QCoro::waitFor(voice().toggleMute());
        QVERIFY(voice().requestPending());
        QCOMPARE(m_factory->captures, 2);
        QVERIFY(!m_factory->stream->released);
    }

    void disposeReleasesEverythingQuietly()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kHigh);
        QVERIFY(sent(voice::kOffer, kHigh));
        FakeConnection* c = connectionTo();
        int changes = m_me->changes;
        const int sentBefore = m_room->signals_().size();
        voice().dispose();
        QVERIFY(c->closed);
        QVERIFY(m_factory->stream->released);
        QCOMPARE(m_me->changes, changes);
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("r9"), QStringLiteral("x"))));
        settle(200);
        QCOMPARE(m_room->signals_().size(), sentBefore);
        QCoro::waitFor(voice().toggleMute());
        QCOMPARE(m_me->changes, changes);
    }

    // A controller left to the configured STUN servers (none stored here) gives new
    // connections the build's four: three of one provider on port 19302, one of another on
    // port 3478. The scripted stack sends nothing anywhere.
    void defaultStunServersReachNewConnections()
    {
        QVERIFY(m_room->seat({m_me}, {seat(kHigh, QStringLiteral("Hana"))}, false));
        VoiceController::Options options;
        options.factory = &m_factoryHandle;
        options.clock = &m_room->voiceClock;
        VoiceController configured(*m_me->client, options);
        Player* me = m_me;
        configured.setOnIncomingVoiceRequest(
            [me](VoiceRequestInfo info) { return voicefx::askPlayer(me, info); });
        configured.initialize();
        configured.syncPeers({kHigh});
        QVERIFY(deliver(kHigh, voice::voiceRequest(QStringLiteral("r"), QStringLiteral("Hana"))));
        QVERIFY(QTest::qWaitFor([&] { return !m_factory->created.isEmpty(); }, 3000));
        const QList<StunServer> servers = usableStunServers(m_factory->lastConfig.stunServers);
        QCOMPARE(servers.size(), 4);
        QCOMPARE(m_factory->lastConfig.stunServers.size(), 4);
        auto provider = [](const StunServer& s) { return s.host.section(QLatin1Char('.'), -2); };
        QList<quint16> ports;
        QSet<QString> hosts;
        for (const StunServer& s : servers) {
            ports.append(s.port);
            hosts.insert(s.host);
        }
        QCOMPARE(ports, (QList<quint16>{19302, 19302, 19302, 3478}));
        QCOMPARE(hosts.size(), 4);
        QCOMPARE(provider(servers.at(1)), provider(servers.at(0)));
        QCOMPARE(provider(servers.at(2)), provider(servers.at(0)));
        QVERIFY(provider(servers.at(3)) != provider(servers.at(0)));
        configured.dispose();
    }

    void iceSettingsReachNewConnections()
    {
        seatWith({seat(kHigh, QStringLiteral("Hana"))});
        joinSessionWith(kHigh);
        QVERIFY(m_factory->lastConfig.stunServers.isEmpty());
        QVERIFY(m_factory->lastConfig.offerToReceiveAudio);
        QVERIFY(!m_factory->lastConfig.offerToReceiveVideo);
    }
};

QTEST_GUILESS_MAIN(TestVoiceController)
#include "tst_voice_controller.moc"
