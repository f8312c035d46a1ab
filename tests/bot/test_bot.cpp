// The bot's choice of move: the most valued swap the swipe flags allow, where what a swap clears, makes and
// hits decides. Each board below offers the same run on its left and on its right, so only the thing placed
// on one side can make the bot prefer it; every case is played on both sides. A play that once stalled the
// board is played to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "level/boardtext.hpp"
#include "level/scenefixture.hpp"
#include "level/swipeflags.hpp"
#include "tests/level/travelling.hpp"
#include "tools/bot/bot.hpp"

namespace wf::bot {
namespace {

// The swap as an unordered pair of cells: moving either piece towards the other is the same swap.
std::pair<int, int> pairOf(const Move& m) {
    return std::minmax(m.cell, m.partner);
}

struct Chosen {
    BoardCells board;
    std::vector<int> pulp;
    std::optional<Move> move;
};

Chosen choose(std::string_view text, const std::vector<int>& pulpCells = {},
              const std::set<std::pair<int, int>>& refused = {}, unsigned seed = 7) {
    Chosen c{test::parseBoard(text), {}, {}};
    setswipeflags(c.board);
    c.pulp.assign(static_cast<std::size_t>(c.board.count()), 0);
    for (int cell : pulpCells)
        c.pulp[static_cast<std::size_t>(cell - 1)] = 1;
    std::mt19937 random(seed);
    c.move = chooseMove({&c.board, c.pulp}, random, refused);
    return c;
}

// Seven columns, three rows (cell = (column - 1) x 3 + row). Swapping the 'a' of column 3 down makes a run
// of three at cells 2, 5, 8; swapping the 'a' of column 5 down makes one at cells 14, 17, 20.
constexpr std::pair<int, int> kLeft{8, 9}, kRight{14, 15};

TEST(BotChoice, PrefersTheRunThatClearsWhatTheLevelAsksFor) {
    struct Case {
        const char* what;
        const char* board;
        std::vector<int> pulp;
        std::pair<int, int> expect;
    };
    const Case cases[] = {
        {"pulp under the left run",
         R"(
            b c a e a c b
            a a b f b a a
            c d e d e d c)",
         {5},
         kLeft},
        {"pulp under the right run",
         R"(
            b c a e a c b
            a a b f b a a
            c d e d e d c)",
         {17},
         kRight},
        {"a crate beside the left run",
         R"(
            b c a e a c b
            a a b f b a a
            C d e d e d c)",
         {},
         kLeft},
        {"a crate beside the right run",
         R"(
            b c a e a c b
            a a b f b a a
            c d e d e d C)",
         {},
         kRight},
        {"a net in the left run",
         R"(
            b c a e a c b
            N a b f b a a
            c d e d e d c)",
         {},
         kLeft},
        {"a net in the right run",
         R"(
            b c a e a c b
            a a b f b a N
            c d e d e d c)",
         {},
         kRight},
        {"a cat above the left run",
         R"(
            * c a e a c b
            a a b f b a a
            c d e d e d c)",
         {},
         kLeft},
        {"a cat above the right run",
         R"(
            b c a e a c *
            a a b f b a a
            c d e d e d c)",
         {},
         kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Chosen chosen = choose(c.board, c.pulp);
        ASSERT_TRUE(chosen.move);
        EXPECT_EQ(pairOf(*chosen.move), c.expect);
    }
}

TEST(BotChoice, ARunOfFiveBeatsARunOfThree) {
    // Moving the 'a' of cell 9 down gives five in the middle row; moving the 'f' of cell 10 right gives three
    // 'c' in the bottom row.
    const Chosen chosen = choose(R"(
        e f a f e f
        a a b a a c
        d c c f c e)");
    ASSERT_TRUE(chosen.move);
    EXPECT_EQ(pairOf(*chosen.move), std::make_pair(8, 9));
}

TEST(BotChoice, TwoSpecialsSideBySideAreSwappedForTheirCombination) {
    Chosen c{test::parseBoard(R"(
        a b c d
        c d a b
        a b c d)"),
             {},
             {}};
    c.board[5].special = specials::linecandy;     // column 2, row 2
    c.board[8].special = specials::wrappercandy;  // column 3, row 2
    setswipeflags(c.board);
    c.pulp.assign(static_cast<std::size_t>(c.board.count()), 0);
    std::mt19937 random(3);
    const std::optional<Move> move = chooseMove({&c.board, c.pulp}, random);
    ASSERT_TRUE(move);
    EXPECT_EQ(pairOf(*move), std::make_pair(5, 8));
}

TEST(BotChoice, RefusedSwapsAreLeftOutAndADeadBoardGivesNothing) {
    const char* board = R"(
        b c a e a c b
        a a b f b a a
        c d e d e d c)";
    // With pulp under the left run the bot wants it; once both ways of making it are refused it takes the
    // right one.
    const Chosen refused = choose(board, {5}, {{8, 9}, {9, 8}});
    ASSERT_TRUE(refused.move);
    EXPECT_EQ(pairOf(*refused.move), kRight);

    // No kind shows three times: no swap can make a run.
    EXPECT_FALSE(choose(R"(
        a b c
        d e f
        a b c)")
                     .move);
}

TEST(BotChoice, ANettedCandyIsNeverMoved) {
    // The only run needs the netted 'a' of cell 3 moved down; the net forbids the swipe.
    const Chosen chosen = choose(R"(
        N c d
        b a a
        c d e)");
    EXPECT_FALSE(chosen.move);
}

// Level 51 of mode "1" on seed 13 once met a square of nine wrappercandies of one kind that every pass made
// again: the turn never ended, the board took no move and the score grew by 9,000 points a pass.
TEST(BotPlay, TheSeedThatMetASquareOfWrappercandiesPlaysToItsEnd) {
    PlayOptions options;
    options.mode = "1";
    options.level = 51;
    options.seed = 13;
    const PlayResult result = playHeadless(options, WF_ASSETS_DIR);
    EXPECT_TRUE(result.outcome == Outcome::completed || result.outcome == Outcome::gameover)
        << outcomeName(result.outcome) << " after " << result.moves << " moves: " << result.detail;
}

}  // namespace
}  // namespace wf::bot

namespace wf {
namespace {

// A bot that drives the binary sees the board through `state`: the cells it rebuilds from it carry the codes,
// swipe flags and pulp of the running level.
TEST_F(LevelSceneTest, TheBoardReadFromStateIsTheRunningBoard) {
    for (int id : {2, 3, 6, 14}) {
        SCOPED_TRACE(id);
        startAndPlay("3", id);
        const bot::StateBoard read = bot::boardFromState(board().state());
        const BoardCells& live = board().cells();
        ASSERT_EQ(read.cells.count(), live.count());
        int pulp = 0, locked = 0;
        for (int cell = 1; cell <= live.count(); ++cell) {
            const BoardCell &a = read.cells[cell], &b = live[cell];
            EXPECT_EQ(a.ctypeid, b.ctypeid) << cell;
            EXPECT_EQ(a.special, b.special) << cell;
            EXPECT_EQ(a.isBlackhole, b.isBlackhole) << cell;
            EXPECT_EQ(a.islock, b.islock) << cell;
            EXPECT_EQ(a.iskey, b.iskey) << cell;
            EXPECT_EQ(a.iskeyhole, b.iskeyhole) << cell;
            EXPECT_EQ(a.isfrozen, b.isfrozen) << cell;
            EXPECT_EQ(a.isicing, b.isicing) << cell;
            for (SwipeDirection d :
                 {SwipeDirection::left, SwipeDirection::right, SwipeDirection::down, SwipeDirection::up})
                EXPECT_EQ(canSwipe(a, d), canSwipe(b, d)) << cell;
            EXPECT_EQ(read.pulp[static_cast<std::size_t>(cell - 1)], board().pulpAt(cell)) << cell;
            pulp += read.pulp[static_cast<std::size_t>(cell - 1)] > 0;
            locked += !canSwipe(a, SwipeDirection::up) && kinds::isCandy(a.ctypeid);
        }
        // Levels 2 and 3 lie on pulp, and every level has pieces that cannot move up.
        if (id <= 3) {
            EXPECT_GT(pulp, 0);
        }
        EXPECT_GT(locked, 0);
    }
}

// Each travelling field the state shows comes back into the bot's cell under its own name: the running
// level's state with one cell given a value of its own in every field.
TEST_F(LevelSceneTest, TheBotReadsEveryTravellingFieldTheStateShows) {
    startAndPlay("3", 6);
    engine::Json state = board().state();
    const int cell = 40;
    const TravellingFields want = test::loadedRecord(0);
    engine::Json& shown = state["cells"][static_cast<std::size_t>(cell - 1)];
    for (const test::TravellingField& f : test::kTravellingFields) {
        if (std::string_view(f.name) == "isimmune") continue;  // lasts one match pass, never shown
        if (f.code) {
            shown[f.name] = std::string(1, static_cast<char>(f.get(want)));
        } else {
            shown[f.name] = f.get(want);
        }
    }
    const bot::StateBoard read = bot::boardFromState(state);
    for (const test::TravellingField& f : test::kTravellingFields) {
        SCOPED_TRACE(f.name);
        if (std::string_view(f.name) == "isimmune") {
            EXPECT_EQ(f.get(read.cells[cell]), 0);
        } else {
            EXPECT_EQ(f.get(read.cells[cell]), f.get(want));
        }
    }
}

}  // namespace
}  // namespace wf
