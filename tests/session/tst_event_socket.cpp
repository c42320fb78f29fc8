// The event socket against the real npm socket.io server (tests/peer), once
// over WebSocket and once with WebSocket refused so that long-polling is used,
// plus a raw WebSocket server for frames a real server never sends.

#include "platform/socket/engine_io_packet.h"
#include "platform/socket/engine_io_transport.h"
#include "platform/socket/event_socket.h"
#include "platform/socket/event_socket_backoff.h"
#include "platform/socket/event_socket_inbox.h"
#include "platform/socket/event_socket_packet.h"
#include "platform/socket/json_peek.h"
#include "platform/socket/socket_io_event_name.h"
#include "support/child_process.h"
#include "support/hostile_http_server.h"
#include "support/socketio_peer_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <memory>

namespace {

struct Seen {
    QString name;
    QJsonArray args;
};

// Records the lifecycle events of a socket and its manager, in order.
class Recorder {
public:
    explicit Recorder(EventSocket* socket, const QStringList& named = {})
    {
        for (const QString& n : QStringList{"connect", "connect_error", "disconnect"} + named)
            socket->on(n, [this, n](const QJsonArray& args) { seen.append({n, args}); });
        for (const QString& n :
             QStringList{"reconnect_attempt", "reconnect", "reconnect_error", "reconnect_failed"})
            socket->manager()->on(n, [this, n](const QJsonArray& args) { seen.append({n, args}); });
    }

    int count(const QString& name) const
    {
        int c = 0;
        for (const Seen& s : seen)
            c += s.name == name;
        return c;
    }
    bool waitFor(const QString& name, int n = 1, int timeoutMs = 5000) const
    {
        return QTest::qWaitFor([&] { return count(name) >= n; }, timeoutMs);
    }
    QJsonArray last(const QString& name) const
    {
        for (qsizetype i = seen.size() - 1; i >= 0; --i)
            if (seen.at(i).name == name)
                return seen.at(i).args;
        return {};
    }
    QList<QJsonArray> all(const QString& name) const
    {
        QList<QJsonArray> out;
        for (const Seen& s : seen)
            if (s.name == name)
                out.append(s.args);
        return out;
    }
    QStringList names() const
    {
        QStringList out;
        for (const Seen& s : seen)
            out.append(s.name);
        return out;
    }

    QList<Seen> seen;
};

QJsonObject peerConfig(const QString& transport, QJsonObject extra = {})
{
    // The server refuses WebSocket in the polling rows, so the client has to
    // fall back.
    extra.insert("transports",
                 transport == "polling" ? QJsonArray{"polling"} : QJsonArray{"polling", "websocket"});
    return extra;
}

EventSocketOptions fastOptions(const SocketIoPeerProcess& peer)
{
    EventSocketOptions o;
    o.url = QUrl(peer.url());
    o.reconnectionDelayMs = 40;
    o.reconnectionDelayMaxMs = 200;
    o.timeoutMs = 3000;
    o.reconnectionAttempts = 30;
    // No jitter draw: delays 40, 80, 160, 200, ...
    o.random = [] { return 0.0; };
    return o;
}

// Set in the second copy of this test that goodbyeInFlightEndsWithTheApplication starts:
// "<transport> <server address>".
const char* const kGoodbyeChildVariable = "VENDRAL_EVENT_SOCKET_GOODBYE_CHILD";

void addTransportRows()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("websocket") << QStringLiteral("websocket");
    QTest::newRow("polling") << QStringLiteral("polling");
}

} // namespace

// ---------------------------------------------------------------------------
// Codecs and backoff, without a network.

class TestEventSocketCodec : public QObject {
    Q_OBJECT
private slots:
    void engineTextPackets_data();
    void engineTextPackets();
    void payloadReaderSplitsAcrossChunks();
    void payloadReaderSkipsOversizePacket();
    void socketPacketDecode_data();
    void socketPacketDecode();
    void socketPacketEncode();
    void payloadShapeIsBoundedBeforeParsing_data();
    void payloadShapeIsBoundedBeforeParsing();
    void backoffFollowsSocketIo();
    void plainEventHead_data();
    void plainEventHead();
    void droppedMessageNamesItsEvent_data();
    void droppedMessageNamesItsEvent();
    void peekedMember_data();
    void peekedMember();
};

void TestEventSocketCodec::engineTextPackets_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("open") << "0{\"sid\":\"a\"}" << true << 0 << "{\"sid\":\"a\"}";
    QTest::newRow("ping") << "2" << true << 2 << "";
    QTest::newRow("probe pong") << "3probe" << true << 3 << "probe";
    QTest::newRow("message") << "42[\"x\"]" << true << 4 << "2[\"x\"]";
    QTest::newRow("noop") << "6" << true << 6 << "";
    QTest::newRow("empty") << "" << false << 0 << "";
    QTest::newRow("type 7") << "7abc" << false << 0 << "";
    QTest::newRow("letter") << "x" << false << 0 << "";
}

void TestEventSocketCodec::engineTextPackets()
{
    QFETCH(QString, frame);
    QFETCH(bool, ok);
    QFETCH(int, type);
    QFETCH(QString, text);
    QString error;
    const auto p = EngineIoPacket::decodeText(frame, &error);
    QCOMPARE(p.has_value(), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(p->type), type);
    QCOMPARE(p->text, text);
    QCOMPARE(p->encodeText(), frame);
}

void TestEventSocketCodec::payloadReaderSplitsAcrossChunks()
{
    QList<QByteArray> packets;
    int oversize = 0;
    EngineIoPayloadReader reader(
        100, [&](const QByteArray& b) { packets.append(b); }, [&](qint64, const QByteArray&) { ++oversize; });
    const QByteArray body = "2\x1e"
                            "42[\"a\",\"\xc3\xa9\"]\x1e"
                            "bAQID\x1e"
                            "6";
    // Fed one byte at a time, the packets come out whole all the same.
    for (char c : body)
        reader.feed(QByteArray(1, c));
    reader.finish();
    QCOMPARE(packets, (QList<QByteArray>{"2", "42[\"a\",\"\xc3\xa9\"]", "bAQID", "6"}));
    QCOMPARE(oversize, 0);
    const auto binary = EngineIoPacket::decodePollingPacket(packets.at(2));
    QVERIFY(binary && binary->isBinary);
    QCOMPARE(binary->binary, QByteArray("\x01\x02\x03"));
    QCOMPARE(engineIoEncodePayload({EngineIoPacket::make(EngineIoPacket::Ping),
                                    EngineIoPacket::make(EngineIoPacket::Message, "x")}),
             QByteArray("2\x1e"
                        "4x"));
}

void TestEventSocketCodec::payloadReaderSkipsOversizePacket()
{
    QList<QByteArray> packets;
    QList<qint64> dropped;
    QList<QByteArray> heads;
    EngineIoPayloadReader reader(
        10, [&](const QByteArray& b) { packets.append(b); },
        [&](qint64 n, const QByteArray& head) {
            dropped.append(n);
            heads.append(head);
        });
    reader.feed("2\x1e"
                "4" +
                QByteArray(30, 'x'));
    reader.feed(QByteArray(200, 'y') + "\x1e"
                                       "4ok");
    // Its head is kept across the chunks it came in; the rest is not.
    reader.feed("\x1e"
                "42[\"big\",\"" +
                QByteArray(20, 'z'));
    reader.finish();
    QCOMPARE(packets, (QList<QByteArray>{"2", "4ok"}));
    QCOMPARE(dropped, (QList<qint64>{231, 30}));
    QCOMPARE(heads, (QList<QByteArray>{"4" + QByteArray(30, 'x') + QByteArray(97, 'y'),
                                       "42[\"big\",\"" + QByteArray(20, 'z')}));
}

void TestEventSocketCodec::socketPacketDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("nsp");
    QTest::addColumn<QString>("json");
    QTest::newRow("connect answer") << "0{\"sid\":\"abc\"}" << true << 0 << "/"
                                    << "{\"sid\":\"abc\"}";
    QTest::newRow("bare connect") << "0" << true << 0 << "/"
                                  << "";
    QTest::newRow("event") << "2[\"hi\",1,{\"a\":[true,null]}]" << true << 2 << "/"
                           << "[\"hi\",1,{\"a\":[true,null]}]";
    QTest::newRow("event with ack id") << "212[\"hi\"]" << true << 2 << "/"
                                       << "[\"hi\"]";
    QTest::newRow("namespace") << "2/admin,[\"hi\"]" << true << 2 << "/admin"
                               << "[\"hi\"]";
    QTest::newRow("disconnect") << "1" << true << 1 << "/"
                                << "";
    QTest::newRow("connect error") << "4{\"message\":\"no\",\"data\":{\"x\":1}}" << true << 4 << "/"
                                   << "{\"message\":\"no\",\"data\":{\"x\":1}}";
    QTest::newRow("binary event") << "51-[\"b\",{\"_placeholder\":true,\"num\":0}]" << true << 5 << "/"
                                  << "[\"b\",{\"_placeholder\":true,\"num\":0}]";
    QTest::newRow("not json") << "2notjson" << false << 0 << ""
                              << "";
    QTest::newRow("truncated json") << "2[\"hi\"" << false << 0 << ""
                                    << "";
    QTest::newRow("two values") << "2[\"a\"],[\"b\"]" << false << 0 << ""
                                << "";
    QTest::newRow("unknown type") << "9[\"x\"]" << false << 0 << ""
                                  << "";
    QTest::newRow("empty") << "" << false << 0 << ""
                           << "";
    QTest::newRow("empty event") << "2[]" << false << 0 << ""
                                 << "";
    QTest::newRow("numeric name") << "2[1,2]" << false << 0 << ""
                                  << "";
    QTest::newRow("event object") << "2{\"a\":1}" << false << 0 << ""
                                  << "";
    QTest::newRow("disconnect payload") << "1{\"a\":1}" << false << 0 << ""
                                        << "";
    QTest::newRow("connect array") << "0[1]" << false << 0 << ""
                                   << "";
    QTest::newRow("bad attachments") << "5x-[\"b\"]" << false << 0 << ""
                                     << "";
}

void TestEventSocketCodec::socketPacketDecode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, type);
    QFETCH(QString, nsp);
    QFETCH(QString, json);
    QString error;
    const auto p = EventSocketPacket::decode(text, &error);
    QCOMPARE(p.has_value(), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(p->type), type);
    QCOMPARE(p->nsp, nsp);
    if (json.isEmpty()) {
        QVERIFY(p->data.isUndefined());
    } else {
        const QJsonDocument expected = QJsonDocument::fromJson(json.toUtf8());
        QCOMPARE(p->data, expected.isArray() ? QJsonValue(expected.array()) : QJsonValue(expected.object()));
    }
}

// An EVENT packet of `count` one-digit numbers.
QString eventOfNumbers(qint64 count)
{
    QString out = QStringLiteral("2[\"n\"");
    out.reserve(out.size() + 2 * count + 1);
    for (qint64 i = 0; i < count; ++i)
        out += QStringLiteral(",7");
    return out + QLatin1Char(']');
}

// An EVENT packet whose argument is lists `depth` deep inside the event's own list.
QString eventNested(int depth)
{
    return QStringLiteral("2[\"n\",") + QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']')) +
           QLatin1Char(']');
}

// An EVENT packet whose arguments are a text holding `inside` (as written in JSON) and lists
// `depth` deep; the deepest list opens at payload character 8 + inside.size() + depth.
QString eventTextThenNested(const QString& inside, int depth)
{
    return QStringLiteral("2[\"n\",\"") + inside + QStringLiteral("\",") + QString(depth, QLatin1Char('[')) +
           QString(depth, QLatin1Char(']')) + QLatin1Char(']');
}

void TestEventSocketCodec::payloadShapeIsBoundedBeforeParsing_data()
{
    const int depth = kEventPayloadShape.maxDepth;
    const qint64 values = kEventPayloadShape.maxValues;
    QTest::addColumn<QString>("text");
    // The character of the payload (after the packet type) where the reading stopped, 0 when
    // accepted: the payload starts with the event's list and its name, ["n", (five characters).
    QTest::addColumn<qint64>("stoppedAt");
    QTest::addColumn<QString>("why");
    // The event's list is the first level, its name and the numbers' commas its values.
    QTest::newRow("as deep as allowed") << eventNested(depth - 1) << qint64(0) << "";
    QTest::newRow("one level deeper") << eventNested(depth) << qint64(5 + depth) << "nested deeper than 32";
    QTest::newRow("100,000 deep") << eventNested(100'000) << qint64(5 + depth) << "nested deeper than 32";
    QTest::newRow("as many values as allowed") << eventOfNumbers(values - 1) << qint64(0) << "";
    // The list is one value and each comma one more: the last comma is one too many.
    QTest::newRow("one value more") << eventOfNumbers(values) << qint64(5 + 2 * (values - 1))
                                    << QStringLiteral("holds more than %1 values").arg(values);
    QTest::newRow("brackets inside a text")
        << QStringLiteral("2[\"n\",\"") + QString(100'000, QLatin1Char('[')) + QStringLiteral("\"]")
        << qint64(0) << "";
    QTest::newRow("escaped quote inside a text")
        << QStringLiteral("2[\"n\",\"\\\"") + QString(100'000, QLatin1Char('{')) + QStringLiteral("\"]")
        << qint64(0) << "";
    QTest::newRow("commas inside a text")
        << QStringLiteral("2[\"n\",\"") + QString(2 * values, QLatin1Char(',')) + QStringLiteral("\"]")
        << qint64(0) << "";
    // Where a text ends is read from the backslashes before each quote, at every position
    // within a run of characters read at once.
    const QString deep = QStringLiteral("nested deeper than 32");
    const QString brackets(40, QLatin1Char('['));
    for (int pad = 0; pad <= 8; ++pad) {
        const QString lead(pad, QLatin1Char('a'));
        const QString escapedBackslash = lead + QStringLiteral("\\\\");
        QTest::addRow("text ending in an escaped backslash, %d in", pad)
            << eventTextThenNested(escapedBackslash, depth) << qint64(8 + escapedBackslash.size() + depth)
            << deep;
        const QString escapedQuote = lead + QStringLiteral("\\\\\\\"") + brackets;
        QTest::addRow("escaped quote after an escaped backslash, %d in", pad)
            << eventTextThenNested(escapedQuote, depth - 1) << qint64(0) << "";
        const QString escapedOther = lead + QStringLiteral("\\n\\u005b") + brackets;
        QTest::addRow("other escapes, %d in", pad)
            << eventTextThenNested(escapedOther, depth - 1) << qint64(0) << "";
    }
    // Positions count UTF-16 characters; a character whose low byte is a quote or a backslash is
    // neither.
    const QString wide = QString::fromUtf8("\u00e9\u20ac\U0001F600");
    QTest::newRow("text beyond ASCII") << eventTextThenNested(wide, depth) << qint64(8 + 4 + depth) << deep;
    QTest::newRow("low byte of a quote")
        << eventTextThenNested(QString(QChar(0x0122)) + brackets, depth - 1) << qint64(0) << "";
    QTest::newRow("low byte of a backslash")
        << eventTextThenNested(QString(QChar(0x015C)), depth) << qint64(8 + 1 + depth) << deep;
}

// A payload past the depth or the count of values is refused from the first bracket or comma
// past the bound, before the parser builds anything; the refusal says where the reading stopped.
void TestEventSocketCodec::payloadShapeIsBoundedBeforeParsing()
{
    QFETCH(QString, text);
    QFETCH(qint64, stoppedAt);
    QFETCH(QString, why);
    QString error;
    const auto p = EventSocketPacket::decode(text, &error);
    if (stoppedAt == 0) {
        QVERIFY2(p, qPrintable(error));
        return;
    }
    QVERIFY(!p);
    QVERIFY2(error.contains(why), qPrintable(error));
    const QString where = QStringLiteral("stopped at character %1 of %2").arg(stoppedAt).arg(text.size() - 1);
    QVERIFY2(error.contains(where), qPrintable(error + " / " + where));
}

void TestEventSocketCodec::socketPacketEncode()
{
    EventSocketPacket connect;
    connect.type = EventSocketPacket::Connect;
    QCOMPARE(connect.encode(), QString("0"));
    connect.data = QJsonObject{{"token", "t"}};
    QCOMPARE(connect.encode(), QString("0{\"token\":\"t\"}"));
    EventSocketPacket event;
    event.type = EventSocketPacket::Event;
    event.nsp = "/admin";
    event.data = QJsonArray{"name", 1, "\u00e9\"\n"};
    QCOMPARE(event.encode(), QString("2/admin,[\"name\",1,\"\u00e9\\\"\\n\"]"));
    const auto back = EventSocketPacket::decode(event.encode());
    QVERIFY(back);
    QCOMPARE(back->data, event.data);
    // A payload written by hand goes as written: its keys keep their order, and it stands
    // in for the value payload.
    event.dataJson = QStringLiteral("[\"room:join\",{\"roomCode\":\"AB12\",\"name\":\"Ana\"}]");
    event.ackId = 7;
    QCOMPARE(event.encode(), QString("2/admin,7[\"room:join\",{\"roomCode\":\"AB12\",\"name\":\"Ana\"}]"));
    event.nsp = "/";
    event.ackId.reset();
    QCOMPARE(event.encode(), QString("2[\"room:join\",{\"roomCode\":\"AB12\",\"name\":\"Ana\"}]"));
}

void TestEventSocketCodec::backoffFollowsSocketIo()
{
    EventSocketBackoff plain(100, 1000, 0.5, [] { return 0.0; });
    QList<int> delays;
    for (int i = 0; i < 6; ++i)
        delays.append(plain.next());
    QCOMPARE(delays, (QList<int>{100, 200, 400, 800, 1000, 1000}));
    QCOMPARE(plain.attempts(), 6);
    plain.reset();
    QCOMPARE(plain.next(), 100);

    // A draw of 0.15: deviation floor(0.15 * 0.5 * ms), added (floor(1.5) is odd).
    EventSocketBackoff up(1000, 2000, 0.5, [] { return 0.15; });
    QCOMPARE(up.next(), 1075);
    QCOMPARE(up.next(), 2000);
    // A draw of 0.25: floor(2.5) is even, so the deviation is taken off.
    EventSocketBackoff down(1000, 2000, 0.5, [] { return 0.25; });
    QCOMPARE(down.next(), 875);
    QCOMPARE(down.next(), 1750);

    // Many attempts never overflow past the cap.
    EventSocketBackoff many(1000, 2000, 0.5);
    for (int i = 0; i < 100; ++i) {
        const int d = many.next();
        QVERIFY(d >= 0 && d <= 2000);
    }
}

void TestEventSocketCodec::plainEventHead_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("nsp");
    QTest::addColumn<QString>("name"); // empty: not a plain event
    QTest::newRow("event") << R"(2["state",{"a":1}])"
                           << "/"
                           << "state";
    QTest::newRow("event without arguments") << R"(2["state"])"
                                             << "/"
                                             << "state";
    QTest::newRow("own namespace") << R"(2/admin,["state",1])"
                                   << "/admin"
                                   << "state";
    QTest::newRow("another namespace") << R"(2/admin,["state",1])"
                                       << "/"
                                       << "";
    QTest::newRow("default namespace, socket elsewhere") << R"(2["state",1])"
                                                         << "/admin"
                                                         << "";
    QTest::newRow("asks for an acknowledgement") << R"(212["state",1])"
                                                 << "/"
                                                 << "";
    QTest::newRow("acknowledgement") << R"(3["state"])"
                                     << "/"
                                     << "";
    QTest::newRow("binary event") << R"(51-["state",{"_placeholder":true,"num":0}])"
                                  << "/"
                                  << "";
    QTest::newRow("name with escapes") << R"(2["st\u0061te",1])"
                                       << "/"
                                       << "";
    QTest::newRow("name not a text") << R"(2[7,1])"
                                     << "/"
                                     << "";
    QTest::newRow("unclosed name") << R"(2["state)"
                                   << "/"
                                   << "";
    QTest::newRow("name run into more") << R"(2["state"x])"
                                        << "/"
                                        << "";
    QTest::newRow("empty") << ""
                           << "/"
                           << "";
}

// The socket tells an event by its head alone before it reads a message; anything it cannot
// tell that way is handled as it comes.
void TestEventSocketCodec::plainEventHead()
{
    QFETCH(QString, packet);
    QFETCH(QString, nsp);
    QFETCH(QString, name);
    const auto event = EventSocketInbox::plainEvent(packet, nsp);
    QCOMPARE(event.has_value(), !name.isEmpty());
    if (!event)
        return;
    QCOMPARE(event->name.toString(), name);
    QVERIFY(event->list.startsWith(u'['));
    QVERIFY(event->list.endsWith(u']'));
}

void TestEventSocketCodec::droppedMessageNamesItsEvent_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("note"); // what the drop's line ends with
    QTest::newRow("event") << R"(42["room:update",{"roomCode":"AB)"
                           << R"( (event "room:update"))";
    QTest::newRow("another namespace") << R"(42/admin,["state",1)"
                                       << R"( (event "state"))";
    QTest::newRow("name cut by the head") << "42[\"" + QString(200, 'n') << "";
    QTest::newRow("name past 64 characters") << "42[\"" + QString(65, 'n') + "\",1"
                                             << "";
    QTest::newRow("64 characters") << "42[\"" + QString(64, 'n') + "\",1"
                                   << " (event \"" + QString(64, 'n') + "\")";
    QTest::newRow("characters a line must not carry") << "42[\"a\u202eb\",1"
                                                      << "";
    QTest::newRow("a line break") << "42[\"a\nb\",1"
                                  << "";
    QTest::newRow("name with escapes") << R"(42["a\"b",1)"
                                       << "";
    QTest::newRow("asks for an acknowledgement") << R"(4212["state",1)"
                                                 << "";
    QTest::newRow("acknowledgement") << R"(43["state"])"
                                     << "";
    QTest::newRow("not a message") << R"(2["state"])"
                                   << "";
    QTest::newRow("list of no name") << R"(42[7,"x")"
                                     << "";
    QTest::newRow("empty name") << R"(42["",1)"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

// A message dropped unread is named in its line by the event its head names, so the line
// says what never arrived; nothing else of the server's text goes into it.
void TestEventSocketCodec::droppedMessageNamesItsEvent()
{
    QFETCH(QString, head);
    QFETCH(QString, note);
    QCOMPARE(droppedEventNote(head), note);
    // The head alone decides: what follows it is never looked at.
    QCOMPARE(droppedEventNote(head + QString(1 << 20, 'x')), note);
}

void TestEventSocketCodec::peekedMember_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("value"); // "-": none
    QTest::newRow("member of the argument") << R"(["state",{"id":3,"stage":"open"}])"
                                            << "open";
    QTest::newRow("spaces everywhere") << " [ \"state\" , { \"stage\" : \"open\" } ] "
                                       << "open";
    QTest::newRow("after nested lists and texts")
        << R"(["state",{"log":[{"stage":"x"},"]}\"",[[]]],"n":-1.5e3,"t":true,"stage":"open"})"
        << "open";
    QTest::newRow("only nested") << R"(["state",{"inner":{"stage":"open"}}])"
                                 << "-";
    QTest::newRow("inside a text") << R"(["state",{"t":"\"stage\":\"open\""}])"
                                   << "-";
    QTest::newRow("named twice") << R"(["state",{"stage":"open","stage":"shut"}])"
                                 << "-";
    QTest::newRow("key with escapes") << R"(["state",{"st\u0061ge":"shut","stage":"open"}])"
                                      << "-";
    QTest::newRow("value with escapes") << R"(["state",{"stage":"op\u0065n"}])"
                                        << "-";
    QTest::newRow("not a text") << R"(["state",{"stage":3}])"
                                << "-";
    QTest::newRow("null argument") << R"(["state",null])"
                                   << "-";
    QTest::newRow("no argument") << R"(["state"])"
                                 << "-";
    QTest::newRow("empty map") << R"(["state",{}])"
                               << "-";
    QTest::newRow("cut short") << R"(["state",{"stage":"open","more":[1,2)"
                               << "-";
    QTest::newRow("unclosed text") << R"(["state",{"stage":"open)"
                                   << "-";
    QTest::newRow("not a list") << R"({"stage":"open"})"
                                << "-";
}

void TestEventSocketCodec::peekedMember()
{
    QFETCH(QString, json);
    QFETCH(QString, value);
    const auto peeked = jsonPeekString(json, 1, QLatin1StringView("stage"));
    QCOMPARE(peeked ? peeked->toString() : QString("-"), value);
}

// ---------------------------------------------------------------------------
// Against the real socket.io server.

class TestEventSocket : public QObject {
    Q_OBJECT
private slots:
    void handshakeCarriesQueryHeadersAndAuth_data() { addTransportRows(); }
    void handshakeCarriesQueryHeadersAndAuth();
    void eventsBothWays_data() { addTransportRows(); }
    void eventsBothWays();
    void hungUpgradeFallsBackToPolling();
    void heartbeatKeepsConnectionAlive_data() { addTransportRows(); }
    void heartbeatKeepsConnectionAlive();
    void silentServerIsDropped_data() { addTransportRows(); }
    void silentServerIsDropped();
    void serverDisconnectEndsSession_data() { addTransportRows(); }
    void serverDisconnectEndsSession();
    void clientDisconnectLeavesNamespace_data() { addTransportRows(); }
    void clientDisconnectLeavesNamespace();
    void reconnectsAndSendsHeldEmitsInOrder_data();
    void reconnectsAndSendsHeldEmitsInOrder();
    void pollingRidesOutTcpCut();
    void reconnectFailedAfterAttempts_data() { addTransportRows(); }
    void reconnectFailedAfterAttempts();
    void connectErrorFromServer_data() { addTransportRows(); }
    void connectErrorFromServer();
    void unansweredConnectTimesOut_data() { addTransportRows(); }
    void unansweredConnectTimesOut();
    void serverRestartedOnSamePort_data() { addTransportRows(); }
    void serverRestartedOnSamePort();
    void badPacketsAreDropped_data() { addTransportRows(); }
    void badPacketsAreDropped();
    void oversizeMessageIsDropped_data() { addTransportRows(); }
    void oversizeMessageIsDropped();
    void goodbyeInFlightEndsWithTheApplication_data() { addTransportRows(); }
    void goodbyeInFlightEndsWithTheApplication();
    void messagesReadTogetherSupersede_data();
    void messagesReadTogetherSupersede();
    void overtakingMessagesLeaveStatesUnread_data() { addTransportRows(); }
    void overtakingMessagesLeaveStatesUnread();
    void statesReadTogetherAreHandedOnOneATurn_data() { addTransportRows(); }
    void statesReadTogetherAreHandedOnOneATurn();
    void statesReadOnTheWorkerKeepTheirPlace_data() { addTransportRows(); }
    void statesReadOnTheWorkerKeepTheirPlace();
};

void TestEventSocket::handshakeCarriesQueryHeadersAndAuth()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport, {{"watchRequests", true}})));
    EventSocketOptions o = fastOptions(peer);
    // Values with characters that query strings and forms treat specially.
    o.query = {{"name", "  A+B & C=D/\u00e9?#  "},
               {"reconnectToken", "tok123"},
               {"userId", "u-1"},
               {"locale", "en"}};
    o.extraHeaders = {{"origin", "http://localhost"}, {"user-agent", "VendralTest/1.0"}, {"x-extra", "yes"}};
    o.auth = QJsonObject{{"token", "secret-auth"}, {"n", 3}};
    EventSocket socket(o);
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(socket.connected());
    QVERIFY(socket.active());
    QCOMPARE(socket.manager()->transportName(), transport);

    const auto conn = peer.waitFor("connection");
    QVERIFY(conn);
    QCOMPARE(conn->value("transport").toString(), transport);
    QCOMPARE(conn->value("id").toString(), socket.id());
    // The caller's parameters first, in their order, then Engine.IO's own.
    const QJsonObject query = conn->value("query").toObject();
    QCOMPARE(query.value("name").toString(), QString("  A+B & C=D/\u00e9?#  "));
    QCOMPARE(query.value("reconnectToken").toString(), QString("tok123"));
    QCOMPARE(query.value("userId").toString(), QString("u-1"));
    QCOMPARE(query.value("locale").toString(), QString("en"));
    const QString url = conn->value("url").toString();
    QStringList keys;
    for (const QString& pair : url.mid(url.indexOf('?') + 1).split('&'))
        keys.append(pair.section('=', 0, 0));
    QCOMPARE(keys.mid(0, 6), (QStringList{"name", "reconnectToken", "userId", "locale", "EIO", "transport"}));
    QCOMPARE(conn->value("auth").toObject(), (QJsonObject{{"token", "secret-auth"}, {"n", 3}}));

    // Every request of the transport carries the headers, the first as much as
    // the polls and posts after it.
    socket.emitEvent("ping-me", {1});
    QVERIFY(peer.waitFor("event"));
    QList<QJsonObject> requests = peer.reports("request") + peer.reports("upgrade");
    QVERIFY(!requests.isEmpty());
    for (const QJsonObject& r : requests) {
        const QJsonObject h = r.value("headers").toObject();
        QCOMPARE(h.value("origin").toString(), QString("http://localhost"));
        QCOMPARE(h.value("user-agent").toString(), QString("VendralTest/1.0"));
        QCOMPARE(h.value("x-extra").toString(), QString("yes"));
    }
    if (transport == "websocket") {
        QCOMPARE(peer.reports("upgrade").size(), 1);
        QCOMPARE(peer.reports("request").size(), 0);
    } else {
        int posts = 0;
        for (const QJsonObject& r : requests)
            posts += r.value("method") == "POST";
        QVERIFY(posts >= 1);
    }
}

void TestEventSocket::eventsBothWays()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"echo", "push"});
    QList<int> order;
    socket.on("push", [&](const QJsonArray&) { order.append(1); });
    const EventSocketHandlerId second = socket.on("push", [&](const QJsonArray&) { order.append(2); });
    socket.connect();
    QVERIFY(rec.waitFor("connect"));

    const QJsonArray args{1,
                          "two",
                          QJsonObject{{"three", 3}, {"nested", QJsonArray{true, QJsonValue()}}},
                          QJsonArray{4.5},
                          QJsonValue(),
                          false,
                          "\u00ed\u4e2d\U0001F600"};
    socket.emitEvent("echo", args);
    const auto ev = peer.waitFor("event");
    QVERIFY(ev);
    QCOMPARE(ev->value("name").toString(), QString("echo"));
    QCOMPARE(ev->value("args").toArray(), args);
    QVERIFY(rec.waitFor("echo"));
    QCOMPARE(rec.last("echo"), args);

    QVERIFY(peer.request("emit", {{"name", "push"}, {"args", QJsonArray{QJsonObject{{"room", "R1"}}, 7}}}));
    QVERIFY(rec.waitFor("push"));
    QCOMPARE(rec.last("push"), (QJsonArray{QJsonObject{{"room", "R1"}}, 7}));
    QCOMPARE(order, (QList<int>{1, 2}));

    // Removing one handler leaves the others; removing by name removes them all.
    QVERIFY(socket.off("push", second));
    QVERIFY(peer.request("emit", {{"name", "push"}, {"args", QJsonArray{}}}));
    QVERIFY(rec.waitFor("push", 2));
    QCOMPARE(order, (QList<int>{1, 2, 1}));
    QCOMPARE(socket.off("push"), 2);
    QVERIFY(peer.request("emit", {{"name", "push"}, {"args", QJsonArray{}}}));
    QVERIFY(peer.request("emit", {{"name", "echo"}, {"args", QJsonArray{"sync"}}}));
    QVERIFY(rec.waitFor("echo", 2));
    QCOMPARE(rec.count("push"), 2);
    QCOMPARE(order.size(), 3);
}

void TestEventSocket::hungUpgradeFallsBackToPolling()
{
    // The WebSocket handshake is swallowed (no answer at all): polling still
    // gets through within the attempt.
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig("polling", {{"watchRequests", true}, {"holdUpgrades", true}})));
    // The attempt's limit stays the fast one; only the wait is sized for a slowed machine, where
    // the polling handshake alone can take a second.
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect", 1, 12000));
    QCOMPARE(socket.manager()->transportName(), QString("polling"));
    QCOMPARE(rec.count("connect_error"), 0);
    QCOMPARE(peer.reports("upgrade").size(), 1);
}

void TestEventSocket::heartbeatKeepsConnectionAlive()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    // Frequent pings, but room for a loaded machine: a polling ping makes a round trip through
    // the server's and our network threads, and a stall of a tenth of a second between two of
    // them is no lost server. A client that answers no ping is still dropped within the wait.
    QVERIFY(peer.start(peerConfig(transport, {{"pingInterval", 80}, {"pingTimeout", 400}})));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const QString id = socket.id();
    // Twice pingInterval + pingTimeout: every ping is answered.
    QTest::qWait(1000);
    QVERIFY(peer.reports("pong").size() >= 6);
    QVERIFY(socket.connected());
    QCOMPARE(socket.id(), id);
    QCOMPARE(rec.count("disconnect"), 0);
    QCOMPARE(rec.count("reconnect_attempt"), 0);
    QVERIFY(!peer.has("disconnect"));
}

void TestEventSocket::silentServerIsDropped()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    // Until the stall the server drops a client whose pong is later than pingTimeout: over
    // polling a pong is two round trips through both sides' network threads, which a loaded
    // machine stretched past 100 ms (the session ended with "post failed: HTTP 400" before the
    // stall). 400 ms leaves that room and still ends the wait within half a second.
    QVERIFY(peer.start(peerConfig(transport, {{"pingInterval", 100}, {"pingTimeout", 400}})));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const QString first = socket.id();
    // The connection stays open but nothing comes any more: no ping, no data.
    QVERIFY(peer.request("stall"));
    QElapsedTimer t;
    t.start();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: no word from the server"));
    QVERIFY(rec.waitFor("disconnect", 1, 4000));
    QCOMPARE(rec.last("disconnect"), QJsonArray{"ping timeout"});
    // Four times the 500 ms of silence it waits for, far below the default 45 s.
    QVERIFY(t.elapsed() < 2000);
    // The manager comes back on a fresh connection (the stall was for the old one).
    QVERIFY(rec.waitFor("reconnect", 1, 3000));
    QVERIFY(rec.waitFor("connect", 2, 3000));
    QVERIFY(socket.connected());
    QVERIFY(socket.id() != first);
}

void TestEventSocket::serverDisconnectEndsSession()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(peer.request("disconnect"));
    QVERIFY(rec.waitFor("disconnect"));
    QCOMPARE(rec.last("disconnect"), QJsonArray{"io server disconnect"});
    QVERIFY(!socket.connected());
    QVERIFY(!socket.active());
    QVERIFY(socket.id().isEmpty());
    // The server's word is final: no reconnection of its own.
    QTest::qWait(300);
    QCOMPARE(rec.count("reconnect_attempt"), 0);
    QCOMPARE(peer.reports("connection").size(), 1);
    // Emits now wait for a connect() of the caller's, which brings them along.
    socket.emitEvent("after", {1});
    QCOMPARE(socket.pendingEmits(), 1);
    socket.connect();
    QVERIFY(rec.waitFor("connect", 2));
    const auto ev = peer.waitFor("event");
    QVERIFY(ev);
    QCOMPARE(ev->value("name").toString(), QString("after"));
    QCOMPARE(ev->value("id").toString(), socket.id());
}

void TestEventSocket::clientDisconnectLeavesNamespace()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    socket.disconnect();
    QCOMPARE(rec.last("disconnect"), QJsonArray{"io client disconnect"});
    QVERIFY(!socket.connected());
    QVERIFY(!socket.active());
    const auto gone = peer.waitFor("disconnect");
    QVERIFY(gone);
    QCOMPARE(gone->value("reason").toString(), QString("client namespace disconnect"));
    // Held emits are dropped with the session; nothing reconnects.
    socket.emitEvent("later");
    QCOMPARE(socket.pendingEmits(), 1);
    socket.disconnect();
    QCOMPARE(socket.pendingEmits(), 0);
    QTest::qWait(200);
    QCOMPARE(rec.count("reconnect_attempt"), 0);
    QCOMPARE(rec.count("disconnect"), 1);
}

void TestEventSocket::reconnectsAndSendsHeldEmitsInOrder_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("websocket, session closed") << "websocket"
                                               << "drop"
                                               << "transport close";
    QTest::newRow("websocket, TCP cut") << "websocket"
                                        << "cut"
                                        << "transport error";
    QTest::newRow("polling, session closed") << "polling"
                                             << "drop"
                                             << "transport close";
    // A cut between two polls is not a loss for polling (the next request opens
    // a new connection to the same session); see pollingRidesOutTcpCut.
}

void TestEventSocket::pollingRidesOutTcpCut()
{
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig("polling", {{"pingInterval", 100}, {"pingTimeout", 200}})));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"echo"});
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const QString id = socket.id();
    QVERIFY(peer.request("cut"));
    QVERIFY(peer.request("cut"));
    QTest::qWait(500);
    socket.emitEvent("echo", {"after cut"});
    QVERIFY(rec.waitFor("echo"));
    QCOMPARE(rec.last("echo"), QJsonArray{"after cut"});
    // Either the session lived on, or it was lost and found again; never stuck.
    QVERIFY(socket.connected());
    if (rec.count("disconnect") == 0)
        QCOMPARE(socket.id(), id);
}

void TestEventSocket::reconnectsAndSendsHeldEmitsInOrder()
{
    QFETCH(QString, transport);
    QFETCH(QString, how);
    QFETCH(QString, reason);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const QString first = socket.id();
    // Emits made the moment the connection is lost, and while the manager
    // retries, are held in order.
    socket.on("disconnect", [&](const QJsonArray&) {
        for (int i = 1; i <= 3; ++i)
            socket.emitEvent("held", {i});
    });
    socket.manager()->on("reconnect_attempt", [&](const QJsonArray& args) {
        socket.emitEvent("held", {100 + args.at(0).toInt()});
    });
    // Code that reacts to the reconnection itself sends at once; what was held
    // must still reach the server first.
    socket.manager()->on("reconnect", [&](const QJsonArray&) { socket.emitEvent("held", {1000}); });
    socket.on("connect", [&](const QJsonArray&) { socket.emitEvent("held", {2000}); });
    QVERIFY(peer.request(how));
    QVERIFY(rec.waitFor("disconnect"));
    QCOMPARE(rec.last("disconnect"), QJsonArray{reason});
    QVERIFY(rec.waitFor("connect", 2));
    QVERIFY(socket.connected());
    QVERIFY(socket.id() != first);
    QCOMPARE(rec.count("reconnect"), 1);
    const int attempts = rec.count("reconnect_attempt");
    QVERIFY(attempts >= 1);
    QCOMPARE(rec.last("reconnect"), QJsonArray{attempts});
    // "reconnect" comes with the id already known, before "connect".
    const QStringList names = rec.names();
    QVERIFY(names.lastIndexOf("reconnect") < names.lastIndexOf("connect"));

    QJsonArray expected{1, 2, 3};
    for (int a = 1; a <= attempts; ++a)
        expected.append(100 + a);
    expected.append(1000);
    expected.append(2000);
    QJsonArray got;
    while (got.size() < expected.size()) {
        const auto ev = peer.waitFor("event");
        QVERIFY(ev);
        QCOMPARE(ev->value("id").toString(), socket.id());
        got.append(ev->value("args").toArray().at(0));
    }
    QCOMPARE(got, expected);
    QCOMPARE(socket.pendingEmits(), 0);
}

void TestEventSocket::reconnectFailedAfterAttempts()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport, SocketIoPeerProcess::withKillableHeartbeat())));
    EventSocketOptions o = fastOptions(peer);
    o.reconnectionAttempts = 3;
    o.reconnectionDelayMs = 30;
    o.reconnectionDelayMaxMs = 100;
    EventSocket socket(o);
    Recorder rec(&socket);
    QList<qint64> attemptTimes;
    QElapsedTimer clock;
    socket.manager()->on("reconnect_attempt",
                         [&](const QJsonArray&) { attemptTimes.append(clock.elapsed()); });
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    rec.seen.clear();
    clock.start();
    peer.kill();
    // Three refused attempts take well under a second; the wait is long only
    // so that a machine busy with the other tests still gets there.
    QVERIFY(rec.waitFor("reconnect_failed", 1, SocketIoPeerProcess::kKilledServerSeenWithinMs));
    QTest::qWait(300);
    QCOMPARE(rec.count("reconnect_failed"), 1);
    QCOMPARE(rec.count("reconnect_attempt"), 3);
    QCOMPARE(rec.count("reconnect_error"), 3);
    QCOMPARE(rec.count("connect_error"), 3);
    QCOMPARE(rec.count("reconnect"), 0);
    QVERIFY(!socket.active());
    QCOMPARE(rec.all("reconnect_attempt"), (QList<QJsonArray>{{1}, {2}, {3}}));
    // Each failed attempt: "connect_error", then "reconnect_error"; the end last.
    QCOMPARE(rec.names(),
             (QStringList{"disconnect", "reconnect_attempt", "connect_error", "reconnect_error",
                          "reconnect_attempt", "connect_error", "reconnect_error", "reconnect_attempt",
                          "connect_error", "reconnect_error", "reconnect_failed"}));
    // Backoff without jitter: 30, 60, 100 (capped) after each loss.
    QCOMPARE(attemptTimes.size(), 3);
    QVERIFY(attemptTimes.at(0) >= 25);
    QVERIFY(attemptTimes.at(1) - attemptTimes.at(0) >= 55);
    QVERIFY(attemptTimes.at(2) - attemptTimes.at(1) >= 95);
    QVERIFY(!socket.connected());
}

void TestEventSocket::connectErrorFromServer()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    QVERIFY(peer.request("setReject", {{"message", "not allowed"}, {"data", QJsonObject{{"code", 42}}}}));
    EventSocketOptions o = fastOptions(peer);
    o.auth = QJsonObject{{"token", "bad"}};
    EventSocket socket(o);
    Recorder rec(&socket);
    QSignalSpy errors(&socket, &EventSocket::connectError);
    socket.connect();
    QVERIFY(rec.waitFor("connect_error"));
    QCOMPARE(rec.last("connect_error"), (QJsonArray{"not allowed", QJsonObject{{"code", 42}}}));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("not allowed"));
    QCOMPARE(errors.at(0).at(1).toJsonValue(), QJsonValue(QJsonObject{{"code", 42}}));
    const auto rejected = peer.waitFor("rejected");
    QVERIFY(rejected);
    QCOMPARE(rejected->value("auth").toObject(), (QJsonObject{{"token", "bad"}}));
    QVERIFY(!socket.active());
    // A refusal is not retried by the manager.
    QTest::qWait(300);
    QCOMPARE(rec.count("reconnect_attempt"), 0);
    QCOMPARE(rec.count("connect_error"), 1);
    // Once the server lets it in, a new connect() works.
    QVERIFY(peer.request("setReject", {{"count", 0}}));
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(socket.connected());
}

void TestEventSocket::unansweredConnectTimesOut()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    QVERIFY(peer.request("holdConnect", {{"on", true}}));
    EventSocketOptions o = fastOptions(peer);
    o.timeoutMs = 400;
    EventSocket socket(o);
    Recorder rec(&socket);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: connection attempt timed out"));
    socket.connect();
    QVERIFY(rec.waitFor("connect_error", 1, 3000));
    QCOMPARE(rec.all("connect_error").first(), QJsonArray{"timeout"});
    QVERIFY(peer.waitFor("connect_held"));
    // The manager retries; once the server answers again the socket gets in.
    QVERIFY(peer.request("holdConnect", {{"on", false}}));
    QVERIFY(rec.waitFor("connect", 1, 5000));
    QVERIFY(socket.connected());
    QVERIFY(rec.count("reconnect_attempt") >= 1);
    QCOMPARE(rec.count("reconnect"), 1);
}

void TestEventSocket::serverRestartedOnSamePort()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport, SocketIoPeerProcess::withKillableHeartbeat())));
    EventSocketOptions o = fastOptions(peer);
    // With the fallback allowed, a server that comes back between an attempt's
    // refused WebSocket and its polling try is reached over polling: the
    // WebSocket row would then not test WebSocket.
    if (transport == "websocket")
        o.transports = {"websocket"};
    EventSocket socket(o);
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const quint16 port = peer.port();
    peer.kill();
    QVERIFY(rec.waitFor("disconnect", 1, SocketIoPeerProcess::kKilledServerSeenWithinMs));
    socket.emitEvent("while-down", {"x"});
    // Let a few attempts fail against the closed port.
    QVERIFY(rec.waitFor("reconnect_error", 2, 15000));
    QJsonObject config = peerConfig(transport);
    config.insert("port", port);
    QVERIFY(peer.start(config));
    QCOMPARE(peer.port(), port);
    QVERIFY(rec.waitFor("connect", 2, 15000));
    QVERIFY(socket.connected());
    const auto conn = peer.waitFor("connection");
    QVERIFY(conn);
    QCOMPARE(conn->value("id").toString(), socket.id());
    QCOMPARE(conn->value("transport").toString(), transport);
    const auto ev = peer.waitFor("event");
    QVERIFY(ev);
    QCOMPARE(ev->value("name").toString(), QString("while-down"));
}

void TestEventSocket::badPacketsAreDropped()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"ok", "x"});
    int connects = 0;
    socket.on("connect", [&](const QJsonArray&) { ++connects; });
    socket.connect();
    QVERIFY(rec.waitFor("connect"));

    const QStringList raw = {
        "2notjson",             // payload is not JSON
        "9[\"x\"]",             // unknown Socket.IO type
        "2[]",                  // event without a name
        "2[1,2]",               // name is not a text
        "2{\"x\":1}",           // payload of the wrong kind
        "2/other,[\"x\"]",      // another namespace
        "3[\"ack\"]",           // acknowledgement nobody asked for
        "0{\"sid\":\"again\"}", // second CONNECT answer
        "2[\"connect\"]",       // a reserved name as an event
        "",                     // empty message
    };
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^EventSocket: dropped a malformed packet .*payload is not JSON"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^EventSocket: dropped a malformed packet .*unknown packet type"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet .*EVENT payload"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet .*EVENT payload"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet .*EVENT payload"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a packet for namespace \"?/other"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: dropped an acknowledgement"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped an unexpected CONNECT answer"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: dropped event \"?connect"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet .*empty packet"));
    for (const QString& r : raw)
        QVERIFY(peer.request("raw", {{"data", r}}));
    // Engine.IO packets a client never expects after the handshake.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped an unexpected packet of type 5"));
    QVERIFY(peer.request("rawPacket", {{"type", "upgrade"}}));
    QVERIFY(peer.request("rawPacket", {{"type", "noop"}}));
    // A binary event: its header and its attachment are both dropped.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: dropped a binary packet"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: dropped a binary message"));
    QVERIFY(peer.request("emitBinary", {{"name", "x"}}));
    if (transport == "websocket") {
        // Frames that are not Engine.IO packets at all.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^EventSocket: dropped a malformed WebSocket frame: unknown packet type"));
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^EventSocket: dropped a malformed WebSocket frame: empty packet"));
        QVERIFY(peer.request("rawFrame", {{"data", "zzz"}}));
        QVERIFY(peer.request("rawFrame", {{"data", ""}}));
    }
    QVERIFY(peer.request("emit", {{"name", "ok"}, {"args", QJsonArray{"still here"}}}));
    QVERIFY(rec.waitFor("ok"));
    QCOMPARE(rec.last("ok"), QJsonArray{"still here"});
    QCOMPARE(rec.count("x"), 0);
    QCOMPARE(connects, 1);
    QCOMPARE(rec.count("disconnect"), 0);
    QVERIFY(socket.connected());
    // And the way back still works.
    socket.emitEvent("echo", {"back"});
    QVERIFY(peer.waitFor("event"));
}

void TestEventSocket::oversizeMessageIsDropped()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport, {{"maxHttpBufferSize", 4096}})));
    EventSocketOptions o = fastOptions(peer);
    o.maxMessageBytes = 64 * 1024;
    EventSocket socket(o);
    Recorder rec(&socket, {"big", "ok"});
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a (WebSocket message|polling "
                                            "packet) of \\d+ bytes \\(limit 65536\\) "
                                            "\\(event \"big\"\\)$"));
    QVERIFY(peer.request("emitBig", {{"name", "big"}, {"size", 100 * 1024}}));
    QVERIFY(peer.request("emitBig", {{"name", "ok"}, {"size", 1000}}));
    QVERIFY(rec.waitFor("ok"));
    QCOMPARE(rec.count("big"), 0);
    QCOMPARE(rec.last("ok").at(0).toString().size(), 1000);
    QVERIFY(socket.connected());
    QCOMPARE(rec.count("disconnect"), 0);
    // Ours past the server's limit would make it close the session: not sent.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: not sending a message of .* at most 4096"));
    socket.emitEvent("too-big", {QString(5000, 'y')});
    socket.emitEvent("small", {1});
    const auto ev = peer.waitFor("event");
    QVERIFY(ev);
    QCOMPARE(ev->value("name").toString(), QString("small"));
    QTest::qWait(100);
    QVERIFY(socket.connected());
    QVERIFY(!peer.has("disconnect"));
}

void TestEventSocket::messagesReadTogetherSupersede_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("byFact");
    for (const QString transport : {QStringLiteral("websocket"), QStringLiteral("polling")}) {
        QTest::addRow("%s, rules on the text", qPrintable(transport)) << transport << false;
        QTest::addRow("%s, rules on a fact read once", qPrintable(transport)) << transport << true;
    }
}

// Messages the server wrote while the client was busy are read in one go: of two states of a
// superseding event with nothing between them the earlier goes unread (when its rules agree);
// every other message keeps its place, and all of them come before the connection's loss.
// Rules that turn on a fact of each state get it read once per state, however often asked.
void TestEventSocket::messagesReadTogetherSupersede()
{
    QFETCH(QString, transport);
    QFETCH(bool, byFact);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"lead", "state", "note", "other"});
    QList<QPair<QString, QString>> asked;
    bool mayWait = false;
    SupersedeRules rules;
    // The facts: the state's number, read once each (counted by number).
    QStringList facts;
    QMap<QString, int> factReads;
    if (byFact) {
        rules.fact = [&](QStringView list) {
            const auto n = jsonPeekString(list, 1, QLatin1StringView("n"));
            facts << (n ? n->toString() : "?");
            ++factReads[facts.last()];
            return int(facts.size() - 1);
        };
        rules.dropEarlierByFact = [&](int earlier, int later) {
            asked.append({facts.at(earlier), facts.at(later)});
            return facts.at(earlier) != QLatin1String("keep");
        };
        rules.mayWaitByFact = [&](int) { return mayWait; };
    } else {
        rules.dropEarlier = [&](QStringView earlier, QStringView later) {
            const auto a = jsonPeekString(earlier, 1, QLatin1StringView("n"));
            const auto b = jsonPeekString(later, 1, QLatin1StringView("n"));
            asked.append({a ? a->toString() : "?", b ? b->toString() : "?"});
            return !a || *a != QLatin1String("keep");
        };
        rules.mayWait = [&](QStringView) { return mayWait; };
    }
    socket.setSupersedes("state", rules);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    rec.seen.clear();

    const auto emitOne = [&](const QString& name, const QString& n) {
        peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{QJsonObject{{"n", n}}}}});
    };
    // The lead goes first on its own (a poll under way takes it); the client does not read
    // while the rest are written.
    emitOne("lead", "0");
    for (const char* n : {"1", "2"})
        emitOne("state", n);
    emitOne("note", "a");
    for (const char* n : {"3", "4", "5", "keep", "6"})
        emitOne("state", n);
    emitOne("other", "7");
    emitOne("other", "8");
    emitOne("state", "9");
    QThread::msleep(1000);
    QVERIFY(rec.waitFor("state", 4));
    QVERIFY(rec.waitFor("other", 2));
    QStringList handled;
    for (const Seen& seen : rec.seen)
        handled << seen.name + ' ' + seen.args.at(0).toObject().value("n").toString();
    QCOMPARE(handled, (QStringList{"lead 0", "state 2", "note a", "state keep", "state 6", "other 7",
                                   "other 8", "state 9"}));
    QCOMPARE(socket.supersededCount(), 4u);
    // Asked only for states back to back, just before the earlier would have been read.
    QCOMPARE(asked, (QList<QPair<QString, QString>>{
                        {"1", "2"}, {"3", "4"}, {"4", "5"}, {"5", "keep"}, {"keep", "6"}}));

    QVERIFY(!socket.holding());

    // While its rules let it wait, the last state read is held back unread; a newer one
    // stands for it, anything else hands it on first, and the reader may ask for it.
    mayWait = true;
    rec.seen.clear();
    asked.clear();
    emitOne("state", "10");
    QVERIFY(QTest::qWaitFor([&] { return socket.holding(); }, 5000));
    emitOne("state", "11");
    QVERIFY(QTest::qWaitFor([&] { return socket.supersededCount() == 5; }, 5000));
    QVERIFY(socket.holding());
    emitOne("note", "b");
    QVERIFY(rec.waitFor("note"));
    QVERIFY(!socket.holding());
    emitOne("state", "12");
    QVERIFY(QTest::qWaitFor([&] { return socket.holding(); }, 5000));
    QCOMPARE(rec.names(), (QStringList{"state", "note"}));
    socket.releaseHeld();
    QVERIFY(!socket.holding());
    emitOne("state", "13");
    QVERIFY(QTest::qWaitFor([&] { return socket.holding(); }, 5000));
    handled.clear();
    for (const Seen& seen : rec.seen)
        handled << seen.name + ' ' + seen.args.at(0).toObject().value("n").toString();
    QCOMPARE(handled, (QStringList{"state 11", "note b", "state 12"}));

    // A held state, then more and the connection's end read together: all of them are
    // handled before the end is told.
    rec.seen.clear();
    emitOne("note", "c");
    emitOne("state", "14");
    peer.send({{"cmd", "drop"}});
    QThread::msleep(1000);
    QVERIFY(rec.waitFor("disconnect"));
    QCOMPARE(rec.names().mid(0, 4), (QStringList{"state", "note", "state", "disconnect"}));
    QCOMPARE(rec.seen.at(2).args.at(0).toObject().value("n").toString(), QString("14"));
    QVERIFY(!socket.holding());
    for (auto it = factReads.cbegin(); it != factReads.cend(); ++it)
        QVERIFY2(it.value() == 1,
                 qPrintable(QString("the fact of state %1 read %2 times").arg(it.key()).arg(it.value())));
    if (byFact)
        QVERIFY(factReads.size() >= 10);
}

// Messages of an event the rules name as overtaking a superseding one count as nothing
// between two states: read together, a state before them still goes unread for the one after,
// and a state held back stays held while they are handled. Any other message still hands a
// held state on before it.
void TestEventSocket::overtakingMessagesLeaveStatesUnread()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"lead", "state", "aside", "note"});
    QList<QPair<QString, QString>> asked;
    bool mayWait = false;
    SupersedeRules rules;
    rules.dropEarlier = [&](QStringView earlier, QStringView later) {
        const auto a = jsonPeekString(earlier, 1, QLatin1StringView("n"));
        const auto b = jsonPeekString(later, 1, QLatin1StringView("n"));
        asked.append({a ? a->toString() : "?", b ? b->toString() : "?"});
        return true;
    };
    rules.mayWait = [&](QStringView) { return mayWait; };
    rules.overtakenBy = {"aside"};
    socket.setSupersedes("state", rules);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    rec.seen.clear();
    const auto emitOne = [&](const QString& name, const QString& n) {
        peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{QJsonObject{{"n", n}}}}});
    };
    const auto handled = [&] {
        QStringList out;
        for (const Seen& seen : rec.seen)
            out << seen.name + ' ' + seen.args.at(0).toObject().value("n").toString();
        return out;
    };

    // Read together: asides between two states leave the earlier unread, a note does not.
    emitOne("lead", "0");
    emitOne("state", "1");
    emitOne("aside", "a");
    emitOne("aside", "b");
    emitOne("state", "2");
    emitOne("note", "c");
    emitOne("state", "3");
    emitOne("aside", "d");
    emitOne("state", "4");
    // Long enough for a busy machine's server to have written them all.
    QThread::msleep(2000);
    QVERIFY(rec.waitFor("state", 2));
    QVERIFY(rec.waitFor("aside", 3));
    // Compared as one text, so that a failure shows what was handled.
    QCOMPARE(handled().join(", "), QString("lead 0, aside a, aside b, state 2, note c, aside d, state 4"));
    QCOMPARE(socket.supersededCount(), 2u);
    QCOMPARE(asked, (QList<QPair<QString, QString>>{{"1", "2"}, {"3", "4"}}));

    // Held: an aside is handled while the state waits unread, and the next state stands for
    // it; a note hands the state on first.
    mayWait = true;
    rec.seen.clear();
    emitOne("state", "5");
    QVERIFY(QTest::qWaitFor([&] { return socket.holding(); }, 5000));
    emitOne("aside", "e");
    QVERIFY(rec.waitFor("aside"));
    QVERIFY(socket.holding());
    emitOne("state", "6");
    QVERIFY(QTest::qWaitFor([&] { return socket.supersededCount() == 3; }, 5000));
    QVERIFY(socket.holding());
    emitOne("note", "f");
    QVERIFY(rec.waitFor("note"));
    QVERIFY(!socket.holding());
    QCOMPARE(handled(), (QStringList{"aside e", "state 6", "note f"}));

    // The reader asking for a held state gets it, asides or not.
    rec.seen.clear();
    emitOne("state", "7");
    QVERIFY(QTest::qWaitFor([&] { return socket.holding(); }, 5000));
    emitOne("aside", "g");
    QVERIFY(rec.waitFor("aside"));
    socket.releaseHeld();
    QVERIFY(!socket.holding());
    QCOMPARE(handled(), (QStringList{"aside g", "state 7"}));
}

// States read together are handed on one a turn of the event loop, so that the timers due
// (the table's motion, a paint, input) run between them; the messages between two states
// still go with the first, in order, and the connection's end still comes after everything.
void TestEventSocket::statesReadTogetherAreHandedOnOneATurn()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"lead", "state", "note"});
    SupersedeRules rules;
    // Every state is kept: each one is handed on.
    rules.dropEarlier = [](QStringView, QStringView) { return false; };
    socket.setSupersedes("state", rules);
    // Counts the turns in which the event loop ran its timers.
    int turns = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start();
    QStringList handled;
    QList<int> turnOf;
    QObject::connect(&socket, &EventSocket::eventReceived, [&](const QString& name, const QJsonArray& args) {
        handled << name + ' ' + args.at(0).toObject().value("n").toString();
        turnOf << turns;
    });
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const auto emitOne = [&](const QString& name, const QString& n) {
        peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{QJsonObject{{"n", n}}}}});
    };

    emitOne("lead", "0");
    for (int i = 1; i <= 4; ++i) {
        emitOne("state", QString::number(i));
        emitOne("note", QString::number(i));
        emitOne("note", QString::number(i) + "b");
    }
    QThread::msleep(1000);
    QVERIFY(rec.waitFor("note", 8));
    QCOMPARE(handled.join(", "),
             QString("lead 0, state 1, note 1, note 1b, state 2, note 2, note 2b, state 3, "
                     "note 3, note 3b, state 4, note 4, note 4b"));
    QList<int> turnsBetweenStates;
    for (qsizetype i = 0; i < handled.size(); ++i)
        if (handled.at(i).startsWith("state") && i > 1)
            turnsBetweenStates << turnOf.at(i) - turnOf.at(i - 3);
    // No two states in one turn (the notes after one may share its turn or not).
    QCOMPARE(turnsBetweenStates.size(), 3);
    for (int between : turnsBetweenStates)
        QVERIFY2(between >= 1, qPrintable(QString("states in one turn: %1").arg(handled.join(", "))));

    // Messages that each cost their reader a while are handed on over several turns, though
    // none is a state: a refusal after every state refreshes the whole page each time.
    handled.clear();
    turnOf.clear();
    auto slow = socket.on("note", [](const QJsonArray&) { QThread::msleep(12); });
    for (int i = 1; i <= 4; ++i)
        emitOne("note", QString("slow %1").arg(i));
    QThread::msleep(500);
    QVERIFY(rec.waitFor("note", 12));
    socket.off("note", slow);
    QCOMPARE(handled.size(), 4);
    for (qsizetype i = 1; i < turnOf.size(); ++i)
        QVERIFY2(turnOf.at(i) > turnOf.at(i - 1),
                 qPrintable(QString("slow notes in one turn: %1").arg(handled.join(", "))));

    // Read together with the connection's end, every state is still handed on before it.
    handled.clear();
    for (int i = 5; i <= 7; ++i)
        emitOne("state", QString::number(i));
    peer.send({{"cmd", "drop"}});
    QThread::msleep(1000);
    QVERIFY(rec.waitFor("disconnect"));
    QCOMPARE(handled.mid(0, 3), (QStringList{"state 5", "state 6", "state 7"}));
}

// A state read on the worker keeps its place: what follows it waits for it, the reading runs
// off the socket's thread, and it goes to the worker read's end in place of the event's
// handlers. Read together with the connection's end it is still handed on before it; one
// being read when the caller disconnects goes with what was not yet handled; a caller that
// wants everything read now gets it before its call returns.
void TestEventSocket::statesReadOnTheWorkerKeepTheirPlace()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    EventSocket socket(fastOptions(peer));
    Recorder rec(&socket, {"lead", "state", "note"});
    // The reading may outlive the test's locals: it holds only values.
    auto offThread = std::make_shared<std::atomic<int>>(0);
    WorkerRead read;
    read.start = [offThread, socketThread = QThread::currentThread()]() -> WorkerRead::Reading {
        return [offThread, socketThread](const QJsonArray& args) -> std::any {
            if (QThread::currentThread() != socketThread)
                ++*offThread;
            // Long enough for what comes after it to be read before it is done.
            QThread::msleep(40);
            return args.at(0).toObject().value("n").toString() + " read";
        };
    };
    QStringList handled;
    read.done = [&](const QJsonArray& args, const std::any& result) {
        handled << "done " + args.at(0).toObject().value("n").toString() + ": " +
                       std::any_cast<QString>(result);
    };
    socket.setWorkerRead("state", read, 0);
    QObject::connect(&socket, &EventSocket::eventReceived, [&](const QString& name, const QJsonArray& args) {
        handled << name + ' ' + args.at(0).toObject().value("n").toString();
    });
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    const auto emitOne = [&](const QString& name, const QString& n) {
        peer.send({{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{QJsonObject{{"n", n}}}}});
    };

    emitOne("lead", "0");
    emitOne("state", "1");
    emitOne("note", "1");
    emitOne("state", "2");
    emitOne("note", "2");
    QVERIFY(rec.waitFor("note", 2));
    QCOMPARE(handled.join(", "),
             QString("lead 0, done 1: 1 read, state 1, note 1, done 2: 2 read, state 2, note 2"));
    QCOMPARE(offThread->load(), 2);
    QCOMPARE(rec.count("state"), 0);

    // Read together with the connection's end, the state on the worker still comes first.
    handled.clear();
    emitOne("state", "3");
    emitOne("state", "4");
    peer.send({{"cmd", "drop"}});
    QVERIFY(rec.waitFor("disconnect"));
    QCOMPARE(handled.mid(0, 4), (QStringList{"done 3: 3 read", "state 3", "done 4: 4 read", "state 4"}));

    // A caller that disconnects drops the state being read.
    QVERIFY(rec.waitFor("connect", 2));
    handled.clear();
    emitOne("state", "5");
    QVERIFY(QTest::qWaitFor([&] { return socket.readingOnWorker(); }, 5000));
    socket.disconnect();
    QTest::qWait(200);
    QCOMPARE(handled, QStringList{});

    // Asked to read now, the socket waits for the worker.
    socket.connect();
    QVERIFY(rec.waitFor("connect", 3));
    emitOne("state", "6");
    QVERIFY(QTest::qWaitFor([&] { return socket.readingOnWorker(); }, 5000));
    socket.releaseHeld(/*here=*/true);
    QCOMPARE(handled, (QStringList{"done 6: 6 read", "state 6"}));
    QVERIFY(!socket.readingOnWorker());
    QTest::qWait(100);
    QCOMPARE(handled.size(), 2);
}

// A socket deleted while connected still says goodbye after it is gone; an application that
// ends right then must not leave that connection behind, unowned. Shown in a second process,
// which can end its application and look at what is left.
void TestEventSocket::goodbyeInFlightEndsWithTheApplication()
{
    QFETCH(QString, transport);
    SocketIoPeerProcess peer("socketio_peer");
    QVERIFY(peer.start(peerConfig(transport)));
    const SelfChildRun child = runSelfAsChild(kGoodbyeChildVariable, transport + ' ' + peer.url());
    QVERIFY2(child.ended, child.output.constData());
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QVERIFY2(child.exitCode == 0 && child.output.contains("connection gone with the application"),
             child.output.constData());
    // The server learns that the client left.
    QVERIFY(peer.waitFor("disconnect"));
}

namespace {

void sayLine(const char* line)
{
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// The second process of goodbyeInFlightEndsWithTheApplication.
int goodbyeChild(int argc, char** argv, const QString& transport, const QString& url)
{
    QPointer<EngineIoTransport> connection;
    {
        QCoreApplication app(argc, argv);
        EventSocketOptions o;
        o.url = QUrl(url);
        auto* socket = new EventSocket(o);
        bool up = false;
        socket->on("connect", [&up](const QJsonArray&) { up = true; });
        socket->connect();
        if (!QTest::qWaitFor([&] { return up; }, 15000)) {
            sayLine("no connection");
            return 2;
        }
        for (EngineIoTransport* t : socket->findChildren<EngineIoTransport*>())
            if (t->name() == transport)
                connection = t;
        if (!connection) {
            sayLine("no transport");
            return 2;
        }
        delete socket;
        // Otherwise there is nothing to show.
        if (!connection) {
            sayLine("the goodbye was not in flight");
            return 2;
        }
    }
    if (connection) {
        sayLine("connection left behind by the application");
        return 1;
    }
    sayLine("connection gone with the application");
    return 0;
}

} // namespace

// A bare WebSocket server that speaks Engine.IO by hand, for what a real
// server never does: a broken handshake, frames that are not packets, silence.
class RawEngineServer : public QObject {
    Q_OBJECT
public:
    explicit RawEngineServer(QString handshake)
        : m_server("raw", QWebSocketServer::NonSecureMode), m_handshake(std::move(handshake))
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* ws = m_server.nextPendingConnection()) {
                ws->setParent(this);
                ++connections;
                current = ws;
                connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString& m) {
                    received.append(m);
                    if (m.startsWith("40") && answerConnect)
                        ws->sendTextMessage("40{\"sid\":\"nsp-" + QString::number(connections) + "\"}");
                });
                ws->sendTextMessage(m_handshake);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    int connections = 0;
    bool answerConnect = true;
    QPointer<QWebSocket> current;
    QStringList received;

private:
    QWebSocketServer m_server;
    QString m_handshake;
};

QString rawHandshake(int pingInterval, int pingTimeout)
{
    return QStringLiteral("0{\"sid\":\"raw\",\"upgrades\":[],\"pingInterval\":%1,\"pingTimeout\":%2,"
                          "\"maxPayload\":1000000}")
        .arg(pingInterval)
        .arg(pingTimeout);
}

// WebSocket only, coming back 50 ms after a drop with no jitter.
EventSocketOptions reconnectingOptions(const RawEngineServer& server)
{
    EventSocketOptions o;
    o.url = server.url();
    o.transports = {"websocket"};
    o.reconnectionDelayMs = 50;
    o.random = [] { return 0.0; };
    return o;
}

class TestEventSocketRawServer : public QObject {
    Q_OBJECT
private slots:
    void malformedHandshakeFailsTheAttempt_data();
    void malformedHandshakeFailsTheAttempt();
    void serverThatNeverPingsIsDropped();
    void badFramesAreDroppedAndPingsAnswered();
    void hostileMessagesAreDroppedWithinTheDefaultBounds();
    void lossTellsAMessageRefusedOverTheLimit();
    void repeatedDropsAreWrittenOnceWithACount();
};

void TestEventSocketRawServer::malformedHandshakeFailsTheAttempt_data()
{
    QTest::addColumn<QString>("handshake");
    QTest::newRow("not json") << "0notjson";
    QTest::newRow("no sid") << "0{\"pingInterval\":100,\"pingTimeout\":100}";
    QTest::newRow("no heartbeat") << "0{\"sid\":\"x\"}";
    QTest::newRow("text heartbeat") << "0{\"sid\":\"x\",\"pingInterval\":\"100\",\"pingTimeout\":100}";
    QTest::newRow("zero heartbeat") << "0{\"sid\":\"x\",\"pingInterval\":0,\"pingTimeout\":100}";
    QTest::newRow("array") << "0[1,2]";
}

void TestEventSocketRawServer::malformedHandshakeFailsTheAttempt()
{
    QFETCH(QString, handshake);
    RawEngineServer server(handshake);
    QVERIFY(server.listen());
    EventSocketOptions o;
    o.url = server.url();
    o.transports = {"websocket"};
    o.reconnection = false;
    o.timeoutMs = 2000;
    EventSocket socket(o);
    Recorder rec(&socket);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EventSocket: malformed handshake"));
    socket.connect();
    QVERIFY(rec.waitFor("connect_error", 1, 3000));
    QVERIFY(rec.last("connect_error").at(0).toString().contains("malformed handshake"));
    QVERIFY(!socket.connected());
    QCOMPARE(rec.count("connect"), 0);
}

void TestEventSocketRawServer::serverThatNeverPingsIsDropped()
{
    RawEngineServer server(rawHandshake(100, 100));
    QVERIFY(server.listen());
    EventSocketOptions o = reconnectingOptions(server);
    EventSocket socket(o);
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QCOMPARE(socket.id(), QString("nsp-1"));
    QElapsedTimer t;
    t.start();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: no word from the server for 200 ms"));
    QVERIFY(rec.waitFor("disconnect", 1, 2000));
    QCOMPARE(rec.last("disconnect"), QJsonArray{"ping timeout"});
    QVERIFY(t.elapsed() >= 150);
    QVERIFY(rec.waitFor("connect", 2, 2000));
    QCOMPARE(socket.id(), QString("nsp-2"));
    QCOMPARE(server.connections, 2);
    socket.disconnect();
}

void TestEventSocketRawServer::badFramesAreDroppedAndPingsAnswered()
{
    RawEngineServer server(rawHandshake(5000, 5000));
    QVERIFY(server.listen());
    EventSocketOptions o;
    o.url = server.url();
    o.transports = {"websocket"};
    o.maxMessageBytes = 1024;
    EventSocket socket(o);
    Recorder rec(&socket, {"ok"});
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(server.current);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a binary message of 4 bytes"));
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression("^EventSocket: dropped a malformed WebSocket frame: unknown packet type '9'"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^EventSocket: dropped a malformed WebSocket frame: empty packet"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a WebSocket message of 2002 bytes"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^EventSocket: dropped a binary WebSocket message of 2000 bytes"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped an unexpected packet of type 0"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^EventSocket: dropped a malformed packet .*payload is not JSON"));
    server.current->sendBinaryMessage(QByteArray("\x00\xff\x10\x02", 4));
    server.current->sendTextMessage("9zzz");
    server.current->sendTextMessage("");
    server.current->sendTextMessage("42" + QString(2000, 'x'));
    server.current->sendBinaryMessage(QByteArray(2000, 'b'));
    server.current->sendTextMessage(rawHandshake(1, 1));
    server.current->sendTextMessage("42[\"ok\"");
    server.current->sendTextMessage("2");
    server.current->sendTextMessage("42[\"ok\",1]");
    QVERIFY(rec.waitFor("ok"));
    QCOMPARE(rec.last("ok"), QJsonArray{1});
    QTRY_VERIFY(server.received.contains("3"));
    QVERIFY(socket.connected());
    QCOMPARE(rec.count("disconnect"), 0);
    // The handshake that arrived late did not shorten the heartbeat.
    QTest::qWait(100);
    QVERIFY(socket.connected());
    socket.disconnect();
}

// The socket's own bounds, as the session uses them: a message past the byte cap and payloads
// past the shape's bounds are dropped with one line each and the connection stays; one past
// what the WebSocket layer reads at all ends the connection, saying why, and it comes back.
void TestEventSocketRawServer::hostileMessagesAreDroppedWithinTheDefaultBounds()
{
    RawEngineServer server(rawHandshake(5000, 5000));
    QVERIFY(server.listen());
    EventSocketOptions o = reconnectingOptions(server);
    QCOMPARE(o.maxMessageBytes, kEngineIoMaxMessageBytes);
    EventSocket socket(o);
    Recorder rec(&socket, {"big", "deep", "many", "ok"});
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(server.current);

    const QString overCap = "42[\"big\",\"" + QString(kEngineIoMaxMessageBytes, 'x') + "\"]";
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^EventSocket: dropped a WebSocket message of %1 bytes "
                                          "\\(limit %2\\) \\(event \"big\"\\)$")
                               .arg(overCap.size())
                               .arg(kEngineIoMaxMessageBytes)));
    server.current->sendTextMessage(overCap);
    // 100,000 lists deep: refused at the 33rd bracket, the rest never looked at.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet \\( payload "
                                            "nested deeper than 32 lists and maps \\(stopped at "
                                            "character 40 of 200009\\) \\)"));
    server.current->sendTextMessage("42[\"deep\"," + QString(100'000, '[') + QString(100'000, ']') + "]");
    // Half a million numbers in under a megabyte: refused at the first value past the bound.
    QString many = "42[\"many\"";
    for (int i = 0; i < 500'000; ++i)
        many += ",7";
    many += ']';
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^EventSocket: dropped a malformed packet \\( payload "
                                            "holds more than 81920 values \\(stopped at character "
                                            "163846 of 1000008\\) \\)"));
    server.current->sendTextMessage(many);
    server.current->sendTextMessage("42[\"ok\",1]");
    QVERIFY(rec.waitFor("ok"));
    QCOMPARE(rec.count("big") + rec.count("deep") + rec.count("many"), 0);
    QVERIFY(socket.connected());
    QCOMPARE(rec.count("disconnect"), 0);

    // Past four times the cap the WebSocket layer stops reading and closes.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^EventSocket: connection lost: transport close close code "
                                            "1009: a message over 8388608 bytes$"));
    server.current->sendTextMessage("42[\"big\",\"" + QString(4 * kEngineIoMaxMessageBytes, 'x') + "\"]");
    QVERIFY(rec.waitFor("disconnect", 1, 10000));
    QCOMPARE(rec.count("big"), 0);
    QVERIFY(rec.waitFor("connect", 2, 5000));
    server.current->sendTextMessage("42[\"ok\",2]");
    QTRY_COMPARE(rec.last("ok"), QJsonArray{2});
    socket.disconnect();
}

// The report of a lost connection tells a close the client made itself, refusing a message
// past what the WebSocket layer reads at all, from the server's own close, loss by loss.
void TestEventSocketRawServer::lossTellsAMessageRefusedOverTheLimit()
{
    RawEngineServer server(rawHandshake(5000, 5000));
    QVERIFY(server.listen());
    EventSocketOptions o = reconnectingOptions(server);
    o.maxMessageBytes = 1024; // the layer reads up to 1 MiB and 1 KiB
    EventSocket socket(o);
    Recorder rec(&socket, {});
    QCOMPARE(socket.manager()->lastLoss().kind, EngineIoLoss::Plain);
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(server.current);

    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^EventSocket: connection lost: transport close close "
                                            "code 1009: a message over 1049600 bytes$"));
    server.current->sendTextMessage("42[\"big\",\"" + QString(1100 * 1024, 'x') + "\"]");
    QVERIFY(rec.waitFor("disconnect", 1, 10000));
    QCOMPARE(socket.manager()->lastLoss().kind, EngineIoLoss::RefusedOverLimitMessage);
    QCOMPARE(socket.manager()->lastLoss().text,
             QStringLiteral("transport close: close code 1009: a message over 1049600 bytes"));

    QVERIFY(rec.waitFor("connect", 2, 5000));
    QTest::ignoreMessage(QtDebugMsg, "EventSocket: connection lost: transport close close code 1001");
    server.current->close(QWebSocketProtocol::CloseCodeGoingAway);
    QVERIFY(rec.waitFor("disconnect", 2, 5000));
    QCOMPARE(socket.manager()->lastLoss().kind, EngineIoLoss::Plain);
    QCOMPARE(socket.manager()->lastLoss().text, QStringLiteral("transport close: close code 1001"));
    socket.disconnect();
}

// A server that sends the same message past the cap again and again gets one line naming
// the event and a count, as the polling transport writes it; the messages between still come.
void TestEventSocketRawServer::repeatedDropsAreWrittenOnceWithACount()
{
    RawEngineServer server(rawHandshake(5000, 5000));
    QVERIFY(server.listen());
    EventSocketOptions o = reconnectingOptions(server);
    o.maxMessageBytes = 1024;
    EventSocket socket(o);
    Recorder rec(&socket, {"room:update", "ok"});
    socket.connect();
    QVERIFY(rec.waitFor("connect"));
    QVERIFY(server.current);
    const QString big = "42[\"room:update\",\"" + QString(2000, 'x') + "\"]";
    const QString line = QStringLiteral("EventSocket: dropped a WebSocket message of %1 bytes (limit 1024) "
                                        "(event \"room:update\")")
                             .arg(big.size());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(line + " (2 more times)"));
    QTest::ignoreMessage(QtWarningMsg, "EventSocket: dropped a malformed WebSocket frame: empty packet");
    QTest::ignoreMessage(QtWarningMsg,
                         "EventSocket: dropped a malformed WebSocket frame: empty packet (once more)");
    QTest::failOnWarning(QRegularExpression("^EventSocket: dropped"));
    for (int i = 0; i < 3; ++i) {
        server.current->sendTextMessage(big);
        server.current->sendTextMessage("42[\"ok\"," + QString::number(i) + "]");
    }
    // Another line writes the count of the one before.
    server.current->sendTextMessage("");
    server.current->sendTextMessage("");
    server.current->sendTextMessage("42[\"ok\",3]");
    QTRY_COMPARE(rec.count("ok"), 4);
    QCOMPARE(rec.count("room:update"), 0);
    QVERIFY(socket.connected());
    QCOMPARE(rec.count("disconnect"), 0);
    // The last count is written when the transport goes.
    const QList<EngineIoTransport*> transports = socket.findChildren<EngineIoTransport*>();
    QCOMPARE(transports.size(), 1);
    const QPointer<EngineIoTransport> transport = transports.first();
    socket.disconnect();
    QTRY_VERIFY(!transport);
}

// Long-polling against a bare HTTP server whose answers without packets (an error status, a
// POST's "ok") never end: each is dropped with its transfer once past a few kilobytes, and the
// attempt fails saying so, where the whole answer used to be held until it ended.
class TestEventSocketPollingAnswers : public QObject {
    Q_OBJECT
private slots:
    void endlessAnswerWithoutPacketsEndsTheTransfer_data();
    void endlessAnswerWithoutPacketsEndsTheTransfer();
};

void TestEventSocketPollingAnswers::endlessAnswerWithoutPacketsEndsTheTransfer_data()
{
    QTest::addColumn<HostileHttpServer::Mode>("mode");
    // The server answers the handshake itself and holds the polls; the POSTs get the mode.
    QTest::addColumn<bool>("handshake");
    QTest::addColumn<QString>("why");
    QTest::newRow("error status of the first poll")
        << HostileHttpServer::Mode::EndlessError << false
        << "polling: poll failed: an answer (HTTP 500) of more than 4096 bytes";
    QTest::newRow("error status of a post") << HostileHttpServer::Mode::EndlessError << true
                                            << "post failed: an answer (HTTP 500) of more than 4096 bytes";
    QTest::newRow("endless answer to a post")
        << HostileHttpServer::Mode::Endless << true << "post failed: an answer of more than 4096 bytes";
}

void TestEventSocketPollingAnswers::endlessAnswerWithoutPacketsEndsTheTransfer()
{
    QFETCH(HostileHttpServer::Mode, mode);
    QFETCH(bool, handshake);
    QFETCH(QString, why);
    HostileHttpServer server(mode);
    if (handshake) {
        server.setScript([](QTcpSocket* socket, const QByteArray& head) {
            if (head.startsWith("POST "))
                return false;
            if (!head.contains("sid=")) {
                const QByteArray open = "0{\"sid\":\"hostile\",\"upgrades\":[],\"pingInterval\":5000,"
                                        "\"pingTimeout\":5000,\"maxPayload\":1000000}";
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: " +
                    QByteArray::number(open.size()) + "\r\nConnection: close\r\n\r\n" + open);
                socket->disconnectFromHost();
            }
            return true;
        });
    }
    EventSocketOptions o;
    o.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    o.transports = {"polling"};
    o.reconnection = false;
    EventSocket socket(o);
    Recorder rec(&socket);
    socket.connect();
    QVERIFY(rec.waitFor("connect_error", 1, 10000));
    const QString message = rec.last("connect_error").at(0).toString();
    QVERIFY2(message.contains(why), qPrintable(message));
    QCOMPARE(rec.count("connect"), 0);
    // What the server got out before the client let go: what the sockets' buffers take, far
    // below the half gigabyte it would send to a client that reads on.
    QVERIFY2(server.bodyBytesSent() < 32 * 1024 * 1024, qPrintable(QString::number(server.bodyBytesSent())));
}

int main(int argc, char** argv)
{
    const QString goodbye = qEnvironmentVariable(kGoodbyeChildVariable);
    if (!goodbye.isEmpty())
        return goodbyeChild(argc, argv, goodbye.section(' ', 0, 0), goodbye.section(' ', 1));
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestEventSocketCodec codec;
        status |= QTest::qExec(&codec, argc, argv);
    }
    {
        TestEventSocketRawServer raw;
        status |= QTest::qExec(&raw, argc, argv);
    }
    {
        TestEventSocketPollingAnswers polling;
        status |= QTest::qExec(&polling, argc, argv);
    }
    {
        TestEventSocket socket;
        status |= QTest::qExec(&socket, argc, argv);
    }
    return status;
}

#include "tst_event_socket.moc"
