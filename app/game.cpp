#include "app/game.hpp"

#include <cassert>
#include <chrono>

#include "engine/platform/platform.hpp"

namespace wf {

int Random::random(int n) {
    if (n <= 1) return 1;
    std::uniform_int_distribution<int> pick(1, n);
    return pick(engine_);
}

namespace {

// Headless runs repeat exactly, so they start from a fixed seed unless one is given; a real run is seeded
// from the clock.
std::uint32_t startSeed(const engine::Platform& platform) {
    if (platform.options().seed != 0) return platform.options().seed;
    if (platform.headless()) return 1;
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

Game::Game(engine::Platform& platform)
    : platform_(&platform),
      paths_{platform.engine().resourceDir(), platform.engine().documentsDir()},
      random_(startSeed(platform)) {}

Game::Game(GamePaths paths) : paths_(std::move(paths)) {}

Game::~Game() {
    // Later modules may hold references to earlier ones; tear down newest first.
    for (auto it = owners_.rbegin(); it != owners_.rend(); ++it)
        it->destroy(it->object);
}

engine::Platform& Game::platform() {
    assert(platform_ && "this game was made without a platform");
    return *platform_;
}

}  // namespace wf
