/*
 * Moves the game's time-driven work on by one frame: per-frame callbacks, timers and property
 * transitions, all measured against the core's frame time. Callbacks may add, cancel or remove
 * records while a pass runs, so each pass works from a copied list, rechecks a record's state
 * before acting on it, and erases finished records only at the end. Transitions also share
 * `eventTime`, which is set only while a completion runs, so that what it starts can follow on
 * without a gap.
 */
#include "engine/core/detail/scheduler.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/detail/core.hpp"

namespace engine::detail {

namespace {
// Transitions chained from completions that take no time at all could otherwise keep one frame busy forever.
constexpr int kMaxTransitionPasses = 1000;
}  // namespace

// Changes state before calling out, so a cancel from inside the callback returns at once and
// `onCancel` runs at most once. The target passed may already be gone.
void TransitionRecord::cancel() {
    if (state != State::Running) return;
    state = State::Cancelled;
    onComplete = nullptr;
    auto fn = std::move(onCancel);
    onCancel = nullptr;
    if (fn) fn(target);
}

double Scheduler::startTimeForNew() const {
    return eventTime ? *eventTime : core_.frameTime;
}

void Scheduler::runFrameListeners() {
    // The copy keeps the slots alive and the loop valid if a listener adds another; the new one is
    // first called on the next frame.
    const auto snapshot = frameListeners;
    for (const auto& slot : snapshot)
        if (!slot->removed && slot->onFrame) slot->onFrame(core_.frameTime);
    std::erase_if(frameListeners, [](const auto& s) { return s->removed; });
}

void Scheduler::runTimers() {
    const double t = core_.frameTime;
    std::vector<std::shared_ptr<TimerRecord>> due;
    for (const auto& r : timers)
        if (r->state == TimerRecord::State::Running && !r->paused && r->nextDueMs <= t + kEps)
            due.push_back(r);
    // Callbacks run in order of due time, with `seq` settling ties.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->nextDueMs != b->nextDueMs ? a->nextDueMs < b->nextDueMs : a->seq < b->seq;
    });
    for (const auto& r : due) {
        // A callback earlier in this loop may have cancelled or paused this timer.
        if (r->state != TimerRecord::State::Running || r->paused) continue;
        ++r->count;
        // With `iterations` at zero or below, the timer repeats until something else stops it.
        if (r->iterations > 0 && r->count >= r->iterations) {
            r->state = TimerRecord::State::Done;
        } else {
            // Missed periods are skipped, not caught up, and the timer keeps its phase.
            const double period = std::max(r->periodMs, kEps);
            double next = r->nextDueMs + period;
            // Due at 100 with period 100 and a frame at 350: `next` is 200, two more periods make
            // it 400, and the callback runs once.
            if (next <= t + kEps) next += std::ceil((t + kEps - next) / period) * period;
            if (next <= t + kEps) next += period;
            r->nextDueMs = next;
        }
        TimerEvent event{r->count, TimerHandle(r)};
        if (r->fn) r->fn(event);
    }
    std::erase_if(timers, [](const auto& r) {
        if (r->state == TimerRecord::State::Running) return false;
        r->fn = nullptr;  // releases what it captured, its own handle included
        return true;
    });
}

// The property numbers must match those in applyValue().
double Scheduler::readValue(const DisplayObject& o, int prop) {
    switch (prop) {
        case 0:
            return o.x;
        case 1:
            return o.y;
        case 2:
            return o.xScale;
        case 3:
            return o.yScale;
        case 4:
            return o.rotation;
        default:
            return o.alpha;
    }
}

void Scheduler::applyValue(DisplayObject& o, int prop, double v) {
    switch (prop) {
        case 0:
            o.x = v;
            break;
        case 1:
            o.y = v;
            break;
        case 2:
            o.xScale = v;
            break;
        case 3:
            o.yScale = v;
            break;
        case 4:
            o.rotation = v;
            break;
        default:
            // An easing that overshoots would leave the range; 1.2 is stored as 1.
            o.alpha = std::clamp(v, 0.0, 1.0);
            break;
    }
}

void Scheduler::runTransitions() {
    using State = TransitionRecord::State;
    const double t = core_.frameTime;
    for (int pass = 0; pass < kMaxTransitionPasses; ++pass) {
        std::vector<std::shared_ptr<TransitionRecord>> due, orphans;
        for (const auto& r : transitions) {
            if (r->state != State::Running) continue;
            DisplayObject* o = r->target.get();
            if (!o) {
                orphans.push_back(r);
                continue;
            }
            if (r->beginMs() > t + kEps) continue;
            // Starting values are read when the transition begins, not when it was created, so
            // changes made during a delay count.
            if (!r->begun) {
                r->begun = true;
                for (int p = 0; p < TransitionRecord::kProps; ++p)
                    if (r->has[p]) r->from[p] = readValue(*o, p);
            }
            if (r->endMs() <= t + kEps) {
                due.push_back(r);
                continue;
            }
            const double k = ease(r->easing, (t - r->beginMs()) / r->timeMs);
            for (int p = 0; p < TransitionRecord::kProps; ++p)
                if (r->has[p]) applyValue(*o, p, r->from[p] + (r->to[p] - r->from[p]) * k);
        }
        // Cancelled outside the loop above, since `onCancel` may add to `transitions`.
        for (const auto& r : orphans)
            r->cancel();
        // Another pass is needed only after completions, which may have started transitions
        // already under way or over.
        if (due.empty()) break;
        for (const auto& r : due) {
            if (r->state != State::Running) continue;
            DisplayObject* o = r->target.get();
            if (!o) {
                r->cancel();
                continue;
            }
            for (int p = 0; p < TransitionRecord::kProps; ++p)
                if (r->has[p]) applyValue(*o, p, r->to[p]);
            // Marked done first, so cancelling from its own completion does nothing.
            r->state = State::Done;
            auto fn = std::move(r->onComplete);
            r->onComplete = nullptr;
            r->onCancel = nullptr;
            // What the completion starts begins where this one ended, not at the frame time.
            eventTime = r->endMs();
            if (fn) fn(r->target);
            eventTime.reset();
        }
    }
    std::erase_if(transitions, [](const auto& r) { return r->state != State::Running; });
}

// Cancelled records stay listed until the next runTransitions() erases them.
void Scheduler::cancelOrphanedTransitions() {
    std::vector<std::shared_ptr<TransitionRecord>> orphans;
    for (const auto& r : transitions)
        if (r->state == TransitionRecord::State::Running && !r->target.valid()) orphans.push_back(r);
    for (const auto& r : orphans)
        r->cancel();
}

}  // namespace engine::detail
