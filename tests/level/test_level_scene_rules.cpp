// The board scene's own rules, without a board on screen: how a swipe is judged, the animation counter's
// holds, the HUD's layout and the objective panel's wording.
#include <gtest/gtest.h>

#include <optional>

#include "effects/animationcounter.hpp"
#include "level/hud.hpp"
#include "level/objectivepanel.hpp"
#include "level/swipe.hpp"

namespace wf {
namespace {

// If neither axis moved more than 10 points, the touch is a tap and gives nullopt. Otherwise the
// longer axis picks the direction, and a tie goes to the vertical, so (15, 15) is down.
TEST(SwipeJudgement, TapsThresholdAndDiagonals) {
    struct Case {
        const char* name;
        double dx, dy;  // release minus touch-down, y growing down the screen
        std::optional<SwipeDirection> expect;
    };
    const Case cases[] = {
        {"still finger", 0, 0, std::nullopt},
        {"exactly 10 points on both axes is a tap", 10, -10, std::nullopt},
        {"10 to the left is a tap", -10, 0, std::nullopt},
        {"just over 10 to the right", 10.5, 0, SwipeDirection::right},
        {"11 to the left", -11, 3, SwipeDirection::left},
        {"11 down the screen moves the piece down", 2, 11, SwipeDirection::down},
        {"11 up the screen", -4, -11, SwipeDirection::up},
        {"diagonal counts as vertical", 15, 15, SwipeDirection::down},
        {"diagonal upwards", -30, -30, SwipeDirection::up},
        {"the longer axis wins", 20, -19, SwipeDirection::right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The touch starts at (100, 200) and not at the origin, so a judgement that read the
        // release point alone would take the still finger for a swipe.
        EXPECT_EQ(judgeSwipe(100, 200, 100 + c.dx, 200 + c.dy), c.expect);
    }
}

TEST(SwipeJudgement, PartnersAndAxes) {
    // Cells are numbered from the bottom up, 11 to a column, so a sideways partner is 11 away and
    // a vertical one 1 away. Cell 50 is the middle of the board and has a neighbour on each side.
    const BoardGrid grid;
    EXPECT_EQ(partnerCell(grid, 50, SwipeDirection::left), 39);
    EXPECT_EQ(partnerCell(grid, 50, SwipeDirection::right), 61);
    EXPECT_EQ(partnerCell(grid, 50, SwipeDirection::down), 49);
    EXPECT_EQ(partnerCell(grid, 50, SwipeDirection::up), 51);
    EXPECT_EQ(axisName(SwipeDirection::left), "horizontal");
    EXPECT_EQ(axisName(SwipeDirection::up), "vertical");
}

TEST(AnimationCounter, EveryHoldIsGivenBackOnceAndOnlyWithinItsTurn) {
    int count = 0;
    // The counter works on the caller's int, as the checks on count show. That int has to outlive
    // the counter, so it is declared first.
    AnimationCounter counter(count);
    AnimationHold fall = counter.hold();
    AnimationHold pop = counter.hold();
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(counter.idle());

    // An effect that ends and is then also cut short gives back once.
    counter.giveBack(fall);
    counter.giveBack(fall);
    // Copy and pop come from one hold() call, so together they are worth one count. The copy
    // brings the count from 1 to 0, and pop's own give-back must leave it there.
    AnimationHold copy = pop;
    counter.giveBack(copy);
    counter.giveBack(pop);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(pop.holding());

    // A move start resets the counter while an old effect still runs; its late end must not free the new one.
    AnimationHold old = counter.hold();
    counter.reset();
    AnimationHold fresh = counter.hold();
    // Old was taken before reset(). Were it honoured, count would drop to 0 and the counter would
    // read idle while fresh still holds.
    counter.giveBack(old);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(counter.idle());
    counter.giveBack(fresh);
    EXPECT_TRUE(counter.idle());

    // Uncounted give-backs never take it below 0; an empty hold gives back nothing.
    counter.add(-3);
    counter.giveBack(AnimationHold{});
    EXPECT_EQ(count, 0);
    // The clamp keeps no debt: after add(-3) at 0, adding 2 gives 2 and not -1.
    counter.add(2);
    EXPECT_EQ(count, 2);
}

TEST(HudLayout, ThreeBoxesToAColumnAndTheWideButtonFromEleven) {
    // Thirteen fields are set and each brings in one box; the score box needs none, which makes
    // 14.
    HudCounts all{.expires = 200,
                  .movesleft = 40,
                  .scorecap = 25000,
                  .pulpOrCrates = true,
                  .cats = 2,
                  .nets = 3,
                  .bats = 1,
                  .keys = true,
                  .bearnumber = 2,
                  .egg = 1,
                  .parrotcount = 4,
                  .orbcount = 5,
                  .frozencount = 6};
    const std::vector<HudSlot> slots = planhud(all, boardScene());
    // A mismatch must stop the test here, since the loop below indexes expect by slot and extra
    // slots would run past its end.
    ASSERT_EQ(slots.size(), 14u);
    struct Expect {
        HudBox box;
        const char* value;
        double x, y;
    };
    // Slot i sits at x = 40 + 80 * (i / 3) and y = 29 + 25 * (i % 3), in whole-number division.
    // Slime is slot 13, so column 4 gives x 360 and row 1 gives y 54.
    const Expect expect[] = {
        {HudBox::score, "0", 40, 29},          {HudBox::timeleft, "00:00", 40, 54},
        {HudBox::movesleft, "40", 40, 79},     {HudBox::scorecap, "25,000", 120, 29},
        {HudBox::pulp, "0 / 0", 120, 54},      {HudBox::cat, "0 / 2", 120, 79},
        {HudBox::net, "0 / 3", 200, 29},       {HudBox::bat, "0 / 1", 200, 54},
        {HudBox::boneframe, "0 / 1", 200, 79}, {HudBox::eyeball, "0 / 2", 280, 29},
        {HudBox::candy, "0 / 1", 280, 54},     {HudBox::owlskip, "0 / 4", 280, 79},
        {HudBox::orb, "0 / 5", 360, 29},       {HudBox::slime, "6", 360, 54},
    };
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i].box, expect[i].box);
        EXPECT_EQ(slots[i].value, expect[i].value);
        EXPECT_EQ(slots[i].x, expect[i].x);
        EXPECT_EQ(slots[i].y, expect[i].y);
    }
    EXPECT_TRUE(widesettings(11, boardScene()));
    EXPECT_FALSE(widesettings(10, boardScene()));

    const std::vector<HudSlot> scoreOnly = planhud(HudCounts{.scorecap = 10000}, boardScene());
    ASSERT_EQ(scoreOnly.size(), 2u);
    EXPECT_EQ(scoreOnly[1].box, HudBox::scorecap);
    EXPECT_EQ(scoreOnly[1].value, "10,000");
}

// Minutes are not folded into hours: 4215 seconds is 70 * 60 + 15 and reads 70:15.
TEST(HudLayout, ClockReadsMinutesAndSeconds) {
    EXPECT_EQ(clocktext(300), "05:00");
    EXPECT_EQ(clocktext(61), "01:01");
    EXPECT_EQ(clocktext(9), "00:09");
    EXPECT_EQ(clocktext(4215), "70:15");
}

// Goals keep a fixed order, and the numbers close up over those that are absent. Eleven keys make
// one line without a count. Limits go into the challenge list, which starts again at 1; there 300
// seconds reads 00:05:00, with an hours part that the HUD clock lacks.
TEST(ObjectiveLines, NumberedGoalsWithTheirEndings) {
    struct Case {
        const char* name;
        GoalCounts counts;
        std::vector<std::string> goals, challenge;
    };
    const Case cases[] = {
        {"a score goal alone has no challenge", {.scorecap = 10000}, {"1. Must score 10,000 points."}, {}},
        {"one of each takes the singular",
         {.cats = 1,
          .netcount = 1,
          .wormnumber = 1,
          .bearnumber = 1,
          .egg = 1,
          .orbcount = 1,
          .frozencount = 1},
         {"1. Bring down 1 cat.", "2. Free 1 item from web.", "3. Collect 1 bat.", "4. Remove 1 eye ball",
          "5. Find 1 candy.", "6. Remove 1 Orb.", "7. Remove 1 slimed item."},
         {}},
        {"counts above one take the plural",
         {.cats = 2,
          .netcount = 3,
          .wormnumber = 2,
          .bearnumber = 4,
          .egg = 2,
          .orbcount = 2,
          .frozencount = 22},
         {"1. Bring down 2 cats.", "2. Free 3 item from webs.", "3. Collect 2 bats.", "4. Remove 4 eye ball",
          "5. Find 2 candies.", "6. Remove 2 Orbs.", "7. Remove 22 slimed items."},
         {}},
        {"pulp, key and owl, with both limits",
         {.scorecap = 40000,
          .jellynumber = 60,
          .keycount = 11,
          .parrotcount = 3,
          .expires = 300,
          .movesleft = 55},
         {"1. Must score 40,000 points.", "2. Remove 60 dark pulps.", "3. Get the Bone Frame.",
          "4. Skip owl 3 times."},
         {"1. Time limit 00:05:00", "2. Limited to 55 swaps."}},
        {"a move limit alone",
         {.scorecap = 5, .movesleft = 1},
         {"1. Must score 5 points."},
         {"1. Limited to 1 swaps."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectiveLines lines = objectivelines(c.counts, boardScene());
        EXPECT_EQ(lines.goals, c.goals);
        EXPECT_EQ(lines.challenge, c.challenge);
    }
}

TEST(ObjectiveLines, ARevisionWithoutSlimeOrAScoreGoalKeepsTheFirstPlaceEmpty) {
    // With creatures off, the four slimed items get no line. scoreLineKeepsPlace puts an empty
    // string where the score goal would stand but does not use up its number, so the cat is still
    // goal 1.
    BoardVariant older = boardScene();
    older.creatures = false;
    older.scoreLineKeepsPlace = true;
    const ObjectiveLines lines = objectivelines({.cats = 1, .frozencount = 4}, older);
    EXPECT_EQ(lines.goals, (std::vector<std::string>{"", "1. Bring down 1 cat."}));
}

}  // namespace
}  // namespace wf
