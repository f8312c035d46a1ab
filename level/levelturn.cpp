// The turn on the board: the swap and its undo, the match pass with what it sets off (specials fired in a
// chain, obstacles hit beside the removed pieces, flasks opened, cats delivered), every piece's removal with
// its exit and its points, the pulp under the cells, the blasts and line clears, the refill and the count of
// settling events that starts the next pass. The pure rules (runs and marks, blast areas, the refill plan)
// live in their own files; this file carries them out on the pieces.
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

bool isBlastExit(const std::string& outtype) {
    for (const char* t : {"popn", "pops", "popw", "pope", "nw", "ne", "sw", "se", "e", "w", "n", "s"})
        if (outtype == t) return true;
    return false;
}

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
    status_.swapping = true;
    status_.swapcount = 0;
    if (!moving || !partner) {
        status_.swapping = false;
        return;
    }
    game_.get<keysound>().swap();
    const double ax = moving->x, ay = moving->y, bx = partner->x, by = partner->y;
    auto arrive = [this, moving, partner, test] {
        if (++status_.swapcount < 2) return;
        if (isidle()) {
            finishswap(moving, partner, test);
        } else {
            pendingswap_ = [this, moving, partner, test] { finishswap(moving, partner, test); };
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
        status_.swapping = true;
        runpesttimer(false);
        runcrawlertimer(false);
        countmove();
    } else if (test) {
        if (findmatches(false)) {
            if (variant_->meow && (pa.eng != '\0' || pb.eng != '\0')) game_.get<keysound>().meow();
            runcrawlertimer(true);
            runpesttimer(true);
            status_.swapcount = 0;
            countmove();
            status_.swapping = false;
        } else {
            // Nothing matched: the move costs nothing, and the pieces go back (in the older revisions they
            // stay where they went; the match pass has already ended the turn).
            runpesttimer(true);
            runcrawlertimer(true);
            status_.swapcount = 0;
            if (variant_->swapBack) swapit(pieceAt(s), pieceAt(t), false);
        }
    }
    if (!test) {
        // The swap went back: its cells are no longer the move's, or a later run through them would place
        // its special by a move that never happened.
        cells_[s].currentmove = cells_[t].currentmove = false;
        runpesttimer(true);
        runcrawlertimer(true);
        status_.swapcount = 0;
        status_.swapping = false;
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
    s.cascading = s.gotmatch = s.cancascade = false;
    s.wrapcount = s.matchsound = s.jellysound = 0;
    for (BoardCell& c : cells_.cells)
        c.isimmune = false;
    for (const auto& piece : pieces_)
        if (piece) piecefields(*piece).isimmune = false;

    if (!combination) {
        s.cascadecount = s.cascadedone = 0;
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
        s.gotmatch = true;
        PieceFields* p = piece ? &piecefields(*piece) : nullptr;
        if (p && mark != "x" && (p->islock == '1' || p->ispest > 0 || p->iscrawler > 0)) {
            markmap_.set(cell, "x");
            mark = "x";
        }
        const bool creature = p && (p->ispest > 0 || p->iscrawler > 0);
        // One settling event is owed for the cell: a new candy landing, a pop-in or a freed net or slime.
        if (!creature) ++s.cascadecount;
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
        if (mark == "1" || mark == "L" || mark == "w") {
            makespecial(cell, mark);
        } else if (mark == "x") {
            s.scorebuffer += 50;
            c.ctypeid = kinds::none;
            c.special = specials::none;
            if (PieceFields* left = pf(cell)) left->special = specials::none;
        }
    }
    delivercats();

    if (s.gotmatch) {
        if (++s.matchpitch == 6) s.matchpitch = 1;
    } else {
        if (!combination) {
            checkgoals();
            setswipeflags();
        }
        moveowl();
        s.cascading = false;
        starthint();
    }
    s.cancascade = true;
    s.swapcount = 0;
    s.swapping = false;
    return s.gotmatch;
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
        ++status_.cascadecount;
        status_.gotmatch = true;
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

// ---- Specials

void level::makespecial(int cell, const std::string& mark) {
    status_.scorebuffer += 1000;
    game_.get<keysound>().newpowerup();
    BoardCell& c = cells_[cell];
    if (mark == "1")
        c.special = specials::linecandy;
    else if (mark == "L")
        c.special = specials::wrappercandy;
    else
        c.ctypeid = c.special = specials::dracula;
    if (auto old = pieceAt(cell)) config_.groupClean(old);
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, c.special, false);
    setpiece(cell, piece);
    PieceFields& p = piecefields(*piece);
    p.index = cell;
    game_.get<animate>().putstars(piece, "star", 70);
    p.ctypeid = p.wastypeid = c.ctypeid;
    p.special = c.special;
    p.direction = status_.lastdirection;
    p.addrotation = (c.special == specials::linecandy && p.direction == "horizontal") ? 90 : 0;
    p.origx = cellX(cell);
    p.origy = cellY(cell);
    popin(piece, 720 + p.addrotation, 300, true);
}

void level::popin(engine::Handle<engine::Group> piece, double rotation, double ms, bool counts) {
    piece->toFront();
    AnimationHold hold = addanimation();
    engine::TransitionParams grow = to(ms);
    grow.xScale = grow.yScale = 2.5;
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
                    giveback(hold);
                    if (counts) countcascade();
                },
                cut);
        },
        cut);
}

bool level::canblast(int cell) {
    const PieceFields* p = pf(cell);
    return wf::canblast(cells_[cell], p ? p->ctypeid : cells_[cell].ctypeid);
}

void level::blastwrap(int cell) {
    BoardCell& c = cells_[cell];
    auto piece = pieceAt(cell);
    PieceFields* p = piece ? &piecefields(*piece) : nullptr;
    if (c.special == specials::wrapperblasted) {
        if (p) {
            p->special = specials::none;
            p->wasspecial = "2";
        }
        c.special = specials::none;
        markmap_.set(cell, "x");
    } else {
        hitpulp(cell);
        game_.get<keysound>().wrapper();
        c.special = specials::wrapperblasted;
        markmap_.set(cell, "");
        if (p) {
            p->special = specials::wrapperblasted;
            // The spent piece stays in the cell, so the refill must see it as occupied.
            c.ctypeid = p->ctypeid;
            game_.get<animate>().putstars(piece, "star", 40);
            engine::TransitionParams spin = to(200);
            spin.rotation = 180;
            spin.xScale = spin.yScale = 1.5;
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
        if (!canblast(n.cell)) continue;
        markmap_.set(n.cell, "x");
        if (PieceFields* np = pf(n.cell)) np->outtype = n.outtype;
    }
    if (++status_.wrapcount <= status_.wrapmax && piece)
        game_.get<animate>().dolightning(lightninglayer_, piece, piece, "wrapone", lightningtimers_,
                                         boardconfig_, pulplayer_, candylayer_);
}

void level::clearline(const std::vector<int>& line, const char* outtype) {
    for (int n : line) {
        PieceFields* p = pf(n);
        const BoardCell& c = cells_[n];
        if (!canclearline(c, p ? p->ctypeid : c.ctypeid)) continue;
        markmap_.set(n, "x");
        // A net, a pest or a crawler keeps its kind: the removal frees the net or deals the hit.
        if (p && (p->islock == '1' || p->ispest != 0 || p->iscrawler != 0)) continue;
        cells_[n].ctypeid = kinds::none;
        if (p) p->outtype = outtype;
    }
}

void level::clearrow(int cell) {
    clearline(rowcells(cells_.grid, cell), "e");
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
    auto pulp = pulplayer_->child(cell).as<engine::Group>();
    if (!pulp) return;
    engine::DisplayHandle image = pulp->child(1);
    engine::DisplayHandle flash = pulp->child(2);
    if (!image) return;
    const int set = image->data<PulpFields>().set;
    if (set == 4) return;
    if (set >= 1 && set <= 3) {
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

void level::hitpulp(int cell) {
    auto pulp = pulplayer_->child(cell).as<engine::Group>();
    engine::DisplayHandle image = pulp ? pulp->child(1) : engine::DisplayHandle{};
    if (!image) return;
    PulpFields& layers = image->data<PulpFields>();
    if (layers.set <= 0) return;
    status_.scorebuffer += 500;
    if (++status_.jellysound <= status_.jellysoundmax) game_.get<keysound>().jelly();
    game_.get<animate>().jellyout(pulplayer_, cell);
    --layers.set;
    shadepulp(cell);
}

void level::floatghost(engine::Handle<engine::Group> piece) {
    if (!piece || status_.ghostcount >= status_.ghostmax) return;
    ++status_.ghostcount;
    Random& random = game_.random();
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
    rise.x = at.x + random.random(101) - 51;
    rise.xScale = rise.yScale = 2;
    const std::uint64_t gen = generation_;
    auto end = [this, gen](engine::DisplayHandle target) {
        if (current(gen)) --status_.ghostcount;
        if (target) target->removeSelf();
    };
    rise.onComplete = end;
    engine_.transitionTo(ghost, std::move(rise));
}

// ---- Removal

void level::removecandy(engine::Handle<engine::Group> given, const std::string& mark) {
    if (!given) return;
    const int cell = piecefields(*given).index;
    auto piece = pieceAt(cell);
    if (!piece || piecefields(*piece).procdel) return;
    PieceFields& p = piecefields(*piece);
    p.procdel = true;
    AnimationHold hold = addanimation();
    ObjectFields& f = fields(*piece);
    if (f.bombtimer.running()) {
        // Taking a dynamite's candy away defuses it.
        f.bombtimer.cancel();
        f.bombtimer = {};
        game_.get<keysound>().steam();
    }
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
        if (engine::DisplayHandle net = attachment(*piece, attachments::net)) {
            engine::TransitionParams fly = to(250);
            fly.xScale = fly.yScale = 2;
            fly.rotation = random.jitter(50);
            tween(
                net, fly, [this, piece, hold] { removestage(piece, hold, false); }, cut);
        } else {
            removestage(piece, hold, false);
        }
        engine::TransitionParams grow = to(200);
        grow.xScale = grow.yScale = 2;
        tween(piece, grow);
    } else if (p.outtype == "freeze") {
        piece->toFront();
        fx.showParticle(piece, "flake");
        if (engine::DisplayHandle slime = attachment(*piece, attachments::slime)) slime->isVisible = false;
        engine::TransitionParams grow = to(200);
        grow.xScale = grow.yScale = 2;
        tween(
            piece->child(1), grow, [this, piece, hold] { removestage(piece, hold, false); }, cut);
    } else if (creature) {
        removestage(piece, hold, false);
    } else {
        piece->toBack();
        const bool eyeball = p.isbear != '\0' && p.islock == '\0' && p.iskey == '\0' && p.isfrozen == 0;
        if (p.outtype == "twirl") {
            piece->toFront();
            p.origx = piece->x;
            p.origy = piece->y;
            engine::TransitionParams fly = to(200);
            fly.xScale = fly.yScale = 2;
            fly.x = p.origx + random.jitter(30);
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
    hitpulp(cell);
}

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
        fall.rotation = random.random(721) - 361;
        fall.y = 420;
        tween(piece, fall, final, cut);
    } else if (p.outtype == "twirl") {
        piece->toFront();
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
            net->fill = {1, 0, 0, 1};
            engine::TransitionParams away = to(400);
            away.rotation = 360;
            away.y = 420;
            away.alpha = 0.5;
            tween(net, away, final, cut);
        } else {
            final();
        }
        engine::TransitionParams back = to(400);
        back.xScale = back.yScale = 1;
        tween(piece, back);
    } else if (p.outtype == "freeze") {
        engine::TransitionParams back = to(400);
        back.xScale = back.yScale = 1;
        tween(piece->child(1), back, final, cut);
    } else if (p.outtype == "implode") {
        engine::TransitionParams sink = to(random.random(100));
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
        p.isbear = '\0';
        if (variant_->eyeballBlooms)
            fx.bloomflower(holds_, piece, boardconfig_);
        else
            fx.monsterout(piece, boardconfig_);
        status_.scorebuffer += 50;
        updateeyeballbox();
    }
    if (p.isegg != '\0') {
        p.isegg = '\0';
        fx.eggout(holds_, piece, boxes_[static_cast<std::size_t>(HudBox::candy)], boardconfig_);
        status_.scorebuffer += 100;
        updatecandybox();
    }
    removeListener(*piece);
    if (pieceAt(cell) == piece) setpiece(cell, {});
    config_.groupClean(piece);
}

void level::removefinal(engine::Handle<engine::Group> piece, AnimationHold hold) {
    PieceFields& p = piecefields(*piece);
    ObjectFields& f = fields(*piece);
    const int cell = p.index;
    BoardCell& c = cells_[cell];
    animate& fx = game_.get<animate>();
    keysound& sound = game_.get<keysound>();
    if (f.lightuptimer.running() && p.outtype == "lock" && p.isbear == '\0') {
        f.lightuptimer.cancel();
        f.lightuptimer = {};
    }
    const bool freed = p.outtype == "lock" || p.outtype == "freeze";
    if (!freed && p.ispest <= 1 && p.iscrawler <= 1) {
        if (p.ispest == 1 || p.iscrawler == 1) {
            p.procdel = true;
            c.special = p.special = specials::none;
            c.ispest = c.iscrawler = 0;
            if (!c.isBlackhole) c.ctypeid = p.ctypeid = kinds::none;
            if (p.iscrawler == 1) {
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
            p.iskey = c.iskey = '\0';
            collectkey();
        }
        if (p.isorbkey != '\0') {
            p.isorbkey = '\0';
            passorbkey(piece);
            status_.scorebuffer += 200;
        }
        if (p.isparrot != '\0') {
            p.isparrot = c.isparrot = '\0';
            --status_.parrotcount;
            fx.parrotout(holds_, parrotgroup_, piece, boardconfig_, status_.parrotcount);
            status_.scorebuffer += 100;
            updateowlbox();
        }
        collectandclear(piece, cell);
    } else if (freed) {
        // The candy under a freed net or slime stays and can be swiped again.
        piece->setTouchListener(touchcandy_);
        f.hasbutton = true;
        const std::string_view freedfrom = p.outtype == "lock" ? attachments::net : attachments::slime;
        if (engine::DisplayHandle cover = attachment(*piece, freedfrom)) config_.groupClean(cover);
        p.outtype.clear();
        p.procdel = false;
        status_.scorebuffer += 150;
        countcascade();
    } else if (p.ispest > 1 || p.iscrawler > 1) {
        status_.scorebuffer += 150;
        p.procdel = false;
        if (p.ispest > 1) {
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
                turn.rotation = overlay->rotation + 360;
                tween(overlay, turn);
            }
            sound.scrapeturn();
        }
        if (status_.status == "playing") checkgoals(false);
    }
    markmap_.set(cell, "");
    giveback(hold);
}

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
    std::vector<int> orbs;
    for (int cell = 1; cell <= cells_.count(); ++cell)
        if (const PieceFields* p = pf(cell); p && p->isorb != '\0') orbs.push_back(cell);
    status_.orbcount = static_cast<int>(orbs.size());
    updateorbbox();
    // The last orb key is gone: the Orb goal is met.
    if (orbs.empty() || !key) return;

    animate& fx = game_.get<animate>();
    Random& random = game_.random();
    const int cell = orbs[static_cast<std::size_t>(random.random(static_cast<int>(orbs.size())) - 1)];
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
    AnimationHold hold = addanimation();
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
            lightninglayer_ = engine_.stage().newGroup();
        });
    }
    tween(
        target, charge,
        [this, cell, left, hold, flyer, cut] {
            game_.get<animate>().showParticle(pieceAt(cell), "berry");
            resetcell(cell);
            makeorbkey(cell, left);
            auto fresh = pieceAt(cell);
            fresh->xScale = fresh->yScale = 0.01;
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
                    if (flyer) flyer->removeSelf();
                    game_.get<keysound>().staticoff();
                    engine::TransitionParams settle = to(200);
                    settle.xScale = settle.yScale = 1;
                    tween(
                        fresh, settle, [this, hold] { giveback(hold); }, [this, hold] { giveback(hold); });
                },
                cut);
        },
        cut);
}

void level::placenet(int cell) {
    cells_[cell].islock = '1';
    auto piece = pieceAt(cell);
    if (!piece) return;
    PieceFields& p = piecefields(*piece);
    p.islock = '1';
    p.index = cell;
    // The net sits square on the board whatever turn the candy under it has.
    auto net =
        attach(cell, attachments::net, "movingimg/net2.png", boardconfig_.width + 3, boardconfig_.height + 3);
    net->rotation = -piece->rotation;
    untouchable(cell);
    ++status_.netcount;
}

void level::placecrate(int cell) {
    placeblocker(cell, '1', '\0', 0);
    // A crate hides four units of pulp: the Dark Pulp goal grows by them.
    status_.jellynumber += 4;
}

void level::placepie(int cell) {
    placeblocker(cell, '\0', '1', 0);
}

void level::placebat(int cell, int strength) {
    placeblocker(cell, '\0', '\0', strength);
}

void level::placeegg(int cell) {
    BoardCell& c = cells_[cell];
    c.isegg = '1';
    if (auto old = pieceAt(cell)) {
        game_.get<animate>().putstars(old, "star", 50);
        config_.groupClean(old);
    }
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true);
    setpiece(cell, piece);
    PieceFields& p = piecefields(*piece);
    p.isegg = '1';
    p.index = cell;
}

// ---- The refill

void level::docascade() {
    status_.cascading = true;
    const RefillPlan plan = planrefill(cells_);
    applyrefill(cells_, plan, game_.random());
    auto dropped = std::make_shared<bool>(false);
    Random& random = game_.random();
    for (const RefillStep& step : plan.steps) {
        const double x = cellX(step.to), y = cellY(step.to);
        engine::Handle<engine::Group> piece;
        double below = 0;
        const bool fresh = step.isNewCandy();
        if (fresh) {
            piece = makecandy(step.to, x, y, 400, specials::none, true);
            below = 10 + random.random(5);
        } else {
            piece = pieceAt(step.from);
            setpiece(step.from, {});
            below = 10 + random.random(10);
        }
        setpiece(step.to, piece);
        if (!piece) continue;
        PieceFields& p = piecefields(*piece);
        p.index = step.to;
        p.origx = x;
        p.origy = y;

        AnimationHold hold = addanimation();
        auto cut = [this, hold] { giveback(hold); };
        // At the landing the first new candy of the pass drops with a sound and owes its settling event.
        auto landed = [this, hold, fresh, dropped] {
            if (fresh && !*dropped) {
                *dropped = true;
                game_.get<keysound>().drop();
            }
            giveback(hold);
            if (fresh) countcascade();
        };
        if (!variant_->refillSettles) {
            // The older revisions: one bouncing move straight onto the cell.
            engine::TransitionParams land = to(250 + random.random(150));
            land.y = y;
            land.easing = variant_->refillEasing;
            tween(piece, land, landed, cut);
            continue;
        }
        engine::TransitionParams fall = to(150 + random.random(100));
        fall.y = y + below;
        tween(
            piece, fall,
            [this, piece, y, landed, cut] {
                engine::TransitionParams settle = to(100);
                settle.y = y;
                tween(piece, settle, landed, cut);
            },
            cut);
    }
}

void level::countcascade() {
    ++status_.cascadedone;
    if (status_.cascadecount > 0 && status_.cascadedone >= status_.cascadecount) {
        markmap_.clear();
        status_.cascadecount = 0;
        status_.cascadedone = 0;
        findmatches(false);
    }
}

// ---- The reshuffle

void level::shuffleboard() {
    status_.status = "reshuffling";
    game_.get<keysound>().bonus();
    runobstacletimers(false);
    std::vector<int> redrawn;
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        const BoardCell& c = cells_[cell];
        auto piece = pieceAt(cell);
        if (!piece || !kinds::isCandy(c.ctypeid) || c.special != specials::none) continue;
        if (c.ismystery != '\0' || c.iskey != '\0' || c.iskeyhole != '\0' || c.islock != '\0' ||
            c.ispest != 0 || c.isbear != '\0' || c.isegg != '\0' || c.isparrot != '\0' || c.isorb != '\0' ||
            c.isorbkey != '\0' || c.isfrozen != 0 || c.iscrawler != 0 || fields(*piece).bombtimer.running())
            continue;
        redrawn.push_back(cell);
    }
    sayvoice("reshuffle");
    auto left = std::make_shared<int>(static_cast<int>(redrawn.size()));
    auto done = [this, left] {
        if (--*left > 0) return;
        runobstacletimers(true);
        // A level that ended meanwhile stays ended.
        if (status_.status == "reshuffling") status_.status = "playing";
        starthint();
    };
    if (redrawn.empty()) {
        ++*left;
        done();
        return;
    }
    // All pieces shrink together; each cell is redrawn against its neighbours as they stand at that moment.
    for (int cell : redrawn) {
        engine::TransitionParams shrink = to(500);
        shrink.xScale = shrink.yScale = 0.01;
        tween(pieceAt(cell), shrink, [this, cell, done] {
            resetcell(cell);
            auto fresh = pieceAt(cell);
            fresh->xScale = fresh->yScale = 0.01;
            engine::TransitionParams grow = to(500);
            grow.xScale = grow.yScale = 1;
            tween(fresh, grow, done);
        });
    }
}

}  // namespace wf
