// Start-up speed as a player meets it: from launching the game to its first presented frame, in the default
// 2x window on SDL's software renderer (the dummy video driver unless one is set), with every texture and
// clip preloaded. "After launch" counts from just before the new process is started (fork and exec
// included) to the return of the first SDL_RenderPresent. Two figures, each over fresh processes:
// - the real game binary, launched as a player launches it, with a shim that notes its first present;
// - this benchmark's own process running the same start-up, which also says where the time goes.
//
//   bench_app_startup [launches]     (target: the first presented frame at most 45 ms after launch)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/platform/platform.hpp"
#include "src/startup.hpp"

namespace {

constexpr double kTargetMs = 45;

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const std::filesystem::path kDocs = std::filesystem::temp_directory_path() / "wf-bench-startup";
const std::filesystem::path kMarks = std::filesystem::temp_directory_path() / "wf-bench-startup.marks";

// Starts `argv` in a new process with `env` added, waits for it, and returns when it was started.
double launch(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::filesystem::remove_all(kDocs);
    std::filesystem::remove(kMarks);
    const double started = monotonicMs();
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0) {
    }
    return started;
}

std::vector<double> readMarks() {
    std::vector<double> marks;
    std::ifstream in(kMarks);
    for (double v = 0; in >> v;)
        marks.push_back(v);
    return marks;
}

// The child: the start-up as the game binary runs it, the moments it reaches written to the marks file.
int runStartUp() {
    std::vector<double> marks{monotonicMs()};
    engine::PlatformOptions options;
    options.windowScale = 2;
    options.resources = WF_ASSETS_DIR;
    options.documents = kDocs;
    wf::main::decodeAhead(options);
    auto platform = engine::Platform::create(options, wf::config::content);
    if (!platform) return 1;
    marks.push_back(monotonicMs());
    wf::Game game(*platform);
    game.get<wf::main>().start();
    marks.push_back(monotonicMs());
    // The frame loop's first frame, drawn and presented.
    platform->engine().runFrame();
    marks.push_back(monotonicMs());
    std::ofstream out(kMarks);
    out.precision(3);
    out << std::fixed;
    for (const double m : marks)
        out << m << '\n';
    out.close();
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--start-up") return runStartUp();
    const int launches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    std::vector<double> game, bench, beforeMain, platform, startUp, frame;
    for (int i = 0; i < launches; ++i) {
        // Turn about, so that both meet the machine alike.
        const double gameStart = launch(
            {WF_GAME_BINARY, "--scale", "2", "--resources", WF_ASSETS_DIR, "--documents", kDocs.string()},
            {"LD_PRELOAD=" WF_FIRST_PRESENT_SHIM, "WF_FIRST_PRESENT_FILE=" + kMarks.string()});
        const auto presented = readMarks();
        if (presented.size() != 1) {
            std::fprintf(stderr, "the game did not present a frame\n");
            return 1;
        }
        game.push_back(presented[0] - gameStart);

        const double benchStart = launch({self, "--start-up"}, {});
        const auto m = readMarks();
        if (m.size() != 4) {
            std::fprintf(stderr, "the start-up did not reach its first frame\n");
            return 1;
        }
        bench.push_back(m[3] - benchStart);
        beforeMain.push_back(m[0] - benchStart);
        platform.push_back(m[1] - m[0]);
        startUp.push_back(m[2] - m[1]);
        frame.push_back(m[3] - m[2]);
        std::printf(
            "launch %d: the game %.1f ms; this benchmark %.1f ms (exec to main %.1f, platform with window "
            "and "
            "sound %.1f, start-up script %.1f, first frame drawn and presented %.1f)\n",
            i + 1, game.back(), bench.back(), beforeMain.back(), platform.back(), startUp.back(),
            frame.back());
    }
    std::filesystem::remove_all(kDocs);
    std::filesystem::remove(kMarks);
    std::printf("medians: exec to main %.1f, platform %.1f, start-up script %.1f, first frame %.1f ms\n",
                median(beforeMain), median(platform), median(startUp), median(frame));
    std::printf(
        "first presented frame after launch, the game binary: median %.1f ms, best %.1f ms over %d "
        "launches (target <= %.0f ms)\n",
        median(game), *std::min_element(game.begin(), game.end()), launches, kTargetMs);
    std::printf(
        "first presented frame after launch, this benchmark's start-up: median %.1f ms, best %.1f ms "
        "(target <= %.0f ms)\n",
        median(bench), *std::min_element(bench.begin(), bench.end()), kTargetMs);
    return 0;
}
