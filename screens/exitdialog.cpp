/*
 * Asks for a confirmation before the app quits. show() raises the modal flags and builds a
 * backdrop, a box and two answers in a group on the overlay; both answers share one listener that
 * ends in onAnswer. One answer asks the engine to exit, the other goes through out(), which lowers
 * the flags and frees the group. free() itself leaves the flags alone, so whoever calls it
 * directly must see to them.
 */
#include "screens/exitdialog.hpp"

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/screenframe.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

constexpr const char* kName = "exitdialog";
constexpr const char* kFirstLines[] = {"OH! COME ON QUIT ALREADY ?", "ARE YOU SURE ?"};

}  // namespace

exitdialog::exitdialog(Game& game) : game_(game), engine_(game.platform().engine()) {
    listener_ = touchPattern(engine_, TouchStyle{.actOnEndedOnly = true}, nullptr,
                             [this](engine::DisplayObject& answer) { onAnswer(answer); });
}

void exitdialog::free() {
    game_.get<gameconfig>().groupClean(group_);
    group_ = engine_.overlay().newGroup();
    game_.get<ShownScreens>().remove(kName);
}

void exitdialog::show() {
    gameconfig& config = game_.get<gameconfig>();
    AppConfig& app = config.getAppConfig();
    app.modaled = true;
    app.modaledwindow = "exitbox";
    // Leaves the flags set above as they are, but takes the name off the shown screens, so add()
    // has to follow it.
    free();
    game_.get<ShownScreens>().add(kName);

    const std::string face = config.getfont()[3];
    const double cx = kScreenW / 2, cy = kScreenH / 2;

    auto backdrop = group_->newRect(cx, cy, 500, 680);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.8;
    auto box = group_->newImage("skins/exitbox.png", 290, 195);
    box->x = cx;
    box->y = cy;

    // The draw is 1 or 2; less one, it picks one of the two lines. A third line needs the 2 raised
    // as well.
    const char* first = kFirstLines[game_.random().random(2) - 1];
    group_->newText(
        {.text = first, .x = cx, .y = cy - 52, .face = face, .size = 19, .color = {1, 0.88f, 0.54f, 1}});
    group_->newText({.text = "Quit " + app.title + " ?", .x = cx, .y = cy - 20, .face = face, .size = 17});

    auto rule = group_->newRect(cx, cy + 4, 240, 2);
    rule->fill = {0.95f, 0.92f, 0.83f, 0.6f};

    // Each answer stands on a plate; only the words take the touch.
    auto answer = [&](const char* text, const char* id, double x, double plateWidth) {
        auto plate = group_->newImage("skins/indent.png", plateWidth, 34);
        plate->x = x;
        plate->y = cy + 40;
        plate->alpha = 0.7;
        plate->rotation = 180;
        auto label = group_->newText({.text = text, .x = x, .y = cy + 40, .face = face, .size = 20});
        fields(*label).id = id;
        label->setTouchListener(listener_);
    };
    // The plates span cx - 125 to cx + 15 and cx + 30 to cx + 120, so both stay within the box,
    // which reaches 145 to either side.
    answer("Quit Please", "OK", cx - 55, 140);
    answer("NO", "CANCEL", cx + 75, 90);

    // The box stands above the screen's centre.
    group_->y = -50;
}

void exitdialog::out() {
    AppConfig& app = game_.get<gameconfig>().getAppConfig();
    app.modaled = false;
    app.modaledwindow.clear();
    free();
}

void exitdialog::onAnswer(engine::DisplayObject& answer) {
    game_.get<keysound>().select();
    const std::string id = fields(answer).id;
    if (id == "OK") {
        // The dialog stays up until the app has ended.
        engine_.requestExit();
    } else if (id == "CANCEL") {
        game_.get<gameconfig>().getAppConfig().modaled = false;
        out();
    }
}

}  // namespace wf
