/*
 * Turns a request for an effect into a playing clip and applies the sound and music switches as
 * volumes. A request reaches play as a row index into one table; play checks the budget, takes a
 * free channel, picks the clip, starts it and sets its pitch, and a completion notice gives the
 * budget slot back. The budget and switch states live in the AppConfig obtained from gameconfig. A
 * port has to be attached before preloadDefaults, which fills the clip list that later plays
 * search.
 */
#include "audio/keysound.hpp"

#include <algorithm>
#include <cassert>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

using Rule = keysound::PitchRule;

// The effect table: name, clip stems, pitch rule when pitch is allowed, pitch rule on the limited device.
// The order matches the operations below, which play by index.
const std::vector<keysound::EffectInfo> kEffects = {
    {"select", {"select"}, Rule::Random, Rule::None},
    {"plank", {"plank"}, Rule::Random, Rule::None},
    {"gameover", {"gameover"}, Rule::Random, Rule::None},
    {"bonus", {"bonus"}, Rule::Random, Rule::None},
    {"coin", {"coin"}, Rule::Random, Rule::None},
    {"chaching", {"chaching"}, Rule::Random, Rule::None},
    {"levelintro", {"levelintro"}, Rule::Random, Rule::None},
    {"swap", {"swap"}, Rule::Random, Rule::None},
    {"jelly", {"jelly"}, Rule::Random, Rule::None},
    {"wrapper", {"wrapper"}, Rule::Random, Rule::None},
    {"straightflush", {"flush"}, Rule::Random, Rule::None},
    {"vacuum", {"vacuum"}, Rule::Random, Rule::None},
    {"drop", {"drop"}, Rule::Random, Rule::None},
    {"newpowerup", {"newpowerup"}, Rule::Random, Rule::None},
    {"drums", {"drums"}, Rule::Random, Rule::None},
    {"tesla", {"tesla"}, Rule::Random, Rule::None},
    {"swarm", {"swarm"}, Rule::Random, Rule::None},
    {"winding", {"winding"}, Rule::Random, Rule::None},
    {"eggup", {"eggup"}, Rule::Random, Rule::None},
    {"rose", {"rose"}, Rule::Random, Rule::None},
    {"pop", {"pop"}, Rule::Random, Rule::None},
    {"ghost", {"ghost1", "ghost2"}, Rule::Random, Rule::None},
    {"tesla2", {"tesla2"}, Rule::RandomHigh, Rule::None},
    {"netout", {"netout2"}, Rule::Fixed, Rule::None},
    {"parrotin", {"parrotin"}, Rule::Fixed, Rule::None},
    {"parrotfly", {"parrotfly"}, Rule::Fixed, Rule::None},
    {"endlevel", {"endlevel"}, Rule::Fixed, Rule::None},
    {"match", {"match", "match2", "match3", "match4", "match5"}, Rule::Fixed, Rule::None},
    {"obstacle", {"obstacle"}, Rule::Fixed, Rule::None},
    {"crack", {"crack"}, Rule::Fixed, Rule::None},
    {"staticoff", {"staticoff"}, Rule::Fixed, Rule::None},
    {"hoho", {"hoho"}, Rule::Fixed, Rule::None},
    {"timebeat", {"timebeat"}, Rule::Fixed, Rule::None},
    {"bell", {"bell"}, Rule::Fixed, Rule::None},
    {"steam", {"steam"}, Rule::Fixed, Rule::None},
    {"checked", {"checked"}, Rule::Fixed, Rule::None},
    {"scrape", {"scrape"}, Rule::Fixed, Rule::None},
    {"scrapeturn", {"scrapeturn"}, Rule::Fixed, Rule::None},
    {"pestland", {"pestland"}, Rule::Fixed, Rule::None},
    {"key", {"key"}, Rule::None, Rule::None},
    {"biteapple", {"biteapple"}, Rule::None, Rule::None},
    {"heartbeat", {"heartbeat"}, Rule::None, Rule::None},
    {"freeze", {"freeze"}, Rule::Fixed, Rule::Random},
    {"fastfreeze", {"fastfreeze"}, Rule::Fixed, Rule::Random},
    {"crushice", {"crushice"}, Rule::Fixed, Rule::Random},
    {"batflap", {"batflap"}, Rule::Fixed, Rule::Random},
    {"brick", {"brick"}, Rule::Fixed, Rule::Random},
    {"broom", {"broom"}, Rule::Fixed, Rule::Random},
    {"catscream", {"catscream"}, Rule::Fixed, Rule::Random},
    {"snarl", {"snarl"}, Rule::Fixed, Rule::Random},
    {"howl", {"howl"}, Rule::Fixed, Rule::Random},
    {"draculaout", {"draculaout"}, Rule::Fixed, Rule::Random},
    {"meow", {"meow"}, Rule::Fixed, Rule::Random},
};

// Row numbers of the effect table, passed to play as plain indices. A new effect needs a row and
// an enumerator at the same position: with two rows swapped the count still matches, so the
// constructor's assert passes while one operation plays the other's clip.
enum Effect : std::size_t {
    kSelect,
    kPlank,
    kGameover,
    kBonus,
    kCoin,
    kChaching,
    kLevelintro,
    kSwap,
    kJelly,
    kWrapper,
    kStraightflush,
    kVacuum,
    kDrop,
    kNewpowerup,
    kDrums,
    kTesla,
    kSwarm,
    kWinding,
    kEggup,
    kRose,
    kPop,
    kGhost,
    kTesla2,
    kNetout,
    kParrotin,
    kParrotfly,
    kEndlevel,
    kMatch,
    kObstacle,
    kCrack,
    kStaticoff,
    kHoho,
    kTimebeat,
    kBell,
    kSteam,
    kChecked,
    kScrape,
    kScrapeturn,
    kPestland,
    kKey,
    kBiteapple,
    kHeartbeat,
    kFreeze,
    kFastfreeze,
    kCrushice,
    kBatflap,
    kBrick,
    kBroom,
    kCatscream,
    kSnarl,
    kHowl,
    kDraculaout,
    kMeow,
    kEffectCount
};

std::string sndfxPath(const Game& game, const std::string& stem) {
    return (game.paths().resources / "sndfx" / (stem + ".mp3")).string();
}

}  // namespace

// The initialisers run in the order the members are declared, so config_ is bound before app_ and
// pitchAllowed_ read from it. The pitch permission also picks the ambient track, so loading and
// playing agree on it.
keysound::keysound(Game& game)
    : game_(game),
      config_(game.get<gameconfig>()),
      app_(config_.getAppConfig()),
      pitchAllowed_(!config_.nosoundpitch()) {
    assert(kEffects.size() == kEffectCount && "one operation per row of the effect table");
    if (game.hasPlatform()) attachAudio(game.platform().audio());
    config_.attachSound(this);
}

keysound::~keysound() {
    *alive_ = false;
    // Another manager may have registered itself since; its registration must survive this one's
    // end.
    if (config_.attachedSound() == this) config_.attachSound(nullptr);
}

void keysound::attachAudio(engine::Audio& audio) {
    attachPort(std::make_unique<EngineSoundPort>(audio));
}

// Takes ownership and drops the former port. The handles in clips_ stay as they are, so after a
// change of port preloadDefaults has to run again.
void keysound::attachPort(std::unique_ptr<SoundPort> port) {
    port_ = std::move(port);
}

const std::vector<keysound::EffectInfo>& keysound::effects() {
    return kEffects;
}

// Maps a cascade step to the clip one number higher: step 1 gives match2, step 3 gives match4.
// Steps 4 and 5 share match5. No step, 0 or a value outside 1 to 5 gives the plain first sound.
const char* keysound::matchClip(std::optional<int> matchpitch) {
    if (!matchpitch) return "match";
    switch (*matchpitch) {
        case 1:
            return "match2";
        case 2:
            return "match3";
        case 3:
            return "match4";
        case 4:
        case 5:
            return "match5";
        default:
            return "match";
    }
}

// A stem that was not loaded, or a call before preloadDefaults, gives an empty handle rather than
// an error.
engine::ClipHandle keysound::clip(const std::string& stem) const {
    auto it =
        std::find_if(clips_.begin(), clips_.end(), [&](const auto& entry) { return entry.first == stem; });
    return it == clips_.end() ? engine::ClipHandle{} : it->second;
}

void keysound::preloadDefaults() {
    if (!port_) return;
    // The ambient track is long and first heard when the splash ends: it decodes in the background while
    // the intro sting and the rest are decoded together.
    clips_.clear();
    // The ambient track must be the first entry, because the loop below compares each stem with
    // clips_.front() to keep it out of the group load.
    clips_.emplace_back(ambientTrack(), port_->loadClipInBackground(sndfxPath(game_, ambientTrack())));
    std::vector<std::string> stems = {"levelintro"};
    for (const EffectInfo& effect : kEffects) {
        for (const char* stem : effect.clips) {
            if (stem != clips_.front().first && std::find(stems.begin(), stems.end(), stem) == stems.end())
                stems.emplace_back(stem);
        }
    }
    std::vector<std::string> paths;
    paths.reserve(stems.size());
    for (const std::string& stem : stems)
        paths.push_back(sndfxPath(game_, stem));
    // Handles come back in the order of the paths, so stems[i] belongs to handles[i]. A stem left
    // without a handle later resolves to an empty one.
    const std::vector<engine::ClipHandle> handles = port_->loadClips(paths);
    for (std::size_t i = 0; i < stems.size() && i < handles.size(); ++i)
        clips_.emplace_back(stems[i], handles[i]);
    ambient_ = clip(ambientTrack());
    // findFreeChannel passes over reserved channels. Without this an ordinary effect could land on
    // the music, voice or owl channel.
    port_->reserveChannels(2);
    port_->reserveChannels(3);
}

// Stopping channel 1 first lets a repeated call restart the track. The volume is raised without a
// look at musicstate, so a caller that must honour the switch runs checksound afterwards, which
// sets it to 0 when the state is "off".
void keysound::ambience() {
    if (!port_) return;
    port_->stop(kMusicChannel);
    port_->setVolume(kMusicChannel, kMusicVolume);
    port_->play(ambient_, kMusicChannel, -1, nullptr);
}

void keysound::ambienceOn() {
    if (port_) port_->setVolume(kMusicChannel, kMusicVolume);
}

// Silences the channel by volume and does not stop it, which is why ambienceOn needs no new play.
void keysound::ambienceOff() {
    if (port_) port_->setVolume(kMusicChannel, 0.0f);
}

void keysound::checksound() {
    if (port_) port_->setMasterVolume(app_.soundstate == "off" ? 0.0f : 1.0f);
    if (app_.musicstate == "off") {
        ambienceOff();
    } else {
        ambienceOn();
    }
}

// The state is flipped before saveSettings is called, so the save sees the new value. musicstate
// stays untouched: after sound goes off and on again, the music is as its own switch left it.
std::string keysound::mute() {
    app_.soundstate = app_.soundstate == "on" ? "off" : "on";
    if (port_) port_->setMasterVolume(app_.soundstate == "on" ? 1.0f : 0.0f);
    config_.saveSettings();
    return app_.soundstate;
}

std::string keysound::muteMusic() {
    app_.musicstate = app_.musicstate == "on" ? "off" : "on";
    if (app_.musicstate == "on") {
        ambienceOn();
    } else {
        ambienceOff();
    }
    config_.saveSettings();
    return app_.musicstate;
}

// Nothing in this class plays differently for this state or for hintstate, so there is no volume
// to apply before the save.
std::string keysound::bannermute() {
    app_.bannerstate = app_.bannerstate == "on" ? "off" : "on";
    config_.saveSettings();
    return app_.bannerstate;
}

std::string keysound::hintmute() {
    app_.hintstate = app_.hintstate == "on" ? "off" : "on";
    config_.saveSettings();
    return app_.hintstate;
}

// True means the name is known, not that a sound started: play may still drop the request for lack
// of a port, budget or channel.
bool keysound::playEffect(std::string_view name) {
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        if (kEffects[i].name != name) continue;
        // parrotfly must not go through play, which would count it against the budget and put it
        // on a free channel instead of the owl's own.
        if (i == kParrotfly) {
            parrotfly();
        } else {
            play(i);
        }
        return true;
    }
    if (std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
        unknownNames_.emplace_back(name);
        engine::logLine("sound: no effect named \"" + std::string(name) + "\"");
    }
    return false;
}

// Needs a port, which both callers have checked. random(160) yields 1 to 160, so Random spans
// 101/180 to 260/180, about 0.56 to 1.44, and RandomHigh 201/180 to 360/180, about 1.12 to 2. The
// draws come from the game's shared generator, so such an effect also moves on the sequence its
// other users see.
void keysound::applyPitch(engine::SourceHandle source, PitchRule rule) {
    switch (rule) {
        case PitchRule::Random:
            port_->setPitch(source, static_cast<float>(game_.random().random(160) + 100) / 180.0f);
            break;
        case PitchRule::RandomHigh:
            port_->setPitch(source, static_cast<float>(game_.random().random(160) + 200) / 180.0f);
            break;
        case PitchRule::Fixed:
            port_->setPitch(source, 1.0f);
            break;
        case PitchRule::None:
            break;
    }
}

void keysound::play(std::size_t effect) {
    // The cap is inclusive: with a cap of 20, a 21st effect still starts.
    if (!port_ || app_.numchannels > app_.maxchannels) return;
    const int channel = port_->findFreeChannel();
    if (channel == 0) return;
    // Both early returns come before this line, so each increment is paired with a play whose
    // notice takes it back. Counting a dropped request would use up the budget for good.
    app_.numchannels += 1;

    // Rows use their first clip unless a branch below names them; a second stem added to another
    // row would be loaded but not played.
    const EffectInfo& info = kEffects[effect];
    std::string stem = info.clips.front();
    if (effect == kMatch) {
        // The source is asked at the moment of playing, so the clip follows the board's current
        // step.
        stem = matchClip(matchPitch_ ? matchPitch_() : std::nullopt);
    } else if (effect == kGhost) {
        stem = info.clips[game_.random().random(2) - 1];
    }

    // The notice captures a weak pointer to the flag and a plain pointer to the AppConfig, not
    // this. The flag is checked before the count is touched, because the manager may have ended by
    // the time the mixer reports.
    std::weak_ptr<bool> alive = alive_;
    AppConfig* app = &app_;
    const engine::PlayResult started = port_->play(clip(stem), channel, 0, [alive, app] {
        // Counted down however the play ended: run out, stopped or failed.
        if (auto live = alive.lock(); live && *live) app->numchannels -= 1;
    });
    applyPitch(started.source, pitchAllowed_ ? info.pitch : info.limitedPitch);
}

void keysound::parrotfly() {
    // The owl's flight has a channel of its own: no budget, no count, no notice.
    if (!port_) return;
    const engine::PlayResult started = port_->play(clip("parrotfly"), kOwlChannel, 0, nullptr);
    applyPitch(started.source,
               pitchAllowed_ ? kEffects[kParrotfly].pitch : kEffects[kParrotfly].limitedPitch);
}

// These operations hand their row to play and so share its budget and its silent dropping;
// parrotfly above is the one exception.
void keysound::select() {
    play(kSelect);
}
void keysound::plank() {
    play(kPlank);
}
void keysound::gameover() {
    play(kGameover);
}
void keysound::bonus() {
    play(kBonus);
}
void keysound::coin() {
    play(kCoin);
}
void keysound::chaching() {
    play(kChaching);
}
void keysound::levelintro() {
    play(kLevelintro);
}
void keysound::swap() {
    play(kSwap);
}
void keysound::jelly() {
    play(kJelly);
}
void keysound::wrapper() {
    play(kWrapper);
}
void keysound::straightflush() {
    play(kStraightflush);
}
void keysound::vacuum() {
    play(kVacuum);
}
void keysound::drop() {
    play(kDrop);
}
void keysound::newpowerup() {
    play(kNewpowerup);
}
void keysound::tesla() {
    play(kTesla);
}
void keysound::swarm() {
    play(kSwarm);
}
void keysound::winding() {
    play(kWinding);
}
void keysound::eggup() {
    play(kEggup);
}
void keysound::rose() {
    play(kRose);
}
void keysound::pop() {
    play(kPop);
}
void keysound::ghost() {
    play(kGhost);
}
// The one row with RandomHigh, so with pitch allowed it sounds above normal pitch, at 201/180 or
// more.
void keysound::tesla2() {
    play(kTesla2);
}
void keysound::netout() {
    play(kNetout);
}
void keysound::parrotin() {
    play(kParrotin);
}
void keysound::endlevel() {
    play(kEndlevel);
}
void keysound::match() {
    play(kMatch);
}
void keysound::obstacle() {
    play(kObstacle);
}
void keysound::crack() {
    play(kCrack);
}
void keysound::staticoff() {
    play(kStaticoff);
}
void keysound::timebeat() {
    play(kTimebeat);
}
void keysound::bell() {
    play(kBell);
}
void keysound::steam() {
    play(kSteam);
}
void keysound::checked() {
    play(kChecked);
}
void keysound::scrape() {
    play(kScrape);
}
void keysound::scrapeturn() {
    play(kScrapeturn);
}
void keysound::pestland() {
    play(kPestland);
}
void keysound::key() {
    play(kKey);
}
void keysound::biteapple() {
    play(kBiteapple);
}
void keysound::heartbeat() {
    play(kHeartbeat);
}
// From freeze to meow the rules turn round: with pitch allowed they play at exactly 1, while on
// the limited device their pitch is random.
void keysound::freeze() {
    play(kFreeze);
}
void keysound::fastfreeze() {
    play(kFastfreeze);
}
void keysound::crushice() {
    play(kCrushice);
}
void keysound::batflap() {
    play(kBatflap);
}
void keysound::brick() {
    play(kBrick);
}
void keysound::broom() {
    play(kBroom);
}
void keysound::catscream() {
    play(kCatscream);
}
void keysound::snarl() {
    play(kSnarl);
}
void keysound::howl() {
    play(kHowl);
}
void keysound::draculaout() {
    play(kDraculaout);
}
void keysound::meow() {
    play(kMeow);
}
// The row of drums lies between newpowerup and tesla; the enumerator finds it, so the order of the
// operations here does not matter.
void keysound::drums() {
    play(kDrums);
}
void keysound::hoho() {
    play(kHoho);
}

}  // namespace wf
