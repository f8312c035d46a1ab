/*
 * Speaks a random line from a named group and shows its caption on a banner that drops in, sways
 * and leaves. preload fills the clip handles in the table through the sound manager's port, so it
 * has to run, with a port attached, before a line can be heard. say then chooses the line, plays
 * it on the voice channel and passes the caption to showBanner. Sound and banner are independent:
 * without a port the banner still appears, and without a platform there is no reseeding and no
 * banner.
 */
#include "audio/voicecaption.hpp"

#include <algorithm>
#include <memory>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

constexpr double kCentreX = engine::kContentWidth / 2.0;
constexpr double kCentreY = engine::kContentHeight / 2.0;
constexpr double kAboveTop = -50;

// A group needs at least one line, because say draws an index from its size. The third field, the
// clip, stays empty until preload.
std::vector<voicecaption::Group> makeTable() {
    return {
        {"reshuffle", {{"reshuffle", "Reshuffling", {}}}},
        {"intro",
         {{"trickortreat", "Trick or Treat!", {}},
          {"sitonpumpkin", "Sit on a pumpkin.", {}},
          {"darehal", "Dare Halloween Scare.", {}}}},
        {"one",
         {{"scardycat", "Scardycat!", {}},
          {"goosebumps", "Goosebumps!", {}},
          {"spooktacular", "Spook-tacular!", {}},
          {"bootiful", "Booo-tiful!", {}},
          {"fangtastic", "Fang-tastic!", {}}}},
        {"two",
         {{"hihihi", "Hi-hi-hi-hi!", {}},
          {"givechills", "Gives me chills!", {}},
          {"toocute", "Too cute to spook!", {}},
          {"imthetreat", "I'm the treat!", {}},
          {"zombie", "Trust me im zombie.", {}},
          {"youscaringme", "You're scaring me!", {}},
          {"boneshaking", "My bones are shaking", {}},
          {"givecreeps", "Gives me the creeps", {}},
          {"witchful", "That's witchful thinking", {}}}},
        {"outtro",
         {{"helloboogey", "Hello Boogeyman.", {}},
          {"awoo", "Awooooooo", {}},
          {"bugshisses", "Bugs and Hisses.", {}},
          {"happyhal", "Happy Halloween!", {}}}},
    };
}

}  // namespace

voicecaption::voicecaption(Game& game) : game_(game), table_(makeTable()) {}

// Banners hang on the stage, not on this object, so those still showing have to be taken off here.
// Handles of banners already gone are invalid and skipped.
voicecaption::~voicecaption() {
    for (const engine::DisplayHandle& banner : banners_) {
        if (banner.valid()) banner->removeSelf();
    }
}

void voicecaption::preload() {
    SoundPort* port = game_.get<keysound>().port();
    if (!port) return;
    std::vector<std::string> paths;
    for (const Group& group : table_) {
        for (const Line& line : group.lines) {
            paths.push_back(
                (game_.paths().resources / "voices" / (std::string(line.stem) + ".mp3")).string());
        }
    }
    const std::vector<engine::ClipHandle> clips = port->loadClips(paths);
    // A second walk in the same order pairs the flat list of handles with the lines. If the list
    // is short, the remaining lines keep the clips they had.
    std::size_t i = 0;
    for (Group& group : table_) {
        for (Line& line : group.lines) {
            if (i < clips.size()) line.clip = clips[i];
            ++i;
        }
    }
}

void voicecaption::say(std::string_view name) {
    auto group = std::find_if(table_.begin(), table_.end(), [&](const Group& g) { return g.name == name; });
    if (group == table_.end()) {
        if (std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
            unknownNames_.emplace_back(name);
            engine::logLine("voice: no voice group named \"" + std::string(name) + "\"");
        }
        return;
    }

    // Reseeding from the clock's second makes every draw that follows, the board's included, depend only on
    // when the line was spoken.
    if (game_.hasPlatform()) {
        game_.random().seed(static_cast<std::uint32_t>(game_.platform().engine().wallSeconds()));
    }
    // random(n) gives 1 to n; for the five lines of "one" the draw less 1 is an index from 0 to 4.
    // With a platform, two calls for one group within the same clock second start from the same
    // seed and pick the same line.
    const Line& line = group->lines[game_.random().random(static_cast<int>(group->lines.size())) - 1];

    if (SoundPort* port = game_.get<keysound>().port()) {
        // A new line cuts off the one still speaking.
        port->stop(keysound::kVoiceChannel);
        port->setVolume(keysound::kVoiceChannel, kVoiceVolume);
        // Voice lines go straight to the port, so they neither wait for the channel budget nor
        // count against it.
        port->play(line.clip, keysound::kVoiceChannel, 0, nullptr);
    }
    showBanner(line.caption);
}

void voicecaption::showBanner(const std::string& caption) {
    if (!game_.hasPlatform()) return;
    engine::Engine& engine = game_.platform().engine();
    gameconfig& config = game_.get<gameconfig>();
    Random& random = game_.random();

    engine::Handle<engine::Group> banner = engine.stage().newGroup();
    std::erase_if(banners_, [](const engine::DisplayHandle& h) { return !h.valid(); });
    banners_.push_back(banner);

    auto plate = banner->newRoundedRect(0, 0, 320, 30, 5);
    // random(101) + 49 gives 50 to 150, so each colour part lies between about 0.20 and 0.59.
    const float r = static_cast<float>(random.random(101) + 49) / 255.0f;
    const float g = static_cast<float>(random.random(101) + 49) / 255.0f;
    const float b = static_cast<float>(random.random(101) + 49) / 255.0f;
    plate->fill = engine::Color{r, g, b, 0.8f};
    plate->strokeColor = engine::Color{0, 0, 0, 1};
    plate->strokeWidth = 3;

    auto top = banner->newImage("skins/dropbar.png", 315, 18);
    top->x = 0;
    top->y = -15;
    auto bottom = banner->newImage("skins/dropbar.png", 315, 18);
    bottom->x = 0;
    bottom->y = 13;
    bottom->rotation = 180;

    auto shade = banner->newRoundedRect(50, 60, 320, 40, 5);
    shade->fill = engine::Color{0, 0, 0, 0.5f};

    engine::TextParams words;
    words.text = caption;
    words.face = config.getfont()[3];
    words.size = 30;
    words.align = engine::TextAlign::Center;
    auto text = banner->newText(words);
    text->x = 0;
    text->y = 0;

    banner->x = kCentreX;
    banner->y = kAboveTop;
    banner->rotation = random.jitter(10);

    // Each banner keeps its own list, so quick calls in a row never stop each other's banners.
    auto list = std::make_shared<TransitionList>();
    // The three moves chain through onComplete: 300 ms down to the centre, 500 ms up by 10 with a
    // new tilt, 200 ms back above the top, one second in all. The callbacks run after this method
    // has returned, so they share ownership of the list, and the engine, random and config they
    // refer to must outlive the banner's motion.
    engine::TransitionParams down;
    down.y = kCentreY;
    down.time = 300;
    down.onComplete = [&engine, &random, &config, list](engine::DisplayHandle target) {
        engine::TransitionParams sway;
        sway.y = kCentreY - 10;
        sway.rotation = random.jitter(10);
        sway.time = 500;
        sway.onComplete = [&engine, &config, list](engine::DisplayHandle t) {
            engine::TransitionParams up;
            up.y = kAboveTop;
            up.rotation = 0;
            up.time = 200;
            up.onComplete = [&config, list](engine::DisplayHandle done) {
                // Cancels what the list still tracks before the banner is handed to groupClean, so
                // no transition of this banner works on it afterwards.
                list->cancelAll();
                config.groupClean(done);
            };
            list->add(engine.transitionTo(t, std::move(up)));
        };
        list->add(engine.transitionTo(target, std::move(sway)));
    };
    list->add(engine.transitionTo(banner, std::move(down)));
}

}  // namespace wf
