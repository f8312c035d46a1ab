// The title scene: what shows when, the smoke strips' endless scroll, the breathing logo and the bats.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/lists.hpp"
#include "effects/animate.hpp"
#include "effects/scanim.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

class TitleSceneTest : public testing::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        startGame();
        scene().initialize();
    }
    scanim& scene() { return game().get<scanim>(); }
    engine::Group& layer(scanim::Layer which) { return *scene().layer(which); }
    // The frame of the sheet each bat shows, in the bats' order.
    std::vector<int> wingFrames() {
        std::vector<int> frames;
        for (const auto& child : layer(scanim::Bats).children())
            if (auto bat = child->handle().as<engine::Sprite>()) frames.push_back(bat->frame());
        return frames;
    }
    // Every frame drawn, as a window draws them.
    void drawn(double ms) {
        const double until = engine().nowMs() + ms;
        while (engine().nowMs() < until - 1e-6) {
            engine().runFrame();
            engine().render();
        }
    }
};

TEST_F(TitleSceneTest, OnlyTheBatsShowUntilTheFadeIn) {
    for (int l = scanim::Sky; l < scanim::Bats; ++l)
        EXPECT_DOUBLE_EQ(layer(scanim::Layer(l)).alpha, 0.01) << l;
    EXPECT_DOUBLE_EQ(layer(scanim::Bats).alpha, 1);
    EXPECT_EQ(layer(scanim::Bats).numChildren(), 8);

    TransitionList list;
    scene().fadein(list);
    EXPECT_EQ(list.size(), 8u);
    advance(500);
    EXPECT_NEAR(layer(scanim::House).alpha, 0.5, 0.03);
    advance(520);
    for (int l = scanim::Sky; l <= scanim::Bats; ++l)
        EXPECT_DOUBLE_EQ(layer(scanim::Layer(l)).alpha, 1) << l;
}

TEST_F(TitleSceneTest, StripsScrollLeftWithoutEndAtTheirOwnSpeeds) {
    struct Case {
        scanim::Layer strip;
        double width, speed;
    };
    const Case cases[] = {
        {scanim::GreenSmoke, 600, 1.75}, {scanim::YellowSmoke, 400, 1}, {scanim::WhiteSmoke, 800, 3}};
    advance(1000);  // ten ticks of the scene's 100 ms timer
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        engine::Group& strip = layer(c.strip);
        const double lead = strip.child(2)->x;
        EXPECT_DOUBLE_EQ(lead, -10 * c.speed);
        EXPECT_DOUBLE_EQ(strip.child(1)->x, lead + c.width - 1) << "the copies overlap by one point";
    }
    // Once the leader has left by its whole width the copies swap roles, and the strip never shows a gap.
    advance(30000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        engine::Group& strip = layer(c.strip);
        const double a = strip.child(1)->x, b = strip.child(2)->x;
        EXPECT_LE(std::min(a, b), 0);
        EXPECT_GE(std::max(a, b) + c.width, 320) << "the right edge of the content stays covered";
        EXPECT_GT(std::min(a, b), -c.width - c.speed);
    }
}

TEST_F(TitleSceneTest, LogoBreathesWithTheClock) {
    advance(2000);
    const engine::Group& logo = layer(scanim::Logo);
    const auto* image = logo.child(1).get();
    ASSERT_NE(image, nullptr);
    // The last tick ran at 2.0 s.
    EXPECT_NEAR(image->xScale, 0.9 + 0.03 * std::sin(4 * 2.0), 1e-9);
    EXPECT_NEAR(image->yScale, 0.9 + 0.05 * std::cos(4.2 * 2.0), 1e-9);
}

TEST_F(TitleSceneTest, ABatFliesAtTheViewerThenComesBackAsANewBat) {
    auto bat = layer(scanim::Bats).child(1).as<engine::Sprite>();
    ASSERT_TRUE(bat);
    auto& f = bat->data<BatFields>();
    f.flytime = 2;
    f.z = 0.75;
    const double startScale = bat->xScale;
    advance(300);  // three ticks: the third is past its flytime
    EXPECT_EQ(f.playingsound, 1);
    EXPECT_NEAR(bat->xScale, startScale * 1.75, 1e-9);
    // It grows by 1.75 a tick until it passes 15, then starts again smaller and in front of the others.
    advance(1000);
    EXPECT_GE(bat->xScale, 0.5);
    EXPECT_LE(bat->xScale, 1.5);
    EXPECT_EQ(f.playingsound, 0);
    EXPECT_LT(f.flyinc, 10) << "a new bat counts its ticks from 0";
    EXPECT_GE(f.flytime, 100);
    EXPECT_EQ(bat->indexInParent(), 8);
}

TEST_F(TitleSceneTest, UpFreezesTheSceneAndDownWakesIt) {
    advance(1000);
    scene().popTitleLogo("up");
    advance(600);
    EXPECT_DOUBLE_EQ(layer(scanim::Bats).alpha, 0.01);
    EXPECT_DOUBLE_EQ(layer(scanim::Logo).child(1)->alpha, 0.01);
    const double x = layer(scanim::GreenSmoke).child(2)->x;
    const std::vector<int> wings = wingFrames();
    ASSERT_EQ(wings.size(), 8u) << "the scene's eight bats";
    advance(1000);
    EXPECT_DOUBLE_EQ(layer(scanim::GreenSmoke).child(2)->x, x) << "nothing moves behind the other screens";
    EXPECT_EQ(wingFrames(), wings) << "the wings stand still with the rest";

    scene().popTitleLogo("down");
    advance(600);
    EXPECT_DOUBLE_EQ(layer(scanim::Bats).alpha, 1);
    EXPECT_LT(layer(scanim::GreenSmoke).child(2)->x, x);
    // Half of a 300 ms pass of the wings later, every bat shows another frame.
    const std::vector<int> wingsNow = wingFrames();
    advance(150);
    const std::vector<int> flapping = wingFrames();
    ASSERT_EQ(flapping.size(), wingsNow.size());
    for (std::size_t i = 0; i < wings.size(); ++i)
        EXPECT_NE(flapping[i], wingsNow[i]) << "bat " << i + 1;
    EXPECT_TRUE(scene().timer().running());
    EXPECT_FALSE(scene().timer().paused());
}

// A bat the pause caught close to the viewer covers the screen; its four wing frames at that size are more
// than the scaled copies may hold together, so a bat still flapping behind the other screens had one made
// again at every wingbeat, pushing the other pictures' copies out with it.
TEST_F(TitleSceneTest, ABatStoppedCloseToTheViewerCostsNoCopiesBehindTheOtherScreens) {
    TransitionList list;
    scene().fadein(list);
    drawn(1100);
    auto bat = layer(scanim::Bats).child(1).as<engine::Sprite>();
    ASSERT_TRUE(bat);
    // Grown past 15 at its last tick, the bat would start again at the next: the pause comes first.
    bat->xScale = bat->yScale = 24;
    drawn(100);
    scene().popTitleLogo("up");
    drawn(700);
    const std::int64_t made = engine().scaledCopiesMade();
    drawn(3000);
    EXPECT_EQ(engine().scaledCopiesMade() - made, 0);
    EXPECT_LE(engine().scaledCopyBytes(), engine().scaledCopyBound());
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// The scenery's three large pictures (made for the 2x window) as the scene loads them: a smaller window
// needs only their copies at its size, which are made as each is decoded, so the three are never held
// decoded together and the first frame decodes none of them; at 2x they are drawn at their own size and stay
// whole.
class TitleSceneryTest : public testing::GameTest {
  protected:
    void load(int scale) {
        options.headlessScale = scale;
        startGame();
        game().get<scanim>().initialize();
    }
    // The sky alone, decoded: 886 by 1140 pixels.
    static constexpr std::size_t kSkyBytes = std::size_t{886} * 1140 * 4;
};

TEST_F(TitleSceneryTest, AtOneTimesTheSceneryIsLoadedAsItsCopiesAndTheFirstFrameDecodesNone) {
    load(1);
    EXPECT_LT(engine().imagePixelBytes(), kSkyBytes);
    const std::int64_t decodes = engine().imageDecodeCount();
    engine().runFrame();
    engine().render();
    EXPECT_EQ(engine().imageDecodeCount(), decodes);
    EXPECT_LT(engine().imagePixelBytes(), kSkyBytes);
}

TEST_F(TitleSceneryTest, AtTwoTimesTheSceneryStaysWholeAndTheFirstFrameDecodesNone) {
    load(2);
    // The sky, the house and the foreground, each drawn at its own size.
    EXPECT_GE(engine().imagePixelBytes(),
              kSkyBytes + std::size_t{886} * 640 * 4 + std::size_t{886} * 860 * 4);
    const std::int64_t decodes = engine().imageDecodeCount();
    engine().runFrame();
    engine().render();
    EXPECT_EQ(engine().imageDecodeCount(), decodes);
}

}  // namespace
}  // namespace wf
