#pragma once
// The one driver of every animation on screen.
//
// An animation is a duration, an easing, a callback per frame and a callback at the end.
// Its value comes from the time elapsed on one clock (`Clock`, so tests drive it with a
// `ManualClock`), never from a count of ticks, so a slow frame makes the motion jump ahead
// instead of lagging behind. Frames come from one timer at the display's rate, which runs
// only while something moves.
//
// `setInstant(true)` ends every running animation at once and makes new ones end on their
// first frame: screenshots and tests of a settled table, and reduced motion.
//
//     AnimationDriver::instance().start(this, {
//         .duration = AnimationDuration::gameSpeed(1400),   // follows the game speed
//         .easing = Curves::easeOutBack(),
//         .onFrame = [this](double v) { m_scale = v; update(); },
//         .onEnd = [this] { emit done(); },
//     });
//
// Everything runs on the UI thread. Callbacks may start, stop or finish animations (also
// their own) and may delete their owner; an animation whose owner is gone is dropped
// without further callbacks.

#include "platform/clock.h"

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

// How long an animation runs. Durations that the game speed scales (the turn banner, the
// dice, the score badge, the activation replay) are resolved through `GameSpeed::scaledMs`
// when the animation starts; card flights and the small pulses run in plain time.
struct AnimationDuration {
    qint64 ms = 0;
    bool followsGameSpeed = false;

    static constexpr AnimationDuration plain(qint64 ms) { return {ms, false}; }
    static constexpr AnimationDuration gameSpeed(qint64 ms) { return {ms, true}; }
    // Milliseconds this duration lasts now (0 or more).
    qint64 resolvedMs() const;
};

enum class AnimationRepeat {
    Once,     // from `from` to `to`, then the end callback
    Loop,     // from `from` to `to`, again and again
    PingPong, // from `from` to `to` and back, again and again
};

struct Animation {
    AnimationDuration duration;
    QEasingCurve easing{QEasingCurve::Linear};
    // The eased value of the progress, called on every frame (and with the final value
    // just before onEnd).
    std::function<void(double value)> onFrame;
    // Once, after the last frame of an animation that repeats `once`; never for one that
    // was stopped or whose owner went away.
    std::function<void()> onEnd;
    // The progress runs from `from` to `to` (0..1 by default; 0.8..1 runs the last fifth)
    // over the whole duration.
    double from = 0.0;
    double to = 1.0;
    AnimationRepeat repeat = AnimationRepeat::Once;
};

class AnimationDriver : public QObject {
    Q_OBJECT
public:
    using Id = quint64;

    explicit AnimationDriver(Clock& clock, QObject* parent = nullptr);
    ~AnimationDriver() override;

    // The driver of the program: the installed one, else one over `Clock::instance()` made
    // on first use.
    static AnimationDriver& instance();
    // Installs `driver` (nullptr goes back to the program's own); returns the previous one.
    static AnimationDriver* setInstance(AnimationDriver* driver);

    // Starts an animation owned by `owner` (none: owned by nobody). Calls onFrame with the
    // starting value at once, then on every frame. Returns an id that stays unique.
    Id start(QObject* owner, Animation animation);
    // Drops an animation without calling anything. Unknown ids are ignored.
    void stop(Id id);
    // Jumps an animation to its end now: onFrame with the final value, then onEnd. A
    // repeating animation is only dropped.
    void finish(Id id);
    bool isRunning(Id id) const;

    // The global switch: on, every running animation ends at once and every new one ends on
    // its first frame; repeating ones show their final value and wait. Off again, repeating
    // ones go on from where they rest.
    void setInstant(bool instant);
    bool instant() const { return m_instant; }

    // Animations registered and alive (their owner still exists).
    int runningCount() const;
    // Whether the frame timer runs (only while something moves).
    bool isTicking() const { return m_frameCallback != 0; }
    // Milliseconds between frames.
    double frameIntervalMs() const { return m_frameIntervalMs; }
    void setFrameIntervalMs(double ms);
    Clock& clock() const { return *m_clock; }

signals:
    // Around the callbacks of one frame, for frame timing.
    void frameStarting(qint64 nowMs);
    void frameFinished(qint64 nowMs);

private:
    struct Entry {
        QPointer<QObject> owner;
        bool hasOwner = false;
        Animation animation;
        qint64 durationMs = 0;
        qint64 startMs = 0;
        bool resting = false; // a repeating animation parked by the switch
    };
    bool alive(const Entry& entry) const;
    double rawProgress(const Entry& entry, qint64 now, bool* done) const;
    void ensureTicking();
    void scheduleFrame();
    void tick();
    void endNow(Id id);

    Clock* m_clock;
    std::map<Id, Entry> m_entries; // ids grow, so this is start order
    Id m_nextId = 1;
    bool m_instant = false;
    double m_frameIntervalMs = 1000.0 / 60.0;
    double m_nextFrameDue = 0;
    Clock::CallbackId m_frameCallback = 0;
};

// The named curves of the table's motion, the same everywhere they are named: cubic Bézier
// curves of the usual CSS and design-tool definitions.
namespace Curves {
QEasingCurve linear();
QEasingCurve easeIn();
QEasingCurve easeOut();
QEasingCurve easeInOut();
QEasingCurve easeInCubic();
QEasingCurve easeOutCubic();
QEasingCurve easeInOutCubic();
QEasingCurve easeOutBack(); // overshoots 1 briefly
QEasingCurve elasticOut();
} // namespace Curves

// A value made of segments over one animation's progress 0..1: each segment goes from its
// `begin` to its `end` over a share of the run given by its weight, through its own curve.
//
//     TweenSequence scale{{0.3, 1.5, 25, Curves::easeOutBack()}, {1.5, 1.0, 20, Curves::easeOut()},
//                         {1.0, 0.8, 55}};
//     scale.at(0.1);
class TweenSequence {
public:
    struct Segment {
        double begin = 0;
        double end = 0;
        double weight = 1;
        QEasingCurve curve{QEasingCurve::Linear};
    };
    TweenSequence() = default;
    TweenSequence(std::initializer_list<Segment> segments);
    // The value at progress t (clamped to 0..1).
    double at(double t) const;

private:
    QList<Segment> m_segments;
    double m_total = 0;
};
