// The about panel `about`: an overlay over the main screen naming the game, its version and its maker, with
// links to the maker's web page, its other games, the game's store page and three social pages, the support
// address, and room for the promotion tile. While it is open `modaled` is true, so the main screen beneath
// ignores every touch; the back key closes only the panel.
#pragma once

#include "app/lists.hpp"
#include "app/screenframe.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"

namespace wf {

class Game;

class about {
  public:
    explicit about(Game& game);
    ~about();
    about(const about&) = delete;
    about& operator=(const about&) = delete;

    // Opens the panel, dropping it in from above; while open it is rebuilt from the start.
    void display();
    // Closes it at once: key listener off, group cleaned and made anew, transitions cancelled. `modaled` is
    // left to the caller (the close button and the back key clear it).
    void free();

    // For tests: the panel's group.
    engine::Handle<engine::Group> group() const { return group_; }

  private:
    void onControl(engine::DisplayObject& control);
    void close();

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> group_;
    engine::DisplayHandle backdrop_;
    TransitionList transitions_;
    BackKeyListener keys_;
    engine::TouchListener listener_;
};

}  // namespace wf
