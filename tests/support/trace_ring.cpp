/*
 * Keeps recent log lines in one process-wide ring. The first ring built takes the shared slot,
 * turns on debug output for the trace category and puts its handler in front of the previous one.
 * Each message is then stamped with the ring's age and stored under the mutex, and the oldest line
 * is dropped past capacity. Trace lines stop in the ring; every other message goes on to the
 * previous handler, or to stderr. The destructor undoes all three steps, and printIfFailed prints
 * a copy of the ring only when the current test failed.
 */
#include "support/trace_ring.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
constexpr char kTraceCategory[] = "vendral.eventsocket.trace";
std::atomic<TraceRing*> s_ring{nullptr};
} // namespace

TraceRing::TraceRing(qsizetype capacity) : m_capacity(capacity)
{
    TraceRing* none = nullptr;
    // A ring that loses the slot keeps m_installed false, so its destructor and printIfFailed do
    // nothing.
    if (!s_ring.compare_exchange_strong(none, this))
        return;
    m_installed = true;
    m_age.start();
    QLoggingCategory::setFilterRules(QStringLiteral("vendral.eventsocket.trace.debug=true"));
    m_previous = qInstallMessageHandler(&TraceRing::handle);
}

TraceRing::~TraceRing()
{
    if (!m_installed)
        return;
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    // The slot is freed only after the old handler is back, so handle no longer reaches this ring.
    s_ring = nullptr;
}

void TraceRing::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    TraceRing* ring = s_ring.load();
    if (!ring)
        return;
    ring->keep(context, message);
    // The category name is compared by content, because the context only carries a C string.
    const bool trace = context.category && std::strcmp(context.category, kTraceCategory) == 0;
    if (trace)
        return;
    if (ring->m_previous)
        ring->m_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void TraceRing::keep(const QMessageLogContext& context, const QString& message)
{
    const bool trace = context.category && std::strcmp(context.category, kTraceCategory) == 0;
    // A trace line at 1234 ms reads "  1234 ms text"; any other message reads "  1234 ms | text".
    // The elapsed time is padded to six characters.
    const QString line = QStringLiteral("%1 ms %2%3")
                             .arg(m_age.elapsed(), 6)
                             .arg(trace ? QString() : QStringLiteral("| "), message);
    QMutexLocker lock(&m_mutex);
    m_lines.append(line);
    // With capacity 600, the 601st line pushes out the oldest, and m_dropped counts every line
    // lost this way.
    if (m_lines.size() > m_capacity) {
        m_lines.removeFirst();
        ++m_dropped;
    }
}

QStringList TraceRing::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void TraceRing::printIfFailed() const
{
    if (!m_installed || !QTest::currentTestFailed())
        return;
    QStringList kept;
    qsizetype dropped = 0;
    {
        QMutexLocker lock(&m_mutex);
        kept = m_lines;
        dropped = m_dropped;
    }
    std::fprintf(
        stderr,
        "--- the last %lld lines of the log and the event socket's trace (%lld before them left out)\n",
        qlonglong(kept.size()), qlonglong(dropped));
    for (const QString& line : kept)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fprintf(stderr, "--- end of the trace\n");
    std::fflush(stderr);
}
