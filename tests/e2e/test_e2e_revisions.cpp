// The older board scenes through the real binary: the automation command `revision` starts `level - Copy`
// on a level of its own superseded table, which reports under its own name in `state`; its swap that makes
// no run stays where it went and costs no move, and its clock runs out into its own game-over panel. The
// command takes the main screen down first, and a call it refuses leaves the running revision as it was.
#include <string>
#include <vector>

#include "driver.hpp"

namespace wf::e2e {
namespace {

bool showsStarting(Driver& game, const std::string& start, const std::string& end) {
    const Json now = game.state();
    for (const auto& t : now["texts"]) {
        const std::string text = t["text"].get<std::string>();
        if (text.rfind(start, 0) == 0 && text.size() >= end.size() &&
            text.compare(text.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

TEST(RevisionThroughTheBinary, LevelCopyPlaysLevelTwoOfItsTableToItsGameOver) {
    TempDir documents;
    Driver game(documents.path());
    game.send("advance 6100");
    // The game itself never starts it.
    EXPECT_FALSE(game.state().contains("level - Copy") && !game.state()["level - Copy"].is_null());
    game.send("revision copy 3 2 copy");
    game.send("advance 600");
    Json now = game.state();
    const Json level = now["level - Copy"];
    ASSERT_TRUE(level.is_object());
    EXPECT_TRUE(now["level"].is_null());
    EXPECT_EQ(level["status"], "playing");
    EXPECT_EQ(level["levelmodelabel"], "MEDIUM");
    EXPECT_EQ(level["expires"], 180);
    EXPECT_EQ(level["movesleft"], 35);
    EXPECT_FALSE(level.contains("frozencount"));
    EXPECT_FALSE(level["cells"][0].contains("ispest"));
    EXPECT_TRUE(game.shows("MEDIUM Level - 2"));
    EXPECT_TRUE(game.shows("2. Remove 35 dark pulps."));

    game.send("touch 160 447");  // play
    game.send("advance 1600");
    EXPECT_TRUE(game.shows("MEDIUM - LEVEL 2"));
    EXPECT_TRUE(showsStarting(game, "MEMORY = ", " MB"));

    // A swap that makes no run: found on the board as the state shows it.
    now = game.state()["level - Copy"];
    const Json& cells = now["cells"];
    auto kind = [&](int cell) {
        return cells[static_cast<std::size_t>(cell - 1)]["ctypeid"].get<std::string>();
    };
    auto candy = [](const std::string& k) { return k.size() == 1 && k[0] >= 'a' && k[0] <= 'f'; };
    auto runAt = [&](std::vector<std::string> kinds, int cell) {
        // A run of three through `cell` in the kinds as they would stand.
        const int column = (cell - 1) / 11, row = (cell - 1) % 11;
        auto k = [&](int c, int r) {
            return c < 0 || c >= 9 || r < 0 || r >= 11 ? std::string()
                                                       : kinds[static_cast<std::size_t>(c * 11 + r)];
        };
        const std::string me = k(column, row);
        for (int d = -2; d <= 0; ++d) {
            if (k(column + d, row) == me && k(column + d + 1, row) == me && k(column + d + 2, row) == me)
                return true;
            if (k(column, row + d) == me && k(column, row + d + 1) == me && k(column, row + d + 2) == me)
                return true;
        }
        return false;
    };
    int from = 0;
    for (int cell = 1; cell + 11 <= 99 && from == 0; ++cell) {
        const Json& a = cells[static_cast<std::size_t>(cell - 1)];
        const Json& b = cells[static_cast<std::size_t>(cell + 10)];
        if (!candy(kind(cell)) || !candy(kind(cell + 11)) || kind(cell) == kind(cell + 11)) continue;
        if (!a["islock"].get<std::string>().empty() || !b["islock"].get<std::string>().empty()) continue;
        if (!a["ismystery"].get<std::string>().empty() || !b["ismystery"].get<std::string>().empty())
            continue;
        std::vector<std::string> kinds;
        for (const auto& c : cells)
            kinds.push_back(c["ctypeid"].get<std::string>());
        std::swap(kinds[static_cast<std::size_t>(cell - 1)], kinds[static_cast<std::size_t>(cell + 10)]);
        if (!runAt(kinds, cell) && !runAt(kinds, cell + 11)) from = cell;
    }
    ASSERT_NE(from, 0);
    const std::string moved = kind(from), other = kind(from + 11);
    const double x = cells[static_cast<std::size_t>(from - 1)]["x"],
                 y = cells[static_cast<std::size_t>(from - 1)]["y"];
    game.send("swipe " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 25) + " " +
              std::to_string(y));
    game.send("advance 1000");
    now = game.state()["level - Copy"];
    EXPECT_EQ(now["cells"][static_cast<std::size_t>(from + 10)]["ctypeid"], moved);
    EXPECT_EQ(now["cells"][static_cast<std::size_t>(from - 1)]["ctypeid"], other);
    EXPECT_EQ(now["moves"], 0);
    EXPECT_EQ(now["movesleft"], 35);

    game.send("advance 182000");
    now = game.state();
    EXPECT_EQ(now["level - Copy"]["status"], "gameover");
    EXPECT_TRUE(game.shows("YOU RAN OUT OF TIME."));
    EXPECT_TRUE(game.shows("EXPIRED"));
    EXPECT_EQ(game.quit(), 0);
}

TEST(RevisionThroughTheBinary, TheCommandTakesTheMainScreenDownAndARefusalChangesNothing) {
    TempDir documents;
    Driver game(documents.path());
    // The start-up would still open the main screen over it.
    EXPECT_EQ(game.ask("revision copy2 3 2")["error"], "the game is still starting");
    game.send("advance 6100");
    ASSERT_EQ(game.state()["screens"], Json::array({"mainscreen"}));
    EXPECT_EQ(game.send("revision copy2 3 2"), Json({{"ok", true}}));
    game.send("advance 600");
    game.send("touch 160 447");  // play
    game.send("advance 1600");
    EXPECT_EQ(game.state()["screens"], Json::array({"level - Copy (2)"}));
    // Where the main screen's "Like us!" link was: nothing of it is left to answer.
    game.send("touch 290 30");
    game.send("advance 500");
    Json now = game.state();
    EXPECT_TRUE(now["alert"].is_null());
    EXPECT_EQ(now["level - Copy (2)"]["status"], "playing");

    struct Refusal {
        const char* command;
        const char* error;
    };
    const Refusal refusals[] = {
        {"revision copy2 3 99", "no level 99 in the table"},
        {"revision copy2 3 13 copy", "no level 13 in the table"},
        {"revision copy2 1 2 copy2",
         "level 2 in mode \"1\": HUD values in sight (cell 11 over the Score Cap box)"},
        {"revision copy2 3 2 newest", "usage: revision copy2|copy MODE LEVEL [copy2|copy|orig]"},
    };
    const Json before = game.state()["level - Copy (2)"];
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.command);
        const Json answer = game.ask(r.command);
        EXPECT_EQ(answer["ok"], false);
        EXPECT_EQ(answer["error"], r.error);
        now = game.state();
        EXPECT_EQ(now["level - Copy (2)"], before);
        EXPECT_EQ(now["screens"], Json::array({"level - Copy (2)"}));
    }

    // A revision on a table of its own, then a refused call on the game's table: the restart from its
    // options panel still starts the level of its own table (180 s and 35 moves, not the game's 300 and 55).
    EXPECT_EQ(game.send("revision copy2 3 2 copy"), Json({{"ok", true}}));
    EXPECT_EQ(game.ask("revision copy2 3 61")["error"], "no level 61 in the table");
    game.send("advance 600");
    game.send("touch 160 447");
    game.send("advance 1600");
    game.send("key back");
    game.send("advance 1000");
    ASSERT_EQ(game.state()["level - Copy (2)"]["status"], "options");
    game.send("touch 66 260");  // the panel's restart button
    game.send("advance 900");
    now = game.state()["level - Copy (2)"];
    EXPECT_EQ(now["status"], "playing");
    EXPECT_EQ(now["expires"], 180);
    EXPECT_EQ(now["movesleft"], 35);
    EXPECT_EQ(game.quit(), 0);
}

}  // namespace
}  // namespace wf::e2e
