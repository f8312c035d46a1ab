// The road from start-up to a level chooser's second page and back, driven through the real binary in
// automation mode: one command per line in, one JSON answer per line out, checking `state` at every step.
#include <cstdio>
#include <string>
#include <vector>

#include "driver.hpp"

namespace {

using wf::e2e::Json;

using Screens = std::vector<std::string>;

TEST(RoadToALevel, StartUpPlayModePageTwoAndBack) {
    const wf::e2e::TempDir temp;
    const std::filesystem::path& documents = temp.path();
    {
        // Progress of a player who reached the second page of the medium mode.
        Json progress = Json::object();
        for (int level = 1; level <= 60; ++level)
            progress["3"][std::to_string(level)] = {{"score", level == 1 ? 2500 : 0},
                                                    {"unlocked", level == 1 || level == 21 ? "T" : "F"}};
        std::FILE* file = std::fopen((documents / "levels.json").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(progress.dump().c_str(), file);
        std::fclose(file);
    }
    {
        wf::e2e::Driver game(documents);
        game.send("advance 4900");
        EXPECT_EQ(game.screens(), Screens{});  // still the splash
        game.send("advance 1200");
        EXPECT_EQ(game.screens(), Screens{"mainscreen"});
        EXPECT_TRUE(game.shows("How to Play"));
        EXPECT_EQ(game.state()["settings"]["soundstate"], "on");

        game.send("touch 160 315");  // Play
        game.send("advance 450");
        EXPECT_EQ(game.screens(), Screens{"choosemain"});
        EXPECT_TRUE(game.shows("MEDIUM"));

        game.send("advance 600");
        game.send("touch 160 195");  // the third mode, MEDIUM
        game.send("advance 650");
        EXPECT_EQ(game.screens(), Screens{"levelchoose"});
        EXPECT_TRUE(game.shows("MEDIUM"));
        EXPECT_TRUE(game.shows("Choose level box."));
        EXPECT_TRUE(game.shows("1"));
        EXPECT_TRUE(game.shows("2,500"));
        EXPECT_FALSE(game.shows("21"));

        game.send("touch 286 446");  // the right arrow
        game.send("advance 450");
        EXPECT_EQ(game.screens(), Screens{"levelchoose"});
        EXPECT_TRUE(game.shows("21"));
        EXPECT_FALSE(game.shows("22"));  // locked
        EXPECT_FALSE(game.shows("2,500"));
        game.send("key back");
        game.send("advance 250");
        EXPECT_EQ(game.screens(), Screens{"choosemain"});

        game.send("key back");
        game.send("advance 450");
        EXPECT_EQ(game.screens(), Screens{"mainscreen"});
        game.send("key back");
        EXPECT_EQ(game.screens(), (Screens{"mainscreen", "exitdialog"}));
        EXPECT_EQ(game.quit(), 0);
    }
}

}  // namespace
