#include "legacy/util.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "app/game.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "legacy/gamestate.hpp"

namespace wf {

namespace {

// The generator takes whole numbers; a frame's time stamp is rounded to the millisecond.
std::uint32_t seedOf(double value) {
    return static_cast<std::uint32_t>(std::llround(value));
}

engine::Color grey(int level, int alpha) {
    const float v = static_cast<float>(level) / 255.0f;
    return {v, v, v, static_cast<float>(alpha) / 255.0f};
}

}  // namespace

struct util::Bolt {
    engine::Handle<engine::Group> group;
    Vector2D a, b;
    int frameCounter = 0;
    bool finished = false;
    engine::ListenerHandle listener;
};

util::util(Game& game) : game_(game) {}

util::~util() {
    // The engine outlives the game's modules; a handler left behind would run against a module that is gone.
    for (const auto& bolt : bolts_)
        bolt->listener.remove();
}

int util::running() const {
    int n = 0;
    for (const auto& bolt : bolts_)
        if (bolt->listener.active()) ++n;
    return n;
}

void util::newLightning(double x1, double y1, double x2, double y2, engine::Group* parent) {
    engine::Engine& engine = game_.platform().engine();
    auto bolt = std::make_shared<Bolt>();
    bolt->group = parent ? parent->newGroup() : engine.stage().newGroup();
    bolt->a = {x1, y1};
    bolt->b = {x2, y2};
    Bolt* raw = bolt.get();
    bolt->listener = engine.addFrameListener([this, raw](double t) { frame(*raw, t); });
    // Bolts that ended are dropped here, so the list holds only the live ones and the last started.
    std::erase_if(bolts_, [](const auto& b) { return !b->listener.active(); });
    bolts_.push_back(std::move(bolt));
}

void util::frame(Bolt& bolt, double t) {
    gamestate& state = game_.get<gamestate>();
    if (bolt.finished || state.currentState != gameStates::lightning || !bolt.group) {
        if (bolt.group) bolt.group->removeAll();
        bolt.listener.remove();
        state.currentState = gameStates::inGame;
        return;
    }
    // The frame that reaches the limit is still drawn; the next one takes the bolt down.
    if (bolt.frameCounter > kFrameLimit) {
        bolt.frameCounter = 0;
        bolt.finished = true;
    } else {
        ++bolt.frameCounter;
    }
    drawBolt(*bolt.group, bolt.a, bolt.b, t);
}

void util::drawBolt(engine::Group& group, Vector2D a, Vector2D b, double t) {
    Random& random = game_.random();
    group.removeAll();

    // Three draws from one seed give one value: the bolt is a grey whose level follows the frame's time.
    int level = 0;
    for (int i = 0; i < 3; ++i) {
        random.seed(seedOf(t));
        level = random.random(256) - 1;
    }

    auto addLine = [&](const Vector2D& from, const Vector2D& to, double width, int alpha) {
        auto line = group.newLine({{from.x, from.y}, {to.x, to.y}});
        line->strokeWidth = width;
        line->strokeColor = grey(level, alpha);
        line->data<BoltLineFields>() = {from, to};
    };

    addLine(a, b, kBoltWidth, 255);
    int bound = kFirstBound;
    for (int generation = 0; generation < kGenerations; ++generation) {
        // Every line present at the start of a generation is split once, oldest first; the new lines wait at
        // the end of the group for the next generation.
        const int lines = group.numChildren();
        for (int pass = 1; pass <= lines; ++pass) {
            auto first = group.child(1);
            const BoltLineFields ends = first->data<BoltLineFields>();
            first->removeSelf();
            const Vector2D& start = ends.from;
            const Vector2D& end = ends.to;
            const Vector2D middle = Vector2D::Div(Vector2D::Add(start, end), 2);
            // The direction of a line of no length is the zero vector, so such a line is not displaced.
            const Vector2D normal = Vector2D::Perpendicular(Vector2D::Normalize(Vector2D::Sub(end, start)));
            random.seed(seedOf(t * pass));
            const int k = random.random(2 * bound + 1) - bound - 1;
            const Vector2D p = Vector2D::Add(middle, Vector2D::Mult(normal, k));
            addLine(start, p, kBoltWidth, 255);
            addLine(p, end, kBoltWidth, 255);
            // One seed for every line of the frame: either all of them branch or none does.
            random.seed(seedOf(t));
            if (random.random(2) == 1)
                addLine(p, Vector2D::Add(p, Vector2D::Mult(Vector2D::Sub(p, start), 0.7)), kBranchWidth, 127);
        }
        bound /= 2;
    }
}

}  // namespace wf
