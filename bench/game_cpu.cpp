// The game as it runs for a player: a window (the dummy video driver unless one is set, so the software
// renderer), the real-time frame loop and the sound device or its silent fallback. A frame listener plays
// the part of the finger: it waits on the main screen, then opens the fullest level record and waits there.
// The process's CPU time over each stretch, against the wall clock, says how much of a core each screen
// costs at its frame rate; the costliest frame while a screen opens (from the splash to the main screen, and
// from the mode chooser's drop-in, and from the level chooser to the level in play) says whether opening it
// hitches: each is printed with the moment it ended, counted from the step that opened the screen.
//
//   bench_game_cpu [scale] [seconds per stretch] [seed] [--stop-in-play SMAPS] [--back-home]
//   (seed: the game's random seed, for a run that can be made again; by default one from the clock, as for a
//   player: where the title scene's bats stand when the scene pauses, and so what a level costs, differs
//   from run to run)
//   --stop-in-play copies /proc/self/smaps to SMAPS at the moment the memory in play is read and ends the
//   process there without freeing anything, so that a heap profiler run over it (bench/inplay_memory.py runs
//   heaptrack) reports what is held in play as never freed, each block by the place that allocated it.
//   --back-home: on the mode chooser the finger first taps its home button, and Play again once the main
//   screen is back (the way back opens the main screen over the title scene the chooser stood on).
//   (targets: menu <= 0.12 core, level <= 0.15 core, no frame over 12 ms as a screen opens; at 2x a peak
//   of at most 50 MB and at most 40 MB in play, at 1x 42 and 36)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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

// Where the memory is at one moment: the process's own pages and those of the files it maps, and what the
// engine's accounts hold of them.
struct Memory {
    double rss = 0, anon = 0, file = 0, pixels = 0, idle = 0, copies = 0, images = 0, sound = 0;
    void read(engine::Platform& platform) {
        const double mb = 1024.0 * 1024.0;
        rss = static_cast<double>(engine::memoryInUseBytes()) / mb;
        const wfbench::ProcessPages pages = wfbench::processPages();
        anon = pages.anonymousMb;
        file = pages.fileMb;
        const engine::Engine& e = platform.engine();
        pixels = static_cast<double>(e.imagePixelBytes()) / mb;
        idle = static_cast<double>(e.idleImagePixelBytes()) / mb;
        copies = static_cast<double>(e.scaledCopyBytes()) / mb;
        images = static_cast<double>(e.textureMemoryBytes()) / mb;
        sound = static_cast<double>(platform.audio().bufferedBytes()) / mb;
    }
    void print(const char* where) const {
        std::printf(
            "  %-15s RSS %5.1f MB: own %.1f, mapped files %.1f; decoded pictures %.1f (%.1f idle), "
            "scaled copies %.1f, images with their files %.1f, sound buffers %.1f\n",
            where, rss, anon, file, pixels, idle, copies, images, sound);
    }
};

// The costliest frame between two moments: the frame thread's CPU from one frame's listener to the next,
// which a busy machine does not stretch as it stretches the wall clock, and which the audio threads do not
// add to; and when that frame ended, by the engine's clock.
struct WorstFrame {
    const char* name;
    const char* since;  // what happened at `origin`
    double origin, from, to, worst = 0, at = 0;
};
constexpr double kFrameTargetMs = 12;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The process's mappings as they stand, for bench/inplay_memory.py to sort.
void copySmaps(const char* to) {
    std::ifstream in("/proc/self/smaps");
    std::ofstream out(to);
    out << in.rdbuf();
}

// Ends the run where it stands, its mappings copied to `file`: what is held there is what a profiler sees
// as never freed.
[[noreturn]] void stopHere(const char* file, const char* where, int scale, const Memory& m) {
    copySmaps(file);
    std::printf("%s at %dx: RSS %.1f MB, own %.1f, mapped files %.1f; smaps in %s\n", where, scale, m.rss,
                m.anon, m.file, file);
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // `--stop-in-play FILE` or `--stop-on-mode-chooser FILE`: copy the mappings there and end at once, with
    // nothing freed, for bench/inplay_memory.py.
    const char* stopInPlay = nullptr;
    const char* stopOnModes = nullptr;
    bool backHome = false;
    for (int i = 1; i < argc;) {
        if (std::string(argv[i]) == "--back-home") {
            backHome = true;
            for (int j = i; j + 1 <= argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            continue;
        }
        if (i + 1 >= argc) break;
        const std::string flag = argv[i];
        if (flag != "--stop-in-play" && flag != "--stop-on-mode-chooser") {
            ++i;
            continue;
        }
        (flag == "--stop-in-play" ? stopInPlay : stopOnModes) = argv[i + 1];
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
    }
    const int scale = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 4) : 2;
    const double stretchMs = (argc > 2 ? std::max(1, std::atoi(argv[2])) : 5) * 1000.0;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 0;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    const auto docs = std::filesystem::temp_directory_path() / "wf-bench-cpu";
    std::filesystem::remove_all(docs);

    engine::PlatformOptions options;
    options.windowScale = scale;
    options.seed = seed;
    options.resources = WF_ASSETS_DIR;
    options.documents = docs;
    auto platform = engine::Platform::create(options, wf::config::content);
    if (!platform) return 1;
    engine::Engine& e = platform->engine();
    Stretch menu{"main screen", 0.12}, play{"level", 0.15};
    Memory onMenu, onModes, onLevels, inPlay;
    // The first half second belongs to the start-up, whose first frame has a target of its own; the mode
    // chooser opens from the tap on Play, the level chooser from the tap on its MEDIUM and the level from
    // there.
    WorstFrame mainOpens{"the main screen", "the launch", 0, 500, 6500},
        modesOpen{"the mode chooser", "the tap on Play", 0, 0, 0},
        levelOpens{"the level chooser and the level", "the tap on MEDIUM", 0, 0, 0},
        mainAgain{"the main screen again", "the tap on home", 0, 0, 0};
    int record = 0;
    {
        wf::Game game(*platform);
        game.get<wf::main>().start();

        // The finger's script, by the engine's clock: each step once, in order.
        struct Step {
            double atMs;
            std::function<void()> act;
        };
        // The way back and forth again, when asked for, comes before the tap on MEDIUM.
        const double back = backHome ? 3000 : 0;
        const double menuFrom = 6500, menuTo = menuFrom + stretchMs, playFrom = menuTo + back + 4500;
        modesOpen.origin = modesOpen.from = menuTo;
        modesOpen.to = menuTo + 1000;
        mainAgain.origin = mainAgain.from = modesOpen.to;
        mainAgain.to = menuTo + back;
        levelOpens.origin = levelOpens.from = menuTo + back + 1100;
        levelOpens.to = playFrom;
        auto touch = [&e](double x, double y) {
            e.injectTouch(engine::TouchPhase::Began, x, y);
            e.injectTouch(engine::TouchPhase::Ended, x, y);
        };
        std::vector<Step> steps = {
            {menuFrom, [&] { menu.begin(e); }},
            {menuTo,
             [&] {
                 menu.end(e);
                 onMenu.read(*platform);
                 touch(160, 315);  // Play
             }},
            // Where the session's peak has been: the choosers opening over the paused title.
            {menuTo + 1000,
             [&] {
                 onModes.read(*platform);
                 if (stopOnModes) stopHere(stopOnModes, "on the mode chooser", scale, onModes);
             }},
            {menuTo + 1000,
             [&] {
                 if (backHome) touch(28, 28);  // the mode chooser's home button
             }},
            {menuTo + back,
             [&] {
                 if (backHome) touch(160, 315);  // Play again
             }},
            {menuTo + back + 1100, [&] { touch(160, 195); }},  // MEDIUM
            {menuTo + back + 1700, [&] { onLevels.read(*platform); }},
            {menuTo + back + 1800,
             [&] {
                 record = fullestRecord(game.get<wf::levels>());
                 game.get<wf::levelchoose>().free();
                 game.get<wf::level>().jumpstart("3", record);
             }},
            {menuTo + back + 2500, [&] { touch(160, 447); }},  // the objective panel's play button
            {playFrom, [&] { play.begin(e); }},
            {playFrom + stretchMs,
             [&] {
                 play.end(e);
                 inPlay.read(*platform);
                 if (stopInPlay) stopHere(stopInPlay, "in play", scale, inPlay);
                 e.requestExit();
             }},
        };
        std::size_t next = 0;
        double lastCpu = -1;
        auto script = e.addFrameListener([&](double now) {
            const double cpu = threadCpuMs();
            for (WorstFrame* w : {&mainOpens, &modesOpen, &levelOpens, &mainAgain})
                if (lastCpu >= 0 && now > w->from && now <= w->to && cpu - lastCpu > w->worst) {
                    w->worst = cpu - lastCpu;
                    w->at = now;
                }
            lastCpu = cpu;
            while (next < steps.size() && now >= steps[next].atMs)
                steps[next++].act();
        });
        platform->run();
        script.remove();
    }
    const double peak = static_cast<double>(engine::peakMemoryBytes()) / (1024 * 1024);
    platform.reset();
    std::filesystem::remove_all(docs);

    std::printf("real-time run at %dx, %s video driver, record %d of mode 3 for the level, %s %u\n", scale,
                std::getenv("SDL_VIDEODRIVER"), record, seed ? "seed" : "seed from the clock", seed);
    for (const Stretch* s : {&menu, &play})
        std::printf("  %-11s %.3f core at %.1f fps (target <= %.2f core) copies %lld\n", s->name, s->cores,
                    s->fps, s->targetCores, (long long)s->copies);
    const bool large = scale >= 2;
    std::printf(
        "  peak RSS %.1f MB (target <= %d MB), RSS in play %.1f MB (target <= %d MB), on the main "
        "screen %.1f MB\n",
        peak, large ? 50 : 42, inPlay.rss, large ? 40 : 36, onMenu.rss);
    onMenu.print("main screen");
    onModes.print("mode chooser");
    onLevels.print("level chooser");
    inPlay.print("in play");
    std::printf("  costliest frame (CPU of its thread) as a screen opens (target <= %.0f ms):\n",
                kFrameTargetMs);
    for (const WorstFrame* w : {&mainOpens, &modesOpen, &levelOpens, &mainAgain}) {
        if (w == &mainAgain && !backHome) continue;
        std::printf("    %-33s %5.1f ms, the frame ending %.0f ms after %s\n", w->name, w->worst,
                    w->at - w->origin, w->since);
    }
    return 0;
}
