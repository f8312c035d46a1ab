/*
 * Fills the configuration record's server and probe addresses from the platform when the module is
 * made; without a platform the record's defaults stand.
 */
#include "app/gameconfig.hpp"

#include "app/game.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

gameconfig::gameconfig(Game& game) : game_(game) {
    // The platform decides where the maker's server and the probe are (loopback in headless runs).
    if (game.hasPlatform()) {
        engine::Platform& platform = game.platform();
        // An empty address keeps the default server.
        if (!platform.serverUrl().empty()) setServer(platform.serverUrl());
        config_.probe.host = platform.probe().host;
        config_.probe.port = platform.probe().port;
    }
}

FontList gameconfig::getfont() const {
    return {"Rockwell", "Architects Daughter", "Gill Sans MT Condensed", "Wolf's Bane II",
            "Wolf's Bane II Academy"};
}

void gameconfig::setServer(const std::string& serverUrl) {
    std::string base = serverUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    config_.promotions.url = base + "/promote/";
    config_.promotions.log_pr = base + "/asp/logpr.asp?";
    config_.promotions.log_error = base + "/asp/logerr.asp?";
}

}  // namespace wf
