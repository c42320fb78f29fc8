// The voice chat's pure rules: reading envelopes and candidates, who offers and who
// gives way, the capped queues, the request's answers and the count of rebuilds.

#include "services/voice/voice_signaling.h"

#include <QJsonArray>
#include <QTest>

// Table-driven checks of the voice signalling free functions and of the small bookkeeping classes.
// Everything here runs synchronously and uses explicit millisecond timestamps instead of a clock.
class TestVoiceSignaling : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a payload, a local id and whether readEnvelope should accept it; every
    // accepted row has sender "b" and type "offer", so `envelope` checks only those two values.
    void envelope_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("taken");
        const QJsonObject data{{"type", "offer"}, {"sdp", "x"}};
        QTest::newRow("valid") << QJsonObject{{"senderId", "b"}, {"data", data}} << "a" << true;
        // An empty local column becomes nullopt, so no sender can be rejected as the local player.
        QTest::newRow("valid without local id")
            << QJsonObject{{"senderId", "b"}, {"data", data}} << "" << true;
        // A message whose senderId equals the local id is rejected.
        QTest::newRow("from itself") << QJsonObject{{"senderId", "a"}, {"data", data}} << "a" << false;
        QTest::newRow("sender not text") << QJsonObject{{"senderId", 3}, {"data", data}} << "a" << false;
        QTest::newRow("no sender") << QJsonObject{{"data", data}} << "a" << false;
        // `data` must be an object; a plain string is rejected even though its text is a valid
        // type.
        QTest::newRow("data not a map") << QJsonObject{{"senderId", "b"}, {"data", "offer"}} << "a" << false;
        QTest::newRow("type not text")
            << QJsonObject{{"senderId", "b"}, {"data", QJsonObject{{"type", 1}}}} << "a" << false;
        QTest::newRow("no type") << QJsonObject{{"senderId", "b"}, {"data", QJsonObject{}}} << "a" << false;
    }
    void envelope()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QString, local);
        QFETCH(bool, taken);
        const auto e = voice::readEnvelope(payload, local.isEmpty() ? std::nullopt : std::optional(local));
        QCOMPARE(e.has_value(), taken);
        if (e) {
            QCOMPARE(e->senderId, QStringLiteral("b"));
            QCOMPARE(e->type, QStringLiteral("offer"));
        }
    }

    void candidate_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("taken");
        // The sentinels let a single column express both an absent value and a present one.
        QTest::addColumn<QString>("mid");    // "-" for none
        QTest::addColumn<int>("mlineIndex"); // -1 for none
        QTest::newRow("full") << QJsonValue(
                                     QJsonObject{{"candidate", "c"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}})
                              << true << "0" << 0;
        QTest::newRow("nulls") << QJsonValue(QJsonObject{{"candidate", "c"},
                                                         {"sdpMid", QJsonValue::Null},
                                                         {"sdpMLineIndex", QJsonValue::Null}})
                               << true << "-" << -1;
        QTest::newRow("absent fields") << QJsonValue(QJsonObject{{"candidate", "c"}}) << true << "-" << -1;
        // The expected index of 1 shows that 1.9 is truncated, not rounded.
        QTest::newRow("fraction truncated")
            << QJsonValue(QJsonObject{{"candidate", "c"}, {"sdpMLineIndex", 1.9}}) << true << "-" << 1;
        QTest::newRow("empty text") << QJsonValue(QJsonObject{{"candidate", ""}}) << false << "-" << -1;
        QTest::newRow("text not a string") << QJsonValue(QJsonObject{{"candidate", 4}}) << false << "-" << -1;
        // A wrong type in an optional field rejects the whole candidate instead of just dropping
        // that field.
        QTest::newRow("mid not text")
            << QJsonValue(QJsonObject{{"candidate", "c"}, {"sdpMid", 0}}) << false << "-" << -1;
        QTest::newRow("index not a number")
            << QJsonValue(QJsonObject{{"candidate", "c"}, {"sdpMLineIndex", "0"}}) << false << "-" << -1;
        // A negative index is rejected, not treated as absent.
        QTest::newRow("negative index")
            << QJsonValue(QJsonObject{{"candidate", "c"}, {"sdpMLineIndex", -1}}) << false << "-" << -1;
        QTest::newRow("not a map") << QJsonValue("candidate:1") << false << "-" << -1;
    }
    void candidate()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, taken);
        QFETCH(QString, mid);
        QFETCH(int, mlineIndex);
        const auto c = voice::readCandidate(value);
        QCOMPARE(c.has_value(), taken);
        if (!c)
            return;
        // value_or maps an absent field to the row's sentinel before comparing.
        QCOMPARE(c->sdpMid.value_or("-"), mid);
        QCOMPARE(c->sdpMLineIndex.value_or(-1), mlineIndex);
        // What is sent reads back the same.
        const auto again = voice::readCandidate(voice::candidateToJson(*c));
        QVERIFY(again);
        QCOMPARE(again->sdpMid, c->sdpMid);
        QCOMPARE(again->sdpMLineIndex, c->sdpMLineIndex);
    }

    // Each row gives the local id, the peer id, whether the local side should offer and whether it
    // is the polite side; with distinct ids exactly one of the two is true.
    void roles_data()
    {
        QTest::addColumn<QString>("local"); // "" for not set
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("offers");
        QTest::addColumn<bool>("polite");
        QTest::newRow("smaller offers") << "a"
                                        << "b" << true << false;
        QTest::newRow("greater gives way") << "b"
                                           << "a" << false << true;
        // 'Z' is U+005A and 'a' is U+0061, so in code-unit order "Z" sorts first and offers,
        // whereas a case-insensitive comparison would put "a" first.
        QTest::newRow("code units, not locale") << "Z"
                                                << "a" << true << false;
        QTest::newRow("prefix sorts first") << "ab"
                                            << "abc" << true << false;
        // With no local id both functions return true.
        QTest::newRow("no local id: both") << ""
                                           << "a" << true << true;
        QTest::newRow("same id: neither") << "a"
                                          << "a" << false << false;
    }
    void roles()
    {
        QFETCH(QString, local);
        QFETCH(QString, peer);
        QFETCH(bool, offers);
        QFETCH(bool, polite);
        const std::optional<QString> id = local.isEmpty() ? std::nullopt : std::optional(local);
        QCOMPARE(voice::shouldCreateOffer(id, peer), offers);
        QCOMPARE(voice::isPolitePeer(id, peer), polite);
    }

    // Signalling, session and mute messages may be queued before their sender is known; requests,
    // responses, unknown types and the empty type may not.
    void earlyQueueTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("kept");
        for (const char* t : {"offer", "answer", "candidate", "ready", "voice-session", "mute"})
            QTest::newRow(t) << t << true;
        // The empty type is given the row name "empty".
        for (const char* t : {"voice-request", "voice-response", "other", ""})
            QTest::newRow(*t ? t : "empty") << t << false;
    }
    void earlyQueueTypes()
    {
        QFETCH(QString, type);
        QFETCH(bool, kept);
        QCOMPARE(voice::isEarlyQueueType(type), kept);
    }

    // A 33rd message drops the oldest; each sender has its own 32; taking empties.
    void earlyQueueCap()
    {
        // Trace: 33 candidates numbered 0 to 32 go to "b" and the cap is 32, so number 0 is
        // dropped and `take` returns 1 through 32 in arrival order; "c" has its own count.
        EarlySignalQueue q;
        for (int i = 0; i < 33; ++i)
            q.append("b", QJsonObject{{"type", "candidate"}, {"n", i}});
        q.append("c", QJsonObject{{"type", "ready"}});
        QCOMPARE(q.count("b"), 32);
        QCOMPARE(q.count("c"), 1);
        const QList<QJsonObject> taken = q.take("b");
        QCOMPARE(taken.size(), 32);
        QCOMPARE(taken.first().value("n").toInt(), 1);
        QCOMPARE(taken.last().value("n").toInt(), 32);
        QCOMPARE(q.count("b"), 0);
        // `remove` discards one sender's queue without returning it.
        q.remove("c");
        QVERIFY(q.isEmpty());
    }

    // Waiting candidates keep the first 32; a newer one is left out, and says so.
    void waitingCandidateCap()
    {
        // Opposite policy to EarlySignalQueue: the first 32 stay, and the 33rd is refused with
        // false while the list stays unchanged.
        QList<int> candidates;
        for (int i = 0; i < 32; ++i)
            QVERIFY(appendUnlessFull(candidates, i, voice::kPendingCandidateCap));
        QVERIFY(!appendUnlessFull(candidates, 32, voice::kPendingCandidateCap));
        QCOMPARE(candidates.size(), 32);
        QCOMPARE(candidates.first(), 0);
        QCOMPARE(candidates.last(), 31);
    }

    // Three rebuilds in a row, not a fourth; a reset starts afresh; partners apart.
    void recoveryCounting()
    {
        // `countFailure` returns true for the first three failures of a partner and false after
        // that; each partner is counted separately.
        RecoveryCounter r;
        QVERIFY(r.countFailure("b"));
        QVERIFY(r.countFailure("b"));
        QVERIFY(r.countFailure("b"));
        QVERIFY(!r.countFailure("b"));
        QVERIFY(!r.countFailure("b"));
        QVERIFY(r.countFailure("c"));
        // `reset` clears only "b"; "c" keeps its count of 1.
        r.reset("b");
        QCOMPARE(r.count("b"), 0);
        QVERIFY(r.countFailure("b"));
        QCOMPARE(r.count("c"), 1);
    }

    void requestAnswers()
    {
        RequestAnswers a;
        // Repeated ids are asked once, in order of first appearance.
        a.ask({"b", "c", "d", "b"});
        QCOMPARE(a.asked(), (QStringList{"b", "c", "d"}));
        QVERIFY(!a.allAnswered());
        // `record` returns true only for the first answer from a player who was asked.
        QVERIFY(a.record("c", false));
        QVERIFY(!a.record("c", true)); // once per player
        QVERIFY(!a.record("x", true)); // not asked
        QVERIFY(a.record("b", true));
        QCOMPARE(a.accepted(), QStringList{"b"});
        QCOMPARE(a.declined(), QStringList{"c"});
        QVERIFY(!a.hasAnswered("d"));
        QVERIFY(!a.allAnswered());
        QVERIFY(a.record("d", false));
        // Becomes true only when every asked player has answered, whether yes or no.
        QVERIFY(a.allAnswered());
        QCOMPARE(a.declined(), (QStringList{"c", "d"}));
    }

    // What a received message may hold, counted over its texts, keys and items.
    void messageSize_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<bool>("fits");
        auto offerOf = [](qsizetype chars) {
            return QJsonObject{{"senderId", "b"},
                               {"data", QJsonObject{{"type", "offer"}, {"sdp", QString(chars, 'v')}}}};
        };
        // The envelope's keys and short texts: senderId 8 + b 1 + data 4 + type 4 + offer 5 + sdp 3, and
        // one for each of the five values.
        const qsizetype overhead = 8 + 1 + 4 + 4 + 5 + 3 + 5;
        QTest::newRow("a real offer") << offerOf(4000) << true;
        // offerOf(n) holds exactly n plus 30 counted characters, so this row totals
        // kMaxMessageChars and still fits, while the next row is one over.
        QTest::newRow("right at the limit") << offerOf(voice::kMaxMessageChars - overhead) << true;
        QTest::newRow("one character over") << offerOf(voice::kMaxMessageChars - overhead + 1) << false;
        QTest::newRow("a 10 MB offer") << offerOf(10 * 1024 * 1024) << false;
        // The length of a key counts just like the length of a text, here 10 << 20 characters in a
        // single key.
        QTest::newRow("a 10 MB key") << QJsonObject{{"senderId", "b"},
                                                    {"data", QJsonObject{{"type", "mute"},
                                                                         {QString(10 << 20, 'k'), 1}}}}
                                     << false;
        QJsonArray many;
        for (int i = 0; i < 100000; ++i)
            many.append(QJsonValue());
        // Null items contain no text but each still counts, so a huge list of nothing is still too
        // large.
        QTest::newRow("100,000 members of nothing")
            << QJsonObject{{"senderId", "b"},
                           {"data", QJsonObject{{"type", "voice-session"}, {"members", many}}}}
            << false;
        // The count descends into nested arrays and finds 70 * 1024 characters three levels down.
        QJsonArray deep{QJsonArray{QJsonArray{QString(70 * 1024, 'd')}}};
        QTest::newRow("a long text deep inside")
            << QJsonObject{{"senderId", "b"}, {"data", QJsonObject{{"type", "ready"}, {"x", deep}}}} << false;
    }
    void messageSize()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(bool, fits);
        QCOMPARE(voice::fitsInChars(payload, voice::kMaxMessageChars), fits);
    }

    // One question open at a time; one entry per player, the newest request id answering.
    void incomingRequests()
    {
        // openNext returns nothing while no request is waiting.
        IncomingRequestQueue q;
        QVERIFY(!q.openNext(0, 45000));
        q.add("b", "b-1", 0);
        q.add("c", "c-1", 10);
        q.add("b", "b-2", 20); // renews b's place, not a second entry
        QCOMPARE(q.waitingCount(), 2);
        // "b" keeps its place ahead of "c" despite its renewal at 20, and the opened question
        // carries b's newest id, "b-2".
        auto open = q.openNext(30, 45000);
        QVERIFY(open);
        QCOMPARE(open->senderId, QStringLiteral("b"));
        QCOMPARE(open->requestId, QStringLiteral("b-2"));
        QVERIFY(q.hasOpen());
        // A request from the sender whose question is open updates that question and is not
        // queued, so only "c" waits and `closeOpen` returns "b-3".
        q.add("b", "b-3", 40); // asked again while its question is open
        QCOMPARE(q.waitingCount(), 1);
        QCOMPARE(q.closeOpen()->requestId, QStringLiteral("b-3"));
        QVERIFY(!q.hasOpen());
        QVERIFY(!q.closeOpen());

        // c's request outlived its requester's wait: dropped unasked.
        q.add("d", "d-1", 50000);
        // "c" arrived at 10, and 50010 - 10 = 50000 is over the 45000 wait, so it is discarded and
        // "d" is opened.
        open = q.openNext(50010, 45000);
        QVERIFY(open);
        QCOMPARE(open->senderId, QStringLiteral("d"));
        QCOMPARE(q.waitingCount(), 0);
        q.closeOpen();

        // A player who left takes its waiting request along; an open question stays.
        q.add("e", "e-1", 60000);
        q.add("f", "f-1", 60000);
        // Opens "e"; removing "e" leaves its open question in place, while removing "f" drops its
        // waiting entry.
        QVERIFY(q.openNext(60000, 45000));
        q.remove("e");
        q.remove("f");
        QCOMPARE(q.waitingCount(), 0);
        QVERIFY(q.hasOpen());
        q.clear();
        QVERIFY(!q.hasOpen());

        // However many ask, however often: one entry each.
        for (int round = 0; round < 50; ++round)
            for (int i = 0; i < 40; ++i)
                q.add(QStringLiteral("p%1").arg(i), QStringLiteral("r%1").arg(round), 70000);
        // 50 rounds from the same 40 senders leave 40 entries, one for each sender.
        QCOMPARE(q.waitingCount(), 40);
    }

    // Requests of players without a seat yet: one per sender, a few senders, a short hold,
    // and only the senders the caller admits come out.
    void heldRequests()
    {
        // The constructor takes a hold time of 10000 ms and a limit of 3 senders, as the expiry
        // times and the count of 3 below show.
        HeldVoiceRequests held(10000, 3);
        const auto nobody = [](const QString&) { return false; };
        const auto only = [](const QString& who) { return [who](const QString& id) { return id == who; }; };
        const auto ids = [](const QList<HeldVoiceRequests::Request>& list) {
            QStringList out;
            for (const auto& r : list)
                out << r.requestId;
            return out;
        };
        QCOMPARE(held.nextExpiryMs(), std::nullopt);
        QVERIFY(held.hold("b", "b-1", 0).isEmpty());
        // The newer request replaces the older: nobody waits for an answer to that one.
        QVERIFY(held.hold("b", "b-2", 100).isEmpty());
        QVERIFY(held.hold("c", "c-1", 200).isEmpty());
        QCOMPARE(held.count(), 2);
        // Expiry is measured from b's newer request at 100, not from 0, and falls one millisecond
        // after the hold time: 100 + 10000 + 1.
        QCOMPARE(held.nextExpiryMs(), std::optional<qint64>(100 + 10000 + 1));
        // `take` returns only senders the predicate admits; with none admitted, nothing leaves.
        QVERIFY(held.take(nobody, 300).isEmpty());
        QCOMPARE(held.count(), 2);

        QList<HeldVoiceRequests::Request> out = held.take(only("b"), 400);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().requestId, QStringLiteral("b-2"));
        QCOMPARE(out.first().arrivedMs, 100);         // the wait counts from the request's arrival
        QVERIFY(held.take(only("b"), 500).isEmpty()); // taken once
        QCOMPARE(held.count(), 1);

        // c never took a seat within the hold: given up to the caller, who answers it, once it
        // has waited its whole time and not before; never handed out late.
        QVERIFY(held.takeExpired(200 + 10000).isEmpty());
        QCOMPARE(ids(held.takeExpired(200 + 10001)), QStringList{"c-1"});
        QVERIFY(held.take(only("c"), 200 + 10002).isEmpty());
        QCOMPARE(held.count(), 0);
        QCOMPARE(held.nextExpiryMs(), std::nullopt);
        // A later hold hands out what expired meanwhile.
        held.hold("d", "d-1", 30000);
        // "d" arrived at 30000 and expires after 40000; the hold at 40001 returns it together with
        // no other request.
        QCOMPARE(ids(held.hold("e", "e-1", 40001)), QStringList{"d-1"});
        held.clear();

        // Many senders: the one held longest is given up for each newcomer.
        QStringList givenUp;
        for (int i = 0; i < 50; ++i)
            givenUp << ids(held.hold(QStringLiteral("p%1").arg(i), QStringLiteral("r%1").arg(i), 50000 + i));
        QCOMPARE(held.count(), 3);
        // Holding 50 senders with a limit of 3 gives up the oldest for each newcomer: 47 given up
        // (r0 through r46), and p47 to p49 remain in arrival order.
        QCOMPARE(givenUp.size(), 47);
        QCOMPARE(givenUp.first(), QStringLiteral("r0"));
        QCOMPARE(givenUp.last(), QStringLiteral("r46"));
        // At 50100 all three are still within their hold, so an always-true predicate takes all of
        // them.
        out = held.take([](const QString&) { return true; }, 50100);
        QStringList senders;
        for (const auto& r : out)
            senders << r.senderId;
        QCOMPARE(senders, (QStringList{"p47", "p48", "p49"}));
        QCOMPARE(held.count(), 0);

        // Leaving the room gives up everything held, in arrival order.
        held.hold("x", "x-1", 60000);
        held.hold("y", "y-1", 60001);
        QCOMPARE(ids(held.takeAll()), (QStringList{"x-1", "y-1"}));
        QCOMPARE(held.count(), 0);
    }

    void members_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("expected"); // {"<none>"} when not a list
        // The own id "a", blank strings, non-strings and repeats are dropped, and first-appearance
        // order is kept, so the result is "b" then "c".
        QTest::newRow("ordered, self and blanks left out")
            << QJsonValue(QJsonArray{"b", "a", "", 3, "c", "b"}) << QStringList{"b", "c"};
        QTest::newRow("not a list") << QJsonValue("b") << QStringList{"<none>"};
        QTest::newRow("empty") << QJsonValue(QJsonArray{}) << QStringList{};
        QJsonArray repeated;
        for (int i = 0; i < 20000; ++i)
            repeated.append(QStringLiteral("m%1").arg(i % 3));
        // 20000 items cycling through m0, m1 and m2 reduce to those three.
        QTest::newRow("repeats kept once") << QJsonValue(repeated) << QStringList{"m0", "m1", "m2"};
    }
    void members()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, expected);
        const auto m = voice::readMembers(value, QStringLiteral("a"));
        QCOMPARE(m.value_or(QStringList{"<none>"}), expected);
    }

    // Each builder must produce exactly these keys; a candidate with no mid writes sdpMid as JSON
    // null instead of leaving the key out.
    void messages()
    {
        QCOMPARE(voice::voiceRequest("r", "Ana"),
                 (QJsonObject{{"type", "voice-request"}, {"requestId", "r"}, {"name", "Ana"}}));
        QCOMPARE(voice::voiceResponse("r", true, "Bo"),
                 (QJsonObject{
                     {"type", "voice-response"}, {"requestId", "r"}, {"accepted", true}, {"name", "Bo"}}));
        QCOMPARE(voice::voiceSession({"a", "b"}),
                 (QJsonObject{{"type", "voice-session"}, {"members", QJsonArray{"a", "b"}}}));
        QCOMPARE(voice::ready(), (QJsonObject{{"type", "ready"}}));
        QCOMPARE(voice::mute(true), (QJsonObject{{"type", "mute"}, {"muted", true}}));
        QCOMPARE(voice::offer("s"), (QJsonObject{{"type", "offer"}, {"sdp", "s"}}));
        QCOMPARE(voice::answer("s"), (QJsonObject{{"type", "answer"}, {"sdp", "s"}}));
        QCOMPARE(voice::candidate({"c", std::nullopt, 0}),
                 (QJsonObject{
                     {"type", "candidate"},
                     {"candidate",
                      QJsonObject{{"candidate", "c"}, {"sdpMid", QJsonValue::Null}, {"sdpMLineIndex", 0}}}}));
    }
};

QTEST_GUILESS_MAIN(TestVoiceSignaling)
#include "tst_voice_signaling.moc"
