// The spare entrance effects on virtual time: where each chain has brought its object at the end of each
// step, the handles each leaves in its owner's list, and a chain cut short by its owner.
#include <gtest/gtest.h>

#include "legacy/effects.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

constexpr double kTol = 0.02;  // a frame's worth of motion either side of a step's end

// Gives each test a started game and a time origin, so that step ends can be written as
// milliseconds from the start of the chain.
class EntranceEffects : public testing::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        startGame();
        // Taken after startGame, so any time the start itself uses is not counted in the test's
        // times.
        start_ = engine().nowMs();
    }
    effects& fx() { return game().get<effects>(); }
    engine::Handle<engine::Rect> box(double x, double y, double rotation = 0) {
        auto r = engine().stage().newRect(x, y, 20, 20);
        r->rotation = rotation;
        return r;
    }
    // Runs the clock to `ms` after the test began.
    void at(double ms) { advance(start_ + ms - engine().nowMs()); }

    double start_ = 0;
};

// A step's end: the scale exactly, the place within the jitter of home.
struct StepEnd {
    double ms, scale;
    bool home;  // exactly home (the last step)
};

// Checks one object against one step's end, with x0, y0 and r0 as the home place and rotation.
// Between steps each may be off by the jitter's 9 plus the tolerance, so a home x of 100 allows
// 90.98 to 109.02. On the last step only the tolerance is left.
void expectAtStep(const engine::DisplayObject& o, const StepEnd& s, double x0, double y0, double r0) {
    EXPECT_NEAR(o.xScale, s.scale, kTol);
    EXPECT_DOUBLE_EQ(o.xScale, o.yScale);
    const double reach = s.home ? kTol : 9 + kTol;
    EXPECT_NEAR(o.x, x0, reach);
    EXPECT_NEAR(o.y, y0, reach);
    EXPECT_NEAR(o.rotation, r0, reach);
}

TEST_F(EntranceEffects, DropitWobblesFiveStepsAndEndsUpright) {
    // The box starts turned by 30 so that ending upright differs from merely going back to the
    // start.
    auto o = box(100, 200, 30);
    TransitionList list;
    fx().dropit(list, o);
    EXPECT_EQ(list.size(), 1u) << "a step's handle joins the list when the step starts";
    const StepEnd steps[] = {
        {150, 0.8, false}, {400, 1.15, false}, {550, 0.9, false}, {800, 1.1, false}, {950, 1, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        // The earlier steps wobble around the starting 30 degrees; the last one goes to 0.
        expectAtStep(*o, s, 100, 200, s.home ? 0 : 30);
    }
    // Well past the last step's end at 950 ms, so the values must now be exact and no longer just
    // within a frame's motion.
    at(1200);
    EXPECT_EQ(o->rotation, 0);
    EXPECT_EQ(o->x, 100);
    EXPECT_EQ(o->xScale, 1);
    EXPECT_EQ(list.size(), 5u);
    EXPECT_DOUBLE_EQ(o->alpha, 1) << "no step touches alpha";
}

TEST_F(EntranceEffects, DropitCustomReturnsEveryChildToItsOwnPlace) {
    auto group = engine().stage().newGroup();
    struct Home {
        double x, y, r;
    };
    // Three different homes, so a child sent to a sibling's place or rotation would show.
    const Home homes[] = {{10, 20, 0}, {50, 60, 45}, {90, 100, -20}};
    for (const auto& h : homes) {
        auto child = group->newRect(0, 0, 10, 10);
        child->x = h.x;
        child->y = h.y;
        child->rotation = h.r;
    }
    TransitionList list;
    fx().dropit_custom(list, group);
    // One running first step for each of the three children; later steps add their handles as they
    // start.
    EXPECT_EQ(list.size(), 3u);
    const StepEnd steps[] = {{150, 1.5, false}, {400, 0.8, false},  {650, 1.15, false},
                             {800, 0.9, false}, {1050, 1.1, false}, {1200, 1, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        // Children count from 1 and homes from 0, hence the i - 1.
        for (int i = 1; i <= 3; ++i)
            expectAtStep(*group->child(i), s, homes[i - 1].x, homes[i - 1].y, homes[i - 1].r);
    }
    at(1400);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(group->child(i)->rotation, homes[i - 1].r);
        // The chain keeps each child's home in its own EntranceFields, which must still hold the
        // starting values after the last step.
        const auto& f = group->child(i)->data<EntranceFields>();
        EXPECT_EQ(f.origx, homes[i - 1].x);
        EXPECT_EQ(f.origrotation, homes[i - 1].r);
    }
    // Three children with six steps each; finished handles stay in the list.
    EXPECT_EQ(list.size(), 18u);
}

TEST_F(EntranceEffects, DroppovShrinksEveryChildInFromThreeTimesItsSize) {
    auto group = engine().stage().newGroup();
    for (double r : {0.0, 90.0, -30.0}) {
        auto child = group->newRect(0, 0, 10, 10);
        child->x = 40;
        child->rotation = r;
    }
    TransitionList list;
    fx().droppov(group, list);
    // The triple size is set by the call itself, before any time has passed.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(group->child(i)->xScale, 3);
    struct Step {
        double ms, scale;
        double turn;  // how far the rotation may be from the start: the turns add up
    };
    // Each middle step may turn a child up to 9 degrees further from where the last one left it,
    // so the bound grows 0, 9, 18, 27. The last step takes the rotation back to the start, so its
    // bound is the tolerance again.
    const Step steps[] = {
        {200, 0.8, kTol}, {400, 1.2, 9 + kTol}, {475, 0.9, 18 + kTol}, {575, 1.1, 27 + kTol}, {625, 1, kTol}};
    const double starts[] = {0, 90, -30};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_NEAR(group->child(i)->xScale, s.scale, kTol);
            EXPECT_NEAR(group->child(i)->rotation, starts[i - 1], s.turn);
            EXPECT_EQ(group->child(i)->x, 40) << "x and y never move";
        }
    }
    at(800);
    EXPECT_EQ(list.size(), 15u);
    EXPECT_EQ(group->child(2)->rotation, 90);
}

TEST_F(EntranceEffects, ShowupAndShowdownBounceIntoTheRestingY) {
    struct Case {
        bool up;
        double amplitude;
        double y200, y300;
    };
    // The object overshoots the resting y of 300 by the amplitude in its direction of travel,
    // swings back as far the other way, then settles. Coming down from -100 with 20 gives 280 at
    // 200 ms and 320 at 300 ms; an amplitude of 0 is already at rest at 200 ms.
    const Case cases[] = {{true, 20, 280, 320}, {false, 20, 320, 280}, {true, 0, 300, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.up ? "showup " : "showdown ") + std::to_string(c.amplitude));
        // The cases share one engine clock. Without a new origin, at(200) in the second case would
        // ask for a time already past.
        start_ = engine().nowMs();
        auto o = box(70, 300);
        TransitionList list;
        if (c.up)
            fx().showup(list, o, -100, c.amplitude);
        else
            fx().showdown(list, o, 700, c.amplitude);
        EXPECT_EQ(o->y, c.up ? -100 : 700) << "it jumps to the start at once";
        at(200);
        EXPECT_NEAR(o->y, c.y200, 1);
        at(300);
        EXPECT_NEAR(o->y, c.y300, 1);
        at(450);
        EXPECT_EQ(o->y, 300);
        EXPECT_EQ(o->x, 70);
        EXPECT_EQ(o->xScale, 1);
        EXPECT_EQ(list.size(), 3u);
    }
}

TEST_F(EntranceEffects, EmptyGroupsStartNothing) {
    auto group = engine().stage().newGroup();
    TransitionList list;
    fx().dropit_custom(list, group);
    fx().droppov(group, list);
    EXPECT_TRUE(list.empty());
    // Counted over the whole engine, so a transition started without being put in the list would
    // be caught too.
    EXPECT_EQ(engine().runningTransitions(), 0u);
}

TEST_F(EntranceEffects, ACancelledChainStopsWhereItGot) {
    auto o = box(100, 200);
    TransitionList list;
    fx().dropit(list, o);
    at(300);  // half way through the second step
    const double x = o->x, scale = o->xScale;
    // The second step scales from 0.8 to 1.15 between 150 and 400 ms, so a value strictly between
    // them shows the chain was cut in mid-step.
    EXPECT_GT(scale, 0.8);
    EXPECT_LT(scale, 1.15);
    list.cancelAll();
    at(1500);
    EXPECT_EQ(o->x, x);
    EXPECT_EQ(o->xScale, scale);
    EXPECT_TRUE(list.empty()) << "no later step started";
}

TEST_F(EntranceEffects, JitterStaysWithinNineEitherWay) {
    int low = 0, high = 0;
    // The range holds 19 values, so 2000 even draws are ample to meet both ends, which the last
    // two checks require.
    for (int i = 0; i < 2000; ++i) {
        const int j = fx().jitter();
        ASSERT_GE(j, -9);
        ASSERT_LE(j, 9);
        low = std::min(low, j);
        high = std::max(high, j);
    }
    EXPECT_EQ(low, -9);
    EXPECT_EQ(high, 9);
}

}  // namespace
}  // namespace wf
