// The cost of starting a level: `jumpstart` of the fullest record of the table (the most obstacles and
// creatures to place), with every board texture already loaded as the start-up leaves them. Held to 5 ms.
//
//   bench_level_jumpstart [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/game.hpp"
#include "bench/benchgame.hpp"
#include "engine/platform/platform.hpp"
#include "level/level.hpp"
#include "level/levels.hpp"

namespace {

constexpr double kTargetMs = 5;

// The record with the most listed cells: the start that places the most pieces.
int fullestLevel(const wf::levels& table) {
    int best = 1;
    std::size_t most = 0;
    for (int id = 1; id <= table.count(); ++id) {
        const wf::LevelRecord& r = *table.at(id);
        const std::size_t listed =
            r.blackhole.size() + r.jelly.size() + r.ing.size() + r.twirl.size() + r.icing.size() +
            r.lock.size() + r.mystery.size() + r.worm.size() + r.key.keys.size() + r.key.keyholes.size() +
            r.bomb.size() + r.bear.size() + r.orb.orbs.size() + r.orb.orbkey.size() + r.frozen.size() +
            (r.parrot.present() ? 1 : 0) + (r.pest.present() ? 1 : 0) + (r.crawler.present() ? 1 : 0);
        if (listed > most) most = listed, best = id;
    }
    return best;
}

// The game with the HUD and panel images loaded too, so the timed starts find every texture in the cache.
struct Run : wf::bench::BenchGame {
    Run() : BenchGame("jumpstart") {
        if (!platform) return;
        for (const char* skin :
             {"skins/hudbox2.png", "skins/hudbox2_slime.png", "skins/menuback.png", "skins/indent.png",
              "skins/btnplay.png", "skins/btnsettings.png", "skins/btnsettings2.png"})
            platform->engine().preloadTexture(skin);
        platform->engine().runFrame();
    }
};

void BM_jumpstart(benchmark::State& state) {
    Run run;
    if (!run.game) {
        state.SkipWithError("no headless platform");
        return;
    }
    wf::level& board = run.game->get<wf::level>();
    const int id = fullestLevel(run.game->get<wf::levels>());
    board.jumpstart("5", id);  // the first start makes the module's fonts and text cache warm
    for (auto _ : state) {
        board.jumpstart("5", id);
        benchmark::DoNotOptimize(board.cells().count());
    }
    state.counters["level"] = id;
    state.counters["target_ms"] = kTargetMs;
    state.SetLabel("level " + std::to_string(id) + " in mode 5, textures loaded");
}
BENCHMARK(BM_jumpstart)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
