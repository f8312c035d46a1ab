// What an effect needs of the board it plays on, and nothing more: the board scene that starts an effect
// hands itself over in this form, so the effect holds and checks that scene (a revision's effect holds the
// revision) and the effects build and test without a level.
#pragma once

#include <cstdint>

#include "effects/animationcounter.hpp"

namespace wf {

struct BoardHolds {
    // A hold on the board: it ignores moves and waits with its cascades and countdowns until...
    virtual AnimationHold hold() = 0;
    // ...the hold is given back (at most once; a hold of an earlier turn or level is ignored).
    virtual void release(const AnimationHold& hold) = 0;
    // The level now running on this board; every level start and teardown renews it, so a step that took it
    // earlier can tell its level has gone.
    virtual std::uint64_t generation() const = 0;
    virtual ~BoardHolds() = default;
};

}  // namespace wf
