// The module `spEffects`: the jagged electric bolt that the board draws between two pieces (an orb key
// charging an orb, a crawler sliming its targets, a Dracula combination reaching every candy of a kind). A
// bolt is plain line objects put into a group the caller owns; the caller removes the bolt by cleaning that
// group. The animation library's `dolightning` calls it after its random delay. Made by the game on first
// use (`game.get<spEffects>()`).
#pragma once

#include "engine/core/display.hpp"

namespace wf {

class Game;

class spEffects {
  public:
    // Line objects per straight piece of a bolt: four glow lines and the core.
    static constexpr int kLinesPerSegment = 5;
    // The purple of the glow around every bolt.
    static constexpr engine::Color kGlow{0.47f, 0.04f, 0.79f, 1};

    explicit spEffects(Game& game) : game_(game) {}

    // Draws a bolt from (x1, y1) to (x2, y2), in `group`'s coordinates, by midpoint displacement: while d is
    // 1 or more the midpoint moves d / 2 up or down and left or right at random and both halves are drawn
    // with d / 2; a piece of d below 1 becomes four glow lines, widest and faintest first (width 15w / i,
    // alpha 0.05i), under a core line of colour (r, g, b) and width 2w. From d = 20 that is 32 pieces, 160
    // lines.
    void drawLightning(double x1, double y1, double x2, double y2, double d, double r, double g, double b,
                       double w, bool ignored, engine::Group& group);

  private:
    Game& game_;
};

}  // namespace wf
