// The board scene's ways out into the menus, as the menus put them behind its exits at start-up: the end
// panel's buttons leave the level for the main screen and the mode chooser, whose pictures they ask for
// ahead. Virtual time only.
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

// The screen an end panel's button leads to finds its pictures asked for ahead while the panel leaves: no
// frame from the tap to a sixth of a second after that screen opens decodes a picture for its own drawing.
TEST_F(LevelTurnTest, TheEndPanelsAskAheadForThePicturesOfTheScreenTheyLeadTo) {
    installMenus(*game_);
    // One frame as a window draws it; the pictures it decoded for its own drawing, leaving out those decoded
    // ahead for a screen still to come.
    const auto frame = [this] {
        const std::int64_t decodes = engine().imageDecodeCount(), ahead = engine().imagePrefetchCount();
        engine().runFrame();
        engine().render();
        return (engine().imageDecodeCount() - decodes) - (engine().imagePrefetchCount() - ahead);
    };
    for (const char* button : {"home", "level"}) {
        SCOPED_TRACE(button);
        startAndPlay("3", 5);
        playOut(40);
        ASSERT_EQ(status().status, "gameover");
        advance(500);
        frame();
        const char* screen = std::string(button) == "home" ? "mainscreen" : "choosemain";
        ASSERT_FALSE(game_->get<ShownScreens>().contains(screen));
        tapButton(button);
        std::int64_t decoded = 0;
        int opened = -1;
        for (int i = 0; i < 60 && (opened < 0 || i < opened + 10); ++i) {
            decoded += frame();
            if (opened < 0 && game_->get<ShownScreens>().contains(screen)) opened = i;
        }
        ASSERT_GE(opened, 0) << screen << " never opened";
        EXPECT_EQ(decoded, 0);
    }
}

}  // namespace
}  // namespace wf
