// The start-up: prepares the shared services, shows the two-line splash caption for five seconds while the
// title scene fades in over it, answers the back and menu keys meanwhile, then loads the stored settings,
// starts the music and opens the main screen. Nothing calls back into it afterwards.
#pragma once

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"
#include "engine/platform/options.hpp"

namespace wf {

class Game;

class main {
  public:
    explicit main(Game& game);
    ~main();

    // Runs the start-up at time 0. Call once, right after the game is made.
    void start();
    // Has the platform decode the start-up's pictures on worker threads while it opens its sound, each made
    // at once into the copy the first frames draw of it where there is one.
    static void decodeAhead(engine::PlatformOptions& options);

    // The start-up key handler: back or menu released opens the exit dialog, or closes it when it is open.
    bool onKey(const engine::KeyEvent& key);
    // True from start() until the splash hands over to the main screen.
    bool splashing() const { return splash_.valid(); }
    engine::Group* splashGroup() const { return splash_.get(); }

  private:
    void fadeSplash();
    void endSplash();

    Game& game_;
    TransitionList transitions_;
    TimerList timers_;
    engine::Handle<engine::Group> splash_;
    engine::ListenerHandle keys_;
};

}  // namespace wf
