// A headless game on temporary documents and the shipped assets, driven through the engine as a player would:
// taps on controls found by their touch fields, key presses, virtual time, and the automation `state`.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/objectfields.hpp"
#include "engine/platform/platform.hpp"

namespace wf::testing {

// A loopback port that takes connections (the kernel completes them from the backlog), so the connectivity
// test passes without a packet leaving the machine.
class LoopbackListener {
  public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no loopback listener");
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackListener() { ::close(fd_); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

class ScreensTest : public ::testing::Test {
  public:
    void SetUp() override {
        root_ =
            std::filesystem::temp_directory_path() / ("wf-screens-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "docs");
        start();
    }
    void TearDown() override {
        game_.reset();
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Makes the platform and the game; `probePort` above 0 points the connectivity test at a loopback port.
    void start(int probePort = 0) {
        game_.reset();
        platform_.reset();
        engine::PlatformOptions options;
        options.headless = true;
        options.resources = WF_ASSETS_DIR;
        options.documents = root_ / "docs";
        if (probePort > 0) {
            options.probeHost = "127.0.0.1";
            options.probePort = probePort;
        }
        platform_ = engine::Platform::create(options);
        ASSERT_TRUE(platform_);
        game_ = std::make_unique<Game>(*platform_);
    }

    void writeDocument(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "docs" / name) << text;
    }

    engine::Platform& platform() { return *platform_; }
    engine::Engine& engine() { return platform_->engine(); }
    Game& game() { return *game_; }
    AppConfig& app() { return game_->get<gameconfig>().getAppConfig(); }

    void advance(double ms) { engine().advance(ms); }
    // A tap as the automation gives it: began, a frame, ended, a frame.
    void tapAt(double x, double y) {
        engine().injectTouch(engine::TouchPhase::Began, x, y);
        engine().runFrame();
        engine().injectTouch(engine::TouchPhase::Ended, x, y);
        engine().runFrame();
    }
    void tap(const engine::DisplayObject& object) {
        const engine::Bounds b = object.contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    void key(const std::string& name) {
        engine().injectKey(name, "down");
        engine().injectKey(name, "up");
        engine().runFrame();
    }

    // Touchable objects on screen whose `id` or `type` is `name`, topmost last.
    std::vector<engine::DisplayObject*> controls(const std::string& name) {
        std::vector<engine::DisplayObject*> found;
        auto walk = [&](auto&& self, const engine::Group& group) -> void {
            for (const auto& child : group.children()) {
                const ObjectFields* f = findFields(*child);
                if (f && (f->id == name || f->type == name) && child->hasTouchListener() &&
                    child->visibleInTree())
                    found.push_back(child.get());
                if (auto* inner = dynamic_cast<const engine::Group*>(child.get())) self(self, *inner);
            }
        };
        walk(walk, engine().stage());
        walk(walk, engine().overlay());
        return found;
    }
    // The one control of that name; fails the test when there is none or several.
    engine::DisplayObject& control(const std::string& name) {
        auto found = controls(name);
        if (found.size() != 1)
            throw std::runtime_error(name + ": " + std::to_string(found.size()) + " controls");
        return *found.front();
    }

    engine::Json state() { return platform_->state(); }
    std::vector<std::string> shown() { return state()["screens"].get<std::vector<std::string>>(); }
    bool isShown(const std::string& name) {
        const auto names = shown();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Texts drawn now: visible and not parked at the near-zero alpha.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        const engine::Json now = state();
        for (const auto& t : now["texts"])
            if (t["alpha"].get<double>() > 0.05) out.push_back(t["text"].get<std::string>());
        return out;
    }
    bool showsText(const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    std::filesystem::path root_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<Game> game_;
};

}  // namespace wf::testing
