/*
 * Keeps every child process of the bench in a process group of its own, tied to the bench's life,
 * and builds a private Xvfb server and session bus on top of that. leadOwnGroup makes the child a
 * group leader before exec and records its pid in a table of eight atomic slots once it has
 * started; endGroup kills the whole group and frees its slot, and the interrupt handler kills
 * every group still in the table. Both servers report what their clients need, the display number
 * or the bus address, as the first line on their standard output, which firstLine reads.
 */
#include "bench_children.h"

#include <QDeadlineTimer>

#include <array>
#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The groups to end when the bench is interrupted; a slot is 0 when free.
std::array<std::atomic<pid_t>, 8> groups{};

// Claims the first free slot by compare-and-swap, so it cannot clash with the signal handler
// emptying slots at the same time; with all eight slots taken the group is not recorded.
void remember(pid_t group)
{
    for (auto& slot : groups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group))
            return;
    }
}

// Clears every slot that holds this group, leaving other groups' slots alone.
void forget(pid_t group)
{
    for (auto& slot : groups) {
        pid_t expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

// exchange(0) empties each slot as it reads it, so each group is killed once; the negative pid
// addresses the whole group. The default action is then restored and the signal raised again, so
// the bench ends with that signal's usual status.
void onInterrupt(int signalNumber)
{
    for (auto& slot : groups)
        if (const pid_t group = slot.exchange(0))
            ::kill(-group, SIGKILL);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Reads one line the child writes on its standard output, without its end.
QString firstLine(QProcess& process, int timeoutMs)
{
    // The wait is at least 1 ms, so waitForReadyRead is never given 0 or a negative value; the
    // result is an empty string on timeout, on exit, or when no full line came.
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && process.state() == QProcess::Running && !deadline.hasExpired())
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    return process.canReadLine() ? QString::fromLatin1(process.readLine()).trimmed() : QString();
}

} // namespace

void leadOwnGroup(QProcess& process)
{
    // Taken in the parent before the fork, so the child can compare its parent against it.
    const pid_t bench = ::getpid();
    // After setpgid(0, 0) in the child, the group id equals the child's pid, which is why the pid
    // is what gets recorded.
    QObject::connect(&process, &QProcess::started, &process,
                     [&process] { remember(pid_t(process.processId())); });
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([bench] {
        (void)::setpgid(0, 0);
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The bench may have ended before the line above took effect.
        if (::getppid() != bench)
            ::_exit(127);
    });
}

void endGroup(QProcess& process)
{
    const pid_t group = pid_t(process.processId());
    // processId() is 0 for a process that never started; there is no group to end.
    if (group <= 0)
        return;
    ::kill(-group, SIGKILL);
    forget(group);
    process.waitForFinished(5000);
}

void installInterruptHandler()
{
    // One handler serves all three signals.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ::signal(signalNumber, onInterrupt);
}

bool XvfbServer::start(const QList<QSize>& screens, int depth, int timeoutMs)
{
    // Set up before start(), as leadOwnGroup requires.
    leadOwnGroup(m_process);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard error is discarded: standard output carries the display number.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd: the server takes the first free display itself and writes its number
    // once it accepts connections, so two benches never race for a number.
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")};
    // Two screens of 1920x1080 at 24 bits give "-screen 0 1920x1080x24 -screen 1 1920x1080x24".
    for (qsizetype i = 0; i < screens.size(); ++i)
        arguments << QStringLiteral("-screen") << QString::number(i)
                  << QStringLiteral("%1x%2x%3").arg(screens[i].width()).arg(screens[i].height()).arg(depth);
    m_process.start(QStringLiteral("Xvfb"), arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        return false;
    }
    bool isNumber = false;
    const QString number = firstLine(m_process, timeoutMs);
    // The reported line must be a number; "3" becomes the display ":3".
    number.toInt(&isNumber);
    if (!isNumber) {
        m_error = QStringLiteral("Xvfb reported no display");
        stop();
        return false;
    }
    m_display = QLatin1Char(':') + number;
    return true;
}

void XvfbServer::stop()
{
    // Safe to call twice, which the destructor relies on after an explicit stop.
    if (m_process.state() != QProcess::NotRunning)
        endGroup(m_process);
    m_display.clear();
}

bool SessionBus::start(int timeoutMs)
{
    leadOwnGroup(m_process);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // --print-address=1 writes the address on standard output, and --nofork keeps the daemon as
    // the very process QProcess holds, so endGroup reaches it.
    m_process.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                     QStringLiteral("--print-address=1")});
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    m_address = firstLine(m_process, timeoutMs);
    // Without an address the bus is stopped at once and start reports false.
    if (m_address.isEmpty())
        stop();
    return !m_address.isEmpty();
}

void SessionBus::stop()
{
    if (m_process.state() != QProcess::NotRunning)
        endGroup(m_process);
    m_address.clear();
}
