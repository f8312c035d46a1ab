// Start-up speed: from process start to the first drawn splash frame at the default 2x output, with every
// texture and clip preloaded, and where the time goes. Runs the real start-up headless on the shipped
// assets, several times over.
//
//   bench_app_startup [runs]     (target: under 120 ms after main)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/preloadassets.hpp"
#include "audio/keysound.hpp"
#include "audio/voicecaption.hpp"
#include "effects/scanim.hpp"
#include "engine/platform/platform.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// How long the process ran before main(): loading the binary and its shared libraries.
double msBeforeMain() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) start = std::stoull(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return (uptime - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const double beforeMain = msBeforeMain();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto docs = std::filesystem::temp_directory_path() / "wf-bench-startup";
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        std::filesystem::remove_all(docs);
        const auto t0 = Clock::now();
        engine::PlatformOptions options;
        options.headless = true;
        options.resources = WF_ASSETS_DIR;
        options.documents = docs;
        options.headlessScale = 2;
        auto platform = engine::Platform::create(options, wf::config::content);
        if (!platform) return 1;
        const auto tPlatform = Clock::now();
        wf::Game game(*platform);
        game.get<wf::preloadassets>().spawnall();
        const auto tTextures = Clock::now();
        game.get<wf::keysound>().preloadDefaults();
        const auto tSounds = Clock::now();
        game.get<wf::voicecaption>().preload();
        const auto tVoices = Clock::now();
        game.get<wf::scanim>().initialize();
        const auto tScene = Clock::now();
        // The rest of the start-up (the caption) and the first frame, drawn.
        platform->engine().runFrame();
        platform->engine().render();
        const auto tFrame = Clock::now();
        const double total = msBetween(t0, tFrame);
        best = std::min(best, total);
        std::printf(
            "run %d: %.1f ms to the first drawn frame (platform %.1f, textures %.1f, sounds %.1f, voices "
            "%.1f, "
            "title scene %.1f, first frame %.1f)\n",
            run + 1, total, msBetween(t0, tPlatform), msBetween(tPlatform, tTextures),
            msBetween(tTextures, tSounds), msBetween(tSounds, tVoices), msBetween(tVoices, tScene),
            msBetween(tScene, tFrame));
    }
    std::printf("process start to main(): %.0f ms (clock ticks of %ld ms)\n", beforeMain,
                1000 / sysconf(_SC_CLK_TCK));
    std::printf("best run: %.1f ms after main at 2x (target < 120 ms)\n", best);
    std::filesystem::remove_all(docs);
    return 0;
}
