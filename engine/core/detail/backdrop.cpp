/*
 * Each frame's steady-leaf count first decides whether the backdrop stands, ages or waits, then
 * enters two ring buffers whose minimums say how many leaves stood still throughout.
 */
#include "engine/core/detail/backdrop.hpp"

#include <algorithm>

namespace engine::detail {

namespace {
// One given up within this many frames makes the wait for the next one longer, up to the most.
constexpr int kBackdropLasting = 600;
constexpr int kBackdropMostWait = 960;
}  // namespace

void Backdrop::observe(std::size_t steady, bool onOutput) {
    if (leaves > 0) {
        if (leaves > steady || !onOutput) {
            drop();
            // Successive early losses wait 40, 80, 160, 320, 640, then 960 frames; one that lasted
            // 600 clears the wait.
            patience = age < kBackdropLasting
                           ? std::min(std::max(2 * patience, 2 * kStillFrames), kBackdropMostWait)
                           : 0;
            wait = patience;
        } else {
            ++age;
        }
    } else if (wait > 0) {
        --wait;
    }
    recent.push(steady);
    lasting.push(steady);
}

void SteadyLeaves::push(std::size_t steady) {
    // Once full, the slot at next modulo length holds the oldest count, so order is lost but the
    // minimum needs none.
    if (counts.size() < length)
        counts.push_back(steady);
    else
        counts[next++ % length] = steady;
}

std::size_t SteadyLeaves::least() const {
    if (counts.size() < length) return 0;
    return *std::min_element(counts.begin(), counts.end());
}

std::size_t Backdrop::still() const {
    return recent.least();
}

std::size_t Backdrop::settled() const {
    return lasting.least();
}

}  // namespace engine::detail
