// Frame costs of the engine core in a headless run: drawing a busy board-sized scene on the software
// renderer, the per-frame bookkeeping of many transitions and timers, and the process's peak memory.
//
//   bench_engine_core [frames] [--shot FILE.png]
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"

namespace {

// Process CPU time, so that a busy machine (a parallel build) disturbs the figures less than wall time would.
struct Clock {
    using time_point = double;
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
    }
};

double msSince(double start) {
    return Clock::now() - start;
}

// A 4-frame sheet of 64x64 candies, drawn at 32x32 like the board does from its larger sources.
void writeSheet(const std::filesystem::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x % 64 - 32, dy = y - 32;
            const bool inside = dx * dx + dy * dy < 30 * 30;
            const Uint32 shade = static_cast<Uint32>(128 + (x / 64) * 40);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                inside ? (0xFF000000u | shade << 16 | (255 - shade) << 8 | 0x40u) : 0u;
        }
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

struct Scene {
    std::vector<engine::Handle<engine::Sprite>> sprites;
    std::vector<engine::Handle<engine::Text>> texts;
};

Scene buildScene(engine::Engine& e) {
    Scene scene;
    auto board = e.stage().newGroup();
    for (int i = 0; i < 150; ++i) {
        engine::ImageSheet sheet;
        sheet.path = "sheet.png";
        sheet.frameWidth = sheet.frameHeight = 64;
        engine::SpriteSequence seq;
        seq.timeMs = 400;
        auto s = board->newSprite(sheet, seq);
        s->setSize(32, 32);
        s->x = 20 + (i % 10) * 31;
        s->y = 30 + (i / 10) * 30;
        s->rotation = i * 7;
        s->fill = engine::Color{1, 0.5f + (i % 5) * 0.1f, 0.8f, 0.9f};
        s->play();
        scene.sprites.push_back(s);
    }
    auto hud = e.stage().newGroup();
    for (int i = 0; i < 20; ++i) {
        auto t = hud->newText("Score " + std::to_string(i * 1234), 80 + (i % 2) * 160, 20 + i * 22, "", 16);
        t->fill = engine::Color{1, 0.55f, 0, 1};
        scene.texts.push_back(t);
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    const auto dir = std::filesystem::temp_directory_path() / ("wf-bench-core-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "res");
    writeSheet(dir / "res" / "sheet.png");

    engine::EngineConfig config;
    config.headless = true;
    config.resourceDir = dir / "res";
    config.documentsDir = dir / "docs";
    auto e = engine::Engine::create(config);
    if (!e) return 1;
    Scene scene = buildScene(*e);

    // Drawing: every sprite turns a little each frame; the texts keep their rasters.
    e->render();
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        for (auto& s : scene.sprites)
            s->rotation += 1.5;
        e->runFrame();
        e->render();
    }
    const double drawMs = msSince(start) / frames;

    // The same with five texts changing every frame, as a score roller would.
    start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 5; ++i)
            scene.texts[i]->setText("Score " + std::to_string(f * 10 + i));
        e->runFrame();
        e->render();
    }
    const double drawTextMs = msSince(start) / frames;
    if (!shot.empty()) e->screenshot(shot);

    // Bookkeeping: 500 transitions and 100 timers running, no drawing.
    auto movers = e->stage().newGroup();
    for (int i = 0; i < 500; ++i) {
        auto r = movers->newRect(i % 320, i % 480, 4, 4);
        engine::TransitionParams p;
        p.x = 300 - i % 300;
        p.y = 400 - i % 400;
        p.rotation = 360;
        p.alpha = 0.2;
        p.time = 1e9;  // always running
        p.easing = i % 2 ? engine::Easing::InOutBack : engine::Easing::OutInSine;
        e->transitionTo(r, p);
    }
    long firings = 0;
    for (int i = 0; i < 100; ++i)
        e->timer(10 + i % 40, 0, [&firings](engine::TimerEvent&) { ++firings; });
    start = Clock::now();
    for (int f = 0; f < frames; ++f)
        e->runFrame();
    const double bookkeepingMs = msSince(start) / frames;

    std::printf("frame draw, 150 rotated tinted sprites + 20 cached texts: %.3f ms (target < 3 ms)\n",
                drawMs);
    std::printf("frame draw, same with 5 texts re-rasterised per frame:    %.3f ms\n", drawTextMs);
    std::printf("frame bookkeeping, 500 transitions + 100 timers:          %.4f ms (target < 0.2 ms)\n",
                bookkeepingMs);
    std::printf("running transitions %zu, timer firings %ld, text rasters %lld\n", e->runningTransitions(),
                firings, static_cast<long long>(e->textRasterCount()));
    std::printf("memory in use %.1f MB, peak (VmHWM) %.1f MB (target < 40 MB)\n",
                static_cast<double>(engine::memoryInUseBytes()) / (1024 * 1024),
                static_cast<double>(engine::peakMemoryBytes()) / (1024 * 1024));
    e.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
