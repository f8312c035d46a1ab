// The parallax title scene `scanim_parallax`, a second animated title background with the operations of the
// title scene `scanim`: a still night sky, four image strips scrolling left at four speeds (the faster ones
// in front, for depth) and the breathing logo. It has no bats, house or foreground. Its seven layer groups
// are made when the module is first obtained and live for the whole run. Made by the game on first use
// (`game.get<scanim_parallax>()`).
#pragma once

#include <array>
#include <string>

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/transition.hpp"

namespace wf {

class Game;

class scanim_parallax {
  public:
    // Layers back to front; strip 1 is the fastest and the nearest.
    enum Layer { Background, Strip4, Strip3, Strip2, Strip1, Logo, Spare, kLayerCount };

    // One scrolling strip: its image, its size in points (half of its design size) and where its top sits.
    struct StripSpec {
        Layer layer;
        const char* path;
        double width, height, top, speed;
    };
    static constexpr std::array<StripSpec, 4> kStrips{{
        {Strip4, "menuscreen/paralax4a.png", 400, 179.5, 100, 0.5},
        {Strip3, "menuscreen/paralax3a.png", 400, 61, 210, 1},
        {Strip2, "menuscreen/paralax2a.png", 400, 115, 157, 2},
        {Strip1, "menuscreen/paralax1.png", 400, 43, 230, 4},
    }};
    static constexpr const char* kBackground = "menuscreen/bg2.jpg";
    static constexpr const char* kLogo = "menuscreen/logo.png";

    explicit scanim_parallax(Game& game);
    // Stops the timer and the logo's fade; the layers stay on the display, which belongs to the platform.
    ~scanim_parallax();
    scanim_parallax(const scanim_parallax&) = delete;
    scanim_parallax& operator=(const scanim_parallax&) = delete;

    // Fills the layers (background and logo group nearly invisible, the strips showing) and starts the 100 ms
    // timer. Call once.
    void initialize();
    // "down": the motion goes on, the logo image fades in over 500 ms and the bell rings; anything else: the
    // motion stops where it is and the logo image fades out. The strips stay visible either way.
    void popTitleLogo(const std::string& direction, int ignored = 0);
    // Resumes ("on") or pauses the animator of every child of the logo group that carries one.
    void toggleanimators(const std::string& state);
    void resume() { toggleanimators("on"); }
    void pause() { toggleanimators("off"); }
    // Fades the logo group and the background in over 1000 ms; both handles go into `list`.
    void fadein(TransitionList& list);
    // Nothing to wake: the scene lives from `initialize` on.
    void bringtolife() {}

    // A layer group, for tests.
    engine::Group* layer(Layer which) const { return layers_[which].get(); }
    engine::Image* logo() const { return logo_.get(); }
    engine::TimerHandle timer() const { return timer_; }

  private:
    void tick();

    Game& game_;
    std::array<engine::Handle<engine::Group>, kLayerCount> layers_;
    engine::Handle<engine::Image> logo_;
    engine::TimerHandle timer_;
    engine::TransitionHandle logoFade_;
};

}  // namespace wf
