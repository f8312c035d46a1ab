// The board's rules model: cell numbering, neighbours, the outer ring, the codes a cell carries and the
// board's column and row ends. Pure data and functions with no display, so every rule of play can be tested
// on a grid drawn as text; the board scene keeps one BoardCell per cell beside the piece it shows.
#pragma once

#include <string_view>
#include <vector>

#include "effects/boardlook.hpp"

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

// What travels with a piece: its kind, its special, a cat and every obstacle and creature marker. The cell
// and the piece that shows it each carry the record (BoardCell and the piece's PieceFields are made from it),
// and wherever a piece moves or two pieces swap, the cell takes the piece's record in one assignment,
// `cell.travelling() = piece.travelling()`, so a marker added here moves with its piece everywhere. Text
// markers of the game are single codes, '\0' standing for empty.
struct TravellingFields {
    char ctypeid = kinds::none;
    char special = specials::none;
    char eng = '\0';        // 'a': a cat stands here
    char istwirl = '\0';    // '1': crate
    char isicing = '\0';    // '1': pie
    char islock = '\0';     // '1': under a net
    char ismystery = '\0';  // 'm' while an unopened flask stands here
    char iskey = '\0';      // '1': the candy carries a key
    char iskeyhole = '\0';  // the keyhole: the kind letter its candy had
    char isbear = '\0';     // 'b': eye ball
    char isegg = '\0';      // '1': candy egg
    char isparrot = '\0';   // '1': the owl sits here
    char isorb = '\0';      // 't': orb
    char isorbkey = '\0';   // '1': orb key
    int isworm = 0;         // bat strength left
    int ispest = 0;         // pest hits left
    int iscrawler = 0;      // crawler hits left
    int isfrozen = 0;       // 1 under slime
    bool isimmune = false;  // spared by the running match pass

    // The record alone, to copy or clear whole: `to.travelling() = from.travelling()`, `c.travelling() = {}`.
    TravellingFields& travelling() { return *this; }
    const TravellingFields& travelling() const { return *this; }
    // True when the piece carries an obstacle or creature marker, the owl or an egg; its kind, its special,
    // a cat and the pass's immunity are no markers.
    bool carriesMarker() const;
    // Compares the records alone, whatever they are part of.
    bool operator==(const TravellingFields&) const = default;
};

// Which part of the record a field is, as the automation state lists it: what the piece is, what stands on
// or in it, the creatures (which the older revisions have no record of), and what lasts one match pass.
enum class TravelPart { kind, marker, creature, pass };

// Calls `visit(name, field, part)` for every travelling field, by the name the game gives it and in the order
// the automation state lists it; for what writes the record out by name (the state) or reads it back (the
// bot). `Fields` is a TravellingFields or a record made from one, const or not.
template <class Fields, class Visit>
void visitTravelling(Fields& f, Visit&& visit) {
    visit("ctypeid", f.ctypeid, TravelPart::kind);
    visit("special", f.special, TravelPart::kind);
    visit("eng", f.eng, TravelPart::marker);
    visit("istwirl", f.istwirl, TravelPart::marker);
    visit("isicing", f.isicing, TravelPart::marker);
    visit("islock", f.islock, TravelPart::marker);
    visit("ismystery", f.ismystery, TravelPart::marker);
    visit("iskey", f.iskey, TravelPart::marker);
    visit("iskeyhole", f.iskeyhole, TravelPart::marker);
    visit("isbear", f.isbear, TravelPart::marker);
    visit("isegg", f.isegg, TravelPart::marker);
    visit("isparrot", f.isparrot, TravelPart::marker);
    visit("isorb", f.isorb, TravelPart::marker);
    visit("isorbkey", f.isorbkey, TravelPart::marker);
    visit("isworm", f.isworm, TravelPart::marker);
    visit("ispest", f.ispest, TravelPart::creature);
    visit("iscrawler", f.iscrawler, TravelPart::creature);
    visit("isfrozen", f.isfrozen, TravelPart::creature);
    visit("isimmune", f.isimmune, TravelPart::pass);
}

// One cell's rule fields: the travelling record of the piece that stands in it, and what stays with the cell.
struct BoardCell : TravellingFields {
    int index = 0;
    bool canlookdown = false;  // row > 2
    bool canlookleft = false;  // column > 2
    bool isBlackhole = false;
    bool currentmove = false;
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
