#pragma once
// Socket.IO's reconnection backoff: the n-th delay (n from 0) is
// min * 2^n, moved by up to +/- randomization of itself, capped at max.

#include <QtGlobal>

#include <functional>

class EventSocketBackoff {
public:
    EventSocketBackoff(int minMs, int maxMs, double randomization, std::function<double()> random = {});

    // The next delay; counts one attempt.
    int next();
    int attempts() const { return m_attempts; }
    void reset() { m_attempts = 0; }

private:
    int m_min;
    int m_max;
    double m_randomization;
    std::function<double()> m_random;
    int m_attempts = 0;
};
