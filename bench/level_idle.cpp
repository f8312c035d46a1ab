// One frame of a level at rest with every idle animator of the fullest level running (flask bubbles, eye
// balls, orbs and the orb key, cats, and Draculas put on the board): the timers that move them, the
// transitions, and the drawing on the software renderer. Held to 3 ms a frame.
//
//   bench_level_idle [benchmark flags]
//
// What runs during the timed frames is set up in `populate`; more of the board's own motions join there.
// The countdown variants add a pest, a crawler and a dynamite ticking on the same board, in Expert.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/objectfields.hpp"
#include "bench/benchgame.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "level/boardpiece.hpp"
#include "level/countdownrules.hpp"
#include "level/level.hpp"
#include "level/levels.hpp"

namespace {

constexpr double kTargetMs = 3;
constexpr int kDraculas = 3;

// The record whose start runs the most idle animators: one per flask and eye ball, two per cat and for the
// orb key, three per orb.
int fullestLevel(const wf::levels& table) {
    int best = 1;
    std::size_t most = 0;
    for (int id = 1; id <= table.count(); ++id) {
        const wf::LevelRecord& r = *table.at(id);
        const std::size_t animators = r.mystery.size() + r.bear.size() + 3 * r.orb.orbs.size() +
                                      2 * r.orb.orbkey.size() + 2 * r.ing.size();
        if (animators > most) most = animators, best = id;
    }
    return best;
}

// Everything that moves on its own while the timed frames run; returns how many pieces animate.
int populate(wf::level& board) {
    int animated = 0;
    for (int cell = 1; cell <= board.cells().count(); ++cell) {
        const wf::BoardCell& c = board.cells()[cell];
        if (c.ismystery != '\0' || c.isbear != '\0' || c.isorb != '\0' || c.isorbkey != '\0' || c.eng != '\0')
            ++animated;
    }
    // A few Draculas, the busiest animator (two rings, the eyes and the bob), on plain candies.
    for (int cell = 1, put = 0; cell <= board.cells().count() && put < kDraculas; ++cell)
        if (board.setcandy(cell, 'a', wf::specials::dracula)) ++put, ++animated;
    return animated;
}

struct Run : wf::bench::BenchGame {
    Run() : BenchGame("idle") {
        if (platform) platform->engine().runFrame();
    }
};

// The fullest record with the three countdowns on plain candies of the board it starts with: a pest (which
// only Expert keeps), a crawler and a dynamite, none of which runs out within a minute.
wf::LevelRecord withCountdowns(wf::level& board, const wf::LevelRecord& fullest) {
    wf::LevelRecord record = fullest;
    std::vector<int> plain;
    for (int cell = 1; cell <= board.cells().count(); ++cell) {
        const wf::BoardCell& c = board.cells()[cell];
        const bool listed = std::find(fullest.bomb.begin(), fullest.bomb.end(), cell) != fullest.bomb.end();
        if (wf::isopencell(c, listed, board.returnboardconfig().bottom)) plain.push_back(cell);
    }
    if (plain.size() < 3) return record;
    const std::size_t step = plain.size() / 3;
    record.pest = wf::PestSetup{plain[0], 3, 60};
    record.crawler = wf::CrawlerSetup{plain[step], 3, 60, {}};
    record.bomb.push_back(plain[2 * step]);
    return record;
}

// Starts the fullest level (with the three countdowns ticking when `countdowns`, in Expert), plays it in,
// puts on what moves, and times frames: drawn ones, or only the frame's timers and transitions (what the
// animators themselves cost) when `draw` is false.
void idleframes(benchmark::State& state, bool draw, bool countdowns = false) {
    Run run;
    if (!run.game) {
        state.SkipWithError("no headless platform");
        return;
    }
    engine::Engine& e = run.platform->engine();
    wf::level& board = run.game->get<wf::level>();
    const int id = fullestLevel(run.game->get<wf::levels>());
    board.jumpstart("3", id);
    wf::LevelRecord record;
    if (countdowns) {
        record = withCountdowns(board, *run.game->get<wf::levels>().at(id));
        if (!board.jumpstart("5", id, record)) {
            state.SkipWithError("the record with three countdowns was refused");
            return;
        }
    }
    // Into play: the objective panel comes down, its play button is tapped, the board drops in.
    e.advance(600);
    e.injectTouch(engine::TouchPhase::Began, 160, 447);
    e.runFrame();
    e.injectTouch(engine::TouchPhase::Ended, 160, 447);
    e.runFrame();
    e.advance(1600);
    const int animated = populate(board);
    e.advance(500);  // every delayed start has begun
    for (auto _ : state) {
        e.runFrame();
        if (draw) e.render();
    }
    int ticking = 0;
    for (int cell = 1; cell <= board.cells().count(); ++cell) {
        auto piece = board.pieceAt(cell);
        const wf::ObjectFields* f = piece ? wf::findFields(*piece) : nullptr;
        if (!f) continue;
        for (const engine::TimerHandle* t : {&f->pesttimer, &f->crawltimer, &f->bombtimer})
            ticking += t->running() && !t->paused();
    }
    state.counters["level"] = id;
    state.counters["animated_pieces"] = animated;
    state.counters["countdowns_ticking"] = ticking;
    state.counters["target_ms"] = kTargetMs;
    state.SetLabel("level " + std::to_string(id) + " at rest" + (countdowns ? " with three countdowns" : "") +
                   (draw ? ", drawn on the software renderer" : "") + ", target " +
                   std::to_string(static_cast<int>(kTargetMs)) + " ms a frame");
}

void BM_idleframe(benchmark::State& state) {
    idleframes(state, true);
}
BENCHMARK(BM_idleframe)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_idleframe_undrawn(benchmark::State& state) {
    idleframes(state, false);
}
BENCHMARK(BM_idleframe_undrawn)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with a pest, a crawler and a dynamite counting down, for 20 s of play: none runs out meanwhile.
void BM_idleframe_countdowns(benchmark::State& state) {
    idleframes(state, true, true);
}
BENCHMARK(BM_idleframe_countdowns)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_idleframe_countdowns_undrawn(benchmark::State& state) {
    idleframes(state, false, true);
}
BENCHMARK(BM_idleframe_countdowns_undrawn)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
