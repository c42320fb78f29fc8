#include "platform/socket/event_socket_backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

EventSocketBackoff::EventSocketBackoff(int minMs, int maxMs, double randomization,
                                       std::function<double()> random)
    : m_min(std::max(0, minMs)), m_max(std::max(0, maxMs)),
      m_randomization(std::clamp(randomization, 0.0, 1.0)), m_random(std::move(random))
{
    if (!m_random)
        m_random = [] { return QRandomGenerator::global()->generateDouble(); };
}

int EventSocketBackoff::next()
{
    // Past 2^31 the cap has long taken over; keep the power from overflowing.
    const int exponent = std::min(m_attempts, 31);
    ++m_attempts;
    double ms = double(m_min) * std::pow(2.0, exponent);
    if (m_randomization > 0) {
        const double r = std::clamp(m_random(), 0.0, 0.999999999);
        const double deviation = std::floor(r * m_randomization * ms);
        // The same draw picks the direction, as Socket.IO does.
        ms = (int(std::floor(r * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    return int(std::clamp(ms, 0.0, double(m_max)));
}
