// Which cells the specials reach: the wrappercandy's eight neighbours with the exit each takes, the cells of
// a row or column clear, the 7x7 area of two wrappercandies, and the test that spares Draculas, cats, bats,
// the keyhole, spent wrappercandies, orbs, holes and slime. Pure functions of the cells; the board scene
// marks what they name.
#pragma once

#include <string_view>
#include <vector>

#include "level/boardmodel.hpp"

namespace wf {

// True when a blast, a line clear or the 7x7 implosion may mark the cell; `piecekind` is the kind its piece
// shows (a Dracula's "z").
bool canblast(const BoardCell& cell, char piecekind);
// As `canblast`, and no pie or crate: what a row or column clear marks.
bool canclearline(const BoardCell& cell, char piecekind);

// One neighbour of a blast and the exit its piece takes.
struct BlastTarget {
    int cell = 0;
    std::string_view outtype;
    bool operator==(const BlastTarget& o) const = default;
};
// The neighbours on the board in blast order: left, up-left, down-left, right, up-right, down-right, up,
// down; a diagonal needs both of its sides.
std::vector<BlastTarget> blastneighbours(const BoardGrid& grid, int cell);

// The cells of a cell's row from column 1 rightwards, and of its column from the top down.
std::vector<int> rowcells(const BoardGrid& grid, int cell);
std::vector<int> columncells(const BoardGrid& grid, int cell);

// The 7x7 area around a cell, clipped at the board: the centre row's cells (the centre, then 1 to 3 columns
// left, then 1 to 3 right), each followed by the cells 1 to 3 rows below and 1 to 3 above it.
std::vector<int> getarea(const BoardGrid& grid, int cell);

// What two swapped pieces make together, read from the cells' specials: two linecandies clear a row and a
// column; a linecandy, wrappercandy, boneframe or chargedpiece with another of those (two boneframes or two
// chargedpieces apart), or a boneframe or chargedpiece with a Dracula, clear three rows and three columns;
// two wrappercandies the 7x7 area; two Draculas the board; a Dracula with a linecandy or wrappercandy turns
// every candy of the partner's kind into one, and with any other piece clears that kind, unless a cat, a
// flask, the keyhole or an orb stands in either cell.
enum class Combo { none, lines, crossing, area, board, kindlines, kindwraps, kind };
Combo combokind(const BoardCell& s, const BoardCell& t);

}  // namespace wf
