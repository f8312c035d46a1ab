// The rules a turn runs on every pass and after every settled turn: the match finder's scan of a full 9 by 11
// board (both scans and the merge) and the search for a possible move, which runs through the whole board
// when it finds none (the dead board that is then reshuffled).
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/game.hpp"
#include "level/candyrules.hpp"
#include "level/hintsearch.hpp"
#include "level/matchfinder.hpp"
#include "level/swipeflags.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start, int calls) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

// A fresh board with a run of four laid into one column and a row of three, as a cascade pass sees it.
wf::BoardCells matchBoard(wf::Random& random) {
    wf::BoardCells board(wf::BoardGrid{9, 11});
    wf::fillfreshboard(board, random);
    const int column = random.random(9), row = random.random(8);
    for (int i = 0; i < 4; ++i)
        board[board.grid.cellAt(column, row + i)].ctypeid = 'c';
    for (int i = 0; i < 3; ++i)
        board[board.grid.cellAt(1 + i, 11)].ctypeid = 'e';
    return board;
}

// A board on which no swap makes a run: along a row the kinds step by one, up a column by two.
wf::BoardCells deadBoard() {
    wf::BoardCells board(wf::BoardGrid{9, 11});
    for (int cell = 1; cell <= board.count(); ++cell) {
        const int c = board.grid.columnOf(cell), r = board.grid.rowOf(cell);
        board[cell].ctypeid = wf::kinds::candykinds[static_cast<std::size_t>((c + 2 * r) % 6)];
    }
    wf::setswipeflags(board);
    return board;
}

}  // namespace

int main() {
    wf::Random random(17);
    std::vector<wf::BoardCells> boards;
    for (int i = 0; i < 64; ++i)
        boards.push_back(matchBoard(random));

    constexpr int kCalls = 20000;
    long marks = 0;
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        wf::BoardCells& board = boards[static_cast<std::size_t>(i % 64)];
        int cascaders = 0;
        marks += static_cast<long>(wf::scanboard(board, wf::cellkinds(board), true, cascaders).size());
    }
    const double scanUs = microsecondsSince(start, kCalls);

    const wf::BoardCells dead = deadBoard();
    long found = 0;
    start = Clock::now();
    for (int i = 0; i < kCalls; ++i)
        found += wf::findhint(dead).has_value() ? 1 : 0;
    const double deadUs = microsecondsSince(start, kCalls);

    std::printf("match finder scan of a 9x11 board with two runs:   %.3f us (target < 100 us)\n", scanUs);
    std::printf("move search over a 9x11 board without a move:      %.3f us (target < 100 us)\n", deadUs);
    std::printf("(%ld marks, %ld moves found)\n", marks, found);
    return 0;
}
