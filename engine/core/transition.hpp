// Property transitions: x, y, scale, rotation and alpha of one display object eased over a time, with a
// completion and a cut-short callback of which exactly one runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/easing.hpp"
#include "engine/core/handle.hpp"

namespace engine {

namespace detail {
struct TransitionRecord;
}

struct TransitionParams {
    std::optional<double> x, y, xScale, yScale, rotation,
        alpha;          // the values to reach; unset ones stay as they are
    double time = 500;  // ms
    double delay = 0;   // ms before it starts moving; the start values are read when the delay is over
    Easing easing = Easing::Linear;
    // Runs once when the transition reached its end values. Never after a cancel.
    std::function<void(DisplayHandle)> onComplete;
    // Runs once when the transition is cut short: cancelled, or its object (or an ancestor) removed. Never
    // after onComplete.
    std::function<void(DisplayHandle)> onCancel;
};

// Refers to a transition; copies refer to the same one. Outlives it harmlessly.
class TransitionHandle {
  public:
    TransitionHandle() = default;
    explicit TransitionHandle(std::weak_ptr<detail::TransitionRecord> record) : record_(std::move(record)) {}

    // Stops the transition where it is and runs its onCancel. Does nothing once it completed or was
    // cancelled.
    void cancel() const;
    // True while it waits for its delay or moves.
    bool running() const;

    bool operator==(const TransitionHandle& other) const {
        return !record_.owner_before(other.record_) && !other.record_.owner_before(record_);
    }

  private:
    std::weak_ptr<detail::TransitionRecord> record_;
};

}  // namespace engine
