// The one context of a game run. It owns every game module, creating each the first time it is asked for, and
// the shared random generator; there are no process-wide singletons, so a test can build as many games as it
// likes. Modules reach the platform (display, time, audio, network) through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class Platform;
}

namespace wf {

// Uniform whole numbers 1..n from one generator that the whole game shares.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : engine_(seed) {}
    // A whole number from 1 to n; n below 1 gives 1.
    int random(int n);
    // A wobble drawn as random(n) - random(n), the game's usual jitter.
    int jitter(int n) { return random(n) - random(n); }
    void seed(std::uint32_t seed) { engine_.seed(seed); }

private:
    std::mt19937 engine_;
};

// Where the game reads its shipped files and keeps its own.
struct GamePaths {
    std::filesystem::path resources;
    std::filesystem::path documents;
};

class Game {
public:
    // A game on a platform; the platform must outlive the game.
    explicit Game(engine::Platform& platform);
    // A game without a platform, for rules and storage that need no display, sound or network.
    explicit Game(GamePaths paths);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // True when the game runs on a platform (display, time, audio, network).
    bool hasPlatform() const { return platform_ != nullptr; }
    // The platform; only for a game made on one.
    engine::Platform& platform();

    const GamePaths& paths() const { return paths_; }
    Random& random() { return random_; }

    // The module M, made on first use as M(Game&). Modules are destroyed in the reverse order of their making.
    template <class M>
    M& get() {
        auto it = modules_.find(std::type_index(typeid(M)));
        if (it != modules_.end()) return *static_cast<M*>(it->second);
        auto owned = std::make_unique<M>(*this);
        M* raw = owned.get();
        modules_.emplace(std::type_index(typeid(M)), raw);
        owners_.push_back(Owner{raw, [](void* p) { delete static_cast<M*>(p); }});
        owned.release();
        return *raw;
    }

    // The module M when it has been made already, else nullptr; for callers that must not make one.
    template <class M>
    M* find() {
        auto it = modules_.find(std::type_index(typeid(M)));
        return it == modules_.end() ? nullptr : static_cast<M*>(it->second);
    }

private:
    struct Owner {
        void* object;
        void (*destroy)(void*);
    };

    engine::Platform* platform_ = nullptr;
    GamePaths paths_;
    Random random_;
    std::unordered_map<std::type_index, void*> modules_;
    std::vector<Owner> owners_;
};

}  // namespace wf
