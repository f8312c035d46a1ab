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
        : b_(board), mover_(mover), kind_(mover.ctypeid), special_(mover.special) {}

    std::vector<int> cells;

    // The special test, then two cells along `a` from j (each step along `a`); or, for a pair, one along `a`
    // and one along `b`.
    bool probe(int j, Step a, Step b, bool pair) {
        cells.clear();
        const BoardCell& target = b_[j];
        // Two specials side by side are a move only when the pair combines; otherwise the swap is judged by
        // the run it makes, like any other.
        if (isSpecialMover(special_) && target.special != specials::none &&
            combokind(mover_, target) != Combo::none) {
            cells.push_back(j);
            return true;
        }
        if (special_ == specials::dracula &&
            (kinds::isCandy(target.ctypeid) || target.ctypeid == kinds::dracula) &&
            target.ismystery == '\0') {
            cells.push_back(j);
            return true;
        }
        if (!(target.*a.has)) return false;
        const int first = j + a.delta;
        if (!open(first)) return false;
        cells.push_back(first);
        if (!pair) {
            if (!matches(first) || !(b_[first].*a.has)) return false;
            const int second = first + a.delta;
            cells.push_back(second);
            return matches(second);
        }
        if (!matches(first) || !(target.*b.has)) return false;
        const int second = j + b.delta;
        cells.push_back(second);
        return matches(second);
    }

  private:
    bool open(int cell) const { return b_[cell].iskeyhole == '\0' && b_[cell].isfrozen == 0; }
    bool matches(int cell) const { return open(cell) && b_[cell].ctypeid == kind_; }

    const BoardCells& b_;
    const BoardCell& mover_;
    char kind_, special_;
};

}  // namespace

std::optional<Hint> findhint(const BoardCells& board) {
    const int r = board.grid.rows;
    const Step right{&BoardCell::has_right, r}, left{&BoardCell::has_left, -r};
    const Step up{&BoardCell::has_up, 1}, down{&BoardCell::has_down, -1};
    for (int i = 1; i <= board.count(); ++i) {
        const BoardCell& c = board[i];
        const char k = c.ctypeid;
        if (!kinds::isCandy(k) && k != kinds::dracula) continue;
        Search search(board, c);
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
        for (const Direction& d : directions) {
            if (!(c.*d.can)) continue;
            const int j = i + d.delta;
            if (search.probe(j, d.along, d.along, false) || search.probe(j, d.side1, d.side1, false) ||
                search.probe(j, d.side2, d.side2, false) || search.probe(j, d.side1, d.side2, true))
                return Hint{i, search.cells};
        }
    }
    return std::nullopt;
}

}  // namespace wf
