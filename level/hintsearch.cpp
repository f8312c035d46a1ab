#include "level/hintsearch.hpp"

#include "level/blastrules.hpp"

namespace wf {

namespace {

bool isSpecialMover(char special) {
    return special == specials::linecandy || special == specials::wrappercandy ||
           special == specials::boneframe || special == specials::chargedpiece;
}

// One step along the board from a cell, with the flag that says the step exists.
struct Step {
    bool BoardCell::*has;
    int delta;
};

class Search {
  public:
    Search(const BoardCells& board, const BoardCell& mover)
        : b_(board),
          mover_(mover),
          kind_(mover.ctypeid),
          combines_(isSpecialMover(mover.special)),
          dracula_(mover.special == specials::dracula) {}

    // The cells the last probe joined; the search runs over every cell of a dead board, so they stay here
    // rather than in a vector of their own.
    int cells[2] = {};
    int joined = 0;

    // The special test, then two cells along `a` from j (each step along `a`); or, for a pair, one along `a`
    // and one along `b`. A dead board runs it sixteen times a cell; left out of line, as the compiler leaves
    // it, the calls cost more than the probes.
    [[gnu::always_inline]] bool probe(int j, Step a, Step b, bool pair) {
        joined = 0;
        const BoardCell& target = b_[j];
        // Two specials side by side are a move only when the pair combines; otherwise the swap is judged by
        // the run it makes, like any other.
        if (combines_ && target.special != specials::none && combokind(mover_, target) != Combo::none) {
            cells[joined++] = j;
            return true;
        }
        if (dracula_ && (kinds::isCandy(target.ctypeid) || target.ctypeid == kinds::dracula) &&
            target.ismystery == '\0') {
            cells[joined++] = j;
            return true;
        }
        if (!(target.*a.has)) return false;
        const int first = j + a.delta;
        if (!open(first)) return false;
        cells[joined++] = first;
        if (!pair) {
            if (!matches(first) || !(b_[first].*a.has)) return false;
            const int second = first + a.delta;
            cells[joined++] = second;
            return matches(second);
        }
        if (!matches(first) || !(target.*b.has)) return false;
        const int second = j + b.delta;
        cells[joined++] = second;
        return matches(second);
    }

  private:
    bool open(int cell) const { return b_[cell].iskeyhole == '\0' && b_[cell].isfrozen == 0; }
    bool matches(int cell) const { return open(cell) && b_[cell].ctypeid == kind_; }

    const BoardCells& b_;
    const BoardCell& mover_;
    char kind_;
    bool combines_, dracula_;  // the mover's special pairs with specials; the mover is a Dracula
};

}  // namespace

std::optional<Hint> findhint(const BoardCells& board) {
    const int r = board.grid.rows;
    const Step right{&BoardCell::has_right, r}, left{&BoardCell::has_left, -r};
    const Step up{&BoardCell::has_up, 1}, down{&BoardCell::has_down, -1};
    struct Direction {
        bool BoardCell::*can;
        int delta;
        Step along, side1, side2;
    };
    // Per direction: further on, then both sides across it, then one on each side.
    const Direction directions[] = {
        {&BoardCell::canswipe_right, r, right, up, down},
        {&BoardCell::canswipe_down, -1, down, left, right},
        {&BoardCell::canswipe_left, -r, left, up, down},
        {&BoardCell::canswipe_up, 1, up, left, right},
    };
    for (int i = 1; i <= board.count(); ++i) {
        const BoardCell& c = board[i];
        const char k = c.ctypeid;
        if (!kinds::isCandy(k) && k != kinds::dracula) continue;
        Search search(board, c);
        for (const Direction& d : directions) {
            if (!(c.*d.can)) continue;
            const int j = i + d.delta;
            if (search.probe(j, d.along, d.along, false) || search.probe(j, d.side1, d.side1, false) ||
                search.probe(j, d.side2, d.side2, false) || search.probe(j, d.side1, d.side2, true))
                return Hint{i, std::vector<int>(search.cells, search.cells + search.joined)};
        }
    }
    return std::nullopt;
}

}  // namespace wf
