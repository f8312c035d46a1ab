// Everything the game stands on, made from the platform flags: the engine (display, time, input), audio,
// network, alerts and links, the folders and the device model, and the headless automation driver. One per
// game run; the game reaches it through its Game context.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/http.hpp"
#include "engine/net/json.hpp"
#include "engine/net/probe.hpp"
#include "engine/particles/particles.hpp"
#include "engine/platform/alerts.hpp"
#include "engine/platform/links.hpp"
#include "engine/platform/options.hpp"

namespace engine {

// What the game tells the engine before anything else runs: the frame rate and the filtering, which may
// depend on the device model. The content area is always 320 by 480 points, letterboxed.
struct ContentConfig {
    int fps = 60;
    bool antialias = true;
};
using ContentConfigFn = std::function<ContentConfig(const std::string& deviceModel)>;

class Platform {
  public:
    // Opens the engine and its parts as the options say, asking `content` for the frame rate and filtering of
    // the device model; on failure logs why and returns nothing.
    static std::unique_ptr<Platform> create(const PlatformOptions& options,
                                            const ContentConfigFn& content = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    const PlatformOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    Engine& engine() { return *engine_; }
    Audio& audio() { return *audio_; }
    HttpClient& http() { return *http_; }
    Alerts& alerts() { return *alerts_; }
    Links& links() { return links_; }
    ParticleSystem& particles() { return *particles_; }

    // The device model the game sees: the flag's, else the desktop's own.
    const std::string& deviceModel() const { return engine_->deviceModel(); }
    // The name of the platform, as a phone engine reports it.
    std::string platformName() const { return "Linux"; }

    // The blocking connectivity test, against the configured probe (headless: loopback port 9, refused at
    // once).
    bool testConnection();
    const ProbeConfig& probe() const { return probe_; }
    // The maker's web server, without a trailing slash (headless: http://127.0.0.1:9).
    const std::string& serverUrl() const { return serverUrl_; }

    // What `state` shows besides the engine's own parts: each provider fills the key it was added under.
    using StateProvider = std::function<Json()>;
    void setStateProvider(const std::string& key, StateProvider provider);
    // The automation `state` answer.
    Json state();

    // A command the program adds to the automation driver, as a simulator's debug console would: it gets
    // the words after its name and answers with its JSON (an "ok" member says whether it did its work).
    using CommandHandler = std::function<Json(const std::vector<std::string>& args)>;
    void setCommand(const std::string& name, CommandHandler handler);

    // Headless automation: one command per input line, one JSON line per answer; returns the exit code.
    int runAutomation(std::istream& in, std::ostream& out);
    // Runs the game loop until the game asks to exit (windowed: in real time).
    int run();

  private:
    explicit Platform(const PlatformOptions& options);
    Json textsShown();
    Json runCommand(const std::vector<std::string>& words, bool& quit);

    PlatformOptions options_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Alerts> alerts_;
    std::unique_ptr<ParticleSystem> particles_;
    Links links_;
    ProbeConfig probe_;
    std::string serverUrl_;
    std::vector<std::pair<std::string, StateProvider>> providers_;
    std::vector<std::pair<std::string, CommandHandler>> commands_;
};

// Where the shipped assets are: the flag's folder; else the installed data folder as seen from the binary's
// folder (`../share/wraithfall/assets`), or `assets/` beside the binary or up to two folders above it; else
// the assets of the source tree the binary was built from.
std::filesystem::path findResourceDir(const std::filesystem::path& flag);
// The same search from a given binary folder and source tree, which tests lay out themselves.
std::filesystem::path findResourceDir(const std::filesystem::path& flag,
                                      const std::filesystem::path& binaryDir,
                                      const std::filesystem::path& sourceAssets);

}  // namespace engine
