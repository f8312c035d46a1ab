// Keys and the keyhole: candies that carry keys, the keyhole that no match, blast or swipe touches, the turn
// each arriving key makes in it, and the opening into the bone frame, a special of the keyhole cell's kind.
//
// The turn and the opening run on transitions of their own, outside the level's lists, so that a move start
// never cuts them; each step first checks that its level still runs, and a turn cut short (the keyhole
// removed by the level's teardown) only gives its hold back, which the counter ignores once the level that
// took it is gone.
#include <cmath>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "effects/timedtransition.hpp"
#include "engine/core/engine.hpp"
#include "level/boardpiece.hpp"
#include "level/level.hpp"

namespace wf {

void level::placekeys() {
    const KeySetup& keys = currentlevel_.record->key;
    // The keyhole belongs to the keys: a record without key cells has neither.
    if (keys.keys.empty()) return;
    for (int cell : keys.keys)
        placekey(cell);
    if (!keys.keyholes.empty()) makekeyhole(keys.keyholes.front());
}

void level::placekey(int cell) {
    auto piece = pieceAt(cell);
    if (!piece) return;
    cells_[cell].iskey = '1';
    piecefields(*piece).iskey = '1';
    // The candy moves up and shrinks a little so the key shows below it.
    if (engine::DisplayHandle candy = piece->child(1)) {
        candy->xScale = candy->yScale = 0.9;
        candy->y = -4;
    }
    attach(cell, attachments::key, "movingimg/key2.png", boardconfig_.width, boardconfig_.height, 2);
    ++status_.keycount;
    status_.keyholecount = 1;
}

void level::makekeyhole(int cell) {
    auto piece = pieceAt(cell);
    if (!piece) return;
    BoardCell& c = cells_[cell];
    PieceFields& p = piecefields(*piece);
    // The cell keeps its candy's kind, given back when the keyhole opens; the piece joins no match.
    c.iskeyhole = p.iskeyhole = p.ctypeid;
    p.ctypeid = kinds::blocker;
    const double w = boardconfig_.width, h = boardconfig_.height;
    KeyholeFields& k = piece->data<KeyholeFields>();
    k.frame = piece->newImage("movingimg/boneframe.png", w + 5, h + 5);
    k.frame->isVisible = false;
    k.keyhole = piece->newImage("movingimg/keyhole.png", w, h);
    k.key = piece->newImage("movingimg/key.png", w - 10, h - 10);
    k.key->isVisible = false;
    status_.currentkeyholeidx = cell;
    removeListener(*piece);
    status_.keyholeobj = piece;
}

void level::collectkey() {
    showkey(status_.keyholeobj);
}

void level::showkey(engine::Handle<engine::Group> keyhole) {
    if (!keyhole) return;
    KeyholeFields& k = keyhole->data<KeyholeFields>();
    // Once the keyhole has opened, a key that arrives late has nowhere to go.
    if (!k.key) return;
    keyhole->toFront();
    game_.get<keysound>().key();
    k.key->isVisible = true;
    k.key->xScale = k.key->yScale = 0.1;
    k.key->rotation = 0;
    // Keys that arrive during a turn share it: the recount at its end sees them all.
    if (k.turning) return;
    k.turning = true;
    AnimationHold hold = addanimation();
    turn_.settleowed();
    keyturnstep(keyhole, 1, hold);
}

// One stage of the key's turn; the next starts when the key image's own transition of this stage ends. The
// key's transition starts last, so that in the frame where a stage ends the keyhole's and the piece's
// transitions of the same length have completed before the next stage (or the end) runs.
void level::keyturnstep(engine::Handle<engine::Group> keyhole, int stage, AnimationHold hold) {
    KeyholeFields& k = keyhole->data<KeyholeFields>();
    const std::uint64_t gen = generation_;
    auto run = [this, &k](engine::DisplayHandle target, engine::TransitionParams params) {
        if (target) k.steps.add(engine_.transitionTo(target, std::move(params)));
    };
    auto next = [this, gen, keyhole, stage, hold](engine::TransitionParams& params) {
        params.onComplete = [this, gen, keyhole, stage, hold](engine::DisplayHandle) {
            if (current(gen) && keyhole) keyturnstep(keyhole, stage + 1, hold);
        };
        params.onCancel = [this, hold](engine::DisplayHandle) { giveback(hold); };
    };
    if (stage == 1) {
        engine::TransitionParams turn = to(250);
        turn.rotation = -20;
        run(k.keyhole, turn);
        engine::TransitionParams grow = to(250);
        grow.xScale = grow.yScale = 2;
        run(keyhole, grow);
        engine::TransitionParams key = to(250);
        key.xScale = key.yScale = 2;
        next(key);
        run(k.key, key);
    } else if (stage == 2) {
        engine::TransitionParams turn = to(250);
        turn.rotation = 20;
        run(k.keyhole, turn);
        engine::TransitionParams key = to(100);
        key.xScale = key.yScale = 1.5;
        next(key);
        run(k.key, key);
    } else if (stage == 3) {
        engine::TransitionParams turn = to(250);
        turn.rotation = -20;
        run(k.keyhole, turn);
        engine::TransitionParams shrink = to(250);
        shrink.xScale = shrink.yScale = 1;
        run(keyhole, shrink);
        engine::TransitionParams key = to(250);
        key.rotation = 360;
        key.xScale = key.yScale = 1;
        next(key);
        run(k.key, key);
    } else {
        k.key->isVisible = false;
        k.keyhole->rotation = 0;
        giveback(hold);
        k.steps.cancelAll();
        k.steps = TransitionList();
        int keys = 0;
        for (const auto& piece : pieces_)
            if (piece && piecefields(*piece).iskey != '\0') ++keys;
        status_.keycount = keys;
        if (keys == 0) openkeyhole(keyhole);
        // The flag goes before the cascade event is counted: that count can start the next match pass, and
        // a key that pass collects must get a turn (and a recount) of its own, or the keyhole never opens.
        k.turning = false;
        countcascade();
    }
}

void level::openkeyhole(engine::Handle<engine::Group> keyhole) {
    AnimationHold hold = addanimation();
    KeyholeFields& k = keyhole->data<KeyholeFields>();
    config_.groupClean(k.key);
    config_.groupClean(k.keyhole);
    k.key = k.keyhole = {};
    wobbleframe(keyhole);
    if (engine::DisplayHandle candy = keyhole->child(1)) candy->xScale = candy->yScale = 0.7;
    game_.get<keysound>().newpowerup();
    if (k.frame) {
        k.frame->isVisible = true;
        k.frame->xScale = k.frame->yScale = 5;
        engine::TransitionParams settle = to(500);
        settle.rotation = 720;
        settle.xScale = settle.yScale = 1;
        const std::uint64_t gen = generation_;
        settle.onComplete = [this, gen, hold](engine::DisplayHandle) {
            if (current(gen)) giveback(hold);
        };
        settle.onCancel = [this, hold](engine::DisplayHandle) { giveback(hold); };
        engine_.transitionTo(k.frame, std::move(settle));
    } else {
        giveback(hold);
    }
    // The keyhole is a bone frame of its candy's kind from now on: it matches, swaps and can be set off.
    for (int cell = 1; cell <= cells_.count(); ++cell) {
        BoardCell& c = cells_[cell];
        if (c.iskeyhole == '\0') continue;
        c.ctypeid = c.iskeyhole;
        c.iskeyhole = '\0';
        c.special = specials::boneframe;
        if (auto piece = pieceAt(cell)) {
            PieceFields& p = piecefields(*piece);
            p.ctypeid = c.ctypeid;
            p.iskeyhole = '\0';
            p.special = specials::boneframe;
            piece->setTouchListener(touchcandy_);
            fields(*piece).hasbutton = true;
            game_.get<animate>().putstars(piece, "star", 70);
        }
        setswipeflags();
    }
}

void level::wobbleframe(engine::Handle<engine::Group> piece) {
    if (!piece) return;
    const engine::DisplayHandle candy = piece->child(1);
    fields(*piece).lightuptimer = engine_.timer(100, 0, [this, candy](engine::TimerEvent& event) {
        if (!candy) {
            event.source.cancel();
            return;
        }
        candy->rotation = std::sin(engine_.nowMs() / 400) * 12;
    });
}

}  // namespace wf
