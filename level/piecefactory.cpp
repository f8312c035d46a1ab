// The piece factory and the set-up of the board's holes, cats, flasks, obstacles and creatures. Every piece
// that stands in a cell is made by `makecandy`; the placers dress the cells the level record lists.
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "engine/core/engine.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/level.hpp"

namespace wf {

namespace {

// Turns a marker into text for an image name. An unset marker must become an empty string, since a
// NUL added as a character would stay inside the name.
std::string code(char c) {
    return c == '\0' ? std::string() : std::string(1, c);
}

}  // namespace

// Builds the piece from the arguments and from the markers already on the cell, so a placer sets
// the cell's markers before it calls this. The new piece is returned but not entered in `pieces_`:
// the caller stores it, gives it its index and repeats the markers on its fields.
engine::Handle<engine::Group> level::makecandy(int cell, double x, double y, double indent, char special,
                                               bool ignorerule, char ising, char istwirl, char isicing,
                                               int isworm) {
    BoardCell& c = cells_[cell];
    // A kind is drawn for a cell that has none. A cell that already has one keeps it, which is how
    // a flask or an eye ball placed over a candy retains that candy's kind.
    if (c.ctypeid == kinds::none && ising == '\0') drawkind(cells_, cell, game_.random(), ignorerule);
    const std::string kind = code(c.ctypeid);
    const BoardConfig& b = boardconfig_;
    auto piece = candylayer_->newGroup();
    engine::DisplayHandle main;
    animate& fx = game_.get<animate>();

    // Cats, flasks, eye balls, orbs and Draculas move gently for as long as they exist; each animator keeps
    // its timer on the piece (or an image of it), so cleaning the piece up ends it. The older revisions draw
    // some of them their own way.
    const BoardVariant& v = *variant_;
    // The first branch that matches decides the picture, so the order is a ranking: the obstacle
    // arguments come before the specials, and those before the cell's own markers. A cell marked
    // both as a flask and as an eye ball would be drawn as a flask.
    if (ising != '\0' && v.catWaddles) {
        auto cat = piece->newImage("movingimg/ing.png", b.cwidth, b.cheight);
        fx.waddle(cat, piece);
    } else if (ising != '\0') {
        auto tail = piece->newImage("movingimg/cat_tail.png", b.cwidth - 5, b.cheight - 5);
        tail->anchorY = 1;
        tail->x = 10;
        tail->y = 10;
        auto body = piece->newImage("movingimg/cat_body.png", b.cwidth - 10, b.cheight - 10);
        body->x = -2;
        body->y = 5;
        auto face = piece->newImage("movingimg/cat_face1.png", b.cwidth - 10, b.cheight - 10);
        face->x = -5;
        face->y = -3;
        fx.cat(piece, b);
    } else if (istwirl != '\0') {
        main = piece->newImage("movingimg/twirl2.png", b.width + 2, b.height);
    } else if (isicing != '\0') {
        main = piece->newImage(std::string(v.pieImage), b.width, b.height);
    } else if (isworm > 0) {
        main = piece->newImage("movingimg/worm" + std::to_string(isworm) + ".png", b.width, b.height);
    } else if (special == specials::dracula && v.draculaPirate) {
        // Announced each time the factory makes one.
        game_.get<keysound>().hoho();
        fx.pirate(*piece, b.cwidth + 10);
    } else if (special == specials::dracula) {
        fx.Draculafx(piece, 0, b);
    } else if (special == specials::linecandy) {
        // The flask marker is part of the name here because this branch is reached before the
        // flask one: kind "x" gives "candyx1.png" on a plain cell and "candyxm1.png" in a flask.
        main = piece->newImage("movingimg/candy" + kind + code(c.ismystery) + "1.png", b.cwidth, b.cheight);
    } else if (c.ismystery != '\0') {
        main = piece->newImage("movingimg/candy" + kind + code(c.ismystery) + code(special) + ".png", b.width,
                               b.height);
        if (v.flaskBubble) {
            auto bubble = piece->newImage("movingimg/flaskbubble.png", b.width, b.height);
            bubble->alpha = 0.5;
            fx.updown(bubble, bubble, 1, 1);
        }
    } else if (c.isbear != '\0' && v.eyeballStill) {
        main = piece->newImage("movingimg/candy" + kind + "b" + code(special) + ".png", b.width + 2,
                               b.height + 2);
    } else if (c.isbear != '\0') {
        auto inner = piece->newGroup();
        main = inner->newImage("movingimg/candy" + kind + "b.png", b.width - 10, b.height - 10);
        fx.eyeball(piece, inner, 10);
    } else if (c.isegg != '\0') {
        main = piece->newImage("movingimg/egg" + kind + ".png", b.width, b.height);
    } else if (c.isorb != '\0') {
        main = piece->newImage("movingimg/orb.png", 0.9 * b.width, 0.9 * b.height);
        auto glow = piece->newImage("movingimg/orb2.png", 0.8 * b.width, 0.8 * b.height);
        glow->alpha = 0.3;
        auto bubbles = piece->newImage("movingimg/orbbubble.png", b.width, b.height);
        bubbles->alpha = 0.3;
        fx.waddle(main, piece, 10);
        fx.spin(glow, glow, 8, 200, true);
        fx.spin(bubbles, bubbles, 5, 200, false);
    } else {
        main = piece->newImage("movingimg/candy" + kind + code(special) + ".png", b.cwidth, b.cheight);
    }
    // `main` stays empty for cats and Draculas, whose parts are placed above or by the animator,
    // so centring applies to the other pictures.
    if (main) {
        main->anchorX = main->anchorY = 0.5;
        main->x = main->y = 0;
    }
    piece->x = x;
    piece->y = y - indent;

    // The fields start from their defaults, with the kind alone taken from the cell. Anything else
    // a placer needs on the piece has to be written after this call.
    PieceFields& p = piecefields(*piece);
    p = PieceFields{};
    p.ctypeid = c.ctypeid;
    p.wastypeid = c.ctypeid;
    // Every piece leaves the factory touchable; a placer that wants it otherwise removes the
    // listener afterwards, as `placeblocker` does.
    piece->setTouchListener(touchcandy_);
    fields(*piece).hasbutton = true;
    return piece;
}

// Replaces whatever stands in the cell with a newly drawn candy. Clearing the kind first is what
// makes `makecandy` draw one, and passing false for `ignorerule` hands that choice on to
// `drawkind`.
void level::resetcell(int cell) {
    BoardCell& c = cells_[cell];
    c.ctypeid = kinds::none;
    if (auto old = pieceAt(cell)) {
        removeListener(*old);
        config_.groupClean(old);
    }
    // This has to go before the new piece is made, or the factory would take its orb branch and
    // draw an orb again.
    c.isorb = '\0';
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, false);
    PieceFields& p = piecefields(*piece);
    p.index = cell;
    const char kind = p.ctypeid;
    // The copy starts from the current cell, so markers not named here survive; the hole, the move
    // flag and the travelling part are put back to their resting values.
    BoardCell fresh = c;
    fresh.index = cell;
    fresh.isBlackhole = false;
    fresh.currentmove = false;
    fresh.travelling() = {};
    fresh.ctypeid = kind;
    c = fresh;
    p.direction.clear();
    p.special = specials::none;
    p.wasspecial.clear();
    // Cells count from 1 and `pieces_` from 0, so cell 1 lives in slot 0. The other placers use
    // the same shift.
    pieces_[static_cast<std::size_t>(cell - 1)] = piece;
}

// Dresses the piece already in the cell as an orb key instead of making a new one; an empty cell
// is left alone. The marker goes on both cell and piece.
void level::makeorbkey(int cell, int orbsleft) {
    auto piece = pieceAt(cell);
    if (!piece) return;
    cells_[cell].isorbkey = '1';
    piecefields(*piece).isorbkey = '1';
    const BoardConfig& b = boardconfig_;
    // The candy is child 1 because the factory added it first. Its handle is taken now, since
    // moving it to the front below makes the orb child 1.
    engine::DisplayHandle candy = piece->child(1);
    if (candy) candy->xScale = candy->yScale = 0.8;
    auto orb = piece->newImage("movingimg/orb.png", b.width, b.height);
    // The candy sits between the orb behind it and the glow in front.
    if (candy) candy->toFront();
    auto glow = piece->newImage("movingimg/orb2.png", b.width, b.height);
    glow->alpha = 0.3;
    animate& fx = game_.get<animate>();
    fx.spin(glow, glow, 5, 200, false);
    fx.waddle(orb, orb, 12);
    if (orbsleft == 1) {
        // The last key rocks its candy too.
        if (candy) fx.waddle(candy, candy, 12);
        // With one orb left the key becomes a charged piece, on the cell and on the piece alike.
        // `placeorbs` passes the current orb count for each key, so at set-up this happens when
        // that count is 1.
        cells_[cell].special = specials::chargedpiece;
        piecefields(*piece).special = specials::chargedpiece;
    }
}

// The piece stays in its slot, nearly transparent and with its kind set to the hole, rather than
// being cleaned up.
void level::makeblackhole(int cell) {
    if (auto piece = pieceAt(cell)) {
        if (engine::DisplayHandle first = piece->child(1)) {
            first->fill = {0, 0, 0, 1};
            first->alpha = 0.01;
            removeListener(*piece);
        }
        piecefields(*piece).ctypeid = kinds::hole;
    }
    // The qualifier is needed: inside the class the plain name finds this method, which takes one
    // argument, and hides the free function that updates the cell table.
    wf::makeblackhole(cells_, cell);
    if (engine::DisplayHandle pulp = pulplayer_->child(cell)) pulp->alpha = 0.01;
}

// In mode "1" a listed hole off the outer ring is skipped and its cell stays in play. Pulp is laid
// after the holes, whatever the mode.
void level::placeholes() {
    const LevelRecord& record = *currentlevel_.record;
    for (int cell : record.blackhole)
        if (status_.levelmode != "1" || isOuterRing(cell)) makeblackhole(cell);
    for (const JellyCell& j : record.jelly) {
        auto pulp = pulplayer_->child(j.cell).as<engine::Group>();
        if (!pulp) continue;
        if (engine::DisplayHandle image = pulp->child(1)) image->data<PulpFields>().set = j.layers;
        // Layers are counted, not cells: two cells with 2 and 3 layers add 5. The placers add to
        // this goal count, so it must be reset before they run.
        status_.jellynumber += j.layers;
        shadepulp(j.cell);
    }
}

// With `replace` unset the slot is overwritten without a clean-up, so the caller must already have
// disposed of any piece there.
void level::placecat(int cell, bool replace) {
    if (replace) {
        config_.groupClean(pieceAt(cell));
        pieces_[static_cast<std::size_t>(cell - 1)] = {};
    }
    cells_[cell].ctypeid = kinds::cat;
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true, '1');
    pieces_[static_cast<std::size_t>(cell - 1)] = piece;
    PieceFields& p = piecefields(*piece);
    p.index = cell;
    p.origx = cellX(cell);
    p.origy = cellY(cell);
    // The same marker goes on piece and cell; `setcandy` reads the cell's one and refuses to
    // replace the cat.
    p.eng = 'a';
    cells_[cell].eng = 'a';
}

void level::placecats() {
    for (int cell : currentlevel_.record->ing)
        placecat(cell, true);
}

void level::placemystery() {
    const LevelRecord& record = *currentlevel_.record;
    const std::vector<int>& flasks = record.mystery;
    std::vector<bool> egg(flasks.size(), false);
    const int eggs = record.egg;
    // The draw below repeats until it has found enough different flasks, so it would never end
    // with more eggs than flasks. In that case no flask gets an egg.
    if (eggs > 0 && !flasks.empty() && static_cast<int>(flasks.size()) >= eggs) {
        for (int picked = 0; picked < eggs;) {
            const auto position =
                static_cast<std::size_t>(game_.random().random(static_cast<int>(flasks.size())) - 1);
            // A flask already picked is drawn again without counting: for 2 eggs the draws 3, 3, 1
            // mark positions 2 and 0.
            if (egg[position]) continue;
            egg[position] = true;
            ++picked;
        }
    }
    // The list must be filled before the flasks are placed, because an entry is picked from it for
    // each flask.
    const std::vector<std::string>& items = boardconfig_.mysteryitems;
    for (std::size_t i = 0; i < flasks.size(); ++i) {
        const int cell = flasks[i];
        cells_[cell].ismystery = 'm';
        config_.groupClean(pieceAt(cell));
        auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true);
        piece->rotation = 0;
        pieces_[static_cast<std::size_t>(cell - 1)] = piece;
        PieceFields& p = piecefields(*piece);
        p.ismystery = 'm';
        p.index = cell;
        p.origx = cellX(cell);
        p.origy = cellY(cell);
        p.theitem =
            items[static_cast<std::size_t>(game_.random().random(static_cast<int>(items.size())) - 1)];
        // The egg replaces an item that was drawn all the same, so each flask uses one item draw
        // whether or not it holds an egg.
        if (egg[i]) p.theitem = "EGG";
    }
}

// ---- Obstacles and creatures. Their hits, countdowns and flights come with their own rules; at the start
// each is placed with the markers the rules and the goals read, and drawn with its own image.

void level::placeblocker(int cell, char istwirl, char isicing, int isworm) {
    config_.groupClean(pieceAt(cell));
    BoardCell& c = cells_[cell];
    // The blocker kind is set before the factory runs, so no candy kind is drawn for the cell. The
    // three markers are kept on the cell as well, where `setswipeflags` reads them to bar swaps
    // into it.
    c.ctypeid = kinds::blocker;
    c.istwirl = istwirl;
    c.isicing = isicing;
    c.isworm = isworm;
    auto piece =
        makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true, '\0', istwirl, isicing, isworm);
    pieces_[static_cast<std::size_t>(cell - 1)] = piece;
    PieceFields& p = piecefields(*piece);
    p.index = cell;
    p.origx = cellX(cell);
    p.origy = cellY(cell);
    p.istwirl = istwirl;
    p.isicing = isicing;
    p.isworm = isworm;
    // Crates, pies and bats are struck by the matches beside them, never swiped.
    untouchable(cell);
}

void level::placepies() {
    for (int cell : currentlevel_.record->icing)
        placeblocker(cell, '\0', '1', 0);
}

void level::placecrates() {
    for (int cell : currentlevel_.record->twirl) {
        placeblocker(cell, '1', '\0', 0);
        // A crate hides four units of pulp: it counts towards the Dark Pulp goal.
        status_.jellynumber += 4;
    }
}

void level::placebats() {
    // `wormmax` must be set and above 0 by now: it is each bat's starting value and picks its
    // picture, 3 giving "worm3.png". With 0 the factory would pass over the bat branch.
    for (int cell : currentlevel_.record->worm)
        placeblocker(cell, '\0', '\0', status_.wormmax);
}

void level::placeeyeballs() {
    for (int cell : currentlevel_.record->bear) {
        // Set before the factory call, which chooses the eye ball picture from it. The cell keeps
        // its candy kind, unlike a blocker.
        cells_[cell].isbear = 'b';
        config_.groupClean(pieceAt(cell));
        auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true);
        pieces_[static_cast<std::size_t>(cell - 1)] = piece;
        PieceFields& p = piecefields(*piece);
        p.isbear = 'b';
        p.index = cell;
        p.origx = cellX(cell);
        p.origy = cellY(cell);
    }
}

void level::placenets() {
    for (int cell : currentlevel_.record->lock)
        placenet(cell);
}

void level::placeorbs() {
    const OrbSetup& orbs = currentlevel_.record->orb;
    for (int cell : orbs.orbs) {
        cells_[cell].isorb = 't';
        config_.groupClean(pieceAt(cell));
        auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, specials::none, true);
        pieces_[static_cast<std::size_t>(cell - 1)] = piece;
        PieceFields& p = piecefields(*piece);
        p.isorb = 't';
        p.index = cell;
        p.origx = cellX(cell);
        p.origy = cellY(cell);
        // An orb joins no match; it falls and swaps like a candy.
        p.ctypeid = kinds::blocker;
        cells_[cell].ctypeid = kinds::blocker;
    }
    for (int cell : orbs.orbkey)
        makeorbkey(cell, status_.orbcount);
}

// Adds a named image as a child of the cell's piece, so it moves with that piece. A cell without a
// piece yields an empty handle, which callers must expect.
engine::Handle<engine::Image> level::attach(int cell, std::string_view name, const std::string& image,
                                            double w, double h, double dy) {
    auto piece = pieceAt(cell);
    if (!piece) return {};
    auto overlay = piece->newImage(image, w, h);
    overlay->name = std::string(name);
    overlay->y = dy;
    return overlay;
}

void level::untouchable(int cell) {
    if (auto piece = pieceAt(cell)) removeListener(*piece);
}

// Swaps a plain candy for one of the given kind and special. Each refusal comes before the old
// piece is cleaned up, so false means that nothing on the board has changed.
bool level::setcandy(int cell, char kind, char special, const std::string& direction) {
    if (!cells_.grid.onBoard(cell) || !kinds::isCandy(kind)) return false;
    BoardCell& c = cells_[cell];
    const bool plain = kinds::isCandy(c.ctypeid) && c.eng == '\0' && c.istwirl == '\0' && c.isicing == '\0' &&
                       c.isworm == 0 && c.islock == '\0' && c.ismystery == '\0' && c.iskeyhole == '\0' &&
                       c.isbear == '\0' && c.isegg == '\0' && c.isorb == '\0' && c.isorbkey == '\0' &&
                       c.ispest == 0 && c.isfrozen == 0 && c.iscrawler == 0 && !c.isBlackhole;
    if (!plain || !pieceAt(cell)) return false;
    // A candy that carries dynamite is no plain piece either.
    if (const ObjectFields* f = findFields(*pieceAt(cell)); f && f->bombtimer.running()) return false;
    // A key or the owl stays on the cell's new candy.
    const PieceFields& was = piecefields(*pieceAt(cell));
    // Both facts are copied out now because the fields they come from belong to the piece that is
    // about to be cleaned up.
    const bool keyed = was.iskey != '\0', owl = was.isparrot != '\0';
    if ((keyed || owl) && special != specials::none) return false;
    config_.groupClean(pieceAt(cell));
    // A Dracula takes its own kind in place of the one asked for, though the argument must still
    // be a candy kind to get this far.
    c.ctypeid = special == specials::dracula ? kinds::dracula : kind;
    c.special = special;
    auto piece = makecandy(cell, cellX(cell), cellY(cell), 0, special, true);
    setpiece(cell, piece);
    PieceFields& p = piecefields(*piece);
    p.index = cell;
    p.special = special;
    p.direction = direction;
    p.origx = cellX(cell);
    p.origy = cellY(cell);
    if (keyed) {
        // The key went with the old piece, so it leaves the count before `placekey` sets one on
        // the new piece.
        --status_.keycount;
        placekey(cell);
    }
    if (owl) {
        // The factory's new piece carries no owl, so the cell is marked afresh and the owl's image
        // shown.
        markowl(cell);
        attachment(*piece, attachments::owl)->isVisible = true;
    }
    return true;
}

}  // namespace wf
