#include "engine/core/detail/backdrop.hpp"

#include <algorithm>

namespace engine::detail {

namespace {
// The bottom of the drawing order is kept drawn on its own once it has stood still this many frames.
constexpr int kBackdropFrames = 30;
// One given up within this many frames makes the wait for the next one longer, up to the most.
constexpr int kBackdropLasting = 600;
constexpr int kBackdropMostWait = 960;
// Leaves still for this many frames (five seconds at 60 a second) have settled: a level's board, its pieces
// and their hints change far sooner, the scenery behind it not at all.
constexpr int kSettledFrames = 300;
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
    if (lasting.size() < static_cast<std::size_t>(kSettledFrames))
        lasting.push_back(steady);
    else
        lasting[nextLasting++ % lasting.size()] = steady;
}

std::size_t Backdrop::still() const {
    if (recent.size() < static_cast<std::size_t>(kBackdropFrames)) return 0;
    return *std::min_element(recent.begin(), recent.end());
}

std::size_t Backdrop::settled() const {
    if (lasting.size() < static_cast<std::size_t>(kSettledFrames)) return 0;
    return *std::min_element(lasting.begin(), lasting.end());
}

}  // namespace engine::detail
