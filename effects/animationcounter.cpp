#include "effects/animationcounter.hpp"

namespace wf {

bool AnimationHold::holding() const {
    return state_ && !state_->given;
}

AnimationHold AnimationCounter::hold() {
    AnimationHold hold;
    hold.state_ = std::make_shared<AnimationHold::State>();
    hold.state_->epoch = epoch_;
    *count_ += 1;
    return hold;
}

void AnimationCounter::giveBack(const AnimationHold& hold) {
    if (!hold.state_ || hold.state_->given) return;
    hold.state_->given = true;
    // The counter was put back to 0 after this hold was taken; lowering it now would free a newer hold early.
    if (hold.state_->epoch != epoch_) return;
    if (*count_ > 0) *count_ -= 1;
}

void AnimationCounter::add(int n) {
    *count_ += n;
    if (*count_ < 0) *count_ = 0;
}

void AnimationCounter::reset() {
    *count_ = 0;
    ++epoch_;
}

}  // namespace wf
