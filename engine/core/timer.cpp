/*
 * Handles act on shared records by changing their fields alone: a cancelled timer or removed
 * listener is only marked here, not taken out of any list.
 */
#include "engine/core/timer.hpp"

#include "engine/core/detail/core.hpp"

namespace engine {

void TimerHandle::pause() const {
    const auto& r = record_;
    if (!r || r->state != detail::TimerRecord::State::Running || r->paused) return;
    r->paused = true;
    // The time left is measured on the frame clock: due at 1500 and paused at 1200 leaves 300, and
    // resuming at 5000 makes it due at 5300.
    r->remainingMs = r->nextDueMs - r->core->frameTime;
}

void TimerHandle::resume() const {
    const auto& r = record_;
    if (!r || r->state != detail::TimerRecord::State::Running || !r->paused) return;
    r->paused = false;
    r->nextDueMs = r->core->frameTime + r->remainingMs;
}

void TimerHandle::cancel() const {
    if (record_ && record_->state == detail::TimerRecord::State::Running)
        record_->state = detail::TimerRecord::State::Cancelled;
}

bool TimerHandle::running() const {
    return record_ && record_->state == detail::TimerRecord::State::Running;
}

bool TimerHandle::paused() const {
    return running() && record_->paused;
}

int TimerHandle::count() const {
    return record_ ? record_->count : 0;
}

void ListenerHandle::remove() const {
    if (auto s = slot_.lock()) s->removed = true;
}

bool ListenerHandle::active() const {
    auto s = slot_.lock();
    return s && !s->removed;
}

}  // namespace engine
