// The sound manager `keysound`: loads every effect clip and the ambient track once, keeps channels 1 to 3 for
// the music, the voice lines and the owl's flight, lets every other effect compete for the remaining channels
// under the channel budget with its own pitch rule, and owns the four settings switches. Effects are
// fire-and-forget: a request that finds no room is dropped without notice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/storagehooks.hpp"
#include "audio/soundport.hpp"

namespace wf {

class Game;
class gameconfig;
struct AppConfig;

class keysound : public SoundSwitches {
  public:
    static constexpr int kMusicChannel = 1;
    static constexpr int kVoiceChannel = 2;
    static constexpr int kOwlChannel = 3;
    static constexpr float kMusicVolume = 0.8f;

    // How an effect's pitch is set right after it starts.
    enum class PitchRule {
        Random,      // (r + 100) / 180, r from 1 to 160
        RandomHigh,  // (r + 200) / 180
        Fixed,       // exactly 1
        None,        // no pitch request at all
    };

    struct EffectInfo {
        const char* name;
        std::vector<const char*> clips;  // stems in sndfx/; two effects choose among several
        PitchRule pitch;                 // when pitch is allowed
        PitchRule limitedPitch;          // on the limited device
    };

    explicit keysound(Game& game);
    ~keysound();
    keysound(const keysound&) = delete;
    keysound& operator=(const keysound&) = delete;

    // Routes sound to the engine's mixer (or, in a test, any port). Until one is attached every sound is
    // dropped.
    void attachAudio(engine::Audio& audio);
    void attachPort(std::unique_ptr<SoundPort> port);
    SoundPort* port() { return port_.get(); }

    // The board's cascade step for the match sound; until the board installs it, the match sound is the
    // first.
    void setMatchPitchSource(std::function<std::optional<int>()> source) { matchPitch_ = std::move(source); }

    // True when effects may change pitch; fixed when the manager is made, like the ambient track.
    bool pitchAllowed() const { return pitchAllowed_; }
    // The ambient track's stem: "ambience1", or "ambience2" on the limited device.
    const char* ambientTrack() const { return pitchAllowed_ ? "ambience1" : "ambience2"; }

    // Loads the ambient track and every effect clip, then reserves channels 1 to 3. Called once at start.
    void preloadDefaults();
    // Starts the ambient track on channel 1, looping forever, audible at 0.8 whatever the music switch says.
    void ambience();
    void ambienceOn();
    void ambienceOff();
    // Applies the sound and music states as they stand: anything but "off" counts as on.
    void checksound() override;

    // Each flips its switch (anything but "on" counts as off), applies it, saves the settings and returns the
    // new state.
    std::string mute();
    std::string muteMusic();
    std::string bannermute();
    std::string hintmute();

    // Plays an effect by its name; false (logged once per name) for a name the game does not have.
    bool playEffect(std::string_view name);
    // The table of effects, for tests and tools.
    static const std::vector<EffectInfo>& effects();
    // The clip a match sound plays at a cascade step: "match", "match2" .. "match5".
    static const char* matchClip(std::optional<int> matchpitch);

    // The effects, one operation each.
    void select();
    void plank();
    void gameover();
    void bonus();
    void coin();
    void chaching();
    void levelintro();
    void swap();
    void jelly();
    void wrapper();
    void straightflush();
    void vacuum();
    void drop();
    void newpowerup();
    void tesla();
    void swarm();
    void winding();
    void eggup();
    void rose();
    void pop();
    void ghost();
    void tesla2();
    void netout();
    void parrotin();
    void parrotfly();
    void endlevel();
    void match();
    void obstacle();
    void crack();
    void staticoff();
    void timebeat();
    void bell();
    void steam();
    void checked();
    void scrape();
    void scrapeturn();
    void pestland();
    void key();
    void biteapple();
    void heartbeat();
    void freeze();
    void fastfreeze();
    void crushice();
    void batflap();
    void brick();
    void broom();
    void catscream();
    void snarl();
    void howl();
    void draculaout();
    void meow();
    // Only the older board scenes call these two: a crate hit, and a Dracula piece being made.
    void drums();
    void hoho();

  private:
    void play(std::size_t effect);
    void applyPitch(engine::SourceHandle source, PitchRule rule);
    engine::ClipHandle clip(const std::string& stem) const;

    Game& game_;
    gameconfig& config_;
    AppConfig& app_;
    bool pitchAllowed_;
    std::unique_ptr<SoundPort> port_;
    std::function<std::optional<int>()> matchPitch_;
    std::vector<std::pair<std::string, engine::ClipHandle>> clips_;
    engine::ClipHandle ambient_;
    // Completion notices may come after the manager is gone (the mixer outlives the game); they check this
    // first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::string> unknownNames_;
};

}  // namespace wf
