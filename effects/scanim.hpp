// The living title scene behind the splash, the main screen and the choosers: sky, drifting smoke, the house,
// the foreground, the breathing logo and eight circling bats that now and then fly at the viewer. Built once
// at start-up and kept for the whole run; every later screen is drawn over it.
#pragma once

#include <array>

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "engine/core/timer.hpp"

namespace wf {

class Game;

// The flight of one bat: a circle around (origx, origy) until it flies at the viewer.
struct BatFields {
    double origx = 0, origy = 0;
    double origx_sin = 0, origy_cos = 0;  // horizontal and vertical radius
    double circular_speed = 1;            // radians per second
    int direction = 1;                    // 1 counter-clockwise on screen, -1 clockwise
    int flytime = 0;                      // ticks before it flies at the viewer
    int flyinc = 0;
    int playingsound = 0;
    double z = 0;  // growth per tick while flying at the viewer
};

struct LogoFields {
    engine::TimerHandle logodistort;  // the scene's 100 ms timer
};

class scanim {
  public:
    // Layers bottom to top.
    enum Layer { Sky, GreenSmoke, YellowSmoke, House, WhiteSmoke, Foreground, Logo, Bats, kLayerCount };

    explicit scanim(Game& game);

    // Builds the scene with every layer nearly invisible except the bats, and starts its 100 ms timer.
    void initialize();
    // Has the scene's pictures decoded ahead of a screen that shows it again: kept drawn in a backdrop while
    // a screen stood over the still scene, they gave their pixels back.
    static void prefetch(engine::Engine& engine);
    // Fades the seven hidden layers in over 1000 ms; the handles go into `list`.
    void fadein(TransitionList& list);
    // "down": the scene moves again, the logo and bats fade in and the bell rings; anything else: the scene
    // stands still and the logo and bats fade out.
    void popTitleLogo(const std::string& direction, int ignored = 0);
    // Pause or resume the animators of the logo layer's children ("on" resumes).
    void pause() { toggleanimators("off"); }
    void resume() { toggleanimators("on"); }
    void toggleanimators(const std::string& state);

    // A layer group, for tests and the screens that fade the scene.
    engine::Group* layer(Layer which) const { return layers_[which].get(); }
    engine::TimerHandle timer() const { return timer_; }

  private:
    void tick();
    void resetBat(engine::Sprite& bat);

    Game& game_;
    std::array<engine::Handle<engine::Group>, kLayerCount> layers_;
    std::array<engine::Handle<engine::Group>, 3> strips_;  // green, white, yellow: their scroll order
    engine::Handle<engine::Image> logo_;
    engine::TimerHandle timer_;
};

}  // namespace wf
