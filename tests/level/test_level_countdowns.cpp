// The board's countdowns on a headless board, on virtual time: dynamite (its start, its dots, its waits and
// its five outcomes), the pest (its hits, its hop onto a candy and the hole it leaves) and the crawler (how
// many candies it slimes in each mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/objectfields.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/countdownlook.hpp"
#include "level/hintsearch.hpp"
#include "level/matchfinder.hpp"
#include "level/swipe.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

class CountdownTest : public LevelTurnTest {
  protected:
    LevelStatus& status() { return board().getlevelstatus(); }

    std::vector<int> bombCells() {
        std::vector<int> out;
        for (int cell = 1; cell <= cells().count(); ++cell)
            if (auto piece = board().pieceAt(cell); piece && fields(*piece).bombtimer.running())
                out.push_back(cell);
        return out;
    }
    PieceFields& pieceAt(int cell) { return piecefields(*board().pieceAt(cell)); }
    CountdownLook& lookAt(int cell) { return countdownlook(*board().pieceAt(cell)); }
    // Lines drawn in pure green anywhere under `group`: the core segments of the crawler's bolts.
    static int greenLines(const engine::Group& group) {
        int n = 0;
        for (const auto& child : group.children()) {
            if (const auto* line = dynamic_cast<const engine::Line*>(child.get()))
                n += line->strokeColor.r == 0 && line->strokeColor.g == 1 && line->strokeColor.b == 0;
            if (const auto* inner = dynamic_cast<const engine::Group*>(child.get())) n += greenLines(*inner);
        }
        return n;
    }
    // Smoke flashes on the top level of the display, plain or tinted green.
    int smokes(bool green) {
        int n = 0;
        for (const auto& child : engine().stage().children()) {
            const auto* image = dynamic_cast<const engine::Image*>(child.get());
            if (!image || image->path() != "effects/smoke.png") continue;
            n += (image->fill == engine::Color{0, 0.6f, 0, 1}) == green;
        }
        return n;
    }
    int slimed() {
        int n = 0;
        for (const BoardCell& c : cells().cells)
            n += c.isfrozen != 0;
        return n;
    }
    // Sets the two cells above `cell` and the one right of the top one to `kind`, so that swiping that one
    // left completes a column run through `cell`. Returns the cell to swipe.
    int columnRunThrough(int cell, char kind) {
        const int above = cell + 1, top = cell + 2, from = top + cells().grid.rows;
        EXPECT_TRUE(board().setcandy(above, kind));
        EXPECT_TRUE(board().setcandy(from, kind));
        EXPECT_TRUE(board().setcandy(top, kind == 'a' ? 'b' : 'a'));
        return from;
    }
    void swipeLeft(int cell) {
        const engine::Point p = at(cell);
        swipe(p.x, p.y, p.x - 25, p.y);
    }
    // A cell that holds a plain candy the test may repaint.
    bool paintable(int cell) {
        if (!cells().grid.onBoard(cell)) return false;
        const BoardCell& c = cells()[cell];
        auto piece = board().pieceAt(cell);
        return piece && kinds::isCandy(c.ctypeid) && c.special == specials::none && c.islock == '\0' &&
               c.isfrozen == 0 && c.ismystery == '\0' && c.iskey == '\0' && c.isbear == '\0' &&
               c.isegg == '\0' && c.isparrot == '\0' && c.isorbkey == '\0' && c.ispest == 0 &&
               c.iscrawler == 0 && !fields(*piece).bombtimer.running();
    }
};

// ---- Dynamite

TEST_F(CountdownTest, DynamiteWaitsForPlayThenCountsEachSecondWithItsDot) {
    ASSERT_TRUE(board().jumpstart("3", 11));
    const std::vector<int> bombs = bombCells();
    ASSERT_EQ(bombs.size(), 8u);
    std::vector<int> start;
    for (int cell : bombs) {
        SCOPED_TRACE(cell);
        auto piece = board().pieceAt(cell);
        EXPECT_TRUE(fields(*piece).bombtimer.paused());
        EXPECT_TRUE(pieceAt(cell).ispaused);
        EXPECT_GE(pieceAt(cell).bombvalue, 100);
        EXPECT_LE(pieceAt(cell).bombvalue, 180);
        EXPECT_TRUE(attachment(*piece, attachments::dynamite).valid());
        EXPECT_EQ(lookAt(cell).count->text(), std::to_string(pieceAt(cell).bombvalue));
        start.push_back(pieceAt(cell).bombvalue);
    }
    advance(5000);  // the objective panel is still up
    for (std::size_t i = 0; i < bombs.size(); ++i)
        EXPECT_EQ(pieceAt(bombs[i]).bombvalue, start[i]);

    advance(600);
    tapAt(kPlayX, kPlayY);
    advance(1600);
    std::vector<int> now;
    for (int cell : bombs) {
        EXPECT_FALSE(pieceAt(cell).ispaused);
        now.push_back(pieceAt(cell).bombvalue);
    }
    advance(3000);
    for (std::size_t i = 0; i < bombs.size(); ++i) {
        SCOPED_TRACE(bombs[i]);
        const int value = pieceAt(bombs[i]).bombvalue;
        EXPECT_EQ(value, now[i] - 3);
        EXPECT_EQ(lookAt(bombs[i]).count->text(), std::to_string(value));
        const int dot = value % 3 == 1 ? 0 : value % 3 == 2 ? 1 : 2;  // red, green, yellow
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(lookAt(bombs[i]).dots[static_cast<std::size_t>(d)]->isVisible, d == dot) << d;
    }
}

TEST_F(CountdownTest, RelaxAndEasyPlaceNoDynamite) {
    for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(board().jumpstart(mode, 11));
        EXPECT_TRUE(bombCells().empty());
    }
}

TEST_F(CountdownTest, DynamiteTurnsItsCandyIntoTheObstacleItDraws) {
    struct Case {
        const char* item;
        char ctypeid;
        char islock, istwirl, isicing;
        int isworm;
        int nets, bats, pulpunits;  // added to the goal counts
        int pulpleft;               // of one layer laid under the cell
    };
    const Case cases[] = {
        {"PIE", kinds::blocker, '\0', '\0', '1', 0, 0, 0, 0, 1},
        {"BOMB", kinds::blocker, '\0', '\0', '1', 0, 0, 0, 0, 1},
        {"CRATE", kinds::blocker, '\0', '1', '\0', 0, 0, 0, 4, 1},
        {"WORM", kinds::blocker, '\0', '\0', '\0', 3, 0, 1, 0, 1},
        {"LOCK", 'x', '1', '\0', '\0', 0, 1, 0, 0, 0},  // 'x': the cell keeps its candy's kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        startAndPlay("3", 11);
        board().returnboardconfig().mysteryitems = {"1", "L", "w", c.item};
        const int cell = bombCells().front();
        const char kind = cells()[cell].ctypeid;
        auto pulp = board().getlevelgroups()[3]->child(cell).as<engine::Group>();
        pulp->child(1)->data<PulpFields>().set = 1;
        const int nets = board().currentlevel().netnumber, bats = status().wormnumber;
        const int units = status().jellynumber;
        const std::int64_t score = status().scorebuffer;
        pieceAt(cell).bombvalue = 1;
        auto old = board().pieceAt(cell);
        for (int frame = 0; frame < 70 && old; ++frame)
            engine().runFrame();
        ASSERT_FALSE(old.valid());
        EXPECT_EQ(status().animationcount, 1);  // the board shakes
        EXPECT_EQ(smokes(false), 1);
        auto made = board().pieceAt(cell);
        ASSERT_TRUE(made);
        EXPECT_LT(made->alpha, 0.1);
        const BoardCell& now = cells()[cell];
        EXPECT_EQ(now.ctypeid, c.ctypeid == 'x' ? kind : c.ctypeid);
        EXPECT_EQ(now.islock, c.islock);
        EXPECT_EQ(now.istwirl, c.istwirl);
        EXPECT_EQ(now.isicing, c.isicing);
        EXPECT_EQ(now.isworm, c.isworm);
        EXPECT_EQ(board().currentlevel().netnumber, nets + c.nets);
        EXPECT_EQ(status().wormnumber, bats + c.bats);
        EXPECT_EQ(status().jellynumber, units + c.pulpunits);
        EXPECT_EQ(pulpAt(cell), c.pulpleft);
        EXPECT_EQ(status().scorebuffer, score + (c.pulpleft == 0 ? 500 : 0));
        advance(100);
        EXPECT_EQ(status().animationcount, 0);
        // A move started while it fades in leaves the fade to finish.
        layQuietBoard();
        const int far = cellAt(cells().grid.columnOf(cell) > 5 ? 2 : 7, 6);
        ASSERT_TRUE(paintable(far) && paintable(far + 11));
        swipeCell(far, SwipeDirection::right);
        EXPECT_TRUE(board().lastmove().has_value());
        advance(1000);
        EXPECT_DOUBLE_EQ(made->alpha, 1);
        EXPECT_FALSE(fields(*made).bombtimer.running());
    }
}

TEST_F(CountdownTest, DynamiteStandsStillWhileTheBoardIsHeldAndWaitsAtZeroForTheSwap) {
    startAndPlay("3", 11);
    const int cell = bombCells().front();
    auto piece = board().pieceAt(cell);
    const int value = pieceAt(cell).bombvalue;
    const AnimationHold hold = board().ext_hold();
    advance(4000);
    EXPECT_EQ(pieceAt(cell).bombvalue, value);
    board().ext_release(hold);
    advance(1000);
    EXPECT_EQ(pieceAt(cell).bombvalue, value - 1);

    pieceAt(cell).bombvalue = 2;
    board().turn().swapstarted();
    advance(4000);
    EXPECT_EQ(pieceAt(cell).bombvalue, 0);
    EXPECT_TRUE(piece.valid());
    EXPECT_TRUE(lookAt(cell).dots[2]->isVisible);
    board().turn().swapended();
    advance(1000);
    EXPECT_FALSE(piece.valid());
    EXPECT_EQ(cells()[cell].ctypeid, kinds::blocker);
}

TEST_F(CountdownTest, ADynamiteCandyTakenInARunIsDefused) {
    startAndPlay("3", 11);
    layQuietBoard();
    // The first dynamite whose column has two free candies above it.
    int cell = 0;
    for (int bomb : bombCells()) {
        const std::vector<int> cellsAbove = bombCells();
        auto free = [&](int n) {
            return n <= cells().count() && !cells()[n].isBlackhole &&
                   std::find(cellsAbove.begin(), cellsAbove.end(), n) == cellsAbove.end();
        };
        if (cells().grid.rowOf(bomb) <= 9 && free(bomb + 1) && free(bomb + 2) && free(bomb + 2 + 11)) {
            cell = bomb;
            break;
        }
    }
    ASSERT_NE(cell, 0);
    const int swiped = columnRunThrough(cell, cells()[cell].ctypeid);
    auto piece = board().pieceAt(cell);
    const engine::TimerHandle fuse = fields(*piece).bombtimer;
    pieceAt(cell).bombvalue = 3;
    swipeLeft(swiped);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(fuse.running());
    advance(5000);
    EXPECT_FALSE(piece.valid());
    EXPECT_TRUE(kinds::isCandy(cells()[cell].ctypeid));
    EXPECT_EQ(bombCells().size(), 7u);
}

TEST_F(CountdownTest, AReshuffleLeavesEveryDynamiteOnItsCandy) {
    game_->get<gameconfig>().getAppConfig().hintstate = "off";
    startAndPlay("3", 11);
    // A board without a move around the dynamite candies, whose kinds stay as they are: the plain candies
    // are repainted until no swap can make a run.
    BoardCells plan = cells();
    for (int cell = 1; cell <= plan.count(); ++cell)
        if (paintable(cell)) {
            const int c = plan.grid.columnOf(cell), r = plan.grid.rowOf(cell);
            plan[cell].ctypeid = kinds::candykinds[static_cast<std::size_t>((c + 2 * r) % 6)];
        }
    Random random(5);
    for (int round = 0; round < 5000; ++round) {
        const std::optional<Hint> hint = findhint(plan);
        const int run = firstrunofthree(plan);
        if (!hint && run == 0) break;
        std::vector<int> near = hint ? hint->cells : std::vector<int>{run};
        if (hint) near.push_back(hint->cell);
        std::vector<int> free;
        for (int cell : near)
            if (paintable(cell)) free.push_back(cell);
        ASSERT_FALSE(free.empty());
        const int cell = free[static_cast<std::size_t>(random.random(static_cast<int>(free.size())) - 1)];
        plan[cell].ctypeid = kinds::candykinds[static_cast<std::size_t>(random.random(6) - 1)];
    }
    ASSERT_FALSE(findhint(plan));
    for (int cell = 1; cell <= plan.count(); ++cell)
        if (paintable(cell)) board().setcandy(cell, plan[cell].ctypeid);

    std::vector<std::pair<int, engine::Handle<engine::Group>>> bombs;
    for (int cell : bombCells())
        bombs.push_back({cell, board().pieceAt(cell)});
    ASSERT_EQ(bombs.size(), 8u);
    bool reshuffled = false;
    for (int t = 0; t < 8000 && !reshuffled; t += 50) {
        advance(50);
        reshuffled = status().status == "reshuffling";
    }
    ASSERT_TRUE(reshuffled);
    advance(1100);
    EXPECT_EQ(status().status, "playing");
    for (const auto& [cell, piece] : bombs) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(board().pieceAt(cell), piece);
        EXPECT_TRUE(fields(*piece).bombtimer.running());
        EXPECT_FALSE(fields(*piece).bombtimer.paused());
    }
}

// ---- The pest (Expert only)

TEST_F(CountdownTest, APestCountsItsSecondsExactlyThenHopsAndLeavesAHole) {
    ASSERT_TRUE(board().jumpstart("5", 15));
    const int home = cellAt(5, 6);
    auto pest = board().pestpiece();
    ASSERT_EQ(pest, board().pieceAt(home));
    EXPECT_EQ(cells()[home].ispest, 3);
    EXPECT_TRUE(fields(*pest).pesttimer.paused());
    EXPECT_EQ(lookAt(home).tenthsleft, 300);
    EXPECT_EQ(lookAt(home).hits->text(), "3");
    EXPECT_DOUBLE_EQ(lookAt(home).fill->height(), 0);
    advance(600);
    tapAt(kPlayX, kPlayY);
    advance(1600);

    // Its bubbles drift a point to each side on the shared clock.
    const engine::Handle<engine::Image> bubbles = lookAt(home).bubbles;
    EXPECT_TRUE(fields(*bubbles).lightuptimer.running());
    const double x0 = bubbles->x;
    advance(600);
    EXPECT_NE(bubbles->x, x0);
    EXPECT_LE(std::abs(bubbles->x), 1.0);
    EXPECT_LE(std::abs(x0), 1.0);

    const int left = lookAt(home).tenthsleft;
    ASSERT_LT(left, 300);
    advance(100.0 * (left - 1));
    EXPECT_EQ(lookAt(home).tenthsleft, 1);
    EXPECT_EQ(board().pestpiece(), pest);
    const std::int64_t score = status().scorebuffer;
    advance(100);
    // The hop: the timer ends, the cell is eaten at once and the flight holds the board.
    EXPECT_FALSE(fields(*pest).pesttimer.running());
    EXPECT_TRUE(cells()[home].isBlackhole);
    EXPECT_EQ(status().animationcount, 1);
    advance(1800);
    EXPECT_EQ(status().animationcount, 0);
    auto landed = board().pestpiece();
    ASSERT_TRUE(landed);
    EXPECT_FALSE(pest.valid());
    const int cell = piecefields(*landed).index;
    EXPECT_NE(cell, home);
    EXPECT_EQ(cells()[cell].ispest, 3);
    EXPECT_EQ(cells()[home].ctypeid, kinds::hole);
    EXPECT_EQ(cells()[home].ispest, 0);
    EXPECT_EQ(status().scorebuffer, score + 150);
    EXPECT_EQ(lookAt(cell).totaltenths, 300);

    // It counts at once, and the options panel holds it with the rest.
    EXPECT_FALSE(fields(*landed).pesttimer.paused());
    const int counted = lookAt(cell).tenthsleft;
    advance(1000);
    EXPECT_EQ(lookAt(cell).tenthsleft, counted - 10);
    board().pausetime();
    advance(3000);
    EXPECT_EQ(lookAt(cell).tenthsleft, counted - 10);
    board().resumetime();
    advance(1000);
    EXPECT_EQ(lookAt(cell).tenthsleft, counted - 20);
}

TEST_F(CountdownTest, APestWithNoSecondsNeverHopsAndTheBoardPlaysOn) {
    startAndPlay("5", 15);
    const int home = cellAt(5, 6);
    lookAt(home).totaltenths = lookAt(home).tenthsleft = 0;
    advance(60000);
    EXPECT_EQ(board().pestpiece(), board().pieceAt(home));
    EXPECT_FALSE(cells()[home].isBlackhole);
    EXPECT_EQ(status().animationcount, 0);
}

TEST_F(CountdownTest, ThreeRunsThroughACreatureScoreTwiceThenSetItOff) {
    const struct {
        const char* what;
        const char* mode;
        int level;
        bool pest;
    } creatures[] = {{"pest", "5", 15, true}, {"crawler", "3", 14, false}};
    for (const auto& creature : creatures) {
        SCOPED_TRACE(creature.what);
        startAndPlay(creature.mode, creature.level);
        layQuietBoard();
        const int home = cellAt(5, 6);
        const char kind = cells()[home].ctypeid;
        auto piece = creature.pest ? board().pestpiece() : board().crawlerpiece();
        ASSERT_EQ(piece, board().pieceAt(home));
        auto hits = [&] { return creature.pest ? cells()[home].ispest : cells()[home].iscrawler; };
        const struct {
            int hits;
            char special;
        } steps[] = {{2, specials::none}, {1, specials::chargedpiece}};
        for (const auto& s : steps) {
            SCOPED_TRACE(s.hits);
            const std::int64_t before = status().scorebuffer;
            swipeLeft(columnRunThrough(home, kind));
            advance(200);  // the pass has run; the refill's chance runs would score on
            EXPECT_EQ(status().scorebuffer - before, 2 * 50 + 150);  // the run's two candies and the hit
            ASSERT_TRUE(settle());
            EXPECT_EQ(hits(), s.hits);
            EXPECT_EQ(cells()[home].special, s.special);
            EXPECT_EQ(lookAt(home).hits->text(), std::to_string(s.hits));
            layQuietBoard();
        }
        swipeLeft(columnRunThrough(home, kind));
        advance(200);
        // The charged creature went off: every cell of its row and its column is marked for removal.
        const MarkMap& marks = board().markmap();
        for (int column = 1; column <= 9; ++column) {
            if (column == 5 || cells()[cellAt(column, 6)].isfrozen) continue;
            EXPECT_EQ(markof(marks, cellAt(column, 6)), "x") << "column " << column;
        }
        for (int row = 1; row <= 11; ++row) {
            if (row == 6 || cells()[cellAt(5, row)].isfrozen) continue;
            EXPECT_EQ(markof(marks, cellAt(5, row)), "x") << "row " << row;
        }
        ASSERT_TRUE(settle());
        EXPECT_FALSE(piece.valid());
        EXPECT_EQ(hits(), 0);
        EXPECT_TRUE(kinds::isCandy(cells()[home].ctypeid));
        // A dead crawler leaves the Slime goal with the slime alone.
        if (!creature.pest) {
            EXPECT_EQ(status().frozencount, slimed());
            EXPECT_EQ(boxValue(HudBox::slime), std::to_string(slimed()));
        }
    }
}

TEST_F(CountdownTest, UnderTheOptionsHoldAFinishedSwapDoesNotStartThePestAgain) {
    startAndPlay("5", 15);
    layQuietBoard();
    const int home = cellAt(5, 6);
    // A run of three well away from the pest, in column 8.
    const int swiped = columnRunThrough(cellAt(8, 2), cells()[cellAt(8, 2)].ctypeid);
    board().pausetime();
    const int held = lookAt(home).tenthsleft;
    swipeLeft(swiped);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(board().lastmove().has_value());
    advance(3000);
    EXPECT_EQ(lookAt(home).tenthsleft, held);
    EXPECT_TRUE(fields(*board().pestpiece()).pesttimer.paused());
    board().resumetime();
    advance(1000);
    EXPECT_EQ(lookAt(home).tenthsleft, held - 10);
}

TEST_F(CountdownTest, APestHitAfterItsCountdownRanOutGoesAndItsCellIsRefilled) {
    startAndPlay("5", 15);
    layQuietBoard();
    const int home = cellAt(5, 6);
    auto pest = board().pestpiece();
    const int swiped = columnRunThrough(home, cells()[home].ctypeid);
    swipeLeft(swiped);
    // It runs out while the swap holds its hop back; the swap's pass hits it.
    ASSERT_TRUE(board().turn().swapping());
    lookAt(home).tenthsleft = 0;
    ASSERT_TRUE(settle());
    EXPECT_FALSE(pest.valid());
    EXPECT_FALSE(board().pestpiece());
    EXPECT_FALSE(cells()[home].isBlackhole);
    EXPECT_EQ(cells()[home].ispest, 0);
    EXPECT_TRUE(kinds::isCandy(cells()[home].ctypeid));
    expectBoardFilled();
}

TEST_F(CountdownTest, AHopOrASlimingCutShortByARestartLeavesTheNewBoardAlone) {
    // The pest's flight, then the crawler's half second after sliming.
    startAndPlay("5", 15);
    lookAt(cellAt(5, 6)).tenthsleft = 1;
    advance(300);
    ASSERT_EQ(status().animationcount, 1);
    startAndPlay("5", 15);
    advance(2000);
    EXPECT_EQ(status().animationcount, 0);
    ASSERT_TRUE(board().pestpiece());
    EXPECT_EQ(piecefields(*board().pestpiece()).index, cellAt(5, 6));
    EXPECT_FALSE(cells()[cellAt(5, 6)].isBlackhole);

    startAndPlay("5", 14);
    auto crawler = board().crawlerpiece();
    piecefields(*crawler).bombvalue = 1;
    advance(1000);
    ASSERT_EQ(status().animationcount, 1);
    startAndPlay("5", 14);
    const AnimationHold hold = board().ext_hold();  // the new level's own hold stays its own
    advance(1000);
    EXPECT_EQ(status().animationcount, 1);
    board().ext_release(hold);
    EXPECT_EQ(status().animationcount, 0);
    EXPECT_DOUBLE_EQ(board().crawlerpiece()->xScale, 1);
}

TEST_F(CountdownTest, APestThatEatsTheLastPulpWinsTheLevelWhenItLands) {
    startAndPlay("5", 15);
    const int home = cellAt(5, 6);
    // Only the eaten cell keeps pulp.
    for (int cell = 1; cell <= cells().count(); ++cell) {
        auto pulp = board().getlevelgroups()[3]->child(cell).as<engine::Group>();
        pulp->child(1)->data<PulpFields>().set = cell == home ? 1 : 0;
    }
    lookAt(home).tenthsleft = 1;
    advance(100);
    ASSERT_EQ(status().animationcount, 1);
    EXPECT_EQ(status().status, "playing");
    advance(1800);
    EXPECT_TRUE(cells()[home].isBlackhole);
    EXPECT_EQ(status().status, "completed");  // no special left for an encore
}

TEST_F(CountdownTest, APestLandingUnderTheOptionsPanelWaitsForItsResume) {
    startAndPlay("5", 15);
    lookAt(cellAt(5, 6)).tenthsleft = 1;
    advance(100);
    ASSERT_EQ(status().animationcount, 1);  // in flight
    board().pausetime();
    advance(1800);
    auto landed = board().pestpiece();
    ASSERT_TRUE(landed);
    ASSERT_NE(piecefields(*landed).index, cellAt(5, 6));
    EXPECT_TRUE(fields(*landed).pesttimer.paused());
    const int left = countdownlook(*landed).tenthsleft;
    advance(2000);
    EXPECT_EQ(countdownlook(*landed).tenthsleft, left);
    board().resumetime();
    advance(1000);
    EXPECT_EQ(countdownlook(*landed).tenthsleft, left - 10);
}

// ---- Waiting for a settled turn

// Each creature's countdown runs out while the board is not settled, in each way a board is not: a pass whose
// removals are done and whose refill is due, a refill running, a swap, an effect holding the board. Nothing
// acts until the turn has settled; then the creature acts at its next step, once.
TEST_F(CountdownTest, ACreatureWhoseCountdownEndsOnAnUnsettledBoardActsOnceItSettles) {
    enum class Creature { pest, crawler, dynamite };
    struct Unsettled {
        const char* what;
        std::function<void(LevelStatus&, level&)> set, clear;
        bool holds = false;
    };
    std::optional<AnimationHold> hold;
    const Unsettled ways[] = {
        {"a refill due after a pass",
         [](LevelStatus&, level& b) {
             // A pass that has found a match and not yet ended: the board tick would start the refill of
             // an ended one at once.
             b.turn().passstarted(true);
             b.turn().matchfound();
         },
         [](LevelStatus&, level& b) {
             b.turn().passended();
             b.turn().refilltaken();
         }},
        {"a refill running",
         [](LevelStatus&, level& b) {
             b.turn().refillstarted();
             b.turn().settleowed();  // one candy still to land
         },
         [](LevelStatus&, level& b) {
             b.turn().settlecame();
             b.turn().refillsettles();
         }},
        {"a swap", [](LevelStatus&, level& b) { b.turn().swapstarted(); },
         [](LevelStatus&, level& b) { b.turn().swapended(); }},
        {"a hold", [&](LevelStatus&, level& b) { hold = b.ext_hold(); },
         [&](LevelStatus&, level& b) { b.ext_release(*hold); }, true},
    };
    const struct {
        const char* what;
        Creature creature;
        const char* mode;
        int level;
    } creatures[] = {{"pest", Creature::pest, "5", 15},
                     {"crawler", Creature::crawler, "3", 14},
                     {"dynamite", Creature::dynamite, "3", 11}};
    game_->get<gameconfig>().getAppConfig().hintdelay = 1000000;
    for (const auto& c : creatures) {
        for (const Unsettled& way : ways) {
            SCOPED_TRACE(std::string(c.what) + " under " + way.what);
            startAndPlay(c.mode, c.level);
            engine::Handle<engine::Group> piece;
            int cell = 0;
            switch (c.creature) {
                case Creature::pest:
                    piece = board().pestpiece();
                    cell = piecefields(*piece).index;
                    lookAt(cell).tenthsleft = 1;  // out at its next step
                    break;
                case Creature::crawler:
                    piece = board().crawlerpiece();
                    cell = piecefields(*piece).index;
                    pieceAt(cell).bombvalue = 1;
                    break;
                case Creature::dynamite:
                    board().returnboardconfig().mysteryitems = {"1", "L", "w", "PIE"};
                    cell = bombCells().front();
                    piece = board().pieceAt(cell);
                    pieceAt(cell).bombvalue = 1;
                    break;
            }
            const int slime = slimed();
            way.set(status(), board());
            EXPECT_FALSE(board().settled());
            advance(3000);
            // Nothing has acted: the pest sits on its cell, the crawler has slimed nothing, the dynamite
            // waits on its candy.
            EXPECT_TRUE(piece.valid());
            EXPECT_EQ(board().pieceAt(cell), piece);
            EXPECT_FALSE(cells()[cell].isBlackhole);
            EXPECT_EQ(slimed(), slime);
            EXPECT_EQ(status().animationcount, way.holds ? 1 : 0);

            way.clear(status(), board());
            EXPECT_TRUE(board().settled());
            advance(c.creature == Creature::pest ? 100 : 1000);
            switch (c.creature) {
                case Creature::pest:
                    // The hop: its cell eaten at once, its flight holding the board.
                    EXPECT_TRUE(cells()[cell].isBlackhole);
                    EXPECT_FALSE(fields(*piece).pesttimer.running());
                    EXPECT_EQ(status().animationcount, 1);
                    break;
                case Creature::crawler:
                    EXPECT_EQ(slimed(), slime + 2);  // Medium slimes two candies at once
                    EXPECT_EQ(pieceAt(cell).bombvalue, 20);
                    EXPECT_EQ(status().animationcount, 1);
                    break;
                case Creature::dynamite:
                    EXPECT_FALSE(piece.valid());
                    EXPECT_EQ(cells()[cell].ctypeid, kinds::blocker);
                    EXPECT_EQ(status().animationcount, 1);  // the board shakes
                    break;
            }
        }
    }
}

// ---- What reaches them

// Each way in, laid on a quiet board around the target cell: a row clear and a column clear of a fired
// linecandy, the blast of a wrappercandy beside it, a run beside it (a neighbour hit, which only obstacles
// take) and two linecandies swapped together in its row.
enum class Way { row, column, blast, neighbour, combination };

struct WayCase {
    const char* what;
    Way way;
    bool reaches;
};
const WayCase kWays[] = {{"row clear", Way::row, true},
                         {"column clear", Way::column, true},
                         {"blast", Way::blast, true},
                         {"neighbour hit", Way::neighbour, false},
                         {"combination", Way::combination, true}};

class WayInTest : public CountdownTest {
  protected:
    // Lays the way in towards `target` and plays its first pass; false when the board has no room for it.
    bool playWay(Way way, int target) {
        const BoardGrid& g = cells().grid;
        const int tc = g.columnOf(target), tr = g.rowOf(target);
        auto cellAt = [&](int column, int row) {
            return column >= 1 && column <= g.columns && row >= 1 && row <= g.rows ? g.cellAt(column, row)
                                                                                   : 0;
        };
        std::optional<std::pair<int, SwipeDirection>> swipeFrom;
        auto special = [&](int cell, char code, const std::string& direction) {
            if (!cell || !paintable(cell)) return false;
            board().setcandy(cell, 'c', code, direction);
            swipeFrom = runThrough(cell, target, true);
            if (!swipeFrom) layQuietBoard();
            return swipeFrom.has_value();
        };
        bool laid = false;
        switch (way) {
            case Way::row:
                for (int c = 1; c <= g.columns && !laid; ++c)
                    if (std::abs(c - tc) >= 3)
                        laid = special(cellAt(c, tr), specials::linecandy, "horizontal");
                break;
            case Way::column:
                for (int r = 1; r <= g.rows && !laid; ++r)
                    if (std::abs(r - tr) >= 3) laid = special(cellAt(tc, r), specials::linecandy, "vertical");
                break;
            case Way::blast:
                for (const auto& [dc, dr] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
                    const int cell = cellAt(tc + dc, tr + dr);
                    if (laid || !cell || !paintable(cell)) continue;
                    board().setcandy(cell, 'c', specials::wrappercandy);
                    swipeFrom = runThrough(cell, target, false);
                    laid = swipeFrom.has_value();
                    if (!laid) layQuietBoard();
                }
                break;
            case Way::neighbour:
                for (const auto& [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int cell = cellAt(tc + dc, tr + dr);
                    if (laid || !cell || !paintable(cell)) continue;
                    swipeFrom = runThrough(cell, target, false);
                    laid = swipeFrom.has_value();
                }
                break;
            case Way::combination:
                for (int c = 1; c + 1 <= g.columns && !laid; ++c) {
                    const int a = cellAt(c, tr), b = cellAt(c + 1, tr);
                    if (c == tc || c + 1 == tc || !paintable(a) || !paintable(b)) continue;
                    board().setcandy(a, 'a', specials::linecandy, "horizontal");
                    board().setcandy(b, 'b', specials::linecandy, "vertical");
                    swipeFrom = std::pair{a, SwipeDirection::right};
                    laid = true;
                }
                break;
        }
        if (!laid) return false;
        swipeCell(swipeFrom->first, swipeFrom->second);
        // The first pass has run; what follows (a spent wrappercandy's second blast, the refill's chance
        // runs) is not the way in's.
        advance(200);
        return board().lastmove().has_value();
    }
    // Lays a run of three through `cell` that one swipe completes; returns the cell to swipe and where, or
    // nothing when no way fits. The run keeps off `target`, and with `clear` off its eight neighbours too.
    // `cell` keeps its candy.
    std::optional<std::pair<int, SwipeDirection>> runThrough(int cell, int target, bool clear) {
        const BoardGrid& g = cells().grid;
        const int cc = g.columnOf(cell), cr = g.rowOf(cell);
        auto at = [&](int column, int row) {
            return column >= 1 && column <= g.columns && row >= 1 && row <= g.rows ? g.cellAt(column, row)
                                                                                   : 0;
        };
        auto near = [&](int n) {
            const int dc = std::abs(g.columnOf(n) - g.columnOf(target)),
                      dr = std::abs(g.rowOf(n) - g.rowOf(target));
            return n == target || (clear && dc <= 1 && dr <= 1);
        };
        const char kind = cells()[cell].ctypeid;
        // The run's other two cells, the cell its last candy comes from, and the swipe that brings it.
        const int ways[][7] = {
            {0, 1, 0, 2, 1, 2, 0},     {0, 1, 0, 2, -1, 2, 1},    {0, -1, 0, -2, 1, -2, 0},
            {0, -1, 0, -2, -1, -2, 1}, {1, 0, 2, 0, 2, 1, 2},     {1, 0, 2, 0, 2, -1, 3},
            {-1, 0, -2, 0, -2, 1, 2},  {-1, 0, -2, 0, -2, -1, 3},
        };
        const SwipeDirection directions[] = {SwipeDirection::left, SwipeDirection::right,
                                             SwipeDirection::down, SwipeDirection::up};
        for (const auto& w : ways) {
            const int a = at(cc + w[0], cr + w[1]), b = at(cc + w[2], cr + w[3]),
                      from = at(cc + w[4], cr + w[5]);
            if (!a || !b || !from || near(cell) || near(a) || near(b) || near(from)) continue;
            if (!paintable(a) || !paintable(b) || !paintable(from)) continue;
            board().setcandy(a, kind);
            board().setcandy(b, kind == 'a' ? 'b' : 'a');
            board().setcandy(from, kind);
            return std::pair{from, directions[w[6]]};
        }
        return std::nullopt;
    }
};

TEST_F(WayInTest, WhatReachesThePest) {
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.what);
        startAndPlay("5", 15);
        layQuietBoard();
        const int home = cellAt(5, 6);
        const std::int64_t before = status().scorebuffer;
        ASSERT_TRUE(playWay(c.way, home));
        // A clear below it lets the pest fall with its candy: it is followed by its piece.
        auto pest = board().pestpiece();
        ASSERT_TRUE(pest);
        const int now = piecefields(*pest).index;
        EXPECT_EQ(board().pieceAt(now), pest);
        EXPECT_EQ(cells()[now].ispest, c.reaches ? 2 : 3);
        EXPECT_EQ(countdownlook(*pest).hits->text(), c.reaches ? "2" : "3");
        EXPECT_GT(status().scorebuffer, before);
    }
}

TEST_F(WayInTest, WhatReachesTheCrawler) {
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.what);
        startAndPlay("3", 14);
        layQuietBoard();
        const int home = piecefields(*board().crawlerpiece()).index;
        ASSERT_TRUE(playWay(c.way, home));
        auto crawler = board().crawlerpiece();
        ASSERT_TRUE(crawler);
        const int now = piecefields(*crawler).index;
        EXPECT_EQ(board().pieceAt(now), crawler);
        EXPECT_EQ(cells()[now].iscrawler, c.reaches ? 2 : 3);
        EXPECT_EQ(countdownlook(*crawler).hits->text(), c.reaches ? "2" : "3");
        // The living crawler counts once in the Slime goal beside the slime left.
        EXPECT_EQ(status().frozencount, slimed() + 1);
    }
}

TEST_F(WayInTest, WhatReachesDynamite) {
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.what);
        startAndPlay("3", 11);
        layQuietBoard();
        bool played = false;
        for (int bomb : bombCells()) {
            auto piece = board().pieceAt(bomb);
            const engine::TimerHandle fuse = fields(*piece).bombtimer;
            if (!playWay(c.way, bomb)) continue;
            played = true;
            EXPECT_EQ(fuse.running(), !c.reaches);
            ASSERT_TRUE(settle());
            EXPECT_EQ(piece.valid(), !c.reaches);
            break;
        }
        EXPECT_TRUE(played);
    }
}

TEST_F(WayInTest, DynamiteFromAFlaskCountsAtOnceAndPausesWithTheRest) {
    startAndPlay("3", 7);
    layQuietBoard();
    std::optional<std::pair<int, SwipeDirection>> swipeFrom;
    int flask = 0;
    for (int cell = 1; cell <= cells().count() && !swipeFrom; ++cell) {
        if (cells()[cell].ismystery == '\0') continue;
        if ((swipeFrom = runThrough(cell, 0, false))) flask = cell;
    }
    ASSERT_TRUE(swipeFrom);
    pieceAt(flask).theitem = "BOMB";
    swipeCell(swipeFrom->first, swipeFrom->second);
    advance(200);
    auto lit = board().pieceAt(flask);
    ASSERT_TRUE(lit);
    EXPECT_EQ(cells()[flask].ismystery, '\0');
    const engine::TimerHandle fuse = fields(*lit).bombtimer;
    ASSERT_TRUE(fuse.running());
    EXPECT_FALSE(fuse.paused());
    EXPECT_FALSE(pieceAt(flask).ispaused);
    ASSERT_TRUE(settle());
    lit = board().pieceAt(piecefields(*lit).index);  // it may have fallen
    const int value = piecefields(*lit).bombvalue;
    board().pausetime();
    EXPECT_TRUE(fuse.paused());
    advance(3000);
    EXPECT_EQ(piecefields(*lit).bombvalue, value);
    board().resumetime();
    advance(2000);
    EXPECT_EQ(piecefields(*lit).bombvalue, value - 2);
}

TEST_F(CountdownTest, APestWithNowhereToGoFliesOffAndItsCellBecomesAHole) {
    startAndPlay("5", 15);
    layQuietBoard();
    const int home = cellAt(5, 6);
    // Specials everywhere: no candy is open to the pest.
    for (int cell = 1; cell <= cells().count(); ++cell)
        if (cell != home && kinds::isCandy(cells()[cell].ctypeid))
            board().setcandy(cell, cells()[cell].ctypeid, specials::linecandy, "horizontal");
    auto pulp = board().getlevelgroups()[3]->child(home).as<engine::Group>();
    pulp->child(1)->data<PulpFields>().set = 2;
    const int removed = status().jellycount;
    const std::int64_t score = status().scorebuffer;
    auto pest = board().pestpiece();
    lookAt(home).tenthsleft = 1;
    advance(100);
    EXPECT_FALSE(fields(*pest).pesttimer.running());
    // The pulp goes with the eaten cell, counted as removed and worth nothing.
    EXPECT_EQ(pulpAt(home), 0);
    EXPECT_EQ(status().jellycount, removed + 2);
    EXPECT_EQ(status().animationcount, 1);
    EXPECT_FALSE(cells()[home].isBlackhole);  // it flies off first
    advance(1600);
    EXPECT_FALSE(pest.valid());
    EXPECT_FALSE(board().pestpiece());
    EXPECT_TRUE(cells()[home].isBlackhole);
    EXPECT_EQ(cells()[home].ctypeid, kinds::hole);
    EXPECT_EQ(status().animationcount, 0);
    EXPECT_EQ(status().scorebuffer, score + 150);
    EXPECT_EQ(status().status, "playing");
}

TEST_F(CountdownTest, APestLandingOnACandyFillsInTheColourOurArtGivesThatKind) {
    // The main colour of each kind in the candy art (tools/art/palette.py), written out from its hex value.
    const struct {
        char kind;
        const char* candy;
        engine::Color colour;
    } cases[] = {
        {'a', "the pumpkin, #ff7a1a", {1.0f, 0.478f, 0.102f, 1}},
        {'b', "the grape drop, #8a3fd1", {0.541f, 0.247f, 0.82f, 1}},
        {'c', "the slime bean, #7fdc3a", {0.498f, 0.863f, 0.227f, 1}},
        {'d', "the marshmallow ghost, #f4f1ea", {0.957f, 0.945f, 0.918f, 1}},
        {'e', "the heart, #c8102e", {0.784f, 0.063f, 0.18f, 1}},
        {'f', "the candy corn, #ffd23f", {1.0f, 0.824f, 0.247f, 1}},
    };
    startAndPlay("5", 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candy);
        // On one colour of a checkerboard every candy is plain and of this kind, on the other it carries a
        // special of the next kind: the pest may land only on this kind, and no run stands on the board.
        for (int cell = 1; cell <= cells().count(); ++cell) {
            if (!kinds::isCandy(cells()[cell].ctypeid) || cells()[cell].ispest != 0) continue;
            const int column = cells().grid.columnOf(cell), row = cells().grid.rowOf(cell);
            if ((column + row) % 2 == 0)
                board().setcandy(cell, c.kind);
            else
                board().setcandy(cell, c.kind == 'f' ? 'a' : static_cast<char>(c.kind + 1),
                                 specials::wrappercandy);
        }
        auto pest = board().pestpiece();
        ASSERT_TRUE(pest);
        countdownlook(*pest).tenthsleft = 1;
        advance(100);
        advance(1800);  // the flight
        ASSERT_FALSE(pest.valid());
        auto landed = board().pestpiece();
        ASSERT_TRUE(landed);
        EXPECT_EQ(piecefields(*landed).ctypeid, c.kind);
        const engine::Handle<engine::Rect> fill = countdownlook(*landed).fill;
        ASSERT_TRUE(fill && fill->hasGradient());
        const engine::Gradient& g = fill->gradient();
        EXPECT_NEAR(g.from.r, c.colour.r, 0.002);
        EXPECT_NEAR(g.from.g, c.colour.g, 0.002);
        EXPECT_NEAR(g.from.b, c.colour.b, 0.002);
        // Down to the same grey for every kind.
        EXPECT_EQ(g.to, (engine::Color{0.3f, 0.3f, 0.3f, 1}));
        EXPECT_EQ(g.direction, engine::GradientDirection::TopToBottom);
    }
}

TEST_F(CountdownTest, SlimeLaidByTheCrawlerFadesInThenSettles) {
    startAndPlay("5", 14);
    std::vector<bool> before;
    for (const BoardCell& c : cells().cells)
        before.push_back(c.isfrozen != 0);
    auto crawler = board().crawlerpiece();
    advance(1000.0 * piecefields(*crawler).bombvalue);
    int cell = 0;
    for (int n = 1; n <= cells().count() && !cell; ++n)
        if (cells()[n].isfrozen != 0 && !before[static_cast<std::size_t>(n - 1)]) cell = n;
    ASSERT_NE(cell, 0);
    auto piece = board().pieceAt(cell);
    const engine::DisplayHandle splat = attachment(*piece, attachments::slime);
    ASSERT_TRUE(splat.valid());
    EXPECT_LT(splat->alpha, 0.6);
    // Every new splat lies at a quarter turn.
    for (int n = 1; n <= cells().count(); ++n) {
        if (cells()[n].isfrozen == 0 || before[static_cast<std::size_t>(n - 1)]) continue;
        const double turn = attachment(*board().pieceAt(n), attachments::slime)->rotation;
        EXPECT_TRUE(turn == 90 || turn == 180 || turn == 270 || turn == 360) << n << ": " << turn;
    }
    EXPECT_EQ(boxValue(HudBox::slime), std::to_string(status().frozencount));
    advance(1000);
    EXPECT_DOUBLE_EQ(splat->alpha, 1);
    advance(1100);
    EXPECT_DOUBLE_EQ(piece->child(1)->xScale, 0.8);
    EXPECT_DOUBLE_EQ(splat->xScale, 0.9);
}

// ---- The crawler

TEST_F(CountdownTest, TheCrawlerSlimesAsManyCandiesAsTheModeAllows) {
    const struct {
        const char* mode;
        int cells;
    } cases[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        startAndPlay(c.mode, 14);
        auto crawler = board().crawlerpiece();
        ASSERT_TRUE(crawler);
        const int home = piecefields(*crawler).index;
        const int before = slimed(), counted = status().frozencount;
        const int value = piecefields(*crawler).bombvalue;
        ASSERT_GT(value, 1);
        advance(1000.0 * (value - 1));
        EXPECT_EQ(piecefields(*crawler).bombvalue, 1);
        EXPECT_EQ(lookAt(home).count->text(), "1");
        EXPECT_EQ(slimed(), before);
        advance(1000);
        EXPECT_EQ(piecefields(*crawler).bombvalue, 20);  // started again at the record's seconds
        EXPECT_EQ(slimed(), before + c.cells);
        EXPECT_EQ(status().frozencount, counted + c.cells);
        EXPECT_EQ(status().animationcount, c.cells > 0 ? 1 : 0);
        EXPECT_EQ(smokes(true), c.cells > 0 ? 1 : 0);
        // A green bolt to each slimed candy within 250 ms (32 green core segments each), gone at 500 ms.
        advance(260);
        EXPECT_EQ(greenLines(engine().stage()), 32 * c.cells);
        advance(340);
        EXPECT_EQ(greenLines(engine().stage()), 0);
        EXPECT_EQ(status().animationcount, 0);
        EXPECT_DOUBLE_EQ(crawler->xScale, 1);
        for (int cell = 1; cell <= cells().count(); ++cell) {
            if (cells()[cell].isfrozen == 0) continue;
            SCOPED_TRACE(cell);
            EXPECT_TRUE(attachment(*board().pieceAt(cell), attachments::slime).valid());
            EXPECT_FALSE(board().pieceAt(cell)->hasTouchListener());
        }
    }
}

TEST_F(CountdownTest, TheCrawlerStandsStillWhileAMatchIsPendingOrThePanelIsOpen) {
    startAndPlay("3", 14);
    auto crawler = board().crawlerpiece();
    const int value = piecefields(*crawler).bombvalue;
    // A pass that has found a match and not yet ended: the refill would take an ended pass's match at the
    // next tick.
    board().turn().passstarted(true);
    board().turn().matchfound();
    advance(3000);
    EXPECT_EQ(piecefields(*crawler).bombvalue, value);
    board().turn().refilltaken();
    status().status = "options";
    advance(3000);
    EXPECT_EQ(piecefields(*crawler).bombvalue, value);
    status().status = "playing";
    advance(2000);
    EXPECT_EQ(piecefields(*crawler).bombvalue, value - 2);
}

}  // namespace
}  // namespace wf
