// The refill plan: after a match pass has emptied cells, each column's pieces drop into the empty cells below
// them, passing over black holes, and new candies fall in from above into the cells still empty. The plan is
// worked out as data first (which piece moves from where to where, which cells get new candies), so the board
// scene only animates it and the rule is testable on boards drawn as text.
#pragma once

#include <vector>

#include "level/boardmodel.hpp"

namespace wf {

class Random;

// One filled cell: the piece from `from` drops into `to`, or, with `from` 0, a new candy falls into `to`.
struct RefillStep {
    int to = 0;
    int from = 0;
    bool isNewCandy() const { return from == 0; }
    bool operator==(const RefillStep&) const = default;
};

struct RefillPlan {
    std::vector<RefillStep> steps;  // in the order the cells are visited: cell order, bottom-left first
    int newCandies() const;
};

// The plan for the board as it stands. A cell is filled when its kind is empty, it is no black hole and no
// cat stands in it; its piece comes from the nearest cell above in its column whose kind is set and which is
// no hole. Cats, crates, pies, bats, orbs, the keyhole and every other piece fall alike.
RefillPlan planrefill(const BoardCells& board);

// Carries out a plan on the cells: each moving piece takes its travelling record (kind, special, cat and
// every obstacle and creature marker, `isimmune`) into its new cell and leaves its old cell's record empty;
// each new candy gets a kind drawn freely, with no exclusions, so it may complete a run for the next match
// pass.
void applyrefill(BoardCells& board, const RefillPlan& plan, Random& random);

}  // namespace wf
