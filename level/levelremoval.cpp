// How the pieces a match pass takes leave the board: the specials it makes and fires (blasts and line
// clears), the pulp under the cells and the ghosts it frees, every piece's removal with its exit and its
// points, and what a removal hands on to the obstacles and creatures (the orb key, nets, crates, pies,
// bats and eggs).
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "audio/voicecaption.hpp"
#include "effects/animate.hpp"
#include "effects/timedtransition.hpp"
#include "engine/core/engine.hpp"
#include "level/blastrules.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/countdownlook.hpp"
#include "level/gravity.hpp"
#include "level/level.hpp"

namespace wf {

namespace {

// Compares whole words, so exits such as "lock" or "twirl" do not match. removecandy() uses it,
// when nosfx() holds, to skip the shrinking of pieces taken by blasts and line clears.
bool isBlastExit(const std::string& outtype) {
    for (const char* t : {"popn", "pops", "popw", "pope", "nw", "ne", "sw", "se", "e", "w", "n", "s"})
        if (outtype == t) return true;
    return false;
}

}  // namespace

// ---- Specials

void level::makespecial(int cell, const std::string& mark) {
    // Replaces the piece in the cell by the special its mark asks for. "1" and "L" keep the cell's
    // candy kind and change its special; with another mark both kind and special become dracula,
    // so that piece has no colour of its own.
    status_.scorebuffer += 1000;
    game_.get<keysound>().newpowerup();
    BoardCell& c = cells_[cell];
    if (mark == "1")
        c.special = specials::linecandy;
    else if (mark == "L")
        c.special = specials::wrappercandy;
    else
        c.ctypeid = c.special = specials::dracula;
    // The old piece is cleaned before the new one is made and entered for the cell.
    if (auto old = pieceAt(cell)) config_.groupClean(old);
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, c.special, false);
    setpiece(cell, piece);
    PieceFields& p = piecefields(*piece);
    p.index = cell;
    game_.get<animate>().putstars(piece, "star", 70);
    // Cell and piece each hold kind and special. They are brought into line here, because later
    // steps read sometimes one and sometimes the other.
    p.ctypeid = p.wastypeid = c.ctypeid;
    p.special = c.special;
    p.direction = status_.lastdirection;
    // A line candy from a horizontal swipe stands turned by 90 degrees. The pop-in then spins to
    // 720 + 90 = 810, two full turns and a quarter, and stops in that same position.
    p.addrotation = (c.special == specials::linecandy && p.direction == "horizontal") ? 90 : 0;
    p.origx = cellX(cell);
    p.origy = cellY(cell);
    popin(piece, 720 + p.addrotation, 300, true);
}

// Grows the piece to 2.5 and back to 1 under one animation hold. The hold is given back once,
// either after the second tween or through `cut`. With `counts` set the end also reports a
// settling event.
void level::popin(engine::Handle<engine::Group> piece, double rotation, double ms, bool counts) {
    piece->toFront();
    AnimationHold hold = addanimation();
    engine::TransitionParams grow = to(ms);
    grow.xScale = grow.yScale = 2.5;
    // A rotation of 0 is left unset, so the tween does not turn the piece.
    if (rotation != 0) grow.rotation = rotation;
    auto cut = [this, hold] { giveback(hold); };
    tween(
        piece, grow,
        [this, piece, hold, ms, counts, cut] {
            engine::TransitionParams back = to(ms);
            back.xScale = back.yScale = 1;
            tween(
                piece, back,
                [this, hold, counts] {
                    // The hold goes back first, because countcascade() may start the next match
                    // pass right away.
                    giveback(hold);
                    if (counts) countcascade();
                },
                cut);
        },
        cut);
}

// The piece's own kind takes precedence over the cell's, which clearline() may already have set to
// none. The `wf::` is needed: without it the member's name would hide the free function.
bool level::canblast(int cell) {
    const PieceFields* p = pf(cell);
    return wf::canblast(cells_[cell], p ? p->ctypeid : cells_[cell].ctypeid);
}

// A wrapper goes off twice. The first call fires the blast but keeps the piece, marking it
// wrapperblasted; the next call finds that mark, fires again and hands the piece to the removal.
// Both calls mark the neighbours.
void level::blastwrap(int cell) {
    BoardCell& c = cells_[cell];
    auto piece = pieceAt(cell);
    PieceFields* p = piece ? &piecefields(*piece) : nullptr;
    if (c.special == specials::wrapperblasted) {
        if (p) {
            p->special = specials::none;
            // "2" is read by removecandy(), which blows the piece up to three times its size on
            // the way out.
            p->wasspecial = "2";
        }
        c.special = specials::none;
        markmap_.set(cell, "x");
    } else {
        // The first blast hits the pulp here because the piece stays and no removal does it. In
        // the second blast that falls to removecandy().
        hitpulp(cell);
        game_.get<keysound>().wrapper();
        c.special = specials::wrapperblasted;
        // An empty mark takes the cell out of this pass, so the spent piece survives until its
        // second blast.
        markmap_.set(cell, "");
        if (p) {
            p->special = specials::wrapperblasted;
            // The spent piece stays in the cell, so the refill must see it as occupied.
            c.ctypeid = p->ctypeid;
            game_.get<animate>().putstars(piece, "star", 40);
            engine::TransitionParams spin = to(200);
            spin.rotation = 180;
            spin.xScale = spin.yScale = 1.5;
            // With the hold the turn waits for this spin to finish, and both endings of the tween
            // give it back.
            if (variant_->wrapTurnHolds) {
                AnimationHold hold = addanimation();
                tween(
                    piece, spin, [this, hold] { giveback(hold); }, [this, hold] { giveback(hold); });
            } else {
                // The older revisions let the board go on under the turn.
                tween(piece, spin);
            }
        }
    }
    for (const BlastTarget& n : blastneighbours(cells_.grid, cell)) {
        // Neighbours that resist a blast keep their marks and their exits unchanged.
        if (!canblast(n.cell)) continue;
        markmap_.set(n.cell, "x");
        // The exit word depends on where the neighbour lies and later selects how the piece
        // leaves.
        if (PieceFields* np = pf(n.cell)) np->outtype = n.outtype;
    }
    // The counter rises even when the cell has no piece, so such a blast also uses up one of the
    // wrapmax lightning effects.
    if (++status_.wrapcount <= status_.wrapmax && piece)
        game_.get<animate>().dolightning(lightninglayer_, piece, piece, "wrapone", lightningtimers_,
                                         boardconfig_, pulplayer_, candylayer_);
}

// Marks what a row or column clear takes and empties those cells. The pieces themselves keep their
// kind and receive the exit word; they leave the board later, in removecandy().
void level::clearline(const std::vector<int>& line, const char* outtype) {
    for (int n : line) {
        PieceFields* p = pf(n);
        const BoardCell& c = cells_[n];
        if (!canclearline(c, p ? p->ctypeid : c.ctypeid)) continue;
        markmap_.set(n, "x");
        // A net, a pest or a crawler keeps its kind: the removal frees the net or deals the hit.
        if (p && (p->islock == '1' || p->ispest != 0 || p->iscrawler != 0)) continue;
        // Just the cell loses its kind. A crossing line still finds the piece's kind, since the
        // test above asks the piece first.
        cells_[n].ctypeid = kinds::none;
        if (p) p->outtype = outtype;
    }
}

void level::clearrow(int cell) {
    // The exit words "e" here and "s" for columns are both in isBlastExit()'s list.
    clearline(rowcells(cells_.grid, cell), "e");
    // The effect is given a row number for a row, whereas clearcolumn() passes the cell itself.
    game_.get<animate>().dolightninglines(cells_.grid.rowOf(cell), "lineh", lightningtimers_, boardconfig_,
                                          pulplayer_, candylayer_);
}

void level::clearcolumn(int cell) {
    clearline(columncells(cells_.grid, cell), "s");
    game_.get<animate>().dolightninglines(cell, "linev", lightningtimers_, boardconfig_, pulplayer_,
                                          candylayer_);
}

// ---- Dark pulp and ghosts

void level::shadepulp(int cell) {
    // The pulp layer is indexed by cell number, so its children have to stay in cell order. A
    // child that is no group means there is nothing to shade.
    auto pulp = pulplayer_->child(cell).as<engine::Group>();
    if (!pulp) return;
    engine::DisplayHandle image = pulp->child(1);
    engine::DisplayHandle flash = pulp->child(2);
    if (!image) return;
    const int set = image->data<PulpFields>().set;
    // A set of 4 keeps the look it has.
    if (set == 4) return;
    if (set >= 1 && set <= 3) {
        // More layers are darker: 3 gives grey 0.1, 2 gives 0.3 and 1 gives 0.55. With none left
        // the image turns white at the level's pulp opacity and the flash disappears.
        const float grey = set == 3 ? 0.1f : set == 2 ? 0.3f : 0.55f;
        image->fill = {grey, grey, grey, 1};
        image->alpha = 1;
        if (flash) flash->alpha = 0.2;
    } else {
        image->fill = {1, 1, 1, 1};
        image->alpha = status_.pulpalpha;
        if (flash) flash->alpha = 0;
    }
}

// Takes one layer off the pulp under a cell. A set of 2 becomes 1, scores 500 and is redrawn from
// grey 0.3 to 0.55; cells without an image or without layers score nothing.
void level::hitpulp(int cell) {
    auto pulp = pulplayer_->child(cell).as<engine::Group>();
    engine::DisplayHandle image = pulp ? pulp->child(1) : engine::DisplayHandle{};
    if (!image) return;
    PulpFields& layers = image->data<PulpFields>();
    if (layers.set <= 0) return;
    status_.scorebuffer += 500;
    // The counter rises with each hit, but the sound stops once jellysoundmax is reached, so a
    // large clear does not pile up sounds.
    if (++status_.jellysound <= status_.jellysoundmax) game_.get<keysound>().jelly();
    game_.get<animate>().jellyout(pulplayer_, cell);
    --layers.set;
    shadepulp(cell);
}

void level::floatghost(engine::Handle<engine::Group> piece) {
    // ghostmax bounds how many ghosts are in the air at once; the count falls again when one
    // reaches its end.
    if (!piece || status_.ghostcount >= status_.ghostmax) return;
    ++status_.ghostcount;
    Random& random = game_.random();
    // The ghost hangs on the stage and not in the piece's layer, so the piece's position is
    // converted to content coordinates first.
    const engine::Point at = piece->localToContent();
    auto ghost = engine_.stage().newImage("movingimg/ghost" + std::to_string(random.random(2)) + ".png",
                                          boardconfig_.cwidth, boardconfig_.cheight);
    ghost->x = at.x;
    ghost->y = at.y;
    ghost->alpha = 0.5;
    game_.get<keysound>().ghost();
    // The ghost belongs to no list of the level: it rises to its end and removes itself.
    engine::TransitionParams rise = to(1000 + random.random(500));
    rise.y = -50;
    // random(101) runs from 1 to 101, so the sideways drift lies between -50 and 50.
    rise.x = at.x + random.random(101) - 51;
    rise.xScale = rise.yScale = 2;
    const std::uint64_t gen = generation_;
    auto end = [this, gen](engine::DisplayHandle target) {
        // A ghost may outlive its level. The count is lowered just for the level that raised it,
        // while the image is removed in either case.
        if (current(gen)) --status_.ghostcount;
        if (target) target->removeSelf();
    };
    rise.onComplete = end;
    engine_.transitionTo(ghost, std::move(rise));
}

// ---- Removal

void level::removecandy(engine::Handle<engine::Group> given, const std::string& mark) {
    // Starts the removal of one piece. The board's own piece at the given one's cell is what gets
    // removed, and procdel makes a second call for it return at once.
    if (!given) return;
    const int cell = piecefields(*given).index;
    auto piece = pieceAt(cell);
    if (!piece || piecefields(*piece).procdel) return;
    PieceFields& p = piecefields(*piece);
    p.procdel = true;
    // From here on the turn waits for this piece. Each way out passes the hold along until
    // removefinal(), replacenow() or `cut` gives it back.
    AnimationHold hold = addanimation();
    ObjectFields& f = fields(*piece);
    if (f.bombtimer.running()) {
        // Taking a dynamite's candy away defuses it.
        f.bombtimer.cancel();
        f.bombtimer = {};
        game_.get<keysound>().steam();
    }
    // Any mark but "x" means a special is to take this cell, so the old piece goes at once and
    // without an exit animation.
    if (mark != "x") {
        replacenow(piece, hold);
        hitpulp(cell);
        return;
    }
    keysound& sound = game_.get<keysound>();
    animate& fx = game_.get<animate>();
    Random& random = game_.random();
    if (++status_.matchsound <= status_.matchsoundmax) sound.match();
    cells_[cell].special = specials::none;
    auto cut = [this, hold] { giveback(hold); };

    // A piece that was a special leaves with its own effects, worth 1000 points, and skips the
    // ordinary exits below.
    if (!p.wasspecial.empty()) {
        piece->toFront();
        fx.showParticle(piece, "powerup");
        sound.match();
        status_.scorebuffer += 1000;
        sound.straightflush();
        if (p.wasspecial == "z" && variant_->draculaSwirl) {
            // The older revisions' Dracula swirls about a corner of its image before the common exit.
            sound.wrapper();
            if (engine::DisplayHandle image = piece->child(1)) image->anchorX = image->anchorY = 1;
            engine::TransitionParams swirl = to(300);
            swirl.xScale = swirl.yScale = 4;
            swirl.rotation = 360;
            tween(
                piece, swirl, [this, piece, hold] { removestage(piece, hold, true); }, cut);
        } else if (p.wasspecial == "z") {
            fx.doDraculaOut(holds_, piece);
            removefinal(piece, hold);
        } else {
            // The size follows what the special was: "2" grows to 3, "22" to 5 and "zz" to 7, the
            // last two in 300 ms; others stay at 1.5 and 200 ms. Sizes above 1.5 add the wrapper
            // sound.
            double scale = 1.5, ms = 200;
            if (p.wasspecial == "2") scale = 3;
            if (p.wasspecial == "22") scale = 5, ms = 300;
            if (p.wasspecial == "zz") scale = 7, ms = 300;
            if (scale > 1.5) sound.wrapper();
            engine::TransitionParams grow = to(ms);
            grow.xScale = grow.yScale = scale;
            tween(
                piece, grow, [this, piece, hold] { removestage(piece, hold, true); }, cut);
        }
        hitpulp(cell);
        return;
    }

    if (variant_->bellOnE && p.wastypeid == 'e') sound.bell();
    if (variant_->ghosts && p.wastypeid == 'd') floatghost(piece);
    const bool creature = p.ispest > 0 || p.iscrawler > 0;
    if (p.outtype == "lock") {
        piece->toFront();
        // The hold travels with the net's flight, not with the candy, which stays on the board.
        // Without a net image the next stage follows directly.
        if (engine::DisplayHandle net = attachment(*piece, attachments::net)) {
            engine::TransitionParams fly = to(250);
            fly.xScale = fly.yScale = 2;
            fly.rotation = random.jitter(50);
            tween(
                net, fly, [this, piece, hold] { removestage(piece, hold, false); }, cut);
        } else {
            removestage(piece, hold, false);
        }
        // The candy swells while its net flies off; removestage() brings it back to 1. This tween
        // carries no hold.
        engine::TransitionParams grow = to(200);
        grow.xScale = grow.yScale = 2;
        tween(piece, grow);
    } else if (p.outtype == "freeze") {
        piece->toFront();
        fx.showParticle(piece, "flake");
        // The slime is merely hidden for now; removefinal() cleans it away once the candy has
        // settled.
        if (engine::DisplayHandle slime = attachment(*piece, attachments::slime)) slime->isVisible = false;
        engine::TransitionParams grow = to(200);
        grow.xScale = grow.yScale = 2;
        // The piece's first child is scaled here and not the whole group, and removestage()
        // shrinks that same child again.
        tween(
            piece->child(1), grow, [this, piece, hold] { removestage(piece, hold, false); }, cut);
    } else if (creature) {
        // A pest or crawler shows no exit at this point, since the hit may not be its last.
        // removefinal() decides that from the hits left.
        removestage(piece, hold, false);
    } else {
        piece->toBack();
        // An eye ball counts as bare when no net, key or slime goes with it. It then skips the
        // shrink, because collectandclear() plays its exit to the box.
        const bool eyeball = p.isbear != '\0' && p.islock == '\0' && p.iskey == '\0' && p.isfrozen == 0;
        if (p.outtype == "twirl") {
            piece->toFront();
            // origx and origy take the place where the piece really is, and the throw is measured
            // from there.
            p.origx = piece->x;
            p.origy = piece->y;
            engine::TransitionParams fly = to(200);
            fly.xScale = fly.yScale = 2;
            fly.x = p.origx + random.jitter(30);
            // random(20) gives 1 to 20, so the crate jumps up by 10 to 29 points.
            fly.y = p.origy - (30 - random.random(20));
            fly.rotation = random.jitter(50);
            tween(
                piece, fly, [this, piece, hold] { removestage(piece, hold, false); }, cut);
        } else if (p.outtype == "balloonpop") {
            piece->toFront();
            engine::TransitionParams grow = to(200);
            grow.xScale = grow.yScale = 2;
            tween(
                piece, grow, [this, piece, hold] { removestage(piece, hold, false); }, cut);
        } else if (eyeball || p.isegg != '\0') {
            removefinal(piece, hold);
        } else if (config_.nosfx() && isBlastExit(p.outtype)) {
            removefinal(piece, hold);
        } else {
            engine::TransitionParams shrink = to(200);
            shrink.xScale = shrink.yScale = 0.7;
            tween(
                piece, shrink, [this, piece, hold] { removestage(piece, hold, false); }, cut);
        }
    }
    // `cell` was copied at the top, so this works even when removefinal() has already cleaned the
    // piece away.
    hitpulp(cell);
}

// Second half of an exit, picked by outtype unless the piece was a special. Each branch leads to
// removefinal(), directly or after one more tween, and a tween cut short returns the hold instead.
void level::removestage(engine::Handle<engine::Group> piece, AnimationHold hold, bool special) {
    PieceFields& p = piecefields(*piece);
    Random& random = game_.random();
    auto final = [this, piece, hold] { removefinal(piece, hold); };
    auto cut = [this, hold] { giveback(hold); };
    if (special) {
        piece->toFront();
        engine::TransitionParams out = to(200 + random.random(100));
        out.xScale = out.yScale = 3;
        out.rotation = 360;
        out.alpha = 0.5;
        tween(piece, out, final, cut);
        return;
    }
    if (p.outtype == "sweeping") {
        piece->xScale = piece->yScale = 2;
        engine::TransitionParams fall = to(400);
        // random(721) - 361 gives a turn between -360 and 360 degrees, either way round.
        fall.rotation = random.random(721) - 361;
        fall.y = 420;
        tween(piece, fall, final, cut);
    } else if (p.outtype == "twirl") {
        piece->toFront();
        // Revisions whose crates do not fly off end the exit here, after the jump from
        // removecandy().
        if (!variant_->crateFlies) {
            final();
            return;
        }
        engine::TransitionParams away = to(400);
        away.y = 420;
        away.rotation = 360;
        away.alpha = 0.5;
        tween(piece, away, final, cut);
    } else if (p.outtype == "balloonpop") {
        game_.get<animate>().showParticle(piece, "ball", 1);
        final();
    } else if (p.outtype == "lock") {
        if (engine::DisplayHandle net = attachment(*piece, attachments::net)) {
            // The net turns red and drops out of view. Its tween, not the candy's, leads on to
            // removefinal().
            net->fill = {1, 0, 0, 1};
            engine::TransitionParams away = to(400);
            away.rotation = 360;
            away.y = 420;
            away.alpha = 0.5;
            tween(net, away, final, cut);
        } else {
            final();
        }
        // Undoes the swelling that removecandy() began on the candy under the net.
        engine::TransitionParams back = to(400);
        back.xScale = back.yScale = 1;
        tween(piece, back);
    } else if (p.outtype == "freeze") {
        engine::TransitionParams back = to(400);
        back.xScale = back.yScale = 1;
        tween(piece->child(1), back, final, cut);
    } else if (p.outtype == "implode") {
        engine::TransitionParams sink = to(random.random(100));
        // The piece shrinks to almost nothing while sinking 300 points, within at most 100 ms, and
        // with a random length so that pieces do not vanish in step.
        sink.xScale = sink.yScale = 0.01;
        sink.y = piece->y + 300;
        sink.rotation = 360;
        game_.get<keysound>().match();
        tween(piece, sink, final, cut);
    } else {
        final();
    }
}

// The last step of both removals: an eye ball or a hidden egg the piece carried goes to its box, and the
// piece leaves the board.
void level::collectandclear(engine::Handle<engine::Group> piece, int cell) {
    PieceFields& p = piecefields(*piece);
    animate& fx = game_.get<animate>();
    if (p.isbear != '\0') {
        // The flag is cleared before the effect and the points, so the same eye ball cannot be
        // credited twice.
        p.isbear = '\0';
        if (variant_->eyeballBlooms)
            fx.bloomflower(holds_, piece, p.ctypeid, boardconfig_);
        else
            fx.monsterout(piece, kinds::isCandy(p.wastypeid) ? p.wastypeid : kinds::none, boardconfig_);
        status_.scorebuffer += 50;
        updateeyeballbox();
    }
    if (p.isegg != '\0') {
        p.isegg = '\0';
        fx.eggout(holds_, piece, p.wastypeid, boxes_[static_cast<std::size_t>(HudBox::candy)], boardconfig_);
        status_.scorebuffer += 100;
        updatecandybox();
    }
    removeListener(*piece);
    // The cell is emptied only if it still holds this piece; a successor already entered there
    // stays.
    if (pieceAt(cell) == piece) setpiece(cell, {});
    // The piece is gone after this, so callers must not use references to its fields any more.
    config_.groupClean(piece);
}

// Settles what the exit was for, with three outcomes: the piece leaves the board, a candy freed
// from net or slime stays, or a pest or crawler with hits left loses one. All three end by
// clearing the mark and giving back the hold.
void level::removefinal(engine::Handle<engine::Group> piece, AnimationHold hold) {
    PieceFields& p = piecefields(*piece);
    ObjectFields& f = fields(*piece);
    const int cell = p.index;
    BoardCell& c = cells_[cell];
    animate& fx = game_.get<animate>();
    keysound& sound = game_.get<keysound>();
    // Freeing a net ends the lighting-up timer, unless the piece carries an eye ball.
    if (f.lightuptimer.running() && p.outtype == "lock" && p.isbear == '\0') {
        f.lightuptimer.cancel();
        f.lightuptimer = {};
    }
    const bool freed = p.outtype == "lock" || p.outtype == "freeze";
    // A count of 0 means no creature and 1 means this hit is the last, so both leave the board
    // here.
    if (!freed && p.ispest <= 1 && p.iscrawler <= 1) {
        if (p.ispest == 1 || p.iscrawler == 1) {
            p.procdel = true;
            c.special = p.special = specials::none;
            c.ispest = c.iscrawler = 0;
            // A hole keeps its kind; other cells become empty for the refill.
            if (!c.isBlackhole) c.ctypeid = p.ctypeid = kinds::none;
            if (p.iscrawler == 1) {
                // The crawler is itself part of the slime count, so its end lowers that count by
                // one.
                --status_.frozencount;
                f.crawltimer.cancel();
                f.crawltimer = {};
                updateslimebox();
            } else {
                f.pesttimer.cancel();
                f.pesttimer = {};
            }
        }
        if (p.iskey != '\0') {
            // Piece and cell both carry the key flag. Clearing just one would leave a key behind
            // for whatever reads the other.
            p.iskey = c.iskey = '\0';
            collectkey();
        }
        if (p.isorbkey != '\0') {
            // The flag goes before the key is passed on; passorbkey() still needs the piece for
            // its position, so this comes ahead of collectandclear().
            p.isorbkey = '\0';
            passorbkey(piece);
            status_.scorebuffer += 200;
        }
        if (p.isparrot != '\0') {
            p.isparrot = c.isparrot = '\0';
            // Lowered before the effect, which is given the number of visits still to come.
            --status_.parrotcount;
            fx.parrotout(holds_, parrotgroup_, piece, boardconfig_, status_.parrotcount);
            status_.scorebuffer += 100;
            updateowlbox();
        }
        collectandclear(piece, cell);
    } else if (freed) {
        // The candy under a freed net or slime stays and can be swiped again.
        piece->setTouchListener(touchcandy_);
        // Works together with the listener above, which gives back the touch that placenet() took
        // from the cell.
        f.hasbutton = true;
        const std::string_view freedfrom = p.outtype == "lock" ? attachments::net : attachments::slime;
        if (engine::DisplayHandle cover = attachment(*piece, freedfrom)) config_.groupClean(cover);
        p.outtype.clear();
        // Without this reset removecandy() would refuse the candy for good, since procdel would
        // still mark it as being removed.
        p.procdel = false;
        status_.scorebuffer += 150;
        // The freed candy leaves no gap for the refill to fill, so it reports the settling event
        // itself.
        countcascade();
    } else if (p.ispest > 1 || p.iscrawler > 1) {
        status_.scorebuffer += 150;
        p.procdel = false;
        if (p.ispest > 1) {
            // The hit is taken on the piece and copied to the cell: a pest with 3 hits has 2
            // afterwards in both places.
            --p.ispest;
            c.ispest = p.ispest;
        } else {
            --p.iscrawler;
            c.iscrawler = p.iscrawler;
        }
        if (p.ispest > 0 && pestrunout(*piece)) {
            // A pest whose countdown ran out while a cascade held its hop goes at the hit: its cell empties
            // for the refill, or stays the hole its hop made.
            p.outtype.clear();
            f.pesttimer.cancel();
            f.pesttimer = {};
            c.ispest = 0;
            c.special = specials::none;
            if (!c.isBlackhole) c.ctypeid = kinds::none;
            collectandclear(piece, cell);
        } else {
            updatePestDisplay(piece);
            if (engine::DisplayHandle overlay = countdownlook(*piece).group) {
                engine::TransitionParams turn = to(500);
                // The turn is added to the present rotation, so the overlay makes one full turn
                // from wherever it stands.
                turn.rotation = overlay->rotation + 360;
                tween(overlay, turn);
            }
            sound.scrapeturn();
        }
        // A hit may meet a goal, but a level that has ended or is reshuffling is not judged here.
        if (status_.status == "playing") checkgoals(false);
    }
    markmap_.set(cell, "");
    // The hold goes back last, when cell, piece and mark have their final values, because the turn
    // may move on as soon as it is returned.
    giveback(hold);
}

// The quick counterpart of removefinal() for a piece that makes room for a special. It hands over
// orb key, owl and key and clears the piece, with no branch for freed candies or creatures.
void level::replacenow(engine::Handle<engine::Group> piece, AnimationHold hold) {
    PieceFields& p = piecefields(*piece);
    ObjectFields& f = fields(*piece);
    const int cell = p.index;
    animate& fx = game_.get<animate>();
    if (f.lightuptimer.running() && p.outtype == "lock" && p.isbear == '\0') {
        f.lightuptimer.cancel();
        f.lightuptimer = {};
    }
    if (p.isorbkey != '\0') {
        p.isorbkey = '\0';
        passorbkey(piece);
        // Half of what removefinal() gives for an orb key.
        status_.scorebuffer += 100;
    }
    // The cell loses the markers too: a new special takes it, and must not read as a key or the owl.
    if (p.isparrot != '\0') {
        p.isparrot = cells_[cell].isparrot = '\0';
        --status_.parrotcount;
        fx.parrotout(holds_, parrotgroup_, piece, boardconfig_, status_.parrotcount);
        updateowlbox();
    }
    if (p.iskey != '\0') {
        p.iskey = cells_[cell].iskey = '\0';
        collectkey();
    }
    collectandclear(piece, cell);
    giveback(hold);
}

// ---- What the removal hands on to the obstacles and creatures

void level::passorbkey(engine::Handle<engine::Group> key) {
    // Counts the orbs afresh from the pieces instead of lowering a counter, then turns one of them
    // into the next orb key while an image flies from the old key to it.
    std::vector<int> orbs;
    for (int cell = 1; cell <= cells_.count(); ++cell)
        if (const PieceFields* p = pf(cell); p && p->isorb != '\0') orbs.push_back(cell);
    status_.orbcount = static_cast<int>(orbs.size());
    updateorbbox();
    // The last orb key is gone: the Orb goal is met.
    if (orbs.empty() || !key) return;

    animate& fx = game_.get<animate>();
    Random& random = game_.random();
    // random() counts from 1 and the vector from 0: with 3 orbs it gives 1 to 3, which select
    // entries 0 to 2.
    const int cell = orbs[static_cast<std::size_t>(random.random(static_cast<int>(orbs.size())) - 1)];
    // The number includes the orb about to be turned, as it is taken before the change.
    const int left = static_cast<int>(orbs.size());
    auto target = pieceAt(cell);
    const engine::Point from = key->localToContent();
    auto flyer = engine_.stage().newImage("movingimg/orb.png", boardconfig_.width, boardconfig_.height);
    flyer->x = from.x;
    flyer->y = from.y;
    flyer->xScale = flyer->yScale = 0.1;
    flyer->fill = {1, 1, 1, 1};
    fx.dolightning(lightninglayer_, key, target, "point", lightningtimers_, boardconfig_, pulplayer_,
                   candylayer_);
    target->toFront();
    // One hold spans the charge, the swap of the piece, its growth and the settling, so the turn
    // cannot end while the new key is still being made.
    AnimationHold hold = addanimation();
    // An interrupted chain also has to take the flying image away, since that hangs on the stage
    // and not on the board.
    auto cut = [this, hold, flyer] {
        giveback(hold);
        if (flyer) flyer->removeSelf();
    };
    engine::TransitionParams charge = to(500);
    charge.xScale = charge.yScale = 1.5;
    charge.rotation = 760;
    engine::TransitionParams spin = to(500);
    spin.xScale = spin.yScale = 1;
    spin.rotation = 760;
    tween(flyer, spin);
    if (fx.canlightning("point")) {
        game_.get<keysound>().tesla2();
        // This clean-up belongs to no list: a move start must not leave the bolt standing.
        const std::uint64_t gen = generation_;
        engine_.timer(500, 1, [this, gen](engine::TimerEvent&) {
            if (!current(gen)) return;
            config_.groupClean(lightninglayer_);
            // The layer is replaced by a new group, so the next lightning has one to draw in.
            lightninglayer_ = engine_.stage().newGroup();
        });
    }
    tween(
        target, charge,
        [this, cell, left, hold, flyer, cut] {
            game_.get<animate>().showParticle(pieceAt(cell), "berry");
            // This replaces the piece, so `target` is out of date from here on and the new piece
            // is looked up again by its cell.
            resetcell(cell);
            makeorbkey(cell, left);
            auto fresh = pieceAt(cell);
            fresh->xScale = fresh->yScale = 0.01;
            // Read after the swap, so the image flies to where the new piece stands.
            const engine::Point at = fresh->localToContent();
            engine::TransitionParams fly = to(500);
            fly.rotation = 360;
            fly.x = at.x;
            fly.y = at.y;
            fly.easing = engine::Easing::InOutBack;
            tween(flyer, fly);
            engine::TransitionParams grow = to(500);
            grow.xScale = grow.yScale = 1.5;
            tween(
                fresh, grow,
                [this, fresh, hold, flyer] {
                    // Growth and flight both last 500 ms, so the image disappears as the key
                    // reaches full size.
                    if (flyer) flyer->removeSelf();
                    game_.get<keysound>().staticoff();
                    engine::TransitionParams settle = to(200);
                    settle.xScale = settle.yScale = 1;
                    // Both endings just return the hold; `cut` is no longer needed because the
                    // flying image is already gone.
                    tween(
                        fresh, settle, [this, hold] { giveback(hold); }, [this, hold] { giveback(hold); });
                },
                cut);
        },
        cut);
}

void level::placenet(int cell) {
    // The cell is marked even without a piece, while netcount below rises only when a net is
    // really laid.
    cells_[cell].islock = '1';
    auto piece = pieceAt(cell);
    if (!piece) return;
    PieceFields& p = piecefields(*piece);
    p.islock = '1';
    p.index = cell;
    // The net sits square on the board whatever turn the candy under it has.
    auto net =
        attach(cell, attachments::net, "movingimg/net2.png", boardconfig_.width + 3, boardconfig_.height + 3);
    // Cancels the candy's turn: a line candy at 90 degrees gets a net at -90, which shows upright.
    net->rotation = -piece->rotation;
    // A netted candy takes no touches until removefinal() gives it its listener back.
    untouchable(cell);
    ++status_.netcount;
}

void level::placecrate(int cell) {
    // The three arguments after the cell stand for crate, pie and bat, and each of these callers
    // fills just its own. touchcandy() turns such pieces away.
    placeblocker(cell, '1', '\0', 0);
    // A crate hides four units of pulp: the Dark Pulp goal grows by them.
    status_.jellynumber += 4;
}

void level::placepie(int cell) {
    placeblocker(cell, '\0', '1', 0);
}

void level::placebat(int cell, int strength) {
    // The strength is a number where crates and pies have a mark; 0 there means no bat.
    placeblocker(cell, '\0', '\0', strength);
}

void level::placeegg(int cell) {
    BoardCell& c = cells_[cell];
    c.isegg = '1';
    // The candy already in the cell is cleaned away after its stars, and a new one is made to
    // carry the egg.
    if (auto old = pieceAt(cell)) {
        game_.get<animate>().putstars(old, "star", 50);
        config_.groupClean(old);
    }
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true);
    setpiece(cell, piece);
    PieceFields& p = piecefields(*piece);
    // Cell and piece both carry the egg mark; collectandclear() looks at the piece's.
    p.isegg = '1';
    // removecandy() finds the cell through this index, so it has to match the place where the
    // piece was entered.
    p.index = cell;
}

}  // namespace wf
