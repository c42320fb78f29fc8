#include "support/heap_bytes.h"

#include <malloc.h>

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count of live bytes (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

qint64 liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Small blocks in the arenas and the large ones mapped on their own.
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

HeapPeakSampler::HeapPeakSampler() : m_base(liveHeapBytes()), m_peak(m_base)
{
    m_timer.setInterval(2);
    connect(&m_timer, &QTimer::timeout, this, &HeapPeakSampler::sample);
    m_timer.start();
}

void HeapPeakSampler::sample()
{
    m_peak = std::max(m_peak, liveHeapBytes());
}
