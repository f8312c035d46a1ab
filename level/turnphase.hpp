// Which phase the board's turn is in, kept in one place: the swap, a swap that waits for the board's holds, a
// combination's pass that waits for its timer, a match pass's removals and the refill they owe, the refill
// itself, and the judgement of the level once all that is over. The flags keep the names the game gives
// them (`swapping`, `swapcount`, `gotmatch`, `cancascade`, `cascading`, `cascadecount`, `cascadedone`) and
// are written only by the named steps of the turn below, so the question "has the turn settled?" is asked
// here and nowhere else. Pure bookkeeping beside the board's animation counter, testable without a board.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "effects/animationcounter.hpp"

namespace wf {

// The one value the turn's flags add up to, the first that applies in this order.
enum class TurnStep {
    swapping,   // the pieces trade places, or their swap's pass ends it
    swapwaits,  // the pieces have arrived; their swap settles once nothing holds the board
    passdue,    // a combination's pass (or the encore's) waits for its timer
    removing,   // a pass found matches: its removals run and the refill waits for them
    refilling,  // the refill (or a combination's sweep) runs until its settling events are in
    held,       // only effects hold the board
    judging,    // everything is over but the level's judgement
    settled,    // nothing is left of the turn
};

// The name of a step as the tests and the logs print it ("swapping", "swap waits", ...).
std::string_view turnStepName(TurnStep step);

class TurnPhase {
  public:
    // A turn with nothing under way, beside `holds` (the board's counter, which must outlive it).
    explicit TurnPhase(const AnimationCounter& holds) : holds_(&holds) {}

    // ---- What the turn is doing

    // The step the flags add up to.
    TurnStep step() const;
    // Everything of the turn is over but its judgement: no swap under way or waiting, no pass due or
    // running, no refill, nothing holding the board.
    bool atrest() const;
    // At rest and judged: only now is the level judged, a move started or a creature let act.
    bool settled() const { return atrest() && !judgedue_; }
    // The refill the last pass owes may start: its pass has ended and nothing holds the board.
    bool refilldue() const { return gotmatch_ && cancascade_ && holds_->idle(); }

    // The game's flags, read-only.
    bool swapping() const { return swapping_; }         // from the move start until the swap has settled
    int swapcount() const { return swapcount_; }        // pieces of the swap that have arrived
    bool gotmatch() const { return gotmatch_; }         // the last pass found a match: a refill is pending
    bool cancascade() const { return cancascade_; }     // the last pass has finished
    bool cascading() const { return cascading_; }       // a refill (or a combination's sweep) runs
    int cascadecount() const { return cascadecount_; }  // settling events the current refill waits for
    int cascadedone() const { return cascadedone_; }    // settling events that came in
    bool swapwaiting() const { return static_cast<bool>(pendingswap_); }
    bool passdue() const { return passdue_; }
    bool judgedue() const { return judgedue_; }

    // ---- The move and its swap

    // A touch starts a move: the swap is under way, and the last turn's settling counts, its waiting swap
    // and its pass timer (which the move cancels) are forgotten.
    void movestarted();
    // The pieces start to trade places (the move's swap, or the swap back).
    void swapstarted();
    // One piece of the swap has arrived; true once both have.
    bool swaparrived() { return ++swapcount_ >= 2; }
    // Both pieces arrived while the board was held: `settle` finishes the swap at the first idle tick. A
    // second swap waiting at once is a programming error.
    void swapwaits(std::function<void()> settle);
    // The waiting swap's finish once nothing holds the board (and no longer waiting); empty otherwise.
    std::function<void()> takeswap();
    // A combination went off: the swap lasts until the combination's own pass ends it.
    void swapheld() { swapping_ = true; }
    // The swap found nothing to match: its arrivals are counted afresh for the swap back.
    void swapunmatched() { swapcount_ = 0; }
    // The swap is over.
    void swapended();

    // ---- The match pass

    // A pass starts: no match found yet, its end not reached, no refill. A pass that is not a
    // combination's also starts the settling counts afresh.
    void passstarted(bool combination);
    // The pass removes a cell (or delivers a cat): a refill will be owed.
    void matchfound() { gotmatch_ = true; }
    // One more settling event (a landing, a pop-in, a freed net or slime, a key's turn) to wait for.
    void settleowed() { ++cascadecount_; }
    // The pass found nothing: no refill follows it.
    void passfoundnothing() { cascading_ = false; }
    // The pass is over, and with it the swap that led to it.
    void passended();
    // A pass is put on a timer; the ticket names it. Only the latest timer's pass keeps the board from rest.
    std::uint64_t passscheduled();
    // The timer of pass `ticket` fired (or it was cut short), just before its pass runs.
    void passfired(std::uint64_t ticket);
    // The move or the level's end cancelled every timer of the turn, the pass's with them.
    void passcancelled() { passdue_ = false; }

    // ---- The refill

    // A refill (or a combination's sweep across the board) starts.
    void refillstarted() { cascading_ = true; }
    // The refill that was due is under way: the pass's match is taken. Without a pending match it is a
    // programming error.
    void refilltaken();
    // A settling event came in; true when it was the last one owed, which starts the counts afresh (the
    // next pass follows).
    bool settlecame();
    // The board tick's look at the refill: once every settling event owed is in, the refill is over.
    void refillsettles();

    // ---- The judgement

    // The level was to be judged on a board not at rest: the judgement waits until it is.
    void judgeasked() { judgedue_ = true; }
    // The level has been judged (or there is nothing left to judge).
    void judged() { judgedue_ = false; }

  private:
    const AnimationCounter* holds_;
    bool swapping_ = false;
    int swapcount_ = 0;
    bool gotmatch_ = false;
    bool cancascade_ = false;
    bool cascading_ = false;
    int cascadecount_ = 0;
    int cascadedone_ = 0;
    std::function<void()> pendingswap_;
    bool passdue_ = false;
    std::uint64_t passticket_ = 0;
    bool judgedue_ = false;
};

}  // namespace wf
