// Into a level through the real binary: from the level chooser into level 1 of the medium mode, play and a
// swipe, out through the options panel, and into a timed level whose clock starts once the HUD is in. Checks
// the level's `state` at every step.
#include <string>
#include <vector>

#include "driver.hpp"

namespace wf::e2e {
namespace {

using Screens = std::vector<std::string>;

// The first cell that starts a run of three equal candies in a column or a row; 0 when none.
int runOfThree(const Json& cells, int columns = 9, int rows = 11) {
    auto kind = [&](int cell) {
        return cells[static_cast<std::size_t>(cell - 1)]["ctypeid"].get<std::string>();
    };
    auto candy = [](const std::string& k) { return k.size() == 1 && k[0] >= 'a' && k[0] <= 'f'; };
    for (int cell = 1; cell <= columns * rows; ++cell) {
        const std::string k = kind(cell);
        if (!candy(k)) continue;
        const int column = (cell - 1) / rows + 1, row = (cell - 1) % rows + 1;
        if (row + 2 <= rows && kind(cell + 1) == k && kind(cell + 2) == k) return cell;
        if (column + 2 <= columns && kind(cell + rows) == k && kind(cell + 2 * rows) == k) return cell;
    }
    return 0;
}

int countCells(const Json& cells, const char* field) {
    int n = 0;
    for (const auto& cell : cells) {
        const Json& v = cell[field];
        n += v.is_boolean()  ? v.get<bool>()
             : v.is_number() ? (v.get<int>() != 0)
                             : !v.get<std::string>().empty();
    }
    return n;
}

// Stored progress in the medium mode with levels 1 and 2 unlocked.
void unlockFirstTwoMediumLevels(const TempDir& documents) {
    Json progress = Json::object();
    for (int level = 1; level <= 60; ++level)
        progress["3"][std::to_string(level)] = {{"score", 0}, {"unlocked", level <= 2 ? "T" : "F"}};
    std::FILE* file = std::fopen((documents.path() / "levels.json").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(progress.dump().c_str(), file);
    std::fclose(file);
}

TEST(LevelFromTheChooser, LevelOneInMediumThenATimedLevel) {
    TempDir documents;
    unlockFirstTwoMediumLevels(documents);
    Driver game(documents.path());
    game.send("advance 6100");
    ASSERT_EQ(game.screens(), Screens{"mainscreen"});
    game.send("touch 160 315");  // Play
    game.send("advance 1100");
    game.send("touch 160 195");  // MEDIUM
    game.send("advance 700");
    ASSERT_EQ(game.screens(), Screens{"levelchoose"});
    EXPECT_TRUE(game.state()["level"].is_null());

    game.send("touch 49 103");  // level 1
    game.send("advance 300");
    Json now = game.state();
    EXPECT_EQ(now["screens"], Json::array({"level"}));
    Json level = now["level"];
    ASSERT_TRUE(level.is_object());
    EXPECT_EQ(level["status"], "playing");
    EXPECT_EQ(level["levelmode"], "3");
    EXPECT_EQ(level["levelmodelabel"], "Medium");
    EXPECT_EQ(level["levelid"], 1);
    EXPECT_EQ(level["scorecap"], 10000);
    EXPECT_EQ(level["movesleft"], -1);
    EXPECT_EQ(level["expires"], -1);
    ASSERT_EQ(level["cells"].size(), 99u);
    EXPECT_EQ(countCells(level["cells"], "isBlackhole"), 24);
    EXPECT_EQ(runOfThree(level["cells"]), 0);
    game.send("advance 400");
    EXPECT_TRUE(game.shows("Medium Level - 1"));
    EXPECT_TRUE(game.shows("1. Must score 10,000 points."));
    EXPECT_FALSE(game.shows("Medium - Level 1"));  // the HUD waits for the play button

    game.send("touch 160 447");  // the play button
    game.send("advance 1700");
    EXPECT_TRUE(game.shows("Medium - Level 1"));
    EXPECT_TRUE(game.shows("10,000"));
    EXPECT_FALSE(game.shows("1. Must score 10,000 points."));

    // Cell 50 lies in the open middle of the board: a swipe to the right is a move towards cell 61.
    const Json cell = game.state()["level"]["cells"][49];
    const double x = cell["x"], y = cell["y"];
    game.send("swipe " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 20) + " " +
              std::to_string(y + 2));
    level = game.state()["level"];
    ASSERT_TRUE(level["lastmove"].is_object());
    EXPECT_EQ(level["lastmove"]["cell"], 50);
    EXPECT_EQ(level["lastmove"]["partner"], 61);
    EXPECT_EQ(level["lastmove"]["direction"], "right");
    EXPECT_EQ(level["lastdirection"], "horizontal");
    EXPECT_EQ(level["animationcount"], 0);

    // The back key opens the options panel over the level; its Level Screen button leads to the chooser.
    game.send("advance 3000");
    game.send("key back");
    game.send("advance 1000");
    EXPECT_EQ(game.screens(), (Screens{"level", "leveloptions"}));
    double labelY = -1;
    const Json options = game.state();
    for (const auto& t : options["texts"])
        if (t["text"] == "Level Screen") labelY = t["y"].get<double>();
    ASSERT_GT(labelY, 0);
    game.send("touch 66 " + std::to_string(labelY));
    game.send("advance 1500");
    EXPECT_EQ(game.screens(), Screens{"choosemain"});
    EXPECT_TRUE(game.state()["level"].is_null());

    game.send("advance 700");
    game.send("touch 160 195");  // MEDIUM
    game.send("advance 700");
    game.send("touch 104 103");  // level 2
    game.send("advance 700");
    level = game.state()["level"];
    ASSERT_TRUE(level.is_object());
    EXPECT_EQ(level["levelid"], 2);
    EXPECT_EQ(level["hastimer"], true);
    EXPECT_EQ(level["expires"], 300);
    EXPECT_EQ(level["movesleft"], 55);
    EXPECT_EQ(level["scorecap"], 40000);
    EXPECT_EQ(level["jellynumber"], 60);
    EXPECT_EQ(level["frozencount"], 22);
    EXPECT_EQ(countCells(level["cells"], "isfrozen"), 22);
    EXPECT_EQ(countCells(level["cells"], "isBlackhole"), 19);
    EXPECT_EQ(runOfThree(level["cells"]), 0);
    EXPECT_TRUE(game.shows("1. Time limit 00:05:00"));
    EXPECT_TRUE(game.shows("2. Limited to 55 swaps."));

    game.send("touch 160 447");
    game.send("advance 1700");
    EXPECT_TRUE(game.shows("00:00"));  // the clock's first tick comes a second after the HUD is in
    game.send("advance 1000");
    EXPECT_TRUE(game.shows("05:00"));
    EXPECT_EQ(game.state()["level"]["expires"], 299);
    game.send("advance 3000");
    EXPECT_TRUE(game.shows("04:57"));
    EXPECT_EQ(game.state()["level"]["elapsed"], 4);
    EXPECT_EQ(game.quit(), 0);
}

// A minimised window suspends the game; `suspend` and `resume` drive the same path headless. The level's clock
// must stand still across the suspension, however long, and run on from where it was.
TEST(LevelSuspended, TheLevelClockStandsStillWhileTheGameIsSuspended) {
    TempDir documents;
    unlockFirstTwoMediumLevels(documents);
    Driver game(documents.path());
    game.send("advance 6100");
    game.send("touch 160 315");  // Play
    game.send("advance 1100");
    game.send("touch 160 195");  // MEDIUM
    game.send("advance 700");
    game.send("touch 104 103");  // level 2, on a five-minute clock
    game.send("advance 700");
    game.send("touch 160 447");  // the play button
    game.send("advance 5700");
    const Json running = game.state();
    ASSERT_EQ(running["level"]["elapsed"], 4);
    ASSERT_TRUE(game.shows("04:57"));

    const double before = game.send("suspend")["time"];
    EXPECT_EQ(game.state()["suspended"], true);
    game.send("advance 20000");
    game.send("touch 160 240");
    const Json held = game.state();
    EXPECT_DOUBLE_EQ(held["time"].get<double>(), before);
    EXPECT_EQ(held["level"]["elapsed"], 4);
    EXPECT_EQ(held["level"]["expires"], running["level"]["expires"]);
    EXPECT_TRUE(game.shows("04:57"));

    game.send("resume");
    EXPECT_EQ(game.state()["suspended"], false);
    game.send("advance 1000");
    EXPECT_EQ(game.state()["level"]["elapsed"], 5);
    EXPECT_TRUE(game.shows("04:56"));
    EXPECT_EQ(game.quit(), 0);
}

}  // namespace
}  // namespace wf::e2e
