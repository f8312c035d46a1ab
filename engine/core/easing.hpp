// Easing curves for transitions: each maps the elapsed fraction 0..1 to the progress fraction (0 at the
// start, 1 at the end; back and elastic overshoot in between).
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Easing {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutInQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutInCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    OutInQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    OutInQuint,
    InSine,
    OutSine,
    InOutSine,
    OutInSine,
    InExpo,
    OutExpo,
    InOutExpo,
    OutInExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    OutInCirc,
    InBack,
    OutBack,
    InOutBack,
    OutInBack,
    InElastic,
    OutElastic,
    InOutElastic,
    OutInElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    OutInBounce,
};

// The progress at elapsed fraction t (clamped to 0..1); exactly 0 at t = 0 and 1 at t = 1.
double ease(Easing easing, double t);

// The easing named as the game writes it ("linear", "inOutBack", "outInBounce", ...), or nothing.
std::optional<Easing> easingByName(std::string_view name);

}  // namespace engine
