// The game as it runs for a player: a window (the dummy video driver unless one is set, so the software
// renderer), the real-time frame loop and the sound device or its silent fallback. A frame listener plays
// the part of the finger: it waits on the main screen, then opens the fullest level record and waits there.
// The process's CPU time over each stretch, against the wall clock, says how much of a core each screen
// costs at its frame rate; the costliest frame while a screen opens (from the splash to the main screen, and
// from the chooser to the level in play) says whether opening it hitches.
//
//   bench_game_cpu [scale] [seconds per stretch]   (targets: menu <= 0.12 core, level <= 0.15 core)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/platform/platform.hpp"
#include "fullestrecord.hpp"
#include "level/level.hpp"
#include "level/levels.hpp"
#include "screens/levelchoose.hpp"
#include "src/startup.hpp"

namespace {

using wfbench::cpuMs;
using wfbench::fullestRecord;

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One measured stretch: CPU and wall time, frames and scaled copies made between its start and its end.
struct Stretch {
    const char* name;
    double targetCores;
    double cpu0 = 0, wall0 = 0, cores = 0, fps = 0;
    long frames0 = 0;
    std::int64_t copies0 = 0, copies = 0;
    void begin(const engine::Engine& e) {
        cpu0 = cpuMs();
        wall0 = wallMs();
        frames0 = e.frameCount();
        copies0 = e.scaledCopiesMade();
    }
    void end(const engine::Engine& e) {
        const double wall = wallMs() - wall0;
        cores = (cpuMs() - cpu0) / wall;
        fps = static_cast<double>(e.frameCount() - frames0) * 1000.0 / wall;
        copies = e.scaledCopiesMade() - copies0;
    }
};

// The costliest frame between two moments: the frame thread's CPU from one frame's listener to the next,
// which a busy machine does not stretch as it stretches the wall clock, and which the audio threads do not
// add to.
struct WorstFrame {
    double from, to, worst = 0;
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 4) : 2;
    const double stretchMs = (argc > 2 ? std::max(1, std::atoi(argv[2])) : 5) * 1000.0;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    const auto docs = std::filesystem::temp_directory_path() / "wf-bench-cpu";
    std::filesystem::remove_all(docs);

    engine::PlatformOptions options;
    options.windowScale = scale;
    options.resources = WF_ASSETS_DIR;
    options.documents = docs;
    auto platform = engine::Platform::create(options, wf::config::content);
    if (!platform) return 1;
    engine::Engine& e = platform->engine();
    Stretch menu{"main screen", 0.12}, play{"level", 0.15};
    double rssMenu = 0, rssPlay = 0;
    // The first frames belong to the start-up; a level opens from the tap on the chooser's MEDIUM.
    WorstFrame mainOpens{100, 6500}, levelOpens{0, 0};
    int record = 0;
    {
        wf::Game game(*platform);
        game.get<wf::main>().start();

        // The finger's script, by the engine's clock: each step once, in order.
        struct Step {
            double atMs;
            std::function<void()> act;
        };
        const double menuFrom = 6500, menuTo = menuFrom + stretchMs, playFrom = menuTo + 4500;
        levelOpens = {menuTo + 1100, playFrom};
        auto touch = [&e](double x, double y) {
            e.injectTouch(engine::TouchPhase::Began, x, y);
            e.injectTouch(engine::TouchPhase::Ended, x, y);
        };
        std::vector<Step> steps = {
            {menuFrom, [&] { menu.begin(e); }},
            {menuTo,
             [&] {
                 menu.end(e);
                 rssMenu = static_cast<double>(engine::memoryInUseBytes()) / (1024 * 1024);
                 touch(160, 315);  // Play
             }},
            {menuTo + 1100, [&] { touch(160, 195); }},  // MEDIUM
            {menuTo + 1800,
             [&] {
                 record = fullestRecord(game.get<wf::levels>());
                 game.get<wf::levelchoose>().free();
                 game.get<wf::level>().jumpstart("3", record);
             }},
            {menuTo + 2500, [&] { touch(160, 447); }},  // the objective panel's play button
            {playFrom, [&] { play.begin(e); }},
            {playFrom + stretchMs,
             [&] {
                 play.end(e);
                 rssPlay = static_cast<double>(engine::memoryInUseBytes()) / (1024 * 1024);
                 e.requestExit();
             }},
        };
        std::size_t next = 0;
        double lastCpu = -1;
        auto script = e.addFrameListener([&](double now) {
            const double cpu = threadCpuMs();
            for (WorstFrame* w : {&mainOpens, &levelOpens})
                if (lastCpu >= 0 && now > w->from && now <= w->to)
                    w->worst = std::max(w->worst, cpu - lastCpu);
            lastCpu = cpu;
            while (next < steps.size() && now >= steps[next].atMs)
                steps[next++].act();
        });
        platform->run();
        script.remove();
    }
    platform.reset();
    std::filesystem::remove_all(docs);

    std::printf("real-time run at %dx, %s video driver, record %d of mode 3 for the level\n", scale,
                std::getenv("SDL_VIDEODRIVER"), record);
    for (const Stretch* s : {&menu, &play})
        std::printf("  %-11s %.3f core at %.1f fps (target <= %.2f core) copies %lld\n", s->name, s->cores,
                    s->fps, s->targetCores, (long long)s->copies);
    std::printf("  RSS on the main screen %.1f MB, in play %.1f MB\n", rssMenu, rssPlay);
    std::printf(
        "  costliest frame (CPU of its thread) as the main screen opens %.1f ms, as the level opens %.1f "
        "ms\n",
        mainOpens.worst, levelOpens.worst);
    return 0;
}
