// The idle animators that board pieces carry for as long as they exist. Each runs on a repeating timer whose
// handle goes into its holder's `lightuptimer`, so the cleanup of the holder ends it. A holder keeps one
// handle; an animator whose handle was replaced by a later one (the cat's tail, the Dracula's black ring)
// still ends by itself at its first tick after its image or holder is gone, and never touches either then.
#include <cmath>

#include "app/game.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

using engine::DisplayHandle;
using engine::TimerEvent;

namespace {

// One full swing of sin(now / 400) lasts 2π × 400, about 2513 ms, so a tick every 200 ms gives
// some twelve positions per swing.
constexpr double kSwayPeriodMs = 200;

// The holder's field holds a handle (the cleanup clears it).
bool holderSet(const DisplayHandle& holder) {
    // The holder is tested before it is dereferenced. No holder, no record and an empty handle all
    // give false.
    const ObjectFields* f = holder ? findFields(*holder) : nullptr;
    return f && !(f->lightuptimer == engine::TimerHandle{});
}

// The new handle replaces the one already there, so with several animators on one holder the last
// to start is the one the cleanup reaches. The holder is dereferenced unchecked; callers test it
// first.
void keepOn(const DisplayHandle& holder, engine::TimerHandle timer) {
    fields(*holder).lightuptimer = std::move(timer);
}

}  // namespace

// Rotation is assigned, not added to, so it stays within plus or minus amplitude and any angle the
// object had before is lost at the first tick.
void animate::waddle(DisplayHandle object, DisplayHandle holder, double amplitude) {
    if (!object || !holder) return;
    keepOn(holder, eng().timer(kSwayPeriodMs, 0, live([this, object, holder, amplitude](TimerEvent& event) {
                                   if (!object || !holder) {
                                       event.source.cancel();
                                       return;
                                   }
                                   // From the clock, so every piece sways in step whenever it was made.
                                   object->rotation = std::sin(eng().nowMs() / 400) * amplitude;
                               })));
}

// Unlike waddle, this adds to the current angle, so the speed depends on both step and period:
// step 3 every 100 ms turns by 30 a second, step 1 every 50 ms by 20.
void animate::spin(DisplayHandle object, DisplayHandle holder, double step, double periodMs, bool pulse) {
    if (!object || !holder) return;
    keepOn(holder, eng().timer(periodMs, 0, live([this, object, holder, step, pulse](TimerEvent& event) {
                                   if (!object || !holder) {
                                       event.source.cancel();
                                       return;
                                   }
                                   // A cleared field pauses the turning but does not cancel the
                                   // timer; that happens once the object or holder is gone.
                                   if (!holderSet(holder)) return;
                                   object->rotation += step;
                                   // Alpha swings between 0.4 and 0.6 about every 3.1 seconds,
                                   // replacing the alpha the image was made with.
                                   if (pulse) object->alpha = 0.5 + 0.1 * std::cos(2 * eng().nowMs() / 1000);
                               })));
}

// Expects a live object and holder, which sway checks before both of its calls. Each tick computes
// the position from the fixed origin, so no error builds up: origin 10 with amplitude 3 stays
// between 7 and 13. Anything else that moves the object along this axis is overwritten at the next
// tick.
void animate::startSway(DisplayHandle object, DisplayHandle holder, double amplitude, double origin,
                        bool vertical) {
    keepOn(holder, eng().timer(kSwayPeriodMs, 0,
                               live([this, object, holder, amplitude, origin, vertical](TimerEvent& event) {
                                   if (!object || !holder) {
                                       event.source.cancel();
                                       return;
                                   }
                                   const double offset = std::sin(eng().nowMs() / 400) * amplitude;
                                   (vertical ? object->y : object->x) = origin + offset;
                               })));
}

void animate::sway(DisplayHandle object, DisplayHandle holder, double amplitude, double delayMs,
                   bool vertical) {
    if (!object || !holder) return;
    // Read before the delay, so a piece moved while waiting swings around the place it had at the
    // call.
    const double origin = vertical ? object->y : object->x;
    if (delayMs <= 0) {
        startSway(object, holder, amplitude, origin, vertical);
        return;
    }
    // This one-shot timer is not stored on the holder. The field keeps its earlier handle until
    // startSway runs, and the callback has to test both handles itself.
    eng().timer(delayMs, 1, live([this, object, holder, amplitude, origin, vertical](TimerEvent&) {
                    // A piece cleaned up during the delay gets no timer.
                    if (object && holder) startSway(object, holder, amplitude, origin, vertical);
                }));
}

void animate::updown(DisplayHandle object, DisplayHandle holder, double amplitude, double delayMs) {
    sway(object, holder, amplitude, delayMs, true);
}

void animate::backforth(DisplayHandle object, DisplayHandle holder, double amplitude, double delayMs) {
    sway(object, holder, amplitude, delayMs, false);
}

// Relies on the order of the piece's children. The face is the holder for both animators, so
// without a face neither starts, while without a tail the bob still runs.
void animate::cat(engine::Handle<engine::Group> piece, const BoardLook&) {
    if (!piece) return;
    const DisplayHandle tail = piece->child(1);
    const DisplayHandle face = piece->child(3);
    const int bob = draw(1, 2);
    const int delay = draw(100, 200);
    // The bob starts only after its delay, so the waddle below stores its handle on the face first
    // and the bob's handle then replaces it.
    updown(face, face, bob, delay);
    waddle(tail, face, draw(1, 4));
}

// The counters live in the eye's own data, so a second call starts the count afresh. The timer
// handle goes on the holder, but the ticks test only the eye.
void animate::eyeball(DisplayHandle holder, engine::Handle<engine::Group> eyegroup, double) {
    if (!holder || !eyegroup) return;
    const DisplayHandle eye = eyegroup->child(1);
    if (!eye) return;
    EyeFields& e = eye->data<EyeFields>();
    // Counted in ticks of 100 ms: a draw of 2 gives 40, and the eye turns on tick 41, after 4.1
    // seconds. Later turns follow at the same interval.
    e.duration = draw(1, 4) * 20;
    e.tick = 0;
    e.moved = 0;
    keepOn(holder, eng().timer(100, 0, live([this, eye](TimerEvent& event) {
                                   if (!eye) {
                                       event.source.cancel();
                                       return;
                                   }
                                   EyeFields& f = eye->data<EyeFields>();
                                   f.tick += 1;
                                   if (f.tick > f.duration) {
                                       f.tick = 0;
                                       eye->rotation += draw(-360, 360);
                                       // Marks the early turn at tick 3 as over; without it the
                                       // eye would also turn 300 ms after every regular turn.
                                       f.moved = 1;
                                   }
                                   // The first look around comes soon after the piece appears.
                                   if (f.tick == 3 && f.moved == 0) eye->rotation += draw(-360, 360);
                               })));
}

// The snarl sounds even when there is no piece to draw on.
void animate::Draculafx(engine::Handle<engine::Group> piece, int, const BoardLook& config) {
    game_.get<keysound>().snarl();
    if (!piece) return;
    auto look = piece->newGroup();
    auto ring = [&](double grow, engine::Color tint, double alpha) {
        auto image = look->newImage("movingimg/smokespin.png", config.cwidth + grow, config.cheight + grow);
        image->fill = tint;
        image->alpha = alpha;
        return image;
    };
    // Later images lie over earlier ones, so the order here matters: black ring, red ring, eyes,
    // then the body. With a cwidth of 32 they are 52, 40, 43 and 42 wide.
    auto black = ring(20, {0, 0, 0, 1}, 0.7);
    auto red = ring(8, {1, 0, 0, 1}, 0.5);
    auto eyes = look->newImage("movingimg/dracula_eyes.png", config.cwidth + 11, config.cheight + 11);
    look->newImage("movingimg/dracula.png", config.cwidth + 10, config.cheight + 10);

    updown(look, look, 3, 1);
    // Both rings use the piece as holder, so its field ends up with the red ring's handle.
    // holderSet asks only whether some handle is there, so the black ring turns on the strength of
    // the red one's, and both stand still once the field is cleared.
    spin(black, piece, 1, 50, false);
    spin(red, piece, 3, 100, true);
    DisplayHandle eyesHandle = eyes;
    keepOn(eyesHandle, eng().timer(2000, 0, live([this, eyesHandle](TimerEvent& event) {
                                       if (!eyesHandle) {
                                           event.source.cancel();
                                           return;
                                       }
                                       if (!holderSet(eyesHandle)) return;
                                       const int x = draw(-1, 1);
                                       const int y = draw(-1, 1);
                                       // Assigned rather than added, so the eyes jump about their
                                       // origin in the group and never wander off.
                                       eyesHandle->x = x;
                                       eyesHandle->y = y;
                                   })));
}

}  // namespace wf
