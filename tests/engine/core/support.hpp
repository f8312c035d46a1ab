// Shared pieces of the engine core tests: a headless engine in a scratch folder, captured log lines, and
// small images made on the spot.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace wftest {

// A folder of its own for each test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string(info ? info->test_suite_name() : "x") + "_" + (info ? info->name() : "y");
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / ("wf-core-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "res");
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path res() const { return path_ / "res"; }
    std::filesystem::path docs() const { return path_ / "docs"; }

  private:
    std::filesystem::path path_;
};

// Log lines written while it lives.
class LogCapture {
  public:
    LogCapture() {
        previous_ = engine::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { engine::setLogSink(std::move(previous_)); }
    std::vector<std::string> lines;

  private:
    engine::LogSink previous_;
};

// Text parameters in the order tests use them (GCC 12 warns on partial designated initialisers).
inline engine::TextParams tp(std::string text, double size, double width = 0, double height = 0,
                             engine::TextAlign align = engine::TextAlign::Left, std::string face = "") {
    engine::TextParams p;
    p.text = std::move(text);
    p.size = size;
    p.width = width;
    p.height = height;
    p.align = align;
    p.face = std::move(face);
    return p;
}

inline engine::TextParams at(engine::TextParams p, double x, double y) {
    p.x = x;
    p.y = y;
    return p;
}

inline engine::ImageSheet sheet(std::string path, int w, int h) {
    engine::ImageSheet s;
    s.path = std::move(path);
    s.frameWidth = w;
    s.frameHeight = h;
    return s;
}

inline engine::SpriteSequence sequence(int start, int count, double timeMs, int loopCount = 0) {
    engine::SpriteSequence q;
    q.start = start;
    q.count = count;
    q.timeMs = timeMs;
    q.loopCount = loopCount;
    return q;
}

inline std::unique_ptr<engine::Engine> headless(const ScratchDir& dir, engine::EngineConfig config = {}) {
    config.headless = true;
    if (config.resourceDir.empty()) config.resourceDir = dir.res();
    if (config.documentsDir.empty()) config.documentsDir = dir.docs();
    auto e = engine::Engine::create(config);
    if (!e) ADD_FAILURE() << "headless engine did not open";
    return e;
}

// Writes a PNG whose pixel (x, y) is colour(x, y) as 0xAARRGGBB.
template <class F>
void writePng(const std::filesystem::path& file, int w, int h, F colour) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = static_cast<Uint32>(colour(x, y));
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
}

// Colour check with a tolerance for blending and filtering.
inline ::testing::AssertionResult near(engine::Rgba8 got, engine::Rgba8 want, int tolerance = 3) {
    auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
               << "," << int(want.g) << "," << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace wftest
