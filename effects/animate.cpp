// The animation library's sheets, flashes, bursts and exit effects. The idle animators live in
// animators.cpp, the lightning in lightning.cpp.
#include "effects/animate.hpp"

#include <cmath>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "effects/animationcounter.hpp"
#include "effects/particles.hpp"
#include "effects/pieceattachments.hpp"
#include "effects/timedtransition.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

using engine::DisplayHandle;
using engine::DisplayObject;
using engine::Easing;
using engine::Point;
using engine::TransitionParams;

animate::animate(Game& game) : game_(game) {}

// Callbacks wrapped by `live` hold their own share of this flag, so it outlives the object.
// Setting it false turns those that fire later into no-ops instead of letting them use a dead
// `this`.
animate::~animate() {
    *alive_ = false;
}

engine::Engine& animate::eng() {
    return game_.platform().engine();
}

// The generator counts from 1, so the range is shifted down by one before adding: draw(-10, 10) is
// -11 plus a number from 1 to 21, which gives -10 to 10.
int animate::draw(int m, int n) {
    return m - 1 + game_.random().random(n - m + 1);
}

// Goes through content coordinates because the object may sit in nested groups, while the images
// made by `topImage` are children of the stage and need stage coordinates.
Point animate::screenPos(const DisplayObject& object) {
    const Point content = object.localToContent(0, 0);
    return eng().stage().contentToLocal(content.x, content.y);
}

engine::Handle<engine::Image> animate::topImage(const std::string& path, double w, double h, Point at) {
    auto image = eng().stage().newImage(path, w, h);
    image->x = at.x;
    image->y = at.y;
    return image;
}

animate::EffectPtr animate::newEffect() {
    return std::make_shared<Effect>();
}

// `done` is set before anything is cancelled, so a second call, or one made from a callback during
// the cancelling, returns at once. Transitions stop before their images go. `clean` chooses
// between the game's own clean-up and a plain removal from the display.
void animate::finish(const EffectPtr& fx, bool clean) {
    if (fx->done) return;
    fx->done = true;
    fx->steps.cancelAll();
    gameconfig& config = game_.get<gameconfig>();
    for (const DisplayHandle& image : fx->images) {
        // An image may already have been removed by something else while the effect ran; its
        // handle is then empty and is skipped.
        if (!image) continue;
        if (clean) {
            config.groupClean(image);
        } else {
            image->removeSelf();
        }
    }
    fx->images.clear();
}

// Starting a transition through here rather than on the engine directly is what lets `cancelAll`
// on the effect's list reach it later.
engine::TransitionHandle animate::step(const EffectPtr& fx, DisplayHandle target, TransitionParams p) {
    engine::TransitionHandle handle = eng().transitionTo(std::move(target), std::move(p));
    fx->steps.add(handle);
    return handle;
}

// Works as a loop driven by completions: `advance` starts one step and the completion of that
// transition calls `advance` again. A chain of two steps enters it three times, with `next` at 0,
// 1 and 2, and the third entry calls `done`. An empty list of steps goes straight to `done`.
void animate::chain(const EffectPtr& fx, DisplayHandle target, std::vector<StepMaker> steps,
                    std::function<void(DisplayHandle)> done, std::function<void()> cut) {
    // The chain's state sits on the heap because `chain` returns after starting the first step,
    // while later steps still need the makers and both endings.
    struct Run {
        EffectPtr fx;
        std::vector<StepMaker> steps;
        std::function<void(DisplayHandle)> done;
        std::function<void()> cut;
        std::size_t next = 0;
    };
    auto run = std::make_shared<Run>(Run{fx, std::move(steps), std::move(done), std::move(cut)});
    // The function refers to itself through a weak pointer. A strong one stored inside itself
    // would form a cycle, and the makers, the effect and the hold they capture would never be
    // freed.
    auto advance = std::make_shared<std::function<void(DisplayHandle)>>();
    *advance = [this, run, weak = std::weak_ptr(advance)](DisplayHandle object) {
        // Covers an empty target at the start as well as an object that vanished between two
        // steps; both count as cut short, so a board hold is still given back.
        if (!object) {
            if (run->cut) run->cut();
            return;
        }
        if (run->next == run->steps.size()) {
            if (run->done) run->done(object);
            return;
        }
        // The maker runs now and not when the chain was set up, so it reads the object's current
        // rotation and draws fresh random numbers. `next` moves on before the call.
        std::optional<TransitionParams> made = run->steps[run->next++](*object);
        // A maker may stop the chain, or its side effects may have removed the object.
        if (!made || !object) {
            if (run->cut) run->cut();
            return;
        }
        TransitionParams p = std::move(*made);
        // This strong reference goes into the completion callback and keeps `advance` alive until
        // the step ends.
        auto self = weak.lock();
        // Both callbacks are set after the maker has returned, so an `onComplete` or `onCancel`
        // that a maker put into its parameters would be overwritten here.
        p.onComplete = live([self](DisplayHandle t) {
            if (self) (*self)(t);
        });
        p.onCancel = live([run](DisplayHandle) {
            if (run->cut) run->cut();
        });
        step(run->fx, object, std::move(p));
    };
    // From here on the running transition's completion keeps the chain alive.
    (*advance)(std::move(target));
}

// ---- Holds on the board

namespace {

// True while the level that was running on `board` at `generation` still runs there.
bool sameLevel(const BoardHolds& board, std::uint64_t generation) {
    return board.generation() == generation;
}

}  // namespace

// The generation is noted together with the hold, so that `release` can later tell whether the
// board has moved on to another level.
animate::HoldPtr animate::holdBoard(BoardHolds& board) {
    auto hold = std::make_shared<Hold>();
    hold->board = &board;
    hold->generation = board.generation();
    hold->hold = board.hold();
    return hold;
}

// Can be called from several endings of one effect: the first call marks the hold as given and
// later ones do nothing. `eggout` relies on this, as it releases in mid-chain and again if the
// flight is cut short.
void animate::release(const HoldPtr& hold) {
    if (!hold || hold->given) return;
    hold->given = true;
    if (!*alive_) return;
    // A hold of a level that has ended since belongs to no board any more: the new level's counter starts
    // from 0 and must not lose one of its own holds to it.
    if (sameLevel(*hold->board, hold->generation)) hold->board->release(hold->hold);
}

// ---- Title scene

void animate::createParallax(engine::Group& group, const std::string& path, double w, double h, double x,
                             double y, double speed) {
    // `rx` carries the exact scroll position and the image's `x` is copied from it at every scroll
    // step, so the position never has to be read back from the display.
    auto place = [&](const char* id, double at) {
        auto copy = group.newImage(path, w, h);
        copy->anchorX = 0;
        copy->anchorY = 0;
        copy->x = at;
        copy->y = 0;
        fields(*copy).id = id;
        copy->data<StripCopyFields>().rx = at;
    };
    // The order of these two calls matters. `doparallax` finds the copies by child position, so
    // the one at x 0 must be made second to be the leader.
    place("first", w);
    place("second", 0);
    group.x = x;
    group.y = y;
    auto& strip = group.data<StripFields>();
    strip.speed = speed;
    strip.haba = w;
    // The copies are anchored at their left edge, so at x = -w the right edge of a copy has just
    // reached x 0 of the group.
    strip.out = -w;
    strip.id = path;
    strip.rx = x;
    strip.inc = 0.005;
}

// With a width of 100 and a speed of 1, the first step puts the leader at -1 and the follower at
// 98. When the leader reaches -100, the follower is at -1 and covers the view, and the two change
// roles.
void animate::doparallax(engine::Group& strip) {
    const auto* fieldsOf = strip.findData<StripFields>();
    auto first = strip.child(1);
    auto second = strip.child(2);
    if (!fieldsOf || !first || !second) return;
    auto& lead = second->data<StripCopyFields>();
    auto& follow = first->data<StripCopyFields>();
    lead.rx -= fieldsOf->speed;
    // The copies overlap by one point so no seam of sky shows between them.
    follow.rx = lead.rx + fieldsOf->haba - 1;
    second->x = lead.rx;
    first->x = follow.rx;
    if (lead.rx <= fieldsOf->out) {
        // Sending the old leader to the back makes it child 1, so the next step treats the other
        // copy as leader. The position stored here is recomputed from the new leader before it is
        // drawn.
        lead.rx = follow.rx + fieldsOf->haba;
        second->toBack();
    }
}

// ---- Sheets and the level hooks

engine::ImageSheet animate::createsheet(const std::string& path, int frames, double w, double h) {
    engine::ImageSheet sheet;
    sheet.path = path;
    sheet.frameCount = frames;
    // The sheet is drawn at a higher resolution than its size in points; frames are cut by the file's pixels.
    const auto size = eng().imagePixelSize(path);
    // Checking `frames` as well keeps the division from running with zero. A sheet 400 pixels wide
    // with 4 frames gives frames of 100 pixels.
    if (size && size->first > 0 && frames > 0) {
        sheet.frameWidth = size->first / frames;
        sheet.frameHeight = size->second;
    } else {
        // Without a usable pixel size the size in points stands in for the frame size, as if one
        // point were one pixel.
        sheet.frameWidth = static_cast<int>(w);
        sheet.frameHeight = static_cast<int>(h);
    }
    return sheet;
}

engine::Handle<engine::Sprite> animate::createparrot(engine::Group& parent) {
    // The sheet exists from a `preload` with a positive count until `free`, so callers must be
    // ready for an empty handle outside that span.
    if (!owlSheet_) {
        engine::logLine("animate: an owl was asked for in a level that has no owl sheet");
        return {};
    }
    auto owl = parent.newSprite(*owlSheet_, {.start = 1, .count = 4, .timeMs = 300});
    // Frames are measured in the file's pixels, so the sprite needs its size in points set
    // explicitly.
    owl->setSize(owlWidth_, owlHeight_);
    owl->play();
    return owl;
}

void animate::preload(int parrotcount, const BoardLook& config) {
    if (parrotcount <= 0) return;
    // The owl is drawn slightly larger than a tile: a 32 x 32 tile gives a 42 x 42 owl.
    // `createparrot` uses the stored size for each sprite it makes.
    owlWidth_ = config.cwidth + 10;
    owlHeight_ = config.cheight + 10;
    owlSheet_ = createsheet(kOwlSheet, 4, owlWidth_, owlHeight_);
}

void animate::free() {
    owlSheet_.reset();
    pirateSheet_.reset();
}

void animate::pirate(engine::Group& group, double size) {
    // Built on the first request and shared by later ones until `free`. A different `size` on a
    // later call does not rebuild the sheet; it takes effect through `setSize` on the new sprite.
    if (!pirateSheet_) pirateSheet_ = createsheet(kPirateSheet, 4, size, size);
    auto caped = group.newSprite(*pirateSheet_, {.start = 1, .count = 4, .timeMs = 500});
    caped->setSize(size, size);
    caped->play();
}

// ---- Flashes and bursts

namespace {

// An empty tint leaves the image in its own colours.
struct FlashLook {
    const char* path;
    std::optional<engine::Color> tint;
};

// Kinds are matched by exact text and an unknown one is no error. The "star" that `bloomflower`
// asks for has no entry of its own and gets the coloured stars from the last line.
FlashLook flashLook(const std::string& kind) {
    if (kind == "ray") return {"effects/rays.png", {}};
    if (kind == "smoke") return {"effects/smoke.png", {}};
    if (kind == "smoke_green") return {"effects/smoke.png", engine::Color{0, 0.6f, 0, 1}};
    if (kind == "fireball1") return {"effects/fireball3.png", {}};
    if (kind == "feathers") return {"effects/feathers.png", {}};
    if (kind == "snow") return {"effects/snow.png", {}};
    return {"effects/colored_stars.png", {}};
}

}  // namespace

void animate::putstars(DisplayHandle object, const std::string& kind, double side, int mode) {
    if (!object) return;
    // The position is read once. The flash does not follow the object, which may be removed while
    // the flash plays.
    const Point at = screenPos(*object);
    const FlashLook look = flashLook(kind);
    auto flash = topImage(look.path, side, side, at);
    if (look.tint) flash->fill = *look.tint;
    flash->alpha = 0.01;
    EffectPtr fx = newEffect();
    fx->images.push_back(flash);

    std::vector<StepMaker> steps;
    // Takes 601 to 1100 ms: 300 ms to grow, then 300 ms plus a drawn 1 to 500 ms to fade.
    if (mode == 1) {
        flash->rotation = draw(1, 360);
        steps.push_back([](DisplayObject&) {
            TransitionParams p = to(300);
            p.xScale = p.yScale = 1.5;
            p.alpha = 1;
            return p;
        });
        steps.push_back([this, at](DisplayObject&) {
            TransitionParams p = to(300 + draw(1, 500));
            p.xScale = p.yScale = 2;
            p.y = at.y - 50;
            p.alpha = 0.01;
            return p;
        });
    } else if (mode == 2) {
        // The vertical path starts 5 points below the object, sinks to 50 below in 500 ms and ends
        // 30 above it after 2000 ms more. Every height is counted from `at`, not from the previous
        // step.
        flash->rotation = draw(1, 360);
        flash->y = at.y + 5;
        steps.push_back([at](DisplayObject&) {
            TransitionParams p = to(500);
            p.y = at.y + 50;
            p.xScale = p.yScale = 1.5;
            p.alpha = 1;
            return p;
        });
        steps.push_back([at](DisplayObject&) {
            TransitionParams p = to(2000);
            p.xScale = p.yScale = 3;
            p.y = at.y - 30;
            p.alpha = 0.01;
            return p;
        });
    } else {
        steps.push_back([this](DisplayObject&) {
            TransitionParams p = to(300);
            p.xScale = p.yScale = 1.5;
            p.rotation = draw(1, 360);
            p.alpha = 1;
            return p;
        });
        steps.push_back([this](DisplayObject&) {
            TransitionParams p = to(300 + draw(1, 500));
            p.xScale = p.yScale = 1;
            p.rotation = draw(1, 360);
            p.alpha = 0.01;
            return p;
        });
    }
    // The callback's copy of `fx` keeps the effect alive while the chain runs. No board hold is
    // involved, so there is no `cut`.
    chain(fx, flash, std::move(steps), [this, fx](DisplayHandle) { finish(fx, false); });
}

void animate::showParticle(DisplayHandle object, const std::string& kind, std::optional<double> count,
                           std::optional<engine::Color>) {
    if (!object || game_.get<gameconfig>().nosfx()) return;
    if (kind == "ball") game_.get<keysound>().rose();
    // The particle module is given content coordinates, not the stage coordinates that `screenPos`
    // returns.
    const Point at = object->localToContent(0, 0);
    game_.get<particles>().spawnparticle(kind, count, at.x, at.y);
}

// ---- Exits

void animate::eggout(BoardHolds& board, DisplayHandle piece, char kind, DisplayHandle box,
                     const BoardLook& config) {
    if (!piece) return;
    const Point at = screenPos(*piece);
    // Kind 'a' gives "movingimg/egga.png" and '\0' gives "movingimg/egg.png"; appending the zero
    // character itself would corrupt the path.
    auto egg = topImage(std::string("movingimg/egg") + (kind ? std::string(1, kind) : "") + ".png",
                        config.cwidth, config.cheight, at);
    // Without a box the egg still plays its whole flight but comes down about where it rose, at
    // most 10 points to the side.
    const Point home = box ? screenPos(*box) : at;
    const Point target{home.x + draw(-10, 10), home.y};
    EffectPtr fx = newEffect();
    fx->images.push_back(egg);

    // The flash is created on the stage after the egg and would cover it, so the egg is brought
    // forward again. The third step does the same for its own flash.
    putstars(egg, "ray", 100);
    egg->toFront();
    HoldPtr hold = holdBoard(board);
    game_.get<keysound>().eggup();

    std::vector<StepMaker> steps;
    steps.push_back([](DisplayObject&) {
        TransitionParams p = to(200);
        p.xScale = p.yScale = 1.5;
        return p;
    });
    // The board moves on as soon as the egg has risen; the flight itself holds nothing.
    steps.push_back([this, hold, target](DisplayObject&) {
        // This maker runs when the 200 ms rise has completed, which is the moment the board is let
        // go.
        release(hold);
        TransitionParams p = to(1000);
        p.x = target.x;
        p.y = target.y;
        p.rotation = 720;
        p.yScale = 1;
        p.alpha = 0.8;
        return p;
    });
    steps.push_back([this](DisplayObject& self) {
        putstars(self.handle(), "ray", 50);
        self.toFront();
        TransitionParams p = to(200);
        p.xScale = 1;
        p.yScale = 2;
        return p;
    });
    steps.push_back([](DisplayObject&) {
        TransitionParams p = to(200);
        p.xScale = p.yScale = 0.1;
        p.alpha = 0;
        return p;
    });
    // The second callback matters if the egg is removed during its rise, when the hold is still
    // out. After the rise it finds the hold already given and does nothing.
    chain(
        fx, egg, std::move(steps), [this, fx](DisplayHandle) { finish(fx, true); },
        [this, hold] { release(hold); });
}

void animate::jellyout(engine::Handle<engine::Group> pulplayer, int cell) {
    if (!pulplayer) return;
    // A cell without a group, or a group without a first child, has no pulp to leap from, and the
    // effect ends before any image is made.
    auto cellGroup = pulplayer->child(cell).as<engine::Group>();
    if (!cellGroup) return;
    DisplayHandle pulp = cellGroup->child(1);
    if (!pulp) return;
    const Point at = screenPos(*pulp);
    auto jelly = topImage("movingimg/jelly.png", 33, 33, at);
    EffectPtr fx = newEffect();
    fx->images.push_back(jelly);

    std::vector<StepMaker> steps;
    steps.push_back([this, at](DisplayObject&) {
        TransitionParams p = to(300);
        p.xScale = p.yScale = 1.2;
        p.alpha = 0.5;
        // The difference of two draws from 1 to 50 lies between -49 and 49, with small offsets
        // more likely than large ones: 50 and 1 give 49, 20 and 18 give 2.
        const int dx1 = draw(1, 50), dx2 = draw(1, 50);
        const int dy1 = draw(1, 50), dy2 = draw(1, 50);
        p.x = at.x + (dx1 - dx2);
        p.y = at.y - (dy1 - dy2);
        p.rotation = draw(1, 50);
        return p;
    });
    steps.push_back([](DisplayObject&) {
        TransitionParams p = to(500);
        p.xScale = p.yScale = 1;
        p.y = 600;  // below the 480-point content
        return p;
    });
    chain(fx, jelly, std::move(steps), [this, fx](DisplayHandle) { finish(fx, true); });
}

void animate::movePest(BoardHolds& board, engine::Handle<engine::Group> pest, std::optional<Point> target,
                       ActionObject action, bool vanish) {
    if (!pest) return;
    const std::uint64_t generation = board.generation();
    pest->toFront();
    HoldPtr hold = holdBoard(board);
    EffectPtr fx = newEffect();

    // A step that finds its level gone stops there: the piece and the board belong to a level that ended.
    auto onBoard = [&board, generation](StepMaker make) -> StepMaker {
        // An empty result makes `chain` take its `cut` path, which releases the hold. The check
        // comes before the wrapped maker, so neither the piece nor the particles are touched for
        // an ended level.
        return [&board, generation, make = std::move(make)](DisplayObject& self) {
            if (!sameLevel(board, generation)) return std::optional<TransitionParams>();
            return make(self);
        };
    };

    std::vector<StepMaker> steps;
    if (vanish) {
        showParticle(pest, "angeldust");
        steps.push_back(onBoard([](DisplayObject& self) {
            TransitionParams p = to(1500);
            p.xScale = p.yScale = 3;
            p.alpha = 0;
            p.rotation = self.rotation + 720;
            return p;
        }));
    } else {
        // The four hop steps take 200 + 750 + 250 + 500 = 1700 ms. For a piece that starts at 0
        // degrees the rotation runs to -120, 600, 1320 and finally 1440.
        steps.push_back(onBoard([](DisplayObject& self) {
            TransitionParams p = to(200);
            p.rotation = self.rotation - 120;
            return p;
        }));
        steps.push_back(onBoard([this](DisplayObject& self) {
            showParticle(self.handle(), "angeldust");
            TransitionParams p = to(750);
            p.xScale = p.yScale = 0.5;
            p.rotation = self.rotation + 720;
            return p;
        }));
        steps.push_back(onBoard([](DisplayObject& self) {
            TransitionParams p = to(250);
            p.xScale = p.yScale = 1.5;
            p.rotation = self.rotation + 720;
            return p;
        }));
        steps.push_back(onBoard([target](DisplayObject&) {
            TransitionParams p = to(500);
            p.easing = Easing::InOutBack;
            // Without a target the position is left out of the transition, so the pest spins and
            // lands where it stands.
            if (target) {
                p.x = target->x;
                p.y = target->y;
            }
            p.xScale = p.yScale = 1;
            // An absolute angle of four full turns, so the piece ends upright whatever rotation it
            // started with.
            p.rotation = 1440;
            return p;
        }));
    }
    // The level can also end during the last step, after its maker's check, so the generation is
    // compared once more before `action` may change the board.
    auto done = [this, &board, fx, hold, generation, action](DisplayHandle self) {
        if (!sameLevel(board, generation)) {
            release(hold);
            return;
        }
        showParticle(self, "angeldust");
        // The hold goes first, so the board's follow-up (a new pest, a removal, a cascade) runs unheld.
        release(hold);
        fx->steps.cancelAll();
        action.run();
    };
    // The pest is the board's own piece and is not listed in `fx->images`. The effect therefore
    // never takes it down, and what happens to it is left to `action`.
    chain(fx, pest, std::move(steps), std::move(done), [this, hold] { release(hold); });
}

void animate::animateworm(DisplayHandle bat, const BoardLook& config) {
    // Hiding the bat further down doubles as the marker that it has already left, so a repeated
    // call adds no second flyer.
    if (!bat || !bat->isVisible) return;
    putstars(bat, "fireball1", 50, 2);
    putstars(bat, "smoke", 40, 1);
    game_.get<keysound>().swarm();
    bat->isVisible = false;

    const Point at = screenPos(*bat);
    // Created before the flyer, so the shadow is drawn beneath it.
    auto shadow = topImage("movingimg/scarabshadow.png", config.cwidth + 10, config.cheight + 10, at);
    shadow->alpha = 0.2;
    auto flyer = topImage("movingimg/scarabfly.png", config.cwidth + 10, config.cheight + 10, at);

    // `a` is the angle on the spiral and `da` its change per step, `rx` and `ry` are the radii,
    // `yc` is the height of the centre and `v` the climbing speed.
    struct Flight {
        double a = 0, rx = 0, ry = 0, da = 0, yc = 0, v = 0.19;
    };
    auto f = std::make_shared<Flight>();
    f->ry = draw(25, 50);
    f->rx = draw(25, 50);
    // Gives 0.05 to 0.10 radians per step; the next draw picks the direction of the turn.
    f->da = draw(5, 10) / 100.0;
    if (draw(1, 2) == 1) f->da = -f->da;
    flyer->x = shadow->x = at.x - f->rx;
    flyer->y = shadow->y = at.y - f->ry;
    f->yc = at.y - f->ry;

    DisplayHandle flyerHandle = flyer, shadowHandle = shadow;
    // A 1 ms period: one step every displayed frame.
    eng().timer(1, 0, live([this, f, at, flyerHandle, shadowHandle](engine::TimerEvent& event) {
                    // The handles are looked up again on every tick because either image can be
                    // removed between ticks. If one is gone, the timer stops and the other is
                    // cleaned up too.
                    DisplayObject* fly = flyerHandle.get();
                    DisplayObject* shade = shadowHandle.get();
                    if (!fly || !shade) {
                        event.source.cancel();
                        game_.get<gameconfig>().groupClean(flyerHandle);
                        game_.get<gameconfig>().groupClean(shadowHandle);
                        return;
                    }
                    // The climb speeds up: the centre rises 0.38 points on the first tick and 0.57
                    // on the second. This also ensures that the flyer reaches the end height above
                    // the screen.
                    f->v += 0.19;
                    f->yc -= f->v;
                    fly->xScale = fly->yScale = fly->xScale + 0.04;
                    shade->xScale = shade->yScale = fly->xScale + 0.3;
                    f->a += f->da;
                    fly->x = at.x + std::sin(f->a) * f->rx;
                    fly->y = f->yc + std::cos(f->a) * f->ry;
                    // The shadow's distance grows with the flyer's scale, 20 points at scale 1 and
                    // 40 at scale 2, which makes the bat seem to come nearer.
                    shade->x = fly->x + 20 * fly->xScale;
                    shade->y = fly->y + 20 * fly->xScale;
                    f->ry -= 0.02;
                    if (fly->y <= -100) {
                        event.source.cancel();
                        game_.get<gameconfig>().groupClean(flyerHandle);
                        game_.get<gameconfig>().groupClean(shadowHandle);
                    }
                }));
}

void animate::catout(DisplayHandle cat) {
    if (!cat) return;
    // Must be read before the cat is cleaned up on the next line, since the jump images start from
    // here.
    const Point at = screenPos(*cat);
    game_.get<gameconfig>().groupClean(cat);
    auto shadow = topImage("movingimg/cat_jump_shadow.png", 75, 75, at);
    shadow->alpha = 0.5;
    auto jumper = topImage("movingimg/cat_jump.png", 50, 50, at);
    const double tx = at.x + draw(-50, 50);
    const double ty = at.y - draw(100, 200);
    // Leans the cat into its jump by half a degree per point: a landing 50 points to the right
    // tilts it 25 degrees, one to the left tilts it the other way.
    jumper->rotation = (tx - at.x) * 0.5;
    EffectPtr fx = newEffect();
    fx->images = {shadow, jumper};

    auto leap = [](double x, double y) {
        TransitionParams p = to(500);
        p.easing = Easing::OutInSine;
        p.x = x;
        p.y = y;
        p.xScale = p.yScale = 2;
        return p;
    };
    auto grow = [](DisplayObject&) {
        TransitionParams p = to(200);
        p.xScale = p.yScale = 2.5;
        return p;
    };
    auto fall = [](DisplayObject&) {
        TransitionParams p = to(200);
        p.y = 500;
        return p;
    };
    DisplayHandle shadowHandle = shadow;
    // The cat leads: the shadow's later steps start with the cat's, and the cat's last step ends it all.
    chain(fx, jumper,
          {[leap, tx, ty](DisplayObject&) { return leap(tx, ty); },
           [this, fx, shadowHandle, grow](DisplayObject& self) {
               // The shadow's transition runs beside the chain and has no part in advancing it.
               // The check is needed because the shadow may have been removed while the cat was
               // still moving.
               if (shadowHandle) step(fx, shadowHandle, grow(*shadowHandle));
               return grow(self);
           },
           [this, fx, shadowHandle, fall](DisplayObject& self) {
               if (shadowHandle) step(fx, shadowHandle, fall(*shadowHandle));
               return fall(self);
           }},
          [this, fx](DisplayHandle) { finish(fx, false); });
    // The shadow leaps 30 points further right and 50 higher than the cat. `finish` cancels
    // whatever is left of its transitions when the cat's last step ends.
    step(fx, shadow, leap(tx + 30, ty - 50));
}

void animate::parrotout(BoardHolds& board, engine::Handle<engine::Group> owlgroup, DisplayHandle piece,
                        const BoardLook& config, int left) {
    if (!owlgroup || !piece) return;
    engine::Group& group = *owlgroup;
    const Point content = piece->localToContent(0, 0);
    owlgroup->toFront();
    // The shadow goes in before the owl, so in a group that starts empty it is child 1 and the owl
    // is child 2. `parrotin` cleans them up by these positions.
    auto shadow = group.newImage("movingimg/parrotshadow.png", config.cwidth, 0.43 * config.cheight);
    shadow->xScale = shadow->yScale = 2;
    shadow->alpha = 0.5;
    shadow->x = 10;
    shadow->y = 10;
    createparrot(group);
    // The group's x and y count in its parent's coordinates, so the piece's place is converted to
    // those rather than to the stage's.
    const Point at = group.parent() ? group.parent()->contentToLocal(content.x, content.y) : content;
    group.x = at.x;
    group.y = at.y;
    EffectPtr fx = newEffect();
    const std::uint64_t generation = board.generation();

    if (left <= 0) {
        group.xScale = group.yScale = 2;
        group.rotation = 0;
        chain(fx, owlgroup, {[](DisplayObject&) {
                  TransitionParams p = to(2000);
                  p.easing = Easing::OutInBounce;
                  p.xScale = p.yScale = 5;
                  p.y = -100;
                  return p;
              }},
              [this, &board, fx, generation](DisplayHandle self) {
                  fx->steps.cancelAll();
                  // The group is the level's: a newer level has its own owl group.
                  if (sameLevel(board, generation)) game_.get<gameconfig>().groupClean(self);
              });
    } else {
        putstars(owlgroup, "ray", 150);
        owlgroup->toFront();
        group.rotation = draw(-90, 90);
        // Nothing is cleaned up at the end of this step: the owl stays at scale 4, 40 points above
        // the piece, until `parrotin` picks up the same group.
        chain(fx, owlgroup, {[at](DisplayObject&) {
                  TransitionParams p = to(500);
                  p.rotation = 0;
                  p.xScale = p.yScale = 4;
                  p.y = at.y - 40;
                  return p;
              }},
              [fx](DisplayHandle) { fx->steps.cancelAll(); });
    }
    game_.get<keysound>().parrotfly();
}

void animate::parrotin(BoardHolds& board, engine::Handle<engine::Group> owlgroup, DisplayHandle piece,
                       DisplayHandle target) {
    if (!owlgroup) return;
    engine::Group& group = *owlgroup;
    // Without a target the owl comes down where its group is now.
    Point at{group.x, group.y};
    if (target) {
        const Point content = target->localToContent(0, 0);
        at = group.parent() ? group.parent()->contentToLocal(content.x, content.y) : content;
    }
    owlgroup->toFront();
    const std::uint64_t generation = board.generation();
    EffectPtr fx = newEffect();
    HoldPtr hold = holdBoard(board);
    auto landing = [this, &board, fx, generation, piece, target, hold](DisplayHandle self) {
        if (!sameLevel(board, generation)) {
            release(hold);
            return;
        }
        keysound& sound = game_.get<keysound>();
        // Stops the owl's channel before the landing sound starts; with no sound port there is
        // nothing to stop.
        if (SoundPort* port = sound.port()) port->stop(keysound::kOwlChannel);
        sound.parrotin();
        // `landowl` put the hidden owl face on the landing piece.
        if (piece)
            if (DisplayHandle face = attachment(*piece, attachments::owl)) face->isVisible = true;
        if (auto flying = self.as<engine::Group>()) {
            // Both children are fetched before either is cleaned up, because removing one would
            // shift the position of the other.
            const DisplayHandle sprite = flying->child(2), shadow = flying->child(1);
            gameconfig& config = game_.get<gameconfig>();
            config.groupClean(sprite);
            config.groupClean(shadow);
            flying->data<OwlGroupFields>().animating = false;
        }
        fx->steps.cancelAll();
        putstars(target, "feathers", 25, 2);
        // Released last, so the board resumes with the owl's face already showing and the flying
        // group marked as no longer animating.
        release(hold);
    };
    chain(fx, owlgroup, {[this, at](DisplayObject&) {
              TransitionParams p = to(1500);
              p.easing = Easing::InOutBack;
              p.x = at.x;
              p.y = at.y;
              p.rotation = draw(-90, 90);
              p.xScale = p.yScale = 2;
              return p;
          }},
          std::move(landing), [this, hold] { release(hold); });
}

void animate::monsterout(DisplayHandle piece, char candy, const BoardLook&) {
    if (piece && candy != '\0') {
        // Candy kind 'a' asks for the burst "popa". The rose sound below plays in either case,
        // even without a piece.
        showParticle(piece, std::string("pop") + candy);
        game_.get<keysound>().pop();
    }
    game_.get<keysound>().rose();
}

void animate::doDraculaOut(BoardHolds& board, DisplayHandle piece) {
    // Plays before the check for the piece, so the sound is heard even when there is nothing to
    // burst.
    game_.get<keysound>().draculaout();
    if (!piece) return;
    auto burst = topImage("movingimg/draculaout.png", 50, 50, screenPos(*piece));
    EffectPtr fx = newEffect();
    fx->images.push_back(burst);
    HoldPtr hold = holdBoard(board);
    chain(
        fx, burst,
        {[](DisplayObject&) {
             TransitionParams p = to(200);
             p.xScale = p.yScale = 5;
             return p;
         },
         [](DisplayObject&) {
             TransitionParams p = to(200);
             p.xScale = p.yScale = 12;
             p.alpha = 0;
             return p;
         }},
        [this, fx, hold](DisplayHandle) {
            // The image is taken down before the hold is given back, so the board does not resume
            // beneath it.
            finish(fx, false);
            release(hold);
        },
        [this, hold] { release(hold); });
}

void animate::bloomflower(BoardHolds& board, DisplayHandle piece, char kind, const BoardLook& config) {
    if (!piece) return;
    const std::string kindtext = kind ? std::string(1, kind) : std::string();
    // Kind 'a' leads to "movingimg/candyab.png" for the closed look and "movingimg/candyabb.png"
    // for the open one.
    const std::string stem = "movingimg/candy" + kindtext;
    auto bloom = eng().stage().newGroup();
    const Point at = screenPos(*piece);
    bloom->x = at.x;
    bloom->y = at.y;
    bloom->newImage(stem + "b.png", config.cwidth, config.cheight);
    auto open = bloom->newImage(stem + "bb.png", config.cwidth, config.cheight);
    open->alpha = 0;
    EffectPtr fx = newEffect();
    // Listing the group is enough, since both images are its children.
    fx->images.push_back(bloom);
    HoldPtr hold = holdBoard(board);
    putstars(piece, "star", 50, 1);
    // The bloom's opening sound: the pop that ends every eye ball in the current board.
    game_.get<keysound>().pop();
    engine::Handle<engine::Group> bloomHandle = bloom;
    // The transition runs on the open image, which fades in and grows over the closed one beneath
    // it, while the ending works on the whole group.
    chain(
        fx, open, {[](DisplayObject&) {
            TransitionParams p = to(1000);
            p.alpha = 1;
            p.xScale = p.yScale = 1.5;
            return p;
        }},
        [this, fx, hold, kindtext, bloomHandle](DisplayHandle) {
            game_.get<keysound>().rose();
            // Comes before `finish` because the burst takes its position from the group, which
            // `finish` takes down.
            showParticle(bloomHandle, "pop" + kindtext, 3);
            finish(fx, true);
            release(hold);
        },
        [this, hold] { release(hold); });
}

void animate::shakeme(DisplayHandle object, int amplitude, double stepMs, int) {
    if (!object) return;
    const Point home{object->x, object->y};
    EffectPtr fx = newEffect();
    std::vector<StepMaker> steps;
    for (int i = 0; i < 10; ++i) {
        steps.push_back([this, home, amplitude, stepMs](DisplayObject&) {
            TransitionParams p = to(stepMs);
            // Offsets are counted from `home`, so they do not add up over the ten steps. An
            // amplitude of 5 gives -4 to 4 points across; it must be at least 1 for the draw to
            // have a range.
            const int dx1 = draw(1, amplitude), dx2 = draw(1, amplitude);
            const int dy1 = draw(1, 10), dy2 = draw(1, 10);
            p.x = home.x + (dx1 - dx2);
            p.y = home.y + (dy1 - dy2);
            return p;
        });
    }
    steps.push_back([home, stepMs](DisplayObject&) {
        TransitionParams p = to(stepMs);
        p.x = home.x;
        p.y = home.y;
        return p;
    });
    // The object belongs to the caller, so the end clears the effect's transitions and leaves the
    // object in place.
    chain(fx, object, std::move(steps), [fx](DisplayHandle) { fx->steps.cancelAll(); });
}

}  // namespace wf
