// The options panel over a board in play: its backdrop keeps touches from the objective panel and the board
// under it, and the hint delay that runs out under it reshuffles nothing until play resumes. Virtual time
// only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/leveloptions.hpp"
#include "tests/level/turnpathsfixture.hpp"

namespace wf {
namespace {

TEST_F(TurnPathsTest, TheOptionsPanelBackdropKeepsTouchesFromWhatLiesUnderIt) {
    installMenus(*game_);
    // Over the objective panel: a tap on the backdrop where the PLAY button lies underneath starts nothing.
    ASSERT_TRUE(board().jumpstart("3", 16));  // a timed level
    advance(600);
    key("back");
    advance(600);
    ASSERT_EQ(status().status, "options");
    tapAt(kPlayX, kPlayY);
    advance(2500);
    EXPECT_GT(board().objectivepanel()->numChildren(), 0);
    EXPECT_FALSE(board().levelClock().running());
    EXPECT_EQ(board().currentlevel().expires, 120);

    // Over the board in play: a swipe through the backdrop makes no move.
    startAndPlay("3", 5);
    layQuietBoard();
    put(3, 2, 'e');  // with the 'e' at column 6, one swipe from a run of three
    put(4, 2, 'e');
    key("back");
    advance(600);
    ASSERT_EQ(status().status, "options");
    swipeCell(cellAt(6, 2), SwipeDirection::left);
    advance(400);
    EXPECT_FALSE(board().lastmove());
    EXPECT_EQ(status().scorebuffer, 0);
}

TEST_F(TurnPathsTest, TheHintDelayReshufflesNothingUnderTheOptionsPanel) {
    installMenus(*game_);
    startAndPlay("3", 16);  // timed, so a frozen clock shows
    layQuietBoard();        // and no move left: the hint search finds a dead board
    std::vector<char> before;
    for (int cell = 1; cell <= cells().count(); ++cell)
        before.push_back(cells()[cell].ctypeid);
    key("back");
    advance(7000);  // the hint delay runs out under the panel
    EXPECT_EQ(status().status, "options");
    int changed = 0;
    for (int cell = 1; cell <= cells().count(); ++cell)
        changed += cells()[cell].ctypeid != before[static_cast<std::size_t>(cell - 1)];
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(board().hintTimer().running());  // armed again, for after the panel

    const int expires = board().currentlevel().expires;
    tapAt(kResumeX, kResumeY);
    advance(400);
    ASSERT_EQ(status().status, "playing");
    advance(2000);
    EXPECT_LT(board().currentlevel().expires, expires);  // the clock runs again
    // The delay armed under the panel runs out in play, and the dead board is reshuffled then.
    EXPECT_TRUE(frameUntil([&] { return status().status == "reshuffling"; }, 5000));
    ASSERT_TRUE(frameUntil([&] { return status().status == "playing"; }, 2000));
}

}  // namespace
}  // namespace wf
