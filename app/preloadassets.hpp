// Loads the textures of the board's pieces, obstacles, creatures and effects once at start and keeps them for
// the whole run, so building a board or starting an effect later finds them ready.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/display.hpp"

namespace wf {

class Game;

class preloadassets {
  public:
    explicit preloadassets(Game& game);

    // Draws every listed image at 1 by 1 point into a group at the top of the display, nearly invisible.
    // Called once, before the splash; nothing ever removes the group.
    void spawnall();

    // The images in drawing order (two files appear twice).
    static const std::vector<std::string_view>& images();
    // Every file spawnall() loads: the title scene's pictures, which take longest to decode, then the
    // images. The platform can start decoding them before the game starts.
    static std::vector<std::string> files();
    // The images as spawnall() shows them: a point wide, nothing else for the first frames to draw of them.
    static engine::ImageCopies copies();
    engine::Group* group() const { return group_.get(); }

  private:
    Game& game_;
    engine::Handle<engine::Group> group_;
};

}  // namespace wf
