// A finger on a headless engine: a press, a move and a release, one frame apart each, as the automation's
// swipe gives them.
#pragma once

#include "engine/core/engine.hpp"

namespace wf::testing {

inline void swipe(engine::Engine& e, double x1, double y1, double x2, double y2) {
    e.injectTouch(engine::TouchPhase::Began, x1, y1);
    e.runFrame();
    e.injectTouch(engine::TouchPhase::Moved, x2, y2);
    e.runFrame();
    e.injectTouch(engine::TouchPhase::Ended, x2, y2);
    e.runFrame();
}

}  // namespace wf::testing
