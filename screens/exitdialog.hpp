// The exit dialog `exitdialog`: asks before the game quits. It opens over the main screen (its exit control
// and the back key) or over the splash, on the engine's overlay layer, so a dialog opened during the splash
// stays above the main screen that is built after it. While it is open `modaled` is true and `modaledwindow`
// is "exitbox", which is how the back key knows to close it. It has no key listener of its own.
#pragma once

#include "engine/core/display.hpp"
#include "engine/core/input.hpp"

namespace wf {

class Game;

class exitdialog {
  public:
    explicit exitdialog(Game& game);

    // Sets the modal flags, then builds the dialog at once, with no animation.
    void show();
    // Clears the modal flags and closes the dialog.
    void out();
    // Cleans the dialog group and makes it anew.
    void free();

  private:
    void onAnswer(engine::DisplayObject& answer);

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> group_;
    engine::TouchListener listener_;
};

}  // namespace wf
