/*
 * Writes each new line to the sink at once and only counts exact repeats of the last one; flush
 * writes that count as one line, and it runs when a different line arrives, when the single-shot
 * period timer fires, and on destruction.
 */
#include "platform/socket/repeated_line_log.h"

#include <QDebug>

RepeatedLineLog::RepeatedLineLog(Sink sink, int periodMs, QObject* parent)
    : QObject(parent), m_sink(std::move(sink))
{
    if (!m_sink)
        m_sink = [](const QString& line) { qWarning().noquote() << line; };
    m_period.setSingleShot(true);
    m_period.setInterval(periodMs);
    // Once the period is over, the same line is news again: it is written, not counted.
    connect(&m_period, &QTimer::timeout, this, [this] {
        flush();
        m_hasLast = false;
    });
}

RepeatedLineLog::~RepeatedLineLog()
{
    flush();
}

void RepeatedLineLog::write(const QString& line)
{
    if (m_hasLast && line == m_last) {
        ++m_repeats;
        // Started only when idle, so the period runs from the first repeat of a burst, not from
        // the latest one.
        if (!m_period.isActive())
            m_period.start();
        return;
    }
    flush();
    m_period.stop();
    m_last = line;
    m_hasLast = true;
    m_sink(line);
}

void RepeatedLineLog::flush()
{
    if (m_repeats == 0)
        return;
    const int repeats = std::exchange(m_repeats, 0);
    m_sink(repeats == 1 ? QStringLiteral("%1 (once more)").arg(m_last)
                        : QStringLiteral("%1 (%2 more times)").arg(m_last).arg(repeats));
}
