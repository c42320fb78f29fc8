/*
 * Tests an animation driver that advances animations on a manual clock. Each test starts
 * animations through the driver owned by ManualAnimationTime, advances that clock in fixed frame
 * steps, and checks the values and end counts recorded into a Trace by the traced helper.
 * GameSpeed is global state that game-speed durations read, so it is reset around every test. The
 * last tests check the easing curves and TweenSequence directly, without a driver.
 */
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "widgets/kit/animation_driver.h"

#include <QtTest>

#include <memory>
#include <vector>

using widgets_test::ManualAnimationTime;

namespace {

// What one animation reported: every frame's value and the time it came, and its ends.
struct Trace {
    // One entry per onFrame call, in call order, so values[i] and times[i] describe the same
    // frame.
    std::vector<double> values;
    std::vector<qint64> times;
    // Counts onEnd calls, so tests can tell an animation that finished from one that was stopped
    // or dropped.
    int ends = 0;
};

// Builds an Animation that records into the shared Trace. The Trace is captured by shared_ptr, so
// it stays alive as long as the animation's callbacks do, but the clock is captured by reference
// and must outlive the animation.
Animation traced(const std::shared_ptr<Trace>& trace, Clock& clock, AnimationDuration duration,
                 AnimationRepeat repeat = AnimationRepeat::Once)
{
    Animation a;
    a.duration = duration;
    a.repeat = repeat;
    a.onFrame = [trace, &clock](double v) {
        trace->values.push_back(v);
        trace->times.push_back(clock.nowMs());
    };
    a.onEnd = [trace] { ++trace->ends; };
    return a;
}

} // namespace

class TestAnimationDriver : public QObject {
    Q_OBJECT

private slots:
    // GameSpeed settings are process-wide, and a row that sets a room factor would otherwise
    // change the resolved durations of later tests.
    void init() { GameSpeed::resetForTesting(); }
    void cleanup() { GameSpeed::resetForTesting(); }

    // The value is elapsed time over duration whatever the frame rate, so a slow display
    // (or a slow frame) jumps ahead instead of stretching the motion.
    void valueFollowsElapsedTime_data()
    {
        QTest::addColumn<double>("frameMs");
        QTest::newRow("60 Hz") << 1000.0 / 60.0;
        QTest::newRow("144 Hz") << 1000.0 / 144.0;
        QTest::newRow("25 fps") << 40.0;
        QTest::newRow("one frame in 70 ms") << 70.0;
    }
    void valueFollowsElapsedTime()
    {
        QFETCH(double, frameMs);
        ManualAnimationTime time(frameMs);
        auto trace = std::make_shared<Trace>();
        // Starting emits one frame at once with value 0, before any time passes.
        time.driver().start(nullptr, traced(trace, time.clock, AnimationDuration::plain(200)));
        QCOMPARE(trace->values.size(), size_t(1));
        QCOMPARE(trace->values.front(), 0.0);
        // At 199 ms no frame has reached the 200 ms end yet. For 70 ms frames, the recorded times
        // are 0, 70 and 140, giving values 0, 0.35 and 0.7.
        time.advance(199);
        for (size_t i = 0; i < trace->values.size(); ++i)
            QCOMPARE(trace->values[i], double(trace->times[i]) / 200.0);
        QCOMPARE(trace->ends, 0);
        // For 70 ms frames the next frame lands at 210. That is past 200, so the value is clamped
        // to 1.0 and onEnd fires once.
        time.advance(100);
        QCOMPARE(trace->values.back(), 1.0);
        QCOMPARE(trace->ends, 1);
        // The last frame is the first one at or after the end, never later.
        QVERIFY(trace->times.back() >= 200 && trace->times.back() < 200 + qint64(frameMs) + 1);
    }

    void framesStopWhenNothingMoves()
    {
        ManualAnimationTime time;
        QVERIFY(!time.driver().isTicking());
        auto trace = std::make_shared<Trace>();
        time.driver().start(nullptr, traced(trace, time.clock, AnimationDuration::plain(50)));
        QVERIFY(time.driver().isTicking());
        // Both animations share a single frame timer, so starting a second one must not add a
        // pending timer.
        QCOMPARE(time.clock.pendingCount(), 1); // one frame timer, whatever runs
        time.driver().start(nullptr,
                            traced(std::make_shared<Trace>(), time.clock, AnimationDuration::plain(80)));
        QCOMPARE(time.clock.pendingCount(), 1);
        // The 50 ms and 80 ms animations both end within 100 ms. The timer is then released
        // instead of ticking idly.
        time.advance(100);
        QVERIFY(!time.driver().isTicking());
        QCOMPARE(time.clock.pendingCount(), 0);
        QCOMPARE(time.driver().runningCount(), 0);
        QCOMPARE(trace->ends, 1);
    }

    void durationsFollowTheGameSpeedOnlyWhenAsked_data()
    {
        QTest::addColumn<double>("roomFactor");
        QTest::addColumn<bool>("followsSpeed");
        QTest::addColumn<qint64>("expectedMs");
        // gameSpeed(2000) scales by the room factor while room speed is active: 2000 * 0.4 = 800
        // ms. plain(2000) ignores the factor.
        QTest::newRow("banner at 0.4") << 0.4 << true << qint64(800);
        QTest::newRow("banner at 1.0") << 1.0 << true << qint64(2000);
        QTest::newRow("pulse at 0.4") << 0.4 << false << qint64(2000);
    }
    void durationsFollowTheGameSpeedOnlyWhenAsked()
    {
        QFETCH(double, roomFactor);
        QFETCH(bool, followsSpeed);
        QFETCH(qint64, expectedMs);
        GameSpeed::setRoom(roomFactor);
        GameSpeed::setRoomSpeedActive(true);
        ManualAnimationTime time(10);
        auto trace = std::make_shared<Trace>();
        const AnimationDuration d =
            followsSpeed ? AnimationDuration::gameSpeed(2000) : AnimationDuration::plain(2000);
        QCOMPARE(d.resolvedMs(), expectedMs);
        time.driver().start(nullptr, traced(trace, time.clock, d));
        // With 10 ms frames, 799 ms has no frame at or past the resolved duration. The following
        // 10 ms reaches 809 ≥ 800, which ends the animation.
        time.advance(expectedMs - 1);
        QCOMPARE(trace->ends, 0);
        time.advance(10);
        QCOMPARE(trace->ends, 1);
    }

    void easingShapesTheValue()
    {
        ManualAnimationTime time(25);
        auto trace = std::make_shared<Trace>();
        Animation a = traced(trace, time.clock, AnimationDuration::plain(100));
        a.easing = Curves::easeOutBack();
        time.driver().start(nullptr, std::move(a));
        // With 25 ms frames the values are taken at 0, 25, 50, 75 and 100 ms, which is why five
        // values are expected.
        time.advance(100);
        // Frames at 25, 50, 75 and the end at 100.
        QCOMPARE(trace->values.size(), size_t(5));
        for (int i = 1; i < 4; ++i)
            QCOMPARE(trace->values[size_t(i)], Curves::easeOutBack().valueForProgress(i * 0.25));
        // easeOutBack overshoots, so at least one recorded value exceeds 1. The final value still
        // settles at exactly 1.0.
        QVERIFY(*std::max_element(trace->values.begin(), trace->values.end()) > 1.0);
        QCOMPARE(trace->values.back(), 1.0);
    }

    void rangeAndRepeats_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<double>("expected");
        const int loop = int(AnimationRepeat::Loop);
        const int pingPong = int(AnimationRepeat::PingPong);
        // The value is from + (to - from) * progress, here 0.5 + 0.3 * progress. At 50 ms of a 100
        // ms pass, progress is 0.5, giving 0.65.
        QTest::newRow("loop, first pass") << loop << qint64(50) << 0.65;
        QTest::newRow("loop, jumps back") << loop << qint64(150) << 0.65;
        // Ping-pong runs its second pass backwards. At 150 ms, progress is 1 - 0.5 = 0.5, so the
        // value is again 0.65. At 175 ms it is 1 - 0.75 = 0.25, giving 0.575.
        QTest::newRow("ping-pong, back half") << pingPong << qint64(150) << 0.65;
        QTest::newRow("ping-pong, going back") << pingPong << qint64(175) << 0.575;
        // Loop restarts from `from`, so at 175 ms progress is 0.75 and the value is 0.5 + 0.3 *
        // 0.75 = 0.725.
        QTest::newRow("loop, second pass") << loop << qint64(175) << 0.725;
    }
    // The waiting die runs 0.5..0.8 over and over; each pass takes the whole duration.
    void rangeAndRepeats()
    {
        QFETCH(int, repeat);
        QFETCH(qint64, at);
        QFETCH(double, expected);
        ManualAnimationTime time(25);
        auto trace = std::make_shared<Trace>();
        Animation a = traced(trace, time.clock, AnimationDuration::plain(100), AnimationRepeat(repeat));
        a.from = 0.5;
        a.to = 0.8;
        const auto id = time.driver().start(nullptr, std::move(a));
        QCOMPARE(trace->values.front(), 0.5);
        time.advance(at);
        QVERIFY(qAbs(trace->values.back() - expected) < 1e-9);
        // Repeating animations never end on their own. Only stop removes them, after which the
        // timer goes idle.
        QCOMPARE(trace->ends, 0);
        QVERIFY(time.driver().isRunning(id));
        time.driver().stop(id);
        time.advance(100);
        QVERIFY(!time.driver().isTicking());
    }

    void instantSwitchEndsEverythingAtOnce()
    {
        ManualAnimationTime time;
        auto running = std::make_shared<Trace>();
        auto glow = std::make_shared<Trace>();
        auto chained = std::make_shared<Trace>();
        Animation first = traced(running, time.clock, AnimationDuration::plain(1000));
        // This replaces the traced onEnd, so the end must be counted here by hand.
        first.onEnd = [&, running, chained] {
            ++running->ends;
            // What an end starts ends too.
            time.driver().start(nullptr, traced(chained, time.clock, AnimationDuration::plain(500)));
        };
        time.driver().start(nullptr, std::move(first));
        time.driver().start(
            nullptr, traced(glow, time.clock, AnimationDuration::plain(950), AnimationRepeat::PingPong));
        time.advance(100);

        // Turning instant on jumps each running animation to its end value. The once-only
        // animation ends, and the animation its onEnd starts ends in the same call. The ping-pong
        // glow shows 1.0 but has no end, so it does not fire onEnd. Nothing is left ticking.
        time.driver().setInstant(true);
        QCOMPARE(running->values.back(), 1.0);
        QCOMPARE(running->ends, 1);
        QCOMPARE(chained->ends, 1);
        QCOMPARE(glow->values.back(), 1.0);
        QCOMPARE(glow->ends, 0);
        QVERIFY(!time.driver().isTicking());

        // New ones end on their first frame, at the same moment.
        auto later = std::make_shared<Trace>();
        time.driver().start(nullptr, traced(later, time.clock, AnimationDuration::gameSpeed(1400)));
        // A zero advance still delivers the first frame, and that frame is already the end.
        time.advance(0);
        QCOMPARE(later->ends, 1);
        QCOMPARE(later->times.back(), time.clock.nowMs());

        // Switched off, the resting glow moves again from its start.
        time.driver().setInstant(false);
        QVERIFY(time.driver().isTicking());
        time.advance(475);
        QVERIFY(qAbs(glow->values.back() - 0.5) < 0.02);
    }

    void ownerGoneDropsTheAnimationSilently()
    {
        ManualAnimationTime time;
        auto owner = std::make_unique<QObject>();
        auto trace = std::make_shared<Trace>();
        time.driver().start(owner.get(), traced(trace, time.clock, AnimationDuration::plain(100)));
        time.advance(40);
        const size_t seen = trace->values.size();
        // Destroying the owner removes its animation at once, without a final frame or onEnd. This
        // is why onEnd must stay at zero.
        owner.reset();
        QCOMPARE(time.driver().runningCount(), 0);
        time.advance(100);
        QCOMPARE(trace->values.size(), seen);
        QCOMPARE(trace->ends, 0);
        QVERIFY(!time.driver().isTicking());
    }

    // Callbacks that delete their owner, stop another animation or finish their own.
    void callbacksMayChangeTheDriver()
    {
        ManualAnimationTime time(10);
        auto owner = std::make_unique<QObject>();
        auto victim = std::make_shared<Trace>();
        const auto victimId =
            time.driver().start(nullptr, traced(victim, time.clock, AnimationDuration::plain(100)));
        AnimationDriver::Id selfId = 0;
        int frames = 0;
        Animation a;
        a.duration = AnimationDuration::plain(100);
        a.onFrame = [&](double v) {
            ++frames;
            // With 10 ms frames, the values are 0, 0.1, 0.2 and 0.3. The fourth frame passes 0.25,
            // stops the victim and deletes this animation's own owner, so exactly four frames run.
            if (v > 0.25) {
                time.driver().stop(victimId);
                owner.reset();
            }
        };
        a.onEnd = [] { QFAIL("an animation whose owner went away never ends"); };
        selfId = time.driver().start(owner.get(), std::move(a));
        time.advance(200);
        QVERIFY(!time.driver().isRunning(selfId));
        QCOMPARE(victim->ends, 0);
        QCOMPARE(frames, 4);

        auto finished = std::make_shared<Trace>();
        // This is captured by reference because the id is known only after start returns. The
        // initial frame has value 0, so it never reads the id before assignment.
        AnimationDriver::Id id = 0;
        Animation b = traced(finished, time.clock, AnimationDuration::plain(100));
        // This replaces the traced onFrame, but the traced onEnd stays in place.
        b.onFrame = [&, finished](double v) {
            finished->values.push_back(v);
            // Finishing from inside its own frame callback still delivers the final 1.0 frame and
            // a single onEnd.
            if (v > 0.5)
                time.driver().finish(id);
        };
        id = time.driver().start(nullptr, std::move(b));
        time.advance(200);
        QCOMPARE(finished->ends, 1);
        QCOMPARE(finished->values.back(), 1.0);
        QVERIFY(!time.driver().isTicking());
    }

    void finishAndStop()
    {
        ManualAnimationTime time;
        auto a = std::make_shared<Trace>();
        auto b = std::make_shared<Trace>();
        const auto ida = time.driver().start(nullptr, traced(a, time.clock, AnimationDuration::plain(100)));
        const auto idb = time.driver().start(nullptr, traced(b, time.clock, AnimationDuration::plain(100)));
        // finish jumps to the end value and fires onEnd. stop drops the animation silently.
        time.driver().finish(ida);
        time.driver().stop(idb);
        QCOMPARE(a->values.back(), 1.0);
        QCOMPARE(a->ends, 1);
        QCOMPARE(b->ends, 0);
        time.driver().finish(ida); // unknown by now
        QCOMPARE(a->ends, 1);
        time.advance(100);
        // After stop, b keeps only the frame it got when it was started.
        QCOMPARE(b->values.size(), size_t(1));
        QVERIFY(!time.driver().isTicking());
    }

    void zeroDurationEndsOnTheNextFrame()
    {
        ManualAnimationTime time;
        auto trace = std::make_shared<Trace>();
        time.driver().start(nullptr, traced(trace, time.clock, AnimationDuration::plain(0)));
        // Even with no duration, start does not end the animation. The end comes from the first
        // tick after it.
        QCOMPARE(trace->ends, 0);
        time.advance(17);
        QCOMPARE(trace->ends, 1);
    }

    void curvesKeepTheirEnds_data()
    {
        QTest::addColumn<QEasingCurve>("curve");
        QTest::newRow("easeIn") << Curves::easeIn();
        QTest::newRow("easeOut") << Curves::easeOut();
        QTest::newRow("easeInOut") << Curves::easeInOut();
        QTest::newRow("easeInCubic") << Curves::easeInCubic();
        QTest::newRow("easeOutCubic") << Curves::easeOutCubic();
        QTest::newRow("easeInOutCubic") << Curves::easeInOutCubic();
        QTest::newRow("easeOutBack") << Curves::easeOutBack();
        QTest::newRow("elasticOut") << Curves::elasticOut();
    }
    void curvesKeepTheirEnds()
    {
        QFETCH(QEasingCurve, curve);
        // Each curve must map 0 to 0 and 1 to 1, so the start and end values of a driven animation
        // are unchanged by easing.
        QVERIFY(qAbs(curve.valueForProgress(0.0)) < 1e-6);
        QVERIFY(qAbs(curve.valueForProgress(1.0) - 1.0) < 1e-6);
    }

    void curvesHaveTheirShapes()
    {
        // easeInOutCubic is symmetric around its midpoint, while easeIn lags below the linear
        // value and easeOut runs ahead of it.
        QVERIFY(qAbs(Curves::easeInOutCubic().valueForProgress(0.5) - 0.5) < 0.02);
        QVERIFY(Curves::easeIn().valueForProgress(0.25) < 0.25);
        QVERIFY(Curves::easeOut().valueForProgress(0.25) > 0.25);
        QVERIFY(Curves::easeOutBack().valueForProgress(0.7) > 1.0);
    }

    // The score badge's scale: 0.3 -> 1.5 (weight 25), 1.5 -> 1.0 (20), 1.0 -> 0.8 (55).
    void tweenSequence_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("start") << 0.0 << 0.3;
        QTest::newRow("end of the first segment") << 0.25 << 1.5;
        QTest::newRow("end of the second") << 0.45 << 1.0;
        QTest::newRow("middle of the linear third") << 0.725 << 0.9;
        QTest::newRow("end") << 1.0 << 0.8;
        QTest::newRow("past the end") << 1.5 << 0.8;
        QTest::newRow("before the start") << -1.0 << 0.3;
    }
    void tweenSequence()
    {
        QFETCH(double, t);
        QFETCH(double, expected);
        const TweenSequence scale{
            {0.3, 1.5, 25, Curves::easeOutBack()}, {1.5, 1.0, 20, Curves::easeOut()}, {1.0, 0.8, 55}};
        QVERIFY2(qAbs(scale.at(t) - expected) < 1e-6, qPrintable(QString::number(scale.at(t))));
    }
};

QTEST_GUILESS_MAIN(TestAnimationDriver)
#include "tst_animation_driver.moc"
