// Timers and the removable listeners of the frame loop (per-frame and key listeners).
#pragma once

#include <functional>
#include <memory>

namespace engine {

namespace detail {
struct TimerRecord;
struct ListenerSlot;
}  // namespace detail

class TimerHandle;

struct TimerEvent;
using TimerFunction = std::function<void(TimerEvent&)>;

// Refers to a timer; copies refer to the same one. Every operation is a no-op once the timer is over (or its
// engine is gone); the count stays readable.
class TimerHandle {
  public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<detail::TimerRecord> record) : record_(std::move(record)) {}

    // Stops the countdown, keeping the time left to the next firing. No-op when paused or over.
    void pause() const;
    // Restarts the countdown with the time that was left. No-op unless paused.
    void resume() const;
    // Ends the timer for good; safe from inside its own function.
    void cancel() const;

    bool running() const;  // not over (it may be paused)
    bool paused() const;
    int count() const;  // firings so far

    bool operator==(const TimerHandle& other) const { return record_ == other.record_; }

  private:
    std::shared_ptr<detail::TimerRecord> record_;
};

struct TimerEvent {
    int count = 0;       // firings so far, this one included
    TimerHandle source;  // the timer that fired
};

// Refers to a per-frame or key listener; remove() takes it out (safe from inside the listener itself).
class ListenerHandle {
  public:
    ListenerHandle() = default;
    explicit ListenerHandle(std::weak_ptr<detail::ListenerSlot> slot) : slot_(std::move(slot)) {}

    void remove() const;
    bool active() const;

  private:
    std::weak_ptr<detail::ListenerSlot> slot_;
};

}  // namespace engine
