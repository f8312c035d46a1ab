// The game's animation library `animate`: the short effects that play when pieces and creatures leave the
// board (flashes, bursts, the egg's flight to its box, the owl's flights, the pest's hop, the bat's escape,
// the cat's jump, the Dracula burst), the idle motions that pieces carry for as long as they exist, the
// board's lightning bolts and row and column bars, the sprite sheets, and the smoke strips of the title
// scene. Made by the game on first use (`game.get<animate>()`).
//
// Every effect is fire-and-forget: it creates its own images on the top level of the display, above
// everything shown at the moment of the call, at the screen position its object has then, runs its chain of
// transitions and removes what it created when its last step ends. Four effects hold the board through the
// level's animation counter while they run (`eggout`, `parrotin`, `movePest`, `doDraculaOut`, and the older
// board scenes' `bloomflower`); each gives its hold back exactly once, when it ends or when it is cut short.
// These effects, and the owl's `parrotout`, are handed the board scene that starts them (`BoardHolds`): they
// hold that scene's counter, and a step that would touch the board (its counter, a piece, the owl's group)
// first checks that the level it started in is still the one running on that scene. The scene must outlive
// the effect's steps; board scenes are game modules, and no step runs once the library is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/lists.hpp"
#include "app/objectfields.hpp"
#include "effects/animationcounter.hpp"
#include "effects/boardholds.hpp"
#include "effects/boardlook.hpp"
#include "engine/core/display.hpp"
#include "engine/core/geometry.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/transition.hpp"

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

// The level's owl group: `animating` is true from the owl's take-off until it has landed again.
struct OwlGroupFields {
    bool animating = false;
};

// What `eyeball` keeps on the eye image: ticks between two turns, ticks since the last one, and whether the
// first regular turn has come.
struct EyeFields {
    int duration = 0;
    int tick = 0;
    int moved = 0;
};

class animate {
  public:
    static constexpr const char* kOwlSheet = "movingimg/parrotsheet.png";
    static constexpr const char* kPirateSheet = "movingimg/piratesheet.png";

    explicit animate(Game& game);
    ~animate();
    animate(const animate&) = delete;
    animate& operator=(const animate&) = delete;

    // ---- Title scene

    // Fills `group` as a smoke strip: two w x h copies of the image anchored top-left, the second at x 0 and
    // the first at x w, the group placed at (x, y) and carrying the speed and width.
    void createParallax(engine::Group& group, const std::string& path, double w, double h, double x, double y,
                        double speed);
    // One scroll step of a strip made by createParallax; the leading copy is the second child.
    void doparallax(engine::Group& strip);

    // ---- Sprite sheets and the level hooks

    // An image sheet of `frames` frames of w x h points side by side in one row of the image.
    engine::ImageSheet createsheet(const std::string& path, int frames, double w, double h);
    // A new owl sprite, playing the four frames every 300 ms without end, on top of `parent`; an empty handle
    // (logged) when no owl sheet was built for this level.
    engine::Handle<engine::Sprite> createparrot(engine::Group& parent);
    // At a level's start: builds the owl sheet at (cwidth + 10) x (cheight + 10) when the level has owl skips
    // to make (`parrotcount` above 0), else nothing.
    void preload(int parrotcount, const BoardLook& config);
    // At a level's end: forgets the sheets. Safe with none built.
    void free();
    bool hasOwlSheet() const { return owlSheet_.has_value(); }

    // ---- Flashes and bursts

    // A side x side flash of `kind` ("ray", "smoke", "smoke_green", "fireball1", "feathers", "snow", anything
    // else coloured stars) at the object's screen position, in mode 0 (grows and turns, shrinks and fades), 1
    // (drifts up 50 points as it fades) or 2 (sinks 50 points, then rises while fading for 2 s). Nothing for
    // an absent object.
    void putstars(engine::DisplayHandle object, const std::string& kind, double side, int mode = 0);
    // A particle burst of `kind` at the object's screen position; "ball" also plays the rose sound. Nothing
    // on the limited device or for an absent object. The count and colour play no part in the burst.
    void showParticle(engine::DisplayHandle object, const std::string& kind,
                      std::optional<double> count = std::nullopt,
                      std::optional<engine::Color> colour = std::nullopt);

    // ---- Exits of pieces and creatures

    // A collected egg of `kind` (the kind its piece was made with; '\0' for none) rises from `piece` (holding
    // `board` for its first 200 ms) and flies to `box`, where it bursts and vanishes, 1600 ms in all. The egg
    // image is independent of the piece, which the caller removes at once.
    void eggout(BoardHolds& board, engine::DisplayHandle piece, char kind, engine::DisplayHandle box,
                const BoardLook& config);
    // A jelly blob leaps off the dark-pulp image of `cell` in the pulp layer and falls off the screen.
    void jellyout(engine::Handle<engine::Group> pulplayer, int cell);
    // The pest's own piece hops to `target` (a place in the piece's parent, the candy layer) in 1700 ms, or
    // vanishes in 1500 ms, holding `board` meanwhile; then `action` runs once. Cut short (its piece removed
    // or its level ended) it gives its hold back and the action does not run.
    void movePest(BoardHolds& board, engine::Handle<engine::Group> pest, std::optional<engine::Point> target,
                  ActionObject action, bool vanish);
    // A bat with its last hit: hidden at once, a flyer and its shadow spiral up off the screen. Nothing when
    // the piece is already hidden.
    void animateworm(engine::DisplayHandle bat, const BoardLook& config);
    // A cat that reached the bottom: the piece is cleaned at once and a jump image leaps out (900 ms).
    void catout(engine::DisplayHandle cat);
    // The owl leaves a removed owl piece: with `left` skips still to make it rises and hovers in `owlgroup`
    // until `parrotin`; at 0 or less it flies away for good and the group is cleaned, while the level of
    // `board` that it left still runs.
    void parrotout(BoardHolds& board, engine::Handle<engine::Group> owlgroup, engine::DisplayHandle piece,
                   const BoardLook& config, int left);
    // The owl flies to `target` in 1500 ms, holding `board`, and lands on `piece`: its owl face shows, the
    // group empties and stops animating.
    void parrotin(BoardHolds& board, engine::Handle<engine::Group> owlgroup, engine::DisplayHandle piece,
                  engine::DisplayHandle target);
    // An eye ball is removed: with `candy` the candy kind its piece was made with, a pop burst in that kind's
    // colour and the pop sound; '\0' for a piece of no candy kind. Then the rose sound.
    void monsterout(engine::DisplayHandle piece, char candy, const BoardLook& config);
    // A spent Dracula bursts: a growing, fading image for 400 ms that holds `board`.
    void doDraculaOut(BoardHolds& board, engine::DisplayHandle piece);
    // The older board scenes' eye-ball removal: the eye of the piece's `kind` (its `ctypeid`; '\0' for none)
    // blooms for 1000 ms at the piece, holding `board`, then pops.
    void bloomflower(BoardHolds& board, engine::DisplayHandle piece, char kind, const BoardLook& config);
    // Jitters the object in place: ten steps of `stepMs` within the amplitude across and 9 points up or down,
    // then one step home, where it ends exactly.
    void shakeme(engine::DisplayHandle object, int amplitude, double stepMs, int ignored = 0);

    // ---- Idle animators (each keeps its repeating timer in the holder's `lightuptimer`)

    // Every 200 ms: rotation = sin(t / 400) x amplitude, t the engine clock in ms.
    void waddle(engine::DisplayHandle object, engine::DisplayHandle holder, double amplitude = 12);
    // Every `periodMs`: adds `step` degrees while the holder's `lightuptimer` is set, and with `pulse` sets
    // alpha = 0.5 + 0.1 cos(2t / 1000). Ends itself once the object is gone.
    void spin(engine::DisplayHandle object, engine::DisplayHandle holder, double step, double periodMs,
              bool pulse = false);
    // Every 200 ms after `delayMs`: y (or x for backforth) = its value at the call + sin(t / 400) x
    // amplitude. A holder cleaned during the delay gets no timer.
    void updown(engine::DisplayHandle object, engine::DisplayHandle holder, double amplitude = 12,
                double delayMs = 0);
    void backforth(engine::DisplayHandle object, engine::DisplayHandle holder, double amplitude = 12,
                   double delayMs = 0);
    // The cat piece (tail, body, face): the face bobs 1 or 2 points after 100 to 200 ms, the tail sways 1 to
    // 4 degrees.
    void cat(engine::Handle<engine::Group> piece, const BoardLook& config);
    // The eye ball looks around: its eye (child 1 of `eyegroup`) turns 300 ms after the call, then once every
    // 2.1, 4.1, 6.1 or 8.1 s, drawn once per piece.
    void eyeball(engine::DisplayHandle holder, engine::Handle<engine::Group> eyegroup, double ignored = 0);
    // The Dracula look: a bobbing group of two spinning smoke rings, jittering eyes and the face.
    void Draculafx(engine::Handle<engine::Group> piece, int ignored, const BoardLook& config);
    // The older board scenes' Dracula: a playing caped sprite of four frames every 500 ms, size x size
    // points, on top of `group`.
    void pirate(engine::Group& group, double size = 42);

    // ---- Lightning (lightning.cpp)

    // True for the only kind that makes a bolt: "point".
    bool canlightning(const std::string& kind) const { return kind == "point"; }
    // "point": a bolt from `from` to `to`, drawn into `layer` 1 to 250 ms after the call (the delay timer
    // goes to `timers`), white or green. Any other kind draws nothing.
    void dolightning(engine::Handle<engine::Group> layer, engine::DisplayHandle from,
                     engine::DisplayHandle to, const std::string& kind, TimerList& timers,
                     const BoardLook& config, engine::Handle<engine::Group> pulplayer,
                     engine::Handle<engine::Group> candylayer, std::optional<int> green = std::nullopt);
    // "lineh" / "linev": a green bar a tile thick along the row or column of `cell`, between the end cells
    // that the board's edges name, in a group of its own that fades for 500 ms and is removed.
    void dolightninglines(int cell, const std::string& kind, TimerList& timers, const BoardLook& config,
                          engine::Handle<engine::Group> pulplayer, engine::Handle<engine::Group> candylayer,
                          std::optional<int> green = std::nullopt);

  private:
    // One running effect: the transitions it started and the images it made.
    struct Effect {
        TransitionList steps;
        std::vector<engine::DisplayHandle> images;
        bool done = false;
    };
    // A hold on a board scene, of the level that ran on it when it was taken.
    struct Hold {
        BoardHolds* board = nullptr;
        std::uint64_t generation = 0;
        AnimationHold hold;
        bool given = false;
    };
    using EffectPtr = std::shared_ptr<Effect>;
    using HoldPtr = std::shared_ptr<Hold>;

    engine::Engine& eng();
    // Wraps a callback so that it does nothing once the module is gone.
    template <class F>
    auto live(F fn) const {
        return [alive = alive_, fn = std::move(fn)](auto&&... args) {
            if (*alive) fn(std::forward<decltype(args)>(args)...);
        };
    }
    // A whole number from m to n, both included, from the game's generator.
    int draw(int m, int n);
    // Where an object's origin is on the screen, in the top level's coordinates.
    engine::Point screenPos(const engine::DisplayObject& object);
    engine::Handle<engine::Image> topImage(const std::string& path, double w, double h, engine::Point at);
    EffectPtr newEffect();
    // The effect's last step: cancels what is left of its transitions and takes its images down.
    void finish(const EffectPtr& fx, bool clean);
    // Starts a transition for an effect; its handle joins the effect's list.
    engine::TransitionHandle step(const EffectPtr& fx, engine::DisplayHandle target,
                                  engine::TransitionParams p);
    // Runs steps one after another on one object, each built (and its numbers drawn) when it starts; `done`
    // runs after the last, `cut` when one is cut short or a maker gives nothing.
    using StepMaker = std::function<std::optional<engine::TransitionParams>(engine::DisplayObject&)>;
    void chain(const EffectPtr& fx, engine::DisplayHandle target, std::vector<StepMaker> steps,
               std::function<void(engine::DisplayHandle)> done, std::function<void()> cut = nullptr);
    void release(const HoldPtr& hold);
    // A hold on `board`, given back at most once and only to the level it was taken in.
    HoldPtr holdBoard(BoardHolds& board);
    void sway(engine::DisplayHandle object, engine::DisplayHandle holder, double amplitude, double delayMs,
              bool vertical);
    void startSway(engine::DisplayHandle object, engine::DisplayHandle holder, double amplitude,
                   double origin, bool vertical);

    Game& game_;
    std::optional<engine::ImageSheet> owlSheet_;
    double owlWidth_ = 0, owlHeight_ = 0;
    std::optional<engine::ImageSheet> pirateSheet_;
    // Steps that outlive the module (the display belongs to the platform) check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wf
