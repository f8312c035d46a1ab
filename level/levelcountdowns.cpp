// The board's three countdowns: the dynamite that turns its candy into an obstacle, the pest that eats a
// cell each time its countdown runs out and hops on, and the crawler that slimes candies around it. Each
// runs on a repeating timer of its piece (`bombtimer`, `pesttimer`, `crawltimer`), which the cleanup of the
// piece cancels; `runobstacletimers` pauses and resumes them all. The rules they read (open cells, start
// values, the blink) live in countdownrules.cpp.
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "effects/timedtransition.hpp"
#include "engine/core/engine.hpp"
#include "level/boardpiece.hpp"
#include "level/countdownlook.hpp"
#include "level/countdownrules.hpp"
#include "level/level.hpp"

namespace wf {

namespace {

// The pest's fill takes the colour of the candy it sits on, as our candy art paints that kind: the pumpkin,
// the grape drop, the slime bean, the marshmallow ghost, the heart and the candy corn.
engine::Color fillcolour(char kind) {
    switch (kind) {
        case 'a':
            return {1.0f, 0.478f, 0.102f, 1};
        case 'b':
            return {0.541f, 0.247f, 0.82f, 1};
        case 'c':
            return {0.498f, 0.863f, 0.227f, 1};
        case 'd':
            return {0.957f, 0.945f, 0.918f, 1};
        case 'e':
            return {0.784f, 0.063f, 0.18f, 1};
        case 'f':
        default:
            return {1.0f, 0.824f, 0.247f, 1};
    }
}

bool levelover(const std::string& status) {
    return status == "encore" || status == "gameover" || status == "completed";
}

}  // namespace

// ---- Shared by the three

std::vector<int> level::opencells() const {
    // On a level with cats the floor of every column is where they leave: no creature may take it.
    const std::vector<int> none;
    const std::vector<int>& floor =
        currentlevel_.record && !currentlevel_.record->ing.empty() ? boardconfig_.bottom : none;
    std::vector<int> open;
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        auto piece = pieceAt(cell);
        if (!piece) continue;
        const ObjectFields* f = findFields(*piece);
        const bool dynamite = f && f->bombtimer.running();
        if (isopencell(cells_[cell], dynamite, floor)) open.push_back(cell);
    }
    return open;
}

void level::runpiecetimer(engine::DisplayObject& piece, engine::TimerHandle& timer, bool on) {
    if (!timer.running()) return;
    // While the options panel holds the countdowns, nothing but its own resume lets them go on.
    if (on && timepaused_) return;
    PieceFields& p = piecefields(piece);
    if (on && p.ispaused) {
        timer.resume();
        p.ispaused = false;
    } else if (!on && !p.ispaused) {
        timer.pause();
        p.ispaused = true;
    }
}

engine::Handle<engine::Text> level::countdowntext(engine::Group& group, int value, double x, double y) {
    const std::vector<std::string> fonts = config_.getfont();
    return group.newText({.text = std::to_string(value),
                          .x = x,
                          .y = y,
                          .face = fonts.empty() ? std::string() : fonts.front(),
                          .size = 11,
                          .align = engine::TextAlign::Center});
}

void level::startcountdown(engine::Handle<engine::Group> piece, engine::TimerHandle& slot, double ms,
                           void (level::*tick)(engine::Handle<engine::Group>), bool started) {
    slot = engine_.timer(ms, 0, [this, gen = generation_, piece, tick](engine::TimerEvent&) {
        if (current(gen) && piece) (this->*tick)(piece);
    });
    // One placed at the level start waits for play; one that appears during play (a pest that landed,
    // dynamite from a flask) counts at once and is paused with the others when the options panel opens.
    // One that appears while the panel (or the encore) holds the others waits with them.
    const bool held = !started || timepaused_ || obstaclesheld_;
    piecefields(*piece).ispaused = held;
    if (held) slot.pause();
}

engine::Handle<engine::Group> level::takecandy(int cell, int hits, int seconds, bool landed, bool pest) {
    auto piece = pieceAt(cell);
    if (!piece) return {};
    BoardCell& c = cells_[cell];
    PieceFields& p = piecefields(*piece);
    (pest ? c.ispest : c.iscrawler) = hits;
    (pest ? p.ispest : p.iscrawler) = hits;
    p.bombvalue = seconds;
    (pest ? pestpiece_ : crawlerpiece_) = piece;
    if (hits == 1) c.special = p.special = specials::chargedpiece;
    if (landed) game_.get<keysound>().pestland();
    CountdownLook& look = countdownlook(*piece);
    look = CountdownLook{};
    look.group = piece->newGroup();
    look.group->name = std::string(pest ? attachments::pest : attachments::crawler);
    engine::TransitionParams turn = to(1250);
    turn.rotation = piece->rotation + 360;
    engine_.transitionTo(piece, std::move(turn));
    return piece;
}

// ---- Dynamite

void level::placebombs() {
    for (int cell : currentlevel_.bomb)
        placebomb(cell, false);
}

void level::placebomb(int cell, bool started) {
    auto piece = pieceAt(cell);
    if (!piece) return;
    PieceFields& p = piecefields(*piece);
    p.bombvalue = bombstart(status_.hastimer, currentlevel_.expires, boardconfig_.bombrange, game_.random());

    const BoardConfig& b = boardconfig_;
    CountdownLook& look = countdownlook(*piece);
    look = CountdownLook{};
    auto group = piece->newGroup();
    group->name = std::string(attachments::dynamite);
    look.group = group;
    auto stick = group->newImage("movingimg/dynamite2.png", b.cwidth + 2, b.cheight);
    stick->y = 4;
    const engine::Color dots[] = {{1, 0, 0, 0.8f}, {0, 1, 0, 0.8f}, {1, 1, 0, 0.8f}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto dot = group->newCircle(-14, 11 + 3 * static_cast<double>(i), 1);
        dot->fill = dots[i];
        look.dots[i] = dot;
    }
    look.count = countdowntext(*group, p.bombvalue, 0, 13);
    look.count->rotation = -piece->rotation;
    if (engine::DisplayHandle candy = piece->child(1)) {
        candy->xScale = candy->yScale = 0.9;
        candy->y = -4;
    }
    group->y = -2;

    startcountdown(piece, fields(*piece).bombtimer, 1000, &level::tickbomb, started);
}

void level::tickbomb(engine::Handle<engine::Group> piece) {
    if (!isidle()) return;
    PieceFields& p = piecefields(*piece);
    CountdownLook& look = countdownlook(*piece);
    p.bombvalue = std::max(0, p.bombvalue - 1);
    if (look.count) look.count->setText(std::to_string(p.bombvalue));
    const auto shown = static_cast<std::size_t>(bombdot(p.bombvalue));
    for (std::size_t i = 0; i < look.dots.size(); ++i)
        if (look.dots[i]) look.dots[i]->isVisible = i == shown;
    if (p.bombvalue <= 10) {
        piece->toFront();
        game_.get<keysound>().heartbeat();
        if (look.group) {
            look.trans.cancel();
            engine::TransitionParams pulse = to(200);
            pulse.xScale = pulse.yScale = 1.5;
            pulse.onComplete = [](engine::DisplayHandle target) {
                if (target) target->xScale = target->yScale = 1;
            };
            look.trans = engine_.transitionTo(look.group, std::move(pulse));
        }
    }
    // A swap or a pass under way would carry the candy off mid-blast, or drop the refill onto the obstacle
    // it leaves: a dynamite that ran out waits at 0 for the turn to settle and goes off at its next second.
    if (p.bombvalue == 0 && settled()) blowbomb(piece);
}

void level::blowbomb(engine::Handle<engine::Group> piece) {
    ObjectFields& f = fields(*piece);
    f.bombtimer.cancel();
    f.bombtimer = {};
    const int cell = piecefields(*piece).index;
    const std::vector<std::string>& items = boardconfig_.mysteryitems;
    // The first three items make specials; a dynamite only ever leaves an obstacle.
    std::string item = "PIE";
    if (items.size() >= 4) {
        const int from = 4, span = static_cast<int>(items.size()) - from + 1;
        item = items[static_cast<std::size_t>(from - 2 + game_.random().random(span))];
    }
    animate& fx = game_.get<animate>();
    fx.putstars(piece, "smoke", 75, 1);
    AnimationHold hold = addanimation();
    config_.shakeit(leveltransitions_, boardgroup_, true, 10, 5,
                    ActionObject([this, hold, gen = generation_] {
                        if (current(gen)) giveback(hold);
                    }));
    game_.get<keysound>().wrapper();

    // A dynamite that draws another dynamite leaves a pie instead.
    placeitem(cell, piece, item == "BOMB" ? "PIE" : item);
    cancelhint();
    setswipeflags();
    starthint();
    if (auto made = pieceAt(cell)) {
        // The fade belongs to the piece alone: a move started meanwhile must not leave it half drawn.
        made->alpha = 0.01;
        engine::TransitionParams in = to(1000);
        in.alpha = 1;
        engine_.transitionTo(made, std::move(in));
    }
}

engine::Handle<engine::Group> level::freshcandy(int cell) {
    auto fresh = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true);
    setpiece(cell, fresh);
    PieceFields& p = piecefields(*fresh);
    p.index = cell;
    p.origx = cellX(cell);
    p.origy = cellY(cell);
    cells_[cell].ctypeid = p.ctypeid;
    return fresh;
}

// ---- The pest

void level::placepest() {
    const PestSetup& pest = currentlevel_.pest;
    if (pest.present()) makepest(pest.cell, pest.hits, pest.seconds, false);
}

void level::makepest(int cell, int hits, int seconds, bool landed) {
    auto piece = takecandy(cell, hits, seconds, landed, true);
    if (!piece) return;
    const PieceFields& p = piecefields(*piece);
    const BoardConfig& b = boardconfig_;
    CountdownLook& look = countdownlook(*piece);
    look.totaltenths = look.tenthsleft = std::max(0, seconds) * 10;
    auto group = look.group;
    look.wing = group->newImage("movingimg/pestwing.png", 2 * b.cwidth, 2 * b.cheight);
    look.fill = group->newRect(0, 0, b.cwidth - 5, b.cheight - 10);
    look.bubbles = group->newImage("movingimg/pestbubbles.png", b.cwidth - 10, 8);
    look.frame = group->newImage("movingimg/pestframe2.png", b.cwidth + 3, b.cheight + 3);
    look.hits = countdowntext(*group, hits, 0, 0);
    look.glow = group->newImage("movingimg/pestglow.png", b.cwidth - 10, b.cheight - 10);
    look.glow->y = -(b.cheight * 0.5) + 3;

    look.frame->y = look.wing->y = 2;
    engine::TransitionParams fold = to(1000);
    fold.xScale = fold.yScale = 0.58;
    fold.rotation = 720;
    fold.alpha = 0.01;
    engine_.transitionTo(look.wing, std::move(fold));

    look.fill->anchorY = 1;
    look.fill->y = b.cheight * 0.5;
    look.fill->setHeight(pestfillheight(b.cheight, look.totaltenths, look.tenthsleft));
    look.fill->setGradient(
        {fillcolour(p.ctypeid), {0.3f, 0.3f, 0.3f, 1}, engine::GradientDirection::TopToBottom});
    look.bubbles->anchorY = 1;
    look.bubbles->y = look.fill->y;
    look.bubbles->fill = {0, 0, 0, 1};
    look.bubbles->alpha = 0.5;
    game_.get<animate>().backforth(look.bubbles, look.bubbles, 1, 1);

    if (engine::DisplayHandle candy = piece->child(1)) candy->xScale = candy->yScale = 0.8;
    look.hits->y = 13;
    group->y = -2;

    startcountdown(piece, fields(*piece).pesttimer, 100, &level::tickpest, landed);
}

void level::updatePestDisplay(engine::Handle<engine::Group> piece) {
    PieceFields& p = piecefields(*piece);
    const int hits = p.ispest > 0 ? p.ispest : p.iscrawler;
    CountdownLook& look = countdownlook(*piece);
    if (look.hits) look.hits->setText(std::to_string(hits));
    if (hits == 1) {
        p.special = specials::chargedpiece;
        if (pieceAt(p.index) == piece) cells_[p.index].special = specials::chargedpiece;
    }
}

bool level::pestrunout(const engine::DisplayObject& piece) const {
    const CountdownLook* look = piece.findData<CountdownLook>();
    return look && look->totaltenths > 0 && look->tenthsleft <= 0;
}

void level::tickpest(engine::Handle<engine::Group> piece) {
    PieceFields& p = piecefields(*piece);
    ObjectFields& f = fields(*piece);
    if (levelover(status_.status)) {
        f.pesttimer.pause();
        p.ispaused = true;
    }
    if (!isidle() || turn_.swapping()) return;
    CountdownLook& look = countdownlook(*piece);
    // A pest given no seconds has no countdown to run out: it stays put rather than hop every step.
    if (look.totaltenths > 0 && look.tenthsleft > 0) --look.tenthsleft;
    p.bombvalue = (look.tenthsleft + 9) / 10;
    ++look.blinktenths;
    if (look.glow && glowtoggles(look.tenthsleft, look.blinktenths, look.glow->isVisible)) {
        look.glow->isVisible = !look.glow->isVisible;
        look.blinktenths = 0;
    }
    const BoardConfig& b = boardconfig_;
    const double h = pestfillheight(b.cheight, look.totaltenths, look.tenthsleft);
    if (look.fill) look.fill->setHeight(h);
    if (look.bubbles) look.bubbles->y = -h + b.cheight * 0.5 + 6;
    if (look.totaltenths > 0 && look.tenthsleft < 50) {
        piece->toFront();
        if (look.wing) {
            if (look.wing->alpha < 0.5) look.wing->alpha = 1;
            look.wing->xScale += 0.009;
            look.wing->yScale = look.wing->xScale + 0.009;
            look.wing->rotation += 15;
        }
    }
    // A pest that ran out on a board still moving (a swap, a pass, the wait for its refill) waits for the
    // turn to settle and hops at its first step after; once the level has ended it stays where it is.
    if (pestrunout(*piece) && settled() && !levelover(status_.status) && p.ctypeid != kinds::none)
        hoppest(piece);
}

int level::pickpestcell() {
    const std::vector<int> open = opencells();
    if (open.empty()) return 0;
    return open[static_cast<std::size_t>(game_.random().random(static_cast<int>(open.size())) - 1)];
}

void level::hoppest(engine::Handle<engine::Group> piece) {
    game_.get<keysound>().scrape();
    cancelhint();
    starthint();
    ObjectFields& f = fields(*piece);
    f.pesttimer.cancel();
    f.pesttimer = {};
    PieceFields& p = piecefields(*piece);
    const int from = p.index;
    // The pulp under the eaten cell goes with it: counted as removed, with no points.
    if (auto pulp = pulplayer_->child(from).as<engine::Group>()) {
        if (engine::DisplayHandle image = pulp->child(1)) {
            PulpFields& layers = image->data<PulpFields>();
            status_.jellycount += layers.set;
            layers.set = 0;
            shadepulp(from);
        }
    }
    const int target = pickpestcell();
    animate& fx = game_.get<animate>();
    if (target != 0) {
        const int hits = p.ispest;
        fx.movePest(holds_, piece, engine::Point{cellX(target), cellY(target)},
                    ActionObject([this, piece, target, hits] {
                        makepest(target, hits, currentlevel_.pest.seconds, true);
                        removecandy(piece, "x");
                        setswipeflags();
                        // The hop ran outside any pass: a goal its eaten pulp completed is judged once the
                        // old piece has gone, not after the next move.
                        if (status_.status == "playing") checkgoals();
                    }),
                    false);
        makeblackhole(from);
        return;
    }
    fx.movePest(holds_, piece, std::nullopt, ActionObject([this, piece, from] {
                    removecandy(piece, "x");
                    makeblackhole(from);
                    setswipeflags();
                    checkgoals();
                }),
                true);
}

// ---- The crawler

void level::placecrawler() {
    const CrawlerSetup& crawler = currentlevel_.record->crawler;
    if (crawler.present()) makecrawler(crawler.cell, crawler.hits, crawler.seconds, false);
}

void level::makecrawler(int cell, int hits, int seconds, bool landed) {
    auto piece = takecandy(cell, hits, seconds, landed, false);
    if (!piece) return;
    const BoardConfig& b = boardconfig_;
    CountdownLook& look = countdownlook(*piece);
    look.frame = look.group->newImage("movingimg/iceframe4.png", b.cwidth + 3, b.cheight + 3);
    look.frame->y = 2;
    look.hits = countdowntext(*look.group, hits, -10, 13);
    look.count = countdowntext(*look.group, seconds, 11, 13);
    look.count->fill = {0, 1, 0, 1};
    look.group->y = -2;
    if (engine::DisplayHandle candy = piece->child(1)) {
        candy->xScale = candy->yScale = 0.9;
        candy->y = -3;
    }
    startcountdown(piece, fields(*piece).crawltimer, 1000, &level::tickcrawler, landed);
}

std::vector<int> level::pickfreezecells() {
    std::vector<int> open;
    for (int cell : opencells())
        if (!status_.crawlerexlude.contains(cell)) open.push_back(cell);
    return drawcells(open, currentlevel_.maxfreeze, game_.random());
}

void level::tickcrawler(engine::Handle<engine::Group> piece) {
    PieceFields& p = piecefields(*piece);
    ObjectFields& f = fields(*piece);
    if (levelover(status_.status)) {
        f.crawltimer.pause();
        p.ispaused = true;
    }
    if (!settled() || status_.status != "playing" || p.ctypeid == kinds::none) return;
    --p.bombvalue;
    CountdownLook& look = countdownlook(*piece);
    if (look.count) look.count->setText(std::to_string(p.bombvalue));
    if (p.bombvalue > 0) return;

    AnimationHold hold = addanimation();
    p.bombvalue = currentlevel_.record->crawler.seconds;
    cancelhint();
    const std::vector<int> chosen = pickfreezecells();
    if (chosen.empty()) {
        // Nothing to slime: the hint waits for the next turn to start it.
        giveback(hold);
        return;
    }
    animate& fx = game_.get<animate>();
    piece->xScale = piece->yScale = 1.5;
    fx.putstars(piece, "smoke_green", 75, 1);
    for (int cell : chosen) {
        ++status_.frozencount;
        placeslime(cell);
        auto target = pieceAt(cell);
        fx.showParticle(target, "flake");
        fx.dolightning(lightninglayer_, piece, target, "point", lightningtimers_, boardconfig_, pulplayer_,
                       candylayer_, 1);
        fx.shakeme(target, 10, 10);
    }
    game_.get<keysound>().freeze();
    // This step belongs to no list of the level; a level freed meanwhile is left alone.
    engine_.timer(500, 1, [this, gen = generation_, piece, hold](engine::TimerEvent&) {
        if (!current(gen)) return;
        config_.groupClean(lightninglayer_);
        lightninglayer_ = engine_.stage().newGroup();
        if (piece) piece->xScale = piece->yScale = 1;
        setswipeflags();
        giveback(hold);
        starthint();
        game_.get<keysound>().fastfreeze();
    });
}

// ---- Slime

void level::placeslimes() {
    for (int cell : currentlevel_.record->frozen)
        placeslime(cell);
}

void level::placeslime(int cell) {
    auto piece = pieceAt(cell);
    if (!piece) return;
    cells_[cell].isfrozen = 1;
    PieceFields& p = piecefields(*piece);
    p.isfrozen = 1;
    Random& random = game_.random();
    const BoardConfig& b = boardconfig_;
    auto splat = piece->newImage("movingimg/splat" + std::to_string(random.random(4)) + ".png", b.width + 5,
                                 b.height + 5);
    splat->name = std::string(attachments::slime);
    splat->rotation = 90 * random.random(4);
    splat->alpha = 0.01;
    engine::DisplayHandle candy = piece->child(1);
    // The slime's own list: a move start, which cancels the turn's transitions, leaves its fade alone.
    engine::TransitionParams in = to(1000);
    in.alpha = 1;
    in.onComplete = [this, candy, splat](engine::DisplayHandle) {
        engine::TransitionParams settle = to(1000);
        settle.alpha = 1;
        settle.xScale = settle.yScale = 0.8;
        if (candy) slimetransitions_.add(engine_.transitionTo(candy, settle));
        settle.xScale = settle.yScale = 0.9;
        if (splat) slimetransitions_.add(engine_.transitionTo(splat, std::move(settle)));
    };
    slimetransitions_.add(engine_.transitionTo(splat, std::move(in)));
    p.index = cell;
    removeListener(*piece);
    updateslimebox();
}

}  // namespace wf
