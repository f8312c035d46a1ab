/*
 * Derives each cell's moves from its place in the grid and from the obstacles on it and beside it;
 * it must run again whenever those change.
 */
#include "level/swipeflags.hpp"

namespace wf {

namespace {

// A piece a swap may not move into, or out of when it is the swiped cell's own.
bool blocksNeighbour(const BoardCell& c) {
    return c.isBlackhole || c.istwirl != '\0' || c.isicing != '\0' || c.islock != '\0' || c.isworm != 0 ||
           c.iskeyhole != '\0' || c.isfrozen != 0;
}

// Crates, pies, bats and holes are left out here, so this is narrower than the neighbour test.
bool heldInPlace(const BoardCell& c) {
    return c.islock != '\0' || c.iskeyhole != '\0' || c.isfrozen != 0;
}

}  // namespace

int setswipeflags(BoardCells& board) {
    const BoardGrid& g = board.grid;
    int keyhole = 0;
    for (int cell = 1; cell <= g.count(); ++cell) {
        BoardCell& c = board[cell];
        c.has_left = g.columnOf(cell) > 1;
        c.has_right = g.columnOf(cell) < g.columns;
        c.has_down = g.rowOf(cell) > 1;
        c.has_up = g.rowOf(cell) < g.rows;
        const bool free = !heldInPlace(c);
        auto towards = [&](bool exists, int neighbour) {
            // The order matters: a neighbour is looked up once it is known to exist, so an edge
            // cell never reads outside the board.
            return exists && free && !blocksNeighbour(board[neighbour]);
        };
        c.canswipe_left = towards(c.has_left, cell - g.rows);
        c.canswipe_right = towards(c.has_right, cell + g.rows);
        c.canswipe_down = towards(c.has_down, cell - 1);
        c.canswipe_up = towards(c.has_up, cell + 1);
        if (c.iskeyhole != '\0') keyhole = cell;
    }
    return keyhole;
}

}  // namespace wf
