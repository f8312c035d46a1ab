// Obstacles made or worn down during play on a headless board: a bat that loses a strength and the net a
// flask lets out. Virtual time only.
#include <gtest/gtest.h>

#include <string>

#include "level/boardpiece.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

class ObstacleTest : public LevelTurnTest {
  protected:
    // Level 7's flask at (3, 6) holds `item`; a column run of its kind up from it waits for the next swipe
    // left, whose cell is returned.
    int prepareFlask(const char* item) {
        startAndPlay("3", 7);
        layQuietBoard();
        flask = cellAt(3, 6);
        kind = cells()[flask].ctypeid;
        // Neither end of the run may extend it to four.
        const char other = kind == 'a' ? 'b' : 'a';
        put(3, 5, other);
        put(3, 9, other);
        piecefields(*board().pieceAt(flask)).theitem = item;
        return prepareColumnRun(flask, kind);
    }

    int flask = 0;
    char kind = '\0';
};

TEST_F(ObstacleTest, ABatHitGrowsItsReplacementStaysBigAMomentThenShrinks) {
    startAndPlay("3", 9);
    layQuietBoard();
    const auto [bat, swiped] = prepareRunBeside([](const BoardCell& c) { return c.isworm == 3; });
    ASSERT_NE(swiped, 0);
    const auto old = board().pieceAt(bat);
    swipeCell(swiped, SwipeDirection::left);
    // Frame by frame: when the weaker bat replaces the old one, and when it starts to shrink.
    double replaced = -1, shrinking = -1, t = 0;
    for (; t < 1000 && shrinking < 0; t += 1000.0 / 60) {
        engine().runFrame();
        auto now = board().pieceAt(bat);
        if (replaced < 0 && now && now != old) {
            replaced = t;
            EXPECT_DOUBLE_EQ(now->xScale, 2.5);
        }
        if (replaced >= 0 && now && now->xScale < 2.5) shrinking = t;
    }
    ASSERT_GE(replaced, 0);
    ASSERT_GE(shrinking, 0);
    EXPECT_NEAR(shrinking - replaced, 150, 20);
    ASSERT_TRUE(settle());
    EXPECT_EQ(cells()[bat].isworm, 2);
    EXPECT_DOUBLE_EQ(board().pieceAt(bat)->xScale, 1);
}

TEST_F(ObstacleTest, AFlaskThatHoldsANetCoversAFreshCandyAndCountsTheNet) {
    const int from = prepareFlask("LOCK");  // a level of flasks and no nets
    ASSERT_NE(from, 0);
    EXPECT_EQ(status().netcount, 0);
    swipeCell(from, SwipeDirection::left);
    advance(250);  // the pass has opened the flask; its goal check is still to come
    EXPECT_EQ(status().netcount, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(cells()[flask].islock, '1');
    auto piece = board().pieceAt(flask);
    EXPECT_EQ(piecefields(*piece).islock, '1');
    EXPECT_TRUE(attachment(*piece, attachments::net).valid());
    EXPECT_FALSE(piece->hasTouchListener());
    EXPECT_EQ(board().currentlevel().netnumber, 1);
    EXPECT_EQ(status().netcount, 0) << "from the goal check on it counts the nets freed";
}

TEST_F(ObstacleTest, AFlaskThatHoldsAnEggFlashesAndLeavesAnEggOfItsKind) {
    const int from = prepareFlask("EGG");
    ASSERT_NE(from, 0);
    // The flashes on the top level of the display: the egg's is a 50-point star where the flask stood.
    auto flashes = [this] {
        int n = 0;
        for (const auto& child : engine().stage().children())
            if (const auto* image = dynamic_cast<const engine::Image*>(child.get());
                image && image->path() == "effects/colored_stars.png" && image->width() == 50)
                ++n;
        return n;
    };
    const int before = flashes();
    swipeCell(from, SwipeDirection::left);
    advance(250);
    EXPECT_EQ(flashes(), before + 1);
    auto egg = board().pieceAt(flask);
    EXPECT_EQ(piecefields(*egg).isegg, '1');
    EXPECT_EQ(egg->child(1).as<engine::Image>()->path(), std::string("movingimg/egg") + kind + ".png");
}

// The egg a flask left is collected by a run through it: what flies to the HUD is an egg of that kind, which
// the board tells the effect (the effect knows no piece).
TEST_F(ObstacleTest, AnEggCollectedFliesToTheHudAsAnEggOfItsKind) {
    const int from = prepareFlask("EGG");
    ASSERT_NE(from, 0);
    swipeCell(from, SwipeDirection::left);
    ASSERT_TRUE(settle());
    ASSERT_EQ(cells()[flask].isegg, '1');
    const char egg = cells()[flask].ctypeid;
    // The refill left the board as it fell: quiet it again (the egg is no plain candy and keeps its kind),
    // and keep the run three long.
    layQuietBoard();
    const char other = egg == 'a' ? 'b' : 'a';
    put(3, 5, other);
    put(3, 9, other);
    const int swiped = prepareColumnRun(flask, egg);
    ASSERT_NE(swiped, 0);
    const std::string flying = std::string("movingimg/egg") + egg + ".png";
    auto flyingEggs = [&] {
        int n = 0;
        for (const auto& child : engine().stage().children())
            if (const auto* image = dynamic_cast<const engine::Image*>(child.get());
                image && image->path() == flying)
                ++n;
        return n;
    };
    swipeCell(swiped, SwipeDirection::left);
    bool flew = false;
    for (int frame = 0; frame < 120 && !flew; ++frame) {
        advance(1000.0 / 60);
        flew = flyingEggs() > 0;
    }
    EXPECT_TRUE(flew) << "no " << flying << " on the stage";
}

}  // namespace
}  // namespace wf
