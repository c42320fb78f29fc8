/*
 * Reads the names of this process's threads from /proc/self/task and polls them until named
 * threads are gone. systemThreadName cuts a name to the 15 bytes the system keeps, so that
 * waitUntilThreadsGone compares like with like.
 */
#include "platform/process_threads.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace {
// The system keeps 16 bytes of a thread's name, with the closing zero.
constexpr int kSystemNameBytes = 15;
} // namespace

QStringList processThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread that ended since the listing has no file left to read.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        QByteArray name = comm.readAll();
        // The comm file ends its name with a newline.
        if (name.endsWith('\n'))
            name.chop(1);
        names << QString::fromUtf8(name);
    }
    return names;
}

QString systemThreadName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    // "ReleasesWorkerThread" (20 bytes) becomes "ReleasesWorkerT".
    if (bytes.size() > kSystemNameBytes)
        bytes.truncate(kSystemNameBytes);
    return QString::fromUtf8(bytes);
}

bool waitUntilThreadsGone(const QStringList& names, int timeoutMs)
{
    QStringList wanted;
    for (const QString& name : names)
        wanted << systemThreadName(name);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QStringList running = processThreadNames();
        const bool any = std::any_of(wanted.cbegin(), wanted.cend(),
                                     [&](const QString& name) { return running.contains(name); });
        // The list is checked before the deadline, so even a limit of 0 looks once.
        if (!any)
            return true;
        if (deadline.hasExpired())
            return false;
        // Polls every 500 microseconds until the deadline.
        QThread::usleep(500);
    }
}
