// Lightning on virtual time: which kinds make a bolt, a bolt drawn between two pieces after its delay (and
// nowhere once the board's list was cancelled or its layer cleaned), its 160 lines, and the row and column
// bars that fade and go.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/gameconfig.hpp"
#include "app/lists.hpp"
#include "effects/animate.hpp"
#include "effects/boardlook.hpp"
#include "effects/lightning.hpp"
#include "engine/core/engine.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

using engine::DisplayHandle;
using engine::Group;
using engine::Handle;
using engine::Line;
using engine::Point;

// Only direct children count, in child order, which the tests below use as drawing order. The
// pointers belong to the group and last only until its lines are removed.
std::vector<const Line*> linesOf(const Group& group) {
    std::vector<const Line*> out;
    for (const auto& child : group.children())
        if (const auto* line = dynamic_cast<const Line*>(child.get())) out.push_back(line);
    return out;
}

// Lines anywhere under the group, however deep.
std::size_t linesUnder(const Group& group) {
    std::size_t n = 0;
    for (const auto& child : group.children()) {
        if (dynamic_cast<const Line*>(child.get())) ++n;
        // A nested group adds the lines it holds, so a bolt hung on an unexpected parent is still
        // found.
        if (const auto* inner = dynamic_cast<const Group*>(child.get())) n += linesUnder(*inner);
    }
    return n;
}

// Where a line's points are in its group.
Point at(const Line& line, int i) {
    const Point p = line.points()[static_cast<std::size_t>(i)];
    // The position of the group itself is not added, so results compare directly only with places
    // in that group's own coordinates.
    return {line.x + p.x, line.y + p.y};
}

// A 3 x 3 board's cells where the board draws them: numbered column by column from the bottom-left, 35 points
// apart, row 1 lowest on screen.
struct Grid3 {
    int count() const { return 9; }
    // Integer division gives the column: cell 5 is in column 4 / 3 + 1 = 2, so x = 2 * 35 - 2 =
    // 68.
    double x(int cell) const { return ((cell - 1) / 3 + 1) * 35.0 - 2; }
    // The remainder is the height within the column, and y grows downwards: cell 1 gives 3 * 35 -
    // 2 = 103, cell 3 gives 1 * 35 - 2 = 33.
    double y(int cell) const { return (3 - (cell - 1) % 3) * 35.0 - 2; }
};

// The candy layer sits at 10, 20 rather than at the origin, so the ends expected of a bolt are the
// piece's own coordinates plus that offset.
class LightningTest : public testing::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        startGame();
        candy = engine().stage().newGroup();
        candy->x = 10;
        candy->y = 20;
        bolts = engine().stage().newGroup();
        config.cheight = 32;
        config.height = 34;
    }
    animate& anim() { return game().get<animate>(); }
    // Pieces are children of the candy layer, placed in its coordinates. A later piece lies above
    // an earlier one until something is raised.
    Handle<Group> piece(double x, double y) {
        auto p = candy->newGroup();
        p->x = x;
        p->y = y;
        return p;
    }
    // A 3 x 3 board's pulp layer: one cell group per cell with its dark-pulp image at the cell's place.
    Handle<Group> pulpLayer() {
        auto pulp = engine().stage().newGroup();
        const Grid3 grid;
        for (int c = 1; c <= grid.count(); ++c) {
            // Each image has a group to itself that stays unmoved, so the image's x and y are also
            // its place in the layer. Groups are added in cell order.
            auto image = pulp->newGroup()->newImage("movingimg/pulp.png", 34, 34);
            image->x = grid.x(c);
            image->y = grid.y(c);
        }
        return pulp;
    }

    Handle<Group> candy, bolts;
    BoardLook config;
    TimerList timers;
};

TEST_F(LightningTest, OnlyAPointMakesABolt) {
    struct Case {
        const char* kind;
        bool bolt;
    };
    const Case cases[] = {
        {"point", true}, {"wrap", false}, {"wrapone", false}, {"lineh", false}, {"linev", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(anim().canlightning(c.kind), c.bolt);
        anim().dolightning(bolts, piece(0, 0), piece(100, 100), c.kind, timers, config, {}, candy);
        // The call itself only puts a delay on the list. The lines come when that delay runs out,
        // so the timer is counted before time advances.
        EXPECT_EQ(timers.size(), c.bolt ? 1u : 0u);
        advance(260);
        EXPECT_EQ(linesOf(*bolts).size(), c.bolt ? 160u : 0u);
        // Every case starts with an empty layer and an empty list; otherwise the counts of one
        // kind would carry over into the next.
        bolts->removeAll();
        timers.cancelAll();
    }
}

TEST_F(LightningTest, BoltJoinsTheTwoPiecesWhereTheyStoodAfterItsDelay) {
    struct Case {
        const char* name;
        Point from, to;
        std::optional<int> green;
    };
    const Case cases[] = {{"white, long", {20, 30}, {220, 330}, std::nullopt},
                          {"green, short", {100, 100}, {104, 100}, 1},
                          {"both ends in one place", {50, 50}, {50, 50}, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto from = piece(c.from.x, c.from.y);
        auto to = piece(c.to.x, c.to.y);
        anim().dolightning(bolts, from, to, "point", timers, config, {}, candy, c.green);
        // Children are numbered from 1 with the topmost last. The target piece was made after the
        // source, so the source is on top only if the call raised it.
        EXPECT_EQ(candy->child(candy->numChildren()), DisplayHandle(from)) << "the bolt's source is raised";
        // The pieces move on; the bolt keeps the places of the call.
        from->x += 40;
        to->y += 40;
        const double called = engine().frameTimeMs();
        // Frames run one at a time to catch the moment of drawing. The 300 ms limit ends the loop
        // when no bolt comes, and the checks below then fail.
        while (linesOf(*bolts).empty() && engine().frameTimeMs() - called < 300)
            engine().runFrame();
        EXPECT_LE(engine().frameTimeMs() - called, 250 + 17) << "drawn within 250 ms";
        const auto lines = linesOf(*bolts);
        ASSERT_EQ(lines.size(), 160u) << "the same number of lines at any distance";

        const engine::Color core = c.green ? engine::Color{0, 1, 0, 1} : engine::Color{1, 1, 1, 1};
        // The bolt's width is read back from its first core line, which is stroked at twice that
        // width. All other lines must then agree with it.
        const double width = lines[4]->strokeWidth / 2;
        ASSERT_TRUE(width == 1 || width == 2) << width;
        bool startsAtFrom = false, endsAtTo = false;
        // Five rounds of halving make 2^5 = 32 pieces, and 5 lines for each give the 160.
        for (std::size_t s = 0; s < 32; ++s) {
            // Each piece: four glow lines, widest and faintest first, then the core on top.
            for (int i = 1; i <= 4; ++i) {
                const Line& glow = *lines[s * 5 + static_cast<std::size_t>(i) - 1];
                EXPECT_EQ(glow.strokeColor, spEffects::kGlow);
                // For a width of 1 the glow strokes are 15, 7.5, 5 and 3.75, with alphas rising
                // from 0.05 to 0.2.
                EXPECT_DOUBLE_EQ(glow.strokeWidth, 15 * width / i);
                EXPECT_DOUBLE_EQ(glow.alpha, 0.05 * i);
            }
            const Line& line = *lines[s * 5 + 4];
            EXPECT_EQ(line.strokeColor, core);
            EXPECT_DOUBLE_EQ(line.strokeWidth, 2 * width);
            for (int end = 0; end < 2; ++end) {
                const Point p = at(line, end);
                // The ends of the bolt are not displaced, so they can be compared exactly. The
                // places come from the case, as the pieces themselves have moved since the call.
                startsAtFrom = startsAtFrom || (p.x == c.from.x + 10 && p.y == c.from.y + 20);
                endsAtTo = endsAtTo || (p.x == c.to.x + 10 && p.y == c.to.y + 20);
            }
            const Point a = at(line, 0), b = at(line, 1);
            // The 4.5 covers a starting displacement of 20. Midpoint moves of up to 10, 5, 2.5,
            // 1.25 and 0.625 are halved by each later split, so each leaves at most 0.625 in a
            // final piece: 3.125 per axis, about 4.42 along the diagonal.
            EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y),
                      std::hypot(c.to.x - c.from.x, c.to.y - c.from.y) / 32 + 4.5)
                << "each split moves the midpoint by at most half its displacement";
        }
        EXPECT_TRUE(startsAtFrom);
        EXPECT_TRUE(endsAtTo);
        bolts->removeAll();
        timers.cancelAll();
    }
}

TEST_F(LightningTest, BoltNotYetDrawnIsDroppedWithTheBoardsListOrLayer) {
    for (const bool cancelList : {true, false}) {
        SCOPED_TRACE(cancelList ? "list cancelled" : "layer cleaned");
        auto layer = engine().stage().newGroup();
        anim().dolightning(layer, piece(0, 0), piece(50, 50), "point", timers, config, {}, candy);
        ASSERT_EQ(timers.size(), 1u);
        // The handle is taken before the list is emptied, so the number of times the delay fired
        // can still be read afterwards.
        const engine::TimerHandle delay = timers.handles().front();
        if (cancelList) {
            timers.cancelAll();
        } else {
            // As the board cleans up: its lightning layer goes and a new group takes its place.
            game().get<gameconfig>().groupClean(layer);
            ASSERT_FALSE(layer);
            layer = engine().stage().newGroup();
        }
        advance(300);  // past the longest delay
        EXPECT_EQ(delay.count(), cancelList ? 0 : 1) << "a cleaned layer leaves the delay to run out";
        EXPECT_EQ(layer->numChildren(), 0) << "the board's layer now";
        // The whole stage is searched, because a bolt drawn outside the new layer would pass the
        // check above.
        EXPECT_EQ(linesUnder(engine().stage()), 0u) << "no bolt anywhere on the stage";
        layer->removeSelf();
        timers.cancelAll();
    }
}

TEST_F(LightningTest, DrawLightningSplitsUntilThePiecesAreShort) {
    struct Case {
        double d;
        std::size_t lines;
    };
    // The displacement is halved until it is below 1, and each halving doubles the pieces: 2.5
    // goes to 1.25 and then 0.625, so 4 pieces and 20 lines, while 0.5 is drawn unsplit.
    const Case cases[] = {{0.5, 5}, {1, 10}, {2.5, 20}, {20, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        game().get<spEffects>().drawLightning(0, 0, 100, 0, c.d, 1, 1, 1, 2, false, *bolts);
        const auto lines = linesOf(*bolts);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_DOUBLE_EQ(lines[0]->strokeWidth, 30) << "w = 2 doubles every width";
        EXPECT_DOUBLE_EQ(lines[4]->strokeWidth, 4);
        bolts->removeAll();
    }
}

TEST_F(LightningTest, LineClearBarSpansItsEndCellsThenFadesAndGoes) {
    auto pulp = pulpLayer();
    const Grid3 grid;
    config.edges.assign(9, CellEdges{});
    // Cell 5 (the middle) sees its row end at cells 2 and 8 and its column at 6 (top) and 4 (bottom).
    config.edges[4] = CellEdges{.top = 6, .bottom = 4, .left = 2, .right = 8};
    // Cells start at 1, so a left end of 0 names no cell. That is why the row bar of cell 1 has
    // nothing to draw while its column bar does.
    config.edges[0] = CellEdges{.top = 3, .bottom = 1, .left = 0, .right = 7};
    // Half the cheight of 32 set for the fixture. The bar reaches this far beyond its end cells:
    // the row of cell 5 runs from x = 33 - 16 - 2 = 15 to 103 + 16 - 2 = 117, at y = 66.
    const double h = 16;
    struct Case {
        int cell;
        const char* kind;
        bool drawn;
        Point from, to;
    };
    const Case cases[] = {
        {5, "lineh", true, {grid.x(2) - h - 2, grid.y(2) - 2}, {grid.x(8) + h - 2, grid.y(8) - 2}},
        {5, "linev", true, {grid.x(6) - 2, grid.y(6) - h - 2}, {grid.x(4) - 2, grid.y(4) + h - 2}},
        {1, "lineh", false, {}, {}},
        {1, "linev", true, {grid.x(3) - 2, grid.y(3) - h - 2}, {grid.x(1) - 2, grid.y(1) + h - 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " of " << c.cell);
        const int before = engine().stage().numChildren();
        anim().dolightninglines(c.cell, c.kind, timers, config, pulp, candy);
        // The bar's group is added even when no line goes into it, so the count rises by one in
        // each case.
        ASSERT_EQ(engine().stage().numChildren(), before + 1);
        // Pieces stay visible over the bar: the candy layer is raised above it.
        if (c.drawn) {
            EXPECT_EQ(engine().stage().child(before + 1), DisplayHandle(candy));
        }
        Handle<Group> bar;
        for (int i = 1; i <= engine().stage().numChildren(); ++i) {
            auto g = engine().stage().child(i).as<Group>();
            // The bar is found by ruling out the known layers. This relies on the bar of the
            // previous case being gone, which the waits at the end of the loop see to.
            if (g && g != candy && g != bolts && g != pulp) bar = g;
        }
        ASSERT_TRUE(bar);
        const auto lines = linesOf(*bar);
        ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(at(*lines[0], 0), c.from);
            EXPECT_EQ(at(*lines[0], 1), c.to);
            EXPECT_DOUBLE_EQ(lines[0]->strokeWidth, 36);
            EXPECT_EQ(lines[0]->strokeColor, (engine::Color{0, 0.6f, 0, 1}));
            EXPECT_DOUBLE_EQ(lines[0]->alpha, 0.8);
        }
        advance(250);
        // The group fades as a whole, apart from the line's own alpha of 0.8. Halfway through 500
        // ms it is near 0.5, with some room for frame steps.
        EXPECT_NEAR(bar->alpha, 0.5, 0.05) << "fading";
        advance(270);
        EXPECT_FALSE(bar.valid()) << "gone after 500 ms, drawn or not";
    }
    EXPECT_TRUE(timers.empty()) << "bars need no timer of the board";
}

}  // namespace
}  // namespace wf
