// The lightning generator: the bolt between two points, its branches, its twelve frames and its end, and
// the game state it answers to. Headless, one frame at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "legacy/gamestate.hpp"
#include "legacy/util.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

struct Drawn {
    Vector2D from, to;
    double width;
    engine::Color color;
};

// Collects the bolt's lines in child order, which the tests rely on to tell path from branch. The
// ends come from the BoltLineFields stored on each line. A child that is not a line fails the test
// but is skipped, so the cast's null is never followed.
std::vector<Drawn> linesOf(const engine::Group& group) {
    std::vector<Drawn> out;
    for (const auto& child : group.children()) {
        auto* line = dynamic_cast<engine::Line*>(child.get());
        EXPECT_NE(line, nullptr);
        if (!line) continue;
        const BoltLineFields& ends = line->data<BoltLineFields>();
        out.push_back({ends.from, ends.to, line->strokeWidth, line->strokeColor});
    }
    return out;
}

// Compares each axis on its own with an absolute tolerance. A NaN coordinate makes it false, so a
// broken calculation fails the test.
bool near(const Vector2D& a, const Vector2D& b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
}

class BoltGenerator : public testing::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        startGame();
    }
    util& bolts() { return game().get<util>(); }
    // A reference into the game's own state, so assigning through state() switches the game in and
    // out of lightning.
    gameStates& state() { return game().get<gamestate>().currentState; }
    // The handle is dropped here; the group stays reachable as a child of the stage.
    engine::Group& freshGroup() { return *engine().stage().newGroup(); }
};

// The split point of a line lies on the perpendicular through its midpoint, no further out than the bound.
void expectDisplaced(const Vector2D& a, const Vector2D& b, const Vector2D& p, double bound) {
    const Vector2D middle = Vector2D::Div(Vector2D::Add(a, b), 2);
    const Vector2D offset = Vector2D::Sub(p, middle);
    // A zero dot product means the offset is at right angles to the line. From (40, 100) to (240,
    // 300) the midpoint is (140, 200), and the split point may only be (140 + d, 200 - d); a bound
    // of 40 keeps d within about 28.3 either way.
    EXPECT_NEAR(offset.dot(Vector2D::Sub(b, a)), 0, 1e-6);
    EXPECT_LE(offset.magnitude(), bound + 1e-9);
}

TEST_F(BoltGenerator, ABoltRunsFromOneEndToTheOtherThroughDisplacedMidpoints) {
    const Vector2D a(40, 100), b(240, 300);
    std::set<std::size_t> counts;
    // Each time stamp gives its own bolt; forty of them are tried so that both the branched and
    // the plain form turn up.
    for (int t = 1000; t < 1040; ++t) {
        SCOPED_TRACE(t);
        engine::Group& group = freshGroup();
        bolts().drawBolt(group, a, b, t);
        const std::vector<Drawn> lines = linesOf(group);
        counts.insert(lines.size());
        ASSERT_TRUE(lines.size() == 4 || lines.size() == 9) << "branches come on every line or on none";
        // Without branches the lines are a path from a to b; with them, every third line is a branch and the
        // path is the first two of the first and second triples.
        const bool branched = lines.size() == 9;
        const std::vector<Drawn> path =
            branched ? std::vector<Drawn>{lines[0], lines[1], lines[3], lines[4]} : lines;
        EXPECT_TRUE(near(path[0].from, a));
        EXPECT_TRUE(near(path[3].to, b));
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            EXPECT_TRUE(near(path[i].to, path[i + 1].from)) << "gap after line " << i;
        // The end of the path's second line is the point of the first split. Its two halves are
        // split again with half the bound, 20 in place of 40.
        const Vector2D p = path[1].to;
        expectDisplaced(a, b, p, 40);
        expectDisplaced(a, p, path[0].to, 20);
        expectDisplaced(p, b, path[2].to, 20);
        for (const Drawn& line : lines) {
            EXPECT_EQ(line.color.r, line.color.g);
            EXPECT_EQ(line.color.g, line.color.b);
            EXPECT_EQ(line.color.r, lines[0].color.r) << "one grey for the whole frame";
        }
        if (branched) {
            for (std::size_t i = 0; i < 9; ++i) {
                // Branches stand at 2, 5 and 8. They are half as wide as the path's lines and
                // about half transparent, 127 of 255.
                const bool branch = i % 3 == 2;
                EXPECT_DOUBLE_EQ(lines[i].width, branch ? 0.5 : 1) << i;
                EXPECT_NEAR(lines[i].color.a, branch ? 127 / 255.0 : 1, 1e-6) << i;
            }
            // A branch leaves its split point along the line it split, 0.7 of that line's first half on.
            const Vector2D q = lines[0].to;
            // With a at (40, 100) and q at (90, 160), the first half is (50, 60), so the branch
            // runs a further (35, 42) and ends at (125, 202).
            const Vector2D expected = Vector2D::Add(q, Vector2D::Mult(Vector2D::Sub(q, a), 0.7));
            EXPECT_TRUE(near(lines[2].from, q));
            EXPECT_TRUE(near(lines[2].to, expected));
        } else {
            for (const Drawn& line : lines)
                EXPECT_DOUBLE_EQ(line.width, 1);
        }
    }
    EXPECT_EQ(counts, (std::set<std::size_t>{4, 9})) << "some frames branch and some do not";
}

// The time stamp alone must decide the bolt's shape and grey. If drawBolt took numbers from the
// game's shared generator as it stood, the new seed between the calls would change the second
// bolt.
TEST_F(BoltGenerator, TheSameTimeStampDrawsTheSameBolt) {
    engine::Group& first = freshGroup();
    engine::Group& second = freshGroup();
    bolts().drawBolt(first, {0, 0}, {100, 50}, 4321);
    game().random().seed(99);  // whatever the generator drew in between
    bolts().drawBolt(second, {0, 0}, {100, 50}, 4321);
    const auto a = linesOf(first), b = linesOf(second);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(near(a[i].from, b[i].from) && near(a[i].to, b[i].to)) << i;
        EXPECT_EQ(a[i].color, b[i].color);
    }
}

// Equal ends have no direction and so no perpendicular; a division by the zero length would give
// NaN, which near() rejects.
TEST_F(BoltGenerator, ABoltWithCoincidingEndsIsNotDisplaced) {
    for (int t : {17, 33, 1000}) {
        engine::Group& group = freshGroup();
        bolts().drawBolt(group, {60, 60}, {60, 60}, t);
        for (const Drawn& line : linesOf(group)) {
            EXPECT_TRUE(near(line.from, {60, 60}));
            EXPECT_TRUE(near(line.to, {60, 60}));
        }
    }
}

TEST_F(BoltGenerator, ShowsForTwelveFramesThenEndsAndHandsTheGameBack) {
    // The state must be set before the first frame runs, or the bolt ends at once.
    state() = gameStates::lightning;
    const int before = engine().stage().numChildren();
    bolts().newLightning(10, 20, 300, 400);
    ASSERT_EQ(engine().stage().numChildren(), before + 1) << "without a parent the bolt goes on top";
    // Children count from 1, so the newest one on the stage is number before + 1.
    auto group = engine().stage().child(before + 1).as<engine::Group>();
    ASSERT_TRUE(group);
    for (int frame = 1; frame <= 12; ++frame) {
        engine().runFrame();
        SCOPED_TRACE(frame);
        const auto lines = linesOf(*group);
        // The count stays at 4 or 9 on each frame, so a frame's lines replace those of the frame
        // before and do not pile up.
        EXPECT_TRUE(lines.size() == 4 || lines.size() == 9);
        EXPECT_EQ(state(), gameStates::lightning);
        EXPECT_EQ(bolts().running(), 1);
    }
    // The thirteenth frame draws nothing: it empties the group, returns the state to inGame and
    // takes the bolt off the running count.
    engine().runFrame();
    EXPECT_EQ(group->numChildren(), 0);
    EXPECT_EQ(state(), gameStates::inGame);
    EXPECT_EQ(bolts().running(), 0);
    EXPECT_TRUE(group.valid()) << "the emptied group stays";
    // Back in the lightning state a bolt still listening for frames would draw again, so this
    // shows that the ended one has let go.
    state() = gameStates::lightning;
    engine().runFrame();
    EXPECT_EQ(group->numChildren(), 0) << "an ended bolt draws no more";
}

TEST_F(BoltGenerator, LeavingTheLightningStateEndsTheBoltAtTheNextFrame) {
    engine::Group& parent = freshGroup();
    state() = gameStates::lightning;
    bolts().newLightning(0, 0, 100, 100, &parent);
    ASSERT_EQ(parent.numChildren(), 1);
    auto group = parent.child(1).as<engine::Group>();
    engine().runFrame();
    // Two frames are drawn first, so that there are lines for the next frame to clear.
    engine().runFrame();
    EXPECT_GT(group->numChildren(), 0);
    state() = gameStates::inGame;
    engine().runFrame();
    EXPECT_EQ(group->numChildren(), 0);
    EXPECT_EQ(bolts().running(), 0);
}

TEST_F(BoltGenerator, ABoltStartedOutsideTheLightningStateNeverShows) {
    engine::Group& parent = freshGroup();
    // The game is still inGame here. The call makes the bolt's group all the same, but the first
    // frame finds the wrong state and ends the bolt before any line is drawn.
    bolts().newLightning(0, 0, 100, 100, &parent);
    engine().runFrame();
    EXPECT_EQ(parent.child(1).as<engine::Group>()->numChildren(), 0);
    EXPECT_EQ(bolts().running(), 0);
    EXPECT_EQ(state(), gameStates::inGame);
}

}  // namespace
}  // namespace wf
