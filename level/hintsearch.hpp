// The search for one possible move, which serves both as the hint and as the test for a board without moves:
// a swipe the swipe flags allow in which the moved piece is a special next to a special it combines with, a
// Dracula next to a candy or a Dracula, or a candy that completes a run of three of its kind at the
// neighbour's cell. Pure, on the cells and their flags.
#pragma once

#include <optional>
#include <vector>

#include "level/boardmodel.hpp"

namespace wf {

struct Hint {
    int cell = 0;            // the piece to move
    std::vector<int> cells;  // the cells it would join (two for a run, one for a special partner)
};

// The first possible move in cell order, directions tried right, down, left, up; nothing on a dead board.
std::optional<Hint> findhint(const BoardCells& board);

}  // namespace wf
