/*
 * Runs the options panel over a level being played. show() keeps a pointer to the board, stops its
 * clock, marks its status and builds the panel; onControl then flips a setting, opens a link or
 * closes the panel. Closing goes one of two ways, both starting with the panel flying up: resume()
 * sets the level going again, while leave() also slides the level's groups away and runs an action
 * after a wait. closing_ keeps touches out from that moment until free() or a new show() clears
 * it. installMenus() joins the screens to the hooks that open them.
 */
#include "screens/leveloptions.hpp"

#include <utility>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/screenframe.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "engine/platform/platform.hpp"
#include "level/level.hpp"
#include "level/levelexits.hpp"
#include "screens/about.hpp"
#include "screens/choosemain.hpp"
#include "screens/howto.hpp"
#include "screens/mainscreen.hpp"

namespace wf {
namespace {

constexpr const char* kName = "leveloptions";

// The panel group stands at the screen's centre; everything in it is placed from there.
constexpr double kPanelW = 290, kPanelH = 400;
// The five rows stand at y -80, -30, 20, 70 and 120; buttons 45 high leave 5 between them.
constexpr double kFirstRowY = -80, kRowPitch = 50;
constexpr double kButtonX = -94, kButtonSize = 45;
constexpr double kLeftLabelX = -38, kLeftLabelW = 66;
constexpr double kSwitchX = 24, kSwitchSize = 40;
constexpr double kRightLabelX = 82, kRightLabelW = 70;
constexpr double kLabelSize = 12;
constexpr double kLinkY[] = {-152, -124};
constexpr double kLinkSize = 10;
constexpr double kPromotionY = 200;
constexpr double kFlyUpY = -500, kFlyUpMs = 300;
// The wait counts from the start of the slides and must outlast them, or the panel would be freed
// in mid-slide. From tap to action a way out takes 300 + 500 = 800 ms.
constexpr double kSlideAwayX = -500, kSlideAwayMs = 300, kLeaveWaitMs = 500;

// A switch: its `id`, its two images and the label beside it.
struct SwitchLook {
    const char* id;
    const char* on;
    const char* off;
    const char* label;
};
// Indexed by Switch as well as by row, so the order must match that enumeration. onControl
// compares the ids.
constexpr SwitchLook kSwitchLooks[] = {
    {"speaker", "skins/speakon.png", "skins/speakoff.png", "All Sound\non/off"},
    {"ambience", "skins/speakon.png", "skins/speakoff.png", "Music on/off\nwhile playing"},
    {"banner", "skins/speakon.png", "skins/speakoff.png", "Banners on/off"},
    {"hint", "skins/lighton.png", "skins/lightoff.png", "Auto Hints\non/off"},
};

// The buttons down the left side, one a row from the top.
struct RowButton {
    const char* id;
    const char* image;
    const char* label;
    bool isbutton;
};
// build() counts five rows by number, so an added button needs that count raised. "fb" and "insta"
// have no branch of their own in onControl; they are found in kLinks by id.
constexpr RowButton kRowButtons[] = {
    {"home", "skins/homebtn.png", "Home Screen", true},
    {"level", "skins/btnlevel.png", "Level Screen", true},
    {"restart", "skins/btnrestart.png", "Restart\nlevel", true},
    {"fb", "skins/fblike.png", "\"Like\" to get Quendrix News.", true},
    {"insta", "skins/insta.png", "\"Follow\" us in Instagram.", false},
};

// The panel's link controls: where each leads and what it says offline.
struct PanelLink {
    const char* id;
    // A pointer to a member, so the address is read from the configuration when the link is
    // tapped, not when this table is made.
    std::string AppConfig::*url;
    std::string AppConfig::*fallback;
    const char* offline;
    bool rating;
};
const PanelLink kLinks[] = {
    {"otherapp", &AppConfig::otherappurl, nullptr, "Internet connectivity is required to see Quendrix' Apps",
     false},
    {"rate", &AppConfig::rateurl, nullptr, "Internet connectivity is required to Rate and Review App", true},
    {"fb", &AppConfig::fbpage, &AppConfig::fbpagebrowser,
     "Internet connectivity is required to Like Quendrix' FB Page", false},
    {"insta", &AppConfig::ipage, &AppConfig::ipagebrowser,
     "Internet connectivity is required to go to Quendrix's Instagram", false},
};

}  // namespace

leveloptions::leveloptions(Game& game) : game_(game), engine_(game.platform().engine()) {
    group_ = engine_.overlay().newGroup();
    // The guard reads closing_ at the touch, so a second tap during the fly-up cannot start
    // another way out.
    listener_ = touchPattern(
        engine_, TouchStyle{}, [this] { return closing_; },
        [this](engine::DisplayObject& control) { onControl(control); });
}

// The wait and the transitions call back into this object, so they must end with it.
leveloptions::~leveloptions() {
    leaveTimer_.cancel();
    transitions_.cancelAll();
}

void leveloptions::free() {
    // Its own wait clears the handle before it frees the panel; any other `free` drops a way out not yet
    // taken.
    leaveTimer_.cancel();
    leaveTimer_ = {};
    transitions_.cancelAll();
    timers_.cancelAll();
    if (group_) {
        for (const auto& child : group_->children()) {
            ObjectFields* f = findFields(*child);
            if (f && f->isbutton) child->clearTouchListener();
        }
    }
    game_.get<gameconfig>().groupClean(group_);
    transitions_ = TransitionList();
    timers_ = TimerList();
    group_ = engine_.overlay().newGroup();
    backdrop_ = {};
    switches_ = {};
    // board_ and settings_ are not reset here, because resume() reads both right after calling
    // this.
    closing_ = false;
    game_.get<ShownScreens>().remove(kName);
}

// Stores the address of the board, so the level must outlive the panel and any way out still
// waiting. The status "options" set here is what resume() checks before it lets play go on.
void leveloptions::show(level& board) {
    board_ = &board;
    board.pausetime();
    settings_ = board.settingsbutton();
    board.getlevelstatus().status = "options";
    if (settings_) settings_->alpha = 0.5;

    // Only the group is made anew: a flow still running keeps its transitions.
    game_.get<gameconfig>().groupClean(group_);
    group_ = engine_.overlay().newGroup();
    switches_ = {};
    closing_ = false;
    game_.get<ShownScreens>().add(kName);
    build();
}

void leveloptions::build() {
    gameconfig& config = game_.get<gameconfig>();
    const AppConfig& app = config.getAppConfig();
    const std::string face = config.getfont()[3];
    engine::Group& panel = *group_;

    // Made first, so that the panel and its controls lie above it. It starts almost clear and is
    // dimmed to 0.8 at the end of build().
    auto backdrop = panel.newRect(0, 0, 500, 680);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.01;
    // Every touch that no control of the panel takes ends here: nothing under the panel (the objective
    // panel's play button, the pieces of the board) may act while it is open.
    backdrop->setTouchListener([](engine::TouchEvent&) { return true; });
    backdrop_ = backdrop;
    panel.newImage("skins/optionsback.png", kPanelW, kPanelH);
    panel.x = kScreenW / 2;
    panel.y = kScreenH / 2;

    auto resume = panel.newImage("skins/exit.png", 30, 32);
    resume->x = kPanelW / 2 - 18;
    resume->y = -kPanelH / 2 + 18;
    fields(*resume).id = "resume";
    resume->setTouchListener(listener_);

    // The two text links stand on plates that stay when their texts are hidden.
    auto textLink = [&](const char* id, const std::string& text, double y, bool shown) {
        auto plate = panel.newImage("skins/indent.png", 236, 22);
        plate->y = y;
        plate->alpha = 0.7;
        plate->rotation = 180;
        auto link = panel.newEmbossedText({.text = text,
                                           .y = y,
                                           .face = face,
                                           .size = kLinkSize,
                                           .width = 230,
                                           .align = engine::TextAlign::Center});
        fields(*link).id = id;
        // Both callers pass a comparison with "T", so any other setting, the empty one too, hides
        // the link.
        link->isVisible = shown;
        link->setTouchListener(listener_);
    };
    textLink("otherapp", "Check out other challenging Puzzles Apps by Quendrix", kLinkY[0],
             app.showotherapp == "T");
    textLink("rate", "* Review and rate " + app.title + " *", kLinkY[1], app.showratelink == "T");

    auto label = [&](const char* text, double x, double y, double width) {
        panel.newEmbossedText({.text = text,
                               .x = x,
                               .y = y,
                               .face = face,
                               .size = kLabelSize,
                               .width = width,
                               .align = engine::TextAlign::Center});
    };
    for (int row = 0; row < 5; ++row) {
        const double y = kFirstRowY + kRowPitch * row;
        const RowButton& b = kRowButtons[row];
        auto button = panel.newImage(b.image, kButtonSize, kButtonSize);
        button->x = kButtonX;
        button->y = y;
        ObjectFields& f = fields(*button);
        f.id = b.id;
        f.isbutton = b.isbutton;
        button->setTouchListener(listener_);
        label(b.label, kLeftLabelX, y, kLeftLabelW);
        // The row number is used as the Switch value, so the switches fill the rows from the top;
        // a row past the last switch has only its button.
        if (row < kSwitches) {
            buildSwitch(static_cast<Switch>(row), kSwitchX, y);
            label(kSwitchLooks[row].label, kRightLabelX, y, kRightLabelW);
        }
    }
    // buildSwitch() hides neither image, so each switch needs this call to settle which one shows.
    showSwitch(kSound, app.soundstate);
    showSwitch(kMusic, app.musicstate);
    showSwitch(kBanner, app.bannerstate);
    showSwitch(kHint, app.hintstate);

    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.askShowInEndlevelChoose()) {
        if (engine::DisplayHandle tile = hooks.buildTile(panel, 0, kPromotionY, listener_))
            config.popdot(transitions_, tile);
    }

    engine::TransitionParams dim;
    dim.alpha = 0.8;
    dim.time = 500;
    transitions_.add(engine_.transitionTo(backdrop_, std::move(dim)));
    config.popdown(transitions_, group_);
}

// Both images lie at the same spot and carry the same id, so a tap leads to the same toggle
// whichever is showing.
void leveloptions::buildSwitch(Switch which, double x, double y) {
    const SwitchLook& look = kSwitchLooks[which];
    for (int side = 0; side < 2; ++side) {
        auto image = group_->newImage(side == 0 ? look.on : look.off, kSwitchSize, kSwitchSize);
        image->x = x;
        image->y = y;
        ObjectFields& f = fields(*image);
        f.id = look.id;
        f.isbutton = true;
        image->setTouchListener(listener_);
        switches_[which][side] = image;
    }
}

// Exactly "on" shows the first image and every other text the second, so the two are not shown
// together.
void leveloptions::showSwitch(Switch which, const std::string& state) {
    auto& [on, off] = switches_[which];
    if (on) on->isVisible = state == "on";
    if (off) off->isVisible = state != "on";
}

void leveloptions::onControl(engine::DisplayObject& control) {
    const ObjectFields f = fields(control);
    keysound& sound = game_.get<keysound>();
    if (f.id == "resume") {
        sound.select();
        resume();
    } else if (f.id == "home") {
        sound.select();
        mainscreen::prefetchWayBack(engine_);
        // Binds the level itself, not board_, so the action keeps to this level even if board_ is
        // set to another one during the wait. The board is freed before the next screen opens.
        leave(ActionObject([this, &board = *board_] {
            board.free();
            game_.get<mainscreen>().show();
        }));
    } else if (f.id == "level") {
        sound.select();
        choosemain::prefetch(engine_);
        leave(ActionObject([this, &board = *board_] {
            board.free();
            game_.get<choosemain>().show();
        }));
    } else if (f.id == "restart") {
        sound.select();
        // Mode and number are read when the wait ends, as they stand then.
        leave(ActionObject([&board = *board_] {
            const LevelStatus& status = board.getlevelstatus();
            // Mode and number are copied out first, since status refers into the board that
            // jumpstart() is about to start anew.
            const std::string mode = status.levelmode;
            const int number = status.levelid;
            board.jumpstart(mode, number);
        }));
    } else if (f.id == "speaker") {
        // The text each toggle returns goes straight to the images; the panel keeps no setting of
        // its own.
        showSwitch(kSound, sound.mute());
    } else if (f.id == "ambience") {
        showSwitch(kMusic, sound.muteMusic());
    } else if (f.id == "banner") {
        showSwitch(kBanner, sound.bannermute());
    } else if (f.id == "hint") {
        showSwitch(kHint, sound.hintmute());
    } else if (f.id == "promote" || f.id == "closepromote") {
        f.exec.run();
    } else {
        // The link ids arrive here. An id that matches no entry does nothing, and a link without a
        // fallback passes an empty text in its place.
        const AppConfig& app = game_.get<gameconfig>().getAppConfig();
        for (const PanelLink& link : kLinks) {
            if (f.id != link.id) continue;
            openExternalLink(game_, {.url = app.*link.url,
                                     .fallback = link.fallback ? app.*link.fallback : std::string(),
                                     .offline = link.offline,
                                     .rating = link.rating});
        }
    }
}

// Clock and status change only in the completion, 300 ms after the tap, so the level does not run
// on beneath a panel still flying up.
void leveloptions::resume() {
    closing_ = true;
    // The backdrop belongs to the group and would fly up with it; hidden first, it uncovers the
    // board at once.
    if (backdrop_) backdrop_->isVisible = false;
    engine::TransitionParams up;
    up.y = kFlyUpY;
    up.time = kFlyUpMs;
    up.onComplete = [this](engine::DisplayHandle) {
        free();
        if (settings_) settings_->alpha = 1;
        level& board = *board_;
        // A level that ended while the panel was open (a goal check still runs underneath) stays ended.
        if (board.getlevelstatus().status != "options") return;
        board.getlevelstatus().status = "playing";
        board.resumetime();
    };
    transitions_.add(engine_.transitionTo(group_, std::move(up)));
}

// Unlike resume(), this leaves the status at "options" and the clock stopped; the action decides
// what becomes of the board. The panel flies up first, then the panel and the level's groups slide
// left together while the wait runs.
void leveloptions::leave(ActionObject action) {
    closing_ = true;
    if (backdrop_) backdrop_->isVisible = false;
    engine::TransitionParams up;
    up.y = kFlyUpY;
    up.time = kFlyUpMs;
    up.onComplete = [this, action = std::move(action)](engine::DisplayHandle) {
        // Asked for after the fly-up, so these are the groups as they stand then. The list may be
        // empty, its first handle may be dead and that group may have no child, hence the checks.
        const std::vector<engine::Handle<engine::Group>> groups = board_->getlevelgroups();
        if (!groups.empty() && groups.front()) {
            if (engine::DisplayHandle dimming = groups.front()->child(1)) dimming->isVisible = false;
        }
        slideTo(engine_, transitions_, group_, kSlideAwayX, kSlideAwayMs);
        for (const engine::Handle<engine::Group>& g : groups)
            slideTo(engine_, transitions_, g, kSlideAwayX, kSlideAwayMs);
        // The timer takes its own copy of the action, so it does not depend on the completion that
        // started it.
        leaveTimer_ = engine_.timer(kLeaveWaitMs, 1, [this, action](engine::TimerEvent&) {
            leaveTimer_ = {};
            free();
            // Comes after free(), so the panel is closed when the action starts a level or opens
            // another screen.
            action.run();
        });
    };
    transitions_.add(engine_.transitionTo(group_, std::move(up)));
}

// Each hook looks its screen up when it is called, so nothing opens here. The hooks hold the game
// or its engine by reference, and both must outlive them.
void installMenus(Game& game) {
    MenuHooks& hooks = game.get<MenuHooks>();
    hooks.howto = [&game] { game.get<howto>().show(); };
    hooks.about = [&game] { game.get<about>().display(); };
    LevelExits& exits = game.get<LevelExits>();
    exits.options = [&game](level& board) { game.get<leveloptions>().show(board); };
    exits.modechooser = [&game] { game.get<choosemain>().show(); };
    exits.mainscreen = [&game] { game.get<mainscreen>().show(); };
    engine::Engine& engine = game.platform().engine();
    exits.modechooserAhead = [&engine] { choosemain::prefetch(engine); };
    exits.mainscreenAhead = [&engine] { mainscreen::prefetchWayBack(engine); };
}

}  // namespace wf
