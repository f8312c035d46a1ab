#include "level/level.hpp"

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "level/levels.hpp"
#include "screens/choosemain.hpp"
#include "screens/menuhooks.hpp"
#include "screens/screenframe.hpp"
#include "screens/shown.hpp"

namespace wf {
namespace {

constexpr const char* kName = "level";
constexpr double kTickMs = 200;

std::string modeLabel(const std::string& mode) {
    if (mode == "1") return "Relax";
    if (mode == "3") return "Medium";
    if (mode == "4") return "Hard";
    if (mode == "5") return "Expert";
    return "Easy";
}

}  // namespace

level::level(Game& game) : game_(game), engine_(game.platform().engine()) {
    gameconfig& config = game.get<gameconfig>();
    config.setRemoveListener([this](engine::DisplayObject& object) { removeListener(object); });
    game.get<keysound>().setMatchPitchSource([this]() -> std::optional<int> { return status_.matchpitch; });
    game.platform().setStateProvider("level", [this]() -> engine::Json {
        if (status_.status.empty()) return nullptr;
        engine::Json record = engine::Json::object();
        record["status"] = status_.status;
        record["levelmode"] = status_.levelmode;
        record["levelmodelabel"] = status_.levelmodelabel;
        record["levelid"] = status_.levelid;
        record["levelcaption"] = status_.levelcaption;
        record["animationcount"] = status_.animationcount;
        return record;
    });
}

level::~level() {
    keys_.remove();
    tick_.cancel();
    if (gameconfig* config = game_.find<gameconfig>()) config->setRemoveListener(nullptr);
    if (keysound* sound = game_.find<keysound>()) sound->setMatchPitchSource(nullptr);
    game_.platform().setStateProvider("level", [] { return engine::Json(nullptr); });
}

void level::makeGroups() {
    hudlayer_ = engine_.stage().newGroup();
    // The dimming backdrop lies behind everything the level shows and stays while it is played.
    auto backdrop = hudlayer_->newRect(kScreenW / 2, kScreenH / 2, 500, 680);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.01;
    titlegroup_ = hudlayer_->newGroup();
    settingsbutton_ = engine_.stage().newGroup();
}

void level::free() {
    gameconfig& config = game_.get<gameconfig>();
    tick_.cancel();
    tick_ = {};
    transitions_.cancelAll();
    timers_.cancelAll();
    config.groupClean(hudlayer_);
    config.groupClean(settingsbutton_);
    transitions_ = TransitionList();
    timers_ = TimerList();
    makeGroups();
    config.getAppConfig().numchannels = 0;
    status_ = LevelStatus{};
    game_.get<ShownScreens>().remove(kName);
}

void level::jumpstart(const std::string& levelmode, int levelid) {
    free();
    keys_.remove();
    keys_ = engine_.addKeyListener([this](const engine::KeyEvent& key) { return onKey(key); });
    if (!tick_.running()) tick_ = engine_.timer(kTickMs, 0, [](engine::TimerEvent&) {});

    gameconfig& config = game_.get<gameconfig>();
    keysound& sound = game_.get<keysound>();
    if (config.getAppConfig().musicstate == "on")
        sound.ambienceOn();
    else
        sound.ambienceOff();

    status_.levelmode = levelmode;
    status_.levelmodelabel = modeLabel(levelmode);
    status_.levelid = levelid;
    status_.status = "playing";
    if (const LevelRecord* record = game_.get<levels>().at(levelid)) {
        status_.levelcaption = record->id;
        status_.hastimer = record->expires > 0;
    } else {
        engine::logLine("level: no record for level " + std::to_string(levelid));
    }
    game_.get<ShownScreens>().add(kName);

    // The title line of the HUD is all the level draws so far.
    const std::string face = config.getfont()[3];
    titlegroup_->x = kScreenW / 2;
    titlegroup_->newText({.text = status_.levelmodelabel + " - Level " + status_.levelcaption,
                          .y = 7,
                          .face = face,
                          .size = 18,
                          .color = {0.9f, 0.9f, 0, 1}});
    engine::TransitionParams dim;
    dim.alpha = 0.5;
    dim.time = 300;
    transitions_.add(engine_.transitionTo(hudlayer_->child(1), std::move(dim)));
}

void level::pausetime() {}

void level::resumetime() {}

std::vector<engine::Handle<engine::Group>> level::getlevelgroups() const {
    return {hudlayer_, settingsbutton_};
}

void level::removeListener(engine::DisplayObject& object) {
    object.clearTouchListener();
    if (ObjectFields* f = findFields(object)) f->hasbutton = false;
}

bool level::onKey(const engine::KeyEvent& key) {
    if (!isBackOrMenuUp(key)) return false;
    if (status_.status != "playing") return true;
    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.leveloptions) {
        hooks.openLevelOptions(settingsbutton_);
    } else {
        // Until the options panel exists, the back key is the way out of a level.
        free();
        game_.get<choosemain>().show();
    }
    return true;
}

}  // namespace wf
