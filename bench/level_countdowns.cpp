// A frame of a level in play with the three countdowns ticking at once (the pest every 100 ms, the crawler
// and a dynamite every second) on the software renderer: the game's own frame (timers, transitions, the
// board tick) and its drawing, measured over ten seconds of virtual time in which no countdown runs out.
//
//   bench_level_countdowns [frames]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/objectfields.hpp"
#include "app/preloadassets.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "level/level.hpp"
#include "level/levels.hpp"

namespace {

constexpr double kTargetMs = 3;

// Process CPU time, so that a busy machine disturbs the figures less than wall time would.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The pest level of the table with a crawler and a dynamite added on free candies of its lower rows.
wf::LevelRecord threeCountdowns(const wf::levels& table) {
    int pestLevel = 1;
    for (int id = 1; id <= table.count(); ++id)
        if (table.at(id)->pest.present()) {
            pestLevel = id;
            break;
        }
    wf::LevelRecord record = *table.at(pestLevel);
    record.id = "99";
    record.crawler = wf::CrawlerSetup{(3 - 1) * 11 + 2, 3, 20, {}};
    record.bomb = {(7 - 1) * 11 + 2};
    return record;
}

struct Count {
    int pests = 0, crawlers = 0, bombs = 0;
};

Count running(const wf::level& board) {
    Count n;
    for (int cell = 1; cell <= board.cells().count(); ++cell) {
        auto piece = board.pieceAt(cell);
        const wf::ObjectFields* f = piece ? wf::findFields(*piece) : nullptr;
        if (!f) continue;
        n.pests += f->pesttimer.running() && !f->pesttimer.paused();
        n.crawlers += f->crawltimer.running() && !f->crawltimer.paused();
        n.bombs += f->bombtimer.running() && !f->bombtimer.paused();
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    const std::filesystem::path documents = std::filesystem::temp_directory_path() / "wf-bench-countdowns";
    std::filesystem::create_directories(documents);
    engine::PlatformOptions options;
    options.headless = true;
    options.resources = WF_ASSETS_DIR;
    options.documents = documents;
    auto platform = engine::Platform::create(options, wf::config::content);
    if (!platform) return 1;
    int status = 0;
    {
        wf::Game game(*platform);
        game.get<wf::preloadassets>().spawnall();
        engine::Engine& e = platform->engine();
        wf::level& board = game.get<wf::level>();
        const wf::LevelRecord record = threeCountdowns(game.get<wf::levels>());
        if (!board.jumpstart("5", 99, record)) {
            std::fprintf(stderr, "the three-countdown record was refused\n");
            return 1;
        }
        // Close the objective panel and let the board drop in: play begins and the countdowns run.
        e.advance(600);
        e.injectTouch(engine::TouchPhase::Began, 160, 447);
        e.runFrame();
        e.injectTouch(engine::TouchPhase::Ended, 160, 447);
        e.runFrame();
        e.advance(1600);
        const Count n = running(board);

        e.render();
        double worst = 0, total = 0;
        for (int f = 0; f < frames; ++f) {
            const double start = cpuMs();
            e.runFrame();
            e.render();
            const double ms = cpuMs() - start;
            total += ms;
            if (ms > worst) worst = ms;
        }
        double tickTotal = 0;
        for (int f = 0; f < frames; ++f) {
            const double start = cpuMs();
            e.runFrame();
            tickTotal += cpuMs() - start;
        }
        // The same board with the countdowns held, as under the options panel: what they add to a frame.
        board.pausetime();
        double heldTotal = 0;
        for (int f = 0; f < frames; ++f) {
            const double start = cpuMs();
            e.runFrame();
            e.render();
            heldTotal += cpuMs() - start;
        }
        board.resumetime();
        std::printf("countdowns running: %d pest, %d crawler, %d dynamite\n", n.pests, n.crawlers, n.bombs);
        std::printf(
            "frame with the countdowns ticking, drawn: mean %.3f ms, worst %.3f ms over %d frames "
            "(target < %.0f ms)\n",
            total / frames, worst, frames, kTargetMs);
        std::printf("frame with the countdowns ticking, not drawn: mean %.3f ms\n", tickTotal / frames);
        std::printf("frame with the countdowns held, drawn: mean %.3f ms\n", heldTotal / frames);
        if (n.pests != 1 || n.crawlers != 1 || n.bombs != 1) status = 1;
    }
    platform.reset();
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
    return status;
}
