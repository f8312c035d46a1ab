// The rules a turn runs on every pass and after every settled turn: the match finder's scan of a full 9 by 11
// board (both scans and the merge) and the search for a possible move, which runs through the whole board
// when it finds none (the dead board that is then reshuffled). Both run on every pass, so neither should
// touch the heap: the allocations made inside each timed loop are counted and printed beside the times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/game.hpp"
#include "level/candyrules.hpp"
#include "level/hintsearch.hpp"
#include "level/matchfinder.hpp"
#include "level/swipeflags.hpp"

namespace {

long allocations = 0;

void* allocate(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every allocation of the process goes through these, so a loop's count is the difference across it.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kScanTargetUs = 2.0;
constexpr double kDeadSearchTargetUs = 4.4;

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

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
    long runs = 0;
    long before = allocations;
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        wf::BoardCells& board = boards[static_cast<std::size_t>(i % 64)];
        int cascaders = 0;
        wf::scanboard(board, wf::cellkinds(board), true, cascaders);
        runs += cascaders;
    }
    const double scanUs = microsecondsSince(start, kCalls);
    const double scanAllocations = static_cast<double>(allocations - before) / kCalls;

    const wf::BoardCells dead = deadBoard();
    long found = 0;
    before = allocations;
    start = Clock::now();
    for (int i = 0; i < kCalls; ++i)
        found += wf::findhint(dead).has_value() ? 1 : 0;
    const double deadUs = microsecondsSince(start, kCalls);
    const double deadAllocations = static_cast<double>(allocations - before) / kCalls;

    std::printf(
        "match finder scan of a 9x11 board with two runs:   %.3f us (target <= %.1f us: %s), "
        "%.2f allocations a scan (target 0: %s)\n",
        scanUs, kScanTargetUs, verdict(scanUs <= kScanTargetUs), scanAllocations,
        verdict(scanAllocations == 0));
    std::printf(
        "move search over a 9x11 board without a move:      %.3f us (target <= %.1f us: %s), "
        "%.2f allocations a search (target 0: %s)\n",
        deadUs, kDeadSearchTargetUs, verdict(deadUs <= kDeadSearchTargetUs), deadAllocations,
        verdict(deadAllocations == 0));
    std::printf("(%ld lines with runs, %ld moves found)\n", runs, found);
    return 0;
}
