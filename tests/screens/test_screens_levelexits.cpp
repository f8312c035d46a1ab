// The board scene's ways out into the menus, as the menus put them behind its exits at start-up: the end
// panel's buttons leave the level for the main screen and the mode chooser. Virtual time only.
#include <gtest/gtest.h>

#include "app/shown.hpp"
#include "screens/leveloptions.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

TEST_F(LevelTurnTest, TheEndPanelsLeadHomeAndToTheModeChooser) {
    struct Case {
        const char* button;
        const char* screen;
    };
    // The exits lead into the menus, which the menus put behind them at start-up.
    installMenus(*game_);
    for (const Case c : {Case{"home", "mainscreen"}, Case{"level", "choosemain"}}) {
        SCOPED_TRACE(c.button);
        startAndPlay("3", 5);
        playOut(40);
        ASSERT_EQ(status().status, "gameover");
        advance(500);
        tapButton(c.button);
        EXPECT_EQ(status().status, "gameover");  // the panel leaves first
        advance(400);
        EXPECT_EQ(status().status, "");
        EXPECT_TRUE(game_->get<ShownScreens>().contains(c.screen));
        EXPECT_FALSE(game_->get<ShownScreens>().contains("level"));
    }
}

}  // namespace
}  // namespace wf
