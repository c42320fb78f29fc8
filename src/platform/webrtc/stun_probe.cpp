/*
 * Parses "stun:" addresses into a host and a port, and races the servers with STUN binding
 * requests to choose the first that answers. Each server gets one request with a random
 * transaction id, built once. A literal address is used directly; other hosts are resolved through
 * QHostInfo. Each server gets a UDP socket bound on its first send, and every request is resent on
 * a timer until an answer arrives or the deadline passes. finish is the single end point: it
 * records the chosen URL, stops the timers, aborts lookups, releases the sockets and emits
 * finished once.
 */
#include "platform/webrtc/stun_probe.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// A STUN message: type, length, the magic cookie, a 12-byte transaction id.
constexpr quint16 kBindingRequest = 0x0001;
// These are the binding request and success response types, the magic cookie every header carries,
// and the header size.
constexpr quint16 kBindingSuccess = 0x0101;
constexpr quint32 kMagicCookie = 0x2112A442;
constexpr int kHeaderSize = 20;
// The interval at which every request is sent again while no server has answered.
constexpr int kResendMs = 250;

QByteArray bindingRequest()
{
    QByteArray message(kHeaderSize, '\0');
    auto* bytes = reinterpret_cast<uchar*>(message.data());
    qToBigEndian<quint16>(kBindingRequest, bytes);
    // The length field is zero because the request carries no attributes.
    qToBigEndian<quint16>(0, bytes + 2);
    qToBigEndian<quint32>(kMagicCookie, bytes + 4);
    // Bytes 8 to 19 hold the transaction id, which is random for each request.
    for (int i = 8; i < kHeaderSize; ++i)
        bytes[i] = uchar(QRandomGenerator::global()->bounded(256));
    return message;
}

// A success answer to exactly this request.
bool answers(const QByteArray& datagram, const QByteArray& request)
{
    if (datagram.size() < kHeaderSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(datagram.constData());
    // Bytes 4 to 19, the cookie and the transaction id, must match, so only a reply to this exact
    // request counts. Attributes after the header are not read.
    return qFromBigEndian<quint16>(bytes) == kBindingSuccess &&
           datagram.mid(4, kHeaderSize - 4) == request.mid(4, kHeaderSize - 4);
}

} // namespace

QString StunServer::url() const
{
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("stun://%1:%2").arg(shownHost).arg(port);
}

std::optional<StunServer> parseStunServer(const QString& address)
{
    QString rest = address.trimmed();
    // Only the "stun:" scheme is accepted, so "stuns:" or "turn:" give none.
    if (!rest.startsWith(QLatin1String("stun:")))
        return std::nullopt;
    rest = rest.mid(5);
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    StunServer server;
    QString portText;
    // A bracketed host may contain colons. After the closing bracket only ":port" or nothing is
    // allowed, so "[::1]:3478" gives host ::1 and port 3478.
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = int(rest.indexOf(QLatin1Char(']')));
        if (close < 0)
            return std::nullopt;
        server.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (after.startsWith(QLatin1Char(':')))
            portText = after.mid(1);
        else if (!after.isEmpty())
            return std::nullopt;
    } else {
        // Without brackets, the last colon splits host from port. With no colon, the whole rest is
        // the host and the default port stays.
        const int colon = int(rest.lastIndexOf(QLatin1Char(':')));
        server.host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0)
            portText = rest.mid(colon + 1);
    }
    if (server.host.isEmpty())
        return std::nullopt;
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // The port must be between 1 and 65535. Empty port text, as in "stun:host:", keeps
        // StunServer's default port.
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        server.port = quint16(port);
    }
    return server;
}

QList<StunServer> usableStunServers(const QStringList& addresses)
{
    QList<StunServer> out;
    // Addresses that do not parse are skipped, and the rest keep their order.
    for (const QString& address : addresses)
        if (const std::optional<StunServer> server = parseStunServer(address))
            out.append(*server);
    return out;
}

StunProbe::StunProbe(QList<StunServer> servers, int timeoutMs, QObject* parent)
    : QObject(parent), m_timeoutMs(timeoutMs)
{
    for (StunServer& server : servers)
        m_attempts.append(Attempt{std::move(server), nullptr, std::nullopt, bindingRequest()});
    m_resend.setInterval(kResendMs);
    connect(&m_resend, &QTimer::timeout, this, &StunProbe::resendAll);
    m_deadline.setSingleShot(true);
    // When the deadline passes, the first server is chosen as if it had answered.
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(m_attempts.first().server.url()); });
}

StunProbe::~StunProbe()
{
    // Pending lookups are aborted because their callbacks capture this.
    for (int id : std::as_const(m_lookups))
        QHostInfo::abortHostLookup(id);
}

void StunProbe::start()
{
    if (m_done)
        return;
    // With zero or one server there is nothing to race. It finishes at once, inside start, with
    // that server's URL or an empty one, and sends nothing.
    if (m_attempts.size() < 2) {
        finish(m_attempts.isEmpty() ? QString() : m_attempts.first().server.url());
        return;
    }
    m_deadline.start(m_timeoutMs);
    m_resend.start();
    for (int i = 0; i < m_attempts.size(); ++i)
        resolve(i);
}

void StunProbe::resolve(int index)
{
    QHostAddress literal;
    // A host that parses as an address skips the DNS lookup.
    if (literal.setAddress(m_attempts[index].server.host)) {
        m_attempts[index].address = literal;
        send(index);
        return;
    }
    m_lookups.append(
        QHostInfo::lookupHost(m_attempts[index].server.host, this, [this, index](const QHostInfo& info) {
            m_lookups.removeOne(info.lookupId());
            // A failed lookup leaves the attempt without an address, so resends skip that server.
            if (m_done || info.addresses().isEmpty())
                return;
            // Only the first resolved address is tried.
            m_attempts[index].address = info.addresses().first();
            send(index);
        }));
}

void StunProbe::send(int index)
{
    Attempt& attempt = m_attempts[index];
    if (m_done || !attempt.address)
        return;
    if (!attempt.socket) {
        attempt.socket = new QUdpSocket(this);
        // The socket binds to the address family of the server. If binding fails the address is
        // cleared, so later resends skip this server.
        const bool v6 = attempt.address->protocol() == QAbstractSocket::IPv6Protocol;
        if (!attempt.socket->bind(
                v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4), 0)) {
            attempt.address.reset();
            return;
        }
        connect(attempt.socket, &QUdpSocket::readyRead, this, [this, index] { read(index); });
    }
    // A refused port or an unreachable network only means this server does not answer.
    attempt.socket->writeDatagram(attempt.request, *attempt.address, attempt.server.port);
}

void StunProbe::resendAll()
{
    for (int i = 0; i < m_attempts.size(); ++i)
        send(i);
}

void StunProbe::read(int index)
{
    Attempt& attempt = m_attempts[index];
    while (attempt.socket && attempt.socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = attempt.socket->receiveDatagram();
        // Datagrams that do not answer this request are read and discarded while the socket is
        // drained. The loop returns after finish because finish clears the socket.
        if (!m_done && answers(datagram.data(), attempt.request)) {
            finish(attempt.server.url());
            return;
        }
    }
}

void StunProbe::finish(const QString& url)
{
    if (m_done)
        return;
    m_done = true;
    m_chosen = url;
    m_resend.stop();
    m_deadline.stop();
    // The list is swapped out before aborting, so the member is already empty during the aborts.
    for (int id : std::exchange(m_lookups, {}))
        QHostInfo::abortHostLookup(id);
    for (Attempt& attempt : m_attempts) {
        // deleteLater is used because finish can run inside this socket's readyRead handler.
        // Clearing the pointer ends the read loop and later sends.
        if (attempt.socket)
            attempt.socket->deleteLater();
        attempt.socket = nullptr;
    }
    emit finished(url);
}
