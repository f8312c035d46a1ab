// The game's clock over a raw one (the performance counter): it stands still while the game is suspended, and
// the time spent suspended never counts, so everything timed against it resumes where it was.
#pragma once

namespace engine {

class SuspendableClock {
  public:
    // The game's time at a raw reading: the raw time less every suspension, frozen during one.
    double read(double raw) const { return (suspended_ ? since_ : raw) - away_; }
    // Stops the clock at a raw reading; false (and nothing changes) when it is already stopped.
    bool suspend(double raw) {
        if (suspended_) return false;
        suspended_ = true;
        since_ = raw;
        return true;
    }
    // Starts it again from where it stopped; false (and nothing changes) when it is running.
    bool resume(double raw) {
        if (!suspended_) return false;
        suspended_ = false;
        away_ += raw - since_;
        return true;
    }
    bool suspended() const { return suspended_; }

  private:
    bool suspended_ = false;
    double since_ = 0;  // the raw reading when the running suspension began
    double away_ = 0;   // raw time spent suspended, all suspensions together
};

}  // namespace engine
