/*
 * Shows a modal panel with the app's title, version, maker and support line, and opens the link
 * behind the control that is tapped. display() builds the panel into one group and gives its
 * controls a shared touch listener, which leads to onControl(). There the `id` stored on the
 * control decides between closing, running a tile's action and looking up a link. close() slides
 * the group away and calls free() when the slide ends. The `modaled` flag is set by display() and
 * cleared by the two closing paths, not by free().
 */
#include "screens/about.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

constexpr const char* kName = "about";
const engine::Color kTitleColour{1, 0.92f, 0.2f, 1};

// The group stands at the content's origin: everything is placed in screen coordinates.
constexpr double kCentreX = kScreenW / 2;
// Measured from the panel's top, the title is at 46, the maker at 71, the slogan at 87, the plated
// lines at 121, 157, 193 and 227, and the icons at 364. Each offset builds on an earlier one, so
// moving the title shifts the slogan and the lines with it.
constexpr double kPanelW = 300, kPanelH = 400;
constexpr double kPanelTop = (kScreenH - kPanelH) / 2;
constexpr double kTitleY = kPanelTop + 46;
constexpr double kMakerY = kTitleY + 25;
constexpr double kSloganY = kMakerY + 16;
// The four plated lines, from the top.
constexpr double kLineY[] = {kSloganY + 34, kSloganY + 70, kSloganY + 106, kSloganY + 140};
// Ten less than the plates' width of 260, which leaves 5 at each end.
constexpr double kLineBox = 250;
constexpr double kIconsY = kPanelTop + kPanelH - 36;
// Halfway between the last line and the icons: (227 + 364) / 2, or 295.5 below the panel's top.
constexpr double kPromotionY = (kLineY[3] + kIconsY) / 2;
constexpr double kCloseMs = 200;

// The panel's link controls: where each leads and what it says offline. The web page is opened lower-cased.
struct AboutLink {
    // Must equal the `id` that display() puts on the control; a control whose id has no entry here
    // opens nothing.
    const char* id;
    // A pointer to a member, not a value: the address is read from the configuration when the
    // control is tapped.
    std::string AppConfig::*url;
    // Null where the link has no second address; onControl() then passes an empty string.
    std::string AppConfig::*fallback;
    const char* offline;
    bool rating;
};
const AboutLink kLinks[] = {
    {"website", &AppConfig::url, nullptr, "Internet connectivity is required to go to App's Website", false},
    {"otherapp", &AppConfig::otherappurl, nullptr, "Internet connectivity is required to see Quendrix' Apps",
     false},
    {"rate", &AppConfig::rateurl, nullptr, "Internet connectivity is required to Rate and Review App", true},
    {"fb", &AppConfig::fbpage, &AppConfig::fbpagebrowser,
     "Internet connectivity is required to go to App's FaceBook Page", false},
    {"insta", &AppConfig::ipage, &AppConfig::ipagebrowser,
     "Internet connectivity is required to go to App's Instagram", false},
    {"twit", &AppConfig::tpage, nullptr, "Internet connectivity is required to go to App's Twitter Page",
     false},
};

// Works on its own copy, so the configured address keeps its case. The unsigned char parameter
// matters because std::tolower is undefined for negative values, which plain char can give for
// bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

about::about(Game& game) : game_(game), engine_(game.platform().engine()) {
    // An empty group exists from the start, so the free() that opens display() has one to clean
    // even on the first showing.
    group_ = engine_.overlay().newGroup();
    // The controls grow but do not hold the touch: a finger lifted over another control acts on that one.
    listener_ = touchPattern(engine_, TouchStyle{.takeFocus = false}, nullptr,
                             [this](engine::DisplayObject& control) { onControl(control); });
}

// The slide's completion callback captures `this`, so it must not outlive the screen.
about::~about() {
    transitions_.cancelAll();
}

// Returns the screen to its state before display(): a new empty group, no backdrop and a fresh
// transition list. It leaves `modaled` alone, so a caller that takes the panel away must clear the
// flag itself.
void about::free() {
    keys_.remove();
    game_.get<gameconfig>().groupClean(group_);
    group_ = engine_.overlay().newGroup();
    transitions_.cancelAll();
    transitions_ = TransitionList();
    backdrop_ = {};
    game_.get<ShownScreens>().remove(kName);
}

void about::display() {
    // Clearing first means that a second display() replaces the panel instead of stacking another
    // on it.
    free();
    // This path drops the panel at once, without the slide that close() plays.
    keys_.install(engine_, [this] {
        game_.get<gameconfig>().getAppConfig().modaled = false;
        free();
    });
    game_.get<ShownScreens>().add(kName);

    gameconfig& config = game_.get<gameconfig>();
    AppConfig& app = config.getAppConfig();
    const FontList fonts = config.getfont();
    const std::string& face = fonts[3];
    engine::Group& g = *group_;

    // Added first so that it lies behind the panel. It starts almost clear, and the transition
    // further down darkens it to 0.8 within half a second.
    auto backdrop = g.newRect(kCentreX, kScreenH / 2, 500, 680);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.01;
    backdrop_ = backdrop;
    auto panel = g.newImage("skins/optionsback.png", kPanelW, kPanelH);
    panel->x = kCentreX;
    panel->y = kScreenH / 2;
    app.modaled = true;

    auto text = [&](const std::string& line, double y, double size, const std::string& textFace,
                    engine::Color colour = {1, 1, 1, 1}) {
        return g.newEmbossedText({.text = line,
                                  .x = kCentreX,
                                  .y = y,
                                  .face = textFace,
                                  .size = size,
                                  .width = kLineBox,
                                  .align = engine::TextAlign::Center,
                                  .color = colour});
    };
    auto plate = [&](double y, bool turned) {
        auto image = g.newImage("skins/indent.png", 260, 22);
        image->x = kCentreX;
        image->y = y;
        image->alpha = 0.7;
        if (turned) image->rotation = 180;
    };

    text(app.title + " v" + app.appversion, kTitleY, 25, face, kTitleColour);
    text(app.company, kMakerY, 12, face);
    text("Exercise your brain!", kSloganY, 12, face);

    // Each plate is created before its text, so the text lies on top.
    plate(kLineY[0], true);
    auto website = text("Dev Page : " + app.url, kLineY[0], 15, face);
    fields(*website).id = "website";
    plate(kLineY[1], true);
    auto otherapp = text("Check out other challenging Puzzles Apps by Quendrix", kLineY[1], 15, face);
    fields(*otherapp).id = "otherapp";
    // Only the exact string "T" shows the line; an empty value or "t" hides it. The plate beneath
    // stays in either case.
    otherapp->isVisible = app.showotherapp == "T";
    plate(kLineY[2], true);
    auto rate = text("Review and rate " + app.title, kLineY[2], 16, face);
    fields(*rate).id = "rate";
    rate->isVisible = app.showratelink == "T";
    plate(kLineY[3], false);
    text("Support : " + app.email, kLineY[3], 16, fonts[2]);

    auto icon = [&](const char* path, const char* id, double x, double w, double h) {
        auto image = g.newImage(path, w, h);
        image->x = x;
        image->y = kIconsY;
        fields(*image).id = id;
        return image;
    };
    auto insta = icon("skins/insta.png", "insta", kCentreX - 75, 30, 30);
    auto fb = icon("skins/fblike.png", "fb", kCentreX - 35, 30, 30);
    auto twit = icon("skins/twit.png", "twit", kCentreX + 5, 30, 30);
    // Shares the id of the text line above, so both lead to the same entry of `kLinks`.
    auto logo = icon("skins/quendrix2.png", "website", kCentreX + 60, 50, 30);

    auto close = g.newImage("skins/exit.png", 25, 27);
    close->x = kCentreX + kPanelW / 2 - 16;
    close->y = kPanelTop + 14;
    fields(*close).id = "mainmenu";

    engine::TransitionParams dim;
    dim.alpha = 0.8;
    dim.time = 500;
    // Kept in `transitions_` so that free() and the destructor can cancel it midway.
    transitions_.add(engine_.transitionTo(backdrop_, std::move(dim)));
    config.popdown(transitions_, group_);

    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.askShowInEndlevelChoose()) {
        // The tile is given the same listener, so its taps also arrive in onControl(). An empty
        // handle means there is no tile to pop in.
        if (engine::DisplayHandle tile = hooks.buildTile(g, kCentreX, kPromotionY, listener_))
            config.popdot(transitions_, tile);
    }

    const std::vector<engine::DisplayHandle> controls = {rate,    otherapp, fb,    twit,
                                                         website, logo,     close, insta};
    for (const engine::DisplayHandle& control : controls)
        control->setTouchListener(listener_);
}

void about::close() {
    // The backdrop belongs to the group and would otherwise travel up with the panel. free()
    // empties the handle, hence the test.
    if (backdrop_) backdrop_->isVisible = false;
    engine::TransitionParams away;
    away.y = -600;
    away.time = kCloseMs;
    // Freeing waits for the end of the slide because the group has to exist while it moves; until
    // then `modaled` stays true.
    away.onComplete = [this](engine::DisplayHandle) {
        game_.get<gameconfig>().getAppConfig().modaled = false;
        free();
    };
    transitions_.add(engine_.transitionTo(group_, std::move(away)));
}

void about::onControl(engine::DisplayObject& control) {
    game_.get<keysound>().select();
    // A copy, so the fields stay valid even if the action run below removes the control.
    const ObjectFields f = fields(control);
    if (f.id == "mainmenu") {
        close();
    } else if (f.id == "promote" || f.id == "closepromote") {
        f.exec.run();
    } else {
        const AppConfig& app = game_.get<gameconfig>().getAppConfig();
        for (const AboutLink& link : kLinks) {
            if (f.id != link.id) continue;
            const std::string& url = app.*link.url;
            // For "fb" this passes `fbpage` with `fbpagebrowser` as the fallback. Only the
            // website's address is lower-cased; the others go out as configured.
            openExternalLink(game_, {.url = f.id == "website" ? lowerCase(url) : url,
                                     .fallback = link.fallback ? app.*link.fallback : std::string(),
                                     .offline = link.offline,
                                     .rating = link.rating});
        }
    }
}

}  // namespace wf
