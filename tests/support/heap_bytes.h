#pragma once

#include <QObject>
#include <QTimer>

// Bytes the program holds on its heap right now: live allocations only, so memory that has
// been freed counts for nothing, whether the allocator keeps it or AddressSanitizer holds it
// in quarantine.
qint64 liveHeapBytes();

// The most the heap held while it ran, sampled every 2 ms of the event loop from construction.
class HeapPeakSampler : public QObject {
public:
    HeapPeakSampler();
    // Bytes above what was live at construction.
    qint64 peakGrowth() const { return m_peak - m_base; }

private:
    void sample();

    QTimer m_timer;
    qint64 m_base = 0;
    qint64 m_peak = 0;
};
