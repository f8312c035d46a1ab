// The match finder's scan: the runs of three, four and five candies of one kind in the board's columns and
// rows, where a run of four or five leaves its new special, and how the marks of the two scans merge into the
// pass's MarkMap (a crossing becomes a wrappercandy; a special already under a new special's mark fires
// instead). Pure functions of the cells, so every run and every placement rule is testable on a board drawn
// as text; the board scene runs them at the start of a normal pass and carries the marks out.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "level/boardmodel.hpp"

namespace wf {

// The largest board the scan takes, and its longest line. Every level is 9 by 11; the bounds leave room for
// the boards the tests draw, and let the scan and its marks live in fixed arrays, since it runs on every
// pass.
inline constexpr int kScanCells = 256;
inline constexpr int kScanLine = 32;

// The marks of the running match pass, one byte per cell: "x" remove or hit, "1" make a linecandy, "L" a
// wrappercandy, "w" a Dracula, "wasmystery" a flask opened into an obstacle or an egg, "" none or cleared.
class MarkMap {
  public:
    // The cell's mark, "" when it has none (and for a number off the board).
    std::string_view of(int cell) const;
    // Takes "", "x", "1", "2", "3", "w", "L" or "wasmystery"; anything else, or a cell the map cannot hold,
    // throws std::invalid_argument.
    void set(int cell, std::string_view mark);
    void clear() { codes_.fill('\0'); }

  private:
    std::array<char, kScanCells + 1> codes_{};  // entry n for cell n; the single-letter marks as themselves
};

// True for the marks that act on a cell: "x", "1", "2", "3", "w" and "L".
bool ismarked(std::string_view mark);
// True for the marks that leave a new special in the cell: "1", "L" and "w".
bool isbirthmark(std::string_view mark);
// The mark of a cell, "" when it has none.
inline std::string_view markof(const MarkMap& marks, int cell) {
    return marks.of(cell);
}

// One line through `scanline`: `line` holds one kind code per cell (position 1 first), at most kScanLine of
// them. `placement` is the only position a new special may take (-1 any), `skipped` a position it may not
// take (-1 none). With `nocurrentmove` both are taken as -1. Runs become "x"; a run of four leaves "1", of
// five "w", at the first qualifying "x". `hasrun` tells whether the result holds any "x".
struct ScannedLine {
    std::string marks;  // same length as the line: "x", "1", "w" or the kind left unmatched
    bool hasrun = false;
};
ScannedLine scanline(std::string_view line, int placement, int skipped, bool nocurrentmove);

// The kind each cell shows the scan, entry n - 1 for cell n.
using CellKinds = std::array<char, kScanCells>;

// The kinds of the cells themselves: for boards without pieces (the tests) the cell's own codes stand in,
// and a keyhole and slime read "~". A board larger than kScanCells cells or with lines longer than
// kScanLine throws std::length_error, here and in `scanboard`.
CellKinds cellkinds(const BoardCells& board);

// The scan of a normal pass: the column scan, the row scan and the merge. Clears `currentmove` on every
// cell, as the merge does. `kinds` comes from `cellkinds` or from the pieces. Adds one to `cascaders` for
// every line that holds a run.
MarkMap scanboard(BoardCells& board, const CellKinds& kinds, bool nocurrentmove, int& cascaders);

}  // namespace wf
