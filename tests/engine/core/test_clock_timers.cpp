// The frame loop on virtual time: frame times, advance, the order of a frame's steps, and the timer rules.
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using engine::EngineConfig;
using engine::FrameStage;
using engine::TimerEvent;
using wftest::headless;
using wftest::ScratchDir;

EngineConfig withFps(int fps) {
    EngineConfig c;
    c.fps = fps;
    return c;
}

// The table goes up to 6000 frames because a clock that kept adding a rounded 16.67 ms would have
// drifted from 100000 by then. The time has to follow from the frame count.
TEST(VirtualClock, FrameTimesAreExactMultiplesOfThePeriod) {
    struct Case {
        int fps;
        int frames;
        double expectMs;
    };
    const Case cases[] = {{60, 1, 1000.0 / 60}, {60, 3, 50},  {60, 60, 1000},    {60, 6000, 100000},
                          {30, 1, 1000.0 / 30}, {30, 3, 100}, {30, 9000, 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.frames << " frames");
        // Each case needs a new engine, as the clock and the frame count start at zero with it.
        // The folder is declared first, so it is removed after the engine has closed.
        ScratchDir dir;
        auto e = headless(dir, withFps(c.fps));
        for (int i = 0; i < c.frames; ++i)
            e->runFrame();
        EXPECT_DOUBLE_EQ(e->frameTimeMs(), c.expectMs);
        EXPECT_DOUBLE_EQ(e->nowMs(), c.expectMs);
        EXPECT_EQ(e->frameCount(), c.frames);
    }
}

TEST(VirtualClock, AdvanceRunsWholeFramesUntilTheTargetIsReached) {
    struct Case {
        int fps;
        double ms;
        int expectFrames;
    };
    // The count is rounded up to whole frames: 10 ms at 60 fps still costs one frame of 16.67 ms,
    // and 50 ms at 30 fps costs two, ending at 66.67. Exactly 100 ms takes 6 frames and not 7, and
    // zero runs none.
    const Case cases[] = {{60, 100, 6}, {60, 10, 1}, {60, 1000, 60}, {60, 0, 0},
                          {30, 100, 3}, {30, 50, 2}, {30, 1000, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, advance " << c.ms);
        ScratchDir dir;
        auto e = headless(dir, withFps(c.fps));
        e->advance(c.ms);
        EXPECT_EQ(e->frameCount(), c.expectFrames);
        // The small slack allows for rounding in the frame time.
        EXPECT_GE(e->nowMs() + 1e-9, c.ms);
    }
}

TEST(VirtualClock, WallClockStartsAtAFixedEpochAndMovesWithVirtualTime) {
    ScratchDir dir;
    auto a = headless(dir);
    auto b = headless(dir);
    const auto start = a->wallSeconds();
    EXPECT_EQ(b->wallSeconds(), start);
    // After 59 frames the clock stands at 983.3 ms, and wallSeconds counts whole seconds, so it
    // has not moved yet.
    for (int i = 0; i < 59; ++i)
        a->runFrame();
    EXPECT_EQ(a->wallSeconds(), start);
    a->runFrame();  // frame 60 is exactly 1000 ms
    EXPECT_EQ(a->wallSeconds(), start + 1);
    // One second has passed already, so 60 more make 61.
    a->advance(60000);
    EXPECT_EQ(a->wallSeconds(), start + 61);
}

TEST(FrameLoop, StepsRunInputListenersTimersTransitionsHooksInOrder) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<std::string> order;
    auto target = e->stage().newRect(100, 100, 50, 50);
    target->setTouchListener([&](engine::TouchEvent&) {
        order.push_back("input");
        return true;
    });
    e->addFrameListener([&](double) { order.push_back("frame"); });
    // The timer and the transition both last 10 ms, so both are over by the end of the first frame
    // at 16.67 ms, and one runFrame is enough to see each step.
    e->timer(10, 1, [&](TimerEvent&) { order.push_back("timer"); });
    engine::TransitionParams p;
    p.x = 10;
    p.time = 10;
    p.onComplete = [&](engine::DisplayHandle) { order.push_back("transition"); };
    e->transitionTo(target, p);
    // The hooks are set with Alerts first, yet Alerts is expected last, which shows that the stage
    // decides the order and not the order of registration.
    e->setStageHook(FrameStage::Alerts, [&] { order.push_back("alerts"); });
    e->setStageHook(FrameStage::Audio, [&] { order.push_back("audio"); });
    e->setStageHook(FrameStage::Network, [&] { order.push_back("network"); });
    e->injectTouch(engine::TouchPhase::Began, 100, 100);
    e->runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "frame", "timer", "transition", "audio", "network",
                                               "alerts"}));
}

TEST(FrameLoop, ExitRequestEndsRunAfterTheCurrentFrame) {
    ScratchDir dir;
    auto e = headless(dir);
    int frames = 0;
    e->addFrameListener([&](double) {
        // The request comes in the middle of frame 5. That frame is still finished and counted,
        // and no sixth one starts.
        if (++frames == 5) e->requestExit();
    });
    e->run();
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(e->frameCount(), 5);
}

// Counts firings of one timer over a stretch of virtual time.
int firings(int fps, double period, double duration, std::vector<std::int64_t>* frames = nullptr) {
    ScratchDir dir;
    auto e = headless(dir, withFps(fps));
    int n = 0;
    engine::Engine* raw = e.get();
    // An iteration count of 0 repeats without end, so the time given to advance is what limits the
    // firings.
    e->timer(period, 0, [&](TimerEvent&) {
        ++n;
        // The frame being run is already counted here, so a firing in the first frame is recorded
        // as 1.
        if (frames) frames->push_back(raw->frameCount());
    });
    e->advance(duration);
    return n;
}

TEST(Timers, FireAtMostOncePerFrameAndKeepTheirPhase) {
    struct Case {
        int fps;
        double period, duration;
        int expect;
    };
    // The expected count is the smaller of duration / period and the number of frames. At 25 ms
    // that is 40; a timer restarted from the frame it ran in would wait two frames each time and
    // reach only 30.
    const Case cases[] = {
        {60, 20, 1000, 50},  // about 50 a second at 60 fps
        {60, 5, 1000, 60},   // due three times a frame, fires once
        {60, 25, 1000, 40},  // next due one period after the last due time, not after the frame it ran in
        {60, 50, 1000, 20}, {60, 1000, 1000, 1}, {30, 40, 1000, 25}, {30, 10, 1000, 30}, {30, 100, 1000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " ms at " << c.fps << " fps");
        EXPECT_EQ(firings(c.fps, c.period, c.duration), c.expect);
    }
}

TEST(Timers, FireInTheFrameThatFirstReachesTheirDueTime) {
    std::vector<std::int64_t> frames;
    firings(60, 25, 150, &frames);
    // Due at 25, 50, 75, 100, 125, 150 ms; frames fall every 16.67 ms.
    EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 3, 5, 6, 8, 9}));
}

TEST(Timers, DueInOneFrameRunByDueTimeThenByCreation) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<std::string> order;
    // All four are due before the first frame at 16.67 ms. They are created out of due order, and
    // the two at 10 ms tie, so creation order settles those.
    e->timer(15, 1, [&](TimerEvent&) { order.push_back("a15"); });
    e->timer(10, 1, [&](TimerEvent&) { order.push_back("b10"); });
    e->timer(10, 1, [&](TimerEvent&) { order.push_back("c10"); });
    e->timer(16, 1, [&](TimerEvent&) { order.push_back("d16"); });
    e->runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"b10", "c10", "a15", "d16"}));
}

TEST(Timers, IterationsCountAndEventCarriesCountAndSource) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<int> counts;
    engine::TimerHandle seen;
    auto t = e->timer(20, 3, [&](TimerEvent& ev) {
        counts.push_back(ev.count);
        seen = ev.source;
    });
    // There is time for 50 firings, so the limit of three is what stops the timer. Its handle can
    // still be asked for the count afterwards.
    e->advance(1000);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(seen == t);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.count(), 3);
}

TEST(Timers, PauseKeepsTheTimeLeftAndEachOperationIsANoOpInTheWrongState) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<double> at;
    engine::Engine* raw = e.get();
    auto t = e->timer(100, 0, [&](TimerEvent&) { at.push_back(raw->frameTimeMs()); });
    t.resume();      // running: no-op, must not move the due time
    e->advance(50);  // 3 frames: t = 50, 50 ms left
    t.pause();
    e->advance(100);
    // At 150 ms the original due time of 100 has passed, so working out the rest again would give
    // -50 instead of 50 and the timer would fire too early after resume.
    t.pause();  // already paused: must not recompute what is left
    EXPECT_TRUE(t.paused());
    e->advance(400);  // t = 550
    EXPECT_TRUE(at.empty());
    t.resume();
    e->advance(100);  // due at 600, then 700 is not yet reached at 650
    ASSERT_EQ(at.size(), 1u);
    // Resumed at 550 with 50 ms left, it is due at 600, which is exactly frame 36.
    EXPECT_DOUBLE_EQ(at[0], 600);
}

TEST(Timers, CancelFromItsOwnCallbackAndFromAnEarlierOneInTheSameFrame) {
    ScratchDir dir;
    auto e = headless(dir);
    int self = 0, victim = 0;
    // Declared before the first timer so that its callback can refer to it. It gets its value
    // below, before any frame runs.
    engine::TimerHandle other;
    e->timer(5, 0, [&](TimerEvent& ev) {
        ++self;
        ev.source.cancel();
        other.cancel();
    });
    other = e->timer(10, 0, [&](TimerEvent&) { ++victim; });
    // Both timers are due in the first frame, and the one due at 5 ms runs first. Its cancel must
    // also stop a timer already due in that frame, so victim stays 0.
    e->advance(200);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(victim, 0);
}

TEST(FrameListeners, GetTheFrameTimeAndCanRemoveThemselves) {
    ScratchDir dir;
    // Lives outside the callback so that the listener can remove itself through it while it is
    // being called.
    auto e = headless(dir);
    std::vector<double> times;
    engine::ListenerHandle h;
    h = e->addFrameListener([&](double now) {
        times.push_back(now);
        if (times.size() == 3) h.remove();
    });
    // This runs 12 frames, so more than three recorded times would mean that the removal had no
    // effect.
    e->advance(200);
    EXPECT_EQ(times, (std::vector<double>{1000.0 / 60, 2000.0 / 60, 50}));
    EXPECT_FALSE(h.active());
}

}  // namespace
