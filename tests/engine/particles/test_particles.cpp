// The particle library on virtual time: bursts per start, rate, duration and delay, activity, moving and
// turning emitters, how particles move and fade, drawing in the caller's layer, and the image pool.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/particles/particles.hpp"

namespace {

using engine::Engine;
using engine::Group;
using engine::Handle;
using engine::Image;
using engine::ParticleSettings;
using engine::ParticleSystem;

// Length of one frame in milliseconds at 60 frames per second, about 16.67.
constexpr double kFrame = 1000.0 / 60;

// A scratch resource folder holding one white 8x8 image, "dot.png".
class Scratch {
  public:
    Scratch() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep test processes that run at the same time
        // out of each other's folders.
        path_ = std::filesystem::temp_directory_path() / ("wf-particles-" + std::to_string(getpid()) + "-" +
                                                          info->test_suite_name() + "-" + info->name());
        // Clears what an earlier run with the same process id may have left, for example after a
        // crash that skipped the destructor.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        IMG_SavePNG(s, (path_ / "dot.png").c_str());
        SDL_FreeSurface(s);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Gives each test an engine, a layer and a particle system on time that moves only through run.
// Members are destroyed in reverse order of declaration, so the system goes before the layer and
// the engine, and the image folder goes last.
class Particles : public ::testing::Test {
  protected:
    void SetUp() override { fresh(); }

    // A new engine, layer and system; table cases start from one each.
    void fresh() {
        // The old system is dropped before the engine it was built on, and the layer handle is let
        // go in between.
        system.reset();
        layer = {};
        eng.reset();
        engine::EngineConfig config;
        config.headless = true;
        config.resourceDir = scratch.path();
        config.documentsDir = scratch.path() / "docs";
        eng = Engine::create(config);
        // A failed ASSERT returns from this function only; a test body that called it would carry
        // on.
        ASSERT_TRUE(eng);
        layer = eng->stage().newGroup();
        system = std::make_unique<ParticleSystem>(*eng);
        system->setLayer(layer);
    }

    // A type whose particles stay where they are born and live long, unless a test says otherwise.
    static ParticleSettings still(double lifeMs = 10000) {
        // With no speed and a life of 10 seconds, a live count in a short test equals the number
        // of births, and each image stays at its birth point.
        ParticleSettings s;
        s.image = "dot.png";
        s.width = s.height = 8;
        s.speed = 0;
        s.lifeMs = lifeMs;
        return s;
    }

    // The particles on screen: the visible images of the layer.
    std::vector<Image*> shown() const {
        std::vector<Image*> out;
        for (const auto& child : layer->children())
            if (child->isVisible)
                if (auto* image = dynamic_cast<Image*>(child.get())) out.push_back(image);
        return out;
    }

    // Runs frames with the system updated in each, as the engine's per-frame listener would.
    void run(double ms) {
        // Steps whole frames up to the first one at or past the target: from 0, run(110) takes 7
        // frames and stops at 116.7 ms. The small tolerance keeps rounding in the summed frame
        // times from adding a frame when the target falls exactly on one, as 1000 ms does on frame
        // 60.
        const double target = eng->nowMs() + ms;
        while (eng->nowMs() < target - 1e-9) {
            eng->runFrame();
            system->update();
        }
    }

    Scratch scratch;
    std::unique_ptr<Engine> eng;
    Handle<Group> layer;
    std::unique_ptr<ParticleSystem> system;
};

TEST_F(Particles, AnEmitterSendsOneBurstPerStartAndCanBeStartedAgain) {
    system->newType("dot", still(500));
    ASSERT_TRUE(system->newEmitter("e", 100, 100, 0));
    ASSERT_TRUE(system->attach("e", "dot", 50, 200));  // a particle every 20 ms for 200 ms: 10

    EXPECT_FALSE(system->isActive("e"));
    ASSERT_TRUE(system->start("e"));
    EXPECT_TRUE(system->isActive("e"));  // at once, before any frame has run
    // Births fall at 0, 20 ... 180 ms, so at 300 ms all 10 are out and the oldest still has 200 ms
    // to live.
    run(300);
    EXPECT_EQ(system->liveParticles("e"), 10u);
    // Takes the time to about 900 ms, past 680, when the particle born at 180 ends.
    run(600);  // every particle has lived its 500 ms
    EXPECT_EQ(system->liveParticles("e"), 0u);
    EXPECT_FALSE(system->isActive("e"));
    run(2000);  // it does not repeat by itself
    EXPECT_EQ(system->liveParticles("e"), 0u);
    EXPECT_FALSE(system->isActive("e"));

    ASSERT_TRUE(system->start("e"));
    run(300);
    EXPECT_EQ(system->liveParticles("e"), 10u);
    EXPECT_EQ(shown().size(), 10u);
}

TEST_F(Particles, RateDurationAndDelaySetWhenAndHowManyParticlesAreBorn) {
    struct Case {
        const char* what;
        double rate, durationMs, delayMs;
        double runMs;  // frames up to the first frame at or after this time (frames fall every 16.67 ms)
        std::size_t expectLive;
    };
    // Births happen at the delay plus multiples of 1000 / rate, for as long as the time since the
    // delay is below the duration. At a rate of 45 the gap is 22.2 ms, so births at 0, 22.2 ...
    // 133.3 fit within 150 and make 7, although 45 x 0.15 is only 6.75. Without a duration, a rate
    // of 10 gives births at 0, 100 ... 1000 by the frame at 1016.7, which makes 11.
    const Case cases[] = {
        {"born at 0, 20 ... 100 by the frame at 116.7", 50, 200, 0, 110, 6},
        {"the duration caps the burst at 10", 50, 200, 0, 1000, 10},
        {"a short duration at a high rate: 0, 10 ... 40", 100, 50, 0, 1000, 5},
        {"a partial last gap still sends its particle", 45, 150, 0, 1000, 7},
        {"the delay holds the first one back: 50, 70, 90, 110", 50, 200, 50, 110, 4},
        {"nothing yet while the delay runs", 50, 200, 500, 400, 0},
        {"no duration: it goes on until stopped", 10, 0, 0, 1010, 11},
        {"a rate of 0 sends nothing", 0, 200, 0, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts at time 0 with an empty system; otherwise the names "dot" and "e" and
        // the live count would carry over from the row before.
        fresh();
        system->newType("dot", still());
        system->newEmitter("e", 10, 10, 0);
        system->attach("e", "dot", c.rate, c.durationMs, c.delayMs);
        system->start("e");
        run(c.runMs);
        EXPECT_EQ(system->liveParticles("e"), c.expectLive);
        // The count kept by the system must match what is visible in the layer.
        EXPECT_EQ(shown().size(), c.expectLive);
    }
}

TEST_F(Particles, IsActiveFollowsEachEmitterByNameUntilItsLastParticleIsGone) {
    system->newType("short", still(100));
    system->newEmitter("a", 0, 0, 0);
    system->newEmitter("b", 0, 0, 0);
    system->attach("a", "short", 50, 200);
    system->attach("b", "short", 50, 200);

    system->start("a");
    EXPECT_TRUE(system->isActive("a"));
    EXPECT_FALSE(system->isActive("b"));
    EXPECT_FALSE(system->isActive("nobody"));

    // At 250 ms the particles born at 160 and 180 are inside their 100 ms of life, so the emitter
    // is active through them alone.
    run(250);  // the emission is over, the last particles (born at 180) are still out
    EXPECT_GT(system->liveParticles("a"), 0u);
    EXPECT_TRUE(system->isActive("a"));
    // At 350 ms the last one, which ended at 280, is gone.
    run(100);
    EXPECT_FALSE(system->isActive("a"));

    // Stopping ends the emission; the particles out live on, and then the emitter is idle.
    system->start("b");
    run(50);
    system->stop("b");
    const std::size_t out = system->liveParticles("b");
    EXPECT_GT(out, 0u);
    EXPECT_TRUE(system->isActive("b"));
    // The births at 0, 20 and 40 ms after the start end by 140 ms, and this run takes the time to
    // about 200.
    run(150);
    EXPECT_FALSE(system->isActive("b"));
}

TEST_F(Particles, ABurstLeavesFromWhereTheEmitterIsWhenItStarts) {
    system->newType("dot", still());
    system->newEmitter("e", 160, 240, 0);
    // At 100 per second the births come at 0, 10 and 20 ms; the next, at 30, falls outside the
    // duration.
    system->attach("e", "dot", 100, 30);  // three particles
    engine::Emitter* e = system->emitter("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(system->emitter("missing"), nullptr);

    // The fields of the live emitter are written directly, with no call to tell the system. The
    // first burst must stay at 50, 60 after the second move, since a particle keeps the place it
    // was born at.
    e->x = 50;
    e->y = 60;
    system->start("e");
    run(100);
    e->x = 200;
    e->y = 300;
    system->start("e");
    run(100);

    int atFirst = 0, atSecond = 0;
    for (Image* image : shown()) {
        // Exact comparison is fine here: the particles have no speed, so their position is the
        // emitter's, unchanged by any arithmetic.
        if (image->x == 50 && image->y == 60) ++atFirst;
        if (image->x == 200 && image->y == 300) ++atSecond;
    }
    EXPECT_EQ(atFirst, 3);
    EXPECT_EQ(atSecond, 3);
}

TEST_F(Particles, DirectionFollowsTheEmitterRotationClockwiseFromUp) {
    struct Case {
        double emitterRotation, typeDirection;
        double dx, dy;  // where a particle is after one second at 100 points per second
    };
    // The two angles add up, so 45 and 45 give 90, which is to the right. Screen y grows
    // downwards, so up is a negative dy.
    const Case cases[] = {
        {0, 0, 0, -100}, {90, 0, 100, 0}, {180, 0, 0, 100}, {0, 270, -100, 0}, {45, 45, 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emitterRotation << " + " << c.typeDirection);
        fresh();
        ParticleSettings s = still();
        s.speed = 100;
        s.direction = c.typeDirection;
        system->newType("dot", s);
        system->newEmitter("e", 160, 240, c.emitterRotation);
        // At one particle per second the second birth would come at 1000 ms, far outside the 1 ms
        // duration, so exactly one is sent.
        system->attach("e", "dot", 1, 1);  // one particle, born at the start
        system->start("e");
        run(1000);
        ASSERT_EQ(shown().size(), 1u);
        // fresh put the clock back to 0 and the particle is born at the start, so the frame time
        // is its age. Using it instead of a fixed second keeps the expected place right for the
        // frame the run really ended on.
        const double age = eng->frameTimeMs() / 1000;
        EXPECT_NEAR(shown()[0]->x, 160 + c.dx * age, 1e-6);
        EXPECT_NEAR(shown()[0]->y, 240 + c.dy * age, 1e-6);
    }
}

TEST_F(Particles, SpeedChangeSlowsToAStopAndWeightPullsDown) {
    ParticleSettings s = still();
    s.speed = 120;
    // The distance is 120 x 2 - 60 x 2 x 2 / 2 = 120 points.
    s.speedChange = -1;  // 60 points per second less each second: at rest after 2 s, 120 points out
    system->newType("slowing", s);
    // The same settings object is reused for the second type, so the speed and its change are
    // cleared before the weight is set; otherwise the falling particle would also start upwards.
    s.speed = 0;
    s.speedChange = 0;
    s.weight = 1;
    system->newType("falling", s);
    system->newEmitter("up", 100, 300, 0);
    system->newEmitter("drop", 200, 100, 0);
    system->attach("up", "slowing", 1, 1);
    system->attach("drop", "falling", 1, 1);
    system->start("up");
    system->start("drop");

    run(3000);
    double upY = 0, dropY = 0;
    // Both particles move straight up or down, so x still tells which emitter each came from.
    for (Image* image : shown())
        (image->x == 100 ? upY : dropY) = image->y;
    EXPECT_NEAR(upY, 300 - 120, 2.5);  // frame steps round the stop a little
    // Half of g t^2 after 3 s, within what whole-frame steps add.
    const double t = eng->frameTimeMs() / 1000;
    // The tolerance is the final speed, g x t, times one frame in seconds: how far the particle
    // falls in a single frame at the end. Adding up whole-frame steps can differ from the exact
    // curve by about that order.
    EXPECT_NEAR(dropY, 100 + engine::kGravityPerWeight * t * t / 2,
                engine::kGravityPerWeight * t * kFrame / 1000);
    const double restedAt = upY;
    run(1000);
    for (Image* image : shown()) {
        if (image->x != 100) continue;
        // A speed that went on falling below zero would bring the particle back down during this
        // extra second.
        EXPECT_DOUBLE_EQ(image->y, restedAt);  // never turns back
    }
}

TEST_F(Particles, AlphaHoldsThenFadesAndColourScaleAndRotationChangeOverLife) {
    ParticleSettings s = still(5000);
    // Starts above 1 on purpose: the fade counts from 1.5, while the image shows no more than 1.
    // After the 600 ms hold it loses 1 per second, so at 1000 ms it is 1.5 - 0.4 = 1.1, shown as
    // 1, and at 1500 ms it is 0.6.
    s.alphaStart = 1.5;
    s.fadeOutDelayMs = 600;
    s.alphaChange = -1;
    s.colorStart = {1, 0.5f, 0, 1};
    s.colorChange = {-0.5f, 0.25f, 0.1f, 0};
    s.scaleStart = 1;
    s.scaleChange = 0.5;
    s.rotationStart = 10;
    s.rotationChange = 90;
    system->newType("dot", s);
    system->newEmitter("e", 100, 100, 0);
    system->attach("e", "dot", 1, 1);
    system->start("e");

    struct Step {
        double untilMs;
        double alpha, red, green, blue, scale, rotation;
    };
    // Frame times are whole frames: 1000 ms is frame 60, 1500 ms frame 90.
    const Step steps[] = {{1000, 1.0, 0.5, 0.75, 0.1, 1.5, 100}, {1500, 0.6, 0.25, 0.875, 0.15, 1.75, 145}};
    // Each value is its start plus its change times the age in seconds. At 1.5 s red is 1 - 0.5 x
    // 1.5 = 0.25, the scale 1 + 0.5 x 1.5 = 1.75 and the rotation 10 + 90 x 1.5 = 145.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.untilMs);
        // The steps give absolute times and run takes a length, so the time already passed is
        // taken off.
        run(step.untilMs - eng->nowMs());
        ASSERT_EQ(shown().size(), 1u);
        const Image& image = *shown()[0];
        EXPECT_NEAR(image.alpha, step.alpha, 1e-6);
        EXPECT_NEAR(image.fill.r, step.red, 1e-6);
        EXPECT_NEAR(image.fill.g, step.green, 1e-6);
        EXPECT_NEAR(image.fill.b, step.blue, 1e-6);
        EXPECT_NEAR(image.xScale, step.scale, 1e-6);
        EXPECT_NEAR(image.rotation, step.rotation, 1e-6);
    }
    // The fade reaches 0 at 600 + 1500 ms, well before the life ends.
    run(2050 - eng->nowMs());
    // At 2050 ms the alpha is still 1.5 - 1.45 = 0.05, so the particle counts as live; 100 ms
    // later the fade has passed 0 and removed it, though its life is 5000 ms.
    EXPECT_EQ(system->liveParticles(), 1u);
    run(100);
    EXPECT_EQ(system->liveParticles(), 0u);
}

TEST_F(Particles, AlignedParticlesPointTheirTopAlongTheirPath) {
    ParticleSettings s = still();
    s.speed = 50;
    s.alignToMotion = true;
    // Directions count clockwise from up, and so does the image's rotation, so an aligned image
    // ends at the same 90 degrees.
    s.direction = 90;  // to the right
    system->newType("arrow", s);
    system->newEmitter("e", 100, 100, 0);
    system->attach("e", "arrow", 1, 1);
    system->start("e");
    run(100);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NEAR(shown()[0]->rotation, 90, 1e-9);
}

TEST_F(Particles, ParticlesOutsideTheScreenGoOnlyWhenTheTypeSaysSo) {
    struct Case {
        bool removeOutside;
        std::size_t expectLive;
    };
    // Both rows fly the same path: 200 ms at 1000 points per second takes the particle from x 20
    // to about -180. Only the setting decides whether it is still counted.
    for (const auto& c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.removeOutside);
        fresh();
        ParticleSettings s = still();
        s.speed = 1000;
        s.direction = 270;  // to the left, off the screen within a frame or two
        s.removeOutsideScreen = c.removeOutside;
        system->newType("dot", s);
        system->newEmitter("e", 20, 100, 0);
        system->attach("e", "dot", 1, 1);
        system->start("e");
        run(200);
        EXPECT_EQ(system->liveParticles(), c.expectLive);
    }
}

TEST_F(Particles, DiscEmissionScattersBirthsWithinTheRadius) {
    ParticleSettings s = still();
    s.shape = engine::EmissionShape::Disc;
    s.emissionRadius = 20;
    system->newType("dot", s);
    system->newEmitter("e", 160, 240, 0);
    // 1000 per second for 100 ms gives exactly 100 births, enough to show a spread.
    system->attach("e", "dot", 1000, 100);
    system->start("e");
    run(200);
    ASSERT_EQ(shown().size(), 100u);
    double farthest = 0;
    for (Image* image : shown())
        farthest = std::max(farthest, std::hypot(image->x - 160, image->y - 240));
    // The tiny allowance covers rounding when an offset is added to the centre and taken off again
    // here.
    EXPECT_LE(farthest, 20 + 1e-9);
    EXPECT_GT(farthest, 10);  // spread out, not all at the centre
}

TEST_F(Particles, ParticlesAreImagesInTheCallersLayerAndTakePartInItsOrder) {
    ParticleSettings s = still();
    s.width = s.height = 20;
    s.colorStart = {1, 0, 0, 1};
    system->newType("red", s);
    system->newEmitter("left", 80, 240, 0);
    system->newEmitter("right", 240, 240, 0);
    system->attach("left", "red", 1, 1);
    system->attach("right", "red", 1, 1);
    system->start("left");
    system->start("right");
    run(50);
    // A black card above the layer hides the right-hand particle only.
    eng->stage().newRect(240, 240, 40, 40)->fill = {0, 0, 0, 1};

    // Both pixels lie at the centres of 20-point particles, and the 40-point card covers the right
    // one fully. The colour limits are loose, so small differences in drawing do not matter.
    const engine::Rgba8 left = eng->readPixel(80, 240), right = eng->readPixel(240, 240);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.g, 50);
    EXPECT_LT(right.r, 50);
    for (Image* image : shown())
        EXPECT_EQ(image->parent(), layer.get());
}

TEST_F(Particles, ImagesArePooledSoRepeatedBurstsCreateNothingNew) {
    ParticleSettings s = still(200);
    system->newType("dot", s);
    system->newEmitter("e", 100, 100, 0);
    system->attach("e", "dot", 100, 100);  // 10 per burst, each gone after 200 ms
    system->start("e");
    run(400);
    // The last of the 10 is born at 90 ms and ends at 290, so at 400 ms every image is idle and
    // back in the pool.
    const std::size_t pooled = system->pooledImages();
    EXPECT_EQ(pooled, 10u);
    EXPECT_EQ(system->liveParticles(), 0u);
    // Each round waits until the burst before it has died out. Overlapping bursts would need more
    // than 10 images at once and make the pool grow.
    for (int burst = 0; burst < 20; ++burst) {
        system->start("e");
        run(400);
    }
    EXPECT_EQ(system->pooledImages(), pooled);
    // Idle images stay in the layer as hidden children, so the child count equals the pool while
    // shown, which skips hidden images, is empty.
    EXPECT_EQ(static_cast<std::size_t>(layer->numChildren()), pooled);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Particles, ALoopingEmitterStartsOverUntilStoppedAndAnAutoRemovedOneGoesAway) {
    system->newType("dot", still(50));
    system->newEmitter("loop", 0, 0, 0, {.loop = true});
    system->newEmitter("once", 0, 0, 0, {.autoRemove = true});
    system->attach("loop", "dot", 50, 100);
    system->attach("once", "dot", 50, 100);
    system->start("loop");
    system->start("once");
    // Long enough for the 100 ms emission to start over several times, and for the one-time
    // emitter to lose its last particle at about 130 ms and be removed.
    run(1000);
    EXPECT_TRUE(system->isActive("loop"));
    EXPECT_GT(system->liveParticles("loop"), 0u);
    EXPECT_EQ(system->emitter("once"), nullptr);
    // An emitter that removed itself is as unknown as one never made, so starting it is refused.
    EXPECT_FALSE(system->start("once"));

    system->stop("loop");
    // Particles live 50 ms, so 100 ms after the stop none is left and the emitter is idle.
    run(100);
    EXPECT_FALSE(system->isActive("loop"));
    // The freed name can be made again.
    EXPECT_TRUE(system->newEmitter("once", 0, 0, 0));
}

TEST_F(Particles, MistakesInSetUpAreRefusedAndLogged) {
    std::vector<std::string> lines;
    // The sink writes into a local list by reference, so the earlier sink has to be back in place
    // before this test returns.
    auto previous = engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    system->newType("dot", still());
    EXPECT_TRUE(system->newEmitter("e", 0, 0, 0));
    EXPECT_FALSE(system->newEmitter("e", 5, 5, 0));
    EXPECT_FALSE(system->attach("e", "nothing", 10, 10));
    EXPECT_FALSE(system->attach("nobody", "dot", 10, 10));
    EXPECT_FALSE(system->start("nobody"));
    engine::setLogSink(std::move(previous));
    // One line for each of the four refused calls; the two that succeed log nothing.
    EXPECT_EQ(lines.size(), 4u);
    // The refused second emitter asked for x 5, so 0 shows that the first one was left as it was.
    EXPECT_EQ(system->emitter("e")->x, 0);
}

TEST_F(Particles, ALayerRemovedWithItsScreenIsReplacedAtTheNextBurst) {
    system->newType("dot", still());
    system->newEmitter("e", 100, 100, 0);
    system->attach("e", "dot", 100, 50);
    system->start("e");
    run(100);
    ASSERT_GT(system->liveParticles(), 0u);

    // Takes the layer out from under live particles. The system has to notice it in update, drop
    // those particles and let the emitter go idle rather than wait out their 10 seconds.
    layer->removeSelf();
    run(50);
    EXPECT_EQ(system->liveParticles(), 0u);
    EXPECT_FALSE(system->isActive("e"));

    system->start("e");
    run(100);
    // 100 per second for 50 ms gives births at 0, 10 ... 40.
    EXPECT_EQ(system->liveParticles(), 5u);
    Handle<Group> own = system->layer();
    ASSERT_TRUE(own);
    // With the caller's layer gone, the system makes a group of its own directly on the stage. It
    // holds just the 5 images of this burst.
    EXPECT_EQ(own->parent(), &eng->stage());
    EXPECT_EQ(own->numChildren(), 5);
}

// Does without the fixture because its run calls update by hand. Here the updates must come from
// the listener that runEveryFrame installs, so time moves through the engine's advance alone.
TEST(ParticleFrames, RunEveryFrameUpdatesFromTheEnginesOwnLoopOnce) {
    Scratch scratch;
    engine::EngineConfig config;
    config.headless = true;
    config.resourceDir = scratch.path();
    config.documentsDir = scratch.path() / "docs";
    auto eng = Engine::create(config);
    ASSERT_TRUE(eng);
    ParticleSystem system(*eng);
    ParticleSettings s;
    s.image = "dot.png";
    s.speed = 60;
    s.lifeMs = 400;
    system.newType("dot", s);
    system.newEmitter("e", 100, 100, 0);
    system.attach("e", "dot", 1, 1);
    engine::ListenerHandle first = system.runEveryFrame();
    system.runEveryFrame();  // a second call adds no second update
    system.start("e");
    eng->advance(100);
    ASSERT_EQ(system.liveParticles(), 1u);
    // No setLayer call was made, so this is the group the system created for itself, and its first
    // child is the only particle.
    const Handle<Group> own = system.layer();
    ASSERT_TRUE(own);
    auto* image = dynamic_cast<Image*>(own->children().front().get());
    ASSERT_NE(image, nullptr);
    // The particle rises at 60 points per second: at a frame time of 100 ms it is at 100 - 6 = 94.
    EXPECT_NEAR(image->y, 100 - 60 * eng->frameTimeMs() / 1000, 1e-6);
    eng->advance(400);
    EXPECT_FALSE(system.isActive("e"));
    // The first handle still being active shows that the second call did not replace the listener.
    EXPECT_TRUE(first.active());
}

}  // namespace
