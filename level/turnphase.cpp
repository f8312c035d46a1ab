// The turn's steps as writes to its flags, and the one answer of where the turn stands.
#include "level/turnphase.hpp"

#include <stdexcept>
#include <utility>

namespace wf {

std::string_view turnStepName(TurnStep step) {
    switch (step) {
        case TurnStep::swapping:
            return "swapping";
        case TurnStep::swapwaits:
            return "swap waits";
        case TurnStep::passdue:
            return "pass due";
        case TurnStep::removing:
            return "removing";
        case TurnStep::refilling:
            return "refilling";
        case TurnStep::held:
            return "held";
        case TurnStep::judging:
            return "judging";
        case TurnStep::settled:
            return "settled";
    }
    return "unknown";
}

// The order matters because several conditions can hold at once: with a match pending, effects
// holding the board and a judgement due, the answer is `removing`, not `held` or `judging`.
TurnStep TurnPhase::step() const {
    if (swapping_) return TurnStep::swapping;
    if (pendingswap_) return TurnStep::swapwaits;
    if (passdue_) return TurnStep::passdue;
    // `gotmatch` covers a pass's removals and the wait for its refill, `cascading` the refill until its last
    // settling event starts the next pass: between them no pass of the turn is left out.
    if (gotmatch_) return TurnStep::removing;
    if (cascading_) return TurnStep::refilling;
    if (!holds_->idle()) return TurnStep::held;
    if (judgedue_) return TurnStep::judging;
    return TurnStep::settled;
}

// Leaves `judgedue_` out, so this is true exactly when step() gives `judging` or `settled`. A flag
// added to one belongs in the other too.
bool TurnPhase::atrest() const {
    return holds_->idle() && !swapping_ && !pendingswap_ && !passdue_ && !gotmatch_ && !cascading_;
}

void TurnPhase::movestarted() {
    swapping_ = true;
    swapcount_ = 0;
    cascadecount_ = cascadedone_ = 0;
    pendingswap_ = nullptr;
    passdue_ = false;
}

void TurnPhase::swapstarted() {
    swapping_ = true;
    swapcount_ = 0;
}

void TurnPhase::swapwaits(std::function<void()> settle) {
    if (pendingswap_) throw std::logic_error("a swap waits for the board while another already does");
    pendingswap_ = std::move(settle);
}

// The member is emptied before the caller runs the finish, so that finish may itself call
// swapwaits() without meeting the throw there.
std::function<void()> TurnPhase::takeswap() {
    if (!pendingswap_ || !holds_->idle()) return {};
    return std::exchange(pendingswap_, nullptr);
}

void TurnPhase::swapended() {
    swapcount_ = 0;
    swapping_ = false;
}

void TurnPhase::passstarted(bool combination) {
    cascading_ = gotmatch_ = cancascade_ = false;
    if (!combination) cascadecount_ = cascadedone_ = 0;
}

void TurnPhase::passended() {
    cancascade_ = true;
    swapended();
}

std::uint64_t TurnPhase::passscheduled() {
    passdue_ = true;
    return ++passticket_;
}

// With tickets 1 and 2 scheduled, the firing of 1 leaves the pass due and the firing of 2 clears
// it. Tickets start at 1, so 0 is refused.
void TurnPhase::passfired(std::uint64_t ticket) {
    if (ticket == 0 || ticket > passticket_) throw std::logic_error("a pass fired that was never scheduled");
    if (ticket == passticket_) passdue_ = false;
}

void TurnPhase::refilltaken() {
    if (!gotmatch_) throw std::logic_error("a refill taken with no match pending");
    gotmatch_ = false;
}

// With three events owed, the first two calls return false; the third zeroes both counts and
// returns true. With nothing owed the answer is false.
bool TurnPhase::settlecame() {
    ++cascadedone_;
    if (cascadecount_ <= 0 || cascadedone_ < cascadecount_) return false;
    cascadecount_ = cascadedone_ = 0;
    return true;
}

// After settlecame() has zeroed the counts, 0 >= 0 holds, so the next look ends the refill.
void TurnPhase::refillsettles() {
    if (cascading_ && cascadedone_ >= cascadecount_) cascading_ = false;
}

}  // namespace wf
