#pragma once
// Keeps the last lines of the log while it lives, the event socket's wire trace
// included (requests sent and finished, transports tried, attempts), and prints
// them when the running test has failed: a race met once in many runs leaves
// its steps behind. The trace itself is not printed otherwise; every other line
// still goes where it went before.
//
// One ring at a time; a second one made while the first lives keeps nothing.

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

class TraceRing {
public:
    explicit TraceRing(qsizetype capacity = 600);
    ~TraceRing();
    TraceRing(const TraceRing&) = delete;
    TraceRing& operator=(const TraceRing&) = delete;

    // The kept lines, oldest first, each with its time since the ring began.
    QStringList lines() const;
    // Prints the kept lines to stderr when the current test has failed.
    void printIfFailed() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void keep(const QMessageLogContext& context, const QString& message);

    const qsizetype m_capacity;
    bool m_installed = false;
    QtMessageHandler m_previous = nullptr;
    QElapsedTimer m_age;
    mutable QMutex m_mutex;
    QStringList m_lines;
    qsizetype m_dropped = 0;
};
