// The frame loop's timed work: per-frame listeners, timers and transitions, each kind run in the order it was
// started, all against the frame's time. Internal to the core.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/display.hpp"
#include "engine/core/easing.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"

namespace engine::detail {

class Core;

// Times this close together count as the same moment.
inline constexpr double kEps = 1e-6;

struct TransitionRecord {
    enum class State { Running, Done, Cancelled };
    static constexpr int kProps = 6;  // x, y, xScale, yScale, rotation, alpha

    State state = State::Running;
    DisplayHandle target;
    std::array<bool, kProps> has{};
    std::array<double, kProps> from{}, to{};
    double startMs = 0, delayMs = 0, timeMs = 0;
    Easing easing = Easing::Linear;
    bool begun = false;
    std::uint64_t seq = 0;
    std::function<void(DisplayHandle)> onComplete, onCancel;

    double beginMs() const { return startMs + delayMs; }
    double endMs() const { return startMs + delayMs + timeMs; }
    void cancel();
};

struct TimerRecord {
    enum class State { Running, Done, Cancelled };
    State state = State::Running;
    double periodMs = 0;
    int iterations = 0;
    int count = 0;
    double nextDueMs = 0;
    bool paused = false;
    double remainingMs = 0;
    std::uint64_t seq = 0;
    TimerFunction fn;
    const class Core* core = nullptr;
};

struct ListenerSlot {
    bool removed = false;
    std::function<void(double)> onFrame;
    KeyListener onKey;
};

class Scheduler {
  public:
    explicit Scheduler(Core& core) : core_(core) {}

    // Transitions and timers, in the order they were started.
    std::vector<std::shared_ptr<TransitionRecord>> transitions;
    std::vector<std::shared_ptr<TimerRecord>> timers;
    std::uint64_t nextSeq = 1;
    std::vector<std::shared_ptr<ListenerSlot>> frameListeners;
    // The moment new transitions start from: the frame time, or a finished transition's end during its
    // onComplete.
    std::optional<double> eventTime;

    // When a transition started now begins.
    double startTimeForNew() const;
    // Calls the per-frame listeners with the frame time, oldest first; those removed meanwhile are dropped.
    void runFrameListeners();
    // Fires every timer due by the frame time, earliest due first, and drops those that are over.
    void runTimers();
    // Moves every running transition to the frame time, completing those that reach their end (and those
    // their completions start that end by then) and cutting short those whose object is gone.
    void runTransitions();
    // Cuts short the transitions whose object is gone; their onCancel runs.
    void cancelOrphanedTransitions();

  private:
    static void applyValue(DisplayObject& object, int prop, double value);
    static double readValue(const DisplayObject& object, int prop);

    Core& core_;
};

}  // namespace engine::detail
