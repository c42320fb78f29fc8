#pragma once
// A manual clock with an animation driver over it, both installed for the lifetime of the
// object, so a test moves every timer and every animation by advancing one clock.

#include "platform/clock.h"
#include "widgets/kit/animation_driver.h"

namespace widgets_test {

class ManualAnimationTime {
public:
    ManualClock clock; // first: everything below is built over it

    explicit ManualAnimationTime(double frameIntervalMs = 1000.0 / 60.0)
        : m_previousClock(Clock::setInstance(&clock)), m_driver(clock),
          m_previousDriver(AnimationDriver::setInstance(&m_driver))
    {
        m_driver.setFrameIntervalMs(frameIntervalMs);
    }
    ~ManualAnimationTime()
    {
        AnimationDriver::setInstance(m_previousDriver);
        Clock::setInstance(m_previousClock);
    }
    ManualAnimationTime(const ManualAnimationTime&) = delete;
    ManualAnimationTime& operator=(const ManualAnimationTime&) = delete;

    AnimationDriver& driver() { return m_driver; }
    void advance(qint64 ms) { clock.advance(ms); }
    // Runs the clock until nothing is scheduled any more (at most `limitMs` ahead).
    void runOut(qint64 limitMs = 60000)
    {
        const qint64 end = clock.nowMs() + limitMs;
        while (clock.msUntilNext() >= 0 && clock.nowMs() + clock.msUntilNext() <= end)
            clock.advanceToNext();
    }

private:
    Clock* m_previousClock;
    AnimationDriver m_driver;
    AnimationDriver* m_previousDriver;
};

} // namespace widgets_test
