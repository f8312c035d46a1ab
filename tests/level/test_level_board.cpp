// The board's rules on grids drawn as text: numbering and ends, the spawn exclusions of a fresh board, the
// refill plan and the swipe flags.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "app/game.hpp"
#include "boardtext.hpp"
#include "level/candyrules.hpp"
#include "level/gravity.hpp"
#include "level/swipeflags.hpp"
#include "tests/level/travelling.hpp"

namespace wf {
namespace {

using test::drawBoard;
using test::parseBoard;
using test::tidy;

TEST(BoardGrid, NumbersColumnsFromTheBottomLeftWithNeighboursOnlyInsideTheGrid) {
    const BoardGrid g;
    struct Case {
        int cell, column, row, up, down, left, right;
    };
    const Case cases[] = {
        {1, 1, 1, 2, 0, 0, 12},     {11, 1, 11, 0, 10, 0, 22}, {12, 2, 1, 13, 0, 1, 23},
        {50, 5, 6, 51, 49, 39, 61}, {89, 9, 1, 90, 0, 78, 0},  {99, 9, 11, 0, 98, 88, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(g.columnOf(c.cell), c.column);
        EXPECT_EQ(g.rowOf(c.cell), c.row);
        EXPECT_EQ(g.cellAt(c.column, c.row), c.cell);
        EXPECT_EQ(g.up(c.cell), c.up);
        EXPECT_EQ(g.down(c.cell), c.down);
        EXPECT_EQ(g.left(c.cell), c.left);
        EXPECT_EQ(g.right(c.cell), c.right);
    }
    // Row 1 is lowest on screen; the 35-point pitch runs x 33..313 and y 383..33.
    EXPECT_EQ(g.x(1), 33);
    EXPECT_EQ(g.x(99), 313);
    EXPECT_EQ(g.y(1), 383);
    EXPECT_EQ(g.y(11), 33);
}

TEST(BoardGrid, OuterRingIsTheBorderOfTheNineByElevenBoard) {
    const BoardGrid g;
    int ring = 0;
    for (int cell = 1; cell <= g.count(); ++cell) {
        const bool border =
            g.columnOf(cell) == 1 || g.columnOf(cell) == 9 || g.rowOf(cell) == 1 || g.rowOf(cell) == 11;
        EXPECT_EQ(isOuterRing(cell), border) << cell;
        ring += isOuterRing(cell);
    }
    EXPECT_EQ(ring, 36);
    EXPECT_FALSE(isOuterRing(0));
    EXPECT_FALSE(isOuterRing(100));
}

TEST(BuildEdges, FindsLiveEndsAndLeavesAllHoleColumnsOutOfBottom) {
    // Column 2 is all holes; column 3 has holes at both ends; the top row is a hole except in column 4.
    const BoardCells board = parseBoard(R"(
        . . . a
        a . b a
        a . b a
        a . . a
    )");
    const BoardEdges e = buildedges(board);
    EXPECT_EQ(e.bottom, (std::vector<int>{1, 10, 13}));
    const BoardGrid& g = board.grid;
    // A hole still carries its column's and row's ends.
    EXPECT_EQ(e.at(g.cellAt(1, 4)), (CellEdges{3, 1, 16, 16}));
    EXPECT_EQ(e.at(g.cellAt(2, 2)), (CellEdges{0, 0, 2, 14}));  // the all-hole column has no ends
    EXPECT_EQ(e.at(g.cellAt(3, 3)), (CellEdges{11, 10, 3, 15}));
    EXPECT_EQ(e.at(g.cellAt(3, 1)), (CellEdges{11, 10, 1, 13}));  // row 1 skips the holes of columns 2 and 3
    EXPECT_EQ(e.at(g.cellAt(4, 4)), (CellEdges{16, 13, 16, 16}));
}

TEST(BuildEdges, RowWithoutLiveCellHasNoEnds) {
    const BoardCells board = parseBoard(R"(
        a b
        . .
        b a
    )");
    const BoardEdges e = buildedges(board);
    EXPECT_EQ(e.at(2).left, 0);
    EXPECT_EQ(e.at(2).right, 0);
    EXPECT_EQ(e.at(2).top, 3);
    EXPECT_EQ(e.at(2).bottom, 1);
}

TEST(SpawnExclusions, FreshBoardsNeverHoldARunOfThree) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        Random random(seed);
        BoardCells board(BoardGrid{9, 11});
        fillfreshboard(board, random);
        ASSERT_EQ(firstrunofthree(board), 0) << "seed " << seed << "\n" << drawBoard(board);
        for (int cell = 1; cell <= board.count(); ++cell)
            ASSERT_TRUE(kinds::isCandy(board[cell].ctypeid));
    }
}

// Kinds drawn for the empty middle cell over many seeds. Below it two 'c', left two 'd', above two 'a', right
// two 'b'.
std::set<char> kindsDrawnInTheMiddle(bool afterSwipeFlags) {
    const BoardCells start = parseBoard(R"(
        e f a e f
        f e a f e
        d d _ b b
        e f c e f
        f e c f e
    )");
    std::set<char> drawn;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        BoardCells board = start;
        if (afterSwipeFlags) setswipeflags(board);
        Random random(seed);
        drawn.insert(drawkind(board, board.grid.cellAt(3, 3), random, false));
    }
    return drawn;
}

TEST(SpawnExclusions, FirstFillSeesOnlyTheCellsBelowAndToTheLeft) {
    EXPECT_EQ(kindsDrawnInTheMiddle(false), (std::set<char>{'a', 'b', 'e', 'f'}));
}

TEST(SpawnExclusions, OnceTheFlagsAreSetAllFourSidesAndBothStraddlesCount) {
    EXPECT_EQ(kindsDrawnInTheMiddle(true), (std::set<char>{'e', 'f'}));
    // A cell between two equal candies is kept from completing that run.
    BoardCells straddle = parseBoard(R"(
        e a f
        b _ b
        f a e
    )");
    setswipeflags(straddle);
    EXPECT_EQ(excludeupdown(straddle, 5), 'a');
    EXPECT_EQ(excludeleftright(straddle, 5), 'b');
}

TEST(SpawnExclusions, NonCandyPairsExcludeNothingAndAKindAlreadySetIsKept) {
    BoardCells board = parseBoard(R"(
        a
        _
        .
        .
    )");
    EXPECT_EQ(excludebelow(board, 3),
              kinds::hole);  // names the hole code, which is no kind the draw can give
    Random random(3);
    EXPECT_EQ(drawkind(board, 4, random, false), 'a');
    // Over enough seeds the cell above the two holes draws every kind: the hole pair keeps none out.
    std::set<char> drawn;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        BoardCells fresh = board;
        Random r(seed);
        drawn.insert(drawkind(fresh, 3, r, false));
    }
    EXPECT_EQ(drawn, (std::set<char>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST(SpawnExclusions, IgnoringTheRuleTakesTheFirstDraw) {
    // Over enough seeds a free draw between two 'a' below gives 'a' too.
    bool completedRun = false;
    for (std::uint32_t seed = 1; seed <= 200 && !completedRun; ++seed) {
        BoardCells board = parseBoard(R"(
            _
            a
            a
        )");
        Random random(seed);
        completedRun = drawkind(board, 3, random, true) == 'a';
    }
    EXPECT_TRUE(completedRun);
}

struct RefillCase {
    const char* name;
    const char* before;
    const char* after;  // '+' marks a new candy
};

TEST(Refill, PiecesFallPastHolesAndNewCandiesFillTheHighestLiveCells) {
    const RefillCase cases[] = {
        {"falls past a hole",
         R"( a
             .
             _ )",
         R"( +
             .
             a )"},
        {"top cells are holes",
         R"( .
             .
             _
             b
             _ )",
         R"( .
             .
             +
             +
             b )"},
        {"three gaps in one column",
         R"( a
             b
             c
             _
             _
             _ )",
         R"( +
             +
             +
             a
             b
             c )"},
        {"cats and obstacles fall like candies",
         R"( * C P B
             _ _ _ _
             d . o _ )",
         R"( + + + +
             * C P +
             d . o B )"},
        {"a gap under a hole is refilled from above the hole",
         R"( a b
             . _
             _ c
             c _ )",
         R"( + +
             . +
             a b
             c c )"},
        {"a full board plans nothing",
         R"( a b
             c d )",
         R"( a b
             c d )"},
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardCells board = parseBoard(c.before);
        const RefillPlan plan = planrefill(board);
        std::vector<int> fresh;
        for (const RefillStep& step : plan.steps)
            if (step.isNewCandy()) fresh.push_back(step.to);
        Random random(7);
        applyrefill(board, plan, random);
        EXPECT_EQ(drawBoard(board, fresh), tidy(c.after));
        for (int cell : fresh)
            EXPECT_TRUE(kinds::isCandy(board[cell].ctypeid)) << cell;
    }
}

TEST(Refill, PlanListsEachFillInVisitOrderFromItsNearestSource) {
    const BoardCells board = parseBoard(R"(
        a _
        _ b
        b _
        _ .
    )");
    // Column 1 (cells 1-4): b drops 2 -> 1, a drops 4 -> 2 past the empty cell 3, new candies into 3 and 4.
    // Column 2 (cells 5-8): 5 is a hole; b drops 7 -> 6, new candies into 7 and 8.
    const RefillPlan plan = planrefill(board);
    const std::vector<RefillStep> expected{{1, 2}, {2, 4}, {3, 0}, {4, 0}, {6, 7}, {7, 0}, {8, 0}};
    EXPECT_EQ(plan.steps, expected);
    EXPECT_EQ(plan.newCandies(), 4);
}

TEST(Refill, TravellingMarkersMoveWithThePieceAndLeaveTheOldCellClear) {
    BoardCells board = parseBoard(R"(
        N
        _
    )");
    board[2].iskey = '1';
    board[2].special = specials::linecandy;
    const RefillPlan plan = planrefill(board);
    Random random(1);
    applyrefill(board, plan, random);
    EXPECT_EQ(board[1].ctypeid, 'a');
    EXPECT_EQ(board[1].islock, '1');
    EXPECT_EQ(board[1].iskey, '1');
    EXPECT_EQ(board[1].special, specials::linecandy);
    EXPECT_EQ(board[2].islock, '\0');
    EXPECT_EQ(board[2].iskey, '\0');
    EXPECT_EQ(board[2].special, specials::none);
    EXPECT_TRUE(kinds::isCandy(board[2].ctypeid));
}

// A piece with every travelling field set falls one cell: the cell below, emptied but still carrying the
// markers of what stood there, takes every field of the piece, and the cell above keeps none of them.
TEST(Refill, EveryTravellingFieldFallsWithItsPiece) {
    BoardCells board(BoardGrid{1, 2});
    board[2].travelling() = test::loadedRecord(0);
    board[1].travelling() = test::loadedRecord(1);
    board[1].ctypeid = kinds::none;
    board[1].eng = '\0';  // a cat standing in the emptied cell would not be filled over
    const RefillPlan plan = planrefill(board);
    ASSERT_EQ(plan.steps, (std::vector<RefillStep>{{1, 2}, {2, 0}}));
    Random random(1);
    applyrefill(board, plan, random);
    const TravellingFields fell = test::loadedRecord(0), empty;
    for (const test::TravellingField& f : test::kTravellingFields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.get(board[1]), f.get(fell));
        if (std::string_view(f.name) != "ctypeid") {
            EXPECT_EQ(f.get(board[2]), f.get(empty));
        }
    }
    EXPECT_TRUE(kinds::isCandy(board[2].ctypeid));  // the new candy
}

TEST(Refill, ACatStandingInAnEmptiedCellIsNotFilledOver) {
    BoardCells board = parseBoard(R"(
        a
        _
    )");
    board[1].eng = 'a';  // a cat whose kind was cleared but that has not left yet
    EXPECT_TRUE(planrefill(board).steps.empty());
}

struct SwipeCase {
    int column, row;
    char direction;  // l r u d
    bool expected;
};

bool swipeFlag(const BoardCell& c, char direction) {
    switch (direction) {
        case 'l':
            return c.canswipe_left;
        case 'r':
            return c.canswipe_right;
        case 'u':
            return c.canswipe_up;
        default:
            return c.canswipe_down;
    }
}

TEST(SwipeFlags, ObstaclesBlockSwipesIntoThemAndNetsSlimeAndKeyholesHoldTheirOwnCandy) {
    BoardCells board = parseBoard(R"(
        a N b c P
        b . a o d
        K a S B e
        d C a b f
    )");
    EXPECT_EQ(setswipeflags(board), board.grid.cellAt(1, 2));
    const SwipeCase cases[] = {
        {2, 4, 'l', false}, {2, 4, 'r', false}, {2, 4, 'd', false},  // the netted candy stays put
        {1, 4, 'r', false}, {3, 4, 'l', false},                      // nothing swaps into the net
        {1, 4, 'd', true},  {3, 4, 'r', true},                       // but its neighbours move elsewhere
        {1, 3, 'r', false}, {3, 3, 'l', false},                      // no swipe into a hole
        {3, 2, 'l', false}, {3, 2, 'r', false}, {3, 2, 'u', false},  // slime holds its candy
        {2, 2, 'r', false}, {3, 3, 'd', false},                      // and blocks swipes into it
        {2, 2, 'l', false}, {1, 1, 'u', false},                      // the keyhole too
        {1, 2, 'r', false},                                          // and the keyhole's own candy
        {2, 2, 'd', false}, {3, 1, 'l', false},                      // crate
        {4, 4, 'r', false}, {5, 3, 'u', false},                      // pie
        {5, 2, 'l', false}, {4, 1, 'u', false},                      // bat
        {3, 3, 'r', true},  {4, 4, 'd', true},                       // orbs do not block
        {5, 1, 'r', false}, {5, 4, 'u', false}, {1, 1, 'l', false}, {1, 1, 'd', false},  // grid edges
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " row " << c.row << " " << c.direction);
        EXPECT_EQ(swipeFlag(board[board.grid.cellAt(c.column, c.row)], c.direction), c.expected);
    }
    // A neighbour flag stays true towards a hole; only the swipe flag is false.
    const BoardCell& nextToHole = board[board.grid.cellAt(1, 3)];
    EXPECT_TRUE(nextToHole.has_right);
    EXPECT_FALSE(nextToHole.canswipe_right);
}

TEST(SwipeFlags, WithoutObstaclesEverySwipeFlagEqualsItsNeighbourFlag) {
    BoardCells board(BoardGrid{9, 11});
    Random random(5);
    fillfreshboard(board, random);
    EXPECT_EQ(setswipeflags(board), 0);
    for (int cell = 1; cell <= board.count(); ++cell) {
        const BoardCell& c = board[cell];
        SCOPED_TRACE(cell);
        EXPECT_EQ(c.canswipe_left, c.has_left);
        EXPECT_EQ(c.canswipe_right, c.has_right);
        EXPECT_EQ(c.canswipe_up, c.has_up);
        EXPECT_EQ(c.canswipe_down, c.has_down);
    }
    EXPECT_FALSE(board[1].has_left);
    EXPECT_FALSE(board[1].has_down);
    EXPECT_FALSE(board[11].has_up);
    EXPECT_FALSE(board[99].has_right);
    EXPECT_FALSE(board[99].has_up);
}

}  // namespace
}  // namespace wf
