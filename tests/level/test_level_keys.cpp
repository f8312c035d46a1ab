// Keys and the keyhole on a headless board: what reaches a key, the key's turn in the keyhole, the opening
// into the bone frame and the bone frame set off for the goal. Level 29 holds five keys, one of them in the
// open bottom middle at (5, 3), and the keyhole in the top row at (5, 11). Virtual time only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "level/boardpiece.hpp"
#include "level/hud.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

class KeysTest : public LevelTurnTest {
  protected:
    static constexpr int kLevel = 29;
    void SetUp() override {
        LevelTurnTest::SetUp();
        startAndPlay("3", kLevel);
        layQuietBoard();
        key = cellAt(5, 3);
        keyhole = cellAt(5, 11);
    }
    engine::Handle<engine::Group> hole() { return status().keyholeobj; }
    KeyholeFields& holefields() { return hole()->data<KeyholeFields>(); }
    // Pieces that carry a key (a removed key's cell keeps its marker until the refill).
    int keysOnBoard() {
        int n = 0;
        for (int cell = 1; cell <= cells().count(); ++cell)
            if (auto piece = board().pieceAt(cell); piece && piecefields(*piece).iskey != '\0') ++n;
        return n;
    }
    // Runs virtual time for `ms`, frame by frame, counting the times the keyhole piece grew to twice its
    // size: the key turns it made.
    int turnsWithin(double ms) {
        int turns = 0;
        bool big = false;
        for (double t = 0; t < ms; t += 1000.0 / 60) {
            engine().runFrame();
            const bool now = hole() && hole()->xScale > 1.9;
            if (now && !big) ++turns;
            big = now;
        }
        return turns;
    }
    // Runs frames until the first key turn after a swipe has ended, when the keys left are recounted and
    // before any refill (which waits while the turn holds the board) can bring a cascade. False when no turn
    // starts within `ms`.
    bool firstTurn(double ms = 1500) {
        bool started = false;
        for (double t = 0; t < ms; t += 1000.0 / 60) {
            engine().runFrame();
            if (holefields().turning) started = true;
            if (started && !holefields().turning) return true;
        }
        return false;
    }

    int key = 0, keyhole = 0;
};

TEST_F(KeysTest, KeysAndTheKeyholeAreSetUpAtLevelStart) {
    EXPECT_EQ(status().keycount, 5);
    EXPECT_EQ(status().keyholecount, 1);
    EXPECT_EQ(status().currentkeyholeidx, keyhole);
    const BoardCell& c = cells()[keyhole];
    ASSERT_TRUE(kinds::isCandy(c.iskeyhole));
    EXPECT_EQ(c.ctypeid, c.iskeyhole) << "the cell keeps its candy's kind";
    auto piece = board().pieceAt(keyhole);
    ASSERT_EQ(piece, hole());
    EXPECT_EQ(piecefields(*piece).ctypeid, kinds::blocker) << "the keyhole joins no match";
    EXPECT_EQ(piecefields(*piece).iskeyhole, c.iskeyhole);
    EXPECT_FALSE(piece->hasTouchListener());
    EXPECT_FALSE(fields(*piece).hasbutton);
    // The candy image, then the bone frame (hidden), the keyhole and the turning key (hidden).
    ASSERT_EQ(piece->numChildren(), 4);
    const struct {
        int child;
        const char* path;
        bool visible;
    } images[] = {{2, "movingimg/boneframe.png", false},
                  {3, "movingimg/keyhole.png", true},
                  {4, "movingimg/key.png", false}};
    for (const auto& i : images) {
        SCOPED_TRACE(i.path);
        auto image = piece->child(i.child).as<engine::Image>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->path(), i.path);
        EXPECT_EQ(image->isVisible, i.visible);
    }
    EXPECT_EQ(keysOnBoard(), 5);
    auto keyed = board().pieceAt(key);
    EXPECT_EQ(piecefields(*keyed).iskey, '1');
    auto image = attachment(*keyed, attachments::key).as<engine::Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->path(), "movingimg/key2.png");
    EXPECT_DOUBLE_EQ(image->y, 2);
    EXPECT_DOUBLE_EQ(keyed->child(1)->xScale, 0.9);
    EXPECT_DOUBLE_EQ(keyed->child(1)->y, -4);
    EXPECT_EQ(boxValue(HudBox::boneframe), "0 / 1");
}

TEST_F(KeysTest, RunsClearsBlastsAndCombinationsReachAKeyAndANeighbourDoesNot) {
    struct Case {
        const char* name;
        // Lays out the board around the key and returns the cell to swipe and the direction.
        std::function<std::pair<int, SwipeDirection>()> arrange;
        int keysLeft;
        std::optional<std::int64_t> points;  // of the first pass, where the board allows exact points
    };
    const Case cases[] = {
        {"a run through the key",
         [this] {
             put(5, 3, 'a');  // the quiet kind would meet its like three rows up
             return std::pair{prepareColumnRun(key, 'a'), SwipeDirection::left};
         },
         4, 150},  // three candies at 50: a key scores nothing of its own
        {"a run beside the key",
         [this] {
             // Row 2 from the left, its last cell diagonally below the key, swiped up into place.
             put(2, 2, 'a');
             put(3, 2, 'a');
             put(4, 1, 'a');
             return std::pair{cellAt(4, 1), SwipeDirection::up};
         },
         5, 150},
        {"a row clear",
         [this] {
             return std::pair{prepareSpecialRun(4, 3, 'b', specials::linecandy, "horizontal"),
                              SwipeDirection::left};
         },
         4, std::nullopt},
        {"a column clear",
         [this] {
             return std::pair{prepareSpecialRun(5, 6, 'b', specials::linecandy, "vertical"),
                              SwipeDirection::left};
         },
         4, std::nullopt},
        {"a wrap blast",
         [this] {
             // Row 2 from (6, 2), the wrappercandy diagonally below the key, the last candy swiped down.
             put(6, 2, 'a', specials::wrappercandy);
             put(7, 2, 'a');
             put(8, 3, 'a');
             return std::pair{cellAt(8, 3), SwipeDirection::down};
         },
         4, std::nullopt},
        {"two linecandies combined",
         [this] {
             put(5, 4, 'a', specials::linecandy, "horizontal");
             put(5, 5, 'b', specials::linecandy, "vertical");
             return std::pair{cellAt(5, 5), SwipeDirection::down};
         },
         4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            startAndPlay("3", kLevel);
            layQuietBoard();
        }
        const auto [from, direction] = c.arrange();
        ASSERT_NE(from, 0);
        const std::int64_t before = status().scorebuffer;
        swipeCell(from, direction);
        advance(250);  // the pass has run; the removals still hold the board, so nothing refills yet
        if (c.points) {
            EXPECT_EQ(status().scorebuffer - before, *c.points);
        }
        // No turn starts before the pass's refill has come when the key was not reached; what cascades bring
        // later is left to chance.
        const bool reached = c.keysLeft < 5;
        EXPECT_EQ(firstTurn(reached ? 1500 : 400), reached);
        EXPECT_EQ(status().keycount, c.keysLeft);
        EXPECT_EQ(keysOnBoard(), c.keysLeft);
        ASSERT_TRUE(settle());
        EXPECT_EQ(status().keycount, keysOnBoard());
        // The keyhole is untouched by every clear and blast, and back at rest after its turn.
        EXPECT_NE(cells()[status().currentkeyholeidx].iskeyhole, '\0');
        EXPECT_FALSE(holefields().key->isVisible);
        EXPECT_DOUBLE_EQ(holefields().keyhole->rotation, 0);
        EXPECT_DOUBLE_EQ(hole()->xScale, 1);
        EXPECT_EQ(status().animationcount, 0);
        EXPECT_EQ(status().keyholecount, 1);
        expectBoardFilled();
    }
}

TEST_F(KeysTest, TheLastKeysOpenTheKeyholeIntoABoneFrameThatMeetsTheGoalWhenSetOff) {
    const char letter = cells()[keyhole].iskeyhole;
    // Two Draculas take every candy at once, all five keys among them: one turn runs for all of them.
    put(5, 4, 'a', specials::dracula);
    put(5, 5, 'b', specials::dracula);
    swipeCell(cellAt(5, 5), SwipeDirection::down);
    EXPECT_EQ(turnsWithin(3000), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(status().keycount, 0);

    // The keyhole fell to the foot of its column with the cells under it; it is a bone frame now.
    int bone = 0;
    for (int cell = 1; cell <= cells().count(); ++cell)
        if (cells()[cell].special == specials::boneframe) bone = cell;
    ASSERT_NE(bone, 0);
    auto piece = board().pieceAt(bone);
    EXPECT_EQ(piece, hole());
    const BoardCell& c = cells()[bone];
    EXPECT_EQ(c.iskeyhole, '\0');
    EXPECT_EQ(c.ctypeid, letter);
    EXPECT_EQ(piecefields(*piece).ctypeid, letter);
    EXPECT_EQ(piecefields(*piece).special, specials::boneframe);
    EXPECT_TRUE(piece->hasTouchListener());
    EXPECT_TRUE(fields(*piece).hasbutton);
    EXPECT_FALSE(holefields().key.valid());
    EXPECT_FALSE(holefields().keyhole.valid());
    ASSERT_TRUE(holefields().frame.valid());
    EXPECT_TRUE(holefields().frame->isVisible);
    EXPECT_DOUBLE_EQ(holefields().frame->xScale, 1);
    EXPECT_DOUBLE_EQ(holefields().frame->rotation, 720);
    EXPECT_DOUBLE_EQ(piece->child(1)->xScale, 0.7);
    // The candy wobbles with the clock, never past 12 degrees.
    const double r1 = piece->child(1)->rotation;
    advance(600);
    const double r2 = piece->child(1)->rotation;
    EXPECT_NE(r1, r2);
    EXPECT_LE(std::abs(r2), 12.0);
    // Open is not won: the bone frame has to be set off.
    EXPECT_EQ(status().keyholecount, 1);
    EXPECT_EQ(boxValue(HudBox::boneframe), "0 / 1");

    // A run up from the bone frame: the candy above it and the one right of the next are of its kind.
    const int column = cells().grid.columnOf(bone), row = cells().grid.rowOf(bone);
    put(column, row + 1, letter);
    put(column + 1, row + 2, letter);
    swipeCell(cellAt(column + 1, row + 2), SwipeDirection::left);
    ASSERT_TRUE(settle());
    EXPECT_EQ(status().keyholecount, 0);
    EXPECT_EQ(boxValue(HudBox::boneframe), "1 / 1");
}

TEST_F(KeysTest, ALevelLeftDuringAKeyTurnLeavesTheNextLevelAlone) {
    put(5, 3, 'a');  // the quiet kind would meet its like three rows up
    const int from = prepareColumnRun(key, 'a');
    ASSERT_NE(from, 0);
    swipeCell(from, SwipeDirection::left);
    advance(450);  // the key is in and turning
    ASSERT_TRUE(holefields().turning);
    const auto oldhole = hole();
    // The same level again: its new keyhole must not be turned, nor its counts touched, by the old turn.
    ASSERT_TRUE(board().jumpstart("3", kLevel));
    EXPECT_FALSE(oldhole.valid());
    EXPECT_EQ(status().animationcount, 0);
    advance(2000);
    EXPECT_EQ(status().animationcount, 0);
    EXPECT_EQ(board().turn().cascadecount(), 0);
    EXPECT_EQ(board().turn().cascadedone(), 0);
    EXPECT_EQ(status().keycount, 5);
    EXPECT_FALSE(holefields().turning);
    EXPECT_FALSE(holefields().key->isVisible);
    EXPECT_DOUBLE_EQ(hole()->xScale, 1);
}

}  // namespace
}  // namespace wf
