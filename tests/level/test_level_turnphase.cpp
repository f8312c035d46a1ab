// The turn's phase on its own, with no board: each step of a turn as the board takes it, and where the turn
// stands after it (its step, whether it is at rest and settled, the game's flags the state reports).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "effects/animationcounter.hpp"
#include "level/turnphase.hpp"

namespace wf {
namespace {

class TurnPhaseTest : public ::testing::Test {
  protected:
    int count_ = 0;
    AnimationCounter holds_{count_};
    TurnPhase turn_{holds_};

    // The flags as the state reports them, in one line to compare with a row of the table.
    std::string flags() const {
        const TurnPhase& t = turn_;
        return std::string(t.swapping() ? "S" : "-") + (t.gotmatch() ? "G" : "-") +
               (t.cancascade() ? "C" : "-") + (t.cascading() ? "R" : "-") + " " +
               std::to_string(t.swapcount()) + " " + std::to_string(t.cascadedone()) + "/" +
               std::to_string(t.cascadecount());
    }
};

struct Row {
    const char* what;
    std::function<void(TurnPhase&, AnimationCounter&, std::vector<AnimationHold>&)> step;
    const char* expect;  // the step's name
    bool atrest, settled;
    const char* flags;  // swapping, gotmatch, cancascade, cascading; swapcount; cascadedone/cascadecount
};

// Walks `rows` in order on one phase, checking where the turn stands after each.
void walk(TurnPhase& turn, AnimationCounter& holds, const std::vector<Row>& rows,
          const std::function<std::string()>& flags) {
    std::vector<AnimationHold> held;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.step(turn, holds, held);
        EXPECT_EQ(turnStepName(turn.step()), std::string_view(row.expect));
        EXPECT_EQ(turn.atrest(), row.atrest);
        EXPECT_EQ(turn.settled(), row.settled);
        EXPECT_EQ(flags(), row.flags);
    }
}

// A move whose swap makes a run: the swap, its pass, the refill the pass owes with its two landings, the
// next pass that finds nothing, and the judgement the pass asked for while the swap still ran.
TEST_F(TurnPhaseTest, AMoveThatMatchesGoesThroughSwapPassRefillAndJudgement) {
    const std::vector<Row> rows = {
        {"a fresh turn", [](TurnPhase&, AnimationCounter&, auto&) {}, "settled", true, true, "---- 0 0/0"},
        {"the move starts", [](TurnPhase& t, AnimationCounter&, auto&) { t.movestarted(); }, "swapping",
         false, false, "S--- 0 0/0"},
        {"one piece arrives", [](TurnPhase& t, AnimationCounter&, auto&) { EXPECT_FALSE(t.swaparrived()); },
         "swapping", false, false, "S--- 1 0/0"},
        {"the other arrives", [](TurnPhase& t, AnimationCounter&, auto&) { EXPECT_TRUE(t.swaparrived()); },
         "swapping", false, false, "S--- 2 0/0"},
        {"the pass starts", [](TurnPhase& t, AnimationCounter&, auto&) { t.passstarted(false); }, "swapping",
         false, false, "S--- 2 0/0"},
        {"two cells removed, each with a hold",
         [](TurnPhase& t, AnimationCounter& h, auto& held) {
             for (int i = 0; i < 2; ++i) {
                 t.matchfound();
                 t.settleowed();
                 held.push_back(h.hold());
             }
         },
         "swapping", false, false, "SG-- 2 0/2"},
        {"the pass ends and ends the swap", [](TurnPhase& t, AnimationCounter&, auto&) { t.passended(); },
         "removing", false, false, "-GC- 0 0/2"},
        {"the level judged mid-turn waits", [](TurnPhase& t, AnimationCounter&, auto&) { t.judgeasked(); },
         "removing", false, false, "-GC- 0 0/2"},
        {"the removals end",
         [](TurnPhase& t, AnimationCounter& h, auto& held) {
             EXPECT_FALSE(t.refilldue());
             for (const AnimationHold& hold : held)
                 h.giveBack(hold);
             held.clear();
             EXPECT_TRUE(t.refilldue());
         },
         "removing", false, false, "-GC- 0 0/2"},
        {"the refill starts and takes the match",
         [](TurnPhase& t, AnimationCounter&, auto&) {
             t.refillstarted();
             t.refilltaken();
             EXPECT_FALSE(t.refilldue());
         },
         "refilling", false, false, "--CR 0 0/2"},
        {"the first candy lands",
         [](TurnPhase& t, AnimationCounter&, auto&) { EXPECT_FALSE(t.settlecame()); }, "refilling", false,
         false, "--CR 0 1/2"},
        {"a tick finds a landing still owed",
         [](TurnPhase& t, AnimationCounter&, auto&) { t.refillsettles(); }, "refilling", false, false,
         "--CR 0 1/2"},
        {"the last candy lands and the next pass starts",
         [](TurnPhase& t, AnimationCounter&, auto&) {
             EXPECT_TRUE(t.settlecame());
             t.passstarted(false);
         },
         "judging", true, false, "---- 0 0/0"},
        {"that pass finds nothing",
         [](TurnPhase& t, AnimationCounter&, auto&) {
             t.passfoundnothing();
             t.passended();
         },
         "judging", true, false, "--C- 0 0/0"},
        {"the tick judges the level", [](TurnPhase& t, AnimationCounter&, auto&) { t.judged(); }, "settled",
         true, true, "--C- 0 0/0"},
    };
    walk(turn_, holds_, rows, [this] { return flags(); });
}

// The steps that keep a turn from rest without a flag of the game's own: a swap whose pieces arrived under a
// hold, a combination's pass on its timer (only the latest timer counts), and an effect's hold alone.
TEST_F(TurnPhaseTest, AWaitingSwapAPassOnItsTimerAndAHoldKeepTheTurnFromRest) {
    int finished = 0;
    std::uint64_t first = 0, second = 0;
    const std::vector<Row> rows = {
        {"a hold alone", [](TurnPhase&, AnimationCounter& h, auto& held) { held.push_back(h.hold()); },
         "held", false, false, "---- 0 0/0"},
        {"a move whose pieces arrive under the hold",
         [&](TurnPhase& t, AnimationCounter&, auto&) {
             t.movestarted();
             t.swaparrived();
             t.swaparrived();
             t.swapwaits([&finished] { ++finished; });
             EXPECT_FALSE(t.takeswap()) << "taken while the board is held";
             t.swapended();
         },
         "swap waits", false, false, "---- 0 0/0"},
        {"the hold ends and the tick takes the swap",
         [&](TurnPhase& t, AnimationCounter& h, auto& held) {
             h.giveBack(held.front());
             held.clear();
             auto settle = t.takeswap();
             ASSERT_TRUE(settle);
             settle();
             EXPECT_FALSE(t.takeswap());
         },
         "settled", true, true, "---- 0 0/0"},
        {"two combination passes put on timers",
         [&](TurnPhase& t, AnimationCounter&, auto&) {
             first = t.passscheduled();
             second = t.passscheduled();
         },
         "pass due", false, false, "---- 0 0/0"},
        {"the older timer fires", [&](TurnPhase& t, AnimationCounter&, auto&) { t.passfired(first); },
         "pass due", false, false, "---- 0 0/0"},
        {"the latest fires", [&](TurnPhase& t, AnimationCounter&, auto&) { t.passfired(second); }, "settled",
         true, true, "---- 0 0/0"},
        {"a pass put on a timer, then the move cancels it",
         [&](TurnPhase& t, AnimationCounter&, auto&) {
             t.passscheduled();
             t.passcancelled();
         },
         "settled", true, true, "---- 0 0/0"},
        {"a combination holds the swap past its pass's start",
         [](TurnPhase& t, AnimationCounter&, auto&) {
             t.movestarted();
             t.swapheld();
             t.passscheduled();
             t.refillstarted();
         },
         "swapping", false, false, "S--R 0 0/0"},
        {"a move forgets the last turn's counts, its waiting swap and its pass",
         [](TurnPhase& t, AnimationCounter&, auto&) {
             t.settleowed();
             t.swapwaits([] {});
             t.movestarted();
             EXPECT_FALSE(t.swapwaiting());
             EXPECT_FALSE(t.passdue());
         },
         "swapping", false, false, "S--R 0 0/0"},
    };
    walk(turn_, holds_, rows, [this] { return flags(); });
    EXPECT_EQ(finished, 1);
}

// A combination's pass keeps the settling counts of the refill it runs beside; a swap that matched nothing
// counts its arrivals afresh for the swap back.
TEST_F(TurnPhaseTest, ACombinationPassKeepsTheCountsAndAnUnmatchedSwapCountsAfresh) {
    turn_.movestarted();
    turn_.settleowed();
    turn_.settleowed();
    turn_.settlecame();
    turn_.passstarted(true);
    EXPECT_EQ(flags(), "S--- 0 1/2");
    turn_.passstarted(false);
    EXPECT_EQ(flags(), "S--- 0 0/0");
    turn_.swaparrived();
    turn_.swaparrived();
    turn_.swapunmatched();
    EXPECT_EQ(flags(), "S--- 0 0/0");
    // A settling event with none owed starts nothing.
    turn_.swapended();
    EXPECT_FALSE(turn_.settlecame());
    EXPECT_EQ(flags(), "---- 0 1/0");
}

// The steps the turn can never take: they would lose a swap or a refill, or stand for a timer that never ran.
TEST_F(TurnPhaseTest, StepsThatCannotHappenAreProgrammingErrors) {
    EXPECT_THROW(turn_.refilltaken(), std::logic_error);
    EXPECT_THROW(turn_.passfired(1), std::logic_error);
    EXPECT_THROW(turn_.passfired(0), std::logic_error);
    turn_.swapwaits([] {});
    EXPECT_THROW(turn_.swapwaits([] {}), std::logic_error);
}

}  // namespace
}  // namespace wf
