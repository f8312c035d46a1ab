// The turn on the board up to its removals: the swap and its undo, the move it counts, and the match pass
// with what it sets off (specials fired in a chain, obstacles hit beside the removed pieces, flasks opened,
// cats delivered), with the helpers the turn's files share. The removals themselves are in levelremoval.cpp,
// the refill that follows in levelrefill.cpp; the pure rules (runs and marks, blast areas, the refill plan)
// live in their own files.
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

std::string code(char c) {
    return c == '\0' ? std::string() : std::string(1, c);
}

}  // namespace

// ---- Helpers

PieceFields* level::pf(int cell) {
    auto piece = pieceAt(cell);
    return piece ? &piecefields(*piece) : nullptr;
}

void level::setpiece(int cell, engine::Handle<engine::Group> piece) {
    if (cell >= 1 && cell <= static_cast<int>(pieces_.size()))
        pieces_[static_cast<std::size_t>(cell - 1)] = std::move(piece);
}

void level::tween(engine::DisplayHandle target, engine::TransitionParams params, std::function<void()> done,
                  std::function<void()> cut) {
    if (!target) {
        if (cut) cut();
        return;
    }
    const std::uint64_t gen = generation_;
    params.onComplete = [this, gen, done = std::move(done)](engine::DisplayHandle) {
        if (current(gen) && done) done();
    };
    if (cut) params.onCancel = [cut](engine::DisplayHandle) { cut(); };
    leveltransitions_.add(engine_.transitionTo(target, std::move(params)));
}

CellKinds level::piecekinds() const {
    CellKinds out{};
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        auto piece = pieceAt(cell);
        if (!piece) continue;
        const PieceFields& p = piecefields(*piece);
        out.at(static_cast<std::size_t>(cell - 1)) = p.isfrozen != 0 ? kinds::blocker : p.ctypeid;
    }
    return out;
}

// ---- The swap

void level::swapit(engine::Handle<engine::Group> moving, engine::Handle<engine::Group> partner, bool test) {
    // The pest and the crawler wait while the pieces trade places; dynamite keeps counting.
    runpesttimer(false);
    runcrawlertimer(false);
    turn_.swapstarted();
    if (!moving || !partner) {
        turn_.swapended();
        return;
    }
    game_.get<keysound>().swap();
    const double ax = moving->x, ay = moving->y, bx = partner->x, by = partner->y;
    auto arrive = [this, moving, partner, test] {
        if (!turn_.swaparrived()) return;
        if (isidle()) {
            finishswap(moving, partner, test);
        } else {
            turn_.swapwaits([this, moving, partner, test] { finishswap(moving, partner, test); });
        }
    };
    engine::TransitionParams a = to(150);
    a.x = bx;
    a.y = by;
    tween(moving, a, arrive);
    engine::TransitionParams b = to(150);
    b.x = ax;
    b.y = ay;
    tween(partner, b, arrive);
}

void level::finishswap(engine::Handle<engine::Group> a, engine::Handle<engine::Group> b, bool test) {
    PieceFields& pa = piecefields(*a);
    PieceFields& pb = piecefields(*b);
    const int s = pa.index, t = pb.index;
    std::swap(pa.origx, pb.origx);
    std::swap(pa.origy, pb.origy);
    setpiece(s, b);
    setpiece(t, a);
    // Each cell takes the travelling record of the piece that now stands in it.
    for (int cell : {t, s})
        cells_[cell].travelling() = piecefields(*pieceAt(cell)).travelling();
    pa.index = t;
    pb.index = s;
    cells_[s].currentmove = cells_[t].currentmove = true;
    status_.nocurrentmove = false;
    swapfirst_ = pieceAt(s);
    swapsecond_ = pieceAt(t);

    if (docombo(s, t)) {
        // The combination's own pass ends the swap; until then no move may start.
        turn_.swapheld();
        runpesttimer(false);
        runcrawlertimer(false);
        countmove();
    } else if (test) {
        if (findmatches(false)) {
            if (variant_->meow && (pa.eng != '\0' || pb.eng != '\0')) game_.get<keysound>().meow();
            runcrawlertimer(true);
            runpesttimer(true);
            turn_.swapunmatched();
            countmove();
            turn_.swapended();
        } else {
            // Nothing matched: the move costs nothing, and the pieces go back (in the older revisions they
            // stay where they went; the match pass has already ended the turn).
            runpesttimer(true);
            runcrawlertimer(true);
            turn_.swapunmatched();
            if (variant_->swapBack) swapit(pieceAt(s), pieceAt(t), false);
        }
    }
    if (!test) {
        // The swap went back: its cells are no longer the move's, or a later run through them would place
        // its special by a move that never happened.
        cells_[s].currentmove = cells_[t].currentmove = false;
        runpesttimer(true);
        runcrawlertimer(true);
        turn_.swapended();
    }
}

void level::setmovesleft(int moves) {
    if (!status_.hasmovesleft) return;
    currentlevel_.movesleft = moves;
    boxtext(HudBox::movesleft, std::to_string(moves));
}

void level::countmove() {
    if (!status_.hasmovesleft) return;
    ++status_.moves;
    --currentlevel_.movesleft;
    boxtext(HudBox::movesleft, std::to_string(currentlevel_.movesleft));
    if (currentlevel_.movesleft > 5) return;
    auto box = boxes_[static_cast<std::size_t>(HudBox::movesleft)];
    if (engine::DisplayHandle image = box->child(1)) image->fill = {1, 0, 0, 1};
    if (engine::DisplayHandle shadow = box->child(3)) shadow->fill = {1, 1, 0, 1};
    box->toFront();
    // The pulse belongs to the box alone and ends at scale 1 however it ends.
    engine::TransitionParams grow = to(200);
    grow.xScale = grow.yScale = 1.5;
    grow.onComplete = [](engine::DisplayHandle target) {
        if (target) target->xScale = target->yScale = 1;
    };
    engine_.transitionTo(box, std::move(grow));
    game_.get<keysound>().timebeat();
}

// ---- The match pass

bool level::findmatches(bool combination) {
    LevelStatus& s = status_;
    turn_.passstarted(combination);
    s.wrapcount = s.matchsound = s.jellysound = 0;
    for (BoardCell& c : cells_.cells)
        c.isimmune = false;
    for (const auto& piece : pieces_)
        if (piece) piecefields(*piece).isimmune = false;

    if (!combination) {
        markmap_ = scanboard(cells_, piecekinds(), s.nocurrentmove, s.cascaders);
    }
    // A wrappercandy spent in the last pass blasts a second time and goes.
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        if (const PieceFields* p = pf(cell); p && p->special == specials::wrapperblasted) {
            markmap_.set(cell, "x");
            blastwrap(cell);
        }
    }
    chainit();
    hitobstacles();
    // Every later pass until the next swap is a cascade: new specials go to the first cell of their run.
    s.nocurrentmove = true;

    for (int cell = 1; cell <= cells_.count(); ++cell) {
        std::string mark(markof(markmap_, cell));
        BoardCell& c = cells_[cell];
        if (!ismarked(mark) || c.isBlackhole) continue;
        auto piece = pieceAt(cell);
        turn_.matchfound();
        PieceFields* p = piece ? &piecefields(*piece) : nullptr;
        if (p && mark != "x" && (p->islock == '1' || p->ispest > 0 || p->iscrawler > 0)) {
            markmap_.set(cell, "x");
            mark = "x";
        }
        const bool creature = p && (p->ispest > 0 || p->iscrawler > 0);
        // One settling event is owed for the cell: a new candy landing, a pop-in or a freed net or slime.
        if (!creature) turn_.settleowed();
        if (c.isbear != '\0' && c.islock == '\0') c.isbear = '\0';
        if (p && p->islock == '1') {
            p->outtype = "lock";
            p->islock = c.islock = '\0';
            game_.get<keysound>().netout();
        }
        if (c.isegg != '\0') c.isegg = '\0';
        const std::string outtype = p ? p->outtype : std::string();
        if (p && p->ismystery == 'm') {
            openmystery(cell, mark);
            mark = markof(markmap_, cell);
        } else {
            removecandy(piece, mark);
        }
        if (mark != "wasmystery") c.istwirl = c.isicing = c.ismystery = '\0';
        if (outtype == "lock" || outtype == "freeze" || creature || mark == "wasmystery") continue;
        if (isbirthmark(mark)) {
            makespecial(cell, mark);
        } else if (mark == "x") {
            s.scorebuffer += 50;
            c.ctypeid = kinds::none;
            c.special = specials::none;
            if (PieceFields* left = pf(cell)) left->special = specials::none;
        }
    }
    delivercats();

    if (turn_.gotmatch()) {
        if (++s.matchpitch == 6) s.matchpitch = 1;
    } else {
        if (!combination) {
            checkgoals();
            setswipeflags();
        }
        moveowl();
        turn_.passfoundnothing();
        starthint();
    }
    turn_.passended();
    return turn_.gotmatch();
}

void level::chainit() {
    const BoardGrid& g = cells_.grid;
    for (bool fired = true; fired;) {
        fired = false;
        for (int row = 1; row <= g.rows; ++row) {
            for (int column = 1; column <= g.columns; ++column) {
                const int cell = g.cellAt(column, row);
                PieceFields* p = pf(cell);
                if (!p || p->special == specials::none || markof(markmap_, cell) != "x") continue;
                const char special = p->special;
                if (special == specials::linecandy) {
                    ++status_.cascaders;
                    p->special = specials::none;
                    p->wasspecial = "1";
                    if (p->direction == "horizontal")
                        clearrow(cell);
                    else
                        clearcolumn(cell);
                    fired = true;
                } else if (special == specials::wrappercandy) {
                    ++status_.cascaders;
                    blastwrap(cell);
                    fired = true;
                } else if (special == specials::boneframe || special == specials::chargedpiece) {
                    ++status_.cascaders;
                    p->wasspecial = code(special);
                    p->special = specials::none;
                    clearrow(cell);
                    clearcolumn(cell);
                    blastwrap(cell);
                    if (special == specials::boneframe) {
                        status_.keyholecount = 0;
                        boxtext(HudBox::boneframe, "1 / 1");
                        tickgoal(boxes_[static_cast<std::size_t>(HudBox::boneframe)], 0, 0);
                    }
                    fired = true;
                }
            }
        }
    }
}

void level::hitobstacles() {
    const BoardGrid& g = cells_.grid;
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        const BoardCell& c = cells_[cell];
        if (markof(markmap_, cell) != "x") continue;
        if (c.istwirl != '\0' || c.isicing != '\0' || c.isworm != 0 || c.isfrozen != 0) continue;
        if (const PieceFields* p = pf(cell); p && p->outtype == "freeze") continue;
        const bool left = g.left(cell) != 0, right = g.right(cell) != 0;
        const bool down = g.down(cell) != 0, up = g.up(cell) != 0;
        const int r = g.rows;
        const std::pair<bool, int> around[] = {
            {left, cell - r},
            {left && up, cell - r + 1},
            {left && down, cell - r - 1},
            {right, cell + r},
            {right && up, cell + r + 1},
            {right && down, cell + r - 1},
            {down, cell - 1},
            {up, cell + 1},
        };
        for (const auto& [on, n] : around) {
            if (!on) continue;
            const BoardCell& o = cells_[n];
            if (o.istwirl != '\0' || o.isicing != '\0' || o.isworm > 0 || o.isfrozen > 0) {
                markmap_.set(n, "x");
                hitobstacle(n);
            }
        }
    }
}

void level::hitobstacle(int cell) {
    BoardCell& c = cells_[cell];
    auto piece = pieceAt(cell);
    if (!piece) {
        markmap_.set(cell, "");
        return;
    }
    PieceFields& p = piecefields(*piece);
    keysound& sound = game_.get<keysound>();
    animate& fx = game_.get<animate>();
    if (c.istwirl != '\0' && !p.isimmune) {
        p.isimmune = true;
        if (variant_->crateBricks) {
            sound.brick();
            fx.showParticle(piece, "bricks", 3);
            fx.putstars(piece, "smoke", 40, 1);
        } else {
            sound.drums();
        }
        if (auto pulp = pulplayer_->child(cell).as<engine::Group>())
            if (engine::DisplayHandle image = pulp->child(1)) image->data<PulpFields>().set = 4;
        shadepulp(cell);
        p.outtype = "twirl";
    } else if (c.isfrozen > 0 && !p.isimmune) {
        sound.crushice();
        p.isimmune = true;
        p.outtype = "freeze";
        p.isfrozen = c.isfrozen = 0;
        --status_.frozencount;
        updateslimebox();
    } else if (c.isworm > 1) {
        // A bat loses one strength per pass and stays.
        markmap_.set(cell, "");
        if (c.isimmune) return;
        AnimationHold hold = addanimation();
        sound.winding();
        p.isimmune = c.isimmune = true;
        if (variant_->batDust) fx.showParticle(piece, "angeldust");
        const int strength = c.isworm - 1;
        engine::TransitionParams grow = to(150);
        grow.xScale = grow.yScale = 2.5;
        tween(
            piece, grow,
            [this, cell, strength, hold] {
                placebat(cell, strength);
                cells_[cell].isimmune = true;
                auto bat = pieceAt(cell);
                bat->xScale = bat->yScale = 2.5;
                // The new bat stays at the size the old one grew to for a moment before it shrinks.
                engine::TransitionParams back = to(150);
                back.delay = 150;
                back.xScale = back.yScale = 1;
                tween(
                    bat, back, [this, hold] { giveback(hold); }, [this, hold] { giveback(hold); });
            },
            [this, hold] { giveback(hold); });
    } else if (!c.isimmune) {
        if (c.isworm == 1) {
            c.isworm = 0;
            fx.animateworm(piece, boardconfig_);
        } else if (c.isicing != '\0' && !p.isimmune) {
            // A pie is swept off (in the older revisions it bursts, heard as it bursts); a pie marker left on
            // a cell whose piece is no pie takes the crate's exit.
            if (p.isicing != '\0') {
                p.outtype = std::string(variant_->pieOut);
                if (p.outtype == "sweeping") sound.broom();
            } else {
                p.outtype = "twirl";
                sound.biteapple();
            }
            status_.scorebuffer += 100;
            p.isimmune = true;
        }
    } else {
        markmap_.set(cell, "");
    }
}

void level::placeitem(int cell, engine::Handle<engine::Group> piece, const std::string& item) {
    // A net or a dynamite sits on a plain candy of the cell's kind (any kind when a clear emptied the cell).
    auto plaincandy = [this, cell, piece] {
        removecandy(piece, "wasmystery");
        freshcandy(cell);
    };
    if (item == "LOCK") {
        plaincandy();
        placenet(cell);
        ++currentlevel_.netnumber;
    } else if (item == "WORM") {
        placebat(cell, status_.wormmax);
        ++status_.wormnumber;
    } else if (item == "CRATE") {
        placecrate(cell);
    } else if (item == "PIE") {
        placepie(cell);
    } else if (item == "BOMB") {
        plaincandy();
        placebomb(cell, true);
    } else if (item == "EGG") {
        placeegg(cell);
    }
}

void level::openmystery(int cell, const std::string& mark) {
    auto piece = pieceAt(cell);
    PieceFields& p = piecefields(*piece);
    BoardCell& c = cells_[cell];
    p.ismystery = c.ismystery = '\0';
    if (status_.status == "encore") p.theitem = "x";
    const std::string item = p.theitem;
    if (item == "1" || item == "L" || item == "w" || item == "x") {
        removecandy(piece, mark);
        markmap_.set(cell, item);
        status_.scorebuffer += 100;
        return;
    }
    keysound& sound = game_.get<keysound>();
    if (item == "EGG")
        sound.crack();
    else
        sound.obstacle();
    status_.scorebuffer += 50;
    placeitem(cell, piece, item);
    auto opened = pieceAt(cell);
    if (!opened) return;
    PieceFields& o = piecefields(*opened);
    o.index = cell;
    c.special = specials::none;
    c.ctypeid = o.ctypeid;
    o.origx = cellX(cell);
    o.origy = cellY(cell);
    markmap_.set(cell, "wasmystery");
    popin(opened, 0, 300, true);
}

void level::delivercats() {
    if (status_.cascaders <= 0) return;
    const int cats = static_cast<int>(currentlevel_.record->ing.size());
    for (int cell : boardconfig_.bottom) {
        BoardCell& c = cells_[cell];
        if (c.eng == '\0') continue;
        ++status_.ingdone;
        boxtext(HudBox::cat, std::to_string(status_.ingdone) + " / " + std::to_string(cats));
        tickgoal(boxes_[static_cast<std::size_t>(HudBox::cat)], cats, status_.ingdone);
        status_.scorebuffer += 1000;
        turn_.settleowed();
        turn_.matchfound();
        c.eng = kinds::none;
        c.ctypeid = kinds::none;
        if (variant_->catLeap) {
            game_.get<keysound>().catscream();
            if (auto cat = pieceAt(cell)) {
                removeListener(*cat);
                game_.get<animate>().catout(cat);
            }
        } else {
            game_.get<keysound>().wrapper();
            if (auto cat = pieceAt(cell)) {
                removeListener(*cat);
                catflight(cell, cat);
            }
        }
        setpiece(cell, {});
    }
}

// The older revisions' cat leaves by itself: its cell flashes, and it rises, turns and falls off the board.
// The flight holds nothing and belongs to no list, so a move started meanwhile lets it finish.
void level::catflight(int cell, engine::Handle<engine::Group> cat) {
    flashcell(cell);
    game_.get<animate>().putstars(cat, "star", 70);
    cat->toFront();
    Random& random = game_.random();
    engine::TransitionParams rise = to(500);
    rise.xScale = rise.yScale = 2;
    rise.rotation = 360;
    rise.alpha = 1;
    rise.y = cat->y - 100 - random.jitter(100);
    rise.x = cat->x + random.jitter(50);
    rise.onComplete = [this](engine::DisplayHandle flier) {
        if (!flier) return;
        engine::TransitionParams fall = to(300);
        fall.rotation = 0;
        fall.xScale = fall.yScale = 2.5;
        fall.y = 480;
        fall.onComplete = [this](engine::DisplayHandle gone) {
            config_.groupClean(gone.as<engine::Group>());
        };
        engine_.transitionTo(flier, std::move(fall));
    };
    engine_.transitionTo(cat, std::move(rise));
}

void level::flashcell(int cell) {
    auto pulp = pulplayer_->child(cell).as<engine::Group>();
    engine::DisplayHandle highlight = pulp ? pulp->child(2) : engine::DisplayHandle{};
    if (!highlight) return;
    highlight->alpha = 1;
    highlight->fill = {1, 1, 0, 1};
    engine::TransitionParams fade = to(1000 + game_.random().random(300));
    fade.alpha = 0.01;
    engine_.transitionTo(highlight, std::move(fade));
}

}  // namespace wf
