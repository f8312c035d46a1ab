/*
 * Turns an Easing value and an elapsed fraction into a progress fraction, and looks an Easing up
 * by name. The enum, the family numbers in inCurve, the shape numbers in shaped and the two name
 * tables share one order, so a new curve or a reordering has to be made in all of them together.
 * ease handles the ends and Linear itself, then splits the enum value into a family and a shape,
 * and shaped builds the result from that family's in curve.
 */
#include "engine/core/easing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr double kBack = 1.70158;

// Each family is written as its "in" curve; out, inOut and outIn are built from it.
double inCurve(int family, double t) {
    switch (family) {
        case 0:
            return t * t;
        case 1:
            return t * t * t;
        case 2:
            return t * t * t * t;
        case 3:
            return t * t * t * t * t;
        case 4:
            return 1 - std::cos(t * std::numbers::pi / 2);
        case 5:
            // The bare power gives about 0.001 at t = 0, so zero is returned outright; otherwise
            // an outIn curve would jump at its midpoint.
            return t <= 0 ? 0 : std::pow(2, 10 * t - 10);
        case 6:
            return 1 - std::sqrt(std::max(0.0, 1 - t * t));
        case 7:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case 8: {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * std::numbers::pi / 3));
        }
        case 9: {
            // The bounce is naturally an "out" curve; its "in" is the mirror.
            double u = 1 - t;
            double out;
            constexpr double n = 7.5625, d = 2.75;
            // Four parabolas that meet at height 1, each shifted to its own centre. At u = 1 /
            // 2.75 the first gives 7.5625 / 7.5625 = 1, and the second gives 0.25 + 0.75 = 1.
            if (u < 1 / d) {
                out = n * u * u;
            } else if (u < 2 / d) {
                u -= 1.5 / d;
                out = n * u * u + 0.75;
            } else if (u < 2.5 / d) {
                u -= 2.25 / d;
                out = n * u * u + 0.9375;
            } else {
                u -= 2.625 / d;
                out = n * u * u + 0.984375;
            }
            return 1 - out;
        }
    }
    return t;
}

double shaped(int family, int shape, double t) {
    auto in = [family](double u) { return inCurve(family, u); };
    auto out = [&in](double u) { return 1 - in(1 - u); };
    switch (shape) {
        case 0:
            return in(t);
        case 1:
            return out(t);
        case 2:
            if (family == 7) {
                // The classic in-out back overshoots a little more than two halves of the in curve would.
                const double s = kBack * 1.525;
                const double u = 2 * t;
                // Both halves give 0.5 at u = 1, so the curve has no step there.
                if (u < 1) return (u * u * ((s + 1) * u - s)) / 2;
                const double v = u - 2;
                return (v * v * ((s + 1) * v + s) + 2) / 2;
            }
            return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
        case 3:
            return t < 0.5 ? out(2 * t) / 2 : 0.5 + in(2 * t - 1) / 2;
    }
    return t;
}

}  // namespace

double ease(Easing easing, double t) {
    // Written as a negation so that a NaN also gives 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    if (easing == Easing::Linear) return t;
    // Linear takes value 0, so the rest start at 1 in runs of four. InOutBack is 31: index 30
    // gives family 7 and shape 2.
    const int index = static_cast<int>(easing) - 1;
    return shaped(index / 4, index % 4, t);
}

std::optional<Easing> easingByName(std::string_view name) {
    if (name == "linear") return Easing::Linear;
    static constexpr std::string_view kFamilies[] = {"Quad", "Cubic", "Quart", "Quint",   "Sine",
                                                     "Expo", "Circ",  "Back",  "Elastic", "Bounce"};
    static constexpr std::string_view kShapes[] = {"in", "out", "inOut", "outIn"};
    for (int s = 0; s < 4; ++s) {
        // "inOutBack" also starts with "in", but the rest, "OutBack", is no family, so the search
        // goes on to "inOut" and finds "Back".
        if (!name.starts_with(kShapes[s])) continue;
        const std::string_view rest = name.substr(kShapes[s].size());
        for (int f = 0; f < 10; ++f)
            if (rest == kFamilies[f]) return static_cast<Easing>(1 + f * 4 + s);
    }
    return std::nullopt;
}

}  // namespace engine
