/*
 * Shows one page of level tiles at a time and rebuilds the screen for each page turn. Two groups
 * share the work: page_ holds the tiles and slides, while fixed_ holds arrows, page dots and home
 * button and stays put. Controls store what they stand for as text in their touch fields, and
 * onControl turns that back into a call. Changes of page or screen run through leave(), which
 * shuts off touches, slides page_ out, frees both groups and then runs the given step; for an
 * arrow that step is show() again.
 */
#include "screens/levelchoose.hpp"

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "engine/platform/platform.hpp"
#include "level/level.hpp"
#include "screens/choosemain.hpp"
#include "screens/mainscreen.hpp"

namespace wf {
namespace {

constexpr const char* kName = "levelchoose";
const engine::Color kYellow{1, 0.92f, 0.2f, 1};
const engine::Color kMarkerRed{0.8f, 0.1f, 0.15f, 1};
constexpr double kSlideMs = 200;
constexpr double kTilePitch = 55;
constexpr double kTileSize = 53;
constexpr double kMarkerY = 388;
constexpr double kBottomY = 446;

// The touch fields keep numbers as text; a field that is not a number reads as 0.
int asNumber(const std::string& text) {
    // "12" gives 1, then 1 * 10 + 2 = 12; "1a" and the empty text give 0. Overflow is not guarded,
    // so this suits short numbers such as the levels and pages stored below.
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

levelchoose::levelchoose(Game& game) : game_(game), engine_(game.platform().engine()) {
    TouchStyle style{.grow = 1.2};
    // Tiles take the touch but keep their size.
    style.growOf = [](const engine::DisplayObject& control) {
        const ObjectFields* f = findFields(control);
        return f && f->type == "level" ? 1.0 : 1.2;
    };
    listener_ = touchPattern(
        engine_, std::move(style), [this] { return !touchable_; },
        [this](engine::DisplayObject& control) { onControl(control); });
}

std::string levelchoose::modeName(const std::string& levelmode) {
    if (levelmode == "1") return "RELAXED";
    if (levelmode == "2") return "EASY";
    if (levelmode == "3") return "MEDIUM";
    if (levelmode == "4") return "HARD";
    if (levelmode == "5") return "EXPERT";
    return "";
}

void levelchoose::free() {
    gameconfig& config = game_.get<gameconfig>();
    keys_.remove();
    // The groups go before the transitions here, so a slide still running is cut short with its group.
    config.groupClean(page_);
    config.groupClean(fixed_);
    transitions_.cancelAll();
    page_ = engine_.stage().newGroup();
    fixed_ = engine_.stage().newGroup();
    transitions_ = TransitionList();
    game_.get<ShownScreens>().remove(kName);
}

void levelchoose::prefetch(engine::Engine& engine) {
    static const std::string kImages[] = {"skins/menubacklevel.png", "skins/tunlocked2.png",
                                          "skins/tlocked.png",       "skins/rightarrow.png",
                                          "skins/homebtn2.png",      "skins/homebtn.png"};
    engine.prefetchTextures(kImages);
}

void levelchoose::show(const std::string& levelmode, int page, const std::string& direction) {
    free();
    game_.get<ShownScreens>().add(kName);
    keys_.install(engine_, [this] {
        game_.get<keysound>().select();
        choosemain::prefetch(engine_);
        leave("", [this] { game_.get<choosemain>().show(); });
    });

    buildTiles(levelmode, page);
    buildFixed(levelmode, page);

    // The page rests at -5, so its contents appear 5 to the left of their own numbers: the panel's
    // 165 shows at 160.
    page_->x = direction == "right" ? kScreenW : -kScreenW;
    slideTo(engine_, transitions_, page_, -5, kSlideMs);

    auto home = fixed_->newImage("skins/homebtn.png", 50, 50);
    home->x = kScreenW / 2;
    home->y = kBottomY;
    fields(*home).type = "home";
    home->setTouchListener(listener_);

    // Set while the page is still sliding in, so a tile can be tapped before it has come to rest.
    touchable_ = true;
    // The player picks a level from here.
    level::prefetch(engine_, boardScene());

    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.askShowInEndlevelChoose()) {
        if (engine::DisplayHandle tile = hooks.buildTile(*page_, kScreenW / 2 + 10, 433, listener_))
            game_.get<gameconfig>().popdot(transitions_, tile);
    }
}

void levelchoose::buildTiles(const std::string& levelmode, int page) {
    gameconfig& config = game_.get<gameconfig>();
    const LevelMenuStats stats = config.getGamelevels();
    const std::string face = config.getfont()[3];

    auto panel = page_->newImage("skins/menubacklevel.png", 310, 340);
    panel->x = 165;
    panel->y = 186;
    page_->newText(
        {.text = modeName(levelmode), .x = 165, .y = 55, .face = face, .size = 18, .color = kYellow});
    page_->newText(
        {.text = "Choose level box.", .x = 165, .y = 70, .face = face, .size = 11, .color = kYellow});

    // Page 2 starts at level 21. There k = 7 is level 28, in column 7 % 5 = 2 and row 7 / 5 = 1,
    // at x 164, y 158.
    const int first = (page - 1) * kTilesPerPage + 1;
    for (int k = 0; k < kTilesPerPage; ++k) {
        const int level = first + k;
        const double x = 54 + kTilePitch * (k % 5);
        const double y = 103 + kTilePitch * (k / 5);
        const LevelProgress progress = stats.progress(levelmode, level);
        // Everything but "T" counts as locked. Such a tile is a bare image with no listener, so it
        // cannot reach onControl.
        if (progress.unlocked != "T") {
            auto locked = page_->newImage("skins/tlocked.png", kTileSize, kTileSize);
            locked->x = x;
            locked->y = y;
            continue;
        }
        auto tile = page_->newGroup();
        tile->x = x;
        tile->y = y;
        tile->newImage("skins/tunlocked2.png", kTileSize, kTileSize);
        tile->newText({.text = std::to_string(level), .y = -6, .face = face, .size = 20});
        if (progress.score > 0) {
            auto score =
                tile->newText({.text = config.comma_value(progress.score), .y = 14, .face = face, .size = 9});
            score->alpha = 0.8;
        }
        ObjectFields& f = fields(*tile);
        f.type = "level";
        f.id = std::to_string(level);
        f.levelmode = levelmode;
        tile->setTouchListener(listener_);
    }
}

void levelchoose::buildFixed(const std::string& levelmode, int page) {
    const std::string face = game_.get<gameconfig>().getfont()[3];
    // The kind serves twice: leave() takes it for the way the old page goes, show() for the side
    // the new one comes from. With "left" the old page goes off to the right and the new one
    // enters from the left, so both move the same way.
    auto arrow = [&](const char* image, const char* kind, int to, double x) {
        auto a = fixed_->newImage(image, 46, 46);
        a->x = x;
        a->y = kBottomY;
        ObjectFields& f = fields(*a);
        f.type = "arrow";
        f.kind = kind;
        f.id = std::to_string(to);
        f.levelmode = levelmode;
        a->setTouchListener(listener_);
    };
    // An arrow that would lead outside 1 to kPages is not made; show() does not check the page
    // itself.
    if (page > 1) arrow("skins/homebtn2.png", "left", page - 1, 34);
    if (page < kPages) arrow("skins/rightarrow.png", "right", page + 1, kScreenW - 34);

    for (int dot = 1; dot <= kPages; ++dot) {
        // Dots stand at -18, 0 and 18 from the centre. The 2 is the middle of three pages and must
        // change with kPages.
        const double x = kScreenW / 2 + (dot - 2) * 18;
        auto circle = fixed_->newCircle(x, kMarkerY, 5);
        // On page 2 the first two dots are white and the third is red.
        circle->fill = dot <= page ? engine::Color{1, 1, 1, 1} : kMarkerRed;
        if (dot == page)
            fixed_->newText(
                {.text = std::to_string(page), .x = x, .y = kMarkerY - 15, .face = face, .size = 12});
    }
}

// Each kind but "left", the empty one too, sends the page off to the left.
void levelchoose::leave(const std::string& kind, std::function<void()> then) {
    touchable_ = false;
    slideTo(engine_, transitions_, page_, kind == "left" ? kScreenW : -kScreenW, kSlideMs,
            [this, then = std::move(then)] {
                if (page_) page_->x = 0;
                // Must come before then(), which may be show() of this same screen; a later free()
                // would clear away the page just built.
                free();
                then();
                touchable_ = true;
            });
}

void levelchoose::onControl(engine::DisplayObject& control) {
    // A copy, and the steps below capture their values from it, because the control is cleaned
    // away with its group before a step given to leave() runs.
    const ObjectFields f = fields(control);
    keysound& sound = game_.get<keysound>();
    if (f.type == "level") {
        sound.select();
        level::prefetch(engine_, boardScene());
        leave("", [this, mode = f.levelmode, number = asNumber(f.id)] {
            game_.get<level>().jumpstart(mode, number);
        });
    } else if (f.type == "arrow") {
        sound.select();
        leave(f.kind,
              [this, mode = f.levelmode, page = asNumber(f.id), kind = f.kind] { show(mode, page, kind); });
    } else if (f.type == "home") {
        sound.select();
        mainscreen::prefetchWayBack(engine_);
        leave("", [this] { game_.get<mainscreen>().show(); });
    } else if (f.id == "promote" || f.id == "closepromote") {
        sound.select();
        f.exec.run();
    }
}

}  // namespace wf
