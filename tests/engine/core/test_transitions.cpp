// Transitions: easing curves, values at chosen times, completion order, cancelling, cut-short callbacks and
// chains.
#include <string>
#include <vector>

#include "engine/core/easing.hpp"
#include "support.hpp"

namespace {

using engine::DisplayHandle;
using engine::Easing;
using engine::TransitionParams;
using wftest::headless;
using wftest::ScratchDir;

TEST(Easing, CurvesAtChosenPoints) {
    struct Case {
        Easing easing;
        double t, expect;
    };
    // Reference values of the classic easing equations.
    const Case cases[] = {
        {Easing::Linear, 0.25, 0.25},
        {Easing::InQuad, 0.5, 0.25},
        {Easing::OutQuad, 0.5, 0.75},
        {Easing::InOutQuad, 0.25, 0.125},
        {Easing::OutInQuad, 0.25, 0.375},
        {Easing::OutInQuad, 0.75, 0.625},
        {Easing::InCubic, 0.5, 0.125},
        {Easing::OutCubic, 0.5, 0.875},
        {Easing::InQuart, 0.5, 0.0625},
        {Easing::OutQuint, 0.5, 0.96875},
        {Easing::InSine, 0.5, 0.29289321881345254},
        {Easing::OutInSine, 0.25, 0.35355339059327373},
        {Easing::OutInSine, 0.75, 0.6464466094067263},
        {Easing::InExpo, 0.5, 0.03125},
        {Easing::InCirc, 0.5, 0.1339745962155614},
        {Easing::OutBack, 0.5, 1.0876975},
        {Easing::InOutBack, 0.25, -0.09968184375},
        {Easing::InOutBack, 0.75, 1.09968184375},
        {Easing::OutElastic, 0.3, 0.875},
        {Easing::OutInBounce, 0.25, 0.3828125},
        {Easing::OutInBounce, 0.6, 0.53},
        {Easing::OutInBounce, 0.9, 0.84875},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "easing " << static_cast<int>(c.easing) << " at " << c.t);
        EXPECT_NEAR(engine::ease(c.easing, c.t), c.expect, 1e-9);
    }
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The bound relies on OutInBounce having the highest value in the enum: a curve added behind
    // it is not reached until the bound is moved.
    for (int i = 0; i <= static_cast<int>(Easing::OutInBounce); ++i) {
        SCOPED_TRACE(i);
        const auto e = static_cast<Easing>(i);
        // Compared exactly, not within a tolerance, so that a finished transition lands on its
        // target to the last bit. Times outside 0 to 1 are held to the ends, also for curves that
        // overshoot in between.
        EXPECT_EQ(engine::ease(e, 0), 0);
        EXPECT_EQ(engine::ease(e, 1), 1);
        EXPECT_EQ(engine::ease(e, -1), 0);
        EXPECT_EQ(engine::ease(e, 2), 1);
    }
}

TEST(Easing, NamesAsTheGameWritesThem) {
    EXPECT_EQ(engine::easingByName("linear"), Easing::Linear);
    EXPECT_EQ(engine::easingByName("inOutBack"), Easing::InOutBack);
    EXPECT_EQ(engine::easingByName("outInBounce"), Easing::OutInBounce);
    EXPECT_EQ(engine::easingByName("outInSine"), Easing::OutInSine);
    EXPECT_EQ(engine::easingByName("inElastic"), Easing::InElastic);
    EXPECT_EQ(engine::easingByName("inOutQuad"), Easing::InOutQuad);
    // The right words in the wrong order: an unknown name gives an empty result, not some default
    // curve.
    EXPECT_FALSE(engine::easingByName("outBounceIn").has_value());
    EXPECT_FALSE(engine::easingByName("").has_value());
}

TEST(Transitions, ValuesAtChosenFrames) {
    struct Case {
        Easing easing;
        double time, delay;
        int frames;  // at 60 fps
        double expectX;
    };
    // Three frames are 50 ms. InOutQuad over 200 ms is then at t = 0.25, where the curve gives
    // 0.125, hence 12.5. With a delay of 50 the same three frames move nothing and six reach half
    // way. Nine frames run past the end, and x stays at 100. InOutBack swings below the start: x
    // is not held to the range between its ends.
    const Case cases[] = {
        {Easing::Linear, 100, 0, 3, 50},
        {Easing::Linear, 100, 0, 6, 100},
        {Easing::Linear, 100, 0, 9, 100},
        {Easing::InOutQuad, 200, 0, 3, 12.5},
        {Easing::InOutQuad, 200, 0, 6, 50},
        {Easing::Linear, 100, 50, 3, 0},
        {Easing::Linear, 100, 50, 6, 50},
        {Easing::OutInSine, 200, 0, 3, 35.355339059327373},
        {Easing::InOutBack, 200, 0, 3, -9.968184375},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "easing " << static_cast<int>(c.easing) << " frame " << c.frames);
        ScratchDir dir;
        auto e = headless(dir);
        auto r = e->stage().newRect(0, 0, 10, 10);
        TransitionParams p;
        p.x = 100;
        p.time = c.time;
        p.delay = c.delay;
        p.easing = c.easing;
        e->transitionTo(r, p);
        for (int i = 0; i < c.frames; ++i)
            e->runFrame();
        EXPECT_NEAR(r->x, c.expectX, 1e-9);
    }
}

TEST(Transitions, StartValuesAreReadWhenTheDelayEnds) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    TransitionParams p;
    p.alpha = 0;
    p.y = 300;
    p.time = 100;
    p.delay = 50;
    e->transitionTo(r, p);
    // 16.7 ms in, the delay of 50 ms is still running, so the change below comes before the start
    // values are read.
    e->runFrame();
    r->y = 100;                 // moved by the game during the delay
    e->advance(100.0 / 6 * 5);  // t = 100: half way
    // From 100 to 300, half way is 200. Had the start been read when the transition was made, y
    // would be 150 here.
    EXPECT_NEAR(r->y, 200, 1e-9);
    EXPECT_NEAR(r->alpha, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(r->x, 0);  // untouched properties stay
}

TEST(Transitions, CompletionsInOneFrameRunInStartOrder) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    std::vector<std::string> order;
    auto start = [&](const std::string& name, double time) {
        TransitionParams p;
        p.x = 1;
        p.time = time;
        // The name is copied, since the parameter it comes from is gone when the callback runs,
        // frames later.
        p.onComplete = [&order, name](DisplayHandle) { order.push_back(name); };
        e->transitionTo(r, p);
    };
    // By due time the order would be b, c, a. The durations are chosen so that this differs from
    // the order of starting, and late at 40 ms is not due in the second frame.
    start("a", 30);
    start("b", 20);
    start("c", 25);
    start("late", 40);
    e->runFrame();
    EXPECT_TRUE(order.empty());
    e->runFrame();  // 33.3 ms: a, b and c are all due
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Transitions, CancelInsideACompletion) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    std::vector<std::string> calls;
    // Declared before the callbacks, which capture them by reference, and assigned once the
    // transitions are started. The callbacks first run in advance(), when both handles are set.
    engine::TransitionHandle a, b;
    TransitionParams pa;
    pa.x = 50;
    pa.time = 10;
    pa.onComplete = [&](DisplayHandle) {
        calls.push_back("a done");
        a.cancel();  // itself, finished: nothing
        b.cancel();  // due in the same frame but not yet completed: cut short
    };
    pa.onCancel = [&](DisplayHandle) { calls.push_back("a cut"); };
    TransitionParams pb;
    pb.y = 50;
    pb.time = 10;
    pb.onComplete = [&](DisplayHandle) { calls.push_back("b done"); };
    pb.onCancel = [&](DisplayHandle) { calls.push_back("b cut"); };
    a = e->transitionTo(r, pa);
    b = e->transitionTo(r, pb);
    // Both are due at 10 ms, inside the first frame. The one started first completes first, and
    // its callback still catches b, whose time is up but whose completion has not run.
    e->advance(100);
    // Cancelling again from outside must add nothing to calls: a has completed and b has been cut
    // short, and either end is final.
    b.cancel();
    a.cancel();
    EXPECT_EQ(calls, (std::vector<std::string>{"a done", "b cut"}));
    EXPECT_FALSE(a.running());
    EXPECT_FALSE(b.running());
    EXPECT_EQ(e->runningTransitions(), 0u);
}

TEST(Transitions, CancelStopsWhereItIsAndRunsTheCutShortCallbackOnce) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    int completed = 0, cut = 0;
    TransitionParams p;
    p.x = 100;
    p.time = 100;
    p.onComplete = [&](DisplayHandle) { ++completed; };
    p.onCancel = [&](DisplayHandle) { ++cut; };
    auto t = e->transitionTo(r, p);
    // Three frames are half of the 100 ms, so x is 50. Cancelling leaves it there, neither sent on
    // to 100 nor put back to 0.
    e->advance(50);
    EXPECT_TRUE(t.running());
    t.cancel();
    t.cancel();
    // Runs well past the original end, so a transition that was merely paused, or a completion
    // still waiting, would show up.
    e->advance(200);
    EXPECT_NEAR(r->x, 50, 1e-9);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(cut, 1);
}

TEST(Transitions, RemovingAMovingObjectsGroupCutsItsTransitionsShortOnce) {
    ScratchDir dir;
    auto e = headless(dir);
    auto outer = e->stage().newGroup();
    auto inner = outer->newGroup();
    auto piece = inner->newRect(0, 0, 10, 10);
    auto bystander = e->stage().newRect(0, 0, 10, 10);
    std::vector<std::string> calls;
    auto start = [&](DisplayHandle target, const std::string& name) {
        TransitionParams p;
        p.x = 100;
        p.time = 100;
        p.onComplete = [&calls, name](DisplayHandle) { calls.push_back(name + " done"); };
        p.onCancel = [&calls, name](DisplayHandle h) {
            calls.push_back(name + " cut");
            // Cut short by a removal, the object is already gone when the callback runs.
            if (name != "bystander") {
                EXPECT_FALSE(h.valid());
            }
        };
        return e->transitionTo(target, p);
    };
    auto onPiece = start(piece, "piece");
    start(inner, "inner");
    // Cancelled while its object still exists, this one takes the other path through onCancel,
    // where the handle is not required to be invalid. Its entry is cleared so that calls holds
    // what the removal causes.
    start(bystander, "bystander").cancel();
    calls.clear();
    e->advance(50);
    // The transitions hang on a child and a grandchild, not on the removed group itself, so the
    // removal has to reach down the whole tree.
    outer->removeSelf();
    EXPECT_EQ(calls, (std::vector<std::string>{"piece cut", "inner cut"}));
    EXPECT_FALSE(piece.valid());
    // The handle outlives both the object and the transition. Cancelling through it must not run
    // the callback a second time.
    onPiece.cancel();
    EXPECT_FALSE(outer.valid());
    e->advance(200);
    EXPECT_EQ(calls, (std::vector<std::string>{"piece cut", "inner cut"}));
}

TEST(Transitions, OnARemovedObjectItIsCutShortAtOnce) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    r->removeSelf();
    int cut = 0, done = 0;
    TransitionParams p;
    p.x = 5;
    p.onComplete = [&](DisplayHandle) { ++done; };
    p.onCancel = [&](DisplayHandle) { ++cut; };
    // The target handle is already stale, yet the call is accepted and returns a handle that can
    // be asked. The cut-short callback still runs, so a game waiting for either callback is not
    // left hanging.
    auto t = e->transitionTo(r, p);
    e->advance(1000);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(done, 0);
}

TEST(Transitions, AChainOfShortStepsTakesItsStatedTime) {
    struct Case {
        double advanceMs;
        int expectSteps;
    };
    // 20 steps of 5 ms, each started from the previous one's completion: 100 ms in all.
    const Case cases[] = {{1000.0 / 60, 3}, {50, 10}, {1000.0 / 60 * 5, 16}, {100, 20}, {500, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advanceMs);
        ScratchDir dir;
        auto e = headless(dir);
        auto r = e->stage().newRect(0, 0, 10, 10);
        int steps = 0;
        // A std::function because the step starts itself again from its own completion. The
        // callbacks hold it by reference, so it has to outlive the frames run below.
        std::function<void()> step = [&] {
            // Ends the chain; without it the last completion would start a 21st step, and the 500
            // ms case would count on.
            if (steps == 20) return;
            TransitionParams p;
            p.x = (steps + 1) * 10.0;
            p.time = 5;
            p.onComplete = [&](DisplayHandle) {
                ++steps;
                step();
            };
            e->transitionTo(r, p);
        };
        step();
        e->advance(c.advanceMs);
        EXPECT_EQ(steps, c.expectSteps);
        if (c.expectSteps == 20) {
            EXPECT_DOUBLE_EQ(r->x, 200);
        }
    }
}

TEST(Transitions, OneStartedFromACompletionBeginsWhenTheFinishedOneEnded) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    TransitionParams first;
    first.y = 1;
    first.time = 10;
    first.onComplete = [&](DisplayHandle h) {
        TransitionParams next;
        next.x = 100;
        next.time = 100;
        // Started while the frame at 16.67 ms is being worked through, but counted from 10 ms,
        // when the first one ended. Counted from the frame's time, x would still be 0.
        e->transitionTo(h, next);
    };
    e->transitionTo(r, first);
    e->runFrame();  // 16.67 ms: the second has run for 6.67 ms
    EXPECT_NEAR(r->x, (1000.0 / 60 - 10), 1e-9);
    EXPECT_EQ(e->runningTransitions(), 1u);
}

TEST(Transitions, AlphaStaysWithinRangeWhenTheCurveOvershoots) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 10);
    r->alpha = 0.2;
    TransitionParams p;
    p.alpha = 1;
    p.time = 200;
    p.easing = Easing::InOutBack;
    e->transitionTo(r, p);
    // Twelve frames cover the full 200 ms. At the ninth, t = 0.75, the curve gives about 1.0997,
    // which would make alpha 0.2 + 0.8 * 1.0997 = 1.08 if it were not held to 1.
    for (int i = 0; i < 12; ++i) {
        e->runFrame();
        EXPECT_GE(r->alpha, 0);
        EXPECT_LE(r->alpha, 1);
    }
}

}  // namespace
