/*
 * Locks the weak record before each use, so a handle whose record is gone cancels nothing and
 * reports not running.
 */
#include "engine/core/transition.hpp"

#include "engine/core/detail/scheduler.hpp"

namespace engine {

void TransitionHandle::cancel() const {
    if (auto r = record_.lock()) r->cancel();
}

bool TransitionHandle::running() const {
    auto r = record_.lock();
    return r && r->state == detail::TransitionRecord::State::Running;
}

}  // namespace engine
