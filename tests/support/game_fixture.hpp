// A headless game for tests: a platform on a temporary documents folder (and the shipped assets unless a test
// gives its own resources), a Game on it, and a few helpers to look at what is shown. Virtual time only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/platform/platform.hpp"

namespace wf::testing {

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ =
            std::filesystem::temp_directory_path() / ("wf-game-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "docs");
    }
    void TearDown() override {
        game_.reset();
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Makes the platform and the game; call once per test, after changing `options` if needed.
    void startGame() {
        options.headless = true;
        if (options.resources.empty()) options.resources = WF_ASSETS_DIR;
        if (options.documents.empty()) options.documents = root_ / "docs";
        platform_ = engine::Platform::create(options, config::content);
        ASSERT_TRUE(platform_);
        game_ = std::make_unique<Game>(*platform_);
    }

    Game& game() { return *game_; }
    engine::Platform& platform() { return *platform_; }
    engine::Engine& engine() { return platform_->engine(); }
    void advance(double ms) { engine().advance(ms); }
    // Presses and releases a key in one frame.
    void key(const std::string& name) {
        engine().injectKey(name, "down");
        engine().injectKey(name, "up");
        engine().runFrame();
    }
    // True when a text with this string is shown above the given alpha.
    bool shows(const std::string& text, double minAlpha = 0.05) {
        const engine::Json state =
            platform().state();  // kept alive: a range over a temporary's member dangles
        for (const auto& t : state["texts"])
            if (t["text"] == text && t["alpha"].get<double>() > minAlpha) return true;
        return false;
    }
    bool screenShown(const std::string& name) {
        const engine::Json state = platform().state();
        for (const auto& s : state["screens"])
            if (s == name) return true;
        return false;
    }

    engine::PlatformOptions options;
    std::filesystem::path root_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<Game> game_;
};

}  // namespace wf::testing
