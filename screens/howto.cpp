/*
 * Pages through a set of pictures in a framed overlay. show() frees what stood before, builds
 * frame, title and controls once, and leaves the changing part to showPage(), which the paging
 * controls call again through onControl. Title, page image and paging controls are kept as handles
 * so that showPage() can reach them; free() empties these together with their group and sets page_
 * back to 0.
 */
#include "screens/howto.hpp"

#include <string>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "effects/particles.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

constexpr const char* kName = "howto";
// The group stands at the screen's centre; the frame and the page are placed from there.
constexpr double kFrameW = 300, kFrameH = 460;
constexpr double kPageW = 300, kPageH = 400;
// The title stands at y -215 and the controls at 215, in the bands of 30 between the page, which
// ends at 200, and the frame, which ends at 230. A taller page would run into them.
constexpr double kTitleY = -kFrameH / 2 + 15;
constexpr double kControlsY = kPageH / 2 + 15;
constexpr double kControlsX = 85;
constexpr double kCloseMs = 200;

std::string pageTitle(int n) {
    return "How to Play - Page " + std::to_string(n) + " of " + std::to_string(howto::kPages);
}

}  // namespace

howto::howto(Game& game) : game_(game), engine_(game.platform().engine()) {
    group_ = engine_.overlay().newGroup();
    listener_ = touchPattern(engine_, TouchStyle{}, nullptr,
                             [this](engine::DisplayObject& control) { onControl(control); });
}

// The completion set in close() captures this, so it must not outlive the object.
howto::~howto() {
    transitions_.cancelAll();
    timers_.cancelAll();
}

// Serves as reset as well as close. show() therefore sets modaled and page_ only after calling it;
// set earlier, they would be undone here.
void howto::free() {
    keys_.remove();
    game_.get<gameconfig>().getAppConfig().modaled = false;
    game_.get<gameconfig>().groupClean(group_);
    transitions_.cancelAll();
    timers_.cancelAll();
    group_ = engine_.overlay().newGroup();
    transitions_ = TransitionList();
    timers_ = TimerList();
    title_ = {};
    next_ = previous_ = pageImage_ = {};
    page_ = 0;
    game_.get<ShownScreens>().remove(kName);
}

void howto::show() {
    free();
    game_.get<ShownScreens>().add(kName);
    keys_.install(engine_, [this] {
        game_.get<gameconfig>().getAppConfig().modaled = false;
        free();
    });
    gameconfig& config = game_.get<gameconfig>();
    config.getAppConfig().modaled = true;
    page_ = 1;
    game_.get<particles>().pausemainscreen();

    const std::string face = config.getfont()[3];
    engine::Group& g = *group_;
    g.x = kScreenW / 2;
    g.y = kScreenH / 2;

    auto backdrop = g.newRect(0, 0, 500, 680);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.8;
    auto frame = g.newRect(0, 0, kFrameW, kFrameH);
    frame->fill = {0, 0, 0, 1};
    frame->strokeColor = {1, 1, 1, 1};
    frame->strokeWidth = 2;
    title_ = g.newText({.text = pageTitle(1), .y = kTitleY, .face = face, .size = 18});

    auto control = [&](const char* text, const char* id, double x) {
        auto label = g.newText({.text = text, .x = x, .y = kControlsY, .face = face, .size = 20});
        fields(*label).id = id;
        label->setTouchListener(listener_);
        return engine::DisplayHandle(label);
    };
    next_ = control("[ Next ]", "next", kControlsX);
    previous_ = control("[ Previous ]", "back", -kControlsX);

    auto close = g.newImage("skins/exit.png", 25, 27);
    close->x = kFrameW / 2 - 4;
    close->y = -kFrameH / 2 + 4;
    fields(*close).id = "mainmenu";
    close->setTouchListener(listener_);

    showPage(1);
    // Comes last, so that the group moves with page 1 and all its controls already in it.
    config.popdown(transitions_, group_);
}

// Page 3 loads manual/ins_page3.jpg, with the number unpadded, so each number up to kPages needs
// its picture. n is not checked here; the callers keep it in range.
void howto::showPage(int n) {
    if (title_) title_->setText(pageTitle(n));
    game_.get<gameconfig>().groupClean(pageImage_);
    pageImage_ = group_->newImage("manual/ins_page" + std::to_string(n) + ".jpg", kPageW, kPageH);
    if (next_) next_->isVisible = n < kPages;
    if (previous_) previous_->isVisible = n >= 2;
}

void howto::close() {
    engine::TransitionParams away;
    away.y = -400;
    away.time = kCloseMs;
    // The main screen resumes once the overlay is gone, not at the tap.
    away.onComplete = [this](engine::DisplayHandle) {
        game_.get<gameconfig>().getAppConfig().modaled = false;
        free();
        game_.get<particles>().resumemainscreen();
    };
    transitions_.add(engine_.transitionTo(group_, std::move(away)));
}

void howto::onControl(engine::DisplayObject& control) {
    game_.get<keysound>().select();
    const std::string id = fields(control).id;
    if (id == "next") {
        // The bounds are checked here too, so page_ does not rely on the control being hidden at
        // the last page.
        if (page_ < kPages) showPage(++page_);
    } else if (id == "back") {
        if (page_ > 1) showPage(--page_);
    } else if (id == "mainmenu") {
        close();
    }
}

}  // namespace wf
