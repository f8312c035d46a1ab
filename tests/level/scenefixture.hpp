// A headless game with the board scene for the scene tests: level start and play, input by touches and
// swipes at content points, and virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "level/level.hpp"
#include "level/levelcheck.hpp"
#include "level/levelrecord.hpp"

namespace wf {

class LevelSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ =
            std::filesystem::temp_directory_path() / ("wf-scene-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_);
        engine::PlatformOptions options;
        options.headless = true;
        options.resources = WF_ASSETS_DIR;
        options.documents = root_;
        platform_ = engine::Platform::create(options, config::content);
        ASSERT_TRUE(platform_);
        game_ = std::make_unique<Game>(*platform_);
    }
    void TearDown() override {
        game_.reset();
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    level& board() { return game_->get<level>(); }
    engine::Engine& engine() { return platform_->engine(); }
    void advance(double ms) { engine().advance(ms); }
    void key(const std::string& name) {
        engine().injectKey(name, "down");
        engine().injectKey(name, "up");
        engine().runFrame();
    }
    void swipe(double x1, double y1, double x2, double y2) { engine().swipe(x1, y1, x2, y2); }
    void tapAt(double x, double y) { swipe(x, y, x, y); }
    // Where a cell's piece is on screen.
    engine::Point at(int cell) { return board().pieceAt(cell)->localToContent(); }

    // The play button sits at the foot of the objective panel once it has come down.
    static constexpr double kPlayX = 160, kPlayY = 447;
    void startAndPlay(const std::string& mode, int id) {
        ASSERT_TRUE(board().jumpstart(mode, id));
        advance(600);
        tapAt(kPlayX, kPlayY);
        advance(1600);  // the panel's exit, the board's drop and bounce, the HUD's fade
    }
    std::string boxValue(HudBox box) {
        auto group = board().hudbox(box);
        auto value = group->child(2).as<engine::Text>();
        return value ? value->text() : std::string("<none>");
    }

    // A record from outside the table that breaks a level rule, and the mode it is tried in.
    struct RefusedRecord {
        const char* what;
        LevelRecord record;
        const char* mode;
    };
    // Starts level 1 on mode "3", then tries each record on the board: the level check finds its fault and
    // the level start refuses it before tearing the running level down, so level 1 plays on with its board.
    void expectRefusedBeforePlay(const std::vector<RefusedRecord>& records) {
        startAndPlay("3", 1);
        const std::uint64_t running = board().generation();
        const std::vector<char> kinds = [&] {
            std::vector<char> out;
            for (const BoardCell& c : board().cells().cells)
                out.push_back(c.ctypeid);
            return out;
        }();
        for (const RefusedRecord& c : records) {
            SCOPED_TRACE(c.what);
            const int number = std::stoi(c.record.id);
            ASSERT_TRUE(checkLevel(c.record, number, c.mode).has_value());
            EXPECT_FALSE(board().jumpstart(c.mode, number, c.record));
            EXPECT_EQ(board().generation(), running);
            EXPECT_EQ(board().getlevelstatus().levelid, 1);
            EXPECT_EQ(board().getlevelstatus().status, "playing");
            for (int cell = 1; cell <= board().cells().count(); ++cell)
                EXPECT_EQ(board().cells()[cell].ctypeid, kinds[static_cast<std::size_t>(cell - 1)]);
        }
    }

    std::filesystem::path root_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<Game> game_;
};

}  // namespace wf
