/*
 * Builds the cell records of a level and derives facts from them: border membership, column and
 * row ends, and whether a piece carries a marker. The constructor numbers the cells and sets the
 * flags that depend on position alone. Holes are then made with makeblackhole, and buildedges has
 * to run after that, since it reads isBlackhole.
 */
#include "level/boardmodel.hpp"

#include <array>

namespace wf {

namespace {

// Filled at compile time for 11 rows: 1 to 11 is the first column, 89 to 99 the last, 22 to 88 in
// steps of 11 the top row and 12 to 78 the bottom row. Entry 0 stays false, as cells count from 1.
constexpr std::array<bool, 100> makeOuterRing() {
    std::array<bool, 100> ring{};
    for (int cell = 1; cell <= 11; ++cell)
        ring[cell] = true;
    for (int cell = 89; cell <= 99; ++cell)
        ring[cell] = true;
    for (int cell : {22, 33, 44, 55, 66, 77, 88, 12, 23, 34, 45, 56, 67, 78})
        ring[cell] = true;
    return ring;
}

constexpr std::array<bool, 100> kOuterRing = makeOuterRing();

}  // namespace

bool isOuterRing(int cell) {
    return cell >= 1 && cell <= 99 && kOuterRing[static_cast<std::size_t>(cell)];
}

BoardCells::BoardCells(BoardGrid size) : grid(size), cells(static_cast<std::size_t>(size.count())) {
    for (int cell = 1; cell <= grid.count(); ++cell) {
        BoardCell& c = (*this)[cell];
        c.index = cell;
        // From row 3 up, cell - 1 and cell - 2 are in the same column, so the spawn tests may read
        // both.
        c.canlookdown = grid.rowOf(cell) > 2;
        c.canlookleft = grid.columnOf(cell) > 2;
    }
}

BoardEdges buildedges(const BoardCells& board) {
    const BoardGrid& g = board.grid;
    BoardEdges result;
    result.edges.assign(static_cast<std::size_t>(g.count()), CellEdges{});
    auto live = [&](int cell) { return !board[cell].isBlackhole; };
    for (int column = 1; column <= g.columns; ++column) {
        // 0 means no live cell found yet and also stops the search once it changes. A column of
        // holes keeps 0 in both ends; with holes in rows 1 and 2 its bottom is the cell in row 3.
        int top = 0;
        for (int row = g.rows; row >= 1 && top == 0; --row)
            if (live(g.cellAt(column, row))) top = g.cellAt(column, row);
        int bottom = 0;
        for (int row = 1; row <= g.rows && bottom == 0; ++row)
            if (live(g.cellAt(column, row))) bottom = g.cellAt(column, row);
        for (int row = 1; row <= g.rows; ++row) {
            CellEdges& e = result.edges[static_cast<std::size_t>(g.cellAt(column, row) - 1)];
            e.top = top;
            e.bottom = bottom;
        }
        if (bottom != 0) result.bottom.push_back(bottom);
    }
    for (int row = 1; row <= g.rows; ++row) {
        int left = 0;
        for (int column = 1; column <= g.columns && left == 0; ++column)
            if (live(g.cellAt(column, row))) left = g.cellAt(column, row);
        int right = 0;
        for (int column = g.columns; column >= 1 && right == 0; --column)
            if (live(g.cellAt(column, row))) right = g.cellAt(column, row);
        for (int column = 1; column <= g.columns; ++column) {
            CellEdges& e = result.edges[static_cast<std::size_t>(g.cellAt(column, row) - 1)];
            e.left = left;
            e.right = right;
        }
    }
    return result;
}

// Copies the fields that are no markers into an empty record and compares the whole. A field added
// to TravellingFields therefore counts as a marker unless it is copied here too.
bool TravellingFields::carriesMarker() const {
    TravellingFields plain;
    plain.ctypeid = ctypeid;
    plain.special = special;
    plain.eng = eng;
    plain.isimmune = isimmune;
    return !(*this == plain);
}

void makeblackhole(BoardCells& board, int cell) {
    BoardCell& c = board[cell];
    // The kind '-' differs from none, so drawkind leaves a hole alone and draws no candy into it.
    c.ctypeid = kinds::hole;
    c.isBlackhole = true;
}

}  // namespace wf
