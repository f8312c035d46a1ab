/*
 * Builds and drives a layered title scene. The constructor makes the empty groups, initialize
 * fills them and starts one timer, and each tick of that timer both scales the logo and moves the
 * strips, so pausing it in popTitleLogo stops all the motion together. The logo has two alphas:
 * fadein raises its group's, popTitleLogo the image's own.
 */
#include "legacy/scanim_parallax.hpp"

#include <cmath>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "effects/particles.hpp"
#include "effects/scanim.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

namespace {
constexpr double kHidden = 0.01;
}

scanim_parallax::scanim_parallax(Game& game) : game_(game) {
    engine::Group& stage = game_.platform().engine().stage();
    // Made in the order of the Layer enumerators, which is the back to front order.
    for (auto& layer : layers_)
        layer = stage.newGroup();
}

scanim_parallax::~scanim_parallax() {
    // Both callbacks capture `this`, so neither may run once the object is gone.
    timer_.cancel();
    logoFade_.cancel();
}

void scanim_parallax::initialize() {
    engine::Engine& engine = game_.platform().engine();
    animate& anim = game_.get<animate>();
    const std::string files[] = {kBackground,     kStrips[0].path, kStrips[1].path,
                                 kStrips[2].path, kStrips[3].path, kLogo};
    engine.preloadTextures(files);

    auto background = layers_[Background]->newImage(kBackground, 443, 570);
    background->x = engine::kContentWidth / 2.0;
    background->y = engine::kContentHeight / 2.0;
    layers_[Background]->alpha = kHidden;

    for (const StripSpec& strip : kStrips)
        anim.createParallax(*layers_[strip.layer], strip.path, strip.width, strip.height, 0, strip.top,
                            strip.speed);

    logo_ = layers_[Logo]->newImage(kLogo, 250, 70);
    logo_->x = engine::kContentWidth / 2.0;
    logo_->y = 145;
    layers_[Logo]->alpha = kHidden;
    timer_ = engine.timer(100, 0, [this](engine::TimerEvent&) { tick(); });
    layers_[Logo]->data<LogoFields>().logodistort = timer_;
}

void scanim_parallax::tick() {
    const double t = game_.platform().engine().nowMs() / 1000.0;
    if (logo_) {
        // Computed from the clock, not added up, so a late tick causes no drift. The width swings
        // between 0.87 and 0.93 and the height between 0.85 and 0.95, at slightly different rates,
        // so the two slide in and out of step.
        logo_->xScale = 0.9 + 0.03 * std::sin(4 * t);
        logo_->yScale = 0.9 + 0.05 * std::cos(4.2 * t);
    }
    animate& anim = game_.get<animate>();
    for (Layer strip : {Strip1, Strip2, Strip3, Strip4})
        if (layers_[strip]) anim.doparallax(*layers_[strip]);
}

void scanim_parallax::popTitleLogo(const std::string& direction, int) {
    engine::Engine& engine = game_.platform().engine();
    const bool down = direction == "down";
    const bool particlesOn = !game_.get<gameconfig>().nosfx();
    if (down) {
        timer_.resume();
        if (particlesOn) game_.get<particles>().resumemainscreen();
    } else {
        timer_.pause();
        if (particlesOn) game_.get<particles>().pausemainscreen();
    }
    // A quick up and down must not leave two fades pulling the logo's alpha against each other.
    logoFade_.cancel();
    // The handle is emptied here and on completion, so it refers to a fade only while one is
    // running.
    logoFade_ = {};
    if (logo_) {
        logoFade_ = engine.transitionTo(
            logo_, {.alpha = down ? 1.0 : kHidden, .time = 500, .onComplete = [this](engine::DisplayHandle) {
                        logoFade_ = {};
                    }});
    }
    // Unlike the particles, the bell is not held back here by nosfx.
    if (down) game_.get<keysound>().bell();
}

void scanim_parallax::toggleanimators(const std::string& state) {
    if (layers_[Logo]) toggleLightupTimers(*layers_[Logo], state == "on");
}

void scanim_parallax::fadein(TransitionList& list) {
    engine::Engine& engine = game_.platform().engine();
    for (Layer at : {Logo, Background})
        list.add(engine.transitionTo(layers_[at], {.alpha = 1.0, .time = 1000}));
}

}  // namespace wf
