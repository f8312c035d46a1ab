// The parallax title scene: its seven layers, what shows before and after the fade-in, the four strips'
// scroll at their own speeds, the logo's breathing and the logo call in both directions, on both devices.
#include <gtest/gtest.h>

#include <cmath>

#include "app/gameconfig.hpp"
#include "audio/fakeport.hpp"
#include "audio/keysound.hpp"
#include "effects/particles.hpp"
#include "effects/scanim.hpp"
#include "legacy/scanim_parallax.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

using Layer = scanim_parallax::Layer;

// Starts the title scene for a chosen device, with a fake sound port that records what is played.
class ParallaxTitle : public testing::GameTest {
  protected:
    void start(const std::string& device = "") {
        startGame();
        // The device has to be set before the scene runs, as the logo call depends on it; an empty
        // name stands for an ordinary device.
        game().get<gameconfig>().getAppConfig().device = device;
        auto owned = std::make_unique<test::FakePort>();
        // The plain pointer is taken before the move, because the sound service owns the port from
        // attachPort on. It is only for reading the recorded plays.
        port_ = owned.get();
        auto& sound = game().get<keysound>();
        sound.attachPort(std::move(owned));
        sound.preloadDefaults();
        scene().initialize();
    }
    scanim_parallax& scene() { return game().get<scanim_parallax>(); }
    engine::Group& layer(Layer which) { return *scene().layer(which); }
    // The x of a strip's leading copy.
    double lead(Layer strip) { return layer(strip).child(2)->x; }
    // Counts all bells since start(), not just those since the last call.
    int bells() {
        int n = 0;
        for (const auto& play : port_->plays)
            if (play.clip == "bell") ++n;
        return n;
    }

    test::FakePort* port_ = nullptr;
};

TEST_F(ParallaxTitle, SevenLayersBackToFrontWithTheirPictures) {
    start();
    // Relies on the Layer values running from back to front: each layer must come before the next
    // in their parent.
    for (int l = 0; l + 1 < scanim_parallax::kLayerCount; ++l)
        EXPECT_LT(layer(Layer(l)).indexInParent(), layer(Layer(l + 1)).indexInParent()) << l;

    auto sky = layer(Layer::Background).child(1).as<engine::Image>();
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->path(), "menuscreen/bg2.jpg");
    EXPECT_EQ(sky->width(), 443);
    EXPECT_EQ(sky->height(), 570);
    EXPECT_EQ(sky->x, 160);
    EXPECT_EQ(sky->y, 240);

    struct Strip {
        Layer layer;
        const char* path;
        double height, top;
    };
    const Strip strips[] = {{Layer::Strip4, "menuscreen/paralax4a.png", 179.5, 100},
                            {Layer::Strip3, "menuscreen/paralax3a.png", 61, 210},
                            {Layer::Strip2, "menuscreen/paralax2a.png", 115, 157},
                            {Layer::Strip1, "menuscreen/paralax1.png", 43, 230}};
    for (const auto& s : strips) {
        SCOPED_TRACE(s.path);
        engine::Group& g = layer(s.layer);
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, s.top);
        ASSERT_EQ(g.numChildren(), 2);
        for (int i = 1; i <= 2; ++i) {
            auto copy = g.child(i).as<engine::Image>();
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->path(), s.path);
            EXPECT_TRUE(copy->loaded()) << "the picture ships with the game";
            EXPECT_EQ(copy->width(), 400);
            EXPECT_EQ(copy->height(), s.height);
            EXPECT_EQ(copy->anchorY, 0) << "the group's y is the strip's top edge";
        }
    }

    ASSERT_NE(scene().logo(), nullptr);
    EXPECT_EQ(scene().logo()->path(), "menuscreen/logo.png");
    EXPECT_EQ(scene().logo()->width(), 250);
    EXPECT_EQ(scene().logo()->height(), 70);
    EXPECT_EQ(scene().logo()->x, 160);
    EXPECT_EQ(scene().logo()->y, 145);
    // The logo layer carries a handle to the scene's own timer, not to one of its own.
    EXPECT_EQ(layer(Layer::Logo).data<LogoFields>().logodistort, scene().timer());
    EXPECT_EQ(layer(Layer::Spare).numChildren(), 0);
}

TEST_F(ParallaxTitle, OnlyTheStripsShowUntilTheFadeIn) {
    start();
    EXPECT_DOUBLE_EQ(layer(Layer::Background).alpha, 0.01);
    EXPECT_DOUBLE_EQ(layer(Layer::Logo).alpha, 0.01);
    for (Layer strip : {Layer::Strip1, Layer::Strip2, Layer::Strip3, Layer::Strip4})
        EXPECT_DOUBLE_EQ(layer(strip).alpha, 1);

    // The logo image fades in, but its group keeps it out of sight until the fade-in.
    scene().popTitleLogo("down");
    advance(600);
    EXPECT_DOUBLE_EQ(scene().logo()->alpha, 1);
    // The alpha seen is the product of the image's 1 and its group's 0.01.
    EXPECT_NEAR(scene().logo()->effectiveAlpha(), 0.01, 1e-9);

    TransitionList list;
    scene().fadein(list);
    // One transition for the background and one for the logo layer; the strips already show in
    // full.
    EXPECT_EQ(list.size(), 2u);
    advance(500);
    // Half way through a fade of about a second: 0.01 plus half of the remaining 0.99 is 0.505.
    // The next 520 ms carry it past the end, where the alpha must be exactly 1.
    EXPECT_NEAR(layer(Layer::Background).alpha, 0.5, 0.03);
    advance(520);
    EXPECT_DOUBLE_EQ(layer(Layer::Background).alpha, 1);
    EXPECT_DOUBLE_EQ(scene().logo()->effectiveAlpha(), 1);
}

TEST_F(ParallaxTitle, StripsScrollLeftAtFourSpeedsWithoutEnd) {
    start();
    struct Case {
        Layer strip;
        double perTick;
    };
    // Each strip moves half as far per tick as the one before it. Ten ticks bring them to -40,
    // -20, -10 and -5.
    const Case cases[] = {{Layer::Strip1, 4}, {Layer::Strip2, 2}, {Layer::Strip3, 1}, {Layer::Strip4, 0.5}};
    advance(1000);  // ten ticks
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        EXPECT_DOUBLE_EQ(lead(c.strip), -10 * c.perTick);
    }
    // A minute on, each strip has wrapped many times over (the fastest by 2400 points) and still covers the
    // whole width of the content.
    advance(60000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        const double a = layer(c.strip).child(1)->x, b = layer(c.strip).child(2)->x;
        // The content is 320 wide and each copy 400, so the left copy must start at or before 0
        // and the right one must reach at least 320, whichever of the two is in front after a
        // wrap.
        EXPECT_LE(std::min(a, b), 0);
        EXPECT_GE(std::max(a, b) + 400, 320);
    }
}

TEST_F(ParallaxTitle, TheLogoBreathesWithTheClock) {
    start();
    advance(2000);
    // The sine and cosine take the time in seconds, so 2000 ms gives 0.9 + 0.03 sin 8, about
    // 0.930, across and 0.9 + 0.05 cos 8.4, about 0.874, down. The two run at slightly different
    // rates, so width and height drift in and out of step.
    EXPECT_NEAR(scene().logo()->xScale, 0.9 + 0.03 * std::sin(4 * 2.0), 1e-9);
    EXPECT_NEAR(scene().logo()->yScale, 0.9 + 0.05 * std::cos(4.2 * 2.0), 1e-9);
}

TEST_F(ParallaxTitle, UpStopsTheMotionAndDownMovesItOnFromWhereItStopped) {
    start();
    advance(1000);
    scene().popTitleLogo("up");
    advance(600);
    EXPECT_DOUBLE_EQ(scene().logo()->alpha, 0.01);
    EXPECT_EQ(bells(), 0) << "no sound on the way up";
    // Both values are read once the way up is over; they must be the same two seconds later, which
    // shows that the scroll and the breathing have both stopped.
    const double stopped = lead(Layer::Strip1);
    const double breath = scene().logo()->xScale;
    advance(2000);
    EXPECT_EQ(lead(Layer::Strip1), stopped);
    EXPECT_EQ(scene().logo()->xScale, breath);
    for (Layer strip : {Layer::Strip1, Layer::Strip2, Layer::Strip3, Layer::Strip4})
        EXPECT_TRUE(layer(strip).visibleInTree() && layer(strip).alpha == 1) << "strips stay in view";

    scene().popTitleLogo("down");
    EXPECT_EQ(bells(), 1);
    advance(1000);
    // A second is ten ticks of 4 points, counted from where the strip stopped. The time spent
    // standing still is not made up.
    EXPECT_DOUBLE_EQ(lead(Layer::Strip1), stopped - 40);
    EXPECT_DOUBLE_EQ(scene().logo()->alpha, 1);
}

// The first call of the particle hooks makes the particle service, so its absence shows they were skipped.
TEST_F(ParallaxTitle, TheLimitedDeviceSkipsTheParticleHooksButStillRingsTheBell) {
    start("BNRV200");
    scene().popTitleLogo("up");
    scene().popTitleLogo("down");
    // Looks the service up without making it; getting it with get() would create it and spoil the
    // check.
    EXPECT_EQ(game().find<particles>(), nullptr);
    EXPECT_EQ(bells(), 1);
}

TEST_F(ParallaxTitle, OtherDevicesCallTheParticleHooks) {
    start();
    scene().popTitleLogo("up");
    // The other side of the test above: one call on an ordinary device is enough to make the
    // particle service.
    EXPECT_NE(game().find<particles>(), nullptr);
}

TEST_F(ParallaxTitle, PauseAndResumeReachOnlyTheLogoLayersAnimators) {
    start();
    advance(500);
    const double before = lead(Layer::Strip2);
    scene().pause();
    advance(500);
    // Five ticks of 2 points went by during the pause, so the strip is 10 further left.
    EXPECT_DOUBLE_EQ(lead(Layer::Strip2), before - 10) << "the scene's own timer keeps going";
    EXPECT_FALSE(scene().timer().paused());

    // A child of the logo group that carries an animator is paused and resumed by them.
    auto spinner = layer(Layer::Logo).newRect(0, 0, 4, 4);
    int ticks = 0;
    // The timer is stored in the object's fields, which is where pause and resume find it. It
    // repeats every 100 ms.
    fields(*spinner).lightuptimer = engine().timer(100, 0, [&](engine::TimerEvent&) { ++ticks; });
    scene().pause();
    advance(500);
    EXPECT_EQ(ticks, 0);
    scene().resume();
    advance(500);
    // 500 ms have room for five ticks; asking for four leaves out the one that falls right on the
    // edge.
    EXPECT_GE(ticks, 4);
}

}  // namespace
}  // namespace wf
