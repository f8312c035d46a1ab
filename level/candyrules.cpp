/*
 * Draws candy kinds so that a new candy completes no run of three with its neighbours. The six
 * exclusion tests cover the places a cell can take in a run, three along the column and three
 * along the row, and each hands its answer to drawkind. The drawn kind is stored in the board at
 * once, so later draws see it; this is what lets fillfreshboard work in a single pass.
 * firstrunofthree is the independent check of a finished board.
 */
#include "level/candyrules.hpp"

#include "app/game.hpp"

namespace wf {

namespace {

// Two empty cells return none and two holes return '-'; neither equals a candy kind, so they
// exclude nothing.
char sameKind(const BoardCells& board, int first, int second) {
    const char kind = board[first].ctypeid;
    return kind == board[second].ctypeid ? kind : kinds::none;
}

}  // namespace

char excludebelow(const BoardCells& board, int cell) {
    // Without the flag, cell 12, the bottom of column 2 on 11 rows, would be compared with cells
    // 11 and 10 at the top of column 1.
    if (!board[cell].canlookdown) return kinds::none;
    return sameKind(board, cell - 1, cell - 2);
}

char excludeabove(const BoardCells& board, int cell) {
    // The first flag is tested first because the second is read from the cell above, which need
    // not exist; the second then vouches for cell + 2.
    if (!board[cell].has_up || !board[cell + 1].has_up) return kinds::none;
    return sameKind(board, cell + 1, cell + 2);
}

char excludeupdown(const BoardCells& board, int cell) {
    if (!board[cell].has_up || !board[cell].has_down) return kinds::none;
    return sameKind(board, cell + 1, cell - 1);
}

char excludeleft(const BoardCells& board, int cell) {
    if (!board[cell].canlookleft) return kinds::none;
    const int rows = board.grid.rows;
    return sameKind(board, cell - rows, cell - 2 * rows);
}

char excluderight(const BoardCells& board, int cell) {
    const int rows = board.grid.rows;
    if (!board[cell].has_right || !board[cell + rows].has_right) return kinds::none;
    return sameKind(board, cell + rows, cell + 2 * rows);
}

char excludeleftright(const BoardCells& board, int cell) {
    if (!board[cell].has_left || !board[cell].has_right) return kinds::none;
    const int rows = board.grid.rows;
    return sameKind(board, cell + rows, cell - rows);
}

char drawkind(BoardCells& board, int cell, Random& random, bool ignorerule) {
    BoardCell& c = board[cell];
    if (c.ctypeid != kinds::none) return c.ctypeid;
    auto draw = [&] { return kinds::candykinds[static_cast<std::size_t>(random.random(6) - 1)]; };
    char kind = draw();
    if (!ignorerule) {
        // Empty results name no kind; the others are at most four distinct kinds, so the loop ends.
        const char excluded[] = {excludebelow(board, cell),  excludeabove(board, cell),
                                 excludeupdown(board, cell), excludeleft(board, cell),
                                 excluderight(board, cell),  excludeleftright(board, cell)};
        auto isExcluded = [&](char k) {
            for (char e : excluded)
                if (e == k) return true;
            return false;
        };
        // Each axis excludes at most two kinds. If the cells on both sides are equal, the tests
        // above and below can name that same kind or nothing, so column and row together leave at
        // least two of the six candies to draw.
        while (isExcluded(kind))
            kind = draw();
    }
    c.ctypeid = kind;
    return kind;
}

// Ascending order matters: the cells below and to the left already have their kinds when a cell is
// drawn.
void fillfreshboard(BoardCells& board, Random& random) {
    for (int cell = 1; cell <= board.count(); ++cell)
        drawkind(board, cell, random, false);
}

int firstrunofthree(const BoardCells& board) {
    const BoardGrid& g = board.grid;
    for (int cell = 1; cell <= g.count(); ++cell) {
        const char kind = board[cell].ctypeid;
        if (!kinds::isCandy(kind)) continue;
        // The range test comes first, since cell + 2 from row 10 of 11 would land in the next
        // column.
        if (g.rowOf(cell) + 2 <= g.rows && board[cell + 1].ctypeid == kind && board[cell + 2].ctypeid == kind)
            return cell;
        if (g.columnOf(cell) + 2 <= g.columns && board[cell + g.rows].ctypeid == kind &&
            board[cell + 2 * g.rows].ctypeid == kind)
            return cell;
    }
    return 0;
}

}  // namespace wf
