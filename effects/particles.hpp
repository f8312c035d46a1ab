// The particle service `particles`: short bursts of small images at a point of the screen (stars when a
// special piece goes, dust, berries, flakes, bricks, and pops in a candy's colour). Every burst kind keeps
// three emitters that are moved and started again, so a burst creates nothing; a burst that finds all three
// busy is dropped. Made by the game on first use (`game.get<particles>()`); from then on the particles move
// once every frame.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/particles/particles.hpp"

namespace engine {
class Engine;
class Group;
}  // namespace engine

namespace wf {

class Game;

class particles {
  public:
    // A burst kind and its pool of emitters, named by the kind and the digit 1, 2 or 3.
    struct BurstKind {
        const char* name;
        double rotation;
    };
    static constexpr std::array<BurstKind, 11> kKinds{{{"powerup", 0},
                                                       {"berry", 0},
                                                       {"flake", 30},
                                                       {"angeldust", 0},
                                                       {"bricks", 0},
                                                       {"popa", 0},
                                                       {"popb", 0},
                                                       {"popc", 0},
                                                       {"popd", 0},
                                                       {"pope", 0},
                                                       {"popf", 0}}};
    static constexpr int kPoolSize = 3;
    // Where every emitter waits between bursts: the middle of the content area.
    static constexpr double kHomeX = 160, kHomeY = 240;

    // Sets up the particle types, the 33 emitters and the per-frame update on the game's platform.
    explicit particles(Game& game);
    // The same on an engine and a particle system the caller owns; both must outlive the service.
    particles(engine::Engine& engine, engine::ParticleSystem& system);
    ~particles();
    particles(const particles&) = delete;
    particles& operator=(const particles&) = delete;

    // A burst of `kind` at content point (x, y) from the first of its three emitters that is idle; dropped
    // silently when all three are busy or the kind has no pool. The count plays no part.
    void spawnparticle(std::string_view kind, std::optional<double> count, double x, double y);

    // Hooks of the title scene, the how-to screen and the mode chooser. They show nothing; calling one makes
    // the service, which is what the screens rely on.
    void resumemainscreen() {}
    void pausemainscreen() {}
    void letitsnow() {}

    engine::ParticleSystem& system() { return system_; }

  private:
    void build();

    engine::Engine& engine_;
    engine::ParticleSystem& system_;
    engine::Handle<engine::Group> layer_;
    std::array<std::array<std::string, kPoolSize>, kKinds.size()> emitterNames_;
};

}  // namespace wf
