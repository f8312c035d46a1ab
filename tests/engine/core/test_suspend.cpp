// Suspension, as a phone suspends an app in the background: the game clock stands still and no frame runs,
// and everything timed goes on from where it was. Headless runs reach it through the engine's own calls; a
// window reaches it by being minimised or hidden.
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "support.hpp"

namespace {

using engine::SuspendableClock;
using engine::TimerEvent;
using wftest::headless;
using wftest::ScratchDir;

TEST(SuspendableClock, TimeSpentSuspendedNeverCounts) {
    // Each step: suspend (s) or resume (r) at a raw reading, then the game time read at another raw reading.
    struct Step {
        char op;
        double at, readAt, expect;
    };
    const Step steps[] = {
        {'-', 0, 250, 250},      // running: the raw time
        {'s', 300, 900, 300},    // suspended at 300: frozen there however long
        {'s', 950, 990, 300},    // suspending twice moves nothing
        {'r', 1000, 1000, 300},  // resumed: on from 300, not from 1000
        {'-', 0, 1400, 700},
        {'r', 1500, 1500, 800},  // resuming a running clock moves nothing
        {'s', 2000, 2500, 1300},
        {'r', 3000, 3100, 1400},  // two suspensions of 700 and 1000 ms, both left out
    };
    SuspendableClock clock;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.op << " at " << s.at << ", read at " << s.readAt);
        if (s.op == 's') clock.suspend(s.at);
        if (s.op == 'r') clock.resume(s.at);
        EXPECT_DOUBLE_EQ(clock.read(s.readAt), s.expect);
        EXPECT_EQ(clock.suspended(), s.op == 's');
    }
}

TEST(Suspend, HeadlessClockTimersAndTransitionsStandStillAndGoOnWhereTheyWere) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<double> fired;
    e->timer(500, 1, [&](TimerEvent&) { fired.push_back(e->nowMs()); });
    auto box = e->stage().newRect(0, 0, 10, 10);
    e->transitionTo(box, {.x = 100, .time = 1000});
    int frames = 0;
    e->addFrameListener([&](double) { ++frames; });
    std::vector<bool> told;
    e->setSuspendListener([&](bool suspended) { told.push_back(suspended); });

    e->advance(300);
    const double at = e->nowMs();
    const double x = box->x;
    const int framesBefore = frames;
    e->suspend();
    e->suspend();  // a no-op: told once
    EXPECT_TRUE(e->suspended());
    e->advance(5000);
    e->runFrame();
    EXPECT_DOUBLE_EQ(e->nowMs(), at);
    EXPECT_EQ(frames, framesBefore);
    EXPECT_DOUBLE_EQ(box->x, x);
    EXPECT_TRUE(fired.empty());

    e->resume();
    e->resume();
    EXPECT_FALSE(e->suspended());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // The timer still had 200 ms to go, the transition 700 ms.
    e->advance(700);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 500, 1000.0 / 60);
    EXPECT_DOUBLE_EQ(box->x, 100);
    EXPECT_NEAR(e->nowMs(), 1000, 1000.0 / 60);
}

std::unique_ptr<engine::Engine> windowed(const ScratchDir& dir, int scale = 1) {
    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.windowScale = scale;
    cfg.resourceDir = dir.res();
    cfg.documentsDir = dir.docs();
    return engine::Engine::create(cfg);
}

void pushWindowEvent(const engine::Engine& e, Uint8 event) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = e.windowId();
    ev.window.event = event;
    SDL_PushEvent(&ev);
}

TEST(Suspend, AMinimisedOrHiddenWindowSuspendsTheGameUntilItComesBack) {
    ScratchDir dir;
    auto e = windowed(dir);
    ASSERT_NE(e, nullptr);
    int frames = 0;
    e->addFrameListener([&](double) { ++frames; });
    struct Case {
        Uint8 away, back;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                          {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.away));
        e->runFrame();
        const int running = frames;
        pushWindowEvent(*e, c.away);
        e->runFrame();
        EXPECT_TRUE(e->suspended());
        const double frozen = e->nowMs();
        e->runFrame();
        e->runFrame();
        EXPECT_EQ(frames, running);
        EXPECT_DOUBLE_EQ(e->nowMs(), frozen);

        pushWindowEvent(*e, c.back);
        e->runFrame();
        EXPECT_FALSE(e->suspended());
        EXPECT_EQ(frames, running + 1);
    }
}

}  // namespace
