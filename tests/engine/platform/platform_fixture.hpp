// A headless platform on temporary folders, for tests that need the whole engine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "engine/platform/platform.hpp"

namespace engine::testing {

// Gives each test its own platform and folder. The engine belongs to the platform, so references
// from engine() end with it in TearDown.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random suffix keeps runs from sharing a folder.
        root_ = std::filesystem::temp_directory_path() /
                ("wf-platform-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "res");
        PlatformOptions options;
        options.headless = true;
        options.resources = root_ / "res";
        options.documents = root_ / "docs";
        platform_ = Platform::create(options);
        // A fatal failure here skips the test body, so tests may use platform() without checking
        // it.
        ASSERT_TRUE(platform_);
    }
    void TearDown() override {
        // The platform goes before its folders do. The error_code overload keeps a failed removal
        // from throwing.
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Platform& platform() { return *platform_; }
    Engine& engine() { return platform_->engine(); }

    std::filesystem::path root_;
    std::unique_ptr<Platform> platform_;
};

}  // namespace engine::testing
