#include "src/startup.hpp"

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/preloadassets.hpp"
#include "audio/keysound.hpp"
#include "audio/voicecaption.hpp"
#include "effects/scanim.hpp"
#include "engine/platform/platform.hpp"
#include "screens/exitdialog.hpp"
#include "screens/leveloptions.hpp"
#include "screens/mainscreen.hpp"
#include "screens/promotions.hpp"

namespace wf {
namespace {

constexpr double kW = engine::kContentWidth;
constexpr double kH = engine::kContentHeight;

}  // namespace

main::main(Game& game) : game_(game) {}

void main::decodeAhead(engine::PlatformOptions& options) {
    options.decodeAhead = preloadassets::files();
    options.decodeAheadAsCopies = preloadassets::copies();
}

main::~main() {
    keys_.remove();
}

void main::start() {
    engine::Engine& engine = game_.platform().engine();
    gameconfig& config = game_.get<gameconfig>();
    AppConfig& app = config.getAppConfig();
    installPromotions(game_);
    installMenus(game_);

    keys_.remove();
    keys_ = engine.addKeyListener([this](const engine::KeyEvent& key) { return onKey(key); });

    // The model and the channel budget are fixed before the sound manager first loads, because it chooses its
    // music track and pitch rule from them at that moment.
    app.device = game_.platform().deviceModel();
    if (config.nosfx()) app.maxchannels = 5;

    game_.get<preloadassets>().spawnall();
    game_.get<keysound>().preloadDefaults();
    game_.get<voicecaption>().preload();

    splash_ = engine.stage().newGroup();
    // The title scene is made after the splash group, so its bats fly in front of the caption.
    game_.get<scanim>().initialize();

    const FontList fonts = config.getfont();
    splash_->newText({.text = "Quendrix presents",
                      .x = kW / 2,
                      .y = kH / 2 - 60,
                      .face = fonts[3],
                      .size = 30,
                      .height = 100,
                      .align = engine::TextAlign::Center,
                      .color = {1, 0.55f, 0, 1}});
    splash_->newText({.text = "\"Vellacort in his secret laboratory.\"",
                      .x = kW / 2,
                      .y = kH / 2,
                      .face = fonts[3],
                      .size = 20,
                      .height = 100,
                      .align = engine::TextAlign::Center,
                      .color = {0.8f, 0.8f, 0.8f, 1}});

    timers_.add(engine.timer(1500, 1, [this](engine::TimerEvent&) { fadeSplash(); }));
}

void main::fadeSplash() {
    engine::Engine& engine = game_.platform().engine();
    transitions_.add(engine.transitionTo(
        splash_, {.alpha = 0.01, .time = 1000, .onComplete = [this](auto) {
                      engine::Engine& e = game_.platform().engine();
                      // The main screen's pictures are decoded in the quiet half second before it
                      // opens: soon enough that they are still held when it does.
                      timers_.add(e.timer(2000, 1, [this](engine::TimerEvent&) {
                          mainscreen::prefetch(game_.platform().engine());
                      }));
                      timers_.add(e.timer(2500, 1, [this](engine::TimerEvent&) { endSplash(); }));
                  }}));
    game_.get<scanim>().fadein(transitions_);
}

void main::endSplash() {
    keys_.remove();
    transitions_.cancelAll();
    timers_.cancelAll();
    if (splash_) game_.get<gameconfig>().groupClean(splash_);
    splash_ = {};

    game_.get<gameconfig>().openSettings();
    // The music starts whatever the stored music state says; that state applies from the next level start.
    game_.get<keysound>().ambience();
    game_.get<mainscreen>().show();
}

bool main::onKey(const engine::KeyEvent& key) {
    if (key.phase != "up" || (key.name != "back" && key.name != "menu")) return false;
    AppConfig& app = game_.get<gameconfig>().getAppConfig();
    if (!app.modaled)
        game_.get<exitdialog>().show();
    else if (app.modaledwindow == "exitbox")
        game_.get<exitdialog>().out();
    return true;
}

}  // namespace wf
