#pragma once

#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>

// The bench's child processes (the X server, the session bus, the program) each lead a
// process group of their own, which the kernel ends with SIGKILL when the bench dies and the
// bench ends when it is interrupted (SIGINT, SIGTERM, SIGHUP) or done: nothing they start
// (heaptrack's own children, a bus-activated service) outlives the bench.

// Call before QProcess::start(), from the main thread.
void leadOwnGroup(QProcess& process);
// Ends the group of a started process (SIGKILL) and waits for its leader.
void endGroup(QProcess& process);
// Ends every group still registered, from the signal handler too.
void installInterruptHandler();

// An X server of its own: Xvfb on the first free display, no TCP.
class XvfbServer {
public:
    ~XvfbServer() { stop(); }
    // Starts it with one screen of `size` at `depth` bits; false (and errorText) when it
    // did not report its display within the time.
    bool start(QSize size, int depth, int timeoutMs = 10000)
    {
        return start(QList<QSize>{size}, depth, timeoutMs);
    }
    // Several X screens (:N.0, :N.1 ...), each a desktop of its own.
    bool start(const QList<QSize>& screens, int depth, int timeoutMs = 10000);
    void stop();
    QString display() const { return m_display; }
    QString errorText() const { return m_error; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};

// A session bus of its own, as every desktop has: without one, the bus library would start
// one through the X display, and that one would outlive the program.
class SessionBus {
public:
    ~SessionBus() { stop(); }
    bool start(int timeoutMs = 10000);
    void stop();
    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
};
