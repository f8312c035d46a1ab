// The board's rules model: cell numbering, neighbours, the outer ring, the codes a cell carries and the
// board's column and row ends. Pure data and functions with no display, so every rule of play can be tested
// on a grid drawn as text; the board scene keeps one BoardCell per cell beside the piece it shows.
#pragma once

#include <string_view>
#include <vector>

namespace wf {

// Kind codes (`ctypeid`); the six candy kinds are 'a' to 'f'.
namespace kinds {
inline constexpr char none = '\0';    // empty, waiting for the refill
inline constexpr char hole = '-';     // black hole
inline constexpr char cat = '*';      // cat
inline constexpr char blocker = '~';  // joins no match: crate, pie, bat, orb, keyhole piece
inline constexpr char dracula = 'z';  // Dracula
inline constexpr std::string_view candykinds = "abcdef";
inline constexpr bool isCandy(char kind) {
    return kind >= 'a' && kind <= 'f';
}
}  // namespace kinds

// Special codes (`special`); empty is none.
namespace specials {
inline constexpr char none = '\0';
inline constexpr char linecandy = '1';
inline constexpr char wrappercandy = '2';
inline constexpr char wrapperblasted = '3';
inline constexpr char boneframe = '4';
inline constexpr char chargedpiece = '5';
inline constexpr char dracula = 'z';
}  // namespace specials

// The grid's size and its numbering: column by column from the bottom-left, cell = (column - 1) x rows + row.
// A neighbour that does not exist is 0.
struct BoardGrid {
    int columns = 9;
    int rows = 11;

    int count() const { return columns * rows; }
    bool onBoard(int cell) const { return cell >= 1 && cell <= count(); }
    int cellAt(int column, int row) const { return (column - 1) * rows + row; }
    int columnOf(int cell) const { return (cell - 1) / rows + 1; }
    int rowOf(int cell) const { return (cell - 1) % rows + 1; }
    int up(int cell) const { return rowOf(cell) < rows ? cell + 1 : 0; }
    int down(int cell) const { return rowOf(cell) > 1 ? cell - 1 : 0; }
    int left(int cell) const { return columnOf(cell) > 1 ? cell - rows : 0; }
    int right(int cell) const { return columnOf(cell) < columns ? cell + rows : 0; }
    // The cell's place in the candy layer for a cell pitch (`xindent`, `yindent`); row 1 is lowest on screen.
    double x(int cell, int xindent = 35) const { return columnOf(cell) * xindent - 2; }
    double y(int cell, int yindent = 35) const { return (rows + 1 - rowOf(cell)) * yindent - 2; }
};

// The 36 border cells of the 9 by 11 board, whatever size a level claims; in mode "1" only holes on it are
// made.
bool isOuterRing(int cell);

// One cell's rule fields. Text markers of the game are single codes here, '\0' standing for empty.
struct BoardCell {
    char ctypeid = kinds::none;
    char special = specials::none;
    int index = 0;
    bool canlookdown = false;  // row > 2
    bool canlookleft = false;  // column > 2
    char ismystery = '\0';     // 'm' while an unopened flask stands here
    char isbear = '\0';        // 'b': eye ball
    char isegg = '\0';         // '1': candy egg
    char isparrot = '\0';      // '1': the owl sits here
    char isorb = '\0';         // 't': orb
    char isorbkey = '\0';      // '1': orb key
    bool isBlackhole = false;
    bool currentmove = false;
    char eng = '\0';        // 'a': a cat stands here
    char istwirl = '\0';    // '1': crate
    char isicing = '\0';    // '1': pie
    char iskey = '\0';      // '1': the candy carries a key
    char iskeyhole = '\0';  // the keyhole: the kind letter its candy had
    int isworm = 0;         // bat strength left
    int ispest = 0;         // pest hits left
    int isfrozen = 0;       // 1 under slime
    int iscrawler = 0;      // crawler hits left
    char islock = '\0';     // '1': under a net
    bool isimmune = false;
    bool has_left = false, has_right = false, has_down = false, has_up = false;
    bool canswipe_left = false, canswipe_right = false, canswipe_down = false, canswipe_up = false;
};

// The running level's cells, entry n being cell n.
struct BoardCells {
    BoardGrid grid;
    std::vector<BoardCell> cells;

    BoardCells() = default;
    // A grid of empty cells with `index`, `canlookdown` and `canlookleft` set, as the level start builds it.
    explicit BoardCells(BoardGrid size);

    int count() const { return grid.count(); }
    BoardCell& operator[](int cell) { return cells[static_cast<std::size_t>(cell - 1)]; }
    const BoardCell& operator[](int cell) const { return cells[static_cast<std::size_t>(cell - 1)]; }
};

// A cell's live ends: the highest and lowest live cell of its column, the leftmost and rightmost of its row;
// 0 where the column or row has none.
struct CellEdges {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool operator==(const CellEdges&) const = default;
};

struct BoardEdges {
    std::vector<CellEdges> edges;  // entry n - 1 for cell n
    std::vector<int> bottom;  // each column's lowest live cell, in column order; all-hole columns add none
    const CellEdges& at(int cell) const { return edges[static_cast<std::size_t>(cell - 1)]; }
};

// The ends from the cells' `isBlackhole`, computed once per level after the holes are made; holes made later
// in play do not change them.
BoardEdges buildedges(const BoardCells& board);

// Makes a cell a black hole: kind '-' and `isBlackhole` for the rest of the level.
void makeblackhole(BoardCells& board, int cell);

}  // namespace wf
