/*
 * Emits, moves and retires particles, each drawn as an image in one layer. Every update first
 * steps the particles already out, then lets each running emitter send those that have fallen due,
 * and last removes finished emitters that asked for it. Particles refer to their emitter, type and
 * image by index, so emitter slots are marked and reused rather than erased. Images are hidden and
 * pooled per type when a particle ends, and are removed only when the type is redefined or the
 * layer changes or goes.
 */
#include "engine/particles/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// Speed changes are stated per 1/60 s so that a type reads the same whatever the frame rate.
constexpr double kChangeSteps = 60.0;

// How many particles a rate sends within a duration: one at the start and one every 1000/rate ms before its
// end.
std::int64_t burstCount(double rate, double durationMs) {
    if (rate <= 0) return 0;
    if (durationMs <= 0) return -1;  // until stopped
    // Rate 10 for 1000 ms gives 10, sent at 0 to 900 ms; for 1050 ms it gives 11, the last at 1000
    // ms. The small subtraction keeps a product that rounding put just above a whole number from
    // adding one more.
    return static_cast<std::int64_t>(std::ceil(rate * durationMs / 1000.0 - 1e-9));
}

float clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace

ParticleSystem::ParticleSystem(Engine& engine, std::uint32_t seed) : engine_(engine), random_(seed) {}

// The listener goes first because its function holds `this`. Removing a layer made here takes the
// images along; in a caller's layer only the images are removed and the layer stays.
ParticleSystem::~ParticleSystem() {
    frameListener_.remove();
    if (ownLayer_ && layer_) {
        layer_->removeSelf();
    } else {
        dropAllImages();
    }
}

// Images belong to the layer they were made in, so a change ends all live particles and empties
// the pools. A layer made here is removed, while one given by a caller is left standing.
void ParticleSystem::setLayer(Handle<Group> layer) {
    if (layer == layer_) return;
    dropAllImages();
    if (ownLayer_ && layer_) layer_->removeSelf();
    layer_ = std::move(layer);
    ownLayer_ = false;
}

bool ParticleSystem::ensureLayer() {
    if (layer_) return true;
    // The layer went away with its screen; its images went with it.
    dropAllImages();
    layer_ = engine_.stage().newGroup();
    ownLayer_ = true;
    return static_cast<bool>(layer_);
}

// Clears particles and pools together, because a particle's image index and the free lists mean
// nothing once the image lists are empty. Emitters keep emitting; only their live counts go down.
void ParticleSystem::dropAllImages() {
    for (Particle& p : live_) {
        EmitterState& e = emitters_[static_cast<std::size_t>(p.emitter)];
        if (e.live > 0) --e.live;
    }
    live_.clear();
    for (TypeState& t : types_) {
        for (const Handle<Image>& image : t.images)
            if (image) image->removeSelf();
        t.images.clear();
        t.freeImages.clear();
    }
}

void ParticleSystem::newType(const std::string& name, const ParticleSettings& settings) {
    auto found = typeIndex_.find(name);
    if (found == typeIndex_.end()) {
        typeIndex_.emplace(name, static_cast<int>(types_.size()));
        types_.push_back(TypeState{name, settings, {}, {}});
        return;
    }
    // The type keeps its index, so emitters it is attached to use the new settings from their next
    // particle. Its live particles go first, as releasing them needs the old image list; the
    // images go too, since picture, size and blend mode are set only when an image is made.
    int index = found->second;
    for (std::size_t i = 0; i < emitters_.size(); ++i)
        dropParticles(static_cast<int>(i), index);
    TypeState& t = types_[static_cast<std::size_t>(index)];
    for (const Handle<Image>& image : t.images)
        if (image) image->removeSelf();
    t.images.clear();
    t.freeImages.clear();
    t.settings = settings;
}

bool ParticleSystem::hasType(const std::string& name) const {
    return typeIndex_.contains(name);
}

int ParticleSystem::findEmitter(const std::string& name) const {
    auto found = emitterIndex_.find(name);
    return found == emitterIndex_.end() ? -1 : found->second;
}

bool ParticleSystem::newEmitter(const std::string& name, double x, double y, double rotation,
                                EmitterSettings settings) {
    if (findEmitter(name) >= 0) {
        logLine("particles: emitter " + name + " exists already");
        return false;
    }
    EmitterState state;
    state.emitter = Emitter{name, x, y, rotation};
    state.settings = settings;
    int index = -1;
    // Takes the first slot left by a removed emitter. Removal dropped that emitter's particles, so
    // none can be counted towards the new one.
    for (std::size_t i = 0; i < emitters_.size(); ++i) {
        if (emitters_[i].removed) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        index = static_cast<int>(emitters_.size());
        emitters_.push_back(std::move(state));
    } else {
        emitters_[static_cast<std::size_t>(index)] = std::move(state);
    }
    emitterIndex_.emplace(name, index);
    return true;
}

bool ParticleSystem::attach(const std::string& emitter, const std::string& type, double rate,
                            double durationMs, double delayMs) {
    int e = findEmitter(emitter);
    auto t = typeIndex_.find(type);
    if (e < 0 || t == typeIndex_.end()) {
        logLine("particles: cannot attach type " + type + " to emitter " + emitter);
        return false;
    }
    // Birth times count from the emitter's start plus the delay, not from this call, also when the
    // emitter is already running.
    emitters_[static_cast<std::size_t>(e)].attachments.push_back(
        Attachment{t->second, rate, durationMs, delayMs, 0});
    return true;
}

bool ParticleSystem::removeEmitter(const std::string& name) {
    int e = findEmitter(name);
    if (e < 0) return false;
    // Particles go before the slot is reset, because releasing them lowers the live count kept in
    // it. They vanish at once, unlike after stop().
    for (std::size_t t = 0; t < types_.size(); ++t)
        dropParticles(e, static_cast<int>(t));
    // The name may be the emitter's own, which the reset below clears.
    emitterIndex_.erase(std::string(name));
    EmitterState& state = emitters_[static_cast<std::size_t>(e)];
    state = EmitterState{};
    state.removed = true;
    return true;
}

// Points into the slot itself: a changed position or rotation applies to particles born
// afterwards. After removal the slot may serve another emitter, so the pointer must not be kept
// past that.
Emitter* ParticleSystem::emitter(const std::string& name) {
    int e = findEmitter(name);
    return e < 0 ? nullptr : &emitters_[static_cast<std::size_t>(e)].emitter;
}

// Starting a running emitter begins its schedule again from this frame; particles already out live
// on. The started flag keeps automatic removal away from an emitter that was set up but not yet
// started.
bool ParticleSystem::start(const std::string& name) {
    int e = findEmitter(name);
    if (e < 0) {
        logLine("particles: no emitter " + name);
        return false;
    }
    EmitterState& state = emitters_[static_cast<std::size_t>(e)];
    state.emitting = true;
    state.started = true;
    state.startedMs = engine_.frameTimeMs();
    for (Attachment& a : state.attachments)
        a.emitted = 0;
    return true;
}

// Ends emission only; particles already out finish their lives, and isActive() stays true until
// the last is gone.
void ParticleSystem::stop(const std::string& name) {
    int e = findEmitter(name);
    if (e >= 0) emitters_[static_cast<std::size_t>(e)].emitting = false;
}

bool ParticleSystem::isActive(const std::string& name) const {
    int e = findEmitter(name);
    if (e < 0) return false;
    const EmitterState& state = emitters_[static_cast<std::size_t>(e)];
    return state.emitting || state.live > 0;
}

std::size_t ParticleSystem::liveParticles(const std::string& emitter) const {
    int e = findEmitter(emitter);
    return e < 0 ? 0 : emitters_[static_cast<std::size_t>(e)].live;
}

std::size_t ParticleSystem::pooledImages() const {
    std::size_t n = 0;
    for (const TypeState& t : types_)
        n += t.images.size();
    return n;
}

// An empty or reversed range gives `lo` without drawing a number, so a spread of zero means a
// fixed value.
double ParticleSystem::uniform(double lo, double hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<double>(lo, hi)(random_);
}

// Repeated calls return the same listener while it is active, so update() is not registered twice.
ListenerHandle ParticleSystem::runEveryFrame() {
    if (!frameListener_.active()) frameListener_ = engine_.addFrameListener([this](double) { update(); });
    return frameListener_;
}

void ParticleSystem::update() {
    const double now = engine_.frameTimeMs();
    // The first update has no earlier time to measure from and moves nothing; a clock that steps
    // back counts as no time.
    const double dt = updated_ ? std::max(0.0, now - lastUpdateMs_) : 0.0;
    lastUpdateMs_ = now;
    updated_ = true;

    if (!layer_ && !live_.empty()) dropAllImages();
    const Affine toContent = layer_ ? layer_->contentTransform() : Affine{};

    // The particles already out move first; those born during this frame are moved only by their own age.
    for (std::size_t i = 0; i < live_.size();) {
        if (step(live_[i], dt, toContent)) {
            ++i;
            continue;
        }
        // The last particle fills the gap, so `i` stays put and that one is stepped next. Order in
        // the list is not kept.
        release(live_[i]);
        live_[i] = live_.back();
        live_.pop_back();
    }

    for (std::size_t e = 0; e < emitters_.size(); ++e) {
        EmitterState& state = emitters_[e];
        if (state.removed) continue;
        if (state.emitting) emitDue(static_cast<int>(e), now);
        if (state.settings.autoRemove && !state.emitting && state.live == 0 && state.started)
            removeEmitter(state.emitter.name);
    }
}

// Particle n of an attachment is due at start + delay + n * gap, so a late frame catches up. With
// rate 20 (gap 50 ms) and a start at 1000, a frame at 1120 sends those born at 1000, 1050 and
// 1100. The outer loop runs again only when a looping emitter has finished a round that ended by
// now.
void ParticleSystem::emitDue(int emitterIndex, double nowMs) {
    EmitterState& state = emitters_[static_cast<std::size_t>(emitterIndex)];
    for (;;) {
        bool allDone = true;
        double cycleMs = 0;
        for (Attachment& a : state.attachments) {
            const std::int64_t total = burstCount(a.rate, a.durationMs);
            cycleMs = std::max(cycleMs, a.delayMs + a.durationMs);
            // Also keeps a rate of zero or less away from the division below.
            if (total == 0) continue;
            const double first = state.startedMs + a.delayMs;
            const double gap = 1000.0 / a.rate;
            while ((total < 0 || a.emitted < total) &&
                   first + static_cast<double>(a.emitted) * gap <= nowMs) {
                const double born = first + static_cast<double>(a.emitted) * gap;
                ++a.emitted;
                spawn(emitterIndex, a.type, born);
                if (!state.emitting) return;  // the layer could not be made
            }
            if (total < 0 || a.emitted < total) allDone = false;
        }
        if (!allDone) return;
        // A cycle of no length would restart forever at the same moment, so the emitter stops even
        // when set to loop. An attachment without an end never lets control get here.
        if (!state.settings.loop || cycleMs <= 0) {
            state.emitting = false;
            return;
        }
        // A looping emitter begins its next round where the last one was due to end, so the rhythm holds.
        state.startedMs += cycleMs;
        for (Attachment& a : state.attachments)
            a.emitted = 0;
        if (state.startedMs > nowMs) return;
    }
}

void ParticleSystem::spawn(int emitterIndex, int typeIndex, double bornMs) {
    EmitterState& state = emitters_[static_cast<std::size_t>(emitterIndex)];
    TypeState& type = types_[static_cast<std::size_t>(typeIndex)];
    const ParticleSettings& s = type.settings;
    const double age = engine_.frameTimeMs() - bornMs;
    if (age >= s.lifeMs) return;  // it would be over before it is ever drawn
    // Must come before the pool is touched: making a new layer empties the image lists and free
    // lists.
    if (!ensureLayer()) {
        state.emitting = false;
        return;
    }

    Particle p;
    p.type = typeIndex;
    p.emitter = emitterIndex;
    p.bornMs = bornMs;
    p.x = state.emitter.x;
    p.y = state.emitter.y;
    if (s.shape == EmissionShape::Disc && s.emissionRadius > 0) {
        // The square root spreads particles evenly over the area: a draw of 0.25 gives half the
        // radius, and that inner disc is a quarter of the whole.
        const double r = s.emissionRadius * std::sqrt(uniform(0, 1));
        const double theta = uniform(0, 2 * std::numbers::pi);
        p.x += r * std::cos(theta);
        p.y += r * std::sin(theta);
    }
    const double angle =
        (state.emitter.rotation + s.direction + uniform(-s.directionSpread / 2, s.directionSpread / 2)) /
        kDegrees;
    // Angle 0 gives (0, -1) and 90 degrees gives (1, 0), the same convention step() uses to align
    // an image.
    p.dirX = std::sin(angle);
    p.dirY = -std::cos(angle);
    p.speed = s.speed;
    p.rotation = s.rotationStart + uniform(0, s.rotationSpread);

    // A new slot goes through the free list too, so one path below serves both new and reused
    // slots.
    if (type.freeImages.empty()) {
        type.freeImages.push_back(static_cast<int>(type.images.size()));
        type.images.emplace_back();
    }
    p.image = type.freeImages.back();
    type.freeImages.pop_back();
    Handle<Image>& image = type.images[static_cast<std::size_t>(p.image)];
    // A slot is new, or its image was taken out of the layer by someone else: make one.
    if (!image) {
        image = layer_->newImage(s.image, s.width, s.height);
        image->blendMode = s.blend == ParticleBlend::Additive ? BlendMode::Add : BlendMode::Normal;
    }
    image->isVisible = true;
    // A reused image takes the top of the layer again, as a new one would.
    image->toFront();
    // Counted before the first step, so that release() balances it if the particle ends at once.
    ++state.live;

    // Moves it by the time since its birth, so particles sent in one late frame lie spread along
    // their path.
    if (step(p, age, layer_->contentTransform())) {
        live_.push_back(p);
    } else {
        release(p);
    }
}

// Moves one particle and writes its look to its image. False means it has ended; the caller must
// then release it and take it off the list.
bool ParticleSystem::step(Particle& p, double dtMs, const Affine& toContent) {
    const ParticleSettings& s = types_[static_cast<std::size_t>(p.type)].settings;
    p.ageMs += dtMs;
    if (p.ageMs >= s.lifeMs) return false;

    const double t = dtMs / 1000.0;
    // A change of 2 over 100 ms adds 2 * 60 * 0.1 = 12. Speed stops at zero rather than reversing,
    // while the fall from weight builds up separately and goes on.
    p.speed = std::max(0.0, p.speed + s.speedChange * kChangeSteps * t);
    p.fall += s.weight * kGravityPerWeight * t;
    const double vx = p.dirX * p.speed;
    const double vy = p.dirY * p.speed + p.fall;
    p.x += vx * t;
    p.y += vy * t;

    const double seconds = p.ageMs / 1000.0;
    double alpha = s.alphaStart;
    // With start 1, change -0.5 and delay 500, alpha is 0.5 at 1500 ms and the particle ends at
    // 2500 ms. One that starts at zero and does not fade is kept.
    if (p.ageMs > s.fadeOutDelayMs) alpha += s.alphaChange * (p.ageMs - s.fadeOutDelayMs) / 1000.0;
    if (alpha <= 0 && s.alphaChange < 0) return false;
    const double scale = s.scaleStart + s.scaleChange * seconds;
    if (scale <= 0) return false;

    if (s.removeOutsideScreen) {
        const Point at = toContent.apply(Point{p.x, p.y});
        // Half the longer side: 40 by 20 at scale 1.5 may go 30 units past an edge before it ends.
        const double reach = std::max(s.width, s.height) * scale / 2;
        if (at.x < -reach || at.y < -reach || at.x > kContentWidth + reach || at.y > kContentHeight + reach)
            return false;
    }

    Image* image = types_[static_cast<std::size_t>(p.type)].images[static_cast<std::size_t>(p.image)].get();
    if (!image) return false;
    image->x = p.x;
    image->y = p.y;
    image->xScale = image->yScale = scale;
    image->alpha = clamp01(alpha);
    if (s.alignToMotion) {
        // The image's top edge leads; a particle that has come to rest keeps its last heading.
        if (vx != 0 || vy != 0) image->rotation = std::atan2(vx, -vy) * kDegrees + s.rotationStart;
    } else {
        image->rotation = p.rotation + s.rotationChange * seconds;
    }
    // Worked out from age, not added up frame by frame, so frame rate does not shift the colour.
    // Its own alpha stays 1 because the image's alpha carries the fade.
    image->fill = Color{clamp01(s.colorStart.r + s.colorChange.r * seconds),
                        clamp01(s.colorStart.g + s.colorChange.g * seconds),
                        clamp01(s.colorStart.b + s.colorChange.b * seconds), 1};
    return true;
}

// Hides the image and frees its slot for the next particle of the type. Setting the index to -1
// keeps a slot from being freed twice through the same particle.
void ParticleSystem::release(Particle& p) {
    TypeState& type = types_[static_cast<std::size_t>(p.type)];
    if (p.image >= 0) {
        const Handle<Image>& image = type.images[static_cast<std::size_t>(p.image)];
        if (image) image->isVisible = false;
        type.freeImages.push_back(p.image);
        p.image = -1;
    }
    EmitterState& e = emitters_[static_cast<std::size_t>(p.emitter)];
    if (e.live > 0) --e.live;
}

// Ends one emitter's particles of one type, filling gaps from the back as update() does.
void ParticleSystem::dropParticles(int emitterIndex, int typeIndex) {
    for (std::size_t i = 0; i < live_.size();) {
        if (live_[i].emitter == emitterIndex && live_[i].type == typeIndex) {
            release(live_[i]);
            live_[i] = live_.back();
            live_.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace engine
