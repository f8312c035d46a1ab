// The options panel `leveloptions`: drops in over a running level and holds it still (the level clock and the
// pest, crawler and dynamite countdowns paused, the board and its settings button refusing touches). From it
// the player resumes, restarts the level, leaves for the main screen or the mode chooser, flips the sound,
// music, banner and hint switches, and follows the maker's links. Leaving flies the panel up and slides the
// whole board off to the left before the next screen opens.
#pragma once

#include <array>

#include "app/lists.hpp"
#include "app/objectfields.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"

namespace wf {

class Game;
class level;

class leveloptions {
  public:
    explicit leveloptions(Game& game);
    ~leveloptions();
    leveloptions(const leveloptions&) = delete;
    leveloptions& operator=(const leveloptions&) = delete;

    // Pauses the level of `board` (the board scene that opens the panel, which must outlive it) and opens the
    // panel over it; the board's settings-button group is dimmed to 0.5 while the panel is up. Resume,
    // restart and the ways out act on that board. Unlike the other screens it does not start with `free`: the
    // transitions still running are left as they are and only the panel group is built anew.
    void show(level& board);
    // Takes the listener off the panel's buttons, cancels its transitions and timers (a way out that has not
    // led on yet among them), cleans its group and makes it anew. Leaves the level's status and timers as
    // they are.
    void free();

    // For tests: the panel group.
    engine::Handle<engine::Group> group() const { return group_; }

  private:
    enum Switch { kSound, kMusic, kBanner, kHint, kSwitches };

    void build();
    void buildSwitch(Switch which, double x, double y);
    void showSwitch(Switch which, const std::string& state);
    void onControl(engine::DisplayObject& control);
    void resume();
    void leave(ActionObject action);

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> group_;
    engine::DisplayHandle backdrop_;
    TransitionList transitions_;
    TimerList timers_;
    // The board scene that opened the panel, and its settings button.
    level* board_ = nullptr;
    engine::Handle<engine::Group> settings_;
    // Per switch: the image shown when its state is "on" and the one shown otherwise.
    std::array<std::array<engine::Handle<engine::Image>, 2>, kSwitches> switches_;
    // Once resume or a way out has begun, the panel refuses every further touch: a second flow would free
    // the board again or open a screen twice.
    bool closing_ = false;
    // The wait before the next screen.
    engine::TimerHandle leaveTimer_;
    engine::TouchListener listener_;
};

// Puts the how-to pages and the about panel behind the menu hooks that the main screen and the board call,
// and the options panel, the mode chooser and the main screen behind the board scene's exits. Called once at
// start-up; tests call it too.
void installMenus(Game& game);

}  // namespace wf
