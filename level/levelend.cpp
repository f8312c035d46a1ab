// The level judged and ended: the goal check at the end of each settled turn (with the encore that fires the
// specials left once every goal is met), the voice line it chooses, the goal boxes and their ticks, the score
// roller, the game-over panel, the completion with its tilt, spins and bonus tally and its one save, and the
// buttons of the HUD and the panels with the leave animation that takes the level off the screen.
#include <memory>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/screenframe.hpp"
#include "audio/keysound.hpp"
#include "audio/voicecaption.hpp"
#include "effects/animate.hpp"
#include "effects/timedtransition.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "level/boardpiece.hpp"
#include "level/goalrules.hpp"
#include "level/hintsearch.hpp"
#include "level/hud.hpp"
#include "level/level.hpp"
#include "level/levelexits.hpp"

namespace wf {

// ---- The goal check

GoalBoard level::goalboard() {
    // Takes the picture of the board that countgoals works on. Cells are numbered from 1 and the
    // vectors from 0, so cell 1 fills slot 0. The cells are passed by pointer, not copied, so the
    // result must not outlive cells_; the other three lists are copies made now. A cell without a
    // piece keeps false in both flag lists.
    GoalBoard b;
    b.cells = &cells_;
    b.pulp.assign(static_cast<std::size_t>(cells_.count()), 0);
    b.crate.assign(static_cast<std::size_t>(cells_.count()), false);
    b.eggflask.assign(static_cast<std::size_t>(cells_.count()), false);
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        const auto i = static_cast<std::size_t>(cell - 1);
        b.pulp[i] = pulpAt(cell);
        if (const PieceFields* p = pf(cell)) {
            b.crate[i] = p->istwirl != '\0';
            // The same test as in updatecandybox: a mystery piece that holds an egg still counts
            // as an egg to be freed.
            b.eggflask[i] = p->ismystery == 'm' && p->theitem == "EGG";
        }
    }
    return b;
}

// Counts first, judges second. The count refreshes the numbers and the bat, pulp and net boxes on
// each call until the level has ended; the judgement follows only when it is asked for and the
// board is at rest. A win leads to the encore or straight to completelevel, a loss to
// showgameover, and otherwise play goes on with a voice line.
void level::checkgoals(bool judge) {
    LevelStatus& s = status_;
    // A level ends once: a check that comes after its game over or its completion judges nothing, and
    // leaves nothing to judge.
    if (s.status == "gameover" || s.status == "completed") {
        turn_.judged();
        return;
    }
    GoalState g;
    g.hasscorecap = s.hasscorecap;
    g.scorecap = currentlevel_.scorecap;
    g.scorebuffer = s.scorebuffer;
    g.keyholecount = s.keyholecount;
    g.parrotcount = s.parrotcount;
    g.orbcount = s.orbcount;
    g.frozencount = s.frozencount;
    const GoalCount left = countgoals(goalboard(), g);

    // From here the counts run in two directions. Worms, jelly and nets hold what has been done,
    // the total less what is left: a jellynumber of 20 with 8 left gives 12, shown as "12 / 20".
    // The bear and egg counts below hold what is still left.
    s.jellycount = s.netcount = s.wormcount = s.bearcount = s.eggcount = 0;
    if (s.wormnumber > 0) {
        s.wormcount = s.wormnumber - left.bats;
        updatebatbox();
    }
    if (s.jellynumber > 0) {
        s.jellycount = s.jellynumber - left.pulp;
        updatepulpbox();
    }
    if (!currentlevel_.record->lock.empty()) {
        s.netcount = currentlevel_.netnumber - left.nets;
        updatenetbox();
    }
    s.bearcount = left.eyeballs;
    s.eggcount = left.candies;

    // A check while a pass still removes its cells only moves the goal boxes: the level is judged once the
    // turn has settled. A win judged earlier would start the encore's own pass on a board still moving,
    // counting and scoring that pass's cells a second time and waiting for settling events that never come;
    // a loss judged earlier would throw away the cascades still to come, which may yet meet the goals, and
    // leave their refill to run under the game-over panel.
    if (!judge) return;
    // Asked for on a board still moving, the judgement waits for it to come to rest; made now, it answers
    // every request made so far (the clock's among them), so none is made twice.
    if (!atrest()) {
        turn_.judgeasked();
        return;
    }
    turn_.judged();
    if (left.won) {
        // The timers stop before the encore, so the clock cannot run out on a level already won.
        // The status "encore" is not one of the two that the guard at the top turns away, so a
        // later check can still complete the level.
        stoptimers();
        s.status = "encore";
        // The obstacle countdowns pause as the options panel pauses them, and stay so until the level ends
        // (the older revisions leave the dynamite counting).
        if (variant_->stopObstaclesAtCompletion) {
            obstaclesheld_ = true;
            pausetime();
        }
        // Every special left goes off before the level completes.
        bool marked = false;
        for (int cell = 1; cell <= cells_.count(); ++cell) {
            BoardCell& c = cells_[cell];
            PieceFields* p = pf(cell);
            if (c.isBlackhole || !p || p->special == specials::none) continue;
            // The mark and the saved special go together: the special is kept as a one-letter
            // string in wasspecial, and the cell's kind is cleared only after the dracula test,
            // which reads it. Black holes, cells without a piece and pieces without a special are
            // left alone.
            markmap_.set(cell, "x");
            p->wasspecial = std::string(1, p->special);
            if (c.ctypeid == kinds::dracula) blastwrap(cell);
            c.ctypeid = kinds::none;
            marked = true;
        }
        // With something marked, the pass runs and completion is left to a later judged check,
        // which comes through here again and finds no special left. With nothing marked the level
        // completes now, and the voice line comes after completelevel so that it is chosen for the
        // status "completed".
        if (marked) {
            combinationpass(200);
        } else {
            completelevel();
            sayvoice();
        }
        return;
    }
    const BoardVariant& v = *variant_;
    // Reached only when the goals are not met, so a win on the last move or in the last second is
    // a win. If moves and time run out together, the second call to showgameover returns early and
    // the message about swaps stays. No voice line is spoken once the game is over.
    if ((s.hasmovesleft && currentlevel_.movesleft <= 0) || (v.noLiveCellEnds && !left.livecell))
        showgameover(std::string(v.outOfSwaps));
    if (s.hastimer && currentlevel_.expires <= 0) showgameover(std::string(v.outOfTime));
    if (s.status != "gameover") sayvoice();
}

// The group is picked from the reason, the current status, the banner state and the cascade count,
// so the status must be set before the call. An empty group means nothing is said.
void level::sayvoice(const std::string& reason) {
    const std::string group =
        voicegroup(reason, status_.status, config_.getAppConfig().bannerstate, status_.cascaders);
    if (!group.empty()) game_.get<voicecaption>().say(group);
}

// ---- The goal boxes

void level::boxtext(HudBox box, const std::string& text) {
    if (engine::Text* value = hudvalue(*boxes_[static_cast<std::size_t>(box)])) value->setText(text);
}

// Sets or takes back the tick of a goal box, whose first two children are its picture and its
// text. The flag kept on the box makes this happen only at a change, so repeated updates at the
// same count add no second tick, stars or sound. A goal that counts down to nothing passes 0 as
// target and the negated count as value: 3 left gives -3 and no tick, 0 left gives the tick.
void level::tickgoal(engine::Handle<engine::Group> box, std::int64_t target, std::int64_t value) {
    if (!box || box->numChildren() < 2) return;
    bool& checked = box->data<HudBoxFields>().checked;
    if (target <= value && !checked) {
        checked = true;
        if (engine::DisplayHandle image = box->child(1)) image->fill = {1, 1, 0, 1};
        if (engine::DisplayHandle text = box->child(2)) text->fill = {1, 1, 0, 1};
        auto tick = box->newImage("skins/checked.png", 20, 15);
        tick->x = -30;
        fields(*tick).id = "tick";
        game_.get<animate>().putstars(box, "", 50);
        game_.get<keysound>().checked();
    } else if (target > value && checked) {
        checked = false;
        if (engine::DisplayHandle image = box->child(1)) image->fill = {1, 1, 1, 1};
        if (engine::DisplayHandle text = box->child(2)) text->fill = {1, 1, 1, 1};
        // Walked from the last child to the first, because a removal moves the later children down
        // by one; the indices still to be visited stay right.
        for (int i = box->numChildren(); i >= 1; --i) {
            engine::DisplayHandle child = box->child(i);
            const ObjectFields* cf = child ? findFields(*child) : nullptr;
            if (cf && cf->id == "tick") child->removeSelf();
        }
    }
}

// A box without children has no text or picture to update, so it is left as it is. The bat box
// below does the same.
void level::updatepulpbox() {
    if (!boxes_[static_cast<std::size_t>(HudBox::pulp)]->numChildren()) return;
    boxtext(HudBox::pulp, std::to_string(status_.jellycount) + " / " + std::to_string(status_.jellynumber));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::pulp)], status_.jellynumber, status_.jellycount);
}

void level::updatebatbox() {
    if (!boxes_[static_cast<std::size_t>(HudBox::bat)]->numChildren()) return;
    boxtext(HudBox::bat, std::to_string(status_.wormcount) + " / " + std::to_string(status_.wormnumber));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::bat)], status_.wormnumber, status_.wormcount);
}

void level::updatenetbox() {
    boxtext(HudBox::net, std::to_string(status_.netcount) + " / " + std::to_string(currentlevel_.netnumber));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::net)], currentlevel_.netnumber, status_.netcount);
}

// Counts the pieces on the board afresh instead of relying on the last goal check, so it can be
// called between checks. The status keeps what is left while the box shows what is gone: 5 in all
// with 2 left reads "3 / 5".
void level::updateeyeballbox() {
    int left = 0;
    for (const auto& piece : pieces_)
        if (piece && piecefields(*piece).isbear != '\0') ++left;
    status_.bearcount = left;
    const int removed = status_.bearnumber - left;
    boxtext(HudBox::eyeball, std::to_string(removed) + " / " + std::to_string(status_.bearnumber));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::eyeball)], status_.bearnumber, removed);
}

// An egg counts as left whether it lies open or is still inside a mystery piece, so opening the
// mystery does not by itself change the number. The total is the one in the level record, not a
// count of the board.
void level::updatecandybox() {
    int left = 0;
    for (const auto& piece : pieces_) {
        if (!piece) continue;
        const PieceFields& p = piecefields(*piece);
        if (p.isegg != '\0' || (p.ismystery == 'm' && p.theitem == "EGG")) ++left;
    }
    status_.eggcount = left;
    const int eggs = currentlevel_.record->egg;
    boxtext(HudBox::candy, std::to_string(eggs - left) + " / " + std::to_string(eggs));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::candy)], eggs, eggs - left);
}

// parrotcount runs down from the number of skips: with 10 needed and 4 to go the box reads "6 /
// 10" and ticks at "10 / 10".
void level::updateowlbox() {
    const int needed = currentlevel_.record->parrot.skips;
    boxtext(HudBox::owlskip, std::to_string(needed - status_.parrotcount) + " / " + std::to_string(needed));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::owlskip)], needed, needed - status_.parrotcount);
}

// The total takes in both lists of the setup, orbs and orb keys, so 3 orbs and 2 keys make 5. The
// tick depends on the count left reaching 0, not on that total.
void level::updateorbbox() {
    const OrbSetup& orbs = currentlevel_.record->orb;
    const int all = static_cast<int>(orbs.orbs.size() + orbs.orbkey.size());
    boxtext(HudBox::orb, std::to_string(all - status_.orbcount) + " / " + std::to_string(all));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::orb)], 0, -status_.orbcount);
}

// Unlike the other boxes this one shows only what is left, with no total beside it.
void level::updateslimebox() {
    boxtext(HudBox::slime, std::to_string(status_.frozencount));
    tickgoal(boxes_[static_cast<std::size_t>(HudBox::slime)], 0, -status_.frozencount);
}

// ---- The score roller

void level::rollscore() {
    LevelStatus& s = status_;
    // scorebuffer holds the points earned and score the number on show, which runs after it in
    // steps. A game over freezes the number where it stands; this is why its panel prints
    // scorebuffer.
    if (s.score == s.scorebuffer || s.status == "gameover") return;
    s.score = rollstep(s.score, s.scorebuffer, variant_->rollShare, variant_->rollOf);
    // The flag is set by finishcompletion after the last points are added. Catching up before then
    // must not stop the timers, since a bonus line still to come may raise scorebuffer again.
    if (s.score == s.scorebuffer && s.endwatchscore) {
        game_.get<keysound>().chaching();
        stoptimers();
    }
    auto box = boxes_[static_cast<std::size_t>(HudBox::score)];
    if (engine::Text* value = hudvalue(*box)) {
        value->setText(config_.comma_value(s.score));
        value->x = 0;
        value->y = -3;
        value->anchorX = 0.5;
        value->anchorY = 0;
    }
    // The tick goes by the points earned, so it can appear before the rolling number reaches the
    // cap.
    if (s.hasscorecap)
        tickgoal(boxes_[static_cast<std::size_t>(HudBox::scorecap)], currentlevel_.scorecap, s.scorebuffer);
    // This line exists once showcompletion has built it; from then on the roller keeps the panel
    // and the HUD at the same number.
    if (scoreline_) scoreline_->setText(config_.comma_value(s.score) + " points.");
}

// ---- Hints

void level::starthint() {
    // Arms the delay only in play. armhint has no such test, which lets findhint keep waiting
    // under the options panel or during a reshuffle.
    if (status_.status == "playing") armhint();
}

void level::armhint() {
    // Cancelling first keeps at most one hint delay pending, so each call starts the wait anew.
    // The generation is noted when the timer is armed, and the callback does nothing if that
    // generation is no longer the current one; the other delayed steps of the level use the same
    // test.
    hinttimer_.cancel();
    const std::uint64_t gen = generation_;
    hinttimer_ = engine_.timer(config_.getAppConfig().hintdelay, 1, [this, gen](engine::TimerEvent&) {
        if (current(gen)) findhint();
    });
}

void level::findhint() {
    if (status_.status == "gameover") return;
    // A held board arms the delay again, and the search still runs now.
    if (!isidle()) starthint();
    // Cleared before the search because a pulse started earlier reads this list at every tick; the
    // old pieces stop moving even if no new hint is found.
    hintcells_.clear();
    // The qualified name reaches the free function that searches the cells; a plain findhint here
    // would mean this method. No hint means no move was found, and in play the board is then
    // shuffled.
    if (const std::optional<Hint> hint = wf::findhint(cells_)) {
        hintcells_ = hint->cells;
        pulsehint(hint->cell);
    } else if (status_.status == "playing") {
        shuffleboard();
    } else if (status_.status == "options" || status_.status == "reshuffling") {
        // A reshuffle under the options panel would end by setting "playing" under it; the search waits for
        // play to come back instead.
        armhint();
    }
}

// Adds the given cell to the others of the hint, so that they pulse together, and brings their
// pieces to the front because they grow over their neighbours. With hints switched off the cells
// are still collected and raised, but the old pulse is cancelled and no new one starts.
void level::pulsehint(int cell) {
    hintcells_.push_back(cell);
    for (int c : hintcells_)
        if (auto piece = pieceAt(c)) piece->toFront();
    pulsetimer_.cancel();
    if (config_.getAppConfig().hintstate != "on") return;
    // One scale shared by the pulsing pieces, moved once per piece at every tick.
    auto scale = std::make_shared<double>(1.0);
    auto growing = std::make_shared<bool>(true);
    const std::uint64_t gen = generation_;
    pulsetimer_ = engine_.timer(50, 0, [this, gen, scale, growing](engine::TimerEvent&) {
        if (!current(gen)) return;
        // With three cells the scale moves by 0.06 in a tick, so the 25 steps of 0.02 from 1 to
        // 1.5 take about 9 ticks, a little under half a second. The pieces are looked up again
        // each time, so a cell that has lost its piece is skipped, though it still moves the
        // scale.
        for (int c : hintcells_) {
            *scale += *growing ? 0.02 : -0.02;
            if (*growing && *scale >= 1.5) *growing = false;
            if (!*growing && *scale <= 1) *growing = true;
            if (auto piece = pieceAt(c)) piece->xScale = piece->yScale = *scale;
        }
    });
}

// ---- Game over

void level::showgameover(const std::string& message) {
    stoptimers();
    // Lets the panel be built once: a second reason for losing in the same check ends here and the
    // first message stays.
    if (status_.status == "gameover") return;
    // Gives up the touch focus, so a finger still down on the board no longer holds it while the
    // panel comes in.
    engine_.setFocus({});
    keysound& sound = game_.get<keysound>();
    sound.gameover();
    status_.status = "gameover";

    const std::vector<std::string> fonts = config_.getfont();
    const std::string face = fonts.size() >= 4 ? fonts[3] : std::string();
    engine::Group& panel = *endpanel_;
    panel.x = kScreenW / 2;
    panel.y = kScreenH / 2;
    fields(panel).origy = panel.y;
    sound.plank();
    // Made before the rest of the panel, so that it lies behind it and is the child 1 that
    // leavelevel hides. The completion panel keeps the same order.
    auto backdrop = panel.newRect(-100, -100, 600, 880);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.7;
    const EndPanelLook& look = variant_->gameover;
    auto box = panel.newImage(std::string(look.image), 300, 200);
    box->y = -20;
    auto text = [&](const std::string& line, double y, const PanelText& t) {
        panel.newText({.text = line,
                       .y = y,
                       .face = face,
                       .size = t.size,
                       .align = engine::TextAlign::Center,
                       .color = t.color});
    };
    text(message, -60, look.message);
    text(status_.levelmodelabel + " Level - " + std::to_string(status_.levelid), -20, look.lines);
    // The points earned, as the completion tally counts them: the roller stops here and may still be short.
    text("Score : " + config_.comma_value(status_.scorebuffer), 10, look.lines);
    const std::pair<const char*, const char*> buttons[] = {{"home", "skins/homebtn.png"},
                                                           {"level", "skins/btnlevel.png"},
                                                           {"restart", "skins/btnrestart.png"},
                                                           {"fb", "skins/fblike.png"},
                                                           {"insta", "skins/insta.png"}};
    double x = look.buttonsFrom;
    for (const auto& [id, image] : buttons) {
        // Compared as a string view because the id is a plain character pointer, and == on two
        // pointers would compare addresses, not letters. A skipped button takes no room, since x
        // moves on only after one is placed.
        if (!look.insta && std::string_view(id) == "insta") continue;
        endbutton(id, image, x, 65);
        x += 55;
    }
    config_.popdown(paneltransitions_, endpanel_);
}

// Position is relative to the panel's centre. The id decides what pressbutton does, and isbutton
// lets it find the panel's buttons again to switch them off when the level leaves; that search
// looks only at direct children of endpanel_, so a button must be one.
engine::Handle<engine::Image> level::endbutton(const std::string& id, const std::string& image, double x,
                                               double y) {
    auto button = endpanel_->newImage(image, 45, 45);
    button->x = x;
    button->y = y;
    ObjectFields& f = fields(*button);
    f.id = id;
    f.isbutton = true;
    button->setTouchListener(pressbutton_);
    return button;
}

// ---- Completion

void level::completelevel() {
    // Starts a chain in which each stage opens the next: tilt, right the board, spin the pieces,
    // show the panel, count the bonus, save. The status changes before the first animation, so a
    // goal check that comes during the chain judges nothing and a second call returns here.
    if (status_.status == "gameover" || status_.status == "completed") return;
    // The older revisions leave the dynamite counting behind the completion.
    if (variant_->stopObstaclesAtCompletion) runobstacletimers(false);
    // Counted here, once per completion; showratebanner later reads this number to decide whether
    // its banner is due.
    ++config_.getAppConfig().levelstarts;
    status_.status = "completed";
    game_.get<keysound>().endlevel();
    stoptimers();

    // The board tilts, rights itself, and then every piece spins in turn.
    Random& random = game_.random();
    // Drawn once for all three layers, so that they tilt together as one board.
    const double angle = random.jitter(15);
    for (const auto& layer : {pulplayer_, candylayer_, toplayer_}) {
        engine::TransitionParams tilt = to(200);
        tilt.rotation = angle;
        tilt.xScale = tilt.yScale = 1.3;
        // Three layers move but only the end of the pulp layer's tween leads on. If each end did,
        // the righting would start three times over, and the same goes for the spins after it.
        const bool leads = layer == pulplayer_;
        tween(layer, tilt, [this, leads] {
            if (!leads) return;
            for (const auto& back : {pulplayer_, candylayer_, toplayer_}) {
                engine::TransitionParams right = to(200);
                right.rotation = 0;
                right.xScale = right.yScale = 1;
                const bool spins = back == pulplayer_;
                tween(back, right, [this, spins] {
                    if (!spins) return;
                    const int count = candylayer_->numChildren();
                    const std::uint64_t gen = generation_;
                    // Each spin starts after its own random delay, so the panel waits for all of them,
                    // counted, not for the spin of the piece that happens to come last in the layer.
                    auto spinning = std::make_shared<int>(count);
                    auto spun = [this, gen, spinning] {
                        // Each piece reports once, at the end of its last step or when a step is
                        // cut short. With 5 pieces the first four reports return here and the
                        // fifth, bringing the counter to 0, starts the pause of 700 milliseconds
                        // before the panel.
                        if (--*spinning > 0 || !current(gen)) return;
                        leveltimers_.add(engine_.timer(700, 1, [this, gen](engine::TimerEvent&) {
                            if (current(gen)) showcompletion();
                        }));
                    };
                    for (int i = 1; i <= count; ++i) {
                        engine::DisplayHandle piece = candylayer_->child(i);
                        leveltimers_.add(engine_.timer(
                            game_.random().random(1000), 1, [this, gen, piece, spun](engine::TimerEvent&) {
                                if (!current(gen)) return;
                                // Shrink, grow with a turn, come home with a second turn; each step starts
                                // the next, and a step cut short counts the spin as ended.
                                struct Step {
                                    double scale, rotation;
                                };
                                static constexpr Step kSteps[] = {{0.7, 0}, {2, 360}, {1, 720}};
                                std::function<void()> next = spun;
                                // The chain is built from its last step backwards, because each
                                // step must hold the one that follows it. next begins as the
                                // report, is wrapped by the step to scale 1, then by the step to
                                // 2, then by the step to 0.7; the call after the loop therefore
                                // starts with 0.7.
                                for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) {
                                    next = [this, piece, spun, next, s = *step] {
                                        engine::TransitionParams p = to(250);
                                        p.xScale = p.yScale = s.scale;
                                        // The shrink has no turn of its own and leaves the
                                        // rotation out. The other angles are end positions, not
                                        // amounts: 360 is the first full turn and 720 the second,
                                        // so the piece ends upright.
                                        if (s.rotation != 0) p.rotation = s.rotation;
                                        tween(piece, p, next, spun);
                                    };
                                }
                                next();
                            }));
                    }
                    // With no pieces nothing would ever report, so the panel is opened directly.
                    if (count == 0) showcompletion();
                });
            }
        });
    }
}

void level::showcompletion() {
    const std::vector<std::string> fonts = config_.getfont();
    const std::string face = fonts.size() >= 4 ? fonts[3] : std::string();
    engine::Group& panel = *endpanel_;
    panel.x = kScreenW / 2;
    panel.y = kScreenH / 2;
    fields(panel).origy = panel.y;
    game_.get<keysound>().plank();
    auto backdrop = panel.newRect(-100, -100, 600, 880);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->alpha = 0.7;
    panel.newImage("skins/optionsback.png", 300, 450);
    const CompletionLook& look = variant_->completion;
    auto title = panel.newText({.text = status_.levelmodelabel + std::string(look.titleJoin) +
                                        std::to_string(status_.levelid) + " completed",
                                .y = -180,
                                .face = face,
                                .size = look.title.size,
                                .align = engine::TextAlign::Center,
                                .color = look.title.color});
    // The title stands between the panel's two upper cobwebs, which reach 65.5 points in from each side of
    // the 300-point panel: a longer mode name or level number takes a smaller size rather than run over them.
    constexpr double kTitleRoom = 168;
    // The 300 points less 65.5 on each side leave 169, and 168 keeps one point to spare. The size
    // drops by one until the title fits; the floor of 8 ends the loop even for a title that never
    // does.
    for (double size = look.title.size; title->width() > kTitleRoom && size > 8;)
        title->setFont(face, --size);
    scoreline_ = panel.newText({.text = config_.comma_value(status_.score),
                                .y = -155,
                                .face = face,
                                .size = look.score.size,
                                .align = engine::TextAlign::Center,
                                .color = look.score.color});
    if (variant_->debugstats) {
        const std::vector<std::string> all = config_.getfont();
        const std::string rule = "-------------------------";
        const std::string stats =
            "LEVEL STATISTICS \n" + rule + "\nSCORE : " + config_.comma_value(status_.score) + " cap " +
            config_.comma_value(currentlevel_.scorecap) + "\nMOVES : " + std::to_string(status_.moves) +
            " left " + std::to_string(currentlevel_.movesleft) +
            "\nTIME : " + config_.FormatTime(status_.elapsed) + " left " +
            config_.FormatTime(currentlevel_.expires) + "\n" + rule;
        // Its last rule ends clear of the completion buttons, whose tops stand at y 170.5.
        panel.newText({.text = stats,
                       .y = 105,
                       .face = all.empty() ? std::string() : all[0],
                       .size = 15,
                       .align = engine::TextAlign::Center,
                       .color = {0, 0, 0, 1}});
    }
    // addbonusline moves down by 27 before it places a line, so the first stands at -108. A tick
    // with nothing to add leaves the height alone, so the lines close up; all five together end at
    // 0.
    bonusy_ = -135;
    bonustick_ = 0;
    const std::uint64_t gen = generation_;
    // Six runs for the six cases of tickbonus. The last one saves the result and makes the
    // buttons, so the number of runs and the cases must change together.
    leveltimers_.add(engine_.timer(300, 6, [this, gen](engine::TimerEvent&) {
        if (current(gen)) tickbonus();
    }));
    config_.popdown(paneltransitions_, endpanel_);
}

void level::tickbonus() {
    const LevelStatus& s = status_;
    auto word = [this](std::size_t i) { return std::string(variant_->completion.bonus[i]); };
    switch (++bonustick_) {
        case 1:
            // completelevel stopped the timers, so the roller is started again to run the number
            // up to the bonus points.
            if (!rolltimer_.running()) {
                const std::uint64_t gen = generation_;
                rolltimer_ = engine_.timer(variant_->rollMs, 0, [this, gen](engine::TimerEvent&) {
                    if (current(gen)) rollscore();
                });
            }
            // Reaching the cap is worth a flat 1000, whatever the cap is; the other bonuses grow
            // with their count.
            if (s.hasscorecap)
                addbonusline(word(0) + config_.comma_value(currentlevel_.scorecap) + word(1), 1000);
            break;
        case 2:
            // Paid on the level's whole number, as the level is won: 20 gives 5000. The LL suffix
            // makes the product 64 bits wide, like the score.
            if (s.jellynumber > 0)
                addbonusline(word(2) + std::to_string(s.jellynumber), 250LL * s.jellynumber);
            break;
        case 3:
            if (const auto cats = static_cast<std::int64_t>(currentlevel_.record->ing.size()); cats > 0)
                addbonusline(word(3) + std::to_string(cats), 300 * cats);
            break;
        case 4:
            if (s.hastimer)
                addbonusline(word(4) + config_.FormatTime(currentlevel_.expires),
                             100LL * currentlevel_.expires);
            break;
        case 5:
            // Pays 150 for each move left, so 4 moves give 600. A win on the last move still gets
            // its line, with "+ 0".
            if (s.hasmovesleft)
                addbonusline(word(5) + std::to_string(currentlevel_.movesleft),
                             150LL * currentlevel_.movesleft);
            break;
        case 6:
            // The banner comes after the last bonus line because it is placed below it, and the
            // save comes last because it must include the points of the lines before it.
            showratebanner();
            finishcompletion();
            break;
        default:
            break;
    }
}

void level::addbonusline(const std::string& text, std::int64_t points) {
    bonusy_ += 27;
    // Only the earned points rise here; the number on show follows through the roller. That the
    // line appears and the points count in one step keeps the tally and the saved score in
    // agreement.
    status_.scorebuffer += points;
    game_.get<keysound>().coin();
    const std::vector<std::string> fonts = config_.getfont();
    const std::string face = fonts.size() >= 4 ? fonts[3] : std::string();
    Random& random = game_.random();
    auto line = endpanel_->newGroup();
    auto plate = line->newImage("skins/bonuspanel.png", 260, 25);
    plate->fill = {static_cast<float>(random.random(255) / 255.0),
                   static_cast<float>(random.random(255) / 255.0),
                   static_cast<float>(random.random(255) / 255.0), 1};
    const CompletionLook& look = variant_->completion;
    plate->alpha = look.plateAlpha;
    auto words = line->newText({.text = text, .x = -100, .face = face, .size = look.bonusSize});
    // Anchored at their left edge, so the words and the points of all lines begin in the same two
    // columns however long they are.
    words->anchorX = 0;
    auto plus = line->newText(
        {.text = "+ " + config_.comma_value(points), .x = 60, .face = face, .size = look.bonusSize});
    plus->anchorX = 0;
    line->x = 0;
    line->y = bonusy_;
    engine::TransitionParams grow = to(200);
    grow.xScale = grow.yScale = 1.2;
    // A short pulse: up to 1.2 in 200 milliseconds and back to 1 in another 200.
    tween(line, grow, [this, line] {
        engine::TransitionParams back = to(200);
        back.xScale = back.yScale = 1;
        tween(line, back);
    });
}

void level::showratebanner() {
    const AppConfig& app = config_.getAppConfig();
    // The test for 0 must stand first, since the remainder by 0 is undefined. With nagevery at 5
    // the banner is due when levelstarts is 5, 10, 15 and so on, provided the link is switched on.
    if (app.nagevery <= 0 || app.levelstarts % app.nagevery != 0 || app.showratelink != "T") return;
    const std::vector<std::string> fonts = config_.getfont();
    Random& random = game_.random();
    auto banner = endpanel_->newGroup();
    auto bar = banner->newRect(0, 0, 265, 25);
    const engine::Color from{static_cast<float>(random.random(100) / 100.0),
                             static_cast<float>(random.random(100) / 100.0),
                             static_cast<float>(random.random(100) / 100.0), 1};
    bar->setGradient({from, {1, 1, 1, 1}, engine::GradientDirection::LeftToRight});
    bar->strokeColor = {1, 1, 1, 1};
    bar->strokeWidth = 2;
    bar->alpha = 0.8;
    banner->newEmbossedText({.text = "Review and Rate " + app.title + " !",
                             .face = fonts.size() >= 4 ? fonts[3] : std::string(),
                             .size = variant_->completion.banner.size,
                             .align = engine::TextAlign::Center,
                             .color = variant_->completion.banner.color});
    banner->x = 0;
    // Stands 50 below the last bonus line, so its height depends on how many lines there were: -58
    // after one, 50 after five.
    banner->y = bonusy_ + 50;
    ObjectFields& f = fields(*banner);
    f.id = "review";
    f.isbutton = true;
    banner->setTouchListener(pressbutton_);
}

void level::finishcompletion() {
    // A closing 100 points that get no line of their own. They are added before the flag and the
    // save, so the roller runs up to them and the stored score includes them. The save takes
    // scorebuffer because the number on show may still be rolling.
    status_.scorebuffer += 100;
    status_.endwatchscore = true;
    config_.UpdateLevelCompletion(status_.levelmode, status_.levelid, status_.scorebuffer);

    // The button for the next level is made only if there is one, and pressbutton relies on this
    // when it goes to the level number plus one. Without it the buttons after it move up, as x has
    // not advanced.
    const bool next = config_.HasNextLevel(std::to_string(status_.levelid)).has_value();
    const CompletionLook& look = variant_->completion;
    double x = look.buttonsFrom;
    for (const auto& [id, image] :
         {std::pair{"home", "skins/homebtn.png"}, std::pair{"level", "skins/btnlevel.png"},
          std::pair{"restart", "skins/btnrestart.png"}}) {
        endbutton(id, image, x, 193);
        x += look.buttonStep;
    }
    if (next) {
        endbutton("nextlevel", "skins/btnnext.png", x, 193);
        x += look.buttonStep;
    }
    endbutton("fb", "skins/fblike.png", x, 193);
    if (look.insta) endbutton("insta", "skins/insta.png", x + look.buttonStep, 193);

    MenuHooks& hooks = game_.get<MenuHooks>();
    // The tile is optional twice over: the hooks may decline to show it, and buildTile may return
    // an empty handle, in which case nothing is popped in.
    if (hooks.askShowInEndlevelChoose()) {
        if (engine::DisplayHandle tile = hooks.buildTile(*endpanel_, 0, 118, pressbutton_))
            config_.popdot(paneltransitions_, tile);
    }
}

// ---- Buttons

void level::leavelevel(engine::DisplayHandle target) {
    // The dimming rectangles are the first children of their groups. They are hidden at once, or
    // they would slide away with the HUD and the panel.
    if (engine::DisplayHandle dim = hudlayer_->child(1)) dim->isVisible = false;
    if (endpanel_->numChildren() > 0)
        if (engine::DisplayHandle backdrop = endpanel_->child(1)) backdrop->isVisible = false;
    engine::TransitionParams up = to(300);
    up.y = -600;
    tween(boardgroup_, up);
    for (const auto& group : {endpanel_, settingsbutton_}) {
        engine::TransitionParams down = to(300);
        down.y = 800;
        tween(group, down);
    }
    engine::TransitionParams down = to(300);
    down.y = 800;
    // Four groups move for the same 300 milliseconds, and only the end of the HUD's move runs the
    // action, so it happens once. The caller must have put the action into the button's exec
    // before calling; without a target the level just slides out.
    tween(hudlayer_, down, [target] {
        if (!target) return;
        // The action ends the level this animation belongs to, so it is taken out of the button first.
        const ActionObject action = fields(*target).exec;
        action.run();
    });
}

void level::openlink(const std::string& page, const std::string& browser, const std::string& offline) {
    openExternalLink(game_, {.url = page, .fallback = browser, .offline = offline});
}

bool level::pressbutton(engine::TouchEvent& event) {
    engine::DisplayHandle target = event.target;
    if (!target) return true;
    // A press takes the focus and swells the button, so the rest of that touch comes back to it.
    // Moves do nothing, a cancelled touch only restores the size, and the work below is done when
    // the touch ends.
    if (event.phase == engine::TouchPhase::Began) {
        engine_.setFocus(target);
        target->xScale = target->yScale = 1.2;
        return true;
    }
    if (event.phase == engine::TouchPhase::Moved) return true;
    engine_.setFocus({});
    target->xScale = target->yScale = 1;
    if (event.phase == engine::TouchPhase::Cancelled) return true;

    ObjectFields& f = fields(*target);
    keysound& sound = game_.get<keysound>();
    const AppConfig& app = config_.getAppConfig();
    // Copied here because the actions below run after the leave animation; each carries its own
    // mode and number and does not read status_ at that later time.
    const std::string mode = status_.levelmode;
    const int id = status_.levelid;
    if (f.id == "objective_close") {
        sound.playEffect(variant_->pressSound);
        // Cleared at once, so a second touch during the panel's exit does nothing.
        f.id.clear();
        closeobjectives(*target);
    } else if (f.id == "settings") {
        // The options open only in play and while the button is more than half visible; in an
        // encore, a reshuffle or at the end of the level the press is ignored.
        if (settingsbutton_->alpha > 0.5 && status_.status == "playing") {
            sound.playEffect(variant_->pressSound);
            openoptions();
        }
    } else if (f.id == "promote" || f.id == "closepromote") {
        // These carry their own action and run it at once; the level stays on the screen.
        f.exec.run();
    } else if (f.id == "fb") {
        openlink(app.fbpage, app.fbpagebrowser,
                 "Internet connectivity is required to go to App's FaceBook Page");
    } else if (f.id == "insta") {
        openlink(app.ipage, app.ipagebrowser,
                 "Internet connectivity is required to go to App's Instagram Page");
    } else if (f.id == "review") {
        sound.select();
        openExternalLink(game_, {.url = app.rateurl,
                                 .offline = "Internet connectivity is required to Rate and Review App",
                                 .rating = true});
    } else if (f.id == "restart" || f.id == "nextlevel" || f.id == "level" || f.id == "home") {
        sound.select();
        // Each scene's panels lead back into that scene: a revision restarts itself, never the board scene.
        if (f.id == "restart") {
            // The action is only stored here. leavelevel, called below for all four buttons, runs
            // it when the slide has ended.
            f.exec = ActionObject([this, mode, id] { jumpstart(mode, id); });
        } else if (f.id == "nextlevel") {
            f.exec = ActionObject([this, mode, id] { jumpstart(mode, id + 1); });
        } else if (f.id == "level") {
            // Called now, before the slide, while the change itself waits for its end. The stored
            // action frees the level first and then goes to the chooser; the home button follows
            // the same order.
            game_.get<LevelExits>().aheadOfModeChooser();
            f.exec = ActionObject([this] {
                free();
                game_.get<LevelExits>().toModeChooser();
            });
        } else {
            game_.get<LevelExits>().aheadOfMainScreen();
            f.exec = ActionObject([this] {
                free();
                game_.get<LevelExits>().toMainScreen();
            });
        }
        // The buttons leave with the panel: a second tap meanwhile does nothing.
        for (const auto& child : endpanel_->children())
            if (const ObjectFields* cf = findFields(*child); cf && cf->isbutton) child->clearTouchListener();
        leavelevel(target);
    }
    return true;
}

}  // namespace wf
