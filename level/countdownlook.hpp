// What a pest, a crawler or a dynamite shows on the piece that carries it, reached by name rather than by
// the order of the piece's children, and the countdown state the pictures follow. Stored in the piece's
// typed data slot beside `PieceFields`, so it travels with the piece through swaps and falls.
#pragma once

#include <array>

#include "engine/core/display.hpp"
#include "engine/core/transition.hpp"

namespace wf {

struct CountdownLook {
    engine::Handle<engine::Group> group;  // the creature's or the dynamite's own group on the piece
    engine::Handle<engine::Text> hits;    // the hits left (pest, crawler)
    engine::Handle<engine::Text> count;   // the seconds left (crawler, dynamite)
    // The pest's pictures.
    engine::Handle<engine::Image> wing, bubbles, frame, glow;
    engine::Handle<engine::Rect> fill;
    // The dynamite's dots: red, green, yellow.
    std::array<engine::DisplayHandle, 3> dots;
    engine::TransitionHandle trans;  // the dynamite's running pulse
    // The pest counts in whole tenths: its full countdown, what is left and its glow's blink clock.
    int totaltenths = 0;
    int tenthsleft = 0;
    int blinktenths = 0;
};

inline CountdownLook& countdownlook(engine::DisplayObject& piece) {
    return piece.data<CountdownLook>();
}

}  // namespace wf
