// The turn on a headless board: swaps undone or counted, the cascade that settles with every live cell
// filled and nothing holding the board, specials made by runs of four and five and by crossings and fired in
// a chain, turns that end however many specials stand in one block, the score roller, and the level's two
// ends with their panels and buttons. Virtual time only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/gameconfig.hpp"
#include "level/blastrules.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/goalrules.hpp"
#include "level/hud.hpp"
#include "tests/level/boardtext.hpp"
#include "tests/level/travelling.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

TEST_F(LevelTurnTest, ASwapWithoutARunGoesBackAndCostsNoMove) {
    startAndPlay("3", 5);  // thirty moves
    layQuietBoard();
    const int a = cellAt(4, 2), b = cellAt(5, 2);
    const char ka = cells()[a].ctypeid, kb = cells()[b].ctypeid;
    auto pa = board().pieceAt(a);
    swipeCell(a, SwipeDirection::right);
    advance(170);  // the exchange has settled: the cells hold each other's candies
    EXPECT_EQ(cells()[a].ctypeid, kb);
    EXPECT_EQ(cells()[b].ctypeid, ka);
    EXPECT_EQ(board().pieceAt(b), pa);
    EXPECT_TRUE(status().swapping);
    advance(200);  // and the swap back
    EXPECT_EQ(cells()[a].ctypeid, ka);
    EXPECT_EQ(cells()[b].ctypeid, kb);
    EXPECT_EQ(board().pieceAt(a), pa);
    EXPECT_EQ(piecefields(*pa).index, a);
    EXPECT_FALSE(status().swapping);
    EXPECT_EQ(status().moves, 0);
    EXPECT_EQ(board().currentlevel().movesleft, 30);
    EXPECT_EQ(boxValue(HudBox::movesleft), "30");
    EXPECT_EQ(status().scorebuffer, 0);
}

// Two pieces that carry a value of their own in every travelling field trade cells: each cell takes every
// field of the piece that now stands in it, and the state shows each under its own name, in the order the
// tools that read it rely on.
TEST_F(LevelTurnTest, ASwappedPieceTakesEveryTravellingFieldIntoItsNewCellAndTheState) {
    startAndPlay("3", 5);
    layQuietBoard();
    const int s = cellAt(4, 2), t = cellAt(5, 2);
    auto a = board().pieceAt(s), b = board().pieceAt(t);
    swipeCell(s, SwipeDirection::right);
    // Loaded once the swap is under way: the touch refuses a slimed piece.
    piecefields(*a).travelling() = test::loadedRecord(0);
    piecefields(*b).travelling() = test::loadedRecord(1);
    for (int frame = 0; frame < 60 && board().pieceAt(t) != a; ++frame)
        advance(1);
    ASSERT_EQ(board().pieceAt(t), a);
    ASSERT_EQ(board().pieceAt(s), b);

    const engine::Json state = board().state();
    for (const auto& [cell, which] : {std::pair{t, 0}, std::pair{s, 1}}) {
        SCOPED_TRACE(cell);
        const TravellingFields want = test::loadedRecord(which);
        const engine::Json& shown = state["cells"][static_cast<std::size_t>(cell - 1)];
        for (const test::TravellingField& f : test::kTravellingFields) {
            SCOPED_TRACE(f.name);
            // The match pass that judges the swap begins by clearing every immunity, and the state never
            // shows it.
            if (std::string_view(f.name) == "isimmune") continue;
            EXPECT_EQ(f.get(cells()[cell]), f.get(want));
            ASSERT_TRUE(shown.contains(f.name));
            if (f.code) {
                const char c = static_cast<char>(f.get(want));
                EXPECT_EQ(shown[f.name], c == '\0' ? std::string() : std::string(1, c));
            } else {
                EXPECT_EQ(shown[f.name], f.get(want));
            }
        }
        std::vector<std::string> keys;
        for (const auto& item : shown.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{
                            "index",   "ctypeid",   "special",   "isBlackhole", "eng",       "istwirl",
                            "isicing", "islock",    "ismystery", "iskey",       "iskeyhole", "isbear",
                            "isegg",   "isparrot",  "isorb",     "isorbkey",    "isworm",    "pulp",
                            "ispest",  "iscrawler", "isfrozen",  "x",           "y"}));
    }
}

TEST_F(LevelTurnTest, AMatchingSwapCountsAMoveAndTheCascadeSettlesWithTheBoardFull) {
    startAndPlay("3", 5);
    layQuietBoard();
    // Row 2: "a e e d e" from column 2; the 'e' at column 6 moves left into the gap.
    put(3, 2, 'e');
    put(4, 2, 'e');
    ASSERT_EQ(cells()[cellAt(6, 2)].ctypeid, 'e');
    ASSERT_EQ(firstrunofthree(cells()), 0);
    swipeCell(cellAt(6, 2), SwipeDirection::left);
    advance(170);
    EXPECT_EQ(status().moves, 1);
    EXPECT_EQ(board().currentlevel().movesleft, 29);
    EXPECT_EQ(boxValue(HudBox::movesleft), "29");
    EXPECT_EQ(status().scorebuffer, 3 * 50);
    EXPECT_GT(status().animationcount, 0);  // the three removals hold the board
    ASSERT_TRUE(settle());
    EXPECT_EQ(status().animationcount, 0);
    EXPECT_EQ(firstrunofthree(cells()), 0);
    expectBoardFilled();
    EXPECT_EQ(status().score, status().scorebuffer);
    EXPECT_EQ(boxValue(HudBox::score), game_->get<gameconfig>().comma_value(status().scorebuffer));
    EXPECT_EQ(status().status, "playing");
}

TEST_F(LevelTurnTest, RunsOfFourAndFiveAndCrossingsLeaveTheirSpecials) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> as;  // column, row of the kind 'a' candies
        int column, row;                      // the cell swiped
        SwipeDirection direction;
        char special;
        const char* direction_;  // the linecandy's axis
        int points;              // 50 a removed cell, 1000 the new special, 550 a crate hit beside the run
    };
    const Case cases[] = {
        // Column 5 rows 1, 2 and 4 plus the candy swiped left from column 6 into row 3.
        {"a vertical run of four made by a horizontal swipe",
         {{5, 1}, {5, 2}, {5, 4}, {6, 3}},
         6,
         3,
         SwipeDirection::left,
         specials::linecandy,
         "horizontal",
         // Row 4 lies under the crates of row 5: the three beside column 5 are hit.
         3 * 50 + 1000 + 3 * 550},
        // Row 3 columns 3, 4, 6 plus the candy swiped down from row 4 into column 5.
        {"a horizontal run of four made by a vertical swipe",
         {{3, 3}, {4, 3}, {6, 3}, {5, 4}},
         5,
         4,
         SwipeDirection::down,
         specials::linecandy,
         "vertical",
         3 * 50 + 1000},
        {"a run of five",
         {{3, 3}, {4, 3}, {6, 3}, {7, 3}, {5, 4}},
         5,
         4,
         SwipeDirection::down,
         specials::dracula,
         "vertical",
         4 * 50 + 1000},
        // An L: row 3 columns 3 and 4, column 5 rows 1 and 2, the corner filled from column 6.
        {"two runs crossing",
         {{3, 3}, {4, 3}, {5, 1}, {5, 2}, {6, 3}},
         6,
         3,
         SwipeDirection::left,
         specials::wrappercandy,
         "horizontal",
         4 * 50 + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAndPlay("3", 5);
        layQuietBoard();
        for (const auto& [column, row] : c.as)
            put(column, row, 'a');
        ASSERT_EQ(firstrunofthree(cells()), 0);
        const int target = partnerCell(cells().grid, cellAt(c.column, c.row), c.direction);
        swipeCell(cellAt(c.column, c.row), c.direction);
        advance(170);
        EXPECT_EQ(cells()[target].special, c.special);
        ASSERT_TRUE(board().pieceAt(target));
        const PieceFields& p = piecefields(*board().pieceAt(target));
        EXPECT_EQ(p.special, c.special);
        EXPECT_EQ(p.direction, c.direction_);
        EXPECT_EQ(status().scorebuffer, c.points);
        ASSERT_TRUE(settle());
        expectBoardFilled();
    }
}

TEST_F(LevelTurnTest, SpecialsHitInARunFireInAChain) {
    startAndPlay("3", 5);
    layQuietBoard();
    // Row 2: a horizontal linecandy inside the new run; row 3 further along holds a vertical one that the
    // row clear reaches, and its column clear reaches a wrappercandy at the top of column 8.
    put(3, 2, 'e', specials::linecandy, "horizontal");
    put(4, 2, 'e');
    ASSERT_EQ(cells()[cellAt(6, 2)].ctypeid, 'e');
    put(8, 2, 'c', specials::linecandy, "vertical");
    put(8, 9, 'd', specials::wrappercandy);
    ASSERT_EQ(firstrunofthree(cells()), 0);
    swipeCell(cellAt(6, 2), SwipeDirection::left);
    advance(170);
    const MarkMap& marks = board().markmap();
    // The row clear marked the whole of row 2 and the column clear column 8 above it, the spent
    // wrappercandy's own cell apart.
    for (int column = 1; column <= 9; ++column)
        EXPECT_EQ(markof(marks, cellAt(column, 2)), "x") << column;
    for (int row = 2; row <= 11; ++row)
        EXPECT_EQ(markof(marks, cellAt(8, row)), row == 9 ? "" : "x") << row;
    // The wrappercandy blasted once and waits, spent, for the next pass.
    EXPECT_EQ(cells()[cellAt(8, 9)].special, specials::wrapperblasted);
    EXPECT_EQ(markof(marks, cellAt(7, 9)), "x");
    EXPECT_EQ(status().cascaders, 4);  // the run's line and the three specials
    // 23 cells removed: row 2 (9), column 8 above it less the wrappercandy (8), the blast's other six; the
    // two linecandies fired; the crate at column 6, row 7 beside the blast.
    EXPECT_EQ(status().scorebuffer, 23 * 50 + 2 * 1000 + 550);
    ASSERT_TRUE(settle());
    // The spent wrappercandy went in the next pass.
    for (int cell = 1; cell <= cells().count(); ++cell)
        EXPECT_NE(cells()[cell].special, specials::wrapperblasted) << cell;
    expectBoardFilled();
}

// A square of nine pieces of one kind is nine crossings: each cell lies in a row run and a column run, so the
// pass marks every one for a new wrappercandy. Plain candies become wrappercandies; specials standing there
// go off instead, or the same square would come back in every pass and the turn would never end.
TEST_F(LevelTurnTest, ASquareOfOneKindEndsItsTurn) {
    struct Case {
        const char* name;
        // Columns 7 to 9, rows 10 down to 8, all of kind 'a': 'a' a plain candy, W a wrappercandy, H and V
        // linecandies that clear their row and their column.
        const char* square;
        bool madeFirst;  // the first pass makes the square's wrappercandies
    };
    const Case cases[] = {
        {"nine plain candies", R"(
            a a a
            a a a
            a a a)",
         true},
        {"nine wrappercandies", R"(
            W W W
            W W W
            W W W)",
         false},
        {"linecandies and wrappercandies", R"(
            H W V
            W V W
            V W H)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAndPlay("3", 5);
        layQuietBoard();
        // The quiet board's 'a' beside the square's middle row and above its middle column would lengthen
        // them.
        put(6, 9, 'c');
        put(8, 11, 'c');
        const std::vector<std::string> lines = test::boardLines(c.square);
        std::vector<int> square;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                const char symbol = lines[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
                const char special = symbol == 'W'   ? specials::wrappercandy
                                     : symbol == 'a' ? specials::none
                                                     : specials::linecandy;
                put(7 + k, 10 - r, 'a', special,
                    symbol == 'H' ? "horizontal" : (symbol == 'V' ? "vertical" : ""));
                square.push_back(cellAt(7 + k, 10 - r));
            }
        }
        // A run of three in row 2 sets the move's pass off (it scans the whole board); its refill leaves the
        // square's columns standing.
        put(3, 2, 'e');
        put(4, 2, 'e');
        swipeCell(cellAt(6, 2), SwipeDirection::left);
        advance(170);
        EXPECT_EQ(status().moves, 1);
        for (int cell : square) {
            const char now = cells()[cell].special;
            if (c.madeFirst)
                EXPECT_EQ(now, specials::wrappercandy) << cell;
            else
                EXPECT_TRUE(now != specials::wrappercandy && now != specials::linecandy)
                    << cell << " " << now;
        }
        const bool settled = settle(30000);
        EXPECT_TRUE(settled) << "score " << status().scorebuffer;
        if (!settled) continue;
        expectBoardFilled();
        EXPECT_EQ(firstrunofthree(cells()), 0);
    }
}

// Random boards salted with squares and oblongs of one kind's specials and candies: whatever runs, crossings
// and chains they make, every turn ends within a bounded number of passes.
TEST_F(LevelTurnTest, EveryTurnEndsOnBoardsSaltedWithBlocksOfSpecials) {
    constexpr int kBoards = 100, kMaxPasses = 40;
    std::mt19937 random(19);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int n = 0; n < kBoards; ++n) {
        SCOPED_TRACE("board " + std::to_string(n));
        startAndPlay("3", 5);
        for (int cell = 1; cell <= cells().count(); ++cell)
            board().setcandy(cell, kinds::candykinds[static_cast<std::size_t>(pick(6))]);
        for (int blocks = 1 + pick(2); blocks > 0; --blocks) {
            const int width = 3 + pick(2), height = 3 + pick(2);
            const int column = 1 + pick(cells().grid.columns - width + 1);
            const int row = 2 + pick(cells().grid.rows - height);  // row 1 has holes
            const char kind = kinds::candykinds[static_cast<std::size_t>(pick(6))];
            // A block of plain candies, of wrappercandies, of linecandies, or of all three mixed.
            const int palette = pick(4);
            for (int k = column; k < column + width; ++k) {
                for (int r = row; r < row + height; ++r) {
                    // The crates of the middle refuse a candy and break the block, as they would in play.
                    switch (palette < 3 ? palette : pick(3)) {
                        case 0:
                            board().setcandy(cellAt(k, r), kind);
                            break;
                        case 1:
                            board().setcandy(cellAt(k, r), kind, specials::wrappercandy);
                            break;
                        default:
                            board().setcandy(cellAt(k, r), kind, specials::linecandy,
                                             pick(2) ? "horizontal" : "vertical");
                    }
                }
            }
        }
        const auto swap = findSwap();
        ASSERT_TRUE(swap);
        swipeCell(swap->first, swap->second);
        int passes = 0, pitch = status().matchpitch;
        bool settled = false;
        for (double t = 0; t < 60000 && passes <= kMaxPasses && !settled; t += 1000.0 / 60) {
            advance(1);
            const LevelStatus& s = status();
            // Every matching pass steps the match pitch on, and holds the board for longer than a frame with
            // its removals and pop-ins, so no two passes fall into one frame.
            if (s.matchpitch != pitch) ++passes;
            pitch = s.matchpitch;
            settled = s.moves == 1 && s.animationcount == 0 && !s.swapping && !s.cascading && !s.gotmatch &&
                      s.cascadecount == 0;
        }
        EXPECT_TRUE(settled);
        EXPECT_LE(passes, kMaxPasses);
        EXPECT_GE(passes, 1);
    }
}

TEST_F(LevelTurnTest, TwoLinecandiesClearTheRowAndColumnAtOnce) {
    startAndPlay("3", 5);
    layQuietBoard();
    put(5, 3, 'a', specials::linecandy, "horizontal");
    put(6, 3, 'b', specials::linecandy, "vertical");
    swipeCell(cellAt(5, 3), SwipeDirection::right);
    advance(170);
    const MarkMap& marks = board().markmap();
    for (int column = 1; column <= 9; ++column)
        EXPECT_EQ(markof(marks, cellAt(column, 3)), "x") << column;
    for (int row = 2; row <= 11; ++row) {
        // The crates of the middle stand in column 6 at rows 5 to 7: the clear passes over them, and only
        // those beside a cleared cell are hit.
        EXPECT_EQ(markof(marks, cellAt(6, row)), row == 6 ? "" : "x") << row;
    }
    EXPECT_EQ(status().moves, 1);
    // Row 3 (9 cells) and column 6 less its three crates (7 more), the two linecandies, and the four crates
    // beside the cleared cells of column 6 (rows 5 and 7 of columns 5 and 6).
    EXPECT_EQ(status().scorebuffer, 16 * 50 + 2 * 1000 + 4 * 550);
    ASSERT_TRUE(settle());
    expectBoardFilled();
}

TEST_F(LevelTurnTest, TwoWrappercandiesImplodeTheAreaHalfASecondLater) {
    startAndPlay("3", 5);
    layQuietBoard();
    put(5, 3, 'a', specials::wrappercandy);
    put(6, 3, 'b', specials::wrappercandy);
    const int s = cellAt(5, 3);
    swipeCell(s, SwipeDirection::right);
    advance(170);
    EXPECT_EQ(status().moves, 1);
    EXPECT_TRUE(status().swapping);
    EXPECT_EQ(markof(board().markmap(), s), "x");  // marked at once, removed half a second later
    advance(520);
    // Every cell of the area but the holes, the crates of the middle included, is marked.
    int area = 0;
    for (int cell : getarea(cells().grid, s)) {
        if (cells()[cell].isBlackhole) continue;
        ++area;
        EXPECT_EQ(markof(board().markmap(), cell), "x") << cell;
    }
    EXPECT_EQ(area, 7 * 6 - 2);  // columns 2 to 8, rows 1 to 6, less the two holes of row 1
    ASSERT_TRUE(settle());
    EXPECT_FALSE(status().swapping);
    expectBoardFilled();
}

TEST_F(LevelTurnTest, ADraculaSwappedWithACandyTakesEveryCandyOfItsKind) {
    startAndPlay("3", 5);
    layQuietBoard();
    put(5, 3, 'a', specials::dracula);
    const int partner = cellAt(6, 3);
    const char kind = cells()[partner].ctypeid;
    std::vector<int> ofKind;
    for (int cell = 1; cell <= cells().count(); ++cell)
        if (cells()[cell].ctypeid == kind) ofKind.push_back(cell);
    ASSERT_GT(ofKind.size(), 5u);
    swipeCell(cellAt(5, 3), SwipeDirection::right);
    advance(170);
    EXPECT_EQ(status().moves, 1);
    advance(300 + 300 + 500);     // the Dracula's spin, then the pass
    const int dracula = partner;  // the Dracula moved into the partner's cell
    for (int cell : ofKind) {
        // The partner moved into the Dracula's old cell.
        const int now = cell == partner ? cellAt(5, 3) : cell;
        EXPECT_EQ(markof(board().markmap(), now), "x") << cell;
    }
    EXPECT_EQ(cells()[dracula].special, specials::none);  // the Dracula went at once, with its burst
    // Every candy of the kind and the Dracula's own cell, the Dracula's burst, and the two crates of row 5
    // beside the candy at column 4, row 4.
    EXPECT_EQ(ofKind.size(), 12u);  // the quiet board's 'a' cells off the crates and holes
    EXPECT_EQ(status().scorebuffer, 13 * 50 + 1000 + 2 * 550);
    ASSERT_TRUE(settle());
    expectBoardFilled();
}

TEST_F(LevelTurnTest, TheHintPulsesThePiecesOfAPossibleMoveUntilTheMove) {
    for (const char* hints : {"on", "off"}) {
        SCOPED_TRACE(hints);
        game_->get<gameconfig>().getAppConfig().hintstate = hints;
        startAndPlay("3", 5);
        layQuietBoard();
        put(3, 2, 'e');
        put(4, 2, 'e');
        advance(5000);  // the hint delay from the start of play has run out
        // The only move: the 'e' at column 6 swiped left completes the run with the two at columns 4 and 3.
        const std::vector<int> pulsing = {cellAt(4, 2), cellAt(3, 2), cellAt(6, 2)};
        EXPECT_EQ(board().hintcells(), pulsing);
        advance(300);
        const double scale = board().pieceAt(cellAt(6, 2))->xScale;
        if (std::string(hints) == "on")
            EXPECT_GT(scale, 1.05);
        else
            EXPECT_EQ(scale, 1);
        swipeCell(cellAt(6, 2), SwipeDirection::left);
        // The move stops the pulse and sets the pulsed pieces back.
        for (int cell : pulsing) {
            if (cell != cellAt(6, 2) && cell != cellAt(5, 2)) {
                EXPECT_EQ(board().pieceAt(cell)->xScale, 1) << cell;
            }
        }
        ASSERT_TRUE(settle());
    }
}

TEST_F(LevelTurnTest, ABoardWithoutMovesIsReshuffledAfterTheHintDelay) {
    game_->get<gameconfig>().getAppConfig().hintstate = "off";
    startAndPlay("3", 5);
    layQuietBoard();
    std::vector<char> before;
    for (int cell = 1; cell <= cells().count(); ++cell)
        before.push_back(cells()[cell].ctypeid);
    bool reshuffling = false;
    for (int t = 0; t < 6000 && !reshuffling; t += 50) {
        advance(50);
        reshuffling = status().status == "reshuffling";
    }
    ASSERT_TRUE(reshuffling);
    swipeCell(cellAt(4, 2), SwipeDirection::right);  // refused while the board is redrawn
    EXPECT_FALSE(board().lastmove());
    advance(1100);
    EXPECT_EQ(status().status, "playing");
    EXPECT_EQ(status().animationcount, 0);
    EXPECT_TRUE(board().hintTimer().running());
    int changed = 0;
    for (int cell = 1; cell <= cells().count(); ++cell) {
        changed += cells()[cell].ctypeid != before[static_cast<std::size_t>(cell - 1)];
        // Crates and holes keep their place.
        if (before[static_cast<std::size_t>(cell - 1)] == kinds::blocker) {
            EXPECT_EQ(cells()[cell].ctypeid, kinds::blocker);
        }
    }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(firstrunofthree(cells()), 0);
    expectBoardFilled();
    for (int cell = 1; cell <= cells().count(); ++cell)
        if (auto piece = board().pieceAt(cell)) {
            EXPECT_EQ(piece->xScale, 1) << cell;
        }
}

TEST_F(LevelTurnTest, ACollectedOrbKeyChargesOneOfTheOrbsLeft) {
    startAndPlay("3", 13);  // four orbs and the orb key in the middle of row 6
    layQuietBoard();
    const int key = cellAt(5, 6);
    ASSERT_EQ(cells()[key].isorbkey, '1');
    EXPECT_EQ(status().orbcount, 5);
    const char kind = cells()[key].ctypeid;
    put(6, 6, kind);
    put(8, 6, kind);
    ASSERT_EQ(firstrunofthree(cells()), 0);
    swipeCell(cellAt(8, 6), SwipeDirection::left);
    EXPECT_EQ(pointsWhenTheRefillStarts(), 3 * 50 + 200);  // the run, the key passed on
    ASSERT_TRUE(settle());
    int keys = 0, orbs = 0;
    for (int cell = 1; cell <= cells().count(); ++cell) {
        keys += cells()[cell].isorbkey != '\0';
        orbs += cells()[cell].isorb != '\0';
    }
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(orbs, 3);
    EXPECT_EQ(status().orbcount, 4);
    EXPECT_EQ(boxValue(HudBox::orb), "1 / 5");
    expectBoardFilled();
}

TEST_F(LevelTurnTest, AMatchedNetFliesOffAndItsCandyStays) {
    startAndPlay("3", 6);
    layQuietBoard();
    int net = 0, swiped = 0;
    for (int cell = 1; cell <= cells().count() && !swiped; ++cell)
        if (cells()[cell].islock != '\0' && (swiped = prepareColumnRun(cell, cells()[cell].ctypeid)))
            net = cell;
    ASSERT_NE(swiped, 0);
    const char kind = cells()[net].ctypeid;
    auto piece = board().pieceAt(net);
    const engine::DisplayHandle netimage = attachment(*piece, attachments::net);
    ASSERT_TRUE(netimage.valid());
    // An attachment put on after the net (the topmost image) is not the net's to take along.
    auto other = piece->newImage("movingimg/dynamite2.png", 32, 32);
    other->name = std::string(attachments::dynamite);
    ASSERT_EQ(firstrunofthree(cells()), 0);
    swipeCell(swiped, SwipeDirection::left);
    EXPECT_EQ(pointsWhenTheRefillStarts(), 150 + 2 * 50);  // the net freed, the two other candies
    ASSERT_TRUE(settle());
    EXPECT_FALSE(netimage.valid());
    EXPECT_TRUE(other.valid());
    EXPECT_EQ(cells()[net].islock, '\0');
    EXPECT_EQ(cells()[net].ctypeid, kind);
    EXPECT_EQ(board().pieceAt(net), piece);  // the same candy, free again
    EXPECT_TRUE(fields(*piece).hasbutton);
    EXPECT_EQ(piecefields(*piece).outtype, "");
    EXPECT_EQ(status().netcount, 1);
    EXPECT_EQ(boxValue(HudBox::net), "1 / " + std::to_string(board().currentlevel().netnumber));
    expectBoardFilled();
}

TEST_F(LevelTurnTest, ACrateBesideAMatchLeavesThreeLayersOfPulp) {
    startAndPlay("3", 5);  // eight crates, four pulp units each
    layQuietBoard();
    EXPECT_EQ(status().jellynumber, 32);
    int crate = 0, swiped = 0;
    for (int cell = 1; cell <= cells().count() && !swiped; ++cell) {
        const int left = cells().grid.left(cell);
        if (cells()[cell].istwirl != '\0' && left && (swiped = prepareColumnRun(left, 'a'))) crate = cell;
    }
    ASSERT_NE(swiped, 0);
    std::vector<int> crates;
    for (int cell = 1; cell <= cells().count(); ++cell)
        if (cells()[cell].istwirl != '\0') crates.push_back(cell);
    ASSERT_EQ(firstrunofthree(cells()), 0);
    swipeCell(swiped, SwipeDirection::left);
    // The run stands in column 3, rows 6 to 8, beside the three crates of column 4 in rows 5 to 7: each gives
    // 50 and a layer of the pulp it hid.
    EXPECT_EQ(pointsWhenTheRefillStarts(), 3 * 50 + 3 * (50 + 500));
    ASSERT_TRUE(settle());
    EXPECT_EQ(cells()[crate].istwirl, '\0');
    // Each crate beside the run went, leaving three of its four units of pulp.
    int gone = 0;
    for (int cell : crates) {
        if (cells()[cell].istwirl != '\0') continue;
        ++gone;
        EXPECT_EQ(pulpAt(cell), 3) << cell;
    }
    EXPECT_EQ(status().jellycount, gone);
    EXPECT_EQ(boxValue(HudBox::pulp), std::to_string(gone) + " / 32");
    expectBoardFilled();
}

TEST_F(LevelTurnTest, ABatBesideAMatchLosesOneStrengthAndStays) {
    startAndPlay("3", 9);
    layQuietBoard();
    const auto [bat, swiped] = prepareRunBeside([](const BoardCell& c) { return c.isworm == 3; });
    ASSERT_NE(swiped, 0);
    swipeCell(swiped, SwipeDirection::left);
    ASSERT_TRUE(settle());
    EXPECT_EQ(cells()[bat].isworm, 2);
    EXPECT_EQ(cells()[bat].ctypeid, kinds::blocker);
    expectBoardFilled();
}

TEST_F(LevelTurnTest, EveryRemovedPieceTakesALayerOfPulpFromItsCell) {
    startAndPlay("3", 2);  // pulp of one to three layers inside a ring of slime
    layQuietBoard();
    int start = 0, swiped = 0;
    for (int cell = 1; cell <= cells().count() && !swiped; ++cell)
        if (pulpAt(cell) > 0 && pulpAt(cell + 1) > 0 && pulpAt(cell + 2) > 0 &&
            (swiped = prepareColumnRun(cell, 'a')))
            start = cell;
    ASSERT_NE(swiped, 0);
    const int before = pulpAt(start) + pulpAt(start + 1) + pulpAt(start + 2);
    ASSERT_EQ(firstrunofthree(cells()), 0);
    swipeCell(swiped, SwipeDirection::left);
    advance(170);
    EXPECT_EQ(pulpAt(start) + pulpAt(start + 1) + pulpAt(start + 2), before - 3);
    EXPECT_EQ(status().scorebuffer, 3 * (50 + 500));
    // The run stands in column 3, rows 4 to 6, inside the ring: the six slimed cells beside it are freed,
    // 150 each, as their slime goes.
    EXPECT_EQ(pointsWhenTheRefillStarts(), 3 * (50 + 500) + 6 * 150);
    ASSERT_TRUE(settle());
    expectBoardFilled();
}

TEST(ScoreRoller, ClosesTheGapInStepsOfFortyPercent) {
    std::int64_t score = 0;
    std::vector<std::int64_t> steps;
    while (score < 1000) {
        const std::int64_t next = rollstep(score, 1000);
        steps.push_back(next - score);
        score = next;
    }
    EXPECT_EQ(steps, (std::vector<std::int64_t>{400, 240, 144, 87, 52, 31, 19, 11, 7, 4, 2, 2, 1}));
    EXPECT_EQ(rollstep(41, 42), 42);
    EXPECT_EQ(rollstep(42, 42), 42);
}

TEST(VoiceChoice, ByReasonStatusBannerAndCascaders) {
    struct Case {
        const char* reason;
        const char* status;
        const char* banner;
        int cascaders;
        const char* group;
    };
    const Case cases[] = {
        {"reshuffle", "reshuffling", "off", 0, "reshuffle"},
        {"", "completed", "off", 9, "outtro"},
        {"", "playing", "on", 2, ""},
        {"", "playing", "on", 4, "one"},
        {"", "playing", "on", 7, "two"},
        {"", "playing", "off", 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.cascaders));
        EXPECT_EQ(voicegroup(c.reason, c.status, c.banner, c.cascaders), c.group);
    }
}

TEST(GoalCheck, EveryGoalMustBeMetAndTheBoardMustKeepALiveCell) {
    BoardCells board(BoardGrid{3, 2});
    GoalBoard b{&board, std::vector<int>(6, 0), std::vector<bool>(6, false), std::vector<bool>(6, false)};
    GoalState state;
    EXPECT_TRUE(countgoals(b, state).won);
    EXPECT_TRUE(countgoals(b, state).livecell);

    GoalState score = state;
    score.hasscorecap = true;
    score.scorecap = 5000;
    score.scorebuffer = 4999;
    EXPECT_FALSE(countgoals(b, score).won);
    score.scorebuffer = 5000;
    EXPECT_TRUE(countgoals(b, score).won);

    GoalBoard pulp = b;
    pulp.crate[2] = true;
    pulp.pulp[4] = 2;
    EXPECT_EQ(countgoals(pulp, state).pulp, 6);  // a crate counts four units
    EXPECT_FALSE(countgoals(pulp, state).won);

    GoalBoard flask = b;
    flask.eggflask[0] = true;
    EXPECT_EQ(countgoals(flask, state).candies, 1);

    BoardCells slimed = board;
    slimed[3].isfrozen = 1;
    GoalBoard s = b;
    s.cells = &slimed;
    GoalState frozen = state;
    frozen.frozencount = 1;
    EXPECT_FALSE(countgoals(s, frozen).won);
    EXPECT_TRUE(countgoals(s, state).won);  // once the count is 0 the goal is met

    for (int cell = 1; cell <= 6; ++cell)
        makeblackhole(board, cell);
    EXPECT_FALSE(countgoals(b, state).livecell);
}

TEST_F(LevelTurnTest, ALevelRunOutOfMovesEndsLostWithTheGameOverPanel) {
    startAndPlay("3", 5);
    playOut(40);
    ASSERT_EQ(status().status, "gameover");
    EXPECT_EQ(board().currentlevel().movesleft, 0);
    EXPECT_EQ(status().moves, 30);
    const std::vector<std::string> texts = panelTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "You ran out of swaps.");
    EXPECT_EQ(texts[1], "Medium Level - 5");
    for (const char* id : {"home", "level", "restart", "fb", "insta"})
        EXPECT_TRUE(panelButton(id)) << id;
    // Nothing was saved.
    const LevelMenuStats stats = game_->get<gameconfig>().openLevelMenuStats();
    EXPECT_EQ(stats.progress("3", 5).score, 0);

    advance(500);
    // Offline, the social buttons say so and leave the panel as it is.
    tapButton("fb");
    advance(100);
    const engine::Json alert = platform_->state()["alert"];
    ASSERT_TRUE(alert.is_object());
    EXPECT_EQ(alert["title"], "Notification");
    EXPECT_EQ(alert["message"], "Internet connectivity is required to go to App's FaceBook Page");
    ASSERT_TRUE(platform_->alerts().press(1));
    advance(100);
    EXPECT_EQ(status().status, "gameover");

    tapButton("restart");
    advance(400);
    EXPECT_EQ(status().status, "playing");
    EXPECT_EQ(status().levelid, 5);
    EXPECT_EQ(board().currentlevel().movesleft, 30);
}

TEST_F(LevelTurnTest, ALevelWonCompletesOnceTalliesItsBonusesAndSavesOnce) {
    startAndPlay("3", 1);  // a score of 10,000 and no limits
    playOut(200);
    // The encore's pass comes 200 ms after the winning turn has settled.
    for (int t = 0; t < 10000 && status().status == "encore"; t += 100)
        advance(100);
    ASSERT_EQ(status().status, "completed");
    EXPECT_EQ(game_->get<gameconfig>().getAppConfig().levelstarts, 1);
    // The Score Cap box was ticked once, by the points earned, with one tick image however often it rolled.
    auto cap = board().hudbox(HudBox::scorecap);
    EXPECT_TRUE(cap->data<HudBoxFields>().checked);
    EXPECT_EQ(cap->numChildren(), 5);
    EXPECT_EQ(cap->child(1)->fill, (engine::Color{1, 1, 0, 1}));
    advance(2800 + 700 + 6 * 300 + 1000);  // the tilt and spins, the panel, the six ticks, the roll
    const std::vector<std::string> texts = panelTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Medium Level-1 completed");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Reached 10,000 pts."), 1);
    EXPECT_TRUE(status().endwatchscore);
    EXPECT_EQ(status().score, status().scorebuffer);
    EXPECT_EQ(texts[1], game_->get<gameconfig>().comma_value(status().scorebuffer) + " points.");
    for (const char* id : {"home", "level", "restart", "nextlevel", "fb", "insta"})
        EXPECT_TRUE(panelButton(id)) << id;

    // Saved once: the kept copy from before the save still shows the level unplayed.
    const LevelMenuStats stats = game_->get<gameconfig>().openLevelMenuStats();
    EXPECT_EQ(stats.progress("3", 1).score, static_cast<double>(status().scorebuffer));
    EXPECT_EQ(stats.progress("3", 2).unlocked, "T");
    const std::filesystem::path bak =
        std::filesystem::path(game_->get<gameconfig>().documentsPath("levels.json").string() + ".bak");
    ASSERT_TRUE(std::filesystem::exists(bak));
    std::ifstream in(bak);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const engine::Json kept = engine::Json::parse(text, nullptr, false);
    ASSERT_TRUE(kept.is_object());
    EXPECT_EQ(kept["3"]["1"]["score"], 0);
    advance(10000);
    EXPECT_EQ(status().status, "completed");

    tapButton("nextlevel");
    advance(400);
    EXPECT_EQ(status().status, "playing");
    EXPECT_EQ(status().levelid, 2);
}

}  // namespace
}  // namespace wf
