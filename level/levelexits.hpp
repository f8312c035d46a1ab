// The ways out of a board scene into the menus, which lie above the level: the menus fill them in at start-up
// (`installMenus`), so the board scene builds and tests without them. An exit left empty (in a test that
// installs none) leads nowhere.
#pragma once

#include <functional>

namespace wf {

class Game;
class level;

class LevelExits {
  public:
    explicit LevelExits(Game&) {}

    // The in-level options panel, shown for the board scene that opens it.
    std::function<void(level& board)> options;
    // The mode chooser: the end panel's "level" button, and the back key while no options panel is installed.
    std::function<void()> modechooser;
    // The main screen: the end panel's "home" button.
    std::function<void()> mainscreen;
    // Asks for the pictures the main screen and the mode chooser open with, while the panel leaves.
    std::function<void()> mainscreenAhead, modechooserAhead;

    // The calls the board scene makes: each does nothing while its exit is empty.
    void openOptions(level& board) const {
        if (options) options(board);
    }
    void toModeChooser() const {
        if (modechooser) modechooser();
    }
    void toMainScreen() const {
        if (mainscreen) mainscreen();
    }
    void aheadOfMainScreen() const {
        if (mainscreenAhead) mainscreenAhead();
    }
    void aheadOfModeChooser() const {
        if (modechooserAhead) modechooserAhead();
    }
};

}  // namespace wf
