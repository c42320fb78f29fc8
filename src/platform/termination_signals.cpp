/*
 * Installs one handler for SIGTERM and SIGINT that writes the signal's number as a byte into a
 * non-blocking socket pair, and a QSocketNotifier on the other end that drains the bytes in the
 * event loop and emits received once. The pair's ends and the previous handlers are process-wide
 * globals, so a second watcher is refused while one holds them. The destructor puts the handlers
 * back and closes both ends.
 */
#include "platform/termination_signals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// [0] is written by the handler, [1] read by the notifier. Plain ints: the handler may
// touch nothing else.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[kSignals.size()];

extern "C" void onTerminationSignal(int signalNumber)
{
    // errno is saved and restored because write may change it in the middle of whatever code the
    // signal interrupted.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full buffer already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] != -1) {
        m_error = QStringLiteral("another watcher has the termination signals");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        m_error = systemError("socketpair");
        // Reset, so a later watcher is not refused and the destructor has no ends to close.
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            m_error = systemError("sigaction");
            // Only the handlers already replaced, those before i, are put back.
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_previous[j], nullptr);
            return;
        }
    }
    m_handlersInstalled = true;
    m_active = true;
}

TerminationSignals::~TerminationSignals()
{
    restoreHandlers();
    if (m_notifier) {
        delete m_notifier;
        m_notifier = nullptr;
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void TerminationSignals::restoreHandlers()
{
    if (!m_handlersInstalled)
        return;
    m_handlersInstalled = false;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

void TerminationSignals::readPending()
{
    unsigned char bytes[16];
    int last = 0;
    for (;;) {
        const ssize_t n = ::read(g_pipe[1], bytes, sizeof bytes);
        if (n > 0) {
            // Only the last byte read is kept: a SIGINT and then a SIGTERM that both arrive before
            // the notifier runs report SIGTERM alone.
            last = bytes[n - 1];
            continue;
        }
        // Once the socket is drained, the non-blocking read fails with EAGAIN and the loop ends.
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (last == 0)
        return;
    // From here on a repeated signal ends the program the ordinary way.
    if (m_active) {
        m_active = false;
        restoreHandlers();
        emit received(last);
    }
}
