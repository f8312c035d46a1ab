// The particle service's bursts: the pools of three emitters per kind, which emitter a burst takes, bursts
// dropped when a pool is busy, and the per-frame update that runs from the service's first use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "effects/particles.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

namespace {

using engine::Image;

// The service on a headless engine whose resource folder is empty: images are missing (their log lines are
// kept aside), which changes nothing about where particles go.
class Bursts : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink goes in before the engine is made, so messages from its creation are kept too.
        // It captures the fixture, so it has to be replaced before the fixture ends.
        previousSink = engine::setLogSink([this](std::string_view line) { log.emplace_back(line); });
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("wf-bursts-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::create_directories(dir);
        eng = make();
        ASSERT_TRUE(eng);
        // The fixed seed makes the random part of each burst the same on every run.
        system = std::make_unique<engine::ParticleSystem>(*eng, 7);
        service = std::make_unique<wf::particles>(*eng, *system);
    }
    void TearDown() override {
        // Reverse order of construction: the service is built on the particle system and the
        // engine, and the system on the engine, so each goes before what it uses.
        service.reset();
        system.reset();
        eng.reset();
        engine::setLogSink(std::move(previousSink));
        std::error_code ec;
        // With an error code passed in, a folder that cannot be removed does not throw out of the
        // teardown.
        std::filesystem::remove_all(dir, ec);
    }

    // Returns a new engine and leaves the fixture's own alone, so a test can run further engines
    // beside it. They share the resource folder.
    std::unique_ptr<engine::Engine> make() const {
        engine::EngineConfig config;
        config.headless = true;
        config.resourceDir = dir;
        config.documentsDir = dir / "docs";
        return engine::Engine::create(config);
    }

    // Hidden children of the particle layer are skipped. The pointers belong to the layer, so
    // callers fetch a new list after advancing time.
    std::vector<Image*> shown() const {
        std::vector<Image*> out;
        for (const auto& child : system->layer()->children())
            if (child->isVisible)
                if (auto* image = dynamic_cast<Image*>(child.get())) out.push_back(image);
        return out;
    }
    bool active(const std::string& kind, int n) const { return system->isActive(kind + std::to_string(n)); }
    // Reads where the emitter stands, whether or not it is running. The name must be that of an
    // existing emitter, kind plus 1 to 3.
    engine::Point at(const std::string& kind, int n) const {
        const engine::Emitter* e = system->emitter(kind + std::to_string(n));
        return {e->x, e->y};
    }

    std::filesystem::path dir;
    std::vector<std::string> log;
    engine::LogSink previousSink;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::ParticleSystem> system;
    std::unique_ptr<wf::particles> service;
};

TEST_F(Bursts, EveryKindHasThreeIdleEmittersWaitingAtTheCentre) {
    for (const auto& kind : wf::particles::kKinds) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(testing::Message() << kind.name << n);
            const engine::Emitter* e = system->emitter(kind.name + std::to_string(n));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->x, 160);
            EXPECT_EQ(e->y, 240);
            // Flake emitters alone are turned while they wait.
            EXPECT_EQ(e->rotation, std::string(kind.name) == "flake" ? 30 : 0);
            EXPECT_FALSE(system->isActive(e->name));
        }
        // The missing fourth name shows that the pool ends at three.
        EXPECT_EQ(system->emitter(kind.name + std::string("4")), nullptr);
    }
    EXPECT_EQ(system->liveParticles(), 0u);
}

TEST_F(Bursts, EachKindThrowsItsOwnImagesInItsOwnNumbers) {
    struct Case {
        const char* kind;
        std::vector<std::string> images;
        std::size_t particles;  // once its emission is over
    };
    const Case cases[] = {
        {"powerup", {"effects/colored_stars.png"}, 30},
        {"berry", {"effects/berry.png"}, 30},
        {"flake", {"effects/flake.png"}, 10},
        {"angeldust", {"effects/berry.png"}, 10},
        {"bricks", {"effects/bricks2.png"}, 10},
        {"popa", {"effects/popa.png"}, 7},
        {"popd", {"effects/popd.png"}, 7},
        {"popf", {"effects/popf.png"}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind gets a fresh engine, system and service, so the images and counts below come
        // from one burst alone. Both functions therefore have to work more than once in a test.
        TearDown();
        SetUp();
        service->spawnparticle(c.kind, std::nullopt, 160, 240);
        // Late enough for the emission to be over and early enough that no particle has died, so
        // the live count equals the number thrown.
        eng->advance(310);
        EXPECT_FALSE(active(c.kind, 2));
        EXPECT_EQ(system->liveParticles(c.kind + std::string("1")), c.particles);
        std::vector<std::string> paths;
        for (Image* image : shown())
            if (std::find(paths.begin(), paths.end(), image->path()) == paths.end())
                paths.push_back(image->path());
        EXPECT_EQ(paths, c.images);
    }
}

TEST_F(Bursts, AFourthBurstWhileThreeAreRunningShowsNothing) {
    service->spawnparticle("powerup", std::nullopt, 40, 100);
    service->spawnparticle("powerup", std::nullopt, 120, 200);
    service->spawnparticle("powerup", std::nullopt, 200, 300);
    // All four places differ, so an emitter's position tells which burst it took. This last place
    // must turn up in none of them.
    service->spawnparticle("powerup", std::nullopt, 280, 400);
    EXPECT_EQ(at("powerup", 1), (engine::Point{40, 100}));
    EXPECT_EQ(at("powerup", 2), (engine::Point{120, 200}));
    EXPECT_EQ(at("powerup", 3), (engine::Point{200, 300}));

    eng->advance(50);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(active("powerup", n));
    // The nearest accepted burst is at 200, 300, about 128 points from the refused one. Its
    // particles would have to travel 88 points in 50 ms to come within 40.
    for (Image* image : shown())
        EXPECT_GT(std::hypot(image->x - 280, image->y - 400), 40);
    // Other kinds have pools of their own.
    service->spawnparticle("bricks", std::nullopt, 280, 400);
    EXPECT_TRUE(active("bricks", 1));
}

TEST_F(Bursts, TheFirstIdleEmitterInItsOrderTakesTheBurst) {
    // The first is idle again while the second still runs: the first takes the next burst.
    service->spawnparticle("berry", std::nullopt, 160, 240);
    // The gap staggers the two bursts, so the first emitter goes idle while the second is still
    // busy.
    eng->advance(400);
    service->spawnparticle("berry", std::nullopt, 160, 240);
    ASSERT_TRUE(active("berry", 2));
    int frames = 0;
    // The frame limit keeps an emitter that stays active from hanging the test; the assertion
    // after the loop then reports it.
    while (active("berry", 1) && frames++ < 600)
        eng->runFrame();
    ASSERT_FALSE(active("berry", 1));
    ASSERT_TRUE(active("berry", 2));
    service->spawnparticle("berry", std::nullopt, 30, 40);
    EXPECT_EQ(at("berry", 1), (engine::Point{30, 40}));
    // The third emitter stays idle because the first was free again.
    EXPECT_FALSE(active("berry", 3));

    // All three idle: the first again, not the next in turn.
    eng->advance(5000);
    ASSERT_FALSE(active("berry", 1) || active("berry", 2) || active("berry", 3));
    service->spawnparticle("berry", std::nullopt, 90, 80);
    EXPECT_EQ(at("berry", 1), (engine::Point{90, 80}));
    EXPECT_TRUE(active("berry", 1));
    EXPECT_FALSE(active("berry", 2));
    EXPECT_FALSE(active("berry", 3));
}

TEST_F(Bursts, APowerupThrowsGreenAndRedStarsFromTheSamePoint) {
    service->spawnparticle("powerup", std::nullopt, 100, 150);
    // After a single frame the stars have hardly left the burst's point, so a distance of 8 is
    // enough to show that both colours start there.
    eng->runFrame();
    int green = 0, red = 0;
    for (Image* image : shown()) {
        EXPECT_LT(std::hypot(image->x - 100, image->y - 150), 8);
        // The two conditions exclude each other, as red cannot be both below 0.5 and above 0.7. No
        // star is counted twice, and the sum below shows that none has a third colour.
        if (image->fill.g > 0.5f && image->fill.r < 0.5f) ++green;
        if (image->fill.r > 0.7f && image->fill.g < 0.1f) ++red;
    }
    EXPECT_GT(green, 0);
    EXPECT_EQ(green, red);
    EXPECT_EQ(static_cast<std::size_t>(green + red), shown().size());
}

TEST_F(Bursts, TheCountPlaysNoPart) {
    // The same seed on two engines: with and without a count the particles go exactly the same way.
    auto placements = [&](std::optional<double> count) {
        auto e = make();
        engine::ParticleSystem s(*e, 11);
        wf::particles p(*e, s);
        p.spawnparticle("angeldust", count, 70, 90);
        e->advance(300);
        std::vector<std::pair<double, double>> out;
        for (const auto& child : s.layer()->children())
            if (child->isVisible) out.emplace_back(child->x, child->y);
        return out;
    };
    const auto without = placements(std::nullopt);
    EXPECT_EQ(without.size(), 10u);
    // Positions are compared exactly, which works because seed, place and time are all equal. A
    // count of 3 still gives the 10 particles found without one.
    EXPECT_EQ(placements(3), without);
}

TEST_F(Bursts, ParticlesMoveOnEveryFrameAndShowAboveScreensBuiltLater) {
    // A screen made after the service's first use; its group lies above the particle layer until a burst.
    auto screen = eng->stage().newGroup();
    screen->newRect(160, 240, 320, 480);
    service->spawnparticle("bricks", std::nullopt, 160, 100);
    // Checked before any frame runs, so it is the burst itself that brings the layer to the top.
    // The last child of the stage is drawn above the others.
    EXPECT_EQ(eng->stage().children().back().get(), system->layer().get());

    eng->advance(100);
    ASSERT_FALSE(shown().empty());
    double lowest = 0;
    for (Image* image : shown())
        lowest = std::max(lowest, image->y);
    eng->advance(300);
    double lowestLater = 0;
    for (Image* image : shown())
        lowestLater = std::max(lowestLater, image->y);
    EXPECT_GT(lowestLater, lowest + 20);  // bricks fall
    // 1900 ms after the burst in all, by which time the particles are dead and the emitter is idle
    // again.
    eng->advance(1500);
    EXPECT_EQ(system->liveParticles(), 0u);
    EXPECT_FALSE(active("bricks", 1));
}

TEST_F(Bursts, KindsWithoutAPoolAndTheScreenHooksShowNothing) {
    // Kinds have to match in full: "pop" is only the beginning of real kinds, and "powerup1" is
    // the name of an emitter, not of a kind.
    for (const char* kind : {"ball", "icecube", "", "pop", "popg", "powerup1"}) {
        SCOPED_TRACE(kind);
        service->spawnparticle(kind, 1, 100, 100);
    }
    service->letitsnow();
    service->pausemainscreen();
    service->resumemainscreen();
    eng->advance(100);
    EXPECT_EQ(system->liveParticles(), 0u);
    for (const auto& kind : wf::particles::kKinds)
        for (int n = 1; n <= 3; ++n)
            EXPECT_FALSE(active(kind.name, n));
    // Missing images would leave lines in the log, so an empty log also shows that none of these
    // calls tried to load one.
    EXPECT_TRUE(log.empty());
}

TEST(BurstService, AScreenHookMakesTheServiceOnTheGamesPlatformAndTheGameTakesItDown) {
    std::vector<std::string> log;
    auto previous = engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    const auto root = std::filesystem::temp_directory_path() / ("wf-bursts-game-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "res");
    engine::PlatformOptions options;
    options.headless = true;
    options.resources = root / "res";
    options.documents = root / "docs";
    auto platform = engine::Platform::create(options);
    ASSERT_TRUE(platform);
    engine::Engine& eng = platform->engine();
    // Counted before the game exists, to compare with once it is gone.
    const int before = eng.stage().numChildren();
    {
        wf::Game game(*platform);
        // Looking the service up does not create it; the get on the next line does.
        EXPECT_EQ(game.find<wf::particles>(), nullptr);
        // A hook that shows nothing itself is still a first use, so the emitters are ready
        // afterwards.
        game.get<wf::particles>().resumemainscreen();
        wf::particles* service = game.find<wf::particles>();
        ASSERT_NE(service, nullptr);
        EXPECT_NE(service->system().emitter("popf3"), nullptr);

        service->spawnparticle("flake", std::nullopt, 100, 100);
        eng.advance(200);
        EXPECT_GT(service->system().liveParticles(), 0u);
        eng.advance(3000);
        EXPECT_EQ(service->system().liveParticles(), 0u);
        EXPECT_FALSE(service->system().isActive("flake1"));
    }
    // The service's layer and its per-frame update went with the game.
    EXPECT_EQ(eng.stage().numChildren(), before);
    // Frames run once more without the game. A per-frame update left registered would now be
    // called on a destroyed service.
    eng.advance(100);
    // The platform goes while the local sink is still in place, so anything it logs on the way out
    // lands in the local list. The sink is put back before that list goes out of scope.
    platform.reset();
    engine::setLogSink(std::move(previous));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
