// Turns played through the real binary: swaps read from the board in `state` and sent as swipes, first
// until the score moves, then by a greedy bot that plays level 1 of the medium mode to its result and finds
// it saved. Bounded in moves and in virtual time.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "driver.hpp"

namespace wf::e2e {
namespace {

constexpr int kColumns = 9, kRows = 11;

struct Swap {
    int from = 0, to = 0;
};

std::string kindOf(const Json& cells, int cell) {
    return cells[static_cast<std::size_t>(cell - 1)]["ctypeid"].get<std::string>();
}

bool isCandy(const std::string& k) {
    return k.size() == 1 && k[0] >= 'a' && k[0] <= 'f';
}

// True when the kinds, with the two cells exchanged, hold a run of three through either cell.
bool makesRun(std::vector<std::string> kinds, const Swap& s) {
    std::swap(kinds[static_cast<std::size_t>(s.from - 1)], kinds[static_cast<std::size_t>(s.to - 1)]);
    auto at = [&](int column, int row) -> std::string {
        if (column < 1 || column > kColumns || row < 1 || row > kRows) return {};
        return kinds[static_cast<std::size_t>((column - 1) * kRows + row - 1)];
    };
    for (int cell : {s.from, s.to}) {
        const int c = (cell - 1) / kRows + 1, r = (cell - 1) % kRows + 1;
        const std::string k = at(c, r);
        if (!isCandy(k)) continue;
        for (int start = -2; start <= 0; ++start) {
            if (at(c + start, r) == k && at(c + start + 1, r) == k && at(c + start + 2, r) == k) return true;
            if (at(c, r + start) == k && at(c, r + start + 1) == k && at(c, r + start + 2) == k) return true;
        }
    }
    return false;
}

// The first swap, in cell order, of two neighbouring candies that makes a run; the bot is greedy, not
// clever. With `plainOnly` it leaves specials alone, so no combination takes pieces off their cells.
std::optional<Swap> pickSwap(const Json& cells, bool plainOnly = false) {
    std::vector<std::string> kinds;
    for (const auto& cell : cells)
        kinds.push_back(cell["ctypeid"].get<std::string>());
    for (int cell = 1; cell <= kColumns * kRows; ++cell) {
        if (!isCandy(kindOf(cells, cell))) continue;
        const int row = (cell - 1) % kRows + 1;
        for (int other : {row < kRows ? cell + 1 : 0, cell + kRows <= kColumns * kRows ? cell + kRows : 0}) {
            if (other == 0 || !isCandy(kindOf(cells, other))) continue;
            const auto special = [&](int n) {
                return cells[static_cast<std::size_t>(n - 1)]["special"] != "";
            };
            if (plainOnly && (special(cell) || special(other))) continue;
            if (makesRun(kinds, {cell, other})) return Swap{cell, other};
        }
    }
    return std::nullopt;
}

// A score as the HUD writes it: 12,345.
std::string withCommas(long long n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

class Turns : public ::testing::Test {
  protected:
    TempDir documents_;
    Driver game_{documents_.path()};

    // From the start-up to level 1 of the medium mode in play.
    void openLevelOne() {
        openMediumLevel(game_, 1);
        ASSERT_EQ(game_.state()["level"]["status"], "playing");
    }
    // Sends the swap as a finger would make it, from the first cell's piece towards the second.
    void swipe(const Json& cells, const Swap& s) {
        const Json& a = cells[static_cast<std::size_t>(s.from - 1)];
        const Json& b = cells[static_cast<std::size_t>(s.to - 1)];
        const double x = a["x"], y = a["y"], bx = b["x"], by = b["y"];
        game_.send("swipe " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(bx) + " " +
                   std::to_string(by));
    }
    // Advances until the turn has settled; the level's state then, or null after 20 s of virtual time.
    Json settle() {
        for (int step = 0; step < 100; ++step) {
            game_.send("advance 200");
            Json level = game_.state()["level"];
            if (!level.is_object()) return nullptr;
            if (level["animationcount"] == 0 && level["swapping"] == false && level["cascading"] == false &&
                level["gotmatch"] == false && level["cascadecount"] == 0)
                return level;
        }
        return nullptr;
    }
};

TEST_F(Turns, MatchingSwapsMoveTheScore) {
    openLevelOne();
    Json level = game_.state()["level"];
    for (int move = 0; move < 5 && level["score"] == 0; ++move) {
        const std::optional<Swap> s = pickSwap(level["cells"]);
        ASSERT_TRUE(s);
        swipe(level["cells"], *s);
        level = settle();
        ASSERT_TRUE(level.is_object());
    }
    EXPECT_GE(level["score"].get<int>(), 150);
    EXPECT_EQ(level["score"], level["scorebuffer"]);
    // The settled board is full.
    for (const auto& cell : level["cells"]) {
        if (cell["isBlackhole"] == true) continue;
        EXPECT_NE(cell["ctypeid"], "");
    }
    EXPECT_TRUE(game_.shows(withCommas(level["score"].get<long long>())));
    EXPECT_EQ(game_.quit(), 0);
}

TEST_F(Turns, AGreedyBotPlaysLevelOneToItsResult) {
    openLevelOne();
    Json level = game_.state()["level"];
    int moves = 0;
    for (; moves < 300 && level["status"] == "playing"; ++moves) {
        const std::optional<Swap> s = pickSwap(level["cells"]);
        if (!s) {
            game_.send("advance 6000");  // no move: the search reshuffles the board
            level = game_.state()["level"];
            continue;
        }
        swipe(level["cells"], *s);
        level = settle();
        ASSERT_TRUE(level.is_object()) << "move " << moves;
    }
    ASSERT_EQ(level["status"], "completed") << "after " << moves << " moves";
    EXPECT_GE(level["scorebuffer"].get<int>(), 10000);

    // The tilt and spins, the panel, its tally; then the level stays completed.
    game_.send("advance 8000");
    level = game_.state()["level"];
    EXPECT_EQ(level["status"], "completed");
    EXPECT_EQ(level["score"], level["scorebuffer"]);
    EXPECT_TRUE(game_.shows("Medium Level-1 completed"));
    EXPECT_TRUE(game_.shows("Reached 10,000 pts."));

    const Json saved = Json::parse(std::ifstream(documents_.path() / "levels.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["3"]["1"]["score"], level["scorebuffer"]);
    EXPECT_EQ(saved["3"]["2"]["unlocked"], "T");
    EXPECT_EQ(game_.quit(), 0);
}

TEST_F(Turns, ThirtyMovesKeepEveryPieceWithinItsFallOrSwapOfItsCell) {
    openLevelOne();
    Json level = game_.state()["level"];
    // Where each cell's piece rests: the board has come down and nothing moves yet.
    std::vector<std::pair<double, double>> home;
    for (const auto& cell : level["cells"])
        home.emplace_back(cell.value("x", 0.0), cell.value("y", 0.0));
    // A piece that swaps travels one cell pitch (35 points) along its row or column; a falling piece comes
    // from anywhere above its cell (a new candy from 400 points up) and overshoots it by less than 21 before
    // it settles. Anything further off means the board itself moved.
    constexpr double kPitch = 35, kOvershoot = 21, kFromAbove = 400, kSlack = 0.5;
    double worst = 0;
    int frames = 0;
    auto check = [&](const Json& now) {
        ++frames;
        for (std::size_t i = 0; i < now["cells"].size(); ++i) {
            const Json& cell = now["cells"][i];
            // A piece that is being taken off has left its cell's kind behind; its exit is no fall or swap.
            if (!cell.contains("x") || cell["ctypeid"] == "") continue;
            const double dx = cell["x"].get<double>() - home[i].first;
            const double dy = cell["y"].get<double>() - home[i].second;
            const double over = std::max(
                {std::abs(dx) - kPitch, dy - std::max(kPitch, kOvershoot), -dy - kFromAbove - kPitch});
            if (over > worst) {
                worst = over;
                ADD_FAILURE() << "cell " << i + 1 << " off by " << dx << ", " << dy << " at frame " << frames;
            }
        }
    };
    int moves = 0;
    for (int step = 0; moves < 30 && level["status"] == "playing" && step < 60; ++step) {
        const std::optional<Swap> s = pickSwap(level["cells"], true);
        if (s) {
            swipe(level["cells"], *s);
            ++moves;
        }
        // Every frame until the turn has settled (or, with no move, the reshuffle is over).
        for (int frame = 0; frame < 1200; ++frame) {
            game_.send("advance 1");
            level = game_.state()["level"];
            ASSERT_TRUE(level.is_object());
            if (level["status"] != "playing" && level["status"] != "reshuffling") break;
            check(level);
            if (s && level["animationcount"] == 0 && level["swapping"] == false &&
                level["cascading"] == false && level["gotmatch"] == false && level["cascadecount"] == 0)
                break;
            if (!s && frame > 360 && level["status"] == "playing" && level["animationcount"] == 0) break;
        }
        if (worst > kSlack) break;
    }
    EXPECT_LE(worst, kSlack);
    EXPECT_TRUE(moves == 30 || level["status"] != "playing") << moves << " moves";
    EXPECT_GT(frames, 30 * 20);
    EXPECT_EQ(game_.quit(), 0);
}

}  // namespace
}  // namespace wf::e2e
