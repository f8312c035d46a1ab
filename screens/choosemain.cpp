/*
 * Builds the chooser afresh each time show() runs: free() first clears what stood before, then the
 * controls are made, each carrying an id and an action in its touch fields, and each child of the
 * group starts its own drop-in. One shared listener brings taps to onControl, which copies the
 * control's action. For a mode or the home button it hands that to leave(), which slides the group
 * off, frees the screen and only then runs the action. The back key goes the same way out.
 */
#include "screens/choosemain.hpp"

#include <iterator>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "effects/particles.hpp"
#include "effects/scanim.hpp"
#include "engine/platform/platform.hpp"
#include "screens/levelchoose.hpp"
#include "screens/mainscreen.hpp"

namespace wf {
namespace {

constexpr const char* kName = "choosemain";
const engine::Color kYellow{1, 0.92f, 0.2f, 1};

// The buttons' origins stand at x 100; their plates are laid out from there so that they sit centred.
constexpr double kButtonX = 100;
constexpr double kPlateX = kScreenW / 2 - kButtonX;

// The drop-in: scale and rotation wobble of each step, in order.
struct DropStep {
    double ms;
    double scale;
    bool wobble;  // a fresh random turn of up to 9 degrees either way
};
// Scale runs 3, 0.8, 1.2, 0.9, 1.1, 1 over 200 + 200 + 75 + 100 + 50 = 625 ms. The last entry must
// keep scale 1, because no later step corrects a child's size.
constexpr DropStep kDropSteps[] = {
    {200, 0.8, false}, {200, 1.2, true}, {75, 0.9, true}, {100, 1.1, true}, {50, 1, false}};

// One step of a child's drop-in, then the next from its completion. The wobble is drawn when the step starts,
// from the rotation the child has at that moment; the last step returns it to its own tilt.
void dropStep(engine::Engine& engine, Random& random, TransitionList::Ref list, double rest,
              engine::DisplayHandle target, std::size_t index) {
    // A child removed between two steps ends its chain here, as does the index one past the last
    // step.
    if (!target.valid() || index >= std::size(kDropSteps)) return;
    const DropStep& s = kDropSteps[index];
    engine::TransitionParams p;
    p.time = s.ms;
    p.xScale = p.yScale = s.scale;
    // Each draw runs from 1 to 10, so 10 against 1 turns the child by 9 degrees and equal draws by
    // none. The turns add up: after three wobbling steps a child can be 27 degrees off, which the
    // last step undoes.
    if (s.wobble) p.rotation = target->rotation + random.random(10) - random.random(10);
    if (index + 1 == std::size(kDropSteps)) p.rotation = rest;
    // The list reference and the resting tilt travel from step to step, so every transition lands
    // on the same list and the first tilt is still known at the end.
    p.onComplete = [&engine, &random, list, rest, index](engine::DisplayHandle t) {
        dropStep(engine, random, list, rest, t, index + 1);
    };
    list.add(engine.transitionTo(target, std::move(p)));
}

}  // namespace

const choosemain::Mode choosemain::kModes[5] = {
    {"1", "RELAXED MODE", "NO TIMER, NO BOMB, MINIMAL GAPS", "movingimg/candya.png"},
    {"2", "EASY", "NO TIMER, NO BOMB", "movingimg/candyb.png"},
    {"3", "MEDIUM", "STANDARD, NORMAL MODE", "movingimg/candyc.png"},
    {"4", "HARD", "SPOOKIER THAN USUAL", "movingimg/candyf.png"},
    {"5", "EXPERT", "PERCEPTION PATTERN INCARNATE", "movingimg/candye.png"},
};

choosemain::choosemain(Game& game) : game_(game), engine_(game.platform().engine()) {
    listener_ = touchPattern(engine_, TouchStyle{.grow = 1.2, .raise = true}, nullptr,
                             [this](engine::DisplayObject& control) { onControl(control); });
}

// The constructor makes no group, so the first call, from show(), also creates it. Cancelling
// comes before the cleaning, so no drop step or slide is left pending on a child that is going
// away.
void choosemain::free() {
    keys_.remove();
    transitions_.cancelAll();
    timers_.cancelAll();
    game_.get<gameconfig>().groupClean(group_);
    transitions_ = TransitionList();
    timers_ = TimerList();
    group_ = engine_.stage().newGroup();
    game_.get<ShownScreens>().remove(kName);
}

void choosemain::prefetch(engine::Engine& engine) {
    std::vector<std::string> images = {"skins/homebtn2.png", "skins/bigwhitebox.png"};
    for (const Mode& mode : kModes)
        images.emplace_back(mode.icon);
    engine.prefetchTextures(images);
}

void choosemain::show() {
    free();
    // Must follow free(), which takes the name off again.
    game_.get<ShownScreens>().add(kName);
    if (scanim* title = game_.find<scanim>()) title->pause();
    keys_.install(engine_, [this] {
        mainscreen::prefetchWayBack(engine_);
        leave(ActionObject([this] { game_.get<mainscreen>().show(); }));
    });
    game_.get<particles>().letitsnow();

    gameconfig& config = game_.get<gameconfig>();
    const std::string face = config.getfont()[3];
    Random& random = game_.random();

    auto home = group_->newImage("skins/homebtn2.png", 40, 40);
    home->x = 28;
    home->y = 28;
    fields(*home).id = "home";
    fields(*home).exec = ActionObject([this] { game_.get<mainscreen>().show(); });
    home->setTouchListener(listener_);

    // Rows stand at 65, 130, 195, 260 and 325; plates 60 high leave 5 between them before the
    // tilt.
    double y = 65;
    for (const Mode& mode : kModes) {
        auto button = group_->newGroup();
        button->x = kButtonX;
        button->y = y;
        y += 65;
        button->newImage("skins/bigwhitebox.png", 200, 60)->x = kPlateX;
        auto icon = button->newImage(mode.icon, 38, 38);
        icon->x = kPlateX - 72;
        button->newEmbossedText(
            {.text = mode.title, .x = kPlateX + 18, .y = -9, .face = face, .size = 19, .color = kYellow});
        button->newEmbossedText(
            {.text = mode.subtitle, .x = kPlateX + 18, .y = 13, .face = face, .size = 10, .color = kYellow});
        // A tilt of -4 to 4 degrees, set before dropIn(), which takes it as the angle to return
        // to.
        button->rotation = random.random(5) - random.random(5);
        ObjectFields& f = fields(*button);
        f.id = "levelchoose";
        f.exec = ActionObject(
            [this, m = std::string(mode.mode)] { game_.get<levelchoose>().show(m, 1, "right"); });
        button->setTouchListener(listener_);
    }

    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.askShowInEndlevelChoose()) {
        if (engine::DisplayHandle tile = hooks.buildTile(*group_, kScreenW / 2, 433, listener_))
            tile->xScale = tile->yScale = 1;
    }

    // Children count from 1. This runs after everything is placed, since a child added later would
    // get no drop.
    for (int i = 1; i <= group_->numChildren(); ++i)
        dropIn(*group_->child(i));
}

void choosemain::dropIn(engine::DisplayObject& child) {
    child.xScale = child.yScale = 3;
    dropStep(engine_, game_.random(), transitions_.ref(), child.rotation, child.handle(), 0);
}

void choosemain::leave(ActionObject then) {
    slideTo(engine_, transitions_, group_, -480, 400, [this, then] {
        free();
        then.run();
    });
}

void choosemain::onControl(engine::DisplayObject& control) {
    game_.get<keysound>().select();
    ObjectFields& f = fields(control);
    const ActionObject action = f.exec;
    if (f.id == "levelchoose" || f.id == "home") {
        // The next screen's textures are asked for before the slide starts, which gives them its
        // 400 ms to load.
        if (f.id == "levelchoose")
            levelchoose::prefetch(engine_);
        else
            mainscreen::prefetchWayBack(engine_);
        leave(action);
    } else if (f.id == "promote") {
        // The body goes behind the close button so the close part stays on top and touchable.
        control.toBack();
        action.run();
    } else if (f.id == "closepromote") {
        action.run();
    }
}

}  // namespace wf
