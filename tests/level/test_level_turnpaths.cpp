// The turn and the end of a level along the paths a player finds by accident: the board standing still while
// new candies fall in, a swap that went back leaving no trace, a swipe that began off a piece, a win found in
// the middle of a pass with specials left, the obstacle countdowns held through the encore, the completion
// panel after the last spin and the game-over panel's score (the options panel over the board is the
// screens' tests'). Virtual time only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/gameconfig.hpp"
#include "level/boardpiece.hpp"
#include "level/countdownlook.hpp"
#include "tests/level/turnpathsfixture.hpp"

namespace wf {
namespace {

TEST_F(TurnPathsTest, TheBoardStaysWhereItWasPlacedWhileNewCandiesFallIn) {
    startAndPlay("3", 5);
    layQuietBoard();
    put(3, 2, 'e');  // with the 'e' at column 6, one swipe from a run of three
    put(4, 2, 'e');
    // A cell background never moves, and nor does a piece in a column the refill leaves alone.
    const int background = cellAt(5, 6), still = cellAt(9, 6);
    const engine::Point home = pulpCell(background)->localToContent();
    const engine::Point piece = at(still);
    swipeCell(cellAt(6, 2), SwipeDirection::left);
    int worst = 0;
    for (int frame = 0; frame < 90; ++frame) {
        advance(1);
        const engine::Point now = pulpCell(background)->localToContent();
        const engine::Point p = at(still);
        const double off = std::max({std::abs(now.x - home.x), std::abs(now.y - home.y),
                                     std::abs(p.x - piece.x), std::abs(p.y - piece.y)});
        worst = std::max(worst, static_cast<int>(std::lround(off)));
    }
    EXPECT_EQ(worst, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(pulpCell(background)->localToContent().y, home.y);
}

TEST_F(TurnPathsTest, ASwapThatGoesBackLeavesNoMoveMarksForTheNextRun) {
    startAndPlay("3", 5);
    layQuietBoard();
    const int a = cellAt(9, 3), b = cellAt(9, 4);
    swipeCell(a, SwipeDirection::up);
    advance(400);  // there and back
    ASSERT_FALSE(board().turn().swapping());
    EXPECT_FALSE(cells()[a].currentmove);
    EXPECT_FALSE(cells()[b].currentmove);

    // A run of five through row 3, made by a move elsewhere in the row, leaves its Dracula at the moved cell.
    for (const auto& [column, row] : {std::pair{3, 3}, {4, 3}, {6, 3}, {7, 3}, {5, 4}})
        put(column, row, 'a');
    swipeCell(cellAt(5, 4), SwipeDirection::down);
    advance(170);
    EXPECT_EQ(cells()[cellAt(5, 3)].special, specials::dracula);
    EXPECT_EQ(status().scorebuffer, 1000 + 4 * 50);
    ASSERT_TRUE(settle());
}

TEST_F(TurnPathsTest, AReleaseMovesNothingUnlessTheBoardTookItsTouchDown) {
    struct Case {
        const char* name;
        int level;
        // The cell the swipe begins on; none: it begins above the board, on the HUD.
        std::function<bool(const BoardCell&)> start;
    };
    const Case cases[] = {
        {"from the HUD above the board", 5, nullptr},
        {"from a net", 6, [](const BoardCell& c) { return c.islock != '\0'; }},
        {"from slime", 2, [](const BoardCell& c) { return c.isfrozen != 0; }},
        {"from the keyhole", 3, [](const BoardCell& c) { return c.iskeyhole != '\0'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAndPlay("3", c.level);
        layQuietBoard();
        engine::Point from{160, 20};
        if (c.start) {
            int start = 0;
            for (int n = 1; n <= cells().count() && !start; ++n)
                if (c.start(cells()[n])) start = n;
            ASSERT_NE(start, 0);
            from = at(start);
        }
        // A piece B whose left neighbour A is plain.
        int a = 0, b = 0;
        for (int cell = 1; cell <= cells().count() && !b; ++cell) {
            const int right = cells().grid.right(cell);
            if (!right || !plain(cell) || !plain(right) || !cells()[right].canswipe_right) continue;
            a = cell;
            b = right;
        }
        ASSERT_NE(b, 0);
        // A tap on A is accepted and leaves its touch-down point behind; the swipe then begins on no piece
        // the board takes and ends on B, to the right of that old point.
        const engine::Point pa = at(a), pb = at(b);
        tapAt(pa.x, pa.y);
        swipe(from.x, from.y, pb.x, pb.y);
        advance(400);
        EXPECT_FALSE(board().lastmove());
        EXPECT_EQ(status().moves, 0);
        EXPECT_EQ(board().pieceAt(b)->localToContent().x, pb.x);
        // The board still takes a real swipe.
        swipeCell(b, SwipeDirection::right);
        EXPECT_TRUE(board().lastmove());
        ASSERT_TRUE(settle());
    }
}

// Level 15 on Expert on a quiet board, with the pest at column 5, row 6 and no pulp left anywhere: each case
// lays the one layer it needs.
class PestOnLevelFifteenTest : public TurnPathsTest {
  protected:
    void SetUp() override {
        TurnPathsTest::SetUp();
        game_->get<gameconfig>().getAppConfig().hintdelay = 1000000;
        startAndPlay("5", 15);
        layQuietBoard();
        pest_ = cellAt(5, 6);
        for (int cell = 1; cell <= cells().count(); ++cell)
            setPulp(cell, 0);
    }
    int pest_ = 0;
};

// Level 15 on Expert: the pest stands at column 5, row 6 and the dark pulp is the only goal. All pulp but one
// layer under the cell two below the pest is taken away, so the move that runs through that cell and the pest
// meets the goal when the pest is hit, in the middle of the pass, while a linecandy waits elsewhere.
class WinInsideAPassTest : public PestOnLevelFifteenTest {
  protected:
    void SetUp() override {
        PestOnLevelFifteenTest::SetUp();
        ASSERT_GT(cells()[pest_].ispest, 1);
        ASSERT_EQ(status().levelmode, "5");
        ASSERT_FALSE(status().hasscorecap);
        setPulp(cellAt(5, 4), 1);
        const char kind = cells()[pest_].ctypeid;
        put(5, 4, kind);
        put(6, 5, kind);
        put(2, 9, quietKind(2, 9), specials::linecandy, "vertical");
    }
    void move() { swipeCell(cellAt(6, 5), SwipeDirection::left); }
};

TEST_F(WinInsideAPassTest, TheEncoreWaitsForThePassAndFiresTheSpecialsLeft) {
    move();
    ASSERT_TRUE(frameUntil([&] { return status().status != "playing"; }, 10000));
    // The win is acted on once the pass has settled: nothing of that pass is left to count.
    EXPECT_EQ(status().status, "encore");
    EXPECT_EQ(board().turn().cascadecount(), 0);
    EXPECT_FALSE(board().turn().gotmatch());
    ASSERT_TRUE(frameUntil([&] { return status().status == "completed"; }, 20000))
        << "cascadecount " << board().turn().cascadecount() << ", cascadedone "
        << board().turn().cascadedone();
    for (int cell = 1; cell <= cells().count(); ++cell)
        EXPECT_EQ(cells()[cell].special, specials::none) << cell;
}

TEST_F(WinInsideAPassTest, TheObstacleCountdownsStandStillFromTheEncoreOn) {
    // A countdown on the pest as its own rules would run it, counting its ticks.
    int ticks = 0;
    fields(*board().pieceAt(pest_)).pesttimer = engine().timer(100, 0, [&](engine::TimerEvent&) { ++ticks; });
    advance(1000);
    ASSERT_GT(ticks, 5);
    move();
    ASSERT_TRUE(frameUntil([&] { return status().status == "encore"; }, 10000))
        << status().status << " " << status().moves << " " << ticks;
    const int atEncore = ticks;
    // The encore's passes and their refills go by, and the level completes.
    ASSERT_TRUE(frameUntil([&] { return status().status == "completed"; }, 20000));
    advance(3000);
    EXPECT_EQ(ticks, atEncore);
}

// The last move of the level, three passes long. The move makes a run in row 8 through column 5; the candy
// that falls into its cell there lines up with two more of the pest's kind, and that second pass hits the
// pest at column 5, row 6, which keeps its cell. Column 5 falls two rows onto it and brings a third kind into
// row 7 between two of its own: the third pass takes the one cell of pulp left, at column 4, row 7. The hit
// comes before the goal is met, and the level is judged only once the whole turn has settled, whether it met
// the goal or not.
class LastMoveOnThePestTest : public WinInsideAPassTest {
  protected:
    void SetUp() override {
        WinInsideAPassTest::SetUp();
        setPulp(cellAt(5, 4), 0);
        put(5, 4, quietKind(5, 4));
        put(6, 5, quietKind(6, 5));
        const char pest = cells()[pest_].ctypeid;
        // Two more kinds, neither the pest's, that make no longer run with the candies at their runs' ends.
        const auto pick = [&](std::initializer_list<char> not_) {
            for (char k : kinds::candykinds)
                if (k != pest && std::find(not_.begin(), not_.end(), k) == not_.end()) return k;
            return '\0';
        };
        const char first = pick({quietKind(3, 8), quietKind(6, 8)});
        const char third = pick({first, quietKind(3, 7), quietKind(7, 7)});
        ASSERT_NE(first, '\0');
        ASSERT_NE(third, '\0');
        put(4, 8, first);
        put(5, 8, first);
        put(7, 8, first);  // swiped left into the run
        put(5, 7, pest);
        put(5, 9, pest);  // falls into row 8
        put(4, 7, third);
        put(6, 7, third);
        put(5, 10, third);  // falls into row 7
        pulp_ = cellAt(4, 7);
    }
    // Plays the last move with `pulp` layers under column 4, row 7; the first state the level leaves play
    // for.
    std::string playLastMove(int pulp) {
        setPulp(pulp_, pulp);
        EXPECT_TRUE(status().hasmovesleft);
        board().setmovesleft(1);
        swipeCell(cellAt(7, 8), SwipeDirection::left);
        if (!frameUntil([&] { return status().status != "playing"; }, 10000)) return "playing";
        const std::string outcome = status().status;
        // Nothing of the turn was left when the level was judged.
        EXPECT_EQ(board().turn().cascadecount(), 0);
        EXPECT_FALSE(board().turn().gotmatch());
        EXPECT_EQ(board().currentlevel().movesleft, 0);
        EXPECT_EQ(cells()[pest_].ispest, 2);
        EXPECT_EQ(pulpAt(pulp_), pulp - 1);
        return outcome;
    }
    int pulp_ = 0;
};

TEST_F(LastMoveOnThePestTest, APassAfterTheHitThatMeetsTheGoalWins) {
    EXPECT_EQ(playLastMove(1), "encore");
    EXPECT_TRUE(frameUntil([&] { return status().status == "completed"; }, 20000));
}

TEST_F(LastMoveOnThePestTest, ATurnThatFallsShortEndsTheLevelOnceItHasSettled) {
    EXPECT_EQ(playLastMove(2), "gameover");
}

// The last move of level 15 on Expert, with the pest's countdown running out between the move's pass and its
// refill: after the removals, before the board tick drops the new candies. The level is judged once, on the
// board the whole turn leaves, with every cell filled; the pest waits for that, and does not hop once the
// level has ended. The only pulp left lies under the move's run (the pass meets the goal) or far from it.
class LastMoveAsThePestRunsOutTest : public PestOnLevelFifteenTest {
  protected:
    void SetUp() override {
        PestOnLevelFifteenTest::SetUp();
        ASSERT_TRUE(status().hasmovesleft);
    }
    // Plays the last move, a run up column 8 from row 2, with one layer of pulp under `pulp`; the status
    // the level leaves play for.
    std::string playLastMove(int pulp) {
        setPulp(pulp, 1);
        const int swiped = prepareColumnRun(cellAt(8, 2), 'c');
        if (swiped == 0) return "no room for the run";
        board().setmovesleft(1);
        swipeCell(swiped, SwipeDirection::left);
        const auto gap = [&] {
            const LevelStatus& s = status();
            const TurnPhase& turn = board().turn();
            return turn.gotmatch() && s.animationcount == 0 && !turn.swapping() && !turn.cascading();
        };
        if (!frameUntil(gap, 3000)) return "no gap";
        countdownlook(*board().pestpiece()).tenthsleft = 1;  // out at its next step
        bool ranOutInTheGap = false;
        const bool ended = frameUntil(
            [&] {
                ranOutInTheGap |= gap() && countdownlook(*board().pestpiece()).tenthsleft == 0;
                return status().status != "playing";
            },
            10000);
        // A pest step fell between the pass and its refill, where it used to hop.
        EXPECT_TRUE(ranOutInTheGap);
        if (!ended) return "playing";
        // Nothing of the turn was left when the level was judged, and the pest stayed put for it.
        EXPECT_FALSE(board().turn().gotmatch());
        EXPECT_FALSE(board().turn().cascading());
        EXPECT_EQ(status().animationcount, 0);
        expectBoardFilled();
        EXPECT_FALSE(cells()[pest_].isBlackhole);
        EXPECT_EQ(board().pieceAt(pest_), board().pestpiece());
        return status().status;
    }
};

// The last move's turn ends while an effect still holds the board, so its judgement waits; the effect ends
// just after a board tick, and the judgement comes at the next one. In that moment the board is at rest but
// not yet judged: neither the pest nor a swipe may act on it before it is.
TEST_F(LastMoveAsThePestRunsOutTest, AJudgementStillDueComesBeforeTheNextActOnTheBoard) {
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "a swipe" : "the pest");
        if (touch) {
            TearDown();
            SetUp();
        }
        setPulp(cellAt(2, 2), 1);
        const int swiped = prepareColumnRun(cellAt(8, 2), 'c');
        ASSERT_NE(swiped, 0);
        board().setmovesleft(1);
        swipeCell(swiped, SwipeDirection::left);
        ASSERT_TRUE(frameUntil([&] { return board().turn().cascading(); }, 3000));
        const AnimationHold hold = board().ext_hold();
        ASSERT_TRUE(
            frameUntil([&] { return !board().turn().cascading() && !board().turn().gotmatch(); }, 3000));
        ASSERT_EQ(status().status, "playing");
        const int ticks = board().boardTick().count();
        ASSERT_TRUE(frameUntil([&] { return board().boardTick().count() > ticks; }, 1000));
        board().ext_release(hold);
        ASSERT_EQ(status().animationcount, 0);
        ASSERT_FALSE(board().settled());
        const int moves = status().moves;
        if (touch) {
            // A run the next swipe would make, on the board as it now stands.
            const int next = prepareColumnRun(cellAt(2, 6), 'd');
            ASSERT_NE(next, 0);
            swipeCell(next, SwipeDirection::left);
        } else {
            countdownlook(*board().pestpiece()).tenthsleft = 0;
            ASSERT_TRUE(frameUntil([&] { return board().boardTick().count() > ticks + 1; }, 1000));
        }
        EXPECT_EQ(status().status, "gameover");
        EXPECT_EQ(status().moves, moves);
        EXPECT_FALSE(cells()[pest_].isBlackhole);
        EXPECT_EQ(status().animationcount, 0);
    }
}

TEST_F(LastMoveAsThePestRunsOutTest, ARunThatMeetsTheGoalWins) {
    EXPECT_EQ(playLastMove(cellAt(8, 3)), "completed");  // no special left for an encore
}

TEST_F(LastMoveAsThePestRunsOutTest, ATurnThatFallsShortEndsTheLevelOnceWithTheBoardFilled) {
    EXPECT_EQ(playLastMove(cellAt(2, 2)), "gameover");
    EXPECT_EQ(panelTexts().front(), "You ran out of swaps.");
    // The level stays ended and the pest stays where it was.
    advance(5000);
    EXPECT_EQ(status().status, "gameover");
    EXPECT_FALSE(cells()[pest_].isBlackhole);
    expectBoardFilled();
}

TEST_F(TurnPathsTest, TheCompletionPanelOpensOnceEveryPieceHasSpun) {
    game_->get<gameconfig>().getAppConfig().hintdelay = 1000000;
    startAndPlay("3", 1);  // a score goal of 10,000 and nothing else
    layQuietBoard();
    board().getlevelstatus().scorebuffer = 9900;  // one run short of the goal
    put(3, 5, 'e');                               // with the 'e' at column 6, one swipe from a run of three
    put(4, 5, 'e');
    swipeCell(cellAt(6, 5), SwipeDirection::left);
    ASSERT_TRUE(frameUntil([&] { return status().status == "completed"; }, 10000));
    ASSERT_TRUE(frameUntil([&] { return board().endpanel()->numChildren() > 0; }, 10000));
    ASSERT_GT(candylayer().numChildren(), 50);
    int unfinished = 0;
    for (int i = 1; i <= candylayer().numChildren(); ++i) {
        const engine::DisplayHandle piece = candylayer().child(i);
        unfinished += piece->rotation != 720 || piece->xScale != 1;
    }
    EXPECT_EQ(unfinished, 0);
}

// A timed level whose clock runs out in the middle of a turn: the turn plays out and the level is judged
// on the board it leaves, so a run swiped in the last second that meets the score goal wins, and one that
// falls short ends the level out of time with every cell filled, not with the refill still to come.
TEST_F(TurnPathsTest, TheClocksEndWaitsForTheTurnUnderWay) {
    game_->get<gameconfig>().getAppConfig().hintdelay = 1000000;
    const struct {
        int scorecap;
        const char* outcome;
        const char* panel;  // the game-over panel's first line
    } cases[] = {{150, "completed", nullptr}, {1000, "gameover", "You ran out of time."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        LevelRecord record;
        record.id = "1";
        record.expires = 5;
        record.scorecap = c.scorecap;
        // The top row stays out of the board, clear of the HUD's lowest boxes.
        for (int column = 1; column <= 9; ++column)
            record.blackhole.push_back(column * 11);
        board().settable({record});
        startAndPlay("3", 1);
        ASSERT_TRUE(status().hastimer);
        ASSERT_TRUE(frameUntil([&] { return board().currentlevel().expires == 0; }, 10000));
        // The last tick comes a second later, while the pass of a run of three (150 points) still removes.
        advance(900);
        layQuietBoard();
        put(3, 6, 'a');
        put(4, 6, 'a');
        put(6, 6, 'a');
        swipeCell(cellAt(6, 6), SwipeDirection::left);
        ASSERT_TRUE(frameUntil([&] { return status().status != "playing"; }, 5000));
        EXPECT_EQ(status().status, c.outcome);
        EXPECT_EQ(status().scorebuffer, 150);
        EXPECT_FALSE(board().turn().gotmatch());
        EXPECT_FALSE(board().turn().cascading());
        expectBoardFilled();
        if (c.panel) {
            ASSERT_FALSE(panelTexts().empty());
            EXPECT_EQ(panelTexts().front(), c.panel);
        }
        board().settable({});
    }
}

TEST_F(TurnPathsTest, TheGameOverPanelShowsThePointsEarnedThoughTheRollerFellShort) {
    game_->get<gameconfig>().getAppConfig().hintdelay = 1000000;
    startAndPlay("3", 16);  // two minutes on the clock
    ASSERT_TRUE(frameUntil([&] { return board().currentlevel().expires == 0; }, 125000));
    // The last tick comes a second later, on a settled board; points earned just before it are still
    // rolling when it comes. A turn no longer runs under that tick (it waits for the turn), so the points
    // are put in as the board would earn them.
    advance(950);
    layQuietBoard();
    board().getlevelstatus().scorebuffer += 5000;
    ASSERT_TRUE(frameUntil([&] { return status().status == "gameover"; }, 1000));
    ASSERT_LT(status().score, status().scorebuffer);
    const std::string shown = "Score : " + game_->get<gameconfig>().comma_value(status().scorebuffer);
    bool found = false;
    for (int i = 1; i <= board().endpanel()->numChildren(); ++i)
        if (auto text = board().endpanel()->child(i).as<engine::Text>()) found |= text->text() == shown;
    EXPECT_TRUE(found) << shown;
}

}  // namespace
}  // namespace wf
