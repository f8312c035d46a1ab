// Drawing and memory with a level shown: the real start-up, the main screen and the chooser, then the
// fullest level record played from its start, headless on the software renderer. Each scale runs in a
// process of its own, started anew, so that its memory is its own and counted as the game's would be.
//
// Figures: the time drawing one level frame (process CPU, median of many frames) beside a fixed reference
// frame drawn by the same renderer in the same run, so that a busy machine shows in both; and the resident
// memory with the level in play.
//
//   bench_level_draw [frames]            both scales, 2x first
//   bench_level_draw --scale N [frames]  one scale
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/main.hpp"
#include "engine/platform/platform.hpp"
#include "fullestrecord.hpp"
#include "level/level.hpp"
#include "level/levels.hpp"
#include "screens/levelchoose.hpp"

namespace {

using wfbench::cpuMs;
using wfbench::fullestRecord;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void tap(engine::Engine& e, double x, double y) {
    for (const auto phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
        e.injectTouch(phase, x, y);
        e.runFrame();
    }
}

// The yardstick: what the same renderer takes for two opaque copies and one half-transparent copy of an
// image the size of the output.
double referenceFrameMs(int w, int h, int frames) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(picture->pixels)[y * (picture->pitch / 4) + x] =
                0xFF000000u | static_cast<Uint32>(x * 255 / w) << 16 | static_cast<Uint32>(y * 255 / h) << 8;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, picture);
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const double t0 = cpuMs();
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(tex, 128);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_RenderFlush(r);
        times.push_back(cpuMs() - t0);
    }
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return median(times);
}

int runScale(int scale, int frames) {
    const auto docs = std::filesystem::temp_directory_path() /
                      ("wf-bench-draw-" + std::to_string(getpid()) + "-" + std::to_string(scale));
    std::filesystem::remove_all(docs);
    engine::PlatformOptions options;
    options.headless = true;
    options.headlessScale = scale;
    options.resources = WF_ASSETS_DIR;
    options.documents = docs;
    auto platform = engine::Platform::create(options, wf::config::content);
    if (!platform) return 1;
    engine::Engine& e = platform->engine();
    {
        wf::Game game(*platform);
        game.get<wf::main>().start();
        e.advance(6100);
        // The main screen as it idles: every frame drawn, the mean, since most of its frames change little
        // and a few change much (the drifting clouds, the pulsing logo, the bats).
        double mainMs = 0;
        for (int f = 0; f < frames; ++f) {
            e.runFrame();
            const double t0 = cpuMs();
            e.render();
            mainMs += cpuMs() - t0;
        }
        mainMs /= frames;
        tap(e, 160, 315);  // Play
        e.advance(1100);
        tap(e, 160, 195);  // MEDIUM
        e.advance(700);
        // Straight to the record, as its tile would once unlocked.
        const int record = fullestRecord(game.get<wf::levels>());
        game.get<wf::levelchoose>().free();
        if (!game.get<wf::level>().jumpstart("3", record)) return 1;
        e.advance(700);
        tap(e, 160, 447);  // the objective panel's play button
        e.advance(2000);

        std::vector<double> times;
        const std::int64_t copiesBefore = e.scaledCopiesMade();
        for (int f = 0; f < frames; ++f) {
            e.runFrame();
            const double t0 = cpuMs();
            e.render();
            times.push_back(cpuMs() - t0);
        }
        const double level = median(times);
        const std::int64_t copiesMade = e.scaledCopiesMade() - copiesBefore;
        const double reference = referenceFrameMs(e.outputWidth(), e.outputHeight(), frames);
        const double rss = static_cast<double>(engine::memoryInUseBytes()) / (1024 * 1024);
        std::printf("%dx (%dx%d), record %d of mode 3:\n", scale, e.outputWidth(), e.outputHeight(), record);
        std::printf("  main screen draw:  %.2f ms a frame (mean), %.3f of a core at 60 fps%s\n", mainMs,
                    mainMs * 60 / 1000, scale == 2 ? " (target <= 0.12 core for the whole game)" : "");
        std::printf("  level frame draw:  %.2f ms%s\n", level, scale == 2 ? " (target < 4 ms)" : "");
        std::printf("  reference frame:   %.2f ms (two opaque and one half-transparent full-output copies)\n",
                    reference);
        std::printf("  ratio level/reference: %.3f\n", level / reference);
        std::printf("  RSS in play:       %.1f MB (target < %d MB)\n", rss, scale == 2 ? 60 : 45);
        std::printf(
            "  scaled copies:     %.1f MB held, %.1f MB bound, %lld made over the %d frames in play\n",
            static_cast<double>(e.scaledCopyBytes()) / (1024 * 1024),
            static_cast<double>(e.scaledCopyBound()) / (1024 * 1024), static_cast<long long>(copiesMade),
            frames);
    }
    platform.reset();
    std::filesystem::remove_all(docs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, scale = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc)
            scale = std::clamp(std::atoi(argv[++i]), 1, 4);
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    if (scale > 0) return runScale(scale, frames);
    // A fresh process per scale, started anew rather than forked: a forked child would share what this one
    // faulted in and never count it, and its memory would read lower than the game's.
    int status = 0;
    const std::string framesArg = std::to_string(frames);
    for (const char* s : {"2", "1"}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            char* const args[] = {argv[0], const_cast<char*>("--scale"), const_cast<char*>(s),
                                  const_cast<char*>(framesArg.c_str()), nullptr};
            execv("/proc/self/exe", args);
            _exit(127);
        }
        int rc = 0;
        waitpid(child, &rc, 0);
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) status = 1;
    }
    return status;
}
