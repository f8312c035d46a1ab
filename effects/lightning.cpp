// The bolts and the row and column bars of the board: `spEffects` draws a bolt; the animation library's
// `dolightning` places one between two pieces after a short random delay, and `dolightninglines` draws the
// bar of a line clear.
#include "effects/lightning.hpp"

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "effects/animate.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

using engine::DisplayHandle;
using engine::Point;

void spEffects::drawLightning(double x1, double y1, double x2, double y2, double d, double r, double g,
                              double b, double w, bool ignored, engine::Group& group) {
    if (d < 1) {
        for (int i = 1; i <= 4; ++i) {
            auto glow = group.newLine({{x1, y1}, {x2, y2}});
            glow->strokeColor = kGlow;
            glow->strokeWidth = 15 * w / i;
            glow->alpha = 0.05 * i;
        }
        auto core = group.newLine({{x1, y1}, {x2, y2}});
        core->strokeColor = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1};
        core->strokeWidth = 2 * w;
        return;
    }
    Random& random = game_.random();
    const int c1 = random.random(2) - 1;
    const int c2 = random.random(2) - 1;
    const double mx = (x1 + x2) / 2 + (c1 - 0.5) * d;
    const double my = (y1 + y2) / 2 + (c2 - 0.5) * d;
    drawLightning(x1, y1, mx, my, d / 2, r, g, b, w, ignored, group);
    // The second half runs from the far end back to the midpoint.
    drawLightning(x2, y2, mx, my, d / 2, r, g, b, w, ignored, group);
}

void animate::dolightning(engine::Handle<engine::Group> layer, DisplayHandle from, DisplayHandle to,
                          const std::string& kind, TimerList& timers, const BoardLook&,
                          engine::Handle<engine::Group>, engine::Handle<engine::Group>,
                          std::optional<int> green) {
    if (kind != "point" || !layer || !from || !to) return;
    // Both ends where the pieces stand now; the bolt does not follow them.
    const Point a = from->localToContent(0, 0);
    const Point b = to->localToContent(0, 0);
    layer->toFront();
    from->toFront();
    const double g = 1, rb = green ? 0 : 1;
    const int delay = draw(1, 250);
    timers.add(eng().timer(delay, 1, live([this, layer, a, b, rb, g](engine::TimerEvent&) {
                               // A layer the board has cleaned since gets nothing.
                               if (!layer) return;
                               const Point p = layer->contentToLocal(a.x, a.y);
                               const Point q = layer->contentToLocal(b.x, b.y);
                               const int width = draw(1, 2);
                               game_.get<spEffects>().drawLightning(p.x, p.y, q.x, q.y, 20, rb, g, rb, width,
                                                                    false, *layer);
                           })));
}

void animate::dolightninglines(int cell, const std::string& kind, TimerList&, const BoardLook& config,
                               engine::Handle<engine::Group> pulplayer,
                               engine::Handle<engine::Group> candylayer, std::optional<int>) {
    const bool row = kind == "lineh";
    if (!row && kind != "linev") return;
    auto bar = eng().stage().newGroup();
    const double h = 0.5 * config.cheight;
    const CellEdges ends = cell >= 1 && cell <= static_cast<int>(config.edges.size())
                               ? config.edges[static_cast<std::size_t>(cell - 1)]
                               : CellEdges{};
    // The centre of an end cell is its dark-pulp image, child 1 of the cell's group in the pulp layer.
    auto centre = [&](int end) -> std::optional<Point> {
        if (end == 0 || !pulplayer) return std::nullopt;
        auto cellGroup = pulplayer->child(end).as<engine::Group>();
        DisplayHandle pulp = cellGroup ? cellGroup->child(1) : DisplayHandle{};
        if (!pulp) return std::nullopt;
        return screenPos(*pulp);
    };
    const auto first = centre(row ? ends.left : ends.top);
    const auto last = centre(row ? ends.right : ends.bottom);
    if (first && last) {
        // Half a piece beyond both end cells, 2 points left of and above their centres.
        const Point p = row ? Point{first->x - h - 2, first->y - 2} : Point{first->x - 2, first->y - h - 2};
        const Point q = row ? Point{last->x + h - 2, last->y - 2} : Point{last->x - 2, last->y + h - 2};
        // The new group sits at the top level's origin, so its points are screen positions.
        auto line = bar->newLine({p, q});
        line->strokeWidth = config.height + 2;
        line->strokeColor = {0, 0.6f, 0, 1};
        line->alpha = 0.8;
        if (candylayer) candylayer->toFront();
        line->toFront();
    }
    EffectPtr fx = newEffect();
    fx->images.push_back(bar);
    chain(fx, bar, {[](engine::DisplayObject&) {
              engine::TransitionParams p;
              p.time = 500;
              p.alpha = 0.01;
              return p;
          }},
          [this, fx](DisplayHandle) { finish(fx, true); });
}

}  // namespace wf
