/*
 * Plays short particle bursts from a fixed pool of named emitters in the platform's particle
 * system. Construction puts a layer on the stage, registers the particle types, then makes the
 * emitters of each kind and attaches types to them by name, so the types have to come first. After
 * that, spawnparticle looks for an idle emitter of the requested kind, moves it into place and
 * starts it. The stored emitter names tie these steps together, and the destructor uses them to
 * take the emitters off the system again.
 */
#include "effects/particles.hpp"

#include "app/game.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

namespace {

using engine::ParticleBlend;
using engine::ParticleSettings;

// What every burst shares: particles thrown all round, drawn opaque for a while (alpha starts above 1), then
// faded out over a second.
ParticleSettings burst(const char* image, double size, double speed, double speedChange, double fadeDelayMs,
                       bool aligned, double weight, double lifeMs) {
    ParticleSettings s;
    s.image = image;
    s.width = s.height = size;
    s.speed = speed;
    s.speedChange = speedChange;
    s.fadeOutDelayMs = fadeDelayMs;
    s.alignToMotion = aligned;
    s.weight = weight;
    s.lifeMs = lifeMs;
    s.directionSpread = 360;
    // Falling by 1 a second, 1.5 needs half a second to drop to full opacity and one more to reach
    // 0.
    s.alphaStart = 1.5;
    s.alphaChange = -1;
    return s;
}

// The names given here are the ones attachedTo returns, so a type renamed in one place must be
// renamed in the other.
void makeTypes(engine::ParticleSystem& system) {
    ParticleSettings sparks = burst("effects/colored_stars.png", 40, 350, -2, 600, true, 0, 2000);
    sparks.blend = ParticleBlend::Additive;
    sparks.colorStart = {0.45f, 0.65f, 0.11f, 1};
    // The fourth component stays 0, which leaves fading to the alpha settings from burst.
    sparks.colorChange = {-0.29f, -0.29f, -0.29f, 0};
    sparks.removeOutsideScreen = true;
    system.newType("sparks", sparks);
    // Only the starting colour differs; blend, colour change and removal off screen carry over
    // from the green sparks.
    sparks.colorStart = {0.8f, 0, 0, 1};
    system.newType("sparksred", sparks);

    ParticleSettings berry = burst("effects/berry.png", 8, 350, -2, 1000, true, 0.5, 1000);
    berry.removeOutsideScreen = true;
    system.newType("berry", berry);

    ParticleSettings dust = burst("effects/berry.png", 8, 350, -2, 1000, false, 0.2, 2000);
    dust.blend = ParticleBlend::Additive;
    dust.rotationSpread = 360;
    dust.rotationChange = 100;
    dust.colorStart = {1, 1, 0.11f, 1};
    // Green falls much faster than red, so the yellow dust turns reddish as it ages.
    dust.colorChange = {-0.19f, -0.9f, -0.9f, 0};
    system.newType("angeldust", dust);

    // Flakes start spread over a disc and move at 10 instead of 350, so they drift where the
    // others shoot out.
    ParticleSettings flake = burst("effects/flake.png", 8, 10, -2, 1000, false, 0.7, 2000);
    flake.rotationStart = 1;
    flake.rotationSpread = 1;
    flake.rotationChange = 20;
    flake.shape = engine::EmissionShape::Disc;
    flake.emissionRadius = 20;
    flake.removeOutsideScreen = true;
    system.newType("flake", flake);

    ParticleSettings bricks = burst("effects/bricks2.png", 30, 100, -1, 1000, true, 1, 1000);
    bricks.removeOutsideScreen = true;
    system.newType("bricks", bricks);

    for (char letter = 'a'; letter <= 'f'; ++letter) {
        const std::string image = std::string("effects/pop") + letter + ".png";
        ParticleSettings pop = burst(image.c_str(), 20, 350, -2, 1000, true, 0.5, 1000);
        pop.removeOutsideScreen = true;
        system.newType(std::string("balloon_pop") + letter, pop);
    }
}

struct Attached {
    const char* type;
    double rate, durationMs, delayMs;
};

// The types each kind's emitters send, in the order of particles::kKinds.
std::vector<Attached> attachedTo(std::string_view kind) {
    if (kind == "powerup") return {{"sparks", 75, 200, 0}, {"sparksred", 75, 200, 0}};
    if (kind == "berry") return {{"berry", 100, 300, 0}};
    if (kind == "flake") return {{"flake", 50, 200, 0}};
    if (kind == "angeldust") return {{"angeldust", 50, 200, 0}};
    if (kind == "bricks") return {{"bricks", 50, 200, 0}};
    static const char* const pops[] = {"balloon_popa", "balloon_popb", "balloon_popc",
                                       "balloon_popd", "balloon_pope", "balloon_popf"};
    // The length test guards kind[3], and the letter range keeps the index within the table:
    // "popc" gives 2, "balloon_popc".
    if (kind.size() == 4 && kind.starts_with("pop") && kind[3] >= 'a' && kind[3] <= 'f')
        return {{pops[kind[3] - 'a'], 45, 150, 0}};
    // An unknown kind attaches nothing, so its emitter exists but sends no particles.
    return {};
}

}  // namespace

particles::particles(Game& game) : particles(game.platform().engine(), game.platform().particles()) {}

particles::particles(engine::Engine& engine, engine::ParticleSystem& system)
    : engine_(engine), system_(system) {
    build();
}

particles::~particles() {
    // The system outlives the game on its platform: take this game's emitters and layer back off it.
    for (const auto& pool : emitterNames_)
        for (const auto& name : pool)
            if (!name.empty()) system_.removeEmitter(name);
    // The stage may have dropped the layer already, hence the test.
    if (layer_) layer_->removeSelf();
}

void particles::build() {
    layer_ = engine_.stage().newGroup();
    layer_->name = "particles";
    system_.setLayer(layer_);

    makeTypes(system_);
    for (int n = 1; n <= kPoolSize; ++n) {
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            const BurstKind& kind = kKinds[k];
            std::string& name = emitterNames_[k][static_cast<std::size_t>(n - 1)];
            // Slot n - 1 gets the kind's name plus n, such as "berry1" in slot 0. The suffix is a
            // digit only while n is at most 9.
            name = std::string(kind.name) + static_cast<char>('0' + n);
            system_.newEmitter(name, kHomeX, kHomeY, kind.rotation);
            for (const Attached& a : attachedTo(kind.name))
                system_.attach(name, a.type, a.rate, a.durationMs, a.delayMs);
        }
    }
    // From the first use on, particles move on every frame, in menus and levels alike.
    system_.runEveryFrame();
}

// How many particles fly is settled by the rates and durations in attachedTo. An unknown kind does
// nothing.
void particles::spawnparticle(std::string_view kind, std::optional<double> /*count*/, double x, double y) {
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (kind != kKinds[k].name) continue;
        for (const std::string& name : emitterNames_[k]) {
            // A running emitter is passed over, since moving it would shift a burst still being
            // sent.
            if (system_.isActive(name)) continue;
            engine::Emitter* emitter = system_.emitter(name);
            emitter->x = x;
            emitter->y = y;
            // Screens built after the first burst sit above the layer; bursts show over the board and its
            // HUD.
            if (engine::Handle<engine::Group> layer = system_.layer()) layer->toFront();
            system_.start(name);
            return;
        }
        // Every emitter of this kind is busy, so the new burst is dropped.
        return;
    }
}

}  // namespace wf
