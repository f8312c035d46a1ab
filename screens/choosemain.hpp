// The mode chooser `choosemain`: five game modes over the title scene, each opening the level chooser on page
// 1 of its mode, and a home button back to the main screen. The buttons drop in from three times their size
// with a wobble and land at a small random tilt. Leaving slides the chooser off to the left; the first slide
// to end wins, so a second tap during the slide never counts.
#pragma once

#include <string>

#include "app/lists.hpp"
#include "app/objectfields.hpp"
#include "app/screenframe.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"

namespace wf {

class Game;

class choosemain {
  public:
    // One row of the chooser.
    struct Mode {
        const char* mode;
        const char* title;
        const char* subtitle;
        const char* icon;
    };
    static const Mode kModes[5];

    explicit choosemain(Game& game);

    // Builds and opens the chooser.
    void show();
    // Closes it: key listener off, transitions and timers cancelled, the group cleaned and made anew.
    void free();

    // For tests: the chooser's group.
    engine::Handle<engine::Group> group() const { return group_; }

  private:
    void dropIn(engine::DisplayObject& child);
    void leave(ActionObject then);
    void onControl(engine::DisplayObject& control);

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> group_;
    TransitionList transitions_;
    TimerList timers_;
    BackKeyListener keys_;
    engine::TouchListener listener_;
};

}  // namespace wf
