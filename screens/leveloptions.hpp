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

class leveloptions {
  public:
    explicit leveloptions(Game& game);
    ~leveloptions();
    leveloptions(const leveloptions&) = delete;
    leveloptions& operator=(const leveloptions&) = delete;

    // Pauses the level and opens the panel over it; `settingsbutton` is the board's settings-button group,
    // dimmed to 0.5 while the panel is up. Unlike the other screens it does not start with `free`: the
    // transitions still running are left as they are and only the panel group is built anew.
    void show(engine::Handle<engine::Group> settingsbutton);
    // Takes the listener off the panel's buttons, cancels its transitions and timers, cleans its group and
    // makes it anew. Leaves the level's status and timers as they are.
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
    engine::Handle<engine::Group> settings_;
    // Per switch: the image shown when its state is "on" and the one shown otherwise.
    std::array<std::array<engine::Handle<engine::Image>, 2>, kSwitches> switches_;
    // Once resume or a way out has begun, the panel refuses every further touch: a second flow would free
    // the board again or open a screen twice.
    bool closing_ = false;
    // The wait before the next screen; held by the leave flow alone, so the panel's `free` leaves it be.
    engine::TimerHandle leaveTimer_;
    engine::TouchListener listener_;
};

// Puts the options panel, the how-to pages and the about panel behind the menu hooks that the main screen
// and the board call. Called once at start-up; tests call it too.
void installMenus(Game& game);

}  // namespace wf
