// The board scene `level`, as far as the menus need it today: a level is started from the level chooser and
// ended by `free`, its status record says what runs, and the operations that other modules call on a running
// level exist with their contracts. The board itself (cells, pieces, turns, HUD, panels) is built into these
// operations later; what the level shows for now is its title line over a dimmed title scene.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"

namespace wf {

class Game;

// The running level's status. `free` replaces it by a fresh record whose `status` is empty.
struct LevelStatus {
    // "playing" from `jumpstart` on; "options" while the options panel is open; empty between levels.
    std::string status;
    std::string levelmode;                // the mode string given to `jumpstart`
    std::string levelmodelabel = "Easy";  // "Relax", "Easy", "Medium", "Hard" or "Expert"
    int levelid = 0;                      // the level number given to `jumpstart`
    std::string levelcaption;             // the level record's `id`
    bool hastimer = false;                // the level has a time limit
    int matchpitch = 0;                   // which match sound a cascade step plays
    int animationcount = 0;               // holds on the board; above 0 the board ignores moves
};

class level {
  public:
    explicit level(Game& game);
    ~level();
    level(const level&) = delete;
    level& operator=(const level&) = delete;

    // Starts level `levelid` of `levelmode`: ends the running one, installs the board's key listener, starts
    // the board tick, applies the music switch and records mode, label, number and status "playing". The
    // number must have a record in the level table.
    void jumpstart(const std::string& levelmode, int levelid);
    // Ends the running level: its timers and transitions cancelled, its groups cleaned and made anew, the
    // effect count reset and a fresh status record. The key listener stays.
    void free();
    // The live record itself, renewed by every `free`.
    LevelStatus& getlevelstatus() { return status_; }
    // Pause and resume the level's countdowns (none run yet besides the board tick, which never pauses).
    void pausetime();
    void resumetime();
    // The board scene's display groups, the HUD layer first (its first child is the dimming backdrop).
    std::vector<engine::Handle<engine::Group>> getlevelgroups() const;
    // Takes the board's piece listener off an object and clears its `hasbutton`.
    void removeListener(engine::DisplayObject& object);
    // Adds n to the animation counter.
    void ext_updateanimation(int n) { status_.animationcount += n; }

    // The group of the board's settings button, handed to the options panel.
    engine::Handle<engine::Group> settingsbutton() const { return settingsbutton_; }
    // For tests: the 200 ms board tick while a level runs.
    engine::TimerHandle boardTick() const { return tick_; }

  private:
    void makeGroups();
    bool onKey(const engine::KeyEvent& key);

    Game& game_;
    engine::Engine& engine_;
    LevelStatus status_;
    TransitionList transitions_;
    TimerList timers_;
    engine::TimerHandle tick_;
    engine::ListenerHandle keys_;
    engine::Handle<engine::Group> hudlayer_;
    engine::Handle<engine::Group> titlegroup_;
    engine::Handle<engine::Group> settingsbutton_;
};

}  // namespace wf
