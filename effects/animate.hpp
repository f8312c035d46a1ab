// The game's animation library. This file holds the operations the title scene needs: the endless smoke
// strips and the sprite sheets. The board's effects join it with the board scene.
#pragma once

#include <string>

#include "engine/core/display.hpp"

namespace wf {

class Game;

// One copy of a smoke strip: its exact x, kept apart from the drawn one.
struct StripCopyFields {
    double rx = 0;
};

// A smoke strip group: two copies of one image side by side that scroll left without end.
struct StripFields {
    double speed = 0;  // points per scroll step
    double haba = 0;   // the width of one copy
    double out = 0;    // where the leading copy has left by its full width: -haba
    std::string id;    // the image path
    double rx = 0;
    double inc = 0.005;
};

class animate {
  public:
    explicit animate(Game& game);

    // Fills `group` as a smoke strip: two w x h copies of the image anchored top-left, the second at x 0 and
    // the first at x w, the group placed at (x, y) and carrying the speed and width.
    void createParallax(engine::Group& group, const std::string& path, double w, double h, double x, double y,
                        double speed);
    // One scroll step of a strip made by createParallax; the leading copy is the second child.
    void doparallax(engine::Group& strip);
    // An image sheet of `frames` frames of w x h points side by side in one row of the image.
    engine::ImageSheet createsheet(const std::string& path, int frames, double w, double h);

  private:
    Game& game_;
};

}  // namespace wf
