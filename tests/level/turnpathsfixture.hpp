// The fixture of the turn's paths that a player finds by accident: the turn tests' board with a way to reach
// the pulp and candy layers, the kinds of the quiet board, and single frames run until a condition holds.
#pragma once

#include <functional>

#include "level/boardmodel.hpp"
#include "level/boardpiece.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {

class TurnPathsTest : public LevelTurnTest {
  protected:
    // The kind layQuietBoard gives a cell.
    static char quietKind(int column, int row) {
        return kinds::candykinds[static_cast<std::size_t>((column + 2 * row) % 6)];
    }
    engine::Handle<engine::Group> pulpCell(int cell) {
        return board().getlevelgroups()[3]->child(cell).as<engine::Group>();
    }
    void setPulp(int cell, int layers) {
        if (auto pulp = pulpCell(cell)) pulp->child(1)->data<PulpFields>().set = layers;
    }
    engine::Group& candylayer() { return *board().getlevelgroups()[2]; }
    // Runs single frames until `done` holds; false when it does not within `limitMs`.
    bool frameUntil(const std::function<bool()>& done, double limitMs) {
        for (double t = 0; t < limitMs; t += 1000.0 / 60) {
            if (done()) return true;
            advance(1);
        }
        return done();
    }
    // The resume control at the options panel's top right corner, once the panel has come down.
    static constexpr double kResumeX = 287, kResumeY = 58;
};

}  // namespace wf
