// Two specials swapped together, or a Dracula swapped with another piece: the cells the pair hits are
// marked at once or after the pair's own animation, and a combination pass removes them and sets off the
// specials they hold. Which pair makes what is `combokind`'s; this file plays it on the board.
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "effects/timedtransition.hpp"
#include "engine/core/engine.hpp"
#include "level/boardpiece.hpp"
#include "level/level.hpp"

namespace wf {

namespace {

// A piece that the kind-wide sweeps of a Dracula pass over: a net, a flask, a pest or a crawler.
bool isShielded(const PieceFields& p) {
    // Any one of the four is enough, and both walks of `combokindsweep` ask this, so a piece
    // passed over when the candies change is passed over again when they go off.
    return p.islock == '1' || p.ismystery == 'm' || p.ispest != 0 || p.iscrawler != 0;
}

}  // namespace

// Plays the swap of `s` and `t`. The answer is false when the pair makes no combination, with
// marks, cells and timers left as they were. Lines and crossings run their pass at once. The other
// combinations mark cells now or after the Dracula's spin, and `combinationpass` removes them
// later, so true does not mean the board has already changed.
bool level::docombo(int s, int t) {
    // Read first, because the branches below wipe the specials and kinds that decide the pair.
    const Combo combo = combokind(cells_[s], cells_[t]);
    // Stands before the early return, so a swapped Dracula howls even when the pair comes to
    // nothing.
    if (variant_->howl && (cells_[s].special == specials::dracula || cells_[t].special == specials::dracula))
        game_.get<keysound>().howl();
    if (combo == Combo::none) return false;
    // Marks left by an earlier pass would otherwise be removed along with this pair's cells. A
    // swap that makes nothing returns above and keeps them.
    markmap_.clear();
    PieceFields* ps = pf(s);
    PieceFields* pt = pf(t);
    animate& fx = game_.get<animate>();
    keysound& sound = game_.get<keysound>();
    const BoardGrid& g = cells_.grid;

    switch (combo) {
        case Combo::lines:
            // The special is held twice, on the board cell and on the piece, and both copies are
            // reset here before the clears run.
            cells_[s].special = cells_[t].special = specials::none;
            ps->special = pt->special = specials::none;
            ps->wasspecial = pt->wasspecial = "1";
            clearcolumn(t);
            clearrow(t);
            findmatches(true);
            break;
        case Combo::crossing: {
            // Must be read before the next line wipes both specials, or the goal below would never
            // be ticked.
            const bool bone = ps->special == specials::boneframe || pt->special == specials::boneframe;
            ps->special = pt->special = specials::none;
            ps->ctypeid = pt->ctypeid = kinds::none;
            ps->wasspecial = pt->wasspecial = "21";
            if (bone) {
                boxtext(HudBox::boneframe, "1 / 1");
                tickgoal(boxes_[static_cast<std::size_t>(HudBox::boneframe)], 0, 0);
                status_.keyholecount = 0;
            }
            // Up to three rows and three columns centred on `t`. A neighbour of 0 is off the board
            // and its line is skipped, so a `t` in a corner clears two of each.
            clearcolumn(t);
            clearrow(t);
            if (g.down(t)) clearrow(g.down(t));
            if (g.up(t)) clearrow(g.up(t));
            if (g.right(t)) clearcolumn(g.right(t));
            if (g.left(t)) clearcolumn(g.left(t));
            findmatches(true);
            break;
        }
        case Combo::area:
            // The blast is centred on `s`, while the line combinations above are centred on `t`.
            for (int cell : getarea(g, s)) {
                if (!canblast(cell)) continue;
                // Marked before the piece is looked at: an empty cell is marked too, and a netted,
                // pest or crawler piece is marked but keeps its kind and does not swell.
                markmap_.set(cell, "x");
                auto piece = pieceAt(cell);
                if (!piece) continue;
                PieceFields& p = piecefields(*piece);
                if (p.islock == '1' || p.ispest != 0 || p.iscrawler != 0) continue;
                cells_[cell].ctypeid = kinds::none;
                engine::TransitionParams grow = to(500);
                grow.xScale = grow.yScale = 2;
                tween(piece, grow);
                p.outtype = "implode";
            }
            ps->special = pt->special = specials::none;
            ps->wasspecial = "22";
            // The wait equals the 500 ms swelling above, so the pieces are fully grown when the
            // pass takes them.
            combinationpass(500);
            break;
        case Combo::board: {
            sound.vacuum();
            auto centre = pieceAt(s);
            centre->toFront();
            fx.putstars(centre, "star", 70);
            turn_.refillstarted();
            cells_[s].special = specials::none;
            Random& random = game_.random();
            for (int cell = 1; cell <= cells_.count(); ++cell) {
                const BoardCell& c = cells_[cell];
                auto piece = pieceAt(cell);
                // `s` stays put because it is the point the others fly to.
                if (cell == s || !piece || c.isBlackhole || c.eng != '\0') continue;
                const PieceFields& p = piecefields(*piece);
                if (p.islock == '1' || p.iskeyhole != '\0' || p.isorb != '\0' || p.isfrozen != 0 ||
                    p.iscrawler != 0)
                    continue;
                piece->toFront();
                // `random(500)` gives 1 to 500, so a flight lasts 101 to 600 ms. The spin below
                // takes 400 + 300 = 700 ms, so the slowest piece has arrived before any cell is
                // marked. Keep that margin when changing either number.
                engine::TransitionParams fly = to(100 + random.random(500));
                fly.x = centre->x;
                fly.y = centre->y;
                fly.xScale = fly.yScale = 0.8;
                fly.rotation = 360;
                tween(piece, fly);
            }
            const int partner = t;
            // The callback runs long after `docombo` has returned, so it takes the cell numbers by
            // value and looks the pieces up again.
            spindracula(s, 400, [this, s, partner] {
                for (int cell = 1; cell <= cells_.count(); ++cell) {
                    BoardCell& c = cells_[cell];
                    if (c.isBlackhole || c.eng != '\0' || c.iskeyhole != '\0' || c.isorb != '\0' ||
                        c.isfrozen != 0)
                        continue;
                    markmap_.set(cell, "x");
                    PieceFields* p = pf(cell);
                    // The cell is already marked here. What a shielded piece keeps is its kind and
                    // special.
                    if (p && (p->islock == '1' || p->ispest != 0 || p->iscrawler != 0)) continue;
                    c.ctypeid = kinds::none;
                    c.special = specials::none;
                    if (p) {
                        p->ctypeid = kinds::none;
                        p->special = specials::none;
                        p->outtype = "simple";
                    }
                }
                for (int cell : {s, partner})
                    if (PieceFields* p = pf(cell)) p->wasspecial = "zz";
                combinationpass(500);
            });
            break;
        }
        case Combo::kindlines:
        case Combo::kindwraps:
        case Combo::kind: {
            // `s` is tried first; if it does not hold the Dracula, `t` is taken to.
            const int d = cells_[s].special == specials::dracula ? s : t;
            const int partner = d == s ? t : s;
            const char kind = cells_[partner].ctypeid;
            // Copied now because the sweep may replace the partner's own piece, and its callback
            // still needs the direction. Without a piece the string is empty, which the sweep
            // treats as a row.
            const std::string direction = pf(partner) ? pf(partner)->direction : std::string();
            combokindsweep(d, partner, kind, combo, direction);
            break;
        }
        case Combo::none:
            break;
    }
    // Reached by every real combination, once per swap.
    ++status_.cascaders;
    // Pauses the countdowns while the combination plays out.
    runobstacletimers(false);
    return true;
}

// Works in two walks over the board. The first, run at once, shows the lightning and, for lines
// and wraps, swaps each candy for a special. The second, run when the Dracula's spin ends, marks
// the cells, starts the line clears and schedules the pass.
void level::combokindsweep(int d, int partner, char kind, Combo combo, const std::string& direction) {
    (void)partner;
    animate& fx = game_.get<animate>();
    keysound& sound = game_.get<keysound>();
    Random& random = game_.random();
    auto dracula = pieceAt(d);
    sound.vacuum();
    dracula->toFront();
    fx.putstars(dracula, "star", 70);
    turn_.refillstarted();

    // Reads the cell afresh on each call, so the copy held by the callback below judges the board
    // as it is by then.
    const auto excluded = [this](int cell) {
        const BoardCell& c = cells_[cell];
        return c.isBlackhole || c.eng != '\0' || c.iskeyhole != '\0' || c.isfrozen != 0;
    };
    if (combo == Combo::kind) {
        for (int cell = 1; cell <= cells_.count(); ++cell) {
            const BoardCell& c = cells_[cell];
            auto piece = pieceAt(cell);
            // Just the plain candies of the kind are struck here. Specials of the kind get no
            // bolt, yet the second walk marks them as well.
            if (c.ctypeid != kind || c.special != specials::none || excluded(cell) || !piece) continue;
            const PieceFields& p = piecefields(*piece);
            if (isShielded(p)) continue;
            piece->toFront();
            dracula->toFront();
            hitpulp(cell);
            // At most 600 ms, which is also the length of the spin below (300 + 300), so the
            // growth is over when the marking starts.
            engine::TransitionParams grow = to(100 + random.random(500));
            grow.xScale = grow.yScale = 1.3;
            tween(piece, grow);
            fx.dolightning(lightninglayer_, dracula, piece, "point", lightningtimers_, boardconfig_,
                           pulplayer_, candylayer_);
            if (auto image = piece->child(1).as<engine::Image>()) image->fill = {0.4f, 0.4f, 0.4f, 1};
        }
        sound.tesla();
        cleanlightning(700);
    } else {
        // Every candy of the kind becomes the partner's special, to be set off by the sweep.
        const char special = combo == Combo::kindlines ? specials::linecandy : specials::wrappercandy;
        for (int cell = 1; cell <= cells_.count(); ++cell) {
            const BoardCell& c = cells_[cell];
            auto old = pieceAt(cell);
            if (c.ctypeid != kind || excluded(cell) || !old) continue;
            if (c.special == specials::boneframe || c.isbear != '\0' || c.isegg != '\0' ||
                c.isparrot != '\0' || c.isorb != '\0' || c.isorbkey != '\0' || c.ispest != 0 ||
                c.iscrawler != 0)
                continue;
            if (isShielded(piecefields(*old))) continue;
            // The old piece is released before its successor is made, so `old` must not be used
            // from here on. The partner is itself of this kind and is normally replaced too.
            config_.groupClean(old);
            cells_[cell].special = specials::none;
            auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, special, true);
            setpiece(cell, piece);
            PieceFields& p = piecefields(*piece);
            // The new piece has to know its cell and its resting position, as in `freshcandy`.
            p.index = cell;
            p.origx = cellX(cell);
            p.origy = cellY(cell);
            p.direction = direction;
            if (combo == Combo::kindlines && direction == "horizontal") piece->rotation = 90;
            engine::TransitionParams grow = to(500);
            grow.xScale = grow.yScale = 1.3;
            tween(piece, grow);
            fx.dolightning(lightninglayer_, dracula, piece, "point", lightningtimers_, boardconfig_,
                           pulplayer_, candylayer_);
        }
        sound.tesla();
        cleanlightning(500);
    }

    spindracula(d, 300, [this, d, kind, combo, direction, excluded] {
        for (int cell = 1; cell <= cells_.count(); ++cell) {
            BoardCell& c = cells_[cell];
            // A cell that an earlier clear of this sweep emptied no longer has the kind.
            if (c.ctypeid != kind || excluded(cell) || cell == d) continue;
            if (combo != Combo::kind &&
                (c.special == specials::boneframe || c.isbear != '\0' || c.isegg != '\0' ||
                 c.isparrot != '\0' || c.isorb != '\0' || c.isorbkey != '\0'))
                continue;
            // A shielded piece is marked too, but below it neither clears a line nor loses its
            // kind.
            markmap_.set(cell, "x");
            auto piece = pieceAt(cell);
            PieceFields* p = piece ? &piecefields(*piece) : nullptr;
            const bool shielded = p && isShielded(*p);
            if (!shielded && p) {
                if (combo == Combo::kindlines) {
                    if (direction == "vertical")
                        clearcolumn(cell);
                    else
                        clearrow(cell);
                    // Reset after the clear has run. Wiping the kind as well keeps the rest of
                    // this walk from taking the cell up again.
                    p->special = specials::none;
                    p->wasspecial = "1";
                    c.ctypeid = kinds::none;
                    piece->xScale = piece->yScale = 1.5;
                    piece->toBack();
                } else if (combo == Combo::kindwraps) {
                    // Nothing is cleared here: cell and piece are both left as wrappers, so that
                    // the pass sets them off.
                    p->special = c.special = specials::wrappercandy;
                } else {
                    c.ctypeid = kinds::none;
                }
            }
            if (c.iskey != '\0') collectkey();
        }
        // The loop skipped the Dracula's own cell, so it is emptied and marked here, just before
        // the pass is scheduled.
        BoardCell& dc = cells_[d];
        dc.special = dc.ctypeid = kinds::none;
        if (PieceFields* p = pf(d)) {
            p->special = specials::none;
            p->wasspecial = "z";
        }
        markmap_.set(d, "x");
        combinationpass(500);
    });
}

// Grows the piece over `ms`, shrinks it back over a fixed 300 ms, and then calls `then`, so the
// callback comes after `ms` + 300. The rotations are absolute: 360 and then 720 make one full turn
// in each half.
void level::spindracula(int d, double ms, std::function<void()> then) {
    auto piece = pieceAt(d);
    engine::TransitionParams grow = to(ms);
    grow.xScale = grow.yScale = 2.5;
    grow.rotation = 360;
    tween(piece, grow, [this, piece, then = std::move(then)] {
        engine::TransitionParams back = to(300);
        back.xScale = back.yScale = 1;
        back.rotation = 720;
        tween(piece, back, then);
    });
}

// Empties the lightning layer after `ms` and puts a new group in its place, so later bolts have a
// layer to be drawn on. The generation check makes the timer do nothing once its level is gone.
void level::cleanlightning(double ms) {
    const std::uint64_t gen = generation_;
    lightningtimers_.add(engine_.timer(ms, 1, [this, gen](engine::TimerEvent&) {
        if (!current(gen)) return;
        config_.groupClean(lightninglayer_);
        lightninglayer_ = engine_.stage().newGroup();
    }));
}

void level::combinationpass(double ms) {
    const std::uint64_t gen = generation_;
    // The ticket is taken when the pass is scheduled and handed back just before it runs, so
    // `turn_` knows of the pass during the whole wait.
    const std::uint64_t ticket = turn_.passscheduled();
    leveltimers_.add(engine_.timer(ms, 1, [this, gen, ticket](engine::TimerEvent&) {
        if (!current(gen)) return;
        turn_.passfired(ticket);
        // Works on the marks as they stand when the timer fires, so whoever calls this must have
        // set them by then.
        findmatches(true);
    }));
}

}  // namespace wf
