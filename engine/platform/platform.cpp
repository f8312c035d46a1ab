/*
 * Builds the engine and the parts that depend on it, fills in defaults for whatever the options
 * leave open, and reports the running state as JSON. The engine is created first because the
 * alerts, the particles and the audio start time need it. Hooks set on the engine then drive
 * audio, network and alerts from its frame stages. State is gathered on request from the engine,
 * the alerts, the links, the visible texts and the registered providers.
 */
#include "engine/platform/platform.hpp"

#include <SDL.h>
#include <unistd.h>

#include <system_error>

#include "engine/core/log.hpp"

namespace engine {
namespace {

std::filesystem::path executableDir() {
    std::error_code ec;
    // The link names the running binary itself, so the result does not depend on the folder it was
    // started from; the current folder serves only when the link cannot be read.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path defaultDocumentsDir() {
    char* pref = SDL_GetPrefPath("Quendrix", "Wraithfall");
    if (!pref) return std::filesystem::temp_directory_path() / "wraithfall";
    // The path is copied first because SDL owns the allocation until SDL_free releases it.
    std::filesystem::path dir(pref);
    SDL_free(pref);
    return dir;
}

std::string desktopModel() {
    char name[256] = {};
    // The buffer starts zeroed and its last byte is never offered, so the name always ends in a
    // null.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "Desktop";
    return std::string("Desktop ") + name;
}

}  // namespace

std::filesystem::path findResourceDir(const std::filesystem::path& flag,
                                      const std::filesystem::path& binaryDir,
                                      const std::filesystem::path& sourceAssets) {
    // An explicit folder is taken unchecked; it does not fall back to the search when it is
    // missing.
    if (!flag.empty()) return flag;
    std::error_code ec;
    const auto& base = binaryDir;
    // The first existing folder wins. For a binary in /w/build/bin the last three tries are
    // /w/build/bin/assets, /w/build/assets and /w/assets. The error code overload makes an
    // unreadable candidate count as absent instead of throwing.
    for (const auto& dir : {(base / WF_ASSETS_FROM_BINDIR).lexically_normal(), base / "assets",
                            base.parent_path() / "assets", base.parent_path().parent_path() / "assets"}) {
        if (std::filesystem::is_directory(dir, ec)) return dir;
    }
    // A build folder outside the source tree still plays with the art and sound it was built from.
    if (!sourceAssets.empty() && std::filesystem::is_directory(sourceAssets, ec)) return sourceAssets;
    return base / "assets";
}

std::filesystem::path findResourceDir(const std::filesystem::path& flag) {
    return findResourceDir(flag, executableDir(), WF_SOURCE_ASSETS_DIR);
}

Platform::Platform(const PlatformOptions& options) : options_(options), links_(options.headless) {}

// Also runs when create gives up early, where resetting the parts not yet made does nothing. The
// engine's hooks point at these parts, so no frame may run once this has begun.
Platform::~Platform() {
    // Alerts hold display objects and listeners of the engine; the engine goes last.
    particles_.reset();
    alerts_.reset();
    http_.reset();
    audio_.reset();
    engine_.reset();
}

std::unique_ptr<Platform> Platform::create(const PlatformOptions& options, const ContentConfigFn& content) {
    std::unique_ptr<Platform> platform(new Platform(options));

    EngineConfig config;
    config.headless = options.headless;
    config.windowScale = options.windowScale;
    // A scale of 2 asks for 640 by 960 pixels; at 1 or below the configuration keeps its own
    // output size.
    if (options.headless && options.headlessScale > 1) {
        config.outputWidth = kContentWidth * options.headlessScale;
        config.outputHeight = kContentHeight * options.headlessScale;
    }
    config.resourceDir = findResourceDir(options.resources);
    config.documentsDir = options.documents.empty() ? defaultDocumentsDir() : options.documents;
    config.deviceModel = options.deviceModel.empty() ? desktopModel() : options.deviceModel;
    // The callback gets the model chosen just above, so that must be settled first. An empty
    // callback cannot be called, hence the plain defaults.
    const ContentConfig frame = content ? content(config.deviceModel) : ContentConfig{};
    config.fps = frame.fps;
    config.antialias = frame.antialias;
    platform->engine_ = Engine::create(config);
    if (!platform->engine_) return nullptr;
    Engine& engine = *platform->engine_;
    // Before the sound system, the slowest to open.
    engine.decodeTexturesAhead(options.decodeAhead, Folder::Resource, options.decodeAheadAsCopies);

    AudioConfig audio;
    audio.mode = options.headless ? AudioMode::Loopback : AudioMode::Device;
    audio.outputWav = options.audioOut.string();
    // Audio starts from the engine's clock, the same one the audio hook passes to each update.
    audio.startMs = engine.nowMs();
    platform->audio_ = std::make_unique<Audio>(audio);
    platform->http_ = std::make_unique<HttpClient>();
    platform->alerts_ = std::make_unique<Alerts>(engine);
    platform->particles_ = std::make_unique<ParticleSystem>(engine);

    // Headless runs never reach past the machine: every address defaults to loopback.
    platform->probe_.host = !options.probeHost.empty() ? options.probeHost
                            : options.headless         ? "127.0.0.1"
                                                       : "example.com";
    // The port is chosen separately from the host: a windowed run with a probe host but port 0
    // uses 80.
    platform->probe_.port = options.probePort > 0 ? options.probePort : options.headless ? 9 : 80;
    platform->serverUrl_ = !options.serverUrl.empty() ? options.serverUrl
                           : options.headless         ? "http://127.0.0.1:9"
                                                      : "http://www.quendrix.example";
    while (!platform->serverUrl_.empty() && platform->serverUrl_.back() == '/')
        platform->serverUrl_.pop_back();

    // The hooks keep a plain pointer, which stays valid when the unique_ptr is returned, since the
    // Platform itself does not move.
    Platform* self = platform.get();
    engine.setStageHook(FrameStage::Audio, [self] { self->audio_->update(self->engine_->nowMs()); });
    engine.setStageHook(FrameStage::Network, [self] { self->http_->poll(); });
    engine.setStageHook(FrameStage::Alerts, [self] { self->alerts_->frame(); });
    engine.setSuspendListener([self](bool suspended) {
        if (suspended)
            self->audio_->suspend();
        else
            self->audio_->resume();
    });
    return platform;
}

bool Platform::testConnection() {
    // The qualifier is needed: inside the class the bare name would find this method, not the free
    // function.
    return engine::testConnection(probe_);
}

void Platform::setStateProvider(const std::string& key, StateProvider provider) {
    // A known key has its provider replaced in place, so each key has one provider and keeps its
    // position.
    for (auto& [name, existing] : providers_) {
        if (name == key) {
            existing = std::move(provider);
            return;
        }
    }
    providers_.emplace_back(key, std::move(provider));
}

Json Platform::state() {
    Json state = Json::object();
    state["time"] = engine_->nowMs();
    state["suspended"] = engine_->suspended();
    state["screens"] = Json::array();
    state["texts"] = textsShown();
    if (const AlertRequest* alert = alerts_->current()) {
        state["alert"] = {{"title", alert->title}, {"message", alert->message}, {"buttons", alert->buttons}};
    } else {
        state["alert"] = nullptr;
    }
    state["settings"] = Json::object();
    state["urls"] = links_.opened();
    state["level"] = nullptr;
    // Providers run last and may replace the placeholders above; without one, "level" stays null
    // and "settings" an empty object.
    for (auto& [key, provider] : providers_)
        state[key] = provider();
    return state;
}

// Lists visible texts in child order, the stage before the overlay. A hidden group drops its whole
// subtree, but a visible text with zero alpha is still listed, with its alpha beside it.
Json Platform::textsShown() {
    Json texts = Json::array();
    // A lambda cannot name itself, so it receives itself as `self` in order to recurse.
    auto walk = [&](auto&& self, const Group& group) -> void {
        if (!group.isVisible) return;
        for (const auto& child : group.children()) {
            if (!child->isVisible) continue;
            if (auto* text = dynamic_cast<const Text*>(child.get())) {
                const Point at = text->localToContent();
                texts.push_back(
                    {{"text", text->text()}, {"alpha", text->effectiveAlpha()}, {"x", at.x}, {"y", at.y}});
            } else if (auto* inner = dynamic_cast<const Group*>(child.get())) {
                self(self, *inner);
            }
        }
    };
    walk(walk, engine_->stage());
    walk(walk, engine_->overlay());
    return texts;
}

int Platform::run() {
    engine_->run();
    return 0;
}

}  // namespace engine
