// The idle motions the board's pieces carry from the moment they are made: flask bubbles, eye balls, orbs and
// the orb key, cats and Draculas move with the clock, and stop once the level is torn down. Virtual time
// only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/objectfields.hpp"
#include "level/boardpiece.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

using engine::DisplayHandle;

class IdleTest : public LevelTurnTest {};

// The pieces of the running level whose fields pass `keep`.
std::vector<engine::Handle<engine::Group>> piecesWhere(level& board,
                                                       const std::function<bool(const PieceFields&)>& keep) {
    std::vector<engine::Handle<engine::Group>> out;
    for (int cell = 1; cell <= board.cells().count(); ++cell)
        if (auto piece = board.pieceAt(cell); piece && keep(piecefields(*piece))) out.push_back(piece);
    return out;
}

TEST_F(IdleTest, PiecesMoveWithTheClockFromTheMomentTheyAreMadeAndStopWithTheLevel) {
    struct Case {
        const char* name;
        int levelid;
        std::function<bool(const PieceFields&)> which;
        // The image that moves, and the value of it that does.
        std::function<DisplayHandle(engine::Group&)> image;
        std::function<double(const engine::DisplayObject&)> value;
        // The object whose `lightuptimer` runs the motion.
        std::function<DisplayHandle(engine::Group&)> holder;
    };
    auto rotation = [](const engine::DisplayObject& o) { return o.rotation; };
    auto childOf = [](int n) { return [n](engine::Group& p) { return p.child(n); }; };
    const Case cases[] = {
        {"the flask's bubbles bob", 41, [](const PieceFields& p) { return p.ismystery != '\0'; }, childOf(2),
         [](const engine::DisplayObject& o) { return o.y; }, childOf(2)},
        {"the eye ball looks around", 10, [](const PieceFields& p) { return p.isbear != '\0'; },
         [](engine::Group& p) { return p.child(1).as<engine::Group>()->child(1); }, rotation,
         [](engine::Group& p) { return p.handle(); }},
        {"the orb rocks", 41, [](const PieceFields& p) { return p.isorb != '\0'; }, childOf(1), rotation,
         [](engine::Group& p) { return p.handle(); }},
        {"the orb's glow turns", 41, [](const PieceFields& p) { return p.isorb != '\0'; }, childOf(2),
         rotation, childOf(2)},
        {"the orb's glow pulses", 41, [](const PieceFields& p) { return p.isorb != '\0'; }, childOf(2),
         [](const engine::DisplayObject& o) { return o.alpha; }, childOf(2)},
        {"the orb's bubbles turn", 41, [](const PieceFields& p) { return p.isorb != '\0'; }, childOf(3),
         rotation, childOf(3)},
        // The orb key's candy sits between its orb (child 1) and its glow (child 3).
        {"the orb key's glow turns", 41, [](const PieceFields& p) { return p.isorbkey != '\0'; }, childOf(3),
         rotation, childOf(3)},
        {"the orb key's orb rocks", 41, [](const PieceFields& p) { return p.isorbkey != '\0'; }, childOf(1),
         rotation, childOf(1)},
        {"the cat's tail sways", 4, [](const PieceFields& p) { return p.eng != '\0'; }, childOf(1), rotation,
         childOf(3)},
        {"the cat's face bobs", 4, [](const PieceFields& p) { return p.eng != '\0'; }, childOf(3),
         [](const engine::DisplayObject& o) { return o.y; }, childOf(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(board().jumpstart("3", c.levelid));
        const auto pieces = piecesWhere(board(), c.which);
        ASSERT_FALSE(pieces.empty());
        std::vector<double> before;
        for (const auto& piece : pieces)
            before.push_back(c.value(*c.image(*piece)));
        advance(700);
        int moved = 0;
        std::vector<engine::TimerHandle> timers;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (c.value(*c.image(*pieces[i])) != before[i]) ++moved;
            timers.push_back(fields(*c.holder(*pieces[i])).lightuptimer);
        }
        // An eye ball's first look can turn it by nothing at all; every other piece moves for sure.
        EXPECT_GE(moved, static_cast<int>(pieces.size()) - (c.levelid == 10 ? 1 : 0));
        board().free();
        for (const auto& timer : timers)
            EXPECT_FALSE(timer.running());
    }
}

TEST_F(IdleTest, ADraculaSitsInItsSpinningRingsAndStopsWhenItGoes) {
    startAndPlay("3", 1);
    layQuietBoard();
    put(5, 5, 'a', specials::dracula);
    auto piece = board().pieceAt(cellAt(5, 5));
    auto look = piece->child(1).as<engine::Group>();
    ASSERT_TRUE(look);
    ASSERT_EQ(look->numChildren(), 4);  // black ring, red ring, eyes, face
    const DisplayHandle black = look->child(1), red = look->child(2);
    EXPECT_EQ(look->child(4).as<engine::Image>()->path(), "movingimg/dracula.png");
    advance(1000);
    EXPECT_NEAR(black->rotation, 20, 2);  // a degree every 50 ms
    EXPECT_NEAR(red->rotation, 30, 3);    // three every 100 ms
    EXPECT_GE(red->alpha, 0.4);
    EXPECT_LE(red->alpha, 0.6);
    const engine::TimerHandle ring = fields(*piece).lightuptimer;
    ASSERT_TRUE(ring.running());
    board().free();
    EXPECT_FALSE(ring.running());
}

}  // namespace
}  // namespace wf
