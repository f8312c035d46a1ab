/*
 * Works out from cell numbers and codes which cells a special reaches and what a swap of two
 * specials sets off. The reach functions look at the grid's shape and not at what stands in a
 * cell, and return the cells in a fixed order. Whether a listed cell may be marked is a separate
 * question for canblast or canclearline. combokind stands apart from both and reads the codes of
 * the two swapped cells.
 */
#include "level/blastrules.hpp"

namespace wf {

bool canblast(const BoardCell& cell, char piecekind) {
    return piecekind != kinds::dracula && cell.eng == '\0' && cell.isworm == 0 && cell.iskeyhole == '\0' &&
           cell.special != specials::wrapperblasted && cell.isorb == '\0' && !cell.isBlackhole &&
           cell.isfrozen == 0;
}

// Built on canblast, so whatever a blast spares a line clear spares too.
bool canclearline(const BoardCell& cell, char piecekind) {
    return canblast(cell, piecekind) && cell.isicing == '\0' && cell.istwirl == '\0';
}

std::vector<BlastTarget> blastneighbours(const BoardGrid& grid, int cell) {
    const int r = grid.rows;
    const bool left = grid.left(cell) != 0, right = grid.right(cell) != 0;
    const bool up = grid.up(cell) != 0, down = grid.down(cell) != 0;
    std::vector<BlastTarget> out;
    // The side flags must be tested before a number is used, because the bare sums wrap into other
    // columns. On 11 rows, cell 1 yields 12 (pope), 13 (ne) and 2 (popn); its cell - 1 would be 0,
    // no cell at all.
    const auto add = [&](bool on, int n, const char* outtype) {
        if (on) out.push_back({n, outtype});
    };
    add(left, cell - r, "popw");
    add(left && up, cell - r + 1, "nw");
    add(left && down, cell - r - 1, "sw");
    add(right, cell + r, "pope");
    add(right && up, cell + r + 1, "ne");
    add(right && down, cell + r - 1, "se");
    add(up, cell + 1, "popn");
    add(down, cell - 1, "pops");
    return out;
}

std::vector<int> rowcells(const BoardGrid& grid, int cell) {
    std::vector<int> out;
    for (int column = 1; column <= grid.columns; ++column)
        out.push_back(grid.cellAt(column, grid.rowOf(cell)));
    return out;
}

std::vector<int> columncells(const BoardGrid& grid, int cell) {
    std::vector<int> out;
    for (int row = grid.rows; row >= 1; --row)
        out.push_back(grid.cellAt(grid.columnOf(cell), row));
    return out;
}

std::vector<int> getarea(const BoardGrid& grid, int cell) {
    const int c0 = grid.columnOf(cell), r0 = grid.rowOf(cell);
    std::vector<int> centre;
    for (int dc : {0, -1, -2, -3, 1, 2, 3})
        if (c0 + dc >= 1 && c0 + dc <= grid.columns) centre.push_back(grid.cellAt(c0 + dc, r0));
    std::vector<int> out;
    // Each centre cell lies in a different column, so no cell is listed twice. From corner cell 1
    // on the 9 by 11 grid the centre row is 1, 12, 23, 34 and each brings rows 1 to 4, which makes
    // 16 cells instead of 49.
    for (int n : centre) {
        const int c = grid.columnOf(n);
        for (int dr : {0, -1, -2, -3, 1, 2, 3})
            if (r0 + dr >= 1 && r0 + dr <= grid.rows) out.push_back(grid.cellAt(c, r0 + dr));
    }
    return out;
}

Combo combokind(const BoardCell& s, const BoardCell& t) {
    const char a = s.special, b = t.special;
    // Matches in either order, so the result does not depend on which piece was swapped onto
    // which.
    const auto pair = [&](char x, char y) { return (a == x && b == y) || (a == y && b == x); };
    using namespace specials;
    if (pair(linecandy, linecandy)) return Combo::lines;
    const std::pair<char, char> crossings[] = {
        {linecandy, wrappercandy}, {linecandy, boneframe},       {linecandy, chargedpiece},
        {wrappercandy, boneframe}, {wrappercandy, chargedpiece}, {boneframe, chargedpiece},
        {boneframe, dracula},      {chargedpiece, dracula},
    };
    for (const auto& [x, y] : crossings)
        if (pair(x, y)) return Combo::crossing;
    if (pair(wrappercandy, wrappercandy)) return Combo::area;
    if (pair(dracula, dracula)) return Combo::board;
    if (pair(dracula, linecandy)) return Combo::kindlines;
    if (pair(dracula, wrappercandy)) return Combo::kindwraps;
    // Two boneframes or two chargedpieces appear in no pair above and end here as none.
    if (a != dracula && b != dracula) return Combo::none;
    const auto blocked = [](const BoardCell& c) {
        return c.eng != '\0' || c.ismystery != '\0' || c.iskeyhole != '\0' || c.isorb != '\0';
    };
    // By now one cell holds a Dracula and the other has no special or a wrapperblasted one. The
    // obstacle test therefore holds back Combo::kind alone; the Dracula combos returned earlier
    // ignore it.
    return blocked(s) || blocked(t) ? Combo::none : Combo::kind;
}

}  // namespace wf
