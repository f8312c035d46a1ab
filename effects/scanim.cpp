/*
 * Eight layer groups make up the title scene: initialize builds them once, and from then on one
 * repeating timer calls tick to sway the logo, move the bats and scroll the smoke. The scene is
 * shown and hidden through alpha alone, by fadein and popTitleLogo, so nothing is rebuilt. Both
 * use the layers and popTitleLogo also the timer, so initialize has to run before either.
 */
#include "effects/scanim.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/preloadassets.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "effects/particles.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

constexpr const char* kSmoke = "menuscreen/landscapesmoke3.png";
constexpr const char* kLogo = "menuscreen/logo.png";
constexpr const char* kBats = "movingimg/bat_film3.png";
constexpr double kHidden = 0.01;
// The scenery as the start-up loads it: whole, at the sizes the scene draws it.
constexpr const preloadassets::Scenery& kSkyAt = preloadassets::kScenery[0];
// Each picture is picked by its position in kScenery, so reordering that table would swap both the
// files and the sizes used here.
constexpr const preloadassets::Scenery& kHouseAt = preloadassets::kScenery[1];
constexpr const preloadassets::Scenery& kForegroundAt = preloadassets::kScenery[2];

// The scene's pictures, the largest first.
std::vector<std::string> sceneFiles() {
    return {kSkyAt.path, kSmoke, kHouseAt.path, kForegroundAt.path, kLogo, kBats};
}

}  // namespace

scanim::scanim(Game& game) : game_(game) {}

// Needs no built scene: it reads the same file list as initialize, so the two cannot drift apart.
void scanim::prefetch(engine::Engine& engine) {
    engine.prefetchTextures(sceneFiles());
}

void scanim::initialize() {
    engine::Engine& engine = game_.platform().engine();
    animate& anim = game_.get<animate>();
    // Usually the start-up preload has them ready; otherwise the big pictures decode side by side.
    engine.preloadTextures(sceneFiles(), engine::Folder::Resource, preloadassets::copies());
    // Groups are made in the order of the Layer enum, and that order is the stacking: the bats end
    // up in front of the logo.
    for (auto& layer : layers_)
        layer = engine.stage().newGroup();

    auto image = [&](Layer at, const char* path, double w, double h, double x, double y) {
        auto img = layers_[at]->newImage(path, w, h);
        img->x = x;
        img->y = y;
        return img;
    };
    // The tint goes to every child of the layer, so each strip needs a layer of its own; the one
    // smoke picture serves all three colours.
    auto strip = [&](Layer at, double w, double h, double x, double y, double speed, engine::Color tint) {
        anim.createParallax(*layers_[at], kSmoke, w, h, x, y, speed);
        for (const auto& copy : layers_[at]->children())
            copy->fill = tint;
    };

    image(Sky, kSkyAt.path, kSkyAt.width, kSkyAt.height, 160, 240);
    strip(GreenSmoke, 600, 200, 100, 110, 1.75, {0, 1, 0, 1});
    strip(YellowSmoke, 400, 100, 100, 110, 1, {1, 1, 0, 1});
    image(House, kHouseAt.path, kHouseAt.width, kHouseAt.height, 160, 200);
    strip(WhiteSmoke, 800, 300, 100, 150, 3, {1, 1, 1, 1});
    image(Foreground, kForegroundAt.path, kForegroundAt.width, kForegroundAt.height, 160, 315);
    for (Layer hidden : {Sky, GreenSmoke, YellowSmoke, House, WhiteSmoke, Foreground})
        layers_[hidden]->alpha = kHidden;
    strips_ = {layers_[GreenSmoke], layers_[WhiteSmoke], layers_[YellowSmoke]};

    const engine::ImageSheet sheet = anim.createsheet(kBats, 4, 50, 25);
    for (int i = 0; i < 8; ++i) {
        auto bat = layers_[Bats]->newSprite(sheet, {.start = 1, .count = 4, .timeMs = 300});
        bat->setSize(50, 25);
        resetBat(*bat);
        bat->play();
    }

    logo_ = image(Logo, kLogo, 250, 90, 160, 95);
    // The callback holds `this`, so the scene must outlive its timer.
    timer_ = engine.timer(100, 0, [this](engine::TimerEvent&) { tick(); });
    layers_[Logo]->data<LogoFields>().logodistort = timer_;
    layers_[Logo]->alpha = kHidden;
}

void scanim::resetBat(engine::Sprite& bat) {
    Random& rng = game_.random();
    // A whole number from m to n, both included: draw(50, 150) is 49 + random(101), which makes
    // the scale below 0.5 to 1.5.
    auto draw = [&](int m, int n) { return m - 1 + rng.random(n - m + 1); };
    const double scale = draw(50, 150) * 0.01;
    bat.xScale = bat.yScale = scale;
    auto& f = bat.data<BatFields>();
    f.origx = draw(20, 360);
    f.origy = draw(120, 200);
    f.origx_sin = draw(100, 200) * 0.1;
    f.origy_cos = draw(100, 200) * 0.1;
    f.circular_speed = draw(1, 3);
    // Counted in ticks of 100 ms, so a bat circles for 10 to 30 seconds before it flies.
    f.flytime = draw(100, 300);
    f.flyinc = 0;
    f.playingsound = 0;
    f.direction = rng.random(2) == 1 ? 1 : -1;
    bat.x = f.origx;
    bat.y = f.origy;
    bat.alpha = 1;
    // Growth of 0.5 to 0.75 per tick: from scale 1 at 0.5 a bat goes 1.5, 2.25, 3.4 and so on,
    // passes 15 on the seventh tick and is reset on the eighth.
    f.z = draw(10, 15) * 0.05;
    bat.toFront();
}

void scanim::tick() {
    engine::Engine& engine = game_.platform().engine();
    // Positions follow the engine's clock, while the wait before a flight counts ticks and so
    // stops with the timer.
    const double t = engine.nowMs() / 1000.0;
    if (logo_) {
        // Width runs from 0.87 to 0.93 and height from 0.85 to 0.95; the slightly different rates
        // let the two drift in and out of step about every 31 seconds.
        logo_->xScale = 0.9 + 0.03 * std::sin(4 * t);
        logo_->yScale = 0.9 + 0.05 * std::cos(4.2 * t);
    }
    // Resetting a bat brings it to the front, which reorders the children: walk a snapshot.
    std::vector<engine::Handle<engine::Sprite>> bats;
    for (const auto& child : layers_[Bats]->children())
        if (auto bat = child->handle().as<engine::Sprite>()) bats.push_back(bat);
    for (auto& bat : bats) {
        auto& f = bat->data<BatFields>();
        f.flyinc += 1;
        // flyinc is cleared only by resetBat, so once past flytime the bat grows on every tick
        // until then.
        if (f.flyinc > f.flytime) {
            // The flag keeps the flap to one per flight.
            if (f.playingsound == 0) {
                f.playingsound = 1;
                game_.get<keysound>().batflap();
            }
            if (bat->xScale >= 15) {
                resetBat(*bat);
            } else {
                bat->xScale *= 1 + f.z;
                bat->yScale *= 1 + f.z;
            }
        }
        // Swapping sine and cosine reverses the turn; at speed 1 a full circle takes about 6.3
        // seconds.
        const double a = t * f.circular_speed;
        if (f.direction == 1) {
            bat->x = f.origx + std::sin(a) * f.origx_sin;
            bat->y = f.origy + std::cos(a) * f.origy_cos;
        } else {
            bat->x = f.origx + std::cos(a) * f.origx_sin;
            bat->y = f.origy + std::sin(a) * f.origy_cos;
        }
    }
    animate& anim = game_.get<animate>();
    for (auto& strip : strips_)
        if (strip) anim.doparallax(*strip);
}

// The bats' layer starts at full alpha, so on the first call its transition changes nothing
// visible.
void scanim::fadein(TransitionList& list) {
    engine::Engine& engine = game_.platform().engine();
    for (Layer at : {Logo, House, Bats, Sky, Foreground, GreenSmoke, WhiteSmoke, YellowSmoke})
        list.add(engine.transitionTo(layers_[at], {.alpha = 1.0, .time = 1000}));
}

void scanim::popTitleLogo(const std::string& direction, int) {
    engine::Engine& engine = game_.platform().engine();
    const bool down = direction == "down";
    if (down) {
        timer_.resume();
        if (!game_.get<gameconfig>().nosfx()) game_.get<particles>().resumemainscreen();
    } else {
        // Only the tick stops here; the fades below are engine transitions and run on over the
        // still scene.
        timer_.pause();
        if (!game_.get<gameconfig>().nosfx()) game_.get<particles>().pausemainscreen();
    }
    // The wings stand still with the scene: bats flapping unseen behind the other screens would have their
    // part of the frame drawn again at every wingbeat, and a bat stopped close to the viewer covers the
    // whole screen with four scaled copies too large to be kept together, made again beat after beat.
    if (layers_[Bats])
        for (const auto& child : layers_[Bats]->children())
            if (auto bat = child->handle().as<engine::Sprite>()) {
                if (down)
                    bat->play();
                else
                    bat->pause();
            }
    const double to = down ? 1.0 : kHidden;
    // This fades the logo image, whereas fadein fades the layer around it. The two alphas
    // multiply, so the logo shows fully only when both are at 1.
    if (logo_) engine.transitionTo(logo_, {.alpha = to, .time = 500});
    engine.transitionTo(layers_[Bats], {.alpha = to, .time = 500});
    if (down) game_.get<keysound>().bell();
}

void scanim::toggleanimators(const std::string& state) {
    // Does nothing before initialize has made the layer; any state but "on" counts as off.
    if (layers_[Logo]) toggleLightupTimers(*layers_[Logo], state == "on");
}

}  // namespace wf
