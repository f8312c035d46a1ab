// The match finder's scan: the runs of three, four and five candies of one kind in the board's columns and
// rows, where a run of four or five leaves its new special, and how the marks of the two scans merge into the
// pass's MarkMap (a crossing becomes a wrappercandy; a special already under a new special's mark fires
// instead). Pure functions of the cells, so every run and every placement rule is testable on a board drawn
// as text; the board scene runs them at the start of a normal pass and carries the marks out.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "level/boardmodel.hpp"

namespace wf {

// The marks of the running match pass, keyed by cell number: "x" remove or hit, "1" make a linecandy, "L" a
// wrappercandy, "w" a Dracula, "wasmystery" a flask opened into an obstacle or an egg, "" cleared.
using MarkMap = std::map<int, std::string>;

// True for the marks that act on a cell: "x", "1", "2", "3", "w" and "L".
bool ismarked(std::string_view mark);
// True for the marks that leave a new special in the cell: "1", "L" and "w".
bool isbirthmark(std::string_view mark);
// The mark of a cell, "" when it has none.
const std::string& markof(const MarkMap& marks, int cell);

// One line through `scanline`: `line` holds one kind code per cell (position 1 first). `placement` is the
// only position a new special may take (-1 any), `skipped` a position it may not take (-1 none). With
// `nocurrentmove` both are taken as -1. Runs become "x"; a run of four leaves "1", of five "w", at the first
// qualifying "x". `hasrun` tells whether the result holds any "x".
struct ScannedLine {
    std::string marks;  // same length as the line: "x", "1", "w" or the kind left unmatched
    bool hasrun = false;
};
ScannedLine scanline(std::string_view line, int placement, int skipped, bool nocurrentmove);

// The kind each cell shows the scan, entry n - 1 for cell n: its piece's kind, "~" for a slimed piece. For
// boards without pieces (the tests) the cell's own codes stand in: a keyhole and slime read "~".
std::vector<char> cellkinds(const BoardCells& board);

// The scan of a normal pass: the column scan, the row scan and the merge. Clears `currentmove` on every
// cell, as the merge does. `kinds` comes from `cellkinds` or from the pieces. Adds one to `cascaders` for
// every line that holds a run.
MarkMap scanboard(BoardCells& board, const std::vector<char>& kinds, bool nocurrentmove, int& cascaders);

}  // namespace wf
