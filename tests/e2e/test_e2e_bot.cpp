// The bot through the real binary: level 3 of the medium mode (keys among pies, the keyhole in the far
// corner) played from the chooser to its completion, each move read from `state` and sent as a swipe.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "driver.hpp"
#include "tools/bot/bot.hpp"

namespace wf::e2e {
namespace {

// Progress with the first `unlocked` levels of the medium mode open.
void writeProgress(const std::filesystem::path& documents, int unlocked) {
    Json progress = Json::object();
    for (int level = 1; level <= 60; ++level)
        progress["3"][std::to_string(level)] = {{"score", 0}, {"unlocked", level <= unlocked ? "T" : "F"}};
    std::FILE* file = std::fopen((documents / "levels.json").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(progress.dump().c_str(), file);
    std::fclose(file);
}

bool settled(const Json& level) {
    return level["animationcount"] == 0 && level["swapping"] == false && level["cascading"] == false &&
           level["gotmatch"] == false && level["status"] != "reshuffling";
}

bool ended(const Json& level) {
    return level["status"] == "completed" || level["status"] == "gameover";
}

TEST(BotThroughTheBinary, WinsLevelThreeOfTheMediumMode) {
    TempDir documents;
    writeProgress(documents.path(), 3);
    Driver game(documents.path());
    openMediumLevel(game, 3);
    Json level = game.state()["level"];
    ASSERT_TRUE(level.is_object());
    ASSERT_EQ(level["levelid"], 3);
    ASSERT_EQ(level["status"], "playing");

    std::mt19937 random(3);
    int moves = 0;
    // The level's own limits end it: 70 moves, 420 s.
    for (int step = 0; step < 2000 && !ended(level); ++step) {
        if (!settled(level) || level["status"] != "playing") {
            game.send("advance 200");
            level = game.state()["level"];
            continue;
        }
        const bot::StateBoard board = bot::boardFromState(level);
        const std::optional<bot::Move> move = bot::chooseMove(board.view(), random);
        if (!move) {
            game.send("advance 1000");  // no move: the game reshuffles
            level = game.state()["level"];
            continue;
        }
        const Json& from = level["cells"][static_cast<std::size_t>(move->cell - 1)];
        const Json& to = level["cells"][static_cast<std::size_t>(move->partner - 1)];
        game.send("swipe " + std::to_string(from["x"].get<double>()) + " " +
                  std::to_string(from["y"].get<double>()) + " " + std::to_string(to["x"].get<double>()) +
                  " " + std::to_string(to["y"].get<double>()));
        ++moves;
        game.send("advance 200");
        level = game.state()["level"];
    }
    ASSERT_EQ(level["status"], "completed") << "after " << moves << " moves";
    EXPECT_EQ(level["keyholecount"], 0);
    game.send("advance 8000");
    EXPECT_TRUE(game.shows("Medium Level-3 completed"));
    const Json saved = Json::parse(std::ifstream(documents.path() / "levels.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["3"]["4"]["unlocked"], "T");
    EXPECT_EQ(game.quit(), 0);
}

}  // namespace
}  // namespace wf::e2e
