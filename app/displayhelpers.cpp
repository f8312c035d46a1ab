// The teardown of display groups and the small motion chains that the screens and the board share.
#include <cmath>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/net/probe.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

// A group by this name is removed whole, without a look inside.
constexpr const char* kWholeGroup = "FXText";

// Null marks a leaf for the teardown: a non-group, or a group named `kWholeGroup`, whose children
// are then not visited. The kind test must come before the cast.
engine::Group* asWalkedGroup(engine::DisplayObject& object) {
    if (object.kind() != engine::DisplayKind::Group || object.name == kWholeGroup) return nullptr;
    return static_cast<engine::Group*>(&object);
}

// The emptied handle leaves a second release nothing to cancel; `drop` releases a bitmap text
// twice.
void cancelAndClear(engine::TimerHandle& timer) {
    timer.cancel();
    timer = engine::TimerHandle{};
}

}  // namespace

// Looks fields up with `findFields`, so an object without game fields gets none added. The object
// stays on the display; `drop` removes it.
void gameconfig::release(engine::DisplayObject& object) {
    ObjectFields* f = findFields(object);
    if (!f) return;
    if (f->hasbutton) {
        if (removeListener_) {
            removeListener_(object);
        } else {
            object.clearTouchListener();
        }
        // The board's own remover clears it too; a piece must never come out of here still marked.
        if (ObjectFields* after = findFields(object)) after->hasbutton = false;
    }
    cancelAndClear(f->pesttimer);
    cancelAndClear(f->crawltimer);
    cancelAndClear(f->bombtimer);
    cancelAndClear(f->lightuptimer);
}

void gameconfig::drop(engine::DisplayObject& object) {
    if (ObjectFields* f = findFields(object); f && f->isBitmapText) {
        // Bitmap texts are plain display objects here, so removing them frees their glyphs too.
        f->isBitmapText = false;
        release(object);
    }
    release(object);
    object.removeSelf();
}

// Empties a group from the front, depth first, and leaves the group itself to the caller. Each
// pass must take the first child out, or the loop would not end; `level` only decides when to log.
void gameconfig::cleanLevel(engine::DisplayObject& object, int level) {
    engine::Group* group = asWalkedGroup(object);
    if (!group) return;
    while (group->numChildren() > 0) {
        engine::DisplayHandle first = group->child(1);
        if (level == 4 && asWalkedGroup(*first)) {
            engine::logLine("im here needs to clean this");
        }
        // Deeper than four levels too: a timer left running under a removed group would act on pieces that
        // are gone.
        cleanLevel(*first, level + 1);
        // Tested again because the recursion can run the installed `removeListener_`, which is a
        // callback from outside.
        if (first.valid()) drop(*first);
    }
}

void gameconfig::groupClean(engine::DisplayHandle object) {
    if (!object.valid()) return;
    cleanLevel(*object, 1);
    if (object.valid()) drop(*object);
}

void gameconfig::popdot(TransitionList& list, engine::DisplayHandle object, bool raise, ActionObject action) {
    if (!object.valid()) return;
    engine::DisplayObject& o = *object;
    o.xScale = o.yScale = 0.01;
    o.alpha = 1;
    engine::Engine& engine = o.engine();
    TransitionList::Ref steps = list.ref();
    engine::TransitionParams grow;
    grow.xScale = grow.yScale = 1.5;
    grow.time = 200;
    grow.onComplete = [&engine, steps, raise, action](engine::DisplayHandle target) {
        // An object gone during the growth ends the chain here, so `action` does not run.
        if (!target.valid()) return;
        if (raise) target->toFront();
        engine::TransitionParams settle;
        settle.xScale = settle.yScale = 1;
        settle.time = 200;
        settle.onComplete = [action](engine::DisplayHandle) { action.run(); };
        steps.add(engine.transitionTo(target, std::move(settle)));
    };
    list.add(engine.transitionTo(object, std::move(grow)));
}

// The y at the call becomes the resting place, so call it while the object rests, not in mid-drop.
// With y 100 the object goes from -400 to 130, then 70, then 100, in 300 + 100 + 150 = 550 ms.
void gameconfig::popdown(TransitionList& list, engine::DisplayHandle object) {
    if (!object.valid()) return;
    engine::DisplayObject& o = *object;
    ObjectFields& f = fields(o);
    f.origy = o.y;
    o.y = -400;
    const double rest = f.origy;
    engine::Engine& engine = o.engine();
    TransitionList::Ref steps = list.ref();

    auto step = [&engine, steps](engine::DisplayHandle target, double y, double ms,
                                 std::function<void(engine::DisplayHandle)> then) {
        engine::TransitionParams p;
        p.y = y;
        p.time = ms;
        p.onComplete = std::move(then);
        steps.add(engine.transitionTo(target, std::move(p)));
    };
    step(object, rest + 30, 300, [step, rest](engine::DisplayHandle t) {
        step(t, rest - 30, 100, [step, rest](engine::DisplayHandle t2) { step(t2, rest, 150, nullptr); });
    });
}

// Runs eleven transitions, `done` 0 to 9 random and 10 the way home, so with `stepMs` 50 the
// action comes after about 550 ms.
void gameconfig::shakeit(TransitionList& list, engine::DisplayHandle object, bool nofloat, int amplitude,
                         double stepMs, ActionObject action) {
    if (!object.valid()) return;
    const double x0 = object->x, y0 = object->y;
    engine::Engine& engine = object->engine();
    TransitionList::Ref steps = list.ref();
    Random& random = game_.random();
    constexpr int kSteps = 10;

    // Each step is drawn when it starts, so the numbers follow whatever else drew from the generator
    // meanwhile.
    auto next = std::make_shared<std::function<void(engine::DisplayHandle, int)>>();
    *next = [&engine, &random, steps, x0, y0, amplitude, stepMs, action, weakNext = std::weak_ptr(next)](
                engine::DisplayHandle target, int done) {
        engine::TransitionParams p;
        p.time = stepMs;
        if (done < kSteps) {
            // Offsets count from the start position, not the current one, so the steps cannot add
            // up to a drift. Amplitude 5 gives -4 to 4 across: draws of 5 and 2 move x to x0 + 3.
            p.x = x0 + random.random(amplitude) - random.random(amplitude);
            p.y = y0 + random.random(10) - random.random(10);
        } else {
            p.x = x0;
            p.y = y0;
        }
        // The function refers to itself weakly, since a strong pointer would form a cycle that is
        // never freed; the strong one in the step's callback keeps it alive until the next step.
        auto self = weakNext.lock();
        p.onComplete = [self, action, done](engine::DisplayHandle t) {
            if (done < kSteps) {
                if (self) (*self)(t, done + 1);
            } else {
                action.run();
            }
        };
        steps.add(engine.transitionTo(target, std::move(p)));
    };
    (*next)(object, 0);
}

bool gameconfig::testNetworkConnection() {
    // With a platform, the platform's own test decides and the record's probe settings are not
    // read here.
    if (game_.hasPlatform()) return game_.platform().testConnection();
    engine::ProbeConfig probe;
    probe.host = config_.probe.host;
    probe.port = config_.probe.port;
    probe.timeout = std::chrono::milliseconds(3000);
    return engine::testConnection(probe);
}

}  // namespace wf
