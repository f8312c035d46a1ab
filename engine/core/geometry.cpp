/*
 * Inverts affine transforms, bounds transformed boxes and builds rotations, exact at quarter
 * turns.
 */
#include "engine/core/geometry.hpp"

#include <cmath>
#include <numbers>

namespace engine {

Affine Affine::inverse() const {
    const double det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // Undoes the shift through the inverted linear part: scale 2 with tx 10 gives ia 0.5 and tx
    // -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Bounds Affine::apply(const Bounds& box) const {
    // The corner min and max below would turn an empty box into a real one: {1, 1, -1, -1} into
    // {-1, -1, 1, 1}.
    if (box.empty()) return box;
    const Point corners[] = {apply(Point{box.xMin, box.yMin}), apply(Point{box.xMax, box.yMin}),
                             apply(Point{box.xMin, box.yMax}), apply(Point{box.xMax, box.yMax})};
    Bounds out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& p : corners) {
        out.xMin = std::min(out.xMin, p.x);
        out.yMin = std::min(out.yMin, p.y);
        out.xMax = std::max(out.xMax, p.x);
        out.yMax = std::max(out.yMax, p.y);
    }
    return out;
}

Affine Affine::rotate(double degrees) {
    // Quarter turns are exact so that a rotated box still lands on whole pixels.
    const double turns = degrees / 90.0;
    if (turns == std::floor(turns)) {
        static constexpr double kSin[] = {0, 1, 0, -1};
        // Adding 4 before the second % 4 wraps negative turns: -90 degrees gives -1, so q = 3, s =
        // -1 and co = 0.
        const int q = static_cast<int>(((static_cast<long long>(turns) % 4) + 4) % 4);
        const double s = kSin[q], co = kSin[(q + 1) % 4];
        return {co, s, -s, co, 0, 0};
    }
    const double r = degrees * std::numbers::pi / 180.0;
    const double s = std::sin(r), co = std::cos(r);
    return {co, s, -s, co, 0, 0};
}

}  // namespace engine
