// The countdowns' rules with no window: the dynamite's start value and dots, the pest's glow blink and fill,
// the cells a creature may take, and the draw of the crawler's targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/game.hpp"
#include "level/countdownrules.hpp"

namespace wf {
namespace {

// A time left under the range's top is halved and rounded up: 9 gives 5, 7 gives 4 and 119 gives
// 60. The smallest times give 5 instead, so 4 and 0 yield 5 while 6 still yields 3; the result
// does not rise steadily with the time left.
TEST(BombStart, HalvesASmallTimeLeftAndOtherwiseDrawsFromTheRange) {
    struct Case {
        bool hastimer;
        int left;
        int expect;
    };
    // Expert's range, 60 to 120 s.
    const Case cases[] = {{true, 40, 20}, {true, 9, 5},    {true, 4, 5}, {true, 6, 3},
                          {true, 7, 4},   {true, 119, 60}, {true, 0, 5}};
    Random random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(bombstart(c.hastimer, c.left, {60, 120}, random), c.expect);
    }
    // At the range's top or without a clock the value is drawn, both ends included.
    for (const bool hastimer : {true, false}) {
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            // 140 equals the range's top, so it is drawn rather than halved; a halved 70 would
            // fail the lower bound below.
            const int v = bombstart(hastimer, 140, {80, 140}, random);
            ASSERT_GE(v, 80);
            ASSERT_LE(v, 140);
            seen.insert(v);
        }
        // 80 to 140 holds 61 values with both ends. At 3000 draws each comes up about 49 times, so
        // a missing one points to the range, not to chance.
        EXPECT_EQ(seen.size(), 61u);
    }
}

// The dot follows the value modulo 3: 1 is red, 2 green, 0 yellow, so 179 = 3 * 59 + 2 is green.
// As the value falls, the dots appear in the reverse order: yellow, green, red.
TEST(BombStart, ShowsOneDotThatStepsRedGreenYellow) {
    const std::pair<int, BombDot> cases[] = {{1, BombDot::red},    {2, BombDot::green},
                                             {3, BombDot::yellow}, {0, BombDot::yellow},
                                             {10, BombDot::red},   {179, BombDot::green}};
    for (const auto& [value, dot] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(bombdot(value), dot);
    }
}

// The steps (tenths since the countdown began) at which a 30 s pest's glow toggles.
std::vector<int> glowSteps(int totaltenths) {
    std::vector<int> steps;
    bool shown = true;
    int clock = 0;
    // step + left stays equal to totaltenths, so step 250 of 300 has 50 tenths left.
    for (int step = 1, left = totaltenths - 1; left >= 0; ++step, --left) {
        // Counted before the question is asked, so clock is the tenths since the last toggle, this
        // one included: the first toggle comes at step 3 with clock 3.
        ++clock;
        if (glowtoggles(left, clock, shown)) {
            shown = !shown;
            clock = 0;
            steps.push_back(step);
        }
    }
    return steps;
}

TEST(PestGlow, BlinksSlowlyThenFasterAsTheCountdownRunsOut) {
    const std::vector<int> steps = glowSteps(300);
    // The copy below reads four elements, so a shorter list has to end the test here.
    ASSERT_GE(steps.size(), 4u);
    // On for 0.3 s, off for 1 s while more than 10 s are left.
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 4), (std::vector<int>{3, 13, 16, 26}));
    std::vector<int> mid, late;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // Both toggles of a pair must lie inside one phase, since a gap across a change of pace
        // has neither length. Of 300 tenths, this keeps gaps with 98 down to 51 left, and the next
        // line those from 48 left.
        if (steps[i - 1] > 201 && steps[i] < 250) mid.push_back(steps[i] - steps[i - 1]);
        if (steps[i - 1] > 251) late.push_back(steps[i] - steps[i - 1]);
    }
    // all_of is true for an empty range, so without these two checks a glow that stopped blinking
    // would pass.
    ASSERT_FALSE(mid.empty());
    ASSERT_FALSE(late.empty());
    EXPECT_TRUE(std::all_of(mid.begin(), mid.end(), [](int d) { return d == 5; }));
    EXPECT_TRUE(std::all_of(late.begin(), late.end(), [](int d) { return d == 2; }));
}

TEST(PestGlow, TheFillRisesWithTheTimeGoneAndIsNeverNegative) {
    const struct {
        int total, left;
        // The heights fit 32 * gone / total - 5, held at 0: half gone gives 16 - 5 = 11, and 20
        // tenths gone gives about 2.1 - 5, hence 0. A total of 0 must give 0 too, not a division
        // by zero.
        double expect;
    } cases[] = {{300, 300, 0}, {300, 280, 0}, {300, 150, 11}, {300, 0, 27}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_DOUBLE_EQ(pestfillheight(32, c.total, c.left), c.expect);
    }
}

TEST(OpenCells, OnlyAPlainCandyOffTheCatsFloorIsOpen) {
    BoardCell plain;
    plain.ctypeid = 'c';
    // The index is what the floor list is matched against: {3, 12} closes this cell.
    plain.index = 12;
    EXPECT_TRUE(isopencell(plain, false, {}));
    EXPECT_FALSE(isopencell(plain, true, {})) << "dynamite";
    EXPECT_FALSE(isopencell(plain, false, {3, 12})) << "the floor on a level with cats";
    struct Case {
        const char* what;
        void (*set)(BoardCell&);
    };
    const Case cases[] = {
        {"hole", [](BoardCell& c) { c.isBlackhole = true; }},
        {"cat", [](BoardCell& c) { c.eng = 'a'; }},
        {"emptied", [](BoardCell& c) { c.ctypeid = kinds::none; }},
        {"blocker", [](BoardCell& c) { c.ctypeid = kinds::blocker; }},
        {"special", [](BoardCell& c) { c.special = specials::linecandy; }},
        {"flask", [](BoardCell& c) { c.ismystery = 'm'; }},
        {"key", [](BoardCell& c) { c.iskey = '1'; }},
        {"keyhole", [](BoardCell& c) { c.iskeyhole = 'c'; }},
        {"net", [](BoardCell& c) { c.islock = '1'; }},
        {"pest", [](BoardCell& c) { c.ispest = 2; }},
        {"eye ball", [](BoardCell& c) { c.isbear = 'b'; }},
        {"egg", [](BoardCell& c) { c.isegg = '1'; }},
        {"bat", [](BoardCell& c) { c.isworm = 1; }},
        {"crate", [](BoardCell& c) { c.istwirl = '1'; }},
        {"pie", [](BoardCell& c) { c.isicing = '1'; }},
        {"orb", [](BoardCell& c) { c.isorb = 't'; }},
        {"orb key", [](BoardCell& c) { c.isorbkey = '1'; }},
        {"owl", [](BoardCell& c) { c.isparrot = '1'; }},
        {"crawler", [](BoardCell& c) { c.iscrawler = 3; }},
        {"slime", [](BoardCell& c) { c.isfrozen = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case keeps markers from piling up, so the one field just set is what
        // closes the cell.
        BoardCell cell = plain;
        c.set(cell);
        EXPECT_FALSE(isopencell(cell, false, {}));
    }
}

TEST(OpenCells, TheCrawlerSlimesDifferentCellsAndNeverMoreThanAreOpen) {
    Random random(3);
    const std::vector<int> open = {4, 9, 15, 22, 31};
    for (int round = 0; round < 200; ++round) {
        const std::vector<int> four = drawcells(open, 4, random);
        ASSERT_EQ(four.size(), 4u);
        // A set drops repeats, so a size of 4 means four different cells. Draws that allowed
        // repeats would differ in just 120 of 625 cases and could hardly last 200 rounds.
        EXPECT_EQ(std::set<int>(four.begin(), four.end()).size(), 4u);
        for (int cell : four)
            EXPECT_NE(std::find(open.begin(), open.end(), cell), open.end());
    }
    EXPECT_EQ(drawcells({7, 8}, 4, random).size(), 2u);
    EXPECT_TRUE(drawcells(open, 0, random).empty());
    EXPECT_TRUE(drawcells({}, 3, random).empty());
}

}  // namespace
}  // namespace wf
