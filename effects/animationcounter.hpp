// The board's animation counter: every effect that must hold the board takes a hold when it starts and gives
// it back when it ends or is cut short. A hold is given back at most once, and a hold taken before the last
// move start or level start (each of which puts the counter back to 0) is ignored when it comes back, so the
// counter never drops below 0 and a running hold always holds the board. Pure bookkeeping over the status
// record's `animationcount`, testable without a board.
#pragma once

#include <cstdint>
#include <memory>

namespace wf {

class AnimationCounter;

// One hold on the board. Copies share it: giving back any copy gives back the hold. An empty hold (made by
// default) gives back nothing.
class AnimationHold {
  public:
    AnimationHold() = default;
    // True until it was given back.
    bool holding() const;

  private:
    friend class AnimationCounter;
    struct State {
        std::uint64_t epoch = 0;
        bool given = false;
    };
    std::shared_ptr<State> state_;
};

class AnimationCounter {
  public:
    // Keeps the count in `count`, which must outlive the counter (the status record's field).
    explicit AnimationCounter(int& count) : count_(&count) {}

    // +1, with the hold that gives it back.
    AnimationHold hold();
    // -1 for a hold of the current epoch that is still held; nothing for a hold already given back or taken
    // before the last reset.
    void giveBack(const AnimationHold& hold);
    // Adds n without a hold, for callers that count their own: a negative n never takes the count below 0.
    void add(int n);
    // The count to 0 and a new epoch: holds taken so far no longer count.
    void reset();
    int count() const { return *count_; }
    // The board is idle while nothing holds it.
    bool idle() const { return *count_ <= 0; }

  private:
    int* count_;
    std::uint64_t epoch_ = 1;
};

}  // namespace wf
