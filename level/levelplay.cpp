// From the objective panel into play: the HUD as the level start builds it, the objective panel and its play
// button, the board coming down, the level clock, the board's buttons, and swipes on the pieces turned into
// moves.
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/screenframe.hpp"
#include "audio/keysound.hpp"
#include "audio/voicecaption.hpp"
#include "effects/scanim.hpp"
#include "engine/core/engine.hpp"
#include "level/boardpiece.hpp"
#include "level/gravity.hpp"
#include "level/hud.hpp"
#include "level/level.hpp"
#include "level/objectivepanel.hpp"

namespace wf {

namespace {

// Positions count from 1, so position 1 reads fonts[0]. Position 0 becomes -1, which as an
// unsigned index is larger than the list's size and yields the shared empty string instead of an
// out-of-range read. The result is a reference into `fonts`, so the caller keeps that vector alive
// while using it.
const std::string& face(const std::vector<std::string>& fonts, int position) {
    static const std::string none;
    const auto index = static_cast<std::size_t>(position - 1);
    return index < fonts.size() ? fonts[index] : none;
}

// Sets just the target y and the duration; callers hang their own onComplete on the result before
// handing it to the engine.
engine::TransitionParams moveY(double y, double ms) {
    engine::TransitionParams p;
    p.y = y;
    p.time = ms;
    return p;
}

}  // namespace

// ---- The HUD

void level::buildhud() {
    const BoardVariant& v = *variant_;
    const std::vector<std::string> fonts = config_.getfont();
    const LevelRecord& record = *currentlevel_.record;

    auto title = titlegroup_->newText(
        {.text = status_.levelmodelabel + std::string(v.titleJoin) + status_.levelcaption,
         .y = v.titleY,
         .face = face(fonts, v.title.face),
         .size = v.title.size,
         .align = engine::TextAlign::Center,
         .color = v.title.color});
    titlegroup_->x = kScreenW / 2;
    hudlayer_->insert(titlegroup_);

    // The limits come from currentlevel_, the running copy that countdown() lowers, and not from
    // the record, which play never writes.
    ModeLevel limits;
    limits.expires = currentlevel_.expires;
    limits.movesleft = currentlevel_.movesleft;
    limits.scorecap = currentlevel_.scorecap;
    HudCounts counts = hudcounts(record, limits);
    // The running pulp count replaces the one derived from the record, because placecrate() adds
    // four units for a crate and the record's list knows nothing of them.
    counts.jellynumber = status_.jellynumber;
    // The older revisions know no slime: their level start leaves the count at 0.
    counts.frozencount = status_.frozencount;
    // A limit of 0 still counts as present; -1 alone means none. showobjectives() and startplay()
    // read these flags later, so the HUD has to be built before either of them runs.
    status_.hastimer = counts.expires > -1;
    status_.hasmovesleft = counts.movesleft > -1;
    status_.hasscorecap = counts.scorecap > -1;

    const std::vector<HudSlot> slots = planhud(counts, v, boardconfig_.xscore, boardconfig_.yscore);
    for (const HudSlot& slot : slots) {
        // The boxes exist already and are picked by their HudBox value; a box without a slot in
        // the plan is neither filled nor put on the HUD layer here.
        auto box = boxes_[static_cast<std::size_t>(slot.box)];
        fillhudbox(*box, slot.box, slot.value, v, fonts);
        box->x = slot.x;
        box->y = slot.y;
        hudlayer_->insert(box);
    }

    engine::Handle<engine::Image> button;
    // The number of boxes placed decides between the wide button at the top, with the title
    // shifted to make room, and the small square one lower down.
    if (widesettings(static_cast<int>(slots.size()), v)) {
        title->x = v.titleShiftWide;
        button = settingsbutton_->newImage("skins/btnsettings2.png", 145, 25);
        settingsbutton_->x = 243;
        settingsbutton_->y = 7;
    } else {
        button = settingsbutton_->newImage("skins/btnsettings.png", 45, 45);
        settingsbutton_->x = 283;
        settingsbutton_->y = 69;
    }
    // This button and the panel's play button share the listener pressbutton_, and each carries
    // its own id in its fields.
    fields(*button).id = "settings";
    button->setTouchListener(pressbutton_);
    hudlayer_->insert(settingsbutton_);
}

// ---- The objective panel

void level::showobjectives() {
    const BoardVariant& v = *variant_;
    const std::vector<std::string> fonts = config_.getfont();
    const LevelRecord& record = *currentlevel_.record;

    // A black sheet at 60 percent opacity, sent to the back of the HUD layer so that the boxes and
    // the button stay in front of it.
    auto backdrop = hudlayer_->newRect(kScreenW / 2, kScreenH / 2, 500, 680);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.6;
    backdrop->toBack();

    boardgroup_->insert(pulplayer_);
    boardgroup_->insert(candylayer_);
    boardgroup_->insert(toplayer_);
    // The HUD is all but invisible while the panel is up; the last step of startplay()'s chain
    // fades it back to 1.
    hudlayer_->alpha = 0.01;
    // This small offset of the candies against the pulp is applied before the centring, which then
    // moves the three layers alike and so preserves it.
    candylayer_->x -= 2;
    candylayer_->y -= 3;

    // The resting height is stored here and read again by startplay() as the end of the board's
    // drop. The y set further down is just the place the drop starts from.
    fields(*boardgroup_).origy = kScreenH / 2 + boardconfig_.ytopindent;
    // The board is centred on its position once, as it stands now, and never again: re-centring on the
    // children's live bounds would shift every piece whenever new candies start above the board.
    if (const engine::Bounds b = boardgroup_->childrenBounds(); !b.empty()) {
        // The middle of the bounds is subtracted from each layer: bounds from 10 to 310 move the
        // layers 160 to the left, which puts the board's centre on the group's origin. An empty
        // board has no middle and is left where it is.
        for (const auto& layer : {pulplayer_, candylayer_, toplayer_}) {
            layer->x -= (b.xMin + b.xMax) / 2;
            layer->y -= (b.yMin + b.yMax) / 2;
        }
    }
    boardgroup_->x = kScreenW / 2 - 5;
    boardgroup_->y = v.boardStartY;

    game_.get<keysound>().playEffect(v.panelSound);

    engine::Group& panel = *objectivepanel_;
    panel.x = kScreenW / 2;
    panel.y = kScreenH / 2;
    panel.newImage(std::string(v.panelImage), v.panelWidth, v.panelHeight);
    auto heading = panel.newEmbossedText(
        {.text = status_.levelmodelabel + std::string(v.headingJoin) + std::to_string(status_.levelid),
         .y = v.headingY,
         .face = face(fonts, v.heading.face),
         .size = v.heading.size,
         .align = engine::TextAlign::Center,
         .color = v.heading.color});
    heading->anchorY = 0;
    auto plate = [&](const std::string_view word, double y) {
        auto image = panel.newImage(std::string(v.plateImage), v.plateWidth, v.plateHeight);
        image->y = y;
        image->alpha = v.plateAlpha;
        panel.newText({.text = std::string(word),
                       .y = y,
                       .face = face(fonts, v.plateText.face),
                       .size = v.plateText.size,
                       .align = engine::TextAlign::Center,
                       .color = v.plateText.color});
    };
    auto line = [&](const std::string& text, double y) {
        // An empty line draws nothing, but the loops below have already advanced y in the call's
        // argument, so it leaves a blank row and the lines after it keep their places.
        if (text.empty()) return;
        auto t = panel.newText({.text = text,
                                .x = v.goalX,
                                .y = y,
                                .face = face(fonts, v.goalLine.face),
                                .size = v.goalLine.size,
                                .color = v.goalLine.color});
        t->anchorX = 0;
    };

    // Limits the level lacks are passed as -1, following the flags buildhud() set. Cats and eggs
    // are counted from the record, the other goals from the running status.
    GoalCounts counts;
    counts.scorecap = status_.hasscorecap ? currentlevel_.scorecap : -1;
    counts.jellynumber = status_.jellynumber;
    counts.cats = static_cast<int>(record.ing.size());
    counts.netcount = status_.netcount;
    counts.wormnumber = status_.wormnumber;
    counts.keycount = status_.keycount;
    counts.bearnumber = status_.bearnumber;
    counts.egg = record.egg;
    counts.parrotcount = status_.parrotcount;
    counts.orbcount = status_.orbcount;
    counts.frozencount = status_.frozencount;
    counts.expires = status_.hastimer ? currentlevel_.expires : -1;
    counts.movesleft = status_.hasmovesleft ? currentlevel_.movesleft : -1;
    const ObjectiveLines lines = objectivelines(counts, v);

    // y runs down the panel as a cursor. With plateY at 0 and lineStep at 20, two goals land at 20
    // and 40, and the challenge plate follows challengeGap below 40.
    double y = v.plateY;
    plate(v.objectiveWord, y);
    for (const std::string& goal : lines.goals)
        line(goal, y += v.lineStep);
    // A level without limits gets no challenge plate at all.
    if (!lines.challenge.empty()) {
        y += v.challengeGap;
        plate(v.challengeWord, y);
        y += v.challengeLineGap;
        for (const std::string& limit : lines.challenge)
            line(limit, y += v.lineStep);
    }

    auto play = panel.newImage(std::string(v.playImage), v.playSize, v.playSize);
    play->y = v.playY;
    fields(*play).id = "objective_close";
    play->setTouchListener(pressbutton_);

    MenuHooks& hooks = game_.get<MenuHooks>();
    if (hooks.askShowInEndlevelChoose()) {
        // A null tile means there is nothing to pop in, and the panel is shown without it.
        if (engine::DisplayHandle tile = hooks.buildTile(panel, 0, v.promotionY, pressbutton_))
            config_.popdot(paneltransitions_, tile);
    }
    config_.popdown(paneltransitions_, objectivepanel_);
}

// Runs the panel's exit in two moves: up by panelRise, then, with sound and voice, away to
// panelLeaveY. The second move starts in the first one's onComplete, and startplay() is called
// when the second ends, so the board does not come down before the panel is gone.
void level::closeobjectives(engine::DisplayObject& button) {
    const BoardVariant& v = *variant_;
    // The callbacks keep their own handle, because objectivepanel_ is given a new group before the
    // exit is over.
    engine::DisplayHandle panel = objectivepanel_;
    engine::DisplayHandle play = button.handle();
    // The generation is noted now and compared in each callback; if it has changed in the
    // meantime, the callback returns without touching the level.
    const std::uint64_t gen = generation_;

    engine::TransitionParams rise = moveY(fields(*panel).origy - v.panelRise, v.panelRiseMs);
    rise.onComplete = [this, gen, panel, play](engine::DisplayHandle) {
        if (!current(gen)) return;
        const BoardVariant& bv = *variant_;
        game_.get<keysound>().playEffect(bv.introSound);
        game_.get<voicecaption>().say(bv.introVoice);
        engine::TransitionParams leave = moveY(bv.panelLeaveY, bv.panelLeaveMs);
        leave.onComplete = [this, gen, panel, play](engine::DisplayHandle) {
            if (!current(gen)) return;
            // The button loses its listener before the group that holds it is cleaned.
            if (play) play->clearTouchListener();
            config_.groupClean(panel);
            // A fresh empty group takes the place of the cleaned one, since showobjectives()
            // dereferences objectivepanel_ without a test.
            objectivepanel_ = engine_.stage().newGroup();
            startplay();
        };
        paneltransitions_.add(engine_.transitionTo(panel, std::move(leave)));
    };
    paneltransitions_.add(engine_.transitionTo(panel, std::move(rise)));
    // Runs at once, while the panel is still starting to rise.
    game_.get<scanim>().pause();
}

// ---- Play

void level::startplay() {
    const BoardVariant& v = *variant_;
    PromotionConfig& promotion = config_.getAppConfig().promotions;
    // The network is tested just in this case, and gotpromotion is reset before the call goes out.
    if (promotion.initiating == "F") {
        promotion.gotpromotion = "F";
        if (config_.testNetworkConnection()) game_.get<MenuHooks>().callInitiate();
    }

    // Pulp goes to the front first and candies second, so the candies end up above the pulp.
    pulplayer_->toFront();
    candylayer_->toFront();

    const std::uint64_t gen = generation_;
    rolltimer_ = engine_.timer(v.rollMs, 0, [this, gen](engine::TimerEvent&) {
        if (current(gen)) rollscore();
    });

    // The drop is a chain in which each onComplete starts the next move. With rest at 400 and
    // bounce at 10 the board goes to 400, up to 390 and back to 400; then the HUD fades in, and
    // the clock starts last.
    const double rest = fields(*boardgroup_).origy;
    engine::TransitionParams drop = moveY(rest, v.dropMs);
    drop.onComplete = [this, gen, rest](engine::DisplayHandle board) {
        if (!current(gen)) return;
        engine::TransitionParams up = moveY(rest - variant_->bounce, variant_->bounceMs);
        up.onComplete = [this, gen, rest](engine::DisplayHandle board2) {
            if (!current(gen)) return;
            engine::TransitionParams back = moveY(rest, variant_->bounceMs);
            back.onComplete = [this, gen](engine::DisplayHandle) {
                if (!current(gen)) return;
                engine::TransitionParams fade;
                fade.alpha = 1;
                fade.time = variant_->hudFadeMs;
                fade.onComplete = [this, gen](engine::DisplayHandle) {
                    if (!current(gen)) return;
                    // The panel phase ends here: its transitions are dropped and an empty list
                    // takes their place.
                    paneltransitions_.cancelAll();
                    paneltransitions_ = TransitionList();
                    // The level clock starts after the HUD has faded in, so the descent costs the
                    // player no time. A repeat count of 0 keeps the timer ticking.
                    if (status_.hastimer)
                        clocktimer_ = engine_.timer(variant_->clockMs, 0, [this, gen](engine::TimerEvent&) {
                            if (current(gen)) countdown();
                        });
                };
                paneltransitions_.add(engine_.transitionTo(hudlayer_, std::move(fade)));
            };
            paneltransitions_.add(engine_.transitionTo(board2, std::move(back)));
        };
        paneltransitions_.add(engine_.transitionTo(board, std::move(up)));
    };
    paneltransitions_.add(engine_.transitionTo(boardgroup_, std::move(drop)));

    // Hints and obstacle timers start as the drop begins, not when the board has landed; the level
    // clock alone waits for the chain above.
    starthint();
    runobstacletimers(true);
}

// One tick of the level clock. The text is made before the decrement: with 2 seconds left the
// ticks show 2, then 1, then the expired word.
void level::countdown() {
    const BoardVariant& v = *variant_;
    auto box = boxes_[static_cast<std::size_t>(HudBox::timeleft)];
    int& expires = currentlevel_.expires;
    std::string text;
    if (expires > 0) {
        text = clocktext(expires);
        --expires;
        ++status_.elapsed;
        // The test sees the lowered value, so with warnFrom at 10 the warning already begins on
        // the tick that shows 11.
        if (expires <= v.warnFrom) {
            if (engine::DisplayHandle image = box->child(1)) image->fill = {1, 0, 0, 1};
            if (engine::DisplayHandle label = box->child(3)) label->fill = {1, 1, 0, 1};
            game_.get<keysound>().playEffect(v.warnSound);
            // The box is brought forward so that its neighbours do not cover it while it is
            // enlarged.
            box->toFront();
            // The pulse belongs to the box alone: it goes with the box and needs no list.
            engine::TransitionParams grow;
            grow.xScale = grow.yScale = v.pulseScale;
            grow.time = v.pulseMs;
            grow.onComplete = [](engine::DisplayHandle target) {
                if (target) target->xScale = target->yScale = 1;
            };
            engine_.transitionTo(box, std::move(grow));
        }
    } else {
        text = std::string(v.expired);
        // Time is up, but a turn still moving may yet meet the goals: the level is judged once it has
        // settled, and a turn that falls short ends it as out of time. The clock asks again each second.
        checkgoals();
    }
    if (engine::Text* value = hudvalue(*box)) value->setText(text);
}

// ---- Buttons and pieces

bool level::touchcandy(engine::TouchEvent& event) {
    engine::DisplayHandle target = event.target;
    // A touch ends here either way: the next release belongs to a new touch-down, never to this one's point.
    const bool ends =
        event.phase == engine::TouchPhase::Ended || event.phase == engine::TouchPhase::Cancelled;
    // Compared before touchpiece_ is cleared on the next line; the other way round no release
    // would ever match its touch-down.
    const bool accepted = touchpiece_ && touchpiece_ == target;
    if (ends) touchpiece_ = {};
    // A move starts only on a settled turn. A judgement still due for the last one is made first: a touch
    // on a board at rest is not refused for it, nor does it start a move that judgement would have ended.
    judgeifdue();
    // The target may be gone or may be no piece at all; both give a null pointer here and the
    // touch ends without effect.
    const PieceFields* p = target ? findpiecefields(*target) : nullptr;
    if (!p || !settled() || status_.status != "playing") return true;
    // Pies, crates, bats and slimed candies cannot be picked up for a swipe.
    if (p->isicing != '\0' || p->istwirl != '\0' || p->isworm != 0 || p->isfrozen != 0) return true;

    if (event.phase == engine::TouchPhase::Began) {
        // With the focus set, the release is delivered to this piece even when the finger has left
        // it, which a swipe to a neighbour needs.
        engine_.setFocus(target);
        touchpiece_ = target;
        touchx_ = event.x;
        touchy_ = event.y;
    } else if (event.phase == engine::TouchPhase::Ended && accepted) {
        engine_.setFocus({});
        releasex_ = event.x;
        releasey_ = event.y;
        const std::optional<SwipeDirection> direction = judgeSwipe(touchx_, touchy_, releasex_, releasey_);
        // onBoard() has to come before canSwipe(), because the latter's argument indexes the cells
        // with the piece's number.
        if (direction && cells_.grid.onBoard(p->index) && canSwipe(cells_[p->index], *direction))
            startmove(*target, *direction);
    }
    return true;
}

// Opens a turn: the counters of the last one are reset and its leftovers cancelled before the two
// pieces swap. The partner cell is not tested here; touchcandy() has already passed the move
// through canSwipe().
void level::startmove(engine::DisplayObject& piece, SwipeDirection direction) {
    status_.swapping = true;
    status_.swapcount = 0;
    status_.cascaders = 0;
    status_.matchpitch = 0;
    cancelturn();
    const int cell = piecefields(piece).index;
    const int partner = partnerCell(cells_.grid, cell, direction);
    // Kept as text for makespecial(), which gives a line candy made in this turn the direction of
    // the swipe.
    status_.lastdirection = std::string(axisName(direction));
    status_.cascadecount = 0;
    status_.cascadedone = 0;
    counter_.reset();
    pendingswap_ = nullptr;
    lastmove_ = LevelMove{cell, partner, direction};
    swapit(pieceAt(cell), pieceAt(partner), true);
}

}  // namespace wf
