// The transition most of the game's tweens start from: only its length set, every property added by the
// caller.
#pragma once

#include "engine/core/transition.hpp"

namespace wf {

inline engine::TransitionParams to(double ms) {
    engine::TransitionParams p;
    p.time = ms;
    return p;
}

}  // namespace wf
