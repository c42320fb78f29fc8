/*
 * Runs every animation from one table of entries keyed by growing ids, so the table's order is
 * start order. start records an entry and calls onFrame with its first value at once;
 * ensureTicking and scheduleFrame keep a single clock callback pending while any entry moves, and
 * tick derives each value from the time elapsed on the clock, ending finished entries through
 * endNow. The instant switch ends one-shot animations and parks repeating ones at their final
 * value as resting entries, which ticks skip until the switch goes off.
 */
#include "widgets/kit/animation_driver.h"

#include "services/settings/game_speed.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The installed driver, if any; instance falls back to a static one while this is null, and a
// driver clears it when destroyed.
AnimationDriver* g_installed = nullptr;

double displayFrameIntervalMs()
{
    // Only a QGuiApplication has screens; under a plain core application, or with no primary
    // screen, 60 Hz is assumed.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const double rate = screen != nullptr ? screen->refreshRate() : 60.0;
    // Offscreen and virtual screens report odd rates; keep to what displays do.
    return 1000.0 / std::clamp(std::isfinite(rate) && rate > 0 ? rate : 60.0, 30.0, 240.0);
}

QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // One segment from (0,0) to (1,1) with the two given control points.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

} // namespace

qint64 AnimationDuration::resolvedMs() const
{
    // Game-speed durations are scaled when this is called; start calls it once, so a later speed
    // change leaves running animations alone. Negative results become 0.
    return std::max<qint64>(0, followsGameSpeed ? GameSpeed::scaledMs(ms) : ms);
}

AnimationDriver::AnimationDriver(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(&clock), m_frameIntervalMs(displayFrameIntervalMs())
{
}

AnimationDriver::~AnimationDriver()
{
    // Cancels the pending frame so the clock does not call into a destroyed driver.
    if (m_frameCallback != 0)
        m_clock->cancel(m_frameCallback);
    if (g_installed == this)
        g_installed = nullptr;
}

AnimationDriver& AnimationDriver::instance()
{
    if (g_installed != nullptr)
        return *g_installed;
    static AnimationDriver programDriver(Clock::instance());
    return programDriver;
}

AnimationDriver* AnimationDriver::setInstance(AnimationDriver* driver)
{
    AnimationDriver* previous = g_installed;
    g_installed = driver;
    return previous;
}

void AnimationDriver::setFrameIntervalMs(double ms)
{
    m_frameIntervalMs = std::max(1.0, ms);
}

bool AnimationDriver::alive(const Entry& entry) const
{
    // An entry without an owner lives until stopped or ended; one with an owner dies once its
    // QPointer turns null.
    return !entry.hasOwner || !entry.owner.isNull();
}

AnimationDriver::Id AnimationDriver::start(QObject* owner, Animation animation)
{
    const Id id = m_nextId++;
    Entry entry;
    entry.owner = owner;
    entry.hasOwner = owner != nullptr;
    entry.durationMs = animation.duration.resolvedMs();
    entry.startMs = m_clock->nowMs();
    entry.animation = std::move(animation);
    const bool repeats = entry.animation.repeat != AnimationRepeat::Once;
    // In instant mode a repeating animation starts already resting at `to`; a one-shot one still
    // starts at `from` and ends on the first tick.
    entry.resting = m_instant && repeats;
    const double first = entry.resting ? entry.animation.to : entry.animation.from;
    // Copied before the entry moves into the map, because the onFrame call may start or stop
    // animations and change the map.
    auto onFrame = entry.animation.onFrame;
    const QEasingCurve easing = entry.animation.easing;
    m_entries.emplace(id, std::move(entry));
    if (onFrame)
        onFrame(easing.valueForProgress(first));
    // onFrame may have stopped this very animation, so it is looked up again before the timer
    // starts.
    if (m_entries.count(id) != 0 && !m_entries.at(id).resting)
        ensureTicking();
    return id;
}

void AnimationDriver::stop(Id id)
{
    m_entries.erase(id);
}

void AnimationDriver::finish(Id id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    // Repeating animations have no end and dead owners get no callbacks, so both are only dropped.
    if (!alive(it->second) || it->second.animation.repeat != AnimationRepeat::Once) {
        m_entries.erase(it);
        return;
    }
    endNow(id);
}

bool AnimationDriver::isRunning(Id id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && alive(it->second);
}

int AnimationDriver::runningCount() const
{
    // Entries whose owner is gone stay in the map until a tick or an instant pass erases them, so
    // they are filtered out here.
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [this](const auto& item) { return alive(item.second); }));
}

void AnimationDriver::endNow(Id id)
{
    // Callers look the id up first; it must be present.
    auto it = m_entries.find(id);
    // The entry goes before its callbacks run, so they may start or stop anything.
    Animation animation = std::move(it->second.animation);
    m_entries.erase(it);
    if (animation.onFrame)
        animation.onFrame(animation.easing.valueForProgress(animation.to));
    if (animation.onEnd)
        animation.onEnd();
}

void AnimationDriver::setInstant(bool instant)
{
    if (instant == m_instant)
        return;
    m_instant = instant;
    if (!instant) {
        const qint64 now = m_clock->nowMs();
        for (auto& [id, entry] : m_entries) {
            if (entry.resting) {
                entry.resting = false;
                // A resting entry starts a fresh cycle from now, so it resumes at `from` rather
                // than jumping by the time it rested.
                entry.startMs = now;
            }
        }
        if (!m_entries.empty())
            ensureTicking();
        return;
    }
    // End everything that has an end, including what those ends start, in start order. A
    // chain that keeps restarting itself ends on the frames that follow instead.
    for (int pass = 0; pass < 64; ++pass) {
        std::vector<Id> ids;
        for (const auto& [id, entry] : m_entries) {
            if (!entry.resting)
                ids.push_back(id);
        }
        if (ids.empty())
            break;
        for (const Id id : ids) {
            auto it = m_entries.find(id);
            if (it == m_entries.end())
                continue;
            Entry& entry = it->second;
            if (!alive(entry)) {
                m_entries.erase(it);
            } else if (entry.animation.repeat != AnimationRepeat::Once) {
                entry.resting = true;
                // Parked at `to`, a repeating entry gets one final-value frame and then no calls
                // while it rests.
                if (entry.animation.onFrame)
                    entry.animation.onFrame(entry.animation.easing.valueForProgress(entry.animation.to));
            } else {
                endNow(id);
            }
        }
    }
    const bool moving = std::any_of(m_entries.begin(), m_entries.end(),
                                    [](const auto& item) { return !item.second.resting; });
    // With nothing moving, the pending frame is cancelled and the timer stops.
    if (!moving && m_frameCallback != 0) {
        m_clock->cancel(m_frameCallback);
        m_frameCallback = 0;
    }
}

double AnimationDriver::rawProgress(const Entry& entry, qint64 now, bool* done) const
{
    const Animation& a = entry.animation;
    // Clamped at 0 in case the clock reads earlier than the start.
    const qint64 elapsed = std::max<qint64>(0, now - entry.startMs);
    *done = false;
    // A zero duration ends a one-shot at once; a repeating one stays at `to` on every frame.
    if (entry.durationMs <= 0) {
        *done = a.repeat == AnimationRepeat::Once;
        return a.to;
    }
    const double cycles = double(elapsed) / double(entry.durationMs);
    if (a.repeat == AnimationRepeat::Once) {
        if (cycles >= 1.0) {
            *done = true;
            return a.to;
        }
        // Example: from 0.8 to 1 over 500 ms, at 250 ms cycles is 0.5 and the raw progress 0.9;
        // the caller applies the easing.
        return a.from + (a.to - a.from) * cycles;
    }
    const double whole = std::floor(cycles);
    double phase = cycles - whole;
    // PingPong runs backwards on odd cycles: at 1.25 cycles the whole part is 1, so the phase
    // becomes 0.75.
    if (a.repeat == AnimationRepeat::PingPong && std::fmod(whole, 2.0) != 0.0)
        phase = 1.0 - phase;
    return a.from + (a.to - a.from) * phase;
}

void AnimationDriver::ensureTicking()
{
    if (m_frameCallback != 0)
        return;
    // In instant mode the first frame is due now, otherwise one interval from now.
    m_nextFrameDue = double(m_clock->nowMs()) + (m_instant ? 0.0 : m_frameIntervalMs);
    scheduleFrame();
}

void AnimationDriver::scheduleFrame()
{
    const qint64 now = m_clock->nowMs();
    // The delay rounds up and is never negative: 16.67 ms to go becomes a 17 ms call.
    const qint64 delay = std::max<qint64>(0, qint64(std::ceil(m_nextFrameDue - double(now))));
    m_frameCallback = m_clock->callAfter(delay, this, [this] {
        // Cleared before tick, so tick sees no frame pending and may schedule the next one.
        m_frameCallback = 0;
        tick();
    });
}

void AnimationDriver::tick()
{
    const qint64 now = m_clock->nowMs();
    emit frameStarting(now);
    // The ids are taken first because callbacks may add or erase entries; erased ones are skipped,
    // and ones started during this tick wait for the next.
    std::vector<Id> ids;
    ids.reserve(m_entries.size());
    for (const auto& [id, entry] : m_entries)
        ids.push_back(id);
    for (const Id id : ids) {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        Entry& entry = it->second;
        if (!alive(entry)) {
            m_entries.erase(it);
            continue;
        }
        if (entry.resting)
            continue;
        if (m_instant && entry.animation.repeat != AnimationRepeat::Once) {
            entry.resting = true;
            if (entry.animation.onFrame)
                entry.animation.onFrame(entry.animation.easing.valueForProgress(entry.animation.to));
            continue;
        }
        bool done = false;
        const double raw = m_instant ? entry.animation.to : rawProgress(entry, now, &done);
        if (m_instant || done) {
            endNow(id);
            continue;
        }
        if (entry.animation.onFrame) {
            // A copy: the callback may stop this very animation.
            const auto onFrame = entry.animation.onFrame;
            onFrame(entry.animation.easing.valueForProgress(raw));
        }
    }
    const bool moving = std::any_of(m_entries.begin(), m_entries.end(), [this](const auto& item) {
        return alive(item.second) && !item.second.resting;
    });
    // A callback that started an animation may already have scheduled the next frame through
    // ensureTicking, so it is not scheduled twice.
    if (moving && m_frameCallback == 0) {
        // Keep the display's rhythm; after a long frame, skip the frames that were missed.
        m_nextFrameDue += m_frameIntervalMs;
        if (m_nextFrameDue < double(now))
            m_nextFrameDue = double(now) + m_frameIntervalMs;
        // In instant mode the next tick comes without delay.
        if (m_instant)
            m_nextFrameDue = double(now);
        scheduleFrame();
    }
    emit frameFinished(now);
}

namespace Curves {
QEasingCurve linear()
{
    return QEasingCurve(QEasingCurve::Linear);
}
QEasingCurve easeIn()
{
    return bezier(0.42, 0.0, 1.0, 1.0);
}
QEasingCurve easeOut()
{
    return bezier(0.0, 0.0, 0.58, 1.0);
}
QEasingCurve easeInOut()
{
    return bezier(0.42, 0.0, 0.58, 1.0);
}
QEasingCurve easeInCubic()
{
    return bezier(0.55, 0.055, 0.675, 0.19);
}
QEasingCurve easeOutCubic()
{
    return bezier(0.215, 0.61, 0.355, 1.0);
}
QEasingCurve easeInOutCubic()
{
    return bezier(0.645, 0.045, 0.355, 1.0);
}
QEasingCurve easeOutBack()
{
    return bezier(0.175, 0.885, 0.32, 1.275);
}
QEasingCurve elasticOut()
{
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(0.4);
    return curve;
}
} // namespace Curves

TweenSequence::TweenSequence(std::initializer_list<Segment> segments) : m_segments(segments)
{
    // Negative weights count as 0, here and in at.
    for (const Segment& s : m_segments)
        m_total += std::max(0.0, s.weight);
}

double TweenSequence::at(double t) const
{
    if (m_segments.isEmpty())
        return 0.0;
    // With no positive weight the sequence sits at the last segment's end.
    if (m_total <= 0)
        return m_segments.last().end;
    const double position = std::clamp(t, 0.0, 1.0) * m_total;
    double start = 0;
    for (const Segment& s : m_segments) {
        const double weight = std::max(0.0, s.weight);
        const double stop = start + weight;
        // The last segment also takes the final position, so t = 1 ends at its `end`; a
        // zero-weight segment jumps straight to its end.
        if (position < stop || &s == &m_segments.last()) {
            const double local = weight > 0 ? std::clamp((position - start) / weight, 0.0, 1.0) : 1.0;
            return s.begin + (s.end - s.begin) * s.curve.valueForProgress(local);
        }
        start = stop;
    }
    return m_segments.last().end;
}
