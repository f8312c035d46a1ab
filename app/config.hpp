// The content configuration: what the engine is told before any module runs. The limited device gets half the
// frame rate and no smoothing of scaled images.
#pragma once

#include <string>

#include "engine/platform/platform.hpp"

namespace wf::config {

// The device model of the limited device; the same string the app configuration keeps as `limitedanim`.
inline constexpr const char* kLimitedModel = "BNRV200";

// 60 frames per second with antialiasing; 30 without it on the limited device.
engine::ContentConfig content(const std::string& deviceModel);

}  // namespace wf::config
