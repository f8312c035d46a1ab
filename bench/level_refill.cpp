// After every match pass the board plans its refill: which pieces drop where and which cells get new candies.
// This measures that plan on full 9 by 11 boards with holes, a cat and a dozen emptied cells (the board of a
// big cascade), alone and together with carrying it out on the cells.
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/game.hpp"
#include "level/candyrules.hpp"
#include "level/gravity.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A fresh board with holes down the middle and in the corners, a cat high up and `empties` cells cleared.
wf::BoardCells cascadeBoard(wf::Random& random, int empties) {
    wf::BoardCells board(wf::BoardGrid{9, 11});
    wf::fillfreshboard(board, random);
    for (int cell : {1, 11, 89, 99, 49, 50, 51})
        wf::makeblackhole(board, cell);
    board[42].ctypeid = wf::kinds::cat;
    board[42].eng = 'a';
    for (int n = 0; n < empties;) {
        const int cell = random.random(99);
        wf::BoardCell& c = board[cell];
        if (c.isBlackhole || c.eng != '\0' || c.ctypeid == wf::kinds::none) continue;
        c.ctypeid = wf::kinds::none;
        ++n;
    }
    return board;
}

double microsecondsSince(Clock::time_point start, int calls) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

}  // namespace

int main() {
    wf::Random random(11);
    std::vector<wf::BoardCells> boards;
    for (int i = 0; i < 64; ++i)
        boards.push_back(cascadeBoard(random, 12 + i % 8));

    constexpr int kCalls = 200000;
    long steps = 0;
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i)
        steps += static_cast<long>(wf::planrefill(boards[i % 64]).steps.size());
    const double planUs = microsecondsSince(start, kCalls);

    start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        wf::BoardCells board = boards[i % 64];
        const wf::RefillPlan plan = wf::planrefill(board);
        wf::applyrefill(board, plan, random);
        steps += board[1].isBlackhole ? 0 : 1;
    }
    const double applyUs = microsecondsSince(start, kCalls);

    std::printf("refill plan of a 9x11 board, 12-19 cells emptied:   %.3f us (target < 20 us)\n", planUs);
    std::printf("plan, board copy and carrying the plan out:         %.3f us\n", applyUs);
    std::printf("(%ld steps planned)\n", steps);
    return 0;
}
