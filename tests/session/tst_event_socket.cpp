// The event socket against the real npm socket.io server (tests/peer), once
// over WebSocket and once with WebSocket refused so that long-polling is used,
// plus a raw WebSocket server for frames a real server never sends.

#include "platform/engine_io_packet.h"
#include "platform/event_socket.h"
#include "platform/event_socket_backoff.h"
#include "platform/event_socket_packet.h"
#include "support/socketio_peer_process.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

struct Seen {
  QString name;
  QJsonArray args;
};

// Records the lifecycle events of a socket and its manager, in order.
class Recorder {
 public:
  explicit Recorder(EventSocket* socket, const QStringList& named = {}) {
    for (const QString& n : QStringList{"connect", "connect_error", "disconnect"} + named)
      socket->on(n, [this, n](const QJsonArray& args) { seen.append({n, args}); });
    for (const QString& n : QStringList{"reconnect_attempt", "reconnect", "reconnect_error", "reconnect_failed"})
      socket->manager()->on(n, [this, n](const QJsonArray& args) { seen.append({n, args}); });
  }

  int count(const QString& name) const {
    int c = 0;
    for (const Seen& s : seen) c += s.name == name;
    return c;
  }
  bool waitFor(const QString& name, int n = 1, int timeoutMs = 5000) const {
    return QTest::qWaitFor([&] { return count(name) >= n; }, timeoutMs);
  }
  QJsonArray last(const QString& name) const {
    for (qsizetype i = seen.size() - 1; i >= 0; --i)
      if (seen.at(i).name == name) return seen.at(i).args;
    return {};
  }
  QList<QJsonArray> all(const QString& name) const {
    QList<QJsonArray> out;
    for (const Seen& s : seen)
      if (s.name == name) out.append(s.args);
    return out;
  }
  QStringList names() const {
    QStringList out;
    for (const Seen& s : seen) out.append(s.name);
    return out;
  }

  QList<Seen> seen;
};

QJsonObject peerConfig(const QString& transport, QJsonObject extra = {}) {
  // The server refuses WebSocket in the polling rows, so the client has to
  // fall back.
  extra.insert("transports", transport == "polling" ? QJsonArray{"polling"} : QJsonArray{"polling", "websocket"});
  return extra;
}

EventSocketOptions fastOptions(const SocketIoPeerProcess& peer) {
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

void addTransportRows() {
  QTest::addColumn<QString>("transport");
  QTest::newRow("websocket") << QStringLiteral("websocket");
  QTest::newRow("polling") << QStringLiteral("polling");
}

}  // namespace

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
  void backoffFollowsSocketIo();
};

void TestEventSocketCodec::engineTextPackets_data() {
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

void TestEventSocketCodec::engineTextPackets() {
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

void TestEventSocketCodec::payloadReaderSplitsAcrossChunks() {
  QList<QByteArray> packets;
  int oversize = 0;
  EngineIoPayloadReader reader(
      100, [&](const QByteArray& b) { packets.append(b); }, [&](qint64) { ++oversize; });
  const QByteArray body = "2\x1e" "42[\"a\",\"\xc3\xa9\"]\x1e" "bAQID\x1e" "6";
  // Fed one byte at a time, the packets come out whole all the same.
  for (char c : body) reader.feed(QByteArray(1, c));
  reader.finish();
  QCOMPARE(packets, (QList<QByteArray>{"2", "42[\"a\",\"\xc3\xa9\"]", "bAQID", "6"}));
  QCOMPARE(oversize, 0);
  const auto binary = EngineIoPacket::decodePollingPacket(packets.at(2));
  QVERIFY(binary && binary->isBinary);
  QCOMPARE(binary->binary, QByteArray("\x01\x02\x03"));
  QCOMPARE(engineIoEncodePayload({EngineIoPacket::make(EngineIoPacket::Ping), EngineIoPacket::make(EngineIoPacket::Message, "x")}),
           QByteArray("2\x1e" "4x"));
}

void TestEventSocketCodec::payloadReaderSkipsOversizePacket() {
  QList<QByteArray> packets;
  QList<qint64> dropped;
  EngineIoPayloadReader reader(
      10, [&](const QByteArray& b) { packets.append(b); }, [&](qint64 n) { dropped.append(n); });
  reader.feed("2\x1e" "4" + QByteArray(30, 'x'));
  reader.feed(QByteArray(20, 'y') + "\x1e" "4ok");
  reader.finish();
  QCOMPARE(packets, (QList<QByteArray>{"2", "4ok"}));
  QCOMPARE(dropped, (QList<qint64>{51}));
}

void TestEventSocketCodec::socketPacketDecode_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("nsp");
  QTest::addColumn<QString>("json");
  QTest::newRow("connect answer") << "0{\"sid\":\"abc\"}" << true << 0 << "/" << "{\"sid\":\"abc\"}";
  QTest::newRow("bare connect") << "0" << true << 0 << "/" << "";
  QTest::newRow("event") << "2[\"hi\",1,{\"a\":[true,null]}]" << true << 2 << "/" << "[\"hi\",1,{\"a\":[true,null]}]";
  QTest::newRow("event with ack id") << "212[\"hi\"]" << true << 2 << "/" << "[\"hi\"]";
  QTest::newRow("namespace") << "2/admin,[\"hi\"]" << true << 2 << "/admin" << "[\"hi\"]";
  QTest::newRow("disconnect") << "1" << true << 1 << "/" << "";
  QTest::newRow("connect error") << "4{\"message\":\"no\",\"data\":{\"x\":1}}" << true << 4 << "/" << "{\"message\":\"no\",\"data\":{\"x\":1}}";
  QTest::newRow("binary event") << "51-[\"b\",{\"_placeholder\":true,\"num\":0}]" << true << 5 << "/" << "[\"b\",{\"_placeholder\":true,\"num\":0}]";
  QTest::newRow("not json") << "2notjson" << false << 0 << "" << "";
  QTest::newRow("truncated json") << "2[\"hi\"" << false << 0 << "" << "";
  QTest::newRow("two values") << "2[\"a\"],[\"b\"]" << false << 0 << "" << "";
  QTest::newRow("unknown type") << "9[\"x\"]" << false << 0 << "" << "";
  QTest::newRow("empty") << "" << false << 0 << "" << "";
  QTest::newRow("empty event") << "2[]" << false << 0 << "" << "";
  QTest::newRow("numeric name") << "2[1,2]" << false << 0 << "" << "";
  QTest::newRow("event object") << "2{\"a\":1}" << false << 0 << "" << "";
  QTest::newRow("disconnect payload") << "1{\"a\":1}" << false << 0 << "" << "";
  QTest::newRow("connect array") << "0[1]" << false << 0 << "" << "";
  QTest::newRow("bad attachments") << "5x-[\"b\"]" << false << 0 << "" << "";
}

void TestEventSocketCodec::socketPacketDecode() {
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

void TestEventSocketCodec::socketPacketEncode() {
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
}

void TestEventSocketCodec::backoffFollowsSocketIo() {
  EventSocketBackoff plain(100, 1000, 0.5, [] { return 0.0; });
  QList<int> delays;
  for (int i = 0; i < 6; ++i) delays.append(plain.next());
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

// ---------------------------------------------------------------------------
// Against the real socket.io server.

class TestEventSocket : public QObject {
  Q_OBJECT
 private slots:
  void handshakeCarriesQueryHeadersAndAuth_data() { addTransportRows(); }
  void handshakeCarriesQueryHeadersAndAuth();
  void eventsBothWays_data() { addTransportRows(); }
  void eventsBothWays();
};

void TestEventSocket::handshakeCarriesQueryHeadersAndAuth() {
  QFETCH(QString, transport);
  SocketIoPeerProcess peer("socketio_peer");
  QVERIFY(peer.start(peerConfig(transport, {{"watchRequests", true}})));
  EventSocketOptions o = fastOptions(peer);
  // Values with characters that query strings and forms treat specially.
  o.query = {{"name", "  A+B & C=D/\u00e9?#  "}, {"reconnectToken", "tok123"}, {"userId", "u-1"}, {"locale", "en"}};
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
  for (const QString& pair : url.mid(url.indexOf('?') + 1).split('&')) keys.append(pair.section('=', 0, 0));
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
    for (const QJsonObject& r : requests) posts += r.value("method") == "POST";
    QVERIFY(posts >= 1);
  }
}

void TestEventSocket::eventsBothWays() {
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

  const QJsonArray args{1, "two", QJsonObject{{"three", 3}, {"nested", QJsonArray{true, QJsonValue()}}}, QJsonArray{4.5}, QJsonValue(), false,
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

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int status = 0;
  {
    TestEventSocketCodec codec;
    status |= QTest::qExec(&codec, argc, argv);
  }
  {
    TestEventSocket socket;
    status |= QTest::qExec(&socket, argc, argv);
  }
  return status;
}

#include "tst_event_socket.moc"
