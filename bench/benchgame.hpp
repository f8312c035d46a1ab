// A headless game for the level benchmarks: the platform on virtual time with the software renderer, a
// documents folder of its own (removed afterwards), and every texture of the start-up already loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/preloadassets.hpp"
#include "engine/platform/platform.hpp"

namespace wf::bench {

struct BenchGame {
    std::filesystem::path documents;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<wf::Game> game;

    // `game` stays empty when no headless platform could be made.
    explicit BenchGame(const std::string& name) {
        documents = std::filesystem::temp_directory_path() / ("wf-bench-" + name);
        std::filesystem::create_directories(documents);
        engine::PlatformOptions options;
        options.headless = true;
        options.resources = WF_ASSETS_DIR;
        options.documents = documents;
        platform = engine::Platform::create(options, wf::config::content);
        if (!platform) return;
        game = std::make_unique<wf::Game>(*platform);
        game->get<wf::preloadassets>().spawnall();
    }
    ~BenchGame() {
        game.reset();
        platform.reset();
        std::error_code ec;
        std::filesystem::remove_all(documents, ec);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;
};

}  // namespace wf::bench
