// Loads the textures of the board's pieces, obstacles, creatures and effects once at start and keeps them for
// the whole run, so building a board or starting an effect later finds them ready.
#pragma once

#include <array>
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
    // The title scene's sky, house and foreground as it draws them, whole and untinted at these sizes in
    // points (made for the 2x window, where they are drawn at their own size).
    struct Scenery {
        const char* path;
        double width, height;
    };
    static constexpr std::array<Scenery, 3> kScenery = {{{"menuscreen/layer1.jpg", 443, 570},
                                                         {"menuscreen/house3.png", 443, 320},
                                                         {"menuscreen/foreground.png", 443, 430}}};
    // The pictures as the first frames draw them: the images a point wide, as spawnall() shows them, and the
    // scenery at its size. Loaded as these copies, a window smaller than 2x never holds the scenery decoded
    // together to make them.
    static engine::ImageCopies copies();
    engine::Group* group() const { return group_.get(); }

  private:
    Game& game_;
    engine::Handle<engine::Group> group_;
};

}  // namespace wf
