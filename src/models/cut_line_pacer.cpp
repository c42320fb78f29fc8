/*
 * Decides for each cut kind whether a line is written now or only counted, from when that kind was
 * last written.
 */
#include "models/cut_line_pacer.h"

std::optional<QString> CutLinePacer::pass(const QString& kind, const QString& line, qint64 nowMs)
{
    auto found = m_kinds.find(kind);
    // With a 10 000 ms period and a write at 0, a call at 9 999 is counted and one at 10 000 is
    // written.
    if (found != m_kinds.end() && nowMs - found->writtenAtMs < m_periodMs) {
        ++found->held;
        return std::nullopt;
    }
    const int held = found != m_kinds.end() ? found->held : 0;
    if (found == m_kinds.end()) {
        // At 256 kinds, all kinds are forgotten along with their held counts.
        if (m_kinds.size() >= kMaxKinds)
            m_kinds.clear();
        found = m_kinds.insert(kind, {});
    }
    *found = Kind{nowMs, 0};
    if (held == 0)
        return line;
    return held == 1 ? QStringLiteral("%1 (once more since the last such line)").arg(line)
                     : QStringLiteral("%1 (%2 more times since the last such line)").arg(line).arg(held);
}
