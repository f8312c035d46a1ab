/*
 * Chooses frame rate and antialiasing by exact match of the device model.
 */
#include "app/config.hpp"

namespace wf::config {

engine::ContentConfig content(const std::string& deviceModel) {
    const bool limited = deviceModel == kLimitedModel;
    return {.fps = limited ? 30 : 60, .antialias = !limited};
}

}  // namespace wf::config
