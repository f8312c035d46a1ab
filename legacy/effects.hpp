// The spare entrance effects `effects`: ready-made chains of linear transitions that give an object, or every
// child of a group, a lively arrival: a jittering drop-in wobble, a bounce into place from above or below,
// and a shrink-in from three times the size. Each operation starts its chain at once and returns; every step
// appends its handle to the caller's list when it starts, and the caller cancels the list at its teardown (a
// cancelled step ends its chain there, leaving the object where it had got to). Nothing is hidden, removed or
// faded here. Made by the game on first use (`game.get<effects>()`).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "engine/core/transition.hpp"

namespace wf {

class Game;

// The resting place a group's child returns to: `dropit_custom` keeps x, y and rotation, `droppov` the
// rotation in `origr`.
struct EntranceFields {
    double origx = 0;
    double origy = 0;
    double origrotation = 0;
    double origr = 0;
};

class effects {
  public:
    static constexpr double kWobbleBase = 250;  // long wobble steps; the short ones take 100 ms less
    static constexpr double kBounceBase = 200;  // the first bounce step; the others take half

    explicit effects(Game& game);
    ~effects();
    effects(const effects&) = delete;
    effects& operator=(const effects&) = delete;

    // Five steps (950 ms) of wobble around the object's place at the call; it ends there at scale 1 and
    // rotation 0, whatever its rotation was.
    void dropit(TransitionList& list, engine::DisplayHandle object);
    // Puts the object at `startY` and bounces it into its y at the call from above (400 ms): up past it by
    // the amplitude, down past it, then home. Only y moves.
    void showup(TransitionList& list, engine::DisplayHandle object, double startY, double amplitude);
    // The same bounce from below.
    void showdown(TransitionList& list, engine::DisplayHandle object, double startY, double amplitude);
    // Six steps (1.2 s) of wobble for every child around its own place, each ending at its own x, y and
    // rotation at the call, at scale 1.
    void dropit_custom(TransitionList& list, engine::DisplayHandle group);
    // Every child jumps to scale 3 and shrinks in with small turns that add up (625 ms), ending at scale 1
    // and its rotation at the call.
    void droppov(engine::DisplayHandle group, TransitionList& list);

    // The module's random offset: random(10) - random(10), from -9 to 9.
    int jitter();

  private:
    // Builds a step's targets from the object as it is when the step starts.
    using StepMaker = std::function<engine::TransitionParams(const engine::DisplayObject&)>;
    // Runs `steps` one after another on `target`; each starts when the one before completes.
    void chain(TransitionList::Ref list, engine::DisplayHandle target,
               std::shared_ptr<std::vector<StepMaker>> steps, std::size_t index);
    StepMaker wobble(double ms, double scale, double x, double y, double rotation);

    Game& game_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wf
