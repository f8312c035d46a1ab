// One frame of a level at rest with every idle animator of the fullest level running (flask bubbles, eye
// balls, orbs and the orb key, cats, and Draculas put on the board): the timers that move them, the
// transitions, and the drawing on the software renderer. Held to 3 ms a frame.
//
//   bench_level_idle [benchmark flags]
//
// What runs during the timed frames is set up in `populate`; more of the board's own motions join there.
#include <benchmark/benchmark.h>

#include <string>

#include "app/game.hpp"
#include "bench/benchgame.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "level/boardpiece.hpp"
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

// Starts the fullest level, plays it in, puts on what moves, and times frames: drawn ones, or only the
// frame's timers and transitions (what the animators themselves cost) when `draw` is false.
void idleframes(benchmark::State& state, bool draw) {
    Run run;
    if (!run.game) {
        state.SkipWithError("no headless platform");
        return;
    }
    engine::Engine& e = run.platform->engine();
    wf::level& board = run.game->get<wf::level>();
    const int id = fullestLevel(run.game->get<wf::levels>());
    board.jumpstart("3", id);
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
    state.counters["level"] = id;
    state.counters["animated_pieces"] = animated;
    state.counters["target_ms"] = kTargetMs;
    state.SetLabel("level " + std::to_string(id) + " at rest" +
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

}  // namespace

BENCHMARK_MAIN();
