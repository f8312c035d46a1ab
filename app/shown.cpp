/*
 * Keeps an ordered list of names without duplicates and publishes it, with the switch states,
 * through callbacks that the platform calls when it wants the values. The constructor's callbacks
 * capture `this`, so the destructor replaces them with ones that capture nothing.
 */
#include "app/shown.hpp"

#include <algorithm>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

ShownScreens::ShownScreens(Game& game) : game_(game) {
    if (!game.hasPlatform()) return;
    engine::Platform& platform = game.platform();
    platform.setStateProvider("screens", [this] { return engine::Json(names_); });
    platform.setStateProvider("settings", [this] {
        // Fetched anew on each call, so a switch changed after registration shows its current
        // value.
        const AppConfig& app = game_.get<gameconfig>().getAppConfig();
        engine::Json states = engine::Json::object();
        states["soundstate"] = app.soundstate;
        states["musicstate"] = app.musicstate;
        states["bannerstate"] = app.bannerstate;
        states["hintstate"] = app.hintstate;
        return states;
    });
}

ShownScreens::~ShownScreens() {
    if (!game_.hasPlatform()) return;
    game_.platform().setStateProvider("screens", [] { return engine::Json::array(); });
    game_.platform().setStateProvider("settings", [] { return engine::Json::object(); });
}

void ShownScreens::add(const std::string& name) {
    if (!contains(name)) names_.push_back(name);
}

void ShownScreens::remove(const std::string& name) {
    // The remaining names keep their order: taking b out of a, b, c leaves a, c.
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
}

bool ShownScreens::contains(const std::string& name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

}  // namespace wf
