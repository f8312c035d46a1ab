/*
 * Builds the hub screen, runs its taps and back key, and hands over to the mode chooser or to
 * overlays opened through the menu hooks. show() tears down whatever stands with free(), which
 * also makes the empty groups, and then build() fills them, so build() relies on free() having
 * run. Controls share one touch listener, and onControl() tells them apart by the type or id
 * stored in their object fields. A one-shot timer started in build() brings the promotion tile,
 * which joins the same group and listener. Leaving through Play slides the group away before
 * free() runs.
 */
#include "screens/mainscreen.hpp"

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "effects/scanim.hpp"
#include "engine/platform/platform.hpp"
#include "screens/choosemain.hpp"
#include "screens/exitdialog.hpp"

namespace wf {
namespace {

constexpr const char* kName = "mainscreen";
constexpr double kPlayY = 315;
constexpr double kPromotionDelayMs = 5000;
const engine::Color kEntryColour{1, 0.88f, 0.54f, 1};

// The three link controls of this screen: where each leads and what it says offline.
struct MainLink {
    const char* id;
    std::string AppConfig::*url;
    std::string AppConfig::*fallback;
    const char* offline;
};
// The ids must equal the ones build() puts on the controls, because onControl() finds the link by
// comparing them. A null fallback becomes an empty string when the link is opened.
const MainLink kLinks[] = {
    {"moregames", &AppConfig::otherappurl, nullptr, "Internet connectivity is required to see other Games"},
    {"fb", &AppConfig::fbpage, &AppConfig::fbpagebrowser,
     "Internet connectivity is required to go to App's FaceBook Page"},
    {"insta", &AppConfig::ipage, &AppConfig::ipagebrowser,
     "Internet connectivity is required to go to App's Instagram"},
};

}  // namespace

// Only the logo group and the listener are made here. The other groups come from free(), so they
// don't exist until the first show().
mainscreen::mainscreen(Game& game) : game_(game), engine_(game.platform().engine()) {
    logoGroup_ = engine_.stage().newGroup();
    listener_ = touchPattern(
        engine_, TouchStyle{}, [this] { return game_.get<gameconfig>().getAppConfig().modaled; },
        [this](engine::DisplayObject& control) { onControl(control); });
}

// The timer's callback captures this object, so it must not fire once the object is gone.
mainscreen::~mainscreen() {
    promotionTimer_.cancel();
}

// Movements are cancelled before the groups they act on are cleaned, and the two link groups go
// before group_, their parent. The new link groups are again children of the new group_, so
// sliding or cleaning group_ takes them along.
void mainscreen::free() {
    gameconfig& config = game_.get<gameconfig>();
    keys_.remove();
    transitions_.cancelAll();
    timers_.cancelAll();
    config.groupClean(fbGroup_);
    config.groupClean(instaGroup_);
    // Leaving before the tile was due means this visit shows neither the tile nor the new-version alert.
    promotionTimer_.cancel();
    promotionTimer_ = {};
    config.groupClean(group_);
    transitions_ = TransitionList();
    timers_ = TimerList();
    group_ = engine_.stage().newGroup();
    fbGroup_ = group_->newGroup();
    instaGroup_ = group_->newGroup();
    play_ = {};
    speakOn_ = speakOff_ = {};
    fading_.clear();
    game_.get<ShownScreens>().remove(kName);
}

void mainscreen::prefetch(engine::Engine& engine) {
    // The entries' candies were decoded at start-up, but their pixels went back while nothing drew them.
    static const std::string kImages[] = {
        "skins/btnplay.png",    "skins/fblike.png",     "skins/insta.png",
        "skins/exit.png",       "skins/speakon.png",    "skins/speakoff.png",
        "movingimg/candye.png", "movingimg/candya.png", "movingimg/candyc.png"};
    engine.prefetchTextures(kImages);
}

void mainscreen::prefetchWayBack(engine::Engine& engine) {
    prefetch(engine);
    scanim::prefetch(engine);
}

void mainscreen::show() {
    if (scanim* title = game_.find<scanim>()) title->resume();
    free();
    // Must follow free(), which takes the name off the list; the other way round the open screen
    // would be missing from it.
    game_.get<ShownScreens>().add(kName);
    build();
}

void mainscreen::build() {
    gameconfig& config = game_.get<gameconfig>();
    AppConfig& app = config.getAppConfig();
    config.setEnv();
    const ScreenOffsets offsets = config.getAdj();
    const FontList fonts = config.getfont();
    const std::string& face = fonts[3];

    promotionTimer_ = {};
    // With no overlay up, the back key opens the exit dialog; pressed again while that dialog is
    // up, it closes it. Over another overlay this handler does nothing.
    keys_.install(engine_, [this] {
        AppConfig& a = game_.get<gameconfig>().getAppConfig();
        if (!a.modaled)
            game_.get<exitdialog>().show();
        else if (a.modaledwindow == "exitbox")
            game_.get<exitdialog>().out();
    });

    play_ = group_->newImage("skins/btnplay.png", 90, 90);
    play_->x = kScreenW / 2;
    play_->y = kPlayY;
    fields(*play_).type = "menu";
    // The way on is stored on the button itself; leaveForModes() picks it up from there after the
    // slide.
    fields(*play_).exec = ActionObject([this] { game_.get<choosemain>().show(); });
    play_->setTouchListener(listener_);

    // A fetch already under way keeps going; a new one starts only when the network answers.
    PromotionConfig& promotions = app.promotions;
    // The flag drops to "F" even when the network then fails to answer, so a promotion held from
    // an earlier fetch does not pass the tile's gate until a new fetch succeeds.
    if (promotions.initiating == "F") {
        promotions.gotpromotion = "F";
        if (config.testNetworkConnection()) game_.get<MenuHooks>().callInitiate();
    }
    // The timer does not wait for the fetch. The promotion file alone may take up to 10 seconds,
    // so an answer arriving after 5 is too late for this visit's tile and alert.
    promotionTimer_ =
        engine_.timer(kPromotionDelayMs, 1, [this](engine::TimerEvent&) { onPromotionTimer(); });

    // The music comes back on here even when the player switched it off for the levels.
    game_.get<keysound>().ambienceOn();

    // Id and listener sit on the group, so icon and caption act as one control.
    auto linkGroup = [&](engine::Group& g, const char* id, const char* icon, const char* caption, double x) {
        g.x = x + offsets.dot_x;
        g.y = 30;
        g.newImage(icon, 34, 34);
        g.newText({.text = caption, .y = 27, .face = face, .size = 11, .color = kEntryColour});
        fields(g).id = id;
        g.setTouchListener(listener_);
    };
    linkGroup(*fbGroup_, "fb", "skins/fblike.png", "Like us!", 290);
    linkGroup(*instaGroup_, "insta", "skins/insta.png", "Follow us!", 244);

    logoGroup_->xScale = logoGroup_->yScale = 1;
    logoGroup_->alpha = 1;
    if (scanim* title = game_.find<scanim>()) title->popTitleLogo("down");

    // A text entry with its candy icon just left of it; only the text takes touches.
    auto entry = [&](const char* id, const char* text, double x, double y, double size, const char* icon) {
        auto label = group_->newText(
            {.text = text, .x = x, .y = y, .face = face, .size = size, .color = kEntryColour});
        fields(*label).id = id;
        label->setTouchListener(listener_);
        auto candy = group_->newImage(icon, 24, 24);
        // For a label 120 wide at x 172 the candy's centre lands at 172 - 60 - 16 = 96. Half its
        // width is 12, which leaves a gap of 4 before the text.
        candy->x = x - label->width() / 2 - 16;
        candy->y = y;
        return std::pair{label, candy};
    };
    auto [howto, howtoIcon] = entry("howto", "How to Play", 172, 392, 22, "movingimg/candye.png");
    auto [about, aboutIcon] = entry("about", "About", 62 + offsets.menu_x, 446, 20, "movingimg/candya.png");
    auto [more, moreIcon] =
        entry("moregames", "More Apps by this developer", 212, 446, 13, "movingimg/candyc.png");
    // Hidden rather than left out, so both handles stay valid for the fade list below.
    more->isVisible = moreIcon->isVisible = app.showotherapp == "T";

    auto exit = group_->newImage("skins/exit.png", 36, 36);
    exit->x = 26 + offsets.menu_x;
    exit->y = 28;
    fields(*exit).id = "exit";
    exit->setTouchListener(listener_);

    auto speaker = [&](const char* path) {
        auto image = group_->newImage(path, 36, 36);
        image->x = 72 + offsets.menu_x;
        image->y = 28;
        fields(*image).id = "speaker";
        image->setTouchListener(listener_);
        return image;
    };
    // Both pictures lie on the same spot under the same id, and one is visible at a time.
    speakOn_ = speaker("skins/speakon.png");
    speakOff_ = speaker("skins/speakoff.png");
    speakOn_->isVisible = app.soundstate == "on";
    speakOff_->isVisible = !speakOn_->isVisible;

    fading_ = {fbGroup_,  instaGroup_, howto,    about,     more, howtoIcon,
               aboutIcon, moreIcon,    speakOn_, speakOff_, exit};
    fadeIn();
}

void mainscreen::fadeIn() {
    play_->xScale = play_->yScale = 0.01;
    for (const engine::DisplayHandle& object : fading_)
        if (object) object->alpha = 0.01;
    for (const engine::DisplayHandle& object : fading_) {
        if (!object) continue;
        engine::TransitionParams appear;
        appear.alpha = 1;
        appear.time = 1000;
        transitions_.add(engine_.transitionTo(object, std::move(appear)));
    }
    game_.get<gameconfig>().popdot(transitions_, play_);
}

// The tile arrives at scale 0.01 and popdot brings it up. An empty handle, for instance when the
// picture file is gone, leaves Play in the centre. The version check runs whether or not a tile
// was shown.
void mainscreen::onPromotionTimer() {
    promotionTimer_ = {};
    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.askShowInMainScreen()) {
        engine::DisplayHandle tile = hooks.buildTile(*group_, 100, kPlayY, listener_);
        if (tile) {
            game_.get<gameconfig>().popdot(transitions_, tile);
            // Tile and Play stand side by side.
            slideTo(engine_, transitions_, play_, kScreenW / 2 + 100, 500);
        }
    }
    hooks.callVersionUpdate();
}

void mainscreen::leaveForModes() {
    choosemain::prefetch(engine_);
    slideTo(engine_, transitions_, group_, -480, 400, [this] {
        // Copied out before free(), which empties play_ and cleans the button holding the action.
        // Running it last means this screen is already closed when the chooser opens.
        ActionObject next = play_ ? fields(*play_).exec : ActionObject();
        free();
        next.run();
    });
    if (scanim* title = game_.find<scanim>()) title->popTitleLogo("up");
}

void mainscreen::onControl(engine::DisplayObject& control) {
    keysound& sound = game_.get<keysound>();
    sound.select();
    ObjectFields& f = fields(control);
    if (f.type == "menu") {
        // The first tap leaves; a second one during the slide only clicks.
        f.type.clear();
        leaveForModes();
        return;
    }
    const std::string id = f.id;
    if (id == "howto") {
        sound.plank();
        game_.get<MenuHooks>().openHowto();
    } else if (id == "about") {
        sound.plank();
        game_.get<MenuHooks>().openAbout();
    } else if (id == "speaker") {
        // The icons follow the state mute() returns instead of being toggled on their own.
        const bool on = sound.mute() == "on";
        if (speakOn_) speakOn_->isVisible = on;
        if (speakOff_) speakOff_->isVisible = !on;
    } else if (id == "exit") {
        game_.get<exitdialog>().show();
    } else if (id == "promote") {
        const ActionObject action = f.exec;
        action.run();
    } else if (id == "closepromote") {
        slideTo(engine_, transitions_, play_, kScreenW / 2, 500);
        // The action cleans the tile that this control belongs to, so a copy is run rather than
        // the one stored in its fields. Play has already been sent back to the centre.
        const ActionObject action = f.exec;
        action.run();
    } else {
        const AppConfig& app = game_.get<gameconfig>().getAppConfig();
        // An id that is not in the table opens nothing.
        for (const MainLink& link : kLinks) {
            if (id != link.id) continue;
            openExternalLink(game_, {.url = app.*link.url,
                                     .fallback = link.fallback ? app.*link.fallback : std::string(),
                                     .offline = link.offline});
        }
    }
}

}  // namespace wf
