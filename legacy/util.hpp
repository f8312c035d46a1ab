// The lightning generator `util`: a flickering, branching bolt between two points, made by midpoint
// displacement and drawn afresh on every display frame for twelve frames, then taken down. Each frame seeds
// the game's one random generator from the frame's time stamp, so a frame's bolt depends only on its time.
// The bolt shows only while `gamestate` is `lightning`; when it ends (or the state changes) it sets the state
// back to `inGame`. Made by the game on first use (`game.get<util>()`).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/display.hpp"
#include "engine/core/timer.hpp"
#include "legacy/vector2d.hpp"

namespace wf {

class Game;

// What each line of a bolt keeps, so a later generation can split it.
struct BoltLineFields {
    Vector2D from;
    Vector2D to;
};

class util {
  public:
    static constexpr double kBoltWidth = 1;
    static constexpr double kBranchWidth = 0.5;
    static constexpr int kFrameLimit = 10;
    static constexpr int kGenerations = 2;
    static constexpr int kFirstBound = 40;

    explicit util(Game& game);
    ~util();
    util(const util&) = delete;
    util& operator=(const util&) = delete;

    // Starts a bolt from (x1, y1) to (x2, y2), content coordinates, in a new group put into `parent` (the top
    // level of the display when none is given). The bolt runs by itself from the next frame on; its group
    // stays, empty, once it has ended.
    void newLightning(double x1, double y1, double x2, double y2, engine::Group* parent = nullptr);

    // One frame of a bolt into `group` (emptied first) for the frame time `t` in ms; shared by the per-frame
    // handler and the tests.
    void drawBolt(engine::Group& group, Vector2D a, Vector2D b, double t);

    // Bolts whose per-frame handler is still registered.
    int running() const;

  private:
    struct Bolt;
    void frame(Bolt& bolt, double t);

    Game& game_;
    std::vector<std::shared_ptr<Bolt>> bolts_;
};

}  // namespace wf
