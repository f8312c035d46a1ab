// What lies at the bottom of the drawing order and has not changed for a while (the scenery behind a level)
// is kept drawn on its own where the frame is the output's surface: an area drawn again starts from its
// pixels instead of black, and only the leaves above it are drawn. Its pictures, no longer drawn, give their
// pixels back. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::detail {

// Of the last `length` frames, how many bottom leaves each found as the frame before had them.
struct SteadyLeaves {
    explicit SteadyLeaves(std::size_t frames) : length(frames) {}
    std::size_t length;
    std::vector<std::size_t> counts;
    std::size_t next = 0;
    void push(std::size_t steady);
    // The bottom leaves that stood still through every one of those frames; none until that many were seen.
    std::size_t least() const;
};

struct Backdrop {
    std::vector<std::uint32_t> pixels;  // the output's size, its rows packed
    std::size_t leaves = 0;             // the bottom leaves it holds; none: there is no backdrop
    // The bottom of the drawing order is kept drawn on its own once it has stood still this many frames (a
    // third of a second: a screen sliding away over still scenery for 400 ms finds it kept before the next
    // screen opens, so that the next screen's first frames draw over the backdrop, not over the scenery's
    // pictures held beside it); leaves still for the second many (five seconds at 60 a second: a level's
    // board, its pieces and their hints change far sooner, the scenery behind it not at all) have settled.
    static constexpr int kStillFrames = 20, kSettledFrames = 300;
    SteadyLeaves recent{kStillFrames}, lasting{kSettledFrames};
    // Frames to wait before making one again, longer each time one is soon given up: scenery that
    // changes now and then would otherwise cost a frame drawn whole every time.
    int wait = 0, patience = 0, age = 0;
    // A frame's bottom leaves unchanged since the last one: the backdrop goes when they no longer
    // cover it, or when the frame is not drawn on the output.
    void observe(std::size_t steady, bool onOutput);
    // The bottom leaves that stood still through each of the last frames: what a backdrop may hold.
    std::size_t still() const;
    // Those that stood still through the last few seconds: what a backdrop made earlier may grow to take in
    // (what only settled after it was made, such as the scenery's last fade).
    std::size_t settled() const;
    // Gives the backdrop up, and its pixels back.
    void drop() {
        leaves = 0;
        std::vector<std::uint32_t>().swap(pixels);
    }
};

}  // namespace engine::detail
