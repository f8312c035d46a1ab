#include "app/gameconfig.hpp"

#include "app/game.hpp"

namespace wf {

gameconfig::gameconfig(Game& game) : game_(game) {}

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
