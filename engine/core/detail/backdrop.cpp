#include "engine/core/detail/backdrop.hpp"

#include <algorithm>

namespace engine::detail {

namespace {
// The bottom of the drawing order is kept drawn on its own once it has stood still this many frames.
constexpr int kBackdropFrames = 30;
// One given up within this many frames makes the wait for the next one longer, up to the most.
constexpr int kBackdropLasting = 600;
constexpr int kBackdropMostWait = 960;
}  // namespace

void Backdrop::observe(std::size_t steady, bool onOutput) {
    if (leaves > 0) {
        if (leaves > steady || !onOutput) {
            drop();
            patience = age < kBackdropLasting
                           ? std::min(std::max(2 * patience, 2 * kBackdropFrames), kBackdropMostWait)
                           : 0;
            wait = patience;
        } else {
            ++age;
        }
    } else if (wait > 0) {
        --wait;
    }
    if (recent.size() < static_cast<std::size_t>(kBackdropFrames))
        recent.push_back(steady);
    else
        recent[next++ % recent.size()] = steady;
}

std::size_t Backdrop::still() const {
    if (recent.size() < static_cast<std::size_t>(kBackdropFrames)) return 0;
    return *std::min_element(recent.begin(), recent.end());
}

}  // namespace engine::detail
