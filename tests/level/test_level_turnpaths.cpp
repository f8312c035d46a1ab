// The turn and the end of a level along the paths a player finds by accident: the board standing still while
// new candies fall in, a swap that went back leaving no trace, a swipe that began off a piece, the options
// panel over the board and the hint delay under it, a win found in the middle of a pass with specials left,
// the obstacle countdowns held through the encore, the completion panel after the last spin and the game-over
// panel's score. Virtual time only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/gameconfig.hpp"
#include "level/boardpiece.hpp"
#include "screens/leveloptions.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

class TurnPathsTest : public LevelTurnTest {
  protected:
    // The kind layQuietBoard gives a cell.
    static char quietKind(int column, int row) {
        return kinds::candykinds[static_cast<std::size_t>((column + 2 * row) % 6)];
    }
    engine::Handle<engine::Group> pulpCell(int cell) {
        return board().getlevelgroups()[3]->child(cell).as<engine::Group>();
    }
    void setPulp(int cell, int layers) {
        if (auto pulp = pulpCell(cell)) pulp->child(1)->data<PulpFields>().set = layers;
    }
    engine::Group& candylayer() { return *board().getlevelgroups()[2]; }
    // Runs single frames until `done` holds; false when it does not within `limitMs`.
    bool frameUntil(const std::function<bool()>& done, double limitMs) {
        for (double t = 0; t < limitMs; t += 1000.0 / 60) {
            if (done()) return true;
            advance(1);
        }
        return done();
    }
    // The resume control at the options panel's top right corner, once the panel has come down.
    static constexpr double kResumeX = 287, kResumeY = 58;
};

TEST_F(TurnPathsTest, TheBoardStaysWhereItWasPlacedWhileNewCandiesFallIn) {
    startAndPlay("3", 5);
    layQuietBoard();
    put(3, 2, 'a');
    put(4, 2, 'a');
    put(6, 2, 'a');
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

}  // namespace
}  // namespace wf
