/*
 * Each effect lays out a list of step makers and hands it to `chain`, which turns one maker at a
 * time into an engine transition and starts the next from that transition's completion. The list
 * is shared by the callbacks of its chain, so the effects object keeps no record of running
 * chains, only the `alive_` flag they check. The place to return to is read before the first step
 * starts: single-object effects capture it in the makers, while group effects also store it in
 * each child's `EntranceFields`.
 */
#include "legacy/effects.hpp"

#include <utility>

#include "app/game.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

using engine::DisplayHandle;
using engine::DisplayObject;
using engine::TransitionParams;

namespace {

// This gives 150 ms against 250 for `kLong`, so `dropit` takes 150 + 250 + 150 + 250 + 150 = 950
// ms.
constexpr double kShort = effects::kWobbleBase - 100;
constexpr double kLong = effects::kWobbleBase;
constexpr double kBounceFirst = effects::kBounceBase;
constexpr double kBounceRest = effects::kBounceBase / 2;

// Position and rotation keep their `TransitionParams` defaults; a maker that wants them driven
// fills them in afterwards.
TransitionParams scaled(double ms, double scale) {
    TransitionParams p;
    p.time = ms;
    p.xScale = scale;
    p.yScale = scale;
    return p;
}

// The children of a group as handles, so a chain that reorders them does not upset the walk.
std::vector<DisplayHandle> childrenOf(DisplayHandle group) {
    std::vector<DisplayHandle> out;
    // An object that is not a `Group` yields an empty list, so the group effects then do nothing.
    if (auto g = group.as<engine::Group>())
        for (const auto& child : g->children())
            out.push_back(child->handle());
    return out;
}

}  // namespace

effects::effects(Game& game) : game_(game) {}

// Completion callbacks hold their own reference to this flag and can outlive the object. Clearing
// it stops them before they use `this`, and with them the makers, which capture `this` too but run
// only from `chain`.
effects::~effects() {
    *alive_ = false;
}

int effects::jitter() {
    return game_.random().jitter(10);
}

void effects::chain(TransitionList::Ref list, DisplayHandle target,
                    std::shared_ptr<std::vector<StepMaker>> steps, std::size_t index) {
    // This ends the recursion after the last step, and also drops the rest of the chain when the
    // target no longer exists.
    if (index >= steps->size() || !target) return;
    // The maker runs only now, so it sees the object as the previous step left it.
    TransitionParams p = (*steps)[index](*target);
    p.onComplete = [this, alive = alive_, list, steps, index](DisplayHandle object) {
        if (*alive) chain(list, object, steps, index + 1);
    };
    list.add(game_.platform().engine().transitionTo(target, std::move(p)));
}

// Offsets are added to the fixed base values, not to the current ones, so they do not pile up:
// with x at 100, each step aims between 91 and 109.
effects::StepMaker effects::wobble(double ms, double scale, double x, double y, double rotation) {
    // The offsets are drawn when the step starts, not when the chain is laid out.
    return [this, ms, scale, x, y, rotation](const DisplayObject&) {
        TransitionParams p = scaled(ms, scale);
        p.x = x + jitter();
        p.y = y + jitter();
        p.rotation = rotation + jitter();
        return p;
    };
}

void effects::dropit(TransitionList& list, DisplayHandle object) {
    if (!object) return;
    const double x0 = object->x, y0 = object->y, r0 = object->rotation;
    auto steps = std::make_shared<std::vector<StepMaker>>(std::vector<StepMaker>{
        wobble(kShort, 0.8, x0, y0, r0),
        wobble(kLong, 1.15, x0, y0, r0),
        wobble(kShort, 0.9, x0, y0, r0),
        wobble(kLong, 1.1, x0, y0, r0),
        [x0, y0](const DisplayObject&) {
            // No jitter here, so the object lands exactly on the captured place.
            TransitionParams p = scaled(kShort, 1);
            p.x = x0;
            p.y = y0;
            p.rotation = 0;
            return p;
        },
    });
    chain(list.ref(), object, std::move(steps), 0);
}

void effects::showup(TransitionList& list, DisplayHandle object, double startY, double amplitude) {
    if (!object) return;
    // The resting y must be read before `startY` overwrites it. With y at 300 and an amplitude of
    // 20, the steps go to 280, 320 and 300.
    const double y0 = object->y;
    object->y = startY;
    auto toY = [](double ms, double y) {
        return [ms, y](const DisplayObject&) {
            TransitionParams p;
            p.time = ms;
            p.y = y;
            return p;
        };
    };
    chain(list.ref(), object,
          std::make_shared<std::vector<StepMaker>>(std::vector<StepMaker>{
              toY(kBounceFirst, y0 - amplitude), toY(kBounceRest, y0 + amplitude), toY(kBounceRest, y0)}),
          0);
}

void effects::showdown(TransitionList& list, DisplayHandle object, double startY, double amplitude) {
    // Negating the amplitude swaps the two overshoots: from y 300 and amplitude 20, the steps go
    // to 320, 280 and 300.
    showup(list, object, startY, -amplitude);
}

void effects::dropit_custom(TransitionList& list, DisplayHandle group) {
    const std::vector<DisplayHandle> children = childrenOf(group);
    // Every child's place is taken before any of them moves.
    for (const DisplayHandle& child : children) {
        EntranceFields& f = child->data<EntranceFields>();
        f.origx = child->x;
        f.origy = child->y;
        f.origrotation = child->rotation;
    }
    for (const DisplayHandle& child : children) {
        // The wobble steps take these values by copy, so a later change to the stored fields shows
        // only in the last step.
        const EntranceFields f = child->data<EntranceFields>();
        auto steps = std::make_shared<std::vector<StepMaker>>(std::vector<StepMaker>{
            wobble(kShort, 1.5, f.origx, f.origy, f.origrotation),
            wobble(kLong, 0.8, f.origx, f.origy, f.origrotation),
            wobble(kLong, 1.15, f.origx, f.origy, f.origrotation),
            wobble(kShort, 0.9, f.origx, f.origy, f.origrotation),
            wobble(kLong, 1.1, f.origx, f.origy, f.origrotation),
            // The last step reads the fields back, as they stand then.
            [](const DisplayObject& object) {
                const EntranceFields* home = object.findData<EntranceFields>();
                TransitionParams p = scaled(kShort, 1);
                // Without stored fields the object stays where it is and only its scale settles.
                p.x = home ? home->origx : object.x;
                p.y = home ? home->origy : object.y;
                p.rotation = home ? home->origrotation : object.rotation;
                return p;
            },
        });
        chain(list.ref(), child, std::move(steps), 0);
    }
}

void effects::droppov(DisplayHandle group, TransitionList& list) {
    // A turn starts from the rotation the child has when its step starts, so the turns add up.
    auto turn = [this](double ms, double scale) {
        return [this, ms, scale](const DisplayObject& object) {
            TransitionParams p = scaled(ms, scale);
            // From rotation 30 with draws of 4, -7 and 2, the turns go to 34, 27 and 29, and the
            // last step returns to 30.
            p.rotation = object.rotation + jitter();
            return p;
        };
    };
    for (const DisplayHandle& child : childrenOf(group)) {
        child->xScale = child->yScale = 3;
        // Saved before the chain starts, because the turns lose the starting rotation.
        child->data<EntranceFields>().origr = child->rotation;
        auto steps = std::make_shared<std::vector<StepMaker>>(std::vector<StepMaker>{
            [](const DisplayObject&) { return scaled(200, 0.8); },
            turn(200, 1.2),
            turn(75, 0.9),
            turn(100, 1.1),
            [](const DisplayObject& object) {
                const EntranceFields* home = object.findData<EntranceFields>();
                TransitionParams p = scaled(50, 1);
                p.rotation = home ? home->origr : object.rotation;
                return p;
            },
        });
        chain(list.ref(), child, std::move(steps), 0);
    }
}

}  // namespace wf
