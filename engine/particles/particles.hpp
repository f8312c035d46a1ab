// Particle bursts drawn with the display tree: named particle types (an image and how its particles move,
// turn, fade and change colour over their life), named emitters that send particles of the types attached to
// them, and one update per display frame that moves every particle. Particles are images in a group the
// caller chooses, so they take part in the tree's z-order. Particle records and their images are pooled: once
// the pool has grown to the largest number of particles alive at once, bursts create nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/display.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/timer.hpp"

namespace engine {

class Engine;

// Additive particles add their light to what is under them, so sparks and dust glow.
enum class ParticleBlend { Normal, Additive };

// Where in the emitter a particle is born.
enum class EmissionShape {
    Point,  // at the emitter's position
    Disc,   // anywhere (uniformly) inside a circle of emissionRadius around it
};

// How the particles of one type look and move. Angles are degrees, clockwise on screen, 0 pointing up; speeds
// are content points per second. Every member has a default, so designated initializers may leave any out.
struct ParticleSettings {
    std::string image;               // path in the resource folder
    double width = 16, height = 16;  // points, at scale 1
    double lifeMs = 1000;            // a particle is gone this long after its birth at the latest

    double speed = 100;          // at birth
    double speedChange = 0;      // added to the speed every 1/60 s; the speed never drops below 0
    double direction = 0;        // added to the emitter's rotation
    double directionSpread = 0;  // the direction varies by up to half of this either way (360: any)
    double weight = 0;           // gravity: each unit pulls down at kGravityPerWeight points/s^2

    double alphaStart = 1;      // above 1 draws opaque and stays opaque for longer once the fade starts
    double fadeOutDelayMs = 0;  // the alpha starts changing this long after birth
    double alphaChange = 0;     // per second, from then on; the particle is gone once it reaches 0

    double scaleStart = 1;
    double scaleChange = 0;  // per second; the particle is gone once the scale reaches 0

    bool alignToMotion = false;  // turned along its path (rotationStart is added as an offset)
    double rotationStart = 0;
    double rotationSpread = 0;  // a random 0..spread is added to the start rotation
    double rotationChange = 0;  // per second (ignored when aligned to the motion)

    Color colorStart{1, 1, 1, 1};   // tints the image
    Color colorChange{0, 0, 0, 0};  // per second on red, green and blue, each kept within 0..1

    EmissionShape shape = EmissionShape::Point;
    double emissionRadius = 0;

    ParticleBlend blend = ParticleBlend::Normal;
    bool removeOutsideScreen = false;  // gone once it is wholly outside the 320x480 content area
};

// Points per second squared that one unit of weight adds to a particle's fall.
inline constexpr double kGravityPerWeight = 250;

// The switches an emitter is made with; all off gives an emitter that sends one burst per start and stays.
struct EmitterSettings {
    bool loop = false;        // starts its emission again each time it ends, until stopped
    bool autoRemove = false;  // removed (name and all) once its burst is over and its particles are gone
};

// An emitter the caller may move and turn between bursts. Particles already out keep going where they were
// sent; those born later leave from the new place.
struct Emitter {
    std::string name;
    double x = 0, y = 0;  // in the particle layer's coordinates
    double rotation = 0;  // degrees; turns the direction of every attached type
};

class ParticleSystem {
  public:
    // A particle system on an engine that must outlive it. Nothing moves until update() is called (or
    // runEveryFrame() makes the engine call it).
    explicit ParticleSystem(Engine& engine, std::uint32_t seed = 1);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The group particles are drawn in. Without one (or once it has been removed) the system makes its own
    // group on top of the stage at the next particle. Particles alive in an earlier layer are dropped.
    void setLayer(Handle<Group> layer);
    Handle<Group> layer() const { return layer_; }

    // Makes or replaces a particle type. Replacing one drops its particles that are alive.
    void newType(const std::string& name, const ParticleSettings& settings);
    bool hasType(const std::string& name) const;

    // Makes an emitter at (x, y) with a rotation; false (logged) when the name is taken.
    bool newEmitter(const std::string& name, double x, double y, double rotation,
                    EmitterSettings settings = {});
    // Sends `rate` particles per second of a type from the emitter for `durationMs` (0: until the emitter is
    // stopped), starting `delayMs` after each start. False (logged) when the emitter or the type is unknown.
    bool attach(const std::string& emitter, const std::string& type, double rate, double durationMs,
                double delayMs = 0);
    // Takes an emitter out at once, with its particles; false when there is none by that name.
    bool removeEmitter(const std::string& name);

    // The emitter by name, to move or turn it; nullptr when there is none. Valid until that emitter is
    // removed.
    Emitter* emitter(const std::string& name);
    // Begins a burst: every attached type emits again from the start, after its delay. Particles still out
    // from an earlier burst keep going. False (logged) when there is no such emitter.
    bool start(const std::string& name);
    // Ends the emission (a looping one too); its particles live out their lives.
    void stop(const std::string& name);
    // True from a start until its emission is over and its last particle gone; false for an unknown name.
    bool isActive(const std::string& name) const;

    // Moves the system on to the engine's current frame time: births the particles due since the last update,
    // moves, turns, fades and tints every particle, and takes out the ones whose life is over. Call once a
    // frame.
    void update();
    // Registers update() as a per-frame listener of the engine (once; later calls return the same listener).
    ListenerHandle runEveryFrame();

    // Particles alive now, over every emitter.
    std::size_t liveParticles() const { return live_.size(); }
    // Particles alive now that came from one emitter.
    std::size_t liveParticles(const std::string& emitter) const;
    // Images the system has made and keeps for reuse (shown or not); it grows only to the peak of live
    // particles.
    std::size_t pooledImages() const;

  private:
    struct Attachment {
        int type = -1;
        double rate = 0, durationMs = 0, delayMs = 0;
        std::int64_t emitted = 0;  // particles sent in the current burst
    };
    struct EmitterState {
        Emitter emitter;
        EmitterSettings settings;
        std::vector<Attachment> attachments;
        bool emitting = false;
        bool started = false;
        double startedMs = 0;
        std::size_t live = 0;
        bool removed = false;
    };
    struct TypeState {
        std::string name;
        ParticleSettings settings;
        std::vector<Handle<Image>> images;  // every image made for this type
        std::vector<int> freeImages;        // indices into images that no particle shows
    };
    struct Particle {
        int type = -1, emitter = -1, image = -1;
        double bornMs = 0, ageMs = 0;
        double x = 0, y = 0;
        double dirX = 0, dirY = 0, speed = 0, fall = 0;
        double rotation = 0;
        bool dead = false;
    };

    int findEmitter(const std::string& name) const;
    bool emissionOver(const EmitterState& e, double nowMs) const;
    void emitDue(int emitterIndex, double nowMs);
    void spawn(int emitterIndex, int typeIndex, double bornMs);
    // Advances one particle by dtMs and refreshes its image; false once it is gone.
    bool step(Particle& p, double dtMs, const Affine& toContent);
    void release(Particle& p);
    void dropParticles(int emitterIndex, int typeIndex);
    void dropAllImages();
    bool ensureLayer();
    double uniform(double lo, double hi);

    Engine& engine_;
    std::mt19937 random_;
    Handle<Group> layer_;
    bool ownLayer_ = false;
    std::vector<TypeState> types_;
    std::unordered_map<std::string, int> typeIndex_;
    // Removed emitters leave their slot (with no particles) for the next new one, so indices and Emitter
    // pointers hold while their emitter exists.
    std::deque<EmitterState> emitters_;
    std::unordered_map<std::string, int> emitterIndex_;
    std::vector<Particle> live_;
    double lastUpdateMs_ = 0;
    bool updated_ = false;
    ListenerHandle frameListener_;
};

}  // namespace engine
