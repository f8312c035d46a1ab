// Any answer as the promotion file, or any bytes as its picture. A file the reader accepts is held, its tile
// is built and torn down and its new-version alert shown and answered, as the main screen would; a picture
// only goes through the size guard and the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/alerts.hpp"
#include "engine/platform/platform.hpp"
#include "screens/promotions.hpp"

namespace {

std::unique_ptr<engine::Platform> platform;
std::unique_ptr<wf::Game> game;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    engine::setLogSink([](std::string_view) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "wf-fuzz-promotion-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    engine::PlatformOptions options;
    options.headless = true;
    options.resources = WF_ASSETS_DIR;
    options.documents = pattern;
    platform = engine::Platform::create(options);
    if (!platform) std::abort();
    game = std::make_unique<wf::Game>(*platform);
    wf::installPromotions(*game);
    return 0;
}

// The first byte picks the promotion file (even) or a picture (odd); the rest is the answer's body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        (void)wf::pictureFitsTile(body);
        return 0;
    }
    wf::gameconfig& config = game->get<wf::gameconfig>();
    wf::PromotionConfig& flags = config.getAppConfig().promotions;
    wf::PromotionFile file = wf::readPromotionFile(body, flags.key);
    if (file.code) {
        if (file.why.empty()) __builtin_trap();
        return 0;
    }
    // A picture tile needs its picture on disk; the reader's part ends at the checked name.
    if (!file.image.empty() && !wf::isSafeImageName(file.image)) __builtin_trap();
    config.assignPromotion(std::move(file.decoded));
    flags.gotpromotion = "T";
    wf::promotions& client = game->get<wf::promotions>();
    auto host = platform->engine().stage().newGroup();
    client.parseObj(*host, 160, 240, [](engine::TouchEvent&) { return true; });
    config.groupClean(host);
    client.versionUpdate();
    // The last button, "Update later", as a player who is not asked twice would.
    while (const engine::AlertRequest* alert = platform->alerts().current())
        if (!platform->alerts().press(static_cast<int>(alert->buttons.size()))) break;
    platform->engine().runFrame();
    return 0;
}
