#include "app/game.hpp"

#include <cassert>

namespace wf {

int Random::random(int n) {
    if (n <= 1) return 1;
    std::uniform_int_distribution<int> pick(1, n);
    return pick(engine_);
}

Game::Game(GamePaths paths) : paths_(std::move(paths)) {}

Game::~Game() {
    // Later modules may hold references to earlier ones; tear down newest first.
    for (auto it = owners_.rbegin(); it != owners_.rend(); ++it) it->destroy(it->object);
}

engine::Platform& Game::platform() {
    assert(platform_ && "this game was made without a platform");
    return *platform_;
}

}  // namespace wf
