// The turn after its removals: the refill that drops pieces into the gaps and counts the settling events
// that start the next pass, and the reshuffle of a board left with no move.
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

// ---- The refill

void level::docascade() {
    turn_.refillstarted();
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
    if (turn_.settlecame()) {
        markmap_.clear();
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
